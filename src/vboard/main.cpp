// flowtile-vboard: a virtual robot board on a pseudo-terminal, for classes
// without robots and for the serial and download tests.
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

#include "arm_loader.h"
#include "board_program.h"
#include "generator.h"
#include "options.h"
#include "pic_loader.h"

using namespace vboard;

namespace {

// Written only by the signal handler and read by the loop's condition. The volatile sig_atomic_t
// type is what a handler may write and the loop still sees.
volatile std::sig_atomic_t stopRequested = 0;

void onSignal(int) { stopRequested = 1; }

// SIGTERM and SIGINT only raise the flag, so the loop ends at its next check and still logs "stop"
// and removes the link. SIGPIPE is ignored so a write to a terminal nobody reads fails with an
// error instead of ending the process.
void installSignals() {
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

// All connectors are inputs except the last two, which are outputs: 10 connectors give
// "1111111100". At least two connectors are needed, and the options allow only 10 or 20.
std::string defaultRoles(int connectors) {
    std::string roles(static_cast<size_t>(connectors), '1');
    roles[static_cast<size_t>(connectors - 1)] = '0';
    roles[static_cast<size_t>(connectors - 2)] = '0';
    return roles;
}

// Owns one instance of each role, all built on the same context. current_ points at the active
// one, and a role asks for a change by setting ctx.switchTo.
class Board {
public:
    Board(Context& ctx, Generator& generator, const std::string& roles)
        : ctx_(ctx),
          armLoader_(ctx, false),
          armLoaderFromApp_(ctx, true),
          picLoader_(ctx),
          program_(ctx, generator, roles) {}

    // enter runs on every start, so a switch to the role already current enters it afresh.
    void start(RoleKind kind, TimePoint now) {
        current_ = role(kind);
        current_->enter(now);
    }
    Role& current() { return *current_; }
    // The request is cleared before start, so a role that asks again from its own enter keeps that
    // request for the next call instead of losing it.
    void switchIfAsked(TimePoint now) {
        if (ctx_.switchTo) {
            RoleKind kind = *ctx_.switchTo;
            ctx_.switchTo.reset();
            start(kind, now);
        }
    }

private:
    // RoleKind::BoardProgram, and any value not listed, gives the board program.
    Role* role(RoleKind kind) {
        switch (kind) {
            case RoleKind::ArmLoader:
                return &armLoader_;
            case RoleKind::ArmLoaderFromApp:
                return &armLoaderFromApp_;
            case RoleKind::PicLoader:
                return &picLoader_;
            case RoleKind::BoardProgram:
                break;
        }
        return &program_;
    }
    Context& ctx_;
    ArmLoader armLoader_;
    ArmLoader armLoaderFromApp_;
    PicLoader picLoader_;
    BoardProgram program_;
    Role* current_ = nullptr;
};

// The wait until t, to the nanosecond: the line's pacing is in tens of
// microseconds a byte, and rounding each wait up to a millisecond would make
// the board answer slower than the line it plays.
timespec waitUntil(std::optional<TimePoint> t, TimePoint now, int capMs) {
    // Starts at the cap, and a due time clips it. A time already past gives zero, so ppoll returns
    // at once. A due time 150 µs ahead under a 200 ms cap gives tv_sec 0 and tv_nsec 150000.
    auto wait =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::milliseconds(capMs));
    if (t)
        wait = std::min(wait,
                        std::max(std::chrono::nanoseconds(0),
                                 std::chrono::duration_cast<std::chrono::nanoseconds>(*t - now)));
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(wait.count() / 1'000'000'000);
    ts.tv_nsec = static_cast<long>(wait.count() % 1'000'000'000);
    return ts;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    bool help = false;
    // Exit codes: 0 after --help, 2 for bad options or files, 1 when the terminal cannot be
    // opened.
    auto parsed = parseOptions(argc, argv, error, help);
    if (help) {
        std::fputs(helpText(), stdout);
        return 0;
    }
    if (!parsed) {
        std::fprintf(stderr, "flowtile-vboard: %s (see --help)\n", error.c_str());
        return 2;
    }
    Options options = std::move(*parsed);

    Generator generator(options.connectors, options.armBoard ? 4095 : 1023);
    std::string roles = options.roles;
    // roles is passed by reference, starting from the --roles digits, so the script may replace
    // them.
    if (!options.scriptPath.empty() && !generator.loadScript(options.scriptPath, roles, error)) {
        std::fprintf(stderr, "flowtile-vboard: %s\n", error.c_str());
        return 2;
    }
    // Given digits overwrite the defaults from the left. With 10 connectors "2" gives
    // "2111111100", and digits past the connector count are ignored.
    std::string fullRoles = defaultRoles(options.connectors);
    for (size_t i = 0; i < roles.size() && i < fullRoles.size(); ++i) {
        // Checked again because digits from a script never pass through parseOptions.
        if (roles[i] < '0' || roles[i] > '4') {
            std::fprintf(stderr, "flowtile-vboard: roles take the digits 0 to 4\n");
            return 2;
        }
        fullRoles[i] = roles[i];
    }

    EventLog log;
    if (!options.logPath.empty() && !log.open(options.logPath)) {
        std::fprintf(stderr, "flowtile-vboard: cannot write the log %s\n", options.logPath.c_str());
        return 2;
    }
    FlashImage flash;
    // For the PIC loader the size follows the loader name, and --flash-size is not used.
    const size_t flashSize = options.mode == StartMode::PicLoader
                                 ? picFlashSize(options.picLoaderName)
                                 : options.flashSize;
    if (!flash.open(options.flashPath, flashSize, error)) {
        std::fprintf(stderr, "flowtile-vboard: %s\n", error.c_str());
        return 2;
    }
    Link link(options, log);
    if (!link.open(error)) {
        std::fprintf(stderr, "flowtile-vboard: %s\n", error.c_str());
        return 1;
    }
    // Installed only once the terminal is open. From here on, a signal lets the cleanup at the end
    // of main run.
    installSignals();
    // A fixed name for the terminal: replaces a link (a board that ended
    // without removing its own), never a file or folder.
    if (!options.linkPath.empty()) {
        // lstat rather than stat, so a link is examined itself, even one whose target no longer
        // exists.
        struct stat st {};
        if (::lstat(options.linkPath.c_str(), &st) == 0) {
            if (!S_ISLNK(st.st_mode)) {
                std::fprintf(stderr, "flowtile-vboard: %s exists and is no link\n",
                             options.linkPath.c_str());
                return 2;
            }
            ::unlink(options.linkPath.c_str());
        }
        if (::symlink(link.slavePath().c_str(), options.linkPath.c_str()) != 0) {
            std::fprintf(stderr, "flowtile-vboard: cannot make the link %s: %s\n",
                         options.linkPath.c_str(), std::strerror(errno));
            return 2;
        }
    }
    // The terminal path goes first on standard output and is flushed at once, so a waiting test
    // can read it before the board does anything else.
    std::printf("%s\n", link.slavePath().c_str());
    std::fflush(stdout);

    Context ctx{options, link, log, flash, std::nullopt, {}};
    Board board(ctx, generator, fullRoles);
    TimePoint now = Clock::now();
    switch (options.mode) {
        case StartMode::ArmLoader:
            board.start(RoleKind::ArmLoader, now);
            break;
        case StartMode::PicLoader:
            board.start(RoleKind::PicLoader, now);
            break;
        case StartMode::ArmApp:
        case StartMode::Board:
            board.start(RoleKind::BoardProgram, now);
            break;
    }

    // Standard input is watched only with --exit-on-stdin-eof. Otherwise its poll entry is -1 and
    // ppoll skips it.
    bool stdinOpen = options.exitOnStdinEof;
    while (stopRequested == 0) {
        now = Clock::now();
        // Received bytes are handed over only while the role is not busy. Each byte opens its own
        // burst, so its replies form one burst. A switch happens before the next byte, so the new
        // role receives it.
        while (now >= ctx.busyUntil) {
            auto byte = link.takeInput(now);
            if (!byte) break;
            link.beginBurst();
            board.current().onByte(*byte, now);
            board.switchIfAsked(now);
        }
        // The tick's replies form a burst of their own, separate from those of the last byte.
        link.beginBurst();
        board.current().tick(now);
        board.switchIfAsked(now);
        link.flushOutput(now);
        // With --on-disconnect hangup the loop keeps running, and the link stays closed.
        if (link.disconnected() && !options.faults.hangupOnDisconnect) break;

        // The link's due time is never earlier than busyUntil, since no input is taken before
        // then. An earlier wake of the role then wins.
        std::optional<TimePoint> wake = link.nextDue();
        if (wake && *wake < ctx.busyUntil) wake = ctx.busyUntil;
        if (auto w = board.current().nextWake(); w && (!wake || *w < *wake)) wake = w;
        // While nobody has the terminal open, look again now and then.
        const int cap = link.hungUp() ? 20 : 200;
        // A descriptor of -1 is skipped by ppoll, so a hung-up or closed terminal is not polled,
        // and the 20 ms cap makes the loop check again.
        pollfd fds[2] = {{link.closed() || link.hungUp() ? -1 : link.fd(), link.pollEvents(), 0},
                         {stdinOpen ? STDIN_FILENO : -1, POLLIN, 0}};
        const timespec wait = waitUntil(wake, now, cap);
        int n = ::ppoll(fds, 2, &wait, nullptr);
        now = Clock::now();
        if (n < 0) continue;  // a signal
        if (!link.closed()) link.handlePoll(fds[0].revents, now);
        // Whatever stdin sends is read and discarded. Only its end or a read error stops the
        // board.
        if (stdinOpen && (fds[1].revents & (POLLIN | POLLHUP)) != 0) {
            char buf[256];
            ssize_t r = ::read(STDIN_FILENO, buf, sizeof buf);
            if (r <= 0) {
                log.write("stdin closed");
                break;
            }
        }
    }
    log.write("stop");
    // The link goes with the board, unless another board has taken the name.
    if (!options.linkPath.empty()) {
        // readlink does not add a terminator. The size minus one and the explicit length n keep
        // the compared text exact.
        char target[512] = {};
        const ssize_t n = ::readlink(options.linkPath.c_str(), target, sizeof target - 1);
        // The link is removed only when it still points at this board's own terminal, so a link
        // taken over by another board stays.
        if (n > 0 && link.slavePath() == std::string(target, static_cast<size_t>(n)))
            ::unlink(options.linkPath.c_str());
    }
    return 0;
}
