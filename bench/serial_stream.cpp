// The virtual board streams sensor lines at 115200 baud (as fast as the line
// carries them) for 10 s into the framing and routing of the serial link,
// driven the way the desktop app's event loop drives it. Reports the CPU our
// process used as a share of one core (target below 5 %), the lines taken,
// the share of the wire's capacity they fill, and lines lost (malformed or
// split value lines; target 0).
#include <benchmark/benchmark.h>
#include <poll.h>

#include <chrono>
#include <ctime>
#include <string>
#include <thread>

#include "core/serial/link.h"
#include "core/serial/poll_pump.h"
#include "core/serial/posix_port.h"
#include "core/tools/tool_routes.h"
#include "vboard_process.h"

namespace {

using namespace flowtile;

constexpr int kSeconds = 10;
constexpr double kWireBytesPerSecond = 115200.0 / 10.0;

struct SilentUi : context::UiPort {
    context::Answer ask(const std::string&, const std::string&, context::Icon,
                        context::Buttons) override {
        return context::Answer::Ok;
    }
};

struct CountingLog : serial::LogSink {
    int lines = 0;
    int lineCount() const override { return lines; }
    void clear() override { lines = 0; }
    void appendLine(const std::string&) override { ++lines; }
};

// The sensor monitor: value lines are counted and checked whole.
struct Monitor : tools::MonitorRoute {
    Monitor() : MonitorRoute(true) { state = tools::WindowState::Open; }
    long values = 0, bad = 0, bytes = 0;
    CountingLog memo;
    serial::LogSink* log() override { return &memo; }
    void count(const std::string& d) {
        bytes += static_cast<long>(d.size()) + 2;
        const bool whole = d.rfind("CN1=", 0) == 0 && d.find("CN20=") != std::string::npos &&
                           d.find("GLED3=") != std::string::npos;
        whole ? ++values : ++bad;
    }
    void onValueLine(const std::string& d) override { count(d); }
    void onConfigLine(const std::string& d) override { bytes += static_cast<long>(d.size()) + 2; }
    void onBoardStart(int, int) override {}
};

// No window open: the headless monitor's observer counts the same way.
struct Observer : serial::LineObserver {
    Monitor& monitor;
    explicit Observer(Monitor& m) : monitor(m) {}
    void onUnroutedLine(const std::string& d) override {
        if (d.rfind("CN1=", 0) == 0 || d.find("CN") != std::string::npos) {
            monitor.count(d);
        } else {
            monitor.bytes += static_cast<long>(d.size()) + 2;
        }
    }
};

double cpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// monitorOpen: the sensor monitor is open (the ARM receiver paces itself to
// one poll per 100 ms); else no window is open and the receiver polls on
// arrival, letting the stream gather 5 ms after each read (as flowtilec
// monitor does).
void stream(benchmark::State& state, bool monitorOpen) {
    for (auto _ : state) {
        VboardProcess board({"--board", "Vantor", "--baud", "115200", "--stream-ms", "1"});
        if (!board.started()) {
            state.SkipWithError("flowtile-vboard did not start");
            return;
        }
        context::AppContext ctx;
        SilentUi ui;
        ctx.ui = &ui;
        ctx.settings.portName = board.path();
        serial::PosixPort port;
        serial::PollPump pump;
        serial::Link link(ctx, port, pump);
        Monitor monitor;
        Observer observer(monitor);
        const serial::RouteRegistration route(
            link, monitorOpen ? static_cast<serial::Route*>(&monitor) : &observer);
        if (!link.comOpen() || !link.sendLine("S0:1")) {
            state.SkipWithError("cannot open the board's port");
            return;
        }
        link.waitMs(500);  // the stream starts
        monitor.values = monitor.bad = monitor.bytes = 0;
        const double cpu0 = cpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        const auto end = t0 + std::chrono::seconds(kSeconds);
        // The event loop: wake on the port (when the link wants it) or the timer.
        while (std::chrono::steady_clock::now() < end && link.opened()) {
            pollfd p{link.waitHandle(), POLLIN, 0};
            ::poll(&p, 1, link.pollIntervalMs());
            link.service();
            // flowtilec monitor lets a stream gather 5 ms after each read.
            if (!monitorOpen && (p.revents & POLLIN)) pump.sleepMs(5);
        }
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double cpu = cpuSeconds() - cpu0;
        link.sendLine("S0:0");
        link.comClose();
        state.counters["cpu_share_of_core_pct"] = 100.0 * cpu / wall;
        state.counters["lines"] = static_cast<double>(monitor.values);
        state.counters["lines_lost"] = static_cast<double>(monitor.bad);
        state.counters["wire_use_pct"] =
            100.0 * static_cast<double>(monitor.bytes) / (kWireBytesPerSecond * wall);
        std::printf("%s: CPU %.2f %% of one core, %ld lines, %ld lost, wire %.0f %% used\n",
                    monitorOpen ? "monitor open (paced)" : "no window (on arrival)",
                    100.0 * cpu / wall, monitor.values, monitor.bad,
                    100.0 * static_cast<double>(monitor.bytes) / (kWireBytesPerSecond * wall));
    }
}

void SensorStreamMonitor(benchmark::State& s) { stream(s, true); }
void SensorStreamUnrouted(benchmark::State& s) { stream(s, false); }
BENCHMARK(SensorStreamMonitor)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(SensorStreamUnrouted)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
