// flowtilec monitor: the headless serial monitor. Opens the port with the
// settings, sends each line typed on standard input (framed as the settings
// say) and prints the display text of every line the board sends.
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "core/support/codepage.h"
#include "serial_console.h"

namespace flowtile::cli {

namespace {

// After standard input ends, replies still coming are printed for this long.
constexpr int kDrainMs = 500;
// How long a stream may gather before the next read.
constexpr int kGatherMs = 5;

volatile std::sig_atomic_t interrupted = 0;
void onInterrupt(int) { interrupted = 1; }

class PrintLines : public serial::LineObserver {
public:
    void onUnroutedLine(const std::string& display) override {
        std::printf("%s\n", support::cp932ToUtf8(display).c_str());
        std::fflush(stdout);
    }
};

}  // namespace

int runMonitor(int argc, char** argv) {
    CoreOptions options;
    SerialConsole console;
    if (const auto status = readSerialCommandLine(kMonitorUsage, argc, argv, options, console))
        return *status;
    if (console.portOverride.empty()) return usageError(kMonitorUsage, "--port is needed");
    console.start(options);
    serial::Link& link = *console.link;
    PrintLines printer;
    const serial::RouteRegistration route(link, &printer);
    if (!link.comOpen(true)) return kExitError;

    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    std::string typed;
    bool inputOpen = true;
    std::uint64_t drainUntil = 0;
    while (!interrupted) {
        if (!link.opened()) return kExitError;  // the line was lost (reported on stderr)
        pollfd fds[2] = {{inputOpen ? STDIN_FILENO : -1, POLLIN, 0},
                         {link.waitHandle(), POLLIN, 0}};
        ::poll(fds, 2, std::min(link.pollIntervalMs(), 20));
        if (inputOpen && (fds[0].revents & (POLLIN | POLLHUP))) {
            char buf[4096];
            const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
            if (n <= 0) {
                inputOpen = false;
                drainUntil = console.pump.nowMs() + kDrainMs;
            } else {
                typed.append(buf, static_cast<std::size_t>(n));
                for (std::size_t end; (end = typed.find('\n')) != std::string::npos;) {
                    std::string line = typed.substr(0, end);
                    typed.erase(0, end + 1);
                    if (!line.empty() && line.back() == '\r') line.pop_back();
                    link.sendLine(support::utf8ToCp932(line));
                }
            }
        }
        link.service();
        // A stream arrives a byte or a few at a time; letting it gather for a
        // few milliseconds costs the reader nothing and saves a wake-up per byte.
        if (fds[1].revents & POLLIN) console.pump.sleepMs(kGatherMs);
        if (!inputOpen && console.pump.nowMs() >= drainUntil) break;
    }
    link.comClose();
    return kExitOk;
}

}  // namespace flowtile::cli
