// The lines each robot tool takes from the link, stated by the tool: the
// routes of the sensor monitor, the graph, the clock, and the compass and
// camera windows that ride along with the monitor. The tool models derive
// from these and implement the hooks; the tests' doubles do too.
#pragma once

#include <string>

#include "core/serial/route.h"

namespace flowtile::tools {

// The tools' places in the order the link offers lines (after the boot
// loader's session, before the observer).
inline constexpr int kMonitorOrder = 10;
inline constexpr int kGraphOrder = 20;
inline constexpr int kClockOrder = 30;

// A tool window's state: closed, or open and taking its lines.
enum class WindowState { Closed, Open };
// The graph's start button: idle, waiting for the board, recording.
enum class RecordState { Idle, Waiting, Recording };

// The sensor monitor of one board kind: value lines ("CN1="), the I/O set-up
// ("io[0]=") and the board's start-up banner.
class MonitorRoute : public serial::Route {
public:
    explicit MonitorRoute(bool arm) : arm_(arm) {}
    WindowState state = WindowState::Closed;

    int order() const override { return kMonitorOrder; }
    bool serves(bool arm) const override { return arm == arm_; }
    bool listening() const override { return state == WindowState::Open; }
    bool idle() const override { return listening(); }
    bool carriesCompanions() const override { return true; }
    serial::ErrorDetail errorDetail() const override {
        return serial::ErrorDetail::MaskAndReference;
    }
    void take(const serial::ReceivedLine& line) override;

    // A line beginning "CN1=".
    virtual void onValueLine(const std::string& display) = 0;
    // A line containing "io[0]=".
    virtual void onConfigLine(const std::string& display) = 0;
    // The board's banner: start monitoring, with the analog full scale and
    // the connector count (4095 and 20 for "HVD"/"Vantor" on the ARM board,
    // else 1023 and 10).
    virtual void onBoardStart(int analogFullScale, int connectorCount) = 0;

private:
    bool arm_;
};

// The sensor graph (ARM board only): samples while recording, the banner
// that starts a recording. No log.
class GraphRoute : public serial::Route {
public:
    WindowState state = WindowState::Closed;
    RecordState record = RecordState::Idle;

    int order() const override { return kGraphOrder; }
    bool serves(bool arm) const override { return arm; }
    bool listening() const override { return state == WindowState::Open; }
    bool idle() const override { return listening(); }
    void take(const serial::ReceivedLine& line) override;

    // The link choice: false "wired" (samples are "CN1=" lines), true
    // "wireless" (samples are "AD" lines).
    virtual bool wireless() const = 0;
    virtual void onSample(const std::string& display) = 0;
    // A "HVD"/"Vantor" banner while the start button is not idle.
    virtual void onBoardStart() = 0;
};

// The controller clock window (ARM board only): "Tg" read replies, "Ts" set
// replies. No log.
class ClockRoute : public serial::Route {
public:
    WindowState state = WindowState::Closed;

    int order() const override { return kClockOrder; }
    bool serves(bool arm) const override { return arm; }
    bool listening() const override { return state == WindowState::Open; }
    bool idle() const override { return listening(); }
    void take(const serial::ReceivedLine& line) override;

    virtual void onReadReply(const std::string& display) = 0;
    virtual void onSetReply(const std::string& display) = 0;
};

// A window that rides along with the monitor and takes the lines holding its word.
class CompanionRoute : public serial::Route {
public:
    explicit CompanionRoute(const char* word) : word_(word) {}
    WindowState state = WindowState::Closed;

    int order() const override { return kMonitorOrder; }
    bool companion() const override { return true; }
    bool listening() const override { return state == WindowState::Open; }
    void take(const serial::ReceivedLine& line) override {
        if (line.has(word_)) onLine(line.plain);
    }
    virtual void onLine(const std::string& display) = 0;
    // The line is lost: the window closes with the one it rides along with,
    // so that no reading stays on screen as if it were live.
    bool closeOnDisconnect() override {
        if (state != WindowState::Open) return false;
        state = WindowState::Closed;
        lineLost();
        return true;
    }
    virtual void lineLost() {}

private:
    const char* word_;
};

}  // namespace flowtile::tools
