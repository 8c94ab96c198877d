// Where received lines go: the small interfaces that the windows talking to
// the board implement, and the table of them the link routes by.
//
// Implemented by the download window (TfrmDownLoad: DownloadTarget), the
// sensor monitors (TfrmMoni, TfrmMoniA: MonitorTarget), the sensor graph
// (GraphTarget), the clock window (ClockTarget), the compass and Pixy windows
// (CompassTarget, PixyTarget), by flowtilec monitor (LineObserver) and by the
// test doubles of tests/unit/serial. Each window registers itself once in
// Link::routes() when it is created and stays registered; its state() says
// whether it takes lines. All calls come on the user-interface thread, from
// the link's poll step.
//
// Texts handed over are display texts (8-bit, file code page): control bytes
// shown as " 0Dh", or every byte so in "Binary" mode.
#pragma once

#include <string>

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

// What every routed window has.
class ToolTarget {
public:
    virtual ~ToolTarget() = default;
    // The window's state (its Tag): 0 closed, 1 open; the download window
    // also 2 (transferring, or ready on the next Start) and 3 (loader refused).
    virtual int state() const = 0;
    // The window's log, null when it has none.
    virtual LogSink* log() { return nullptr; }
    // The line to the board is lost: set the state to 0 and close the window.
    virtual void closeOnDisconnect() = 0;
};

// The download window.
class DownloadTarget : public ToolTarget {
public:
    // The send-mode label is at "Binary": every received line in every log
    // is shown as hexadecimal bytes.
    virtual bool binaryDisplay() const = 0;
    // Each line while the state is 1 or above (loader banners, questions,
    // "Checksum error", ...). The line is also appended to the log after
    // this returns.
    virtual void onLoaderLine(const std::string& display) = 0;
};

// The sensor monitor of either board (PIC: TfrmMoni, ARM: TfrmMoniA).
class MonitorTarget : public ToolTarget {
public:
    // A line beginning "CN1=".
    virtual void onValueLine(const std::string& display) = 0;
    // A line containing "io[0]=".
    virtual void onConfigLine(const std::string& display) = 0;
    // The board's banner: start monitoring. The ARM monitor takes the full
    // scale and connector count (4095 and 20 for "HVD"/"Vantor", else 1023
    // and 10); the PIC monitor gets 1023 and 10.
    virtual void onBoardStart(int analogFullScale, int connectorCount) = 0;
};

// The sensor graph (ARM board only). No log.
class GraphTarget : public ToolTarget {
public:
    // Its start button's state: 0 idle, 1 waiting for the board, 2 recording.
    virtual int startState() const = 0;
    // Its link choice: false "wired" (samples are "CN1=" lines), true
    // "wireless" (samples are "AD" lines).
    virtual bool wireless() const = 0;
    virtual void onSample(const std::string& display) = 0;
    // A "HVD"/"Vantor" banner while the start button's state is above 0.
    virtual void onBoardStart() = 0;
};

// The controller clock window (ARM board only). No log.
class ClockTarget : public ToolTarget {
public:
    virtual void onReadReply(const std::string& display) = 0;  // a line containing "Tg"
    virtual void onSetReply(const std::string& display) = 0;   // else one containing "Ts"
};

// The compass window: lines containing "D:" while the monitor is open.
class CompassTarget : public ToolTarget {
public:
    virtual void onCompassLine(const std::string& display) = 0;
};

// The Pixy window: lines containing "#Pixy" while the monitor is open.
class PixyTarget : public ToolTarget {
public:
    virtual void onPixyLine(const std::string& display) = 0;
};

// Lines that no window takes (a window would drop them): the headless monitor.
class LineObserver {
public:
    virtual ~LineObserver() = default;
    virtual void onUnroutedLine(const std::string& display) = 0;
};

// The routed windows; null where none is registered.
struct Routes {
    DownloadTarget* download = nullptr;
    MonitorTarget* picMonitor = nullptr;  // used on PIC boards
    MonitorTarget* armMonitor = nullptr;  // used on the ARM board
    GraphTarget* graph = nullptr;
    ClockTarget* clock = nullptr;
    CompassTarget* compass = nullptr;
    PixyTarget* pixy = nullptr;
    LineObserver* unrouted = nullptr;
};

inline int stateOf(const ToolTarget* target) { return target ? target->state() : 0; }

}  // namespace flowtile::serial
