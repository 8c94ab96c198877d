// A 64 KiB image through the virtual board's ARM loader paced at 115200 baud,
// with a 1 ms and a 16 ms turnaround (a USB-serial adapter's default latency
// timer), and a 16 KiB HEX file through the PIC hex loader. Prints elapsed
// time ÷ wire-time floor, the floor being every byte that crossed the line,
// both ways, at 10 bits a byte. Elapsed runs from the start of the transfer
// to its end: the ARM reset packet (the progress bar's closing animation
// after it is not transfer time), the PIC loader's last answer.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/download/download_session.h"
#include "core/serial/link.h"
#include "core/serial/poll_pump.h"
#include "core/serial/posix_port.h"
#include "hex_record.h"
#include "vboard_process.h"

namespace {

using namespace flowtile;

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

struct StopWatchView : download::DownloadView {
    std::chrono::steady_clock::time_point endAt;
    bool autoStartDue = false;
    void refresh() override {}
    void startAutoStartTimer() override { autoStartDue = true; }
    void logAppended(const std::string& text) override {
        if (text == "DownLoad : Reset Send.") endAt = std::chrono::steady_clock::now();
    }
};

struct Transfer {
    bool arm = true;
    std::vector<std::string> boardArgs;
    std::string imageName;
    std::string image;       // the file's bytes
    std::string flashImage;  // what the board's flash must hold
    std::size_t flashAt = 0;
};

void runTransfer(benchmark::State& state, const std::string& label, Transfer t) {
    char pattern[] = "/tmp/flowtile-bench-XXXXXX";
    const std::string dir = ::mkdtemp(pattern);
    std::ofstream(dir + "/" + t.imageName, std::ios::binary) << t.image;
    t.boardArgs.insert(t.boardArgs.end(), {"--baud", "115200", "--flash", dir + "/flash.bin"});

    double ratio = 0, seconds = 0, floorSeconds = 0;
    bool exact = false;
    for (auto _ : state) {
        VboardProcess board(t.boardArgs);
        if (!board.started()) {
            state.SkipWithError("flowtile-vboard did not start");
            return;
        }
        context::AppContext ctx;
        ctx.settings.portName = board.path();
        ctx.io.boardArm = t.arm;
        CountingPort port;
        serial::PollPump pump;
        serial::Link link(ctx, port, pump);
        download::DownloadSession window(ctx, link);
        StopWatchView view;
        window.setView(&view);
        window.imageFolder = dir + "/";
        window.imageName = t.imageName;
        window.armFlashSize = 262144;
        if (!link.comOpen(true)) {
            state.SkipWithError("port did not open");
            return;
        }
        window.onShow();
        window.startClicked();  // the ready step; the transfer follows
        auto start = std::chrono::steady_clock::now();
        if (t.arm) {
            window.autoStartTimer();
        } else {
            // The PIC loader answers the reset; its "Please send" line starts
            // the auto-start timer, whose turn starts the transfer.
            const auto limit = start + std::chrono::minutes(2);
            while (!view.autoStartDue && window.state == download::DownloadState::Idle &&
                   link.opened() && std::chrono::steady_clock::now() < limit)
                link.waitMs(5);
            start = std::chrono::steady_clock::now();
            window.autoStartTimer();
            view.endAt = std::chrono::steady_clock::now();
        }
        window.onClose();
        link.comClose();
        seconds = std::chrono::duration<double>(view.endAt - start).count();
        floorSeconds = static_cast<double>(port.sent + port.received) * 10.0 / 115200.0;
        ratio = seconds / floorSeconds;
        std::ifstream in(dir + "/flash.bin", std::ios::binary);
        std::string flash((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        exact = window.outcome == download::DownloadOutcome::Succeeded &&
                flash.substr(t.flashAt, t.flashImage.size()) == t.flashImage;
        state.SetIterationTime(seconds);
    }
    state.counters["elapsed_s"] = seconds;
    state.counters["wire_floor_s"] = floorSeconds;
    state.counters["ratio"] = ratio;
    state.counters["byte_exact"] = exact ? 1 : 0;
    std::printf("%s: elapsed %.2f s, wire floor %.2f s, ratio %.3f%s\n", label.c_str(), seconds,
                floorSeconds, ratio, exact ? "" : " (FLASH WRONG)");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

std::string pattern(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(((i + seed) * 131) >> 3);
    return bytes;
}

void armDownload(benchmark::State& state) {
    const int turnaround = static_cast<int>(state.range(0));
    Transfer t;
    t.boardArgs = {"--arm-loader", "--turnaround-ms", std::to_string(turnaround), "--flash-size",
                   "262144"};
    t.imageName = "User.bin";
    t.image = pattern(64 * 1024, 0);
    t.flashImage = t.image;
    t.flashAt = 0x2800;
    runTransfer(state, "ARM, turnaround " + std::to_string(turnaround) + " ms", std::move(t));
}

void picDownload(benchmark::State& state) {
    Transfer t;
    t.arm = false;
    t.boardArgs = {"--pic-loader", "NB Loader2520", "--board", "Nimbus"};
    t.imageName = "User.Hex";
    t.flashImage = pattern(16 * 1024, 7);
    t.image = hexRecord(0, 4, std::string("\0\0", 2));
    for (std::size_t at = 0; at < t.flashImage.size(); at += 16)
        t.image += hexRecord(static_cast<unsigned>(at), 0, t.flashImage.substr(at, 16));
    t.image += hexRecord(0, 1, "");
    runTransfer(state, "PIC, 16 KiB in HEX records", std::move(t));
}

}  // namespace

BENCHMARK(armDownload)->Arg(1)->Arg(16)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(picDownload)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
