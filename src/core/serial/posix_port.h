// The port on POSIX termios, used by the desktop app and flowtilec. Opens the
// device exclusively (TIOCEXCL and an flock, so a second Flowtile cannot share
// it), non-blocking; reports receive errors from the driver's counters where
// the device keeps them and a hang-up (pseudo-terminal closed, adapter
// unplugged) as a lost line. Modem-line calls a device does not support
// (pseudo-terminals: "Inappropriate ioctl") are ignored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/serial/port.h"

namespace flowtile::serial {

// The driver's serial settings (TIOCGSERIAL / TIOCSSERIAL), behind a seam so
// the low-latency request can be tested without an adapter.
class SerialDriver {
public:
    virtual ~SerialDriver() = default;
    // The driver's flags; nothing when the device has no serial driver
    // settings (a pseudo-terminal).
    virtual std::optional<int> flags(int fd);
    virtual bool setFlags(int fd, int flags);
};

class PosixPort : public Port {
public:
    PosixPort() = default;
    explicit PosixPort(SerialDriver& driver) : driver_(&driver) {}
    ~PosixPort() override;
    PosixPort(const PosixPort&) = delete;
    PosixPort& operator=(const PosixPort&) = delete;

    support::Status open(const PortConfig& config) override;
    void close() override;
    bool isOpen() const override { return fd_ >= 0; }
    LineState lineState() override;
    long read(std::uint8_t* buffer, std::size_t max) override;
    bool write(const std::uint8_t* bytes, std::size_t count) override;
    bool flush() override;
    void setDtr(bool on) override;
    void setRts(bool on) override;
    int waitHandle() const override { return fd_; }
    std::string advice() const override { return advice_; }

private:
    void modemLine(int bit, bool on);
    void askLowLatency(int fd, const std::string& device);

    SerialDriver* driver_ = nullptr;   // null: the system's
    std::optional<int> restoreFlags_;  // the driver's flags before the open changed them
    std::string advice_;
    int fd_ = -1;
    bool lost_ = false;  // a read or write found the device gone
    bool haveCounters_ = false;
    std::uint32_t pendingErrors_ = 0;
    int counters_[5] = {};  // frame, parity, overrun, buffer overrun, break
};

}  // namespace flowtile::serial
