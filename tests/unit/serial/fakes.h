// Scripted doubles for the serial link: a port whose devices are scripted, an
// event pump with a fake clock, a recording UI port and routed windows.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/context/ui_port.h"
#include "core/serial/event_pump.h"
#include "core/serial/port.h"
#include "core/serial/route.h"
#include "core/tools/tool_routes.h"

namespace flowtile::serial::testing {

// One scripted device: whether it opens, and what it answers to each line.
struct FakeDevice {
    bool opens = true;
    std::function<std::string(const std::string& written)> answer;  // bytes to receive
};

class FakePort : public Port {
public:
    std::map<std::string, FakeDevice> devices;  // by device path; unknown devices do not open
    std::vector<PortConfig> opened;             // every successful open
    std::string written;                        // bytes written since the last open
    std::deque<std::uint8_t> incoming;
    std::uint32_t errors = 0;        // reported (and cleared) by the next lineState()
    std::uint32_t stickyErrors = 0;  // reported by every lineState()
    bool ctsHold = false;
    int closes = 0;
    std::vector<std::string> modem;  // "RTS0", "DTR0", ...
    // The driver hands over at most this many bytes a poll (0: all waiting),
    // as a UART at wire pace does: replies then arrive split across reads.
    std::size_t bytesPerPoll = 0;

    support::Status open(const PortConfig& config) override {
        const auto it = devices.find(config.device);
        if (it == devices.end() || !it->second.opens)
            return support::Failure{config.device, 0, 0, "no such device"};
        current_ = config.device;
        open_ = true;
        opened.push_back(config);
        written.clear();
        incoming.clear();
        return {};
    }
    void close() override {
        if (!open_) return;
        modem.push_back("DTR0");
        modem.push_back("RTS0");
        open_ = false;
        ++closes;
    }
    bool isOpen() const override { return open_; }
    LineState lineState() override {
        LineState s;
        s.errors = errors | stickyErrors;
        errors = 0;
        s.bytesWaiting =
            bytesPerPoll > 0 ? std::min(incoming.size(), bytesPerPoll) : incoming.size();
        s.ctsHold = ctsHold;
        return s;
    }
    long read(std::uint8_t* buffer, std::size_t max) override {
        std::size_t n = 0;
        while (n < max && !incoming.empty()) {
            buffer[n++] = incoming.front();
            incoming.pop_front();
        }
        ++reads;
        return static_cast<long>(n);
    }
    bool write(const std::uint8_t* bytes, std::size_t count) override {
        if (!open_) return false;
        const std::string chunk(reinterpret_cast<const char*>(bytes), count);
        written += chunk;
        const auto it = devices.find(current_);
        if (it != devices.end() && it->second.answer) receive(it->second.answer(chunk));
        return true;
    }
    bool flush() override { return open_; }
    void setDtr(bool on) override { modem.push_back(on ? "DTR1" : "DTR0"); }
    void setRts(bool on) override { modem.push_back(on ? "RTS1" : "RTS0"); }

    void receive(const std::string& bytes) {
        incoming.insert(incoming.end(), bytes.begin(), bytes.end());
    }
    const std::string& current() const { return current_; }
    int reads = 0;

private:
    std::string current_;
    bool open_ = false;
};

// A clock that moves only when the code under test dispatches or sleeps;
// scheduled actions run when their time has come.
class FakePump : public EventPump {
public:
    std::uint64_t now = 1000;
    int dispatches = 0;
    int longestBlock = 0;
    std::multimap<std::uint64_t, std::function<void()>> schedule;

    std::uint64_t nowMs() override { return now; }
    void dispatch(int maxBlockMs, int) override {
        ++dispatches;
        longestBlock = std::max(longestBlock, maxBlockMs);
        advance(static_cast<std::uint64_t>(std::max(1, maxBlockMs)));
    }
    void sleepMs(int ms) override { advance(static_cast<std::uint64_t>(ms)); }
    void at(std::uint64_t time, std::function<void()> action) {
        schedule.emplace(time, std::move(action));
    }

    void advance(std::uint64_t ms) {
        now += ms;
        while (!schedule.empty() && schedule.begin()->first <= now) {
            auto action = std::move(schedule.begin()->second);
            schedule.erase(schedule.begin());
            action();
        }
    }
};

struct Box {
    std::string text, caption;
    context::Icon icon;
};
// A port every open of which fails with the system's reason `reason`.
class FailingPort : public FakePort {
public:
    explicit FailingPort(std::string why) : reason(std::move(why)) {}
    std::string reason;
    support::Status open(const PortConfig& config) override {
        return support::Failure{config.device, 0, 0, reason};
    }
};

class RecordingUi : public context::UiPort {
public:
    std::vector<Box> boxes;
    context::Answer answer = context::Answer::Yes;
    // Looks at the screen while the box would be up (optional).
    std::function<void(const Box&)> onAsk;
    context::Answer ask(const std::string& text, const std::string& caption, context::Icon icon,
                        context::Buttons) override {
        boxes.push_back({text, caption, icon});
        if (onAsk) onAsk(boxes.back());
        return answer;
    }
};

class FakeLog : public LogSink {
public:
    std::vector<std::string> lines;
    int lineCount() const override { return static_cast<int>(lines.size()); }
    void clear() override { lines.clear(); }
    void appendLine(const std::string& text) override { lines.push_back(text); }
};

// A boot-loader session (the download window) in one double; `tag` is its
// state (0 closed, 1 waiting, 2 transferring, 3 refused) and `calls` records
// what reached it.
struct FakeWindow : Route {
    int tag = 0;
    FakeLog memo;
    std::vector<std::string> calls;
    int order() const override { return 0; }
    bool listening() const override { return tag != 0; }
    bool idle() const override { return tag == 1; }
    void take(const ReceivedLine& line) override { calls.push_back("loader " + line.plain); }
    LogSink* log() override { return &memo; }
    ErrorDetail errorDetail() const override { return ErrorDetail::Mask; }
    LoaderPhase loaderPhase() const override { return static_cast<LoaderPhase>(tag); }
    bool closeOnDisconnect() override {
        if (tag != 1) return false;
        tag = 0;
        calls.push_back("closed");
        return true;
    }
};

// A sensor monitor with the link's words; `tag` 1 while open.
struct FakeMonitor : tools::MonitorRoute {
    explicit FakeMonitor(bool arm = true) : MonitorRoute(arm) {}
    int tag = 0;
    FakeLog memo;
    std::vector<std::string> calls;
    bool listening() const override { return tag == 1; }
    bool idle() const override { return tag == 1; }
    LogSink* log() override { return &memo; }
    bool closeOnDisconnect() override {
        if (tag != 1) return false;
        tag = 0;
        calls.push_back("closed");
        return true;
    }
    void onValueLine(const std::string& d) override { calls.push_back("value " + d); }
    void onConfigLine(const std::string& d) override { calls.push_back("config " + d); }
    void onBoardStart(int scale, int count) override {
        calls.push_back("start " + std::to_string(scale) + " " + std::to_string(count));
    }
};

}  // namespace flowtile::serial::testing
