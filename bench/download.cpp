// A 64 KiB image through the virtual board's ARM loader paced at 115200 baud,
// with a 1 ms and a 16 ms turnaround (a USB-serial adapter's default latency
// timer). Prints elapsed time ÷ wire-time floor, the floor being every byte
// that crossed the line, both ways, at 10 bits a byte. Elapsed runs from the
// start of the transfer to the reset packet (the progress bar's closing
// animation after it is not transfer time).
#include <benchmark/benchmark.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "core/serial/download_window.h"
#include "core/serial/link.h"
#include "core/serial/posix_port.h"
#include "vboard_process.h"

namespace {

using namespace flowtile;

class Pump : public serial::EventPump {
public:
    std::uint64_t nowMs() override {
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now().time_since_epoch())
                                              .count());
    }
    void dispatch(int maxBlockMs, int fd) override {
        if (maxBlockMs <= 0) return;
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, fd >= 0 ? 1 : 0, maxBlockMs);
    }
    void sleepMs(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

// Counts the bytes both ways.
class CountingPort : public serial::Port {
public:
    serial::PosixPort inner;
    long sent = 0, received = 0;
    support::Status open(const serial::PortConfig& c) override { return inner.open(c); }
    void close() override { inner.close(); }
    bool isOpen() const override { return inner.isOpen(); }
    serial::LineState lineState() override { return inner.lineState(); }
    long read(std::uint8_t* b, std::size_t max) override {
        const long n = inner.read(b, max);
        if (n > 0) received += n;
        return n;
    }
    bool write(const std::uint8_t* b, std::size_t n) override {
        sent += static_cast<long>(n);
        return inner.write(b, n);
    }
    bool flush() override { return inner.flush(); }
    void setDtr(bool on) override { inner.setDtr(on); }
    void setRts(bool on) override { inner.setRts(on); }
    int waitHandle() const override { return inner.waitHandle(); }
};

struct StopWatchView : serial::DownloadView {
    std::chrono::steady_clock::time_point resetAt;
    void refresh() override {}
    void logAppended(const std::string& text) override {
        if (text == "DownLoad : Reset Send.") resetAt = std::chrono::steady_clock::now();
    }
};

void downloadThroughVboard(benchmark::State& state) {
    const int turnaround = static_cast<int>(state.range(0));
    char pattern[] = "/tmp/flowtile-bench-XXXXXX";
    const std::string dir = ::mkdtemp(pattern);
    std::string image(64 * 1024, '\0');
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>((i * 131) >> 3);
    std::ofstream(dir + "/User.bin", std::ios::binary) << image;

    double ratio = 0, seconds = 0, floorSeconds = 0;
    bool exact = false;
    for (auto _ : state) {
        VboardProcess board({"--arm-loader", "--baud", "115200", "--turnaround-ms",
                             std::to_string(turnaround), "--flash-size", "262144", "--flash",
                             dir + "/flash.bin"});
        if (!board.started()) {
            state.SkipWithError("flowtile-vboard did not start");
            return;
        }
        app::AppContext ctx;
        ctx.settings.portName = board.path();
        CountingPort port;
        Pump pump;
        serial::Link link(ctx, port, pump);
        serial::DownloadWindow window(ctx, link);
        StopWatchView view;
        window.setView(&view);
        window.imageFolder = dir;
        window.imageName = "User.bin";
        window.armFlashSize = 262144;
        if (!link.comOpen(true)) {
            state.SkipWithError("port did not open");
            return;
        }
        window.formShow();
        window.startClicked();  // the ready step; the transfer follows
        const auto start = std::chrono::steady_clock::now();
        window.autoStartTimer();
        link.comClose();
        seconds = std::chrono::duration<double>(view.resetAt - start).count();
        floorSeconds = static_cast<double>(port.sent + port.received) * 10.0 / 115200.0;
        ratio = seconds / floorSeconds;
        std::ifstream in(dir + "/flash.bin", std::ios::binary);
        std::string flash((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        exact = window.outcome == serial::DownloadOutcome::Succeeded &&
                flash.substr(0x2800, image.size()) == image;
        state.SetIterationTime(seconds);
    }
    state.counters["elapsed_s"] = seconds;
    state.counters["wire_floor_s"] = floorSeconds;
    state.counters["ratio"] = ratio;
    state.counters["byte_exact"] = exact ? 1 : 0;
    std::printf("turnaround %2d ms: elapsed %.2f s, wire floor %.2f s, ratio %.3f%s\n",
                turnaround, seconds, floorSeconds, ratio, exact ? "" : " (FLASH WRONG)");
    if (std::system(("rm -rf '" + dir + "'").c_str()) != 0) std::perror("rm");
}

BENCHMARK(downloadThroughVboard)->Arg(1)->Arg(16)->Iterations(1)->UseManualTime()->Unit(
    benchmark::kSecond);

}  // namespace
