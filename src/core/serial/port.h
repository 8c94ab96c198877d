// The serial port as the core sees it: open with line settings, close, write,
// bytes waiting and read, the error state, the modem lines and the CTS hold.
//
// Implemented by PosixPort (posix_port.h: termios, used by the desktop app and
// flowtilec alike) and by the scripted fake of the unit tests
// (tests/unit/serial/fake_port.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/support/status.h"

namespace flowtile::serial {

enum class Parity { None, Odd, Even };

// What the port is opened with; made from the settings by portConfigFor().
struct PortConfig {
    std::string device;  // a device path: /dev/ttyUSB0, /dev/ttyACM0, /dev/pts/3
    int baudRate = 9600;
    int dataBits = 8;  // 8 or 7
    int stopBits = 1;  // 1 or 2
    Parity parity = Parity::None;
    bool rtsEnable = false;  // hold RTS asserted while open
    int queueSize = 8192;    // driver queue wanted in each direction
};

// Error bits of the line, as the receive side reports them in its log lines.
// Values below kFatalErrorFloor are receive errors (the connection is kept);
// from it up the line is taken as lost.
enum LineError : std::uint32_t {
    kErrRxOver = 0x1,    // CE_RXOVER: input queue overrun
    kErrOverrun = 0x2,   // CE_OVERRUN: hardware overrun
    kErrRxParity = 0x4,  // CE_RXPARITY
    kErrFrame = 0x8,     // CE_FRAME
    kErrBreak = 0x10,    // CE_BREAK
    kErrTxFull = 0x100,  // CE_TXFULL
    kErrPto = 0x200,     // CE_PTO
    kErrIoe = 0x400,     // CE_IOE: device gone (hang-up, unplugged, I/O error)
    kErrDns = 0x800,     // CE_DNS
    kErrOop = 0x1000,    // CE_OOP
    kErrMode = 0x8000,   // CE_MODE
};
inline constexpr std::uint32_t kFatalErrorFloor = 0x100;

// One look at the line: the errors since the last look (then cleared), the
// bytes the driver holds, and whether sending is held for CTS.
struct LineState {
    std::uint32_t errors = 0;
    std::size_t bytesWaiting = 0;
    bool ctsHold = false;
};

class Port {
public:
    virtual ~Port() = default;
    // Opens exclusively (no second program may share the port). The failure's
    // reason says why in plain words.
    virtual support::Status open(const PortConfig& config) = 0;
    // Drops DTR and RTS and closes; nothing when closed.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Reads and clears the error state, and reports what waits.
    virtual LineState lineState() = 0;
    // Reads at most `max` bytes without blocking. Returns the count (0: none),
    // or -1 on a read failure.
    virtual long read(std::uint8_t* buffer, std::size_t max) = 0;
    // Writes all bytes; false when they could not all be written.
    virtual bool write(const std::uint8_t* bytes, std::size_t count) = 0;
    // Waits until written bytes have left (bounded); false on failure.
    virtual bool flush() = 0;
    // Modem lines. Devices without them (pseudo-terminals) accept the call
    // silently.
    virtual void setDtr(bool on) = 0;
    virtual void setRts(bool on) = 0;
    // A descriptor that becomes readable when bytes arrive or the line drops,
    // for event loops to wait on; -1 when there is none.
    virtual int waitHandle() const { return -1; }
    // Advice about the opened device worth one line in a log (an adapter
    // that keeps replies back and how to change that), else empty.
    virtual std::string advice() const { return {}; }
};

}  // namespace flowtile::serial
