// The PC simulator as a user meets it: the time from pressing Run to the
// first simulated millisecond (generate User.c, compile it with tcc, start
// the sandboxed child, run 1 ms), and how many simulated seconds the sample
// line follower runs per real second at full speed, without and with its
// trace written (the CSV lines of --trace, into a scratch file).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

#include "core/app/open_program.h"
#include "core/context/app_context.h"
#include "core/model/program.h"
#include "core/simulation/runner.h"
#include "core/simulation/session.h"
#include "core/simulation/trace.h"
#include "core/simulation/world_file.h"
#include "core/support/process.h"

namespace {

using namespace flowtile;

const std::string kSamples = std::string(FLOWTILE_SOURCE_DIR) + "/data/Simulation/";
const std::string kKit = std::string(FLOWTILE_SOURCE_DIR) + "/kit/";

struct LineRing {
    context::AppContext ctx;
    simulation::World world;
    bool ok = false;
    LineRing() {
        context::startApplication(ctx, std::string(FLOWTILE_PORTABLE_DIR) + "/flowtile",
                                  "/tmp/flowtile-bench-simulation.ini");
        ctx.settings.codeStyle = false;
        auto w = simulation::readWorldFile(kSamples + "line-ring.ftw");
        ok = w.ok() && app::openIntoMain(ctx, kSamples + "LineRing.Fwt", false);
        if (ok) world = *w;
    }
};

// The program compiled for the simulator in `folder`; nothing when it cannot
// be (the benchmark is then skipped with the reason).
std::optional<simulation::PreparedRun> prepareOrSkip(LineRing& ring,
                                                     const simulation::WorkFolder& folder,
                                                     benchmark::State& state) {
    auto prepared =
        simulation::prepareRun(ring.ctx, kKit, folder.path(), support::systemProcessLauncher());
    if (prepared) return std::move(*prepared);
    state.SkipWithError(prepared.failure().reason.c_str());
    return std::nullopt;
}

void BM_TimeToFirstSimulatedMs(benchmark::State& state) {
    LineRing ring;
    if (!ring.ok) {
        state.SkipWithError("the line ring sample cannot be read");
        return;
    }
    for (auto _ : state) {
        simulation::WorkFolder folder;
        const auto prepared = prepareOrSkip(ring, folder, state);
        if (!prepared) return;
        simulation::Simulator sim(simulation::simulatorConfig(ring.ctx, ring.world));
        if (!sim.start(prepared->executable, folder.path()).ok()) {
            state.SkipWithError("the child did not start");
            return;
        }
        sim.runUntil(1000);
        benchmark::DoNotOptimize(sim.robot().pose());
    }
}
BENCHMARK(BM_TimeToFirstSimulatedMs)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LineFollowerSimulatedSecondsPerSecond(benchmark::State& state) {
    constexpr double kSeconds = 20;
    LineRing ring;
    simulation::WorkFolder folder;
    auto prepared =
        ring.ok
            ? simulation::prepareRun(ring.ctx, kKit, folder.path(),
                                     support::systemProcessLauncher())
            : support::Expected<simulation::PreparedRun>(support::Failure{{}, 0, 0, "no sample"});
    if (!prepared) {
        state.SkipWithError(prepared.failure().reason.c_str());
        return;
    }
    const bool traced = state.range(0) != 0;
    const std::string tracePath = folder.path() + "/trace.csv";
    double real = 0;
    for (auto _ : state) {
        simulation::Simulator sim(simulation::simulatorConfig(ring.ctx, ring.world));
        std::FILE* trace = traced ? std::fopen(tracePath.c_str(), "wb") : nullptr;
        if (trace) {
            const int connectors = ring.ctx.io.connectorCount;
            std::fprintf(trace, "%s\n", simulation::traceHeader(connectors).c_str());
            sim.onSample = [trace, connectors](const simulation::Sample& s) {
                std::fprintf(trace, "%s\n", simulation::traceLine(s, connectors).c_str());
            };
        }
        const auto start = std::chrono::steady_clock::now();
        if (!sim.start(prepared->executable, folder.path()).ok()) {
            state.SkipWithError("the child did not start");
            return;
        }
        sim.runUntil(static_cast<std::int64_t>(kSeconds * 1e6));
        sim.stop();
        if (trace) std::fclose(trace);
        real += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["sim_s_per_s"] = kSeconds * static_cast<double>(state.iterations()) / real;
}
BENCHMARK(BM_LineFollowerSimulatedSecondsPerSecond)
    ->ArgName("trace")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// What the window feels over a program that never speaks to the simulator
// (a loop without rows): the time from Pause to the run shown paused, and
// from closing the run to the runner gone. Both goals: under 100 ms.
void BM_CommandsOverABusyChild(benchmark::State& state) {
    LineRing ring;
    if (!ring.ok) {
        state.SkipWithError("the line ring sample cannot be read");
        return;
    }
    model::Program& main = ring.ctx.store.at(0);
    main.items.clear();
    if (!model::appendRow(main, model::Code, model::cell::Code)) {
        state.SkipWithError("no literal C row");
        return;
    }
    main.items.back().cmt = "for (;;) {}";
    simulation::WorkFolder folder;
    const auto prepared = prepareOrSkip(ring, folder, state);
    if (!prepared) return;
    double pauseS = 0, closeS = 0;
    for (auto _ : state) {
        auto runner = std::make_unique<simulation::SimulationRunner>(
            simulation::simulatorConfig(ring.ctx, ring.world), prepared->executable, folder.path(),
            simulation::programShape(ring.ctx));
        runner->setSpeed(0);
        runner->run();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        auto t0 = std::chrono::steady_clock::now();
        runner->pause();
        while (runner->snapshot().state == simulation::RunState::Running)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        pauseS += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        runner->run();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        t0 = std::chrono::steady_clock::now();
        runner.reset();
        closeS += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["pause_ms"] = pauseS / n * 1000;
    state.counters["close_ms"] = closeS / n * 1000;
}
BENCHMARK(BM_CommandsOverABusyChild)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
