// flowtilec download: the Download command headless — the image goes to the
// board's boot loader over the port, with the window's log lines on standard
// output and a progress line on standard error.
#include <time.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands.h"
#include "core/context/app_context.h"
#include "core/context/message_ids.h"
#include "core/download/download_session.h"
#include "core/serial/link.h"
#include "core/serial/poll_pump.h"
#include "core/serial/posix_port.h"
#include "core/support/codepage.h"
#include "serial_console.h"

namespace flowtile::cli {

namespace {

constexpr const char* kUsage = kDownloadUsage;

// How long a PIC board may take to show its loader after "Reset".
constexpr int kLoaderWaitMs = 15000;
constexpr int kAutoStartMs = 500;

// Ctrl+C asks the transfer to stop, as the window's cancel button does, so
// the board is left with a clean end and the log says so. Another Ctrl+C two
// seconds or more later ends the program at once (one press can arrive as
// two signals, to the program and to its process group, so repeats within
// the first moments count as the same press).
volatile std::sig_atomic_t interrupted = 0;
volatile std::sig_atomic_t interruptedAtSecond = 0;
extern "C" void onInterrupt(int) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    if (interrupted && now.tv_sec - interruptedAtSecond >= 2) ::_exit(130);
    if (!interrupted) interruptedAtSecond = static_cast<std::sig_atomic_t>(now.tv_sec);
    interrupted = 1;
}

class DownloadConsoleUi : public context::UiPort {
public:
    context::Answer ask(const std::string& text, const std::string& caption, context::Icon,
                        context::Buttons buttons) override {
        std::fprintf(stderr, "\n%s%s%s\n", support::cp932ToUtf8(caption).c_str(),
                     caption.empty() ? "" : ": ", support::cp932ToUtf8(text).c_str());
        return (buttons == context::Buttons::YesNo || buttons == context::Buttons::YesNoCancel)
                   ? context::Answer::Yes
                   : context::Answer::Ok;
    }
};

class ConsoleView : public download::DownloadView {
public:
    explicit ConsoleView(download::DownloadSession& window) : w_(window) {}
    bool timerRunning = false;
    std::uint64_t timerStarted = 0;
    int closedWith = 0;
    serial::EventPump* pump = nullptr;

    void refresh() override {
        cancelIfInterrupted();
        if (!w_.progressVisible || w_.progressMax <= 0) {
            finish();  // the bar is gone: its last figures, before the result box
            return;
        }
        const long percent = std::min(100L, w_.progressPosition * 100 / w_.progressMax);
        if (!terminal_) {
            // Into a file or a pipe: whole lines, one each tenth, no carriage
            // returns; the last figures follow at the end.
            unprinted_ = "progress: " + std::to_string(percent) + "%" + w_.status0;
            if (percent / 10 == lastPercent_ / 10) return;
            lastPercent_ = percent;
            std::fprintf(stderr, "%s\n", unprinted_.c_str());
            unprinted_.clear();
            return;
        }
        if (percent == lastPercent_ && w_.status0 == lastStatus_) return;
        lastPercent_ = percent;
        lastStatus_ = w_.status0;
        std::fprintf(stderr, "\rprogress: %3ld%%%s", percent, w_.status0.c_str());
        progressShown_ = true;
    }
    void logAppended(const std::string& text) override {
        endProgressLine();
        std::printf("%s\n", support::cp932ToUtf8(text).c_str());
        std::fflush(stdout);
    }
    void startAutoStartTimer() override {
        timerRunning = true;
        timerStarted = pump->nowMs();
    }
    void stopAutoStartTimer() override { timerRunning = false; }
    void closeWindow(int result) override { closedWith = result; }
    // Ctrl+C reaches the transfer inside its waits, within a turn of them.
    void checkCancel() override { cancelIfInterrupted(); }
    // Called from the transfer's redraws and from the waiting loop.
    void cancelIfInterrupted() {
        if (!interrupted || cancelled_) return;
        cancelled_ = true;
        w_.cancelClicked();
    }
    // The last progress figures not yet written (into a file or a pipe).
    void finish() {
        endProgressLine();
        if (!unprinted_.empty()) std::fprintf(stderr, "%s\n", unprinted_.c_str());
        unprinted_.clear();
    }
    void endProgressLine() {
        if (!progressShown_) return;
        std::fputc('\n', stderr);
        progressShown_ = false;
        lastPercent_ = -1;
    }

private:
    download::DownloadSession& w_;
    const bool terminal_ = ::isatty(STDERR_FILENO) == 1;
    long lastPercent_ = -1;
    std::string lastStatus_;
    std::string unprinted_;
    bool progressShown_ = false;
    bool cancelled_ = false;
};

}  // namespace

int runDownload(int argc, char** argv) {
    CoreOptions options;
    std::string image, port, board;
    long flashSize = 0;
    int baud = 0;
    bool pwrOnRun = false;
    const auto own = [&](int n, char** v, int& i) {
        const std::string arg = v[i];
        const auto value = [&](std::string& out) {
            if (i + 1 >= n) {
                usageError(kUsage, arg + " needs a value");
                return OwnOption::Bad;
            }
            out = v[++i];
            return OwnOption::Taken;
        };
        if (arg == "--port") return value(port);
        if (arg == "--baud") {
            std::string text;
            if (value(text) == OwnOption::Bad) return OwnOption::Bad;
            const std::optional<int> speed = parseBaud(text);
            if (!speed) return OwnOption::Bad;
            baud = *speed;
            return OwnOption::Taken;
        }
        if (arg == "--board") return value(board);
        if (arg == "--pwron-run") {
            pwrOnRun = true;
            return OwnOption::Taken;
        }
        if (arg == "--flash-size") {
            std::string text;
            if (value(text) == OwnOption::Bad) return OwnOption::Bad;
            char* end = nullptr;
            flashSize = std::strtol(text.c_str(), &end, 0);
            if (*end != '\0' || flashSize <= static_cast<long>(download::kArmAppStart)) {
                usageError(kUsage, "--flash-size takes a byte count above 10240");
                return OwnOption::Bad;
            }
            return OwnOption::Taken;
        }
        return OwnOption::NotMine;
    };
    if (const auto status =
            readFileCommandLine("download", kUsage, argc, argv, options, image, own))
        return *status;
    if (port.empty()) return usageError(kUsage, "--port is required");
    if (!board.empty() && board != "arm" && board != "pic")
        return usageError(kUsage, "--board takes arm or pic");

    context::AppContext ctx;
    DownloadConsoleUi ui;
    startCore(ctx, ui, options);
    if (!board.empty()) ctx.io.boardArm = board == "arm";
    ctx.settings.portName = port;
    if (baud > 0) ctx.settings.baudRate = baud;

    serial::PosixPort serialPort;
    serial::PollPump pump;
    serial::Link link(ctx, serialPort, pump);
    download::DownloadSession window(ctx, link);
    ConsoleView view(window);
    view.pump = &pump;
    window.setView(&view);
    window.setImagePath(image);
    window.pwrOnRun = pwrOnRun;
    if (flashSize > 0) window.armFlashSize = static_cast<std::uint32_t>(flashSize);

    std::signal(SIGINT, onInterrupt);
    if (!link.comOpen(true)) return kExitError;
    window.onShow();
    window.startClicked();
    const std::uint64_t start = pump.nowMs();
    while (window.outcome == download::DownloadOutcome::None && view.closedWith == 0) {
        if (view.timerRunning && pump.nowMs() - view.timerStarted >= kAutoStartMs) {
            window.autoStartTimer();
            continue;
        }
        if (!view.timerRunning && window.state == download::DownloadState::Idle &&
            pump.nowMs() - start > static_cast<std::uint64_t>(kLoaderWaitMs)) {
            std::fprintf(stderr, "flowtilec download: no loader answered on %s\n", port.c_str());
            break;
        }
        if (!link.opened()) break;
        view.cancelIfInterrupted();
        link.waitMs(20);
    }
    view.finish();
    // Ctrl+C before the transfer began (while the PIC loader was awaited)
    // closes the window: say so, as the cancel of a transfer does.
    if (window.outcome == download::DownloadOutcome::None && view.closedWith == 2 && interrupted)
        ui.ask(ctx.msg(kMsgDownloadCancelled), download::kInformationCaption,
               context::Icon::Warning, context::Buttons::Ok);
    window.onClose();
    // The PIC board's one "R" is the window's own, after a success.
    const bool ok = window.outcome == download::DownloadOutcome::Succeeded;
    link.comClose();
    return ok ? kExitOk : kExitError;
}

}  // namespace flowtile::cli
