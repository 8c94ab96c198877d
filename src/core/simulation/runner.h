// A simulation run a window can drive: the simulator on a thread of its
// own, paced at a speed (a factor of real time, or as fast as the machine
// goes), with run, pause, step one row, step over a sub-program call,
// breakpoints, connector overrides and reset. The window never waits for it:
// it reads a snapshot (the state, the robot, what the program drives and
// reads, the per-row counters) whenever it draws, and the path driven so far.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/simulation/simulator.h"

namespace flowtile::simulation {

enum class RunState {
    Ready,    // at time 0, not started
    Running,  // the clock goes (a step runs too, until its row)
    Paused,   // held: at a row (a step or a breakpoint) or where Pause found it
    Ended,    // the program ended or was stopped; Reset starts it again
};

// What a run looks like now.
struct RunSnapshot {
    RunState state = RunState::Ready;
    Outcome outcome;
    std::uint64_t generation = 0;  // counts resets: a new run, a new path
    std::int64_t nowUs = 0;
    Sample sample;  // pose, motors, connectors as the program reads them, LEDs, variables
    int slot = -1;  // the row running or held at (0-based; -1 none)
    int row = -1;
    bool heldAtRow = false;   // the gate holds the child before `row` runs
    std::uint64_t holds = 0;  // how often a step or breakpoint held this run
    double heldAtS = 0;       // when it was held last (CLOCK_MONOTONIC seconds)
    std::array<std::string, 2> lcd;
    std::string serialTail;     // the last of what the program sent on its serial line
    double realTimeFactor = 0;  // simulated seconds per real second over the last second
    // Per program slot: how often each row ran, the simulated time (us) in it.
    std::vector<std::vector<std::uint32_t>> counts;
    std::vector<std::vector<std::uint32_t>> spentUs;
};

// What the run needs to know of the program: its rows per slot (0 where no
// program is open), and for each row the slot of the sub-program it calls
// (-1: none) - a step over such a row runs the call whole.
struct ProgramShape {
    std::vector<int> rows;
    std::vector<std::vector<int>> calls;
    int calledSlot(int slot, int row) const;
};

class SimulationRunner {
public:
    // The child program `executable` (compiled by compileChild) runs in
    // `folder`; the runner starts it at once, ready at time 0.
    SimulationRunner(SimulatorConfig config, std::string executable, std::string folder,
                     ProgramShape shape);
    ~SimulationRunner();
    SimulationRunner(const SimulationRunner&) = delete;
    SimulationRunner& operator=(const SimulationRunner&) = delete;

    void run();
    void pause();
    void step();      // one row
    void stepOver();  // one row, a sub-program call whole
    // Starts the program again at time 0, the robot at `start` (or where
    // it started before).
    void reset(std::optional<Pose> start = std::nullopt);
    // A factor of real time; 0: as fast as the machine goes.
    void setSpeed(double factor);
    void setBreakpoint(int slot, int row, bool on);
    void setOverride(int connector, std::optional<int> value);
    void setReplay(std::array<std::vector<int>, kMaxConnectors> tracks, int stepMs);

    RunSnapshot snapshot() const;
    // The robot's path of run `generation` from point `from` on (empty when
    // another run has begun since).
    std::vector<Vec> pathSince(std::uint64_t generation, std::size_t from) const;

    // Called on the runner's thread when the state changed (a step or a
    // breakpoint held the child, the run ended); the window wakes to draw.
    std::function<void()> onStateChange;

private:
    void post(std::function<void()> command);
    void wake();
    // Lets the held or ready child go on, the gate set by `setGate`.
    void release(std::function<void(Simulator&)> setGate);
    void loop();
    void startSimulator();
    void publish();
    void setState(RunState state);
    static double realSeconds();

    SimulatorConfig config_;
    const std::string executable_;
    const std::string folder_;
    const ProgramShape shape_;

    // The runner's thread only.
    std::unique_ptr<Simulator> sim_;
    double speed_ = 1;
    double anchorReal_ = 0;
    std::int64_t anchorUs_ = 0;
    std::deque<std::pair<double, std::int64_t>> history_;  // (real s, simulated us)
    std::set<std::pair<int, int>> breakpoints_;
    std::array<std::optional<int>, kMaxConnectors> overrides_;
    std::array<std::vector<int>, kMaxConnectors> replay_;
    int replayStepMs_ = kSampleMs;
    RunState state_ = RunState::Ready;
    std::uint64_t holds_ = 0;
    double heldAtS_ = 0;
    std::optional<Outcome> startFailure_;

    // Readable while a command waits: the simulator stops waiting for the
    // child, so a command never waits for the program.
    int wakeFd_ = -1;

    mutable std::mutex mutex_;  // guards what follows
    std::condition_variable wake_;
    std::vector<std::function<void()>> commands_;
    bool quit_ = false;
    RunSnapshot snapshot_;
    std::vector<Vec> path_;
    std::thread thread_;
};

}  // namespace flowtile::simulation
