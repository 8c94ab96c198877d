// The run a window drives: stepping row by row, stepping over a sub-program
// call, a breakpoint holding the child before its row, pausing, a connector
// override the program reads, the per-row counters, reset.
#include "core/simulation/runner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "sim_fixture.h"

namespace flowtile::simulation {
namespace {

using testing::code;
using testing::row;
namespace cell = model::cell;

class Runner : public testing::SimFixture {
protected:
    std::unique_ptr<SimulationRunner> runner;

    void start(World world = defaultWorld()) {
        auto prepared = prepare();
        ASSERT_TRUE(prepared.ok()) << (prepared ? "" : prepared.failure().reason);
        runner = std::make_unique<SimulationRunner>(simulatorConfig(ctx, std::move(world)),
                                                    prepared->executable, work.path(),
                                                    programShape(ctx));
    }
    void TearDown() override { runner.reset(); }

    // The snapshot once `ready` holds for it (at most 10 s of real time).
    RunSnapshot await(const std::function<bool(const RunSnapshot&)>& ready) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        RunSnapshot s = runner->snapshot();
        while (!ready(s) && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            s = runner->snapshot();
        }
        EXPECT_TRUE(ready(s)) << "state " << static_cast<int>(s.state) << " row " << s.row;
        return s;
    }
    // The snapshot once the run was held at a row `holds` times (or ended).
    RunSnapshot awaitHeld(std::uint64_t holds) {
        return await([holds](const RunSnapshot& s) {
            return (s.state == RunState::Paused && s.heldAtRow && s.holds >= holds) ||
                   s.state == RunState::Ended;
        });
    }
};

// Main: a For loop of 1000 adding 1 to A, then A copied to B.
void addCountingLoop(testing::SimFixture& f, std::function<void(const model::FLOWTILE&)> add) {
    (void)f;
    add(row(model::For, model::For, 1000));
    add(code("gV[VAR_A]++;"));
    add(row(model::BlockEnd, cell::EndFor));
    add(code("gV[VAR_B] = gV[VAR_A];"));
}

TEST_F(Runner, StepsGoRowByRowAndTheCountersFollow) {
    addCountingLoop(*this, [this](const model::FLOWTILE& r) { add(r); });
    start();
    runner->setSpeed(0);
    // Row 0 (the For test), 1, 2 (the loop's end), and round again.
    const int expected[] = {0, 1, 2, 0, 1};
    std::uint64_t holds = 0;
    for (int want : expected) {
        runner->step();
        const RunSnapshot s = awaitHeld(++holds);
        ASSERT_EQ(s.state, RunState::Paused);
        EXPECT_EQ(s.slot, 0);
        EXPECT_EQ(s.row, want);
    }
    const RunSnapshot s = runner->snapshot();
    ASSERT_GE(s.counts.size(), 1u);
    EXPECT_EQ(s.counts[0][0], 2u);
    EXPECT_EQ(s.counts[0][1], 2u);
    EXPECT_EQ(s.counts[0][2], 1u);
    EXPECT_EQ(s.counts[0][3], 0u);
    EXPECT_EQ(s.sample.vars[0], 1) << "held before the second increment";
}

TEST_F(Runner, ABreakpointHoldsTheRunBeforeItsRowAndRunGoesOn) {
    addCountingLoop(*this, [this](const model::FLOWTILE& r) { add(r); });
    start();
    runner->setSpeed(0);
    runner->setBreakpoint(0, 3, true);
    runner->run();
    RunSnapshot s = awaitHeld(1);
    ASSERT_EQ(s.state, RunState::Paused);
    EXPECT_EQ(s.row, 3);
    EXPECT_EQ(s.sample.vars[0], 1000);
    EXPECT_EQ(s.sample.vars[1], 0) << "the row has not run yet";
    EXPECT_EQ(s.counts[0][1], 1000u);
    EXPECT_GT(s.spentUs[0][1], 0u);
    runner->run();
    s = await([](const RunSnapshot& x) { return x.state == RunState::Ended; });
    EXPECT_EQ(s.outcome.ending, Ending::Returned);
    EXPECT_EQ(s.sample.vars[1], 1000);
}

TEST_F(Runner, StepOverRunsASubProgramCallWhole) {
    writeSub("Count", {row(model::For, model::For, 5), code("gV[VAR_C]++;"),
                       row(model::BlockEnd, cell::EndFor)});
    add(row(model::SubProg, cell::SubProg, 1, 0, 0, "Count"));
    add(code("gV[VAR_D] = gV[VAR_C];"));
    start();
    runner->setSpeed(0);
    runner->step();
    RunSnapshot s = awaitHeld(1);
    ASSERT_EQ(s.row, 0);
    runner->stepOver();
    s = awaitHeld(2);
    EXPECT_EQ(s.slot, 0);
    EXPECT_EQ(s.row, 1);
    EXPECT_EQ(s.sample.vars[2], 5);
    // Stepping into the call instead stops at the sub-program's first row.
    runner->reset();
    await([](const RunSnapshot& x) { return x.state == RunState::Ready && x.nowUs == 0; });
    runner->step();
    s = awaitHeld(1);
    runner->step();
    s = awaitHeld(2);
    EXPECT_EQ(s.slot, 1);
    EXPECT_EQ(s.row, 0);  // its first row
}

TEST_F(Runner, AnOverrideIsWhatTheProgramReads) {
    add(row(model::While, cell::InfiniteLoop));
    add(code("gV[VAR_A] = gAD[CN1];"));
    add(row(model::Wait, model::Wait, 1));
    add(row(model::BlockEnd, cell::EndWhile));
    World w = defaultWorld();
    SensorMount pot;
    pot.connector = 1;
    pot.kind = SensorKind::Potentiometer;
    w.robot.sensors.push_back(pot);
    start(w);
    runner->setSpeed(0);
    runner->run();
    await([](const RunSnapshot& s) { return s.nowUs > 50000; });
    runner->pause();
    RunSnapshot s = await([](const RunSnapshot& x) { return x.state == RunState::Paused; });
    EXPECT_EQ(s.sample.vars[0], 2048) << "a potentiometer at half scale";
    runner->setOverride(1, 1234);
    runner->run();
    s = await([](const RunSnapshot& x) { return x.sample.vars[0] == 1234; });
    EXPECT_EQ(s.sample.connector[0], 1234);
    runner->setOverride(1, std::nullopt);
    s = await([](const RunSnapshot& x) { return x.sample.vars[0] == 2048; });
    EXPECT_EQ(s.sample.vars[0], 2048);
}

TEST_F(Runner, ResetStartsAgainWhereTheRobotWasPut) {
    add(row(model::Fwd, model::Fwd, 50, 50));
    add(row(model::Wait, model::Wait, 500));
    start();
    runner->setSpeed(0);
    runner->run();
    RunSnapshot s = await([](const RunSnapshot& x) { return x.state == RunState::Ended; });
    EXPECT_EQ(s.outcome.ending, Ending::Returned);
    const std::uint64_t first = s.generation;
    runner->reset(Pose{300, 400, 0});
    s = await([first](const RunSnapshot& x) {
        return x.generation != first && x.state == RunState::Ready;
    });
    EXPECT_DOUBLE_EQ(s.sample.pose.x, 300);
    runner->run();
    s = await([](const RunSnapshot& x) { return x.state == RunState::Ended; });
    EXPECT_GT(s.sample.pose.x, 300 + 50);  // forward along +x for half a second
    EXPECT_NEAR(s.sample.pose.y, 400, 1);
    EXPECT_GT(runner->pathSince(s.generation, 0).size(), 10u);
}

TEST_F(Runner, PauseResetAndCloseAnswerWhateverTheChildDoes) {
    // A loop without rows never speaks to the simulator: Pause stops it
    // where it is, Reset and closing the runner end it - none of them waits
    // for the child's next word.
    add(row(model::Fwd, model::Fwd, 50, 50));
    add(code("for (;;) {}"));
    start();
    runner->setSpeed(0);
    runner->run();
    // Well inside the second after which a silent child counts as hung.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    runner->pause();
    RunSnapshot s = await([](const RunSnapshot& x) { return x.state != RunState::Running; });
    EXPECT_EQ(s.state, RunState::Paused);
    EXPECT_EQ(s.row, 1);
    const std::uint64_t first = s.generation;
    runner->run();
    runner->reset();
    s = await([first](const RunSnapshot& x) {
        return x.generation != first && x.state == RunState::Ready;
    });
    EXPECT_EQ(s.nowUs, 0);
    runner->run();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto began = std::chrono::steady_clock::now();
    runner.reset();
    // Not a measure of speed (bench_simulation has that): only that it came
    // back without waiting out the child's hang time.
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(900));
}

}  // namespace
}  // namespace flowtile::simulation
