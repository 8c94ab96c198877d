// The board's end of the serial line: a pseudo-terminal master with pacing at a
// baud rate, a turnaround before each reply, fault injection and the event log.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "options.h"

namespace vboard {

using Clock = std::chrono::steady_clock;
using TimePoint = Clock::time_point;
using Bytes = std::vector<uint8_t>;

// One line per event, flushed at once so tests can read it while the board runs.
class EventLog {
public:
    ~EventLog();
    bool open(const std::string& path);
    void write(std::string_view line);
    // printf-style convenience
    void writef(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    std::FILE* file_ = nullptr;
};

// Text of a byte string for the log: printable bytes as they are, others as <XX>.
std::string printable(std::string_view bytes);

class Link {
public:
    Link(const Options& options, EventLog& log);
    ~Link();
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    bool open(std::string& error);
    const std::string& slavePath() const { return slavePath_; }

    // --- for the board's roles -------------------------------------------
    // One reply (an ACK, a status packet, a line): queued after the turnaround.
    void reply(const Bytes& bytes, TimePoint now);
    void reply(std::string_view text, TimePoint now);
    // What a role queues from here until the next call is one burst, the bytes a
    // real board would send in one go (the ACK and the status packet of one
    // command); --split-replies splits each burst in two writes.
    void beginBurst() { ++burst_; }
    // A received packet, record or command line (for the packet-count faults);
    // false when the line has just been closed by a fault (do not act on it).
    bool countPacket();

    // --- for the main loop ---------------------------------------------------
    int fd() const { return fd_; }
    bool closed() const { return fd_ < 0; }
    bool disconnected() const { return disconnected_; }
    short pollEvents() const;
    void handlePoll(short revents, TimePoint now);
    // The next received byte the board may read now (paced), if any.
    std::optional<uint8_t> takeInput(TimePoint now);
    void flushOutput(TimePoint now);
    // When the link next has something to do (input becomes readable, output writable).
    std::optional<TimePoint> nextDue() const;
    bool hungUp() const { return hungUp_; }

private:
    struct Timed {
        uint8_t byte;
        TimePoint at;
    };
    struct Outgoing {
        uint8_t byte;
        TimePoint at;
        long burst;
        bool gapBefore;  // the second part of a split burst starts here
    };
    void disconnect(const char* why);
    void checkSilent(const char* why, long count, long limit);
    void planSplit();
    uint64_t nextRandom();

    const Options& options_;
    EventLog& log_;
    int fd_ = -1;
    std::string slavePath_;
    bool hungUp_ = true;  // no program has the terminal open
    bool disconnected_ = false;
    bool silent_ = false;
    bool writeBlocked_ = false;
    const char* disconnectPending_ = nullptr;
    Clock::duration byteTime_{0};
    std::deque<Timed> input_;
    std::deque<Outgoing> output_;
    TimePoint lastInputAt_{};
    TimePoint nextTxAt_{};
    long receivedBytes_ = 0;
    long sentBytes_ = 0;
    long replies_ = 0;
    long packets_ = 0;
    bool overflowLogged_ = false;
    long burst_ = 1;
    long splitPlanned_ = 0;  // the last burst whose split point has been chosen
    long splits_ = 0;
    uint64_t random_ = 0;
    TimePoint lastWriteEnd_{};  // when the last byte written leaves the line
};

}  // namespace vboard
