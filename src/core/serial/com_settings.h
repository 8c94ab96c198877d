// The port settings record and what it means on the line: the framing bytes
// of sent lines, the receive delimiter kind, the speeds the port accepts and
// the mapping of the settings onto an open. The record's fields are the
// COMPORT fields of context::AppSettings (the settings file fills and saves
// them); ComRecord is their whole-record copy for snapshot and restore.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/context/settings.h"
#include "core/serial/port.h"

namespace flowtile::serial {

// A copy of the COMPORT fields, taken before a trial open or a port search
// and written back when it fails.
struct ComRecord {
    std::string portName;
    int baudRate = 0;
    int byteSize = 0;
    int stopBits = 0;
    std::string parity;
    bool rtsControl = false;
    std::string sendHead;
    std::string sendDelimiter;
    std::string receiveHead;
    std::string receiveDelimiter;
    int receiveTimeout = 0;
    int sendTimeout = 0;
    int ackTimeout = 0;
};
ComRecord snapshot(const context::AppSettings& settings);
void restore(context::AppSettings& settings, const ComRecord& record);

// The speeds the port is opened at; any other value opens at 9600.
inline constexpr int kBaudRates[] = {1200,  2400,  4800,  9600,  19200,
                                     38400, 56000, 57600, 76800, 115200};
int lineBaudRate(int requested);

// Bytes put before every sent line: "STX" 0x02, "SOH" 0x01, anything else nothing.
std::string sendHeadBytes(std::string_view setting);
// Bytes put after every sent line: "ETX" 0x03, "CR" 0x0D, "LF" 0x0A,
// "CRLF" 0x0D 0x0A, anything else nothing.
std::string sendDelimiterBytes(std::string_view setting);
// 1 "ETX", 2 "CR", 3 "LF", 4 "CRLF", 0 anything else.
int receiveDelimiterKind(std::string_view setting);
inline constexpr int kRecvDelimiterEtx = 1;

// The device a port name opens: a path is used as it stands; a bare name
// ("ttyUSB0") is looked for in /dev.
std::string devicePath(const std::string& portName);

// The open settings: speed from the list, 8 data bits for 8 else 7, one stop
// bit for 1 else two, "ODD"/"EVEN" parity else none, RTS held when RTS
// control is on, queues of 8192 bytes.
PortConfig portConfigFor(const context::AppSettings& settings);

// 8-bit sum of the bytes (boot-loader packets).
std::uint8_t checksum(std::span<const std::uint8_t> bytes);

}  // namespace flowtile::serial
