// Where received lines go. Each session that talks to the board (the
// download, a robot tool, the headless monitor) registers a Route with the
// link: it says when it listens, which lines it takes and what it does with
// them, whether it keeps a log, whether the receiver may pace itself while
// it sits idle, and how a lost line closes it. The link tries the routes in
// their order and names none of them.
//
// All calls come on the user-interface thread, from the link's poll step.
// Texts handed over are display texts (8-bit, file code page): control bytes
// shown as " 0Dh", or every byte so in "Binary" mode.
#pragma once

#include <string>
#include <string_view>

namespace flowtile::serial {

// A window's log (a memo). The rule that keeps it small is appendLog().
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual int lineCount() const = 0;
    virtual void clear() = 0;
    virtual void appendLine(const std::string& text) = 0;
};

inline constexpr int kLogLineLimit = 1000;
// Clears the log once it holds more than 1000 lines, then appends the text.
void appendLog(LogSink& log, const std::string& text);

// A completed line as the routes see it.
struct ReceivedLine {
    std::string_view raw;  // the bytes as they came
    std::string plain;     // the display text
    std::string shown;     // the text as the logs show it (every byte in hex in "Binary" mode)
    bool arm = false;      // received on the ARM board
    bool has(std::string_view word) const { return raw.find(word) != std::string_view::npos; }
    bool startsWith(std::string_view word) const { return raw.starts_with(word); }
};

// How far a boot-loader session is: the receive framing spots the loader's
// single-byte replies and status packets only while one is open (waiting for
// the loader, transferring or ready to, or with the loader refused). Probing:
// the PIC session asks, before it sends "Reset", whether a loader is still
// waiting for records; only a "." that starts a line answers it.
enum class LoaderPhase { None, Waiting, Transferring, Refused, Probing };

// Lines that no session takes go last, to the observer.
inline constexpr int kObserverOrder = 1000;

// How much of a receive error a route's log shows.
enum class ErrorDetail { None, Mask, MaskAndReference };

class Route {
public:
    virtual ~Route() = default;
    // The order in which the link offers lines, lowest first: the first route
    // that listens takes the line. Each session states its own.
    virtual int order() const = 0;
    // A companion takes no line by itself: it rides along with the route that
    // carries companions and takes the line.
    virtual bool companion() const { return false; }
    // Only on the board kind it serves (the ARM board's tools, the PIC monitor).
    virtual bool serves(bool /*arm*/) const { return true; }
    // Open and taking lines.
    virtual bool listening() const = 0;
    // Open with nothing running: on the ARM board the receiver then polls
    // only every 100 ms.
    virtual bool idle() const { return false; }
    // The line, when this route is the first listening one (or a companion
    // of it). The link appends the shown text to the route's log afterwards.
    virtual void take(const ReceivedLine& line) = 0;
    // Companions (the compass and camera windows) get the lines this route takes.
    virtual bool carriesCompanions() const { return false; }
    virtual LogSink* log() { return nullptr; }
    // Which receive-error lines its log shows; the most detailed listening log gets them.
    virtual ErrorDetail errorDetail() const { return ErrorDetail::None; }
    virtual LoaderPhase loaderPhase() const { return LoaderPhase::None; }
    // The line is lost: a route that closes its window says so (the first one
    // in order that does is the only one).
    virtual bool closeOnDisconnect() { return false; }
};

// Lines that no window takes, as the logs would show them: the headless
// monitor prints them.
class LineObserver : public Route {
public:
    int order() const override { return kObserverOrder; }
    bool listening() const override { return true; }
    void take(const ReceivedLine& line) override { onUnroutedLine(line.shown); }
    virtual void onUnroutedLine(const std::string& display) = 0;
};

}  // namespace flowtile::serial
