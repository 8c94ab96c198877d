/*
 * Emulates the board's serial line on a pseudo-terminal master. handlePoll reads the host's bytes
 * into input_, stamping each with a time spaced one byte time apart so takeInput releases them at
 * the configured baud rate. reply queues answer bytes behind a turnaround delay, tagged with
 * burst_, and flushOutput writes the due ones at the same pace. Faults set in the options are
 * applied along the way: dropped, split or corrupted replies, silence, and a disconnect after a
 * count. pollEvents and nextDue tell the caller's loop what to wait for and when. EventLog records
 * every event as one flushed line, with printable escaping raw bytes.
 */
#include "link.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace vboard {

namespace {

// Output waiting for a reader is capped: a real board's UART does not wait either.
constexpr size_t kOutputCap = 64 * 1024;
// Input bytes beyond this many waiting are discarded in handlePoll.
constexpr size_t kInputCap = 64 * 1024;
// Once the transmit schedule lags now by more than this, it restarts at now, so idle time cannot
// build up credit for a burst.
constexpr auto kIdleSlack = std::chrono::milliseconds(2);

// Fault lists hold one-based counts, searched linearly.
bool listed(const std::vector<long>& list, long n) {
    return std::find(list.begin(), list.end(), n) != list.end();
}

}  // namespace

// ---- event log ------------------------------------------------------------------

EventLog::~EventLog() {
    if (file_ != nullptr) std::fclose(file_);
}

bool EventLog::open(const std::string& path) {
    // Mode "w" empties any earlier log.
    file_ = std::fopen(path.c_str(), "w");
    return file_ != nullptr;
}

void EventLog::write(std::string_view line) {
    if (file_ == nullptr) return;
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fputc('\n', file_);
    // Flushing each line keeps the log complete if the process stops abruptly.
    std::fflush(file_);
}

void EventLog::writef(const char* format, ...) {
    if (file_ == nullptr) return;
    char buf[512];
    va_list args;
    va_start(args, format);
    // Text beyond 511 characters is cut.
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    write(buf);
}

std::string printable(std::string_view bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        // '<' is escaped as well, so "<41>" in a log can only stand for one escaped byte. Example:
        // "A\r" prints as "A<0D>".
        if (c >= 0x20 && c < 0x7F && c != '<') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%02X>", c);
            out += hex;
        }
    }
    return out;
}

// ---- link -----------------------------------------------------------------------

Link::Link(const Options& options, EventLog& log)
    : options_(options), log_(log), random_(options.faults.seed) {
    if (options.baud > 0) {
        // Ten bits per byte: start, eight data bits and stop. Example: 115200 baud gives
        // 10,000,000,000 / 115200 = 86805 ns per byte.
        byteTime_ = std::chrono::duration_cast<Clock::duration>(
            std::chrono::nanoseconds(10'000'000'000LL / options.baud));
    }
}

Link::~Link() {
    if (fd_ >= 0) ::close(fd_);
}

bool Link::open(std::string& error) {
    // posix_openpt, grantpt and unlockpt make a master whose slave path the host opens. Raw mode
    // and O_NONBLOCK keep bytes unaltered and keep the loop from blocking.
    fd_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (fd_ < 0 || ::grantpt(fd_) != 0 || ::unlockpt(fd_) != 0) {
        error = std::string("cannot create a pseudo-terminal: ") + std::strerror(errno);
        return false;
    }
    const char* name = ::ptsname(fd_);
    if (name == nullptr) {
        error = "cannot name the pseudo-terminal";
        return false;
    }
    slavePath_ = name;
    // Open and close the terminal once: from then on the master reports a
    // hang-up until a program opens it, so the board knows nobody listens
    // (a fresh pseudo-terminal does not report that).
    int slave = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave >= 0) ::close(slave);
    termios tio{};
    if (::tcgetattr(fd_, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(fd_, TCSANOW, &tio);
    }
    int flags = ::fcntl(fd_, F_GETFL);
    ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
    return true;
}

// Once fd_ is -1, reply, takeInput, flushOutput and pollEvents do nothing and countPacket returns
// false; queued bytes in both directions are dropped.
void Link::disconnect(const char* why) {
    if (fd_ < 0) return;
    log_.writef("fault disconnect (%s)", why);
    ::close(fd_);
    fd_ = -1;
    disconnected_ = true;
    input_.clear();
    output_.clear();
}

void Link::checkSilent(const char* why, long count, long limit) {
    // A limit of 0 turns this off. Silence latches once and suppresses every later reply.
    if (limit > 0 && count >= limit && !silent_) {
        silent_ = true;
        log_.writef("fault silent (%s)", why);
    }
}

void Link::reply(const Bytes& bytes, TimePoint now) {
    if (fd_ < 0 || bytes.empty()) return;
    // Replies are numbered before the silence and drop checks, so dropReplies {3} always means the
    // third reply produced.
    ++replies_;
    if (silent_) return;
    if (listed(options_.faults.dropReplies, replies_)) {
        log_.writef("fault drop reply %ld: %s", replies_,
                    printable({reinterpret_cast<const char*>(bytes.data()), bytes.size()}).c_str());
        return;
    }
    if (hungUp_) return;  // nobody listens: the bytes are lost, as on a real line
    // A reply that would pass the cap is dropped whole, never in part, and the message is logged
    // once until a reply fits again.
    if (output_.size() + bytes.size() > kOutputCap) {
        if (!overflowLogged_) log_.write("output dropped: nobody reads the line");
        overflowLogged_ = true;
        return;
    }
    overflowLogged_ = false;
    // Every byte of one reply shares a due time and a burst number; the pace of the line spaces
    // them later.
    TimePoint at = now + std::chrono::milliseconds(options_.turnaroundMs);
    for (uint8_t b : bytes) output_.push_back({b, at, burst_, false});
}

// splitmix64: small, and the same sequence for a seed on every machine, so a
// failing fault schedule can be run again.
uint64_t Link::nextRandom() {
    uint64_t z = (random_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// Chooses where the burst at the front of the output splits. A zero byte keeps
// the byte after it (the 00 of an ACK stays with its CC); a burst without such a
// point (a lone ACK, a single ".") goes out whole.
void Link::planSplit() {
    const long burst = output_.front().burst;
    // Recorded before any early return, so each burst is planned only once, even when it cannot
    // split.
    splitPlanned_ = burst;
    size_t size = 0;
    size_t points = 0;
    // A split point lies before index i when byte i-1 is not 0x00. Example: "OK\r\n" has points
    // before 1, 2 and 3, while 00 CC has none.
    for (; size < output_.size() && output_[size].burst == burst; ++size) {
        if (size > 0 && output_[size - 1].byte != 0x00) ++points;
    }
    if (points == 0) return;
    // Picks one point at random and walks to it. With pick 1 on "OK\r\n", at becomes 2 and the
    // parts are "OK" and "\r\n".
    size_t pick = static_cast<size_t>(nextRandom() % points);
    size_t at = 1;
    for (;; ++at) {
        if (output_[at - 1].byte != 0x00 && pick-- == 0) break;
    }
    // Marks the first byte of the second part; flushOutput holds it back for the gap.
    output_[at].gapBefore = true;
    std::string first, second;
    for (size_t i = 0; i < size; ++i)
        (i < at ? first : second) += static_cast<char>(output_[i].byte);
    log_.writef("fault split reply %ld after %zu of %zu bytes: %s | %s", ++splits_, at, size,
                printable(first).c_str(), printable(second).c_str());
}

void Link::reply(std::string_view text, TimePoint now) {
    reply(Bytes(text.begin(), text.end()), now);
}

bool Link::countPacket() {
    // Every executed line or packet counts toward the silence and disconnect limits.
    ++packets_;
    checkSilent("packets", packets_, options_.faults.silentAfterPackets);
    if (options_.faults.disconnectAfterPackets > 0 &&
        packets_ >= options_.faults.disconnectAfterPackets) {
        disconnect("packets");
    }
    return fd_ >= 0;
}

short Link::pollEvents() const {
    // Nothing to poll while closed or hung up; in the hung-up state handlePoll probes the line
    // itself. POLLOUT is asked for only after a write was refused with EAGAIN.
    if (fd_ < 0 || hungUp_) return 0;
    short events = POLLIN;
    if (writeBlocked_) events |= POLLOUT;
    return events;
}

void Link::handlePoll(short revents, TimePoint now) {
    if (fd_ < 0) return;
    // While hung up, the caller's revents are ignored and a zero-timeout poll decides. The line
    // counts as open again only once POLLIN appears or POLLHUP goes away.
    if (hungUp_) {
        // Probe: the master reports a hang-up while no program has the terminal open.
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 0) < 0) return;
        revents = p.revents;
        if ((revents & POLLHUP) != 0 && (revents & POLLIN) == 0) return;
        hungUp_ = false;
        log_.write("line opened");
    }
    if ((revents & POLLOUT) != 0) writeBlocked_ = false;
    if ((revents & POLLIN) != 0) {
        uint8_t buf[4096];
        for (;;) {
            ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n > 0) {
                for (ssize_t i = 0; i < n; ++i) {
                    if (input_.size() >= kInputCap) break;
                    // Each byte is due at least one byte time after the previous one. Example:
                    // three bytes read at once at t, with the last input long past, are due at t,
                    // t+86.8 us and t+173.6 us at 115200 baud.
                    TimePoint at = std::max(now, lastInputAt_ + byteTime_);
                    lastInputAt_ = at;
                    input_.push_back({buf[i], at});
                }
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            // EIO on the master means no program holds the terminal, so it is treated as a
            // hang-up.
            if (n < 0 && errno == EIO) revents |= POLLHUP;
            break;
        }
    }
    if ((revents & POLLHUP) != 0) {
        hungUp_ = true;
        // Queued answers are lost on hang-up, as on a real line.
        output_.clear();
        log_.write("line closed");
    }
}

std::optional<uint8_t> Link::takeInput(TimePoint now) {
    // Bytes are released only once their paced time has come.
    if (fd_ < 0 || input_.empty() || input_.front().at > now) return std::nullopt;
    uint8_t b = input_.front().byte;
    input_.pop_front();
    ++receivedBytes_;
    checkSilent("bytes", receivedBytes_, options_.faults.silentAfterBytes);
    if (options_.faults.disconnectAfterBytes > 0 &&
        receivedBytes_ >= options_.faults.disconnectAfterBytes) {
        // The disconnect is carried out by the next flushOutput, so the byte that reaches the
        // limit is still delivered.
        disconnectPending_ = "received bytes";  // after the board has read this byte
    }
    return b;
}

void Link::flushOutput(TimePoint now) {
    if (disconnectPending_ != nullptr) disconnect(disconnectPending_);
    if (fd_ < 0 || writeBlocked_) return;
    if (hungUp_) {
        output_.clear();
        return;
    }
    while (!output_.empty() && output_.front().at <= now) {
        // A burst is planned when its first byte reaches the front of the queue.
        if (options_.faults.splitReplies && output_.front().burst != splitPlanned_) planSplit();
        if (output_.front().gapBefore) {
            // The first part of a split burst has left: the rest waits for the gap.
            output_.front().gapBefore = false;
            // The gap counts from when the last written byte has left the line.
            output_.front().at =
                std::max(output_.front().at,
                         lastWriteEnd_ + std::chrono::milliseconds(options_.faults.splitGapMs));
            continue;
        }
        size_t allowed = 4096;
        if (byteTime_.count() > 0) {
            if (nextTxAt_ > now) return;
            if (now - nextTxAt_ > kIdleSlack) nextTxAt_ = now;
            // Bytes whose slot has come since nextTxAt_. Example: nextTxAt_ three byte times
            // behind now allows 4.
            allowed = 1 + static_cast<size_t>((now - nextTxAt_) / byteTime_);
        }
        const long sentLimit = options_.faults.disconnectAfterSent;
        if (sentLimit > 0) {
            if (sentBytes_ >= sentLimit) {
                disconnect("sent bytes");
                return;
            }
            // Caps the chunk so the sent count lands exactly on the limit.
            allowed = std::min<size_t>(allowed, static_cast<size_t>(sentLimit - sentBytes_));
        }
        uint8_t chunk[4096];
        size_t count = 0;
        // A chunk stops at a byte not yet due or at the second part of a split.
        while (count < allowed && count < sizeof chunk && count < output_.size() &&
               output_[count].at <= now && !output_[count].gapBefore) {
            uint8_t b = output_[count].byte;
            // Bytes are counted from 1 over the whole session; a listed byte goes out with all its
            // bits inverted.
            long index = sentBytes_ + static_cast<long>(count) + 1;
            if (listed(options_.faults.corruptBytes, index)) {
                log_.writef("fault corrupt byte %ld: %02X -> %02X", index, b, b ^ 0xFF);
                b ^= 0xFF;
            }
            chunk[count++] = b;
        }
        ssize_t n = ::write(fd_, chunk, count);
        if (n < 0) {
            if (errno == EIO) {
                hungUp_ = true;
                output_.clear();
                log_.write("line closed");
            }
            if (errno == EAGAIN) writeBlocked_ = true;  // the reader is behind
            return;
        }
        // Only the bytes actually written leave the queue.
        output_.erase(output_.begin(), output_.begin() + n);
        sentBytes_ += n;
        if (byteTime_.count() > 0) nextTxAt_ += byteTime_ * n;
        // The time the last written byte finishes on the line at the paced rate.
        lastWriteEnd_ = byteTime_.count() > 0 ? std::max(now, nextTxAt_) : now;
        if (sentLimit > 0 && sentBytes_ >= sentLimit) {
            disconnect("sent bytes");
            return;
        }
        // A short write means the reader's buffer is full, so the rest waits for the next call.
        if (static_cast<size_t>(n) < count) return;
    }
}

std::optional<TimePoint> Link::nextDue() const {
    std::optional<TimePoint> due;
    auto consider = [&](TimePoint t) {
        if (!due || t < *due) due = t;
    };
    if (fd_ < 0) return due;
    if (!input_.empty()) consider(input_.front().at);
    // Output waits for both its due time and the pacing slot. A blocked write is left out because
    // POLLOUT will wake the loop.
    if (!output_.empty() && !writeBlocked_) consider(std::max(output_.front().at, nextTxAt_));
    return due;
}

}  // namespace vboard
