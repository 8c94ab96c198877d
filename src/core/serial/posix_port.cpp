#include "core/serial/posix_port.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "core/serial/port_users.h"
#include "core/serial/posix_baud.h"
#include "core/support/codepage.h"
#include "core/support/paths.h"

namespace flowtile::serial {

namespace {

constexpr int kWriteLimitMs = 2000;  // a write that cannot go out in this time fails
constexpr int kFlushLimitMs = 2000;

speed_t standardSpeed(int baud) {
    switch (baud) {
        case 1200:
            return B1200;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        default:
            return 0;
    }
}

support::Failure failure(const std::string& device, const std::string& reason) {
    return support::Failure{device, 0, 0, reason};
}

long long nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

std::optional<int> SerialDriver::flags(int fd) {
    serial_struct s{};
    if (::ioctl(fd, TIOCGSERIAL, &s) != 0) return std::nullopt;
    return s.flags;
}

bool SerialDriver::setFlags(int fd, int flags) {
    serial_struct s{};
    if (::ioctl(fd, TIOCGSERIAL, &s) != 0) return false;
    s.flags = flags;
    return ::ioctl(fd, TIOCSSERIAL, &s) == 0;
}

namespace {
SerialDriver systemDriver;
}  // namespace

PosixPort::~PosixPort() { close(); }

void PosixPort::askLowLatency(int fd, const std::string& device) {
    // A USB adapter holds received bytes for up to 16 ms before it passes
    // them on; the boot loader's stop-and-wait exchange then runs at a
    // fraction of the wire's speed. Ask the driver to pass them at once.
    SerialDriver& driver = driver_ ? *driver_ : systemDriver;
    advice_.clear();
    restoreFlags_.reset();
    const std::optional<int> flags = driver.flags(fd);
    if (!flags || (*flags & ASYNC_LOW_LATENCY) != 0) return;
    if (driver.setFlags(fd, *flags | ASYNC_LOW_LATENCY)) {
        restoreFlags_ = flags;
        return;
    }
    const std::string name = support::splitPath(device).name;
    advice_ = "The adapter on " + device +
              " may hold replies back for up to 16 ms; for faster downloads set its latency "
              "timer to 1 ms: echo 1 | sudo tee /sys/bus/usb-serial/devices/" +
              name + "/latency_timer";
}

support::Status PosixPort::open(const PortConfig& config) {
    close();
    const int fd = ::open(config.device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return failure(config.device, support::systemErrorText(errno));
    bool exclusive = false;
    const auto fail = [&](const std::string& reason) {
        if (exclusive) ::ioctl(fd, TIOCNXCL);
        ::close(fd);
        return support::Status(failure(config.device, reason));
    };
    // Before anything else: a file that is no terminal (/dev/null) is named
    // as such, not by the many programs that happen to have it open.
    if (!::isatty(fd)) return fail("not a serial device");
    // A program that opened the device without a lock would read the board's
    // replies away: refuse, and say who holds it.
    if (const std::vector<PortUser> users = portUsers(config.device); !users.empty())
        return fail("in use by " + describePortUsers(users));
    // Exclusive: another Flowtile (even as root) finds the lock; other
    // programs find TIOCEXCL.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return fail("in use by another program");
    exclusive = ::ioctl(fd, TIOCEXCL) == 0;

    termios t{};
    if (::tcgetattr(fd, &t) != 0) return fail(support::systemErrorText(errno));
    ::cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CRTSCTS);
    t.c_cflag |= config.dataBits == 8 ? CS8 : CS7;
    if (config.stopBits != 1) t.c_cflag |= CSTOPB;
    if (config.parity != Parity::None) {
        t.c_cflag |= PARENB;
        if (config.parity == Parity::Odd) t.c_cflag |= PARODD;
    }
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    const speed_t speed = standardSpeed(config.baudRate);
    ::cfsetispeed(&t, speed ? speed : B38400);
    ::cfsetospeed(&t, speed ? speed : B38400);

    fd_ = fd;
    // RTS and DTR drop before the line settings; RTS comes back when held.
    modemLine(TIOCM_RTS, false);
    modemLine(TIOCM_DTR, false);
    if (::tcsetattr(fd, TCSANOW, &t) != 0) {
        fd_ = -1;
        return fail(support::systemErrorText(errno));
    }
    if (!speed && !setArbitraryBaud(fd, config.baudRate)) {
        fd_ = -1;
        return fail("speed not supported");
    }
    if (config.rtsEnable) modemLine(TIOCM_RTS, true);
    askLowLatency(fd, config.device);
    // What waited in the driver before the open belongs to no one.
    ::tcflush(fd, TCIFLUSH);

    lost_ = false;
    pendingErrors_ = 0;
    serial_icounter_struct counters{};
    haveCounters_ = ::ioctl(fd, TIOCGICOUNT, &counters) == 0;
    if (haveCounters_) {
        counters_[0] = counters.frame;
        counters_[1] = counters.parity;
        counters_[2] = counters.overrun;
        counters_[3] = counters.buf_overrun;
        counters_[4] = counters.brk;
    }
    return {};
}

void PosixPort::close() {
    if (fd_ < 0) return;
    // The driver's own latency comes back for the next program.
    if (restoreFlags_) (driver_ ? *driver_ : systemDriver).setFlags(fd_, *restoreFlags_);
    restoreFlags_.reset();
    modemLine(TIOCM_DTR, false);
    modemLine(TIOCM_RTS, false);
    // Exclusive mode belongs to the terminal, not to this descriptor: where
    // the terminal outlives the close (a pseudo-terminal whose board keeps
    // running, an adapter another program holds open) it would refuse every
    // later open by an ordinary user. It goes before the close, always.
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);  // also releases the lock
    fd_ = -1;
    lost_ = false;
}

void PosixPort::modemLine(int bit, bool on) {
    if (fd_ < 0) return;
    // Devices without modem lines answer ENOTTY or EINVAL: nothing to do.
    ::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bit);
}

void PosixPort::setDtr(bool on) { modemLine(TIOCM_DTR, on); }
void PosixPort::setRts(bool on) { modemLine(TIOCM_RTS, on); }

LineState PosixPort::lineState() {
    LineState state;
    if (fd_ < 0) {
        state.errors = kErrIoe;
        return state;
    }
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) lost_ = true;
    int waiting = 0;
    if (::ioctl(fd_, FIONREAD, &waiting) == 0 && waiting > 0)
        state.bytesWaiting = static_cast<std::size_t>(waiting);
    if (haveCounters_) {
        serial_icounter_struct c{};
        if (::ioctl(fd_, TIOCGICOUNT, &c) == 0) {
            const int now[5] = {c.frame, c.parity, c.overrun, c.buf_overrun, c.brk};
            const std::uint32_t bits[5] = {kErrFrame, kErrRxParity, kErrOverrun, kErrRxOver,
                                           kErrBreak};
            for (int i = 0; i < 5; ++i) {
                if (now[i] != counters_[i]) pendingErrors_ |= bits[i];
                counters_[i] = now[i];
            }
        }
    }
    state.errors = pendingErrors_ | (lost_ ? kErrIoe : 0u);
    pendingErrors_ = 0;
    return state;
}

long PosixPort::read(std::uint8_t* buffer, std::size_t max) {
    if (fd_ < 0) return -1;
    const ssize_t n = ::read(fd_, buffer, max);
    if (n >= 0) return static_cast<long>(n);
    if (errno == EAGAIN || errno == EINTR) return 0;
    if (errno == EIO) lost_ = true;
    return -1;
}

bool PosixPort::write(const std::uint8_t* bytes, std::size_t count) {
    if (fd_ < 0) return false;
    const long long deadline = nowMs() + kWriteLimitMs;
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd_, bytes + done, count - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            if (errno == EIO) lost_ = true;
            return false;
        }
        const long long left = deadline - nowMs();
        if (left <= 0) return false;
        pollfd p{fd_, POLLOUT, 0};
        ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 50)));
        if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
            lost_ = true;
            return false;
        }
    }
    return true;
}

bool PosixPort::flush() {
    if (fd_ < 0) return false;
    const long long deadline = nowMs() + kFlushLimitMs;
    for (;;) {
        int queued = 0;
        if (::ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued <= 0) return !lost_;
        if (nowMs() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace flowtile::serial
