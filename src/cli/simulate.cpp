// flowtilec simulate: runs a program on the PC simulator, without a window.
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands.h"
#include "core/app/open_program.h"
#include "core/context/app_context.h"
#include "core/simulation/session.h"
#include "core/simulation/texts.h"
#include "core/simulation/trace.h"
#include "core/simulation/world_file.h"
#include "core/support/codepage.h"
#include "core/support/process.h"
#include "core/support/text_file.h"

namespace flowtile::cli {

namespace {

// Exit status when the run ended in a failure outcome.
constexpr int kExitStopped = 3;
// Exit status when the run ended as Stopped, as after Ctrl+C; 130 follows the shell convention of
// 128 plus the signal number of SIGINT.
constexpr int kExitInterrupted = 130;
constexpr double kDefaultUntilS = 60;
constexpr double kMaxUntilS = 7 * 24 * 3600;
// The main loop moves simulated time on 20 ms at a time, checking for Ctrl+C and pacing between
// slices.
constexpr std::int64_t kSliceUs = 20000;  // simulated time between looks at the clock

struct SimulateOptions {
    std::string world;
    std::string trace;
    double untilS = kDefaultUntilS;
    double speed = 0;  // 0: as fast as the machine goes
    // haveSeed records that --seed was given, so a seed of 0 on the command line still overrides
    // the world's seed.
    bool haveSeed = false;
    std::uint64_t seed = 0;
};

// The whole text must be one finite number: "1.5" passes, while "1.5s", an empty text, "inf" and
// "nan" fail.
bool parseDouble(const std::string& text, double& out) {
    const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return r.ec == std::errc() && r.ptr == text.data() + text.size() && std::isfinite(out);
}

volatile sig_atomic_t interrupted = 0;
int interruptPipe[2] = {-1, -1};  // written on Ctrl+C: the simulator stops waiting for the child
// Does only signal-safe work: sets the flag and writes one byte to the pipe, ignoring the result
// of the write.
void onInterrupt(int) {
    interrupted = 1;
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(interruptPipe[1], &c, 1);
}

// The monotonic clock keeps pacing steady when the wall clock is changed.
double realSeconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Example: 1.25 s gives tv_sec 1 and tv_nsec 250000000; on EINTR nanosleep leaves the remainder in
// ts and the loop sleeps again, unless Ctrl+C has set the flag.
void sleepSeconds(double s) {
    if (s <= 0) return;
    timespec ts{static_cast<time_t>(s), static_cast<long>((s - std::floor(s)) * 1e9)};
    while (::nanosleep(&ts, &ts) != 0 && errno == EINTR && !interrupted) {
    }
}

std::string utf8(const std::string& cp932) { return support::cp932ToUtf8(cp932); }

}  // namespace

int runSimulate(int argc, char** argv) {
    CoreOptions core;
    SimulateOptions opt;
    std::string file;
    // Handles simulate's own options for readFileCommandLine, which tries core options first;
    // anything else returns NotMine so it can become the file name.
    const auto own = [&](int count, char** args, int& i) {
        std::string name, value;
        const int used = takeNamedOption(
            count, args, i, {"--world", "--until", "--speed", "--trace", "--seed"}, name, value);
        if (used == 0) return OwnOption::NotMine;
        if (used < 0) {
            usageError(kSimulateUsage);
            return OwnOption::Bad;
        }
        // Skips the value argument when it came as a separate word.
        i += used - 1;
        if (name == "--world") {
            opt.world = value;
        } else if (name == "--trace") {
            opt.trace = value;
        } else if (name == "--until") {
            // Example: "--until 90" runs 90 simulated seconds; 0, a negative value or more than
            // 604800 seconds is refused.
            if (!parseDouble(value, opt.untilS) || opt.untilS <= 0 || opt.untilS > kMaxUntilS) {
                usageError(
                    kSimulateUsage,
                    "--until takes seconds of simulated time, more than 0 and at most a week");
                return OwnOption::Bad;
            }
        } else if (name == "--speed") {
            // "max" sets 0, which the main loop reads as no pacing.
            if (value == "max") {
                opt.speed = 0;
            } else if (!parseDouble(value, opt.speed) || opt.speed <= 0 || opt.speed > 1e6) {
                usageError(kSimulateUsage,
                           "--speed takes a factor of real time (1 = real time) or max");
                return OwnOption::Bad;
            }
        } else {
            // from_chars on an unsigned type refuses a sign and any trailing text, and a value
            // beyond the 64-bit range fails with result_out_of_range.
            const auto r = std::from_chars(value.data(), value.data() + value.size(), opt.seed);
            if (r.ec != std::errc() || r.ptr != value.data() + value.size()) {
                usageError(kSimulateUsage, "--seed takes a whole number");
                return OwnOption::Bad;
            }
            opt.haveSeed = true;
        }
        return OwnOption::Taken;
    };
    if (const auto status =
            readFileCommandLine("simulate", kSimulateUsage, argc, argv, core, file, own))
        return *status;

    context::AppContext ctx;
    ConsoleUi ui;
    startCore(ctx, ui, core);
    // When startInCodeStyle holds, the file is read as C text into Main; otherwise it must open as
    // an icon program with at least one row.
    if (app::startInCodeStyle(ctx, file)) {
        // A C text runs as the desktop's C-Code style runs it: User.c as it stands.
        ctx.settings.codeStyle = true;
        if (const support::Status read = app::readCodeTextIntoMain(ctx, file); !read) {
            std::fprintf(stderr, "flowtilec simulate: %s\n", failureText(read.failure()).c_str());
            return kExitError;
        }
        // An empty text is refused before any work folder or build is made.
        if (ctx.store.at(0).textLines.empty()) {
            std::fprintf(stderr, "flowtilec simulate: %s has no text to run\n", file.c_str());
            return kExitError;
        }
    } else if (!openIconProgramOrReport(ctx, file, "simulate", "run")) {
        return kExitError;
    }
    const int lang = ctx.language();

    // The default world is used unless --world names a file, which replaces it entirely.
    simulation::World world = simulation::defaultWorld();
    if (!opt.world.empty()) {
        auto read = simulation::readWorldFile(opt.world);
        if (!read) {
            const support::Failure& f = read.failure();
            std::fprintf(stderr, "flowtilec simulate: %s%s\n", opt.world.c_str(),
                         f.detail().c_str());
            return kExitError;
        }
        world = std::move(*read);
    }
    // --seed wins over the seed from the world file.
    if (opt.haveSeed) world.seed = opt.seed;
    // Only warns: a sensor on a connector beyond the board's count does not stop the run.
    for (const auto& s : world.robot.sensors) {
        if (s.connector > ctx.io.connectorCount)
            std::fprintf(stderr,
                         "flowtilec simulate: the board has no CN%d: its %s sensor reads nothing\n",
                         s.connector, simulation::sensorKindName(s.kind));
    }

    // The trace is opened before the work folder and the build, so a bad path fails early; each
    // later error return closes it.
    std::FILE* trace = nullptr;
    if (!opt.trace.empty()) {
        trace = std::fopen(opt.trace.c_str(), "wb");
        if (!trace) {
            std::fprintf(stderr, "flowtilec simulate: %s: %s\n", opt.trace.c_str(),
                         std::strerror(errno));
            return kExitError;
        }
    }

    simulation::WorkFolder folder;
    if (!folder.ok()) {
        std::fprintf(stderr, "flowtilec simulate: no work folder: %s\n", std::strerror(errno));
        if (trace) std::fclose(trace);
        return kExitError;
    }
    // The run is prepared in the work folder; failure reasons are CP932 and are converted for the
    // terminal.
    auto prepared = simulation::prepareRun(ctx, simulation::simulationKitFolder(ctx), folder.path(),
                                           support::systemProcessLauncher());
    if (!prepared) {
        std::fprintf(stderr, "flowtilec simulate: %s\n", utf8(prepared.failure().reason).c_str());
        if (trace) std::fclose(trace);
        return kExitError;
    }

    // Copied because world is moved into the simulator's config on the next line.
    const std::string worldName = world.name;
    simulation::Simulator sim(simulation::simulatorConfig(ctx, std::move(world)));
    // Clamped to 0 to kMaxConnectors, so the trace header and lines never cover more connectors
    // than the simulator has.
    const int connectors = std::clamp(ctx.io.connectorCount, 0, simulation::kMaxConnectors);
    // traceOk turns false at the first failed write, after which samples are no longer written.
    bool traceOk = true;
    if (trace) {
        traceOk = std::fprintf(trace, "%s\n", simulation::traceHeader(connectors).c_str()) > 0;
        // The callback captures trace and traceOk by reference; both live until the end of this
        // function, past the last sample.
        sim.onSample = [&](const simulation::Sample& s) {
            if (traceOk)
                traceOk =
                    std::fprintf(trace, "%s\n", simulation::traceLine(s, connectors).c_str()) > 0;
        };
    }
    if (const auto started = sim.start(prepared->executable, folder.path()); !started) {
        std::fprintf(stderr, "flowtilec simulate: %s\n", utf8(started.failure().reason).c_str());
        if (trace) std::fclose(trace);
        return kExitError;
    }

    // Ctrl+C ends the run as a stop, with its summary and a whole trace, at
    // once whatever the program does.
    if (::pipe2(interruptPipe, O_CLOEXEC | O_NONBLOCK) == 0) sim.setWakeFd(interruptPipe[0]);
    // sa_flags stays 0 (no SA_RESTART), so a blocking call interrupted by Ctrl+C returns EINTR,
    // which sleepSeconds checks.
    struct sigaction sa {};
    sa.sa_handler = onInterrupt;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGINT, &sa, nullptr);
    // Example: --until 60 gives a limit of 60000000 microseconds.
    const auto limitUs = static_cast<std::int64_t>(std::llround(opt.untilS * 1e6));
    const double realStart = realSeconds();
    // Each pass runs at most one slice and never past the limit; the loop also ends when the
    // program stops running or Ctrl+C sets the flag.
    while (sim.running() && sim.nowUs() < limitUs && !interrupted) {
        sim.runUntil(std::min(limitUs, sim.nowUs() + kSliceUs));
        // With a speed, waits until real time reaches simulated time divided by the speed: at
        // speed 2, after 1 simulated second it waits until 0.5 s of real time have passed; when
        // the run is behind, the wait is negative and skipped.
        if (opt.speed > 0)
            sleepSeconds(realStart + static_cast<double>(sim.nowUs()) / 1e6 / opt.speed -
                         realSeconds());
    }
    // The flag tells stop whether the run was cut short by Ctrl+C.
    sim.stop(interrupted != 0);
    // fclose is checked too, because buffered trace lines are written out there.
    if (trace && (std::fclose(trace) != 0 || !traceOk)) {
        std::fprintf(stderr, "flowtilec simulate: %s: the trace could not be written\n",
                     opt.trace.c_str());
        traceOk = false;
    }

    const simulation::Outcome& end = sim.outcome();
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", static_cast<double>(sim.nowUs()) / 1e6);
    // The board name is picked from the io flags: ARM first, then the 2620 PIC, otherwise the
    // 2520.
    std::string where = ctx.io.boardArm ? "ARM" : (ctx.io.mcu2620 ? "PIC 18F2620" : "PIC 18F2520");
    if (!worldName.empty()) where += ", " + worldName;
    const simulation::Pose& p = sim.robot().pose();
    char pose[96];
    std::snprintf(pose, sizeof pose, "x %.1f mm, y %.1f mm, heading %.1f deg", p.x, p.y,
                  p.headingDeg);
    std::printf(
        "%s\n",
        utf8(simulation::text(lang, simulation::Text::SummaryTime, seconds, where)).c_str());
    std::printf("%s\n",
                utf8(simulation::text(lang, simulation::Text::SummaryEnd, end.text)).c_str());
    std::printf("%s\n", utf8(simulation::text(lang, simulation::Text::SummaryPose, pose)).c_str());
    // The LCD line is printed only when either row has text, the rows set between bars, as in
    // "|HELLO|WORLD|".
    if (!sim.lcd()[0].empty() || !sim.lcd()[1].empty())
        std::printf("%s\n", utf8(simulation::text(lang, simulation::Text::SummaryLcd,
                                                  "|" + sim.lcd()[0] + "|" + sim.lcd()[1] + "|"))
                                .c_str());
    if (!sim.serialOutput().empty()) {
        std::printf("%s\n%s", utf8(simulation::text(lang, simulation::Text::SummarySerial)).c_str(),
                    utf8(sim.serialOutput()).c_str());
        // Ends with a newline when the board's output does not.
        if (sim.serialOutput().back() != '\n') std::printf("\n");
    }
    std::fflush(stdout);
    // Exit statuses are checked in order: a failure outcome gives 3, a Stopped ending 130, then
    // the error status if the trace could not be written.
    if (end.failed()) {
        std::fprintf(stderr, "flowtilec simulate: %s\n", utf8(end.text).c_str());
        return kExitStopped;
    }
    if (end.ending == simulation::Ending::Stopped) return kExitInterrupted;
    return traceOk ? kExitOk : kExitError;
}

}  // namespace flowtile::cli
