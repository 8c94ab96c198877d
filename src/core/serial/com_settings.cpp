/*
 * Turns the COMPORT fields of the settings into what the link uses on the wire and at open time.
 * snapshot and restore copy those fields whole between AppSettings and a ComRecord. The lookup
 * functions map setting words to framing bytes or to a delimiter kind. portConfigFor combines
 * devicePath and lineBaudRate with the field mappings into one PortConfig. None of the functions
 * keeps state between calls.
 */
#include "core/serial/com_settings.h"

#include <algorithm>

namespace flowtile::serial {

ComRecord snapshot(const context::AppSettings& s) {
    return ComRecord{s.portName,    s.baudRate,         s.byteSize,       s.stopBits,
                     s.parity,      s.rtsControl,       s.sendHead,       s.sendDelimiter,
                     s.receiveHead, s.receiveDelimiter, s.receiveTimeout, s.sendTimeout,
                     s.ackTimeout};
}

void restore(context::AppSettings& s, const ComRecord& r) {
    s.portName = r.portName;
    s.baudRate = r.baudRate;
    s.byteSize = r.byteSize;
    s.stopBits = r.stopBits;
    s.parity = r.parity;
    s.rtsControl = r.rtsControl;
    s.sendHead = r.sendHead;
    s.sendDelimiter = r.sendDelimiter;
    s.receiveHead = r.receiveHead;
    s.receiveDelimiter = r.receiveDelimiter;
    s.receiveTimeout = r.receiveTimeout;
    s.sendTimeout = r.sendTimeout;
    s.ackTimeout = r.ackTimeout;
}

// A linear search of kBaudRates: 19200 is kept, while 14400, 0 or a negative value is not in the
// list and opens at 9600.
int lineBaudRate(int requested) {
    return std::find(std::begin(kBaudRates), std::end(kBaudRates), requested) !=
                   std::end(kBaudRates)
               ? requested
               : 9600;
}

std::string sendHeadBytes(std::string_view setting) {
    if (setting == "SOH") return std::string(1, '\x01');
    if (setting == "STX") return std::string(1, '\x02');
    return {};
}

std::string sendDelimiterBytes(std::string_view setting) {
    if (setting == "ETX") return std::string(1, '\x03');
    if (setting == "CR") return "\r";
    if (setting == "LF") return "\n";
    if (setting == "CRLF") return "\r\n";
    return {};
}

int receiveDelimiterKind(std::string_view setting) {
    if (setting == "ETX") return 1;
    if (setting == "CR") return 2;
    if (setting == "LF") return 3;
    if (setting == "CRLF") return 4;
    return 0;
}

std::string devicePath(const std::string& portName) {
    // An empty name comes back empty, not as "/dev/". Any slash marks a path, so "./pty" stays as
    // it is, while "ttyUSB0" becomes "/dev/ttyUSB0".
    if (portName.empty() || portName.find('/') != std::string::npos) return portName;
    return "/dev/" + portName;
}

PortConfig portConfigFor(const context::AppSettings& s) {
    PortConfig c;
    c.device = devicePath(s.portName);
    c.baudRate = lineBaudRate(s.baudRate);
    // Values are not range-checked: a byteSize of 5 opens with 7 data bits, and a stopBits of 0
    // opens with two.
    c.dataBits = s.byteSize == 8 ? 8 : 7;
    c.stopBits = s.stopBits == 1 ? 1 : 2;
    // The comparison is case-sensitive, so "odd" or "Even" open with no parity.
    c.parity = s.parity == "ODD" ? Parity::Odd : s.parity == "EVEN" ? Parity::Even : Parity::None;
    c.rtsEnable = s.rtsControl;
    c.queueSize = 8192;
    return c;
}

std::uint8_t checksum(std::span<const std::uint8_t> bytes) {
    // The sum runs in unsigned and only its low byte is returned, giving the total modulo 256;
    // bytes 0xFF and 0x02 give 0x01.
    unsigned sum = 0;
    for (std::uint8_t b : bytes) sum += b;
    return static_cast<std::uint8_t>(sum & 0xFF);
}

}  // namespace flowtile::serial
