/*
 * Drives a Simulator on a thread of its own, steered by commands that other threads post. Public
 * methods queue closures under mutex_ and wake the loop through a condition variable and an
 * eventfd; the loop runs them without the lock. While Running, the loop then advances simulated
 * time in slices, paced against the monotonic clock by speed_. After each slice or state change,
 * publish() copies the simulator's state into snapshot_, which snapshot() and pathSince() read
 * under the lock. startSimulator builds a fresh simulator on each reset and carries over
 * breakpoints, overrides and replay tracks.
 */
#include "core/simulation/runner.h"

#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace flowtile::simulation {

namespace {

constexpr std::int64_t kSliceUs = 20000;  // simulated time between looks at commands (max speed)
constexpr double kMaxLagS = 0.25;         // behind real time by more: give up catching up
constexpr double kRateWindowS = 1.0;      // the real-time factor is measured over this
// publish keeps only this many bytes from the end of the serial output.
constexpr std::size_t kSerialTail = 2048;
// A path point is added only once the robot is at least this far from the last point kept.
constexpr double kPathStepMm = 2;

}  // namespace

// Returns -1 when slot or row is out of range; otherwise the entry calls[slot][row].
int ProgramShape::calledSlot(int slot, int row) const {
    if (slot < 0 || static_cast<size_t>(slot) >= calls.size()) return -1;
    const auto& c = calls[static_cast<size_t>(slot)];
    return row >= 0 && static_cast<size_t>(row) < c.size() ? c[static_cast<size_t>(row)] : -1;
}

// The monotonic clock is used so that a change to the wall clock cannot upset the pacing.
double SimulationRunner::realSeconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

SimulationRunner::SimulationRunner(SimulatorConfig config, std::string executable,
                                   std::string folder, ProgramShape shape)
    : config_(std::move(config)),
      executable_(std::move(executable)),
      folder_(std::move(folder)),
      shape_(std::move(shape)) {
    // The eventfd is non-blocking, so the loop's read never waits on a zero counter. If it fails,
    // wakeFd_ is -1 and only the condition variable wakes the loop. The first simulator and
    // snapshot are made before the thread starts, so nothing races with loop.
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    startSimulator();
    publish();
    thread_ = std::thread([this] { loop(); });
}

// quit_ is set under the lock and the thread is joined before sim_ is destroyed, so loop never
// touches a destroyed simulator. The eventfd the simulator was given is closed last.
SimulationRunner::~SimulationRunner() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    wake();
    if (thread_.joinable()) thread_.join();
    sim_.reset();
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

// The condition variable wakes a loop that is waiting. The eventfd counter, which was handed to
// the simulator with setWakeFd, is raised by 1 as well.
void SimulationRunner::wake() {
    wake_.notify_all();
    if (wakeFd_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
    }
}

void SimulationRunner::post(std::function<void()> command) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        commands_.push_back(std::move(command));
    }
    wake();
}

// Once the run has Ended, or when no simulator exists, the command does nothing. Otherwise the
// gate is set before the state turns Running.
void SimulationRunner::release(std::function<void(Simulator&)> setGate) {
    post([this, setGate = std::move(setGate)] {
        if (state_ == RunState::Ended || !sim_) return;
        setGate(*sim_);
        setState(RunState::Running);
    });
}

void SimulationRunner::run() {
    release([](Simulator& sim) { sim.setGate(protocol::GateRun); });
}

void SimulationRunner::pause() {
    post([this] {
        if (state_ != RunState::Running) return;
        // The child may end while being held, so the state after hold is Ended rather than Paused
        // when it no longer runs.
        sim_->hold();
        setState(sim_->running() ? RunState::Paused : RunState::Ended);
    });
}

void SimulationRunner::step() {
    release([](Simulator& sim) { sim.setGate(protocol::GateRow); });
}

void SimulationRunner::stepOver() {
    release([this](Simulator& sim) {
        const int slot = sim.currentSlot();
        const int called = shape_.calledSlot(slot, sim.currentRow());
        // When the current row calls another slot, the gate holds at the next row reached back in
        // this slot, so the whole call runs. A row calling slot 0, or its own slot, steps a single
        // row.
        if (called > 0 && called != slot)
            sim.setGate(protocol::GateSlot, slot);  // on to the next row back in this slot
        else
            sim.setGate(protocol::GateRow);
    });
}

void SimulationRunner::reset(std::optional<Pose> start) {
    post([this, start] {
        if (start) {
            std::lock_guard<std::mutex> lock(mutex_);
            // config_ is shared with startSimulator's copy, so the new start pose is written under
            // the lock. onStateChange is called after every reset.
            config_.world.robot.start = *start;
        }
        startSimulator();
        publish();
        if (onStateChange) onStateChange();
    });
}

void SimulationRunner::setSpeed(double factor) {
    post([this, factor] {
        // Re-anchoring means the new factor applies from now on, not to time already run. A factor
        // of 0 skips pacing in loop, so slices run back to back.
        speed_ = std::max(0.0, factor);
        anchorReal_ = realSeconds();
        anchorUs_ = sim_ ? sim_->nowUs() : 0;
    });
}

void SimulationRunner::setBreakpoint(int slot, int row, bool on) {
    post([this, slot, row, on] {
        if (on)
            breakpoints_.insert({slot, row});
        else
            breakpoints_.erase({slot, row});
        if (sim_) sim_->setBreakpoint(slot, row, on);
    });
}

void SimulationRunner::setOverride(int connector, std::optional<int> value) {
    post([this, connector, value] {
        if (connector < 1 || connector > kMaxConnectors) return;
        // Stored on the runner as well as sent to the simulator, so that startSimulator applies it
        // again to the next simulator.
        overrides_[static_cast<size_t>(connector - 1)] = value;
        if (sim_) sim_->setOverride(connector, value);
    });
}

void SimulationRunner::setReplay(std::array<std::vector<int>, kMaxConnectors> tracks, int stepMs) {
    post([this, tracks = std::move(tracks), stepMs]() mutable {
        replay_ = std::move(tracks);
        replayStepMs_ = stepMs;
        if (sim_) sim_->setReplay(replay_, replayStepMs_);
    });
}

RunSnapshot SimulationRunner::snapshot() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return snapshot_;
}

std::vector<Vec> SimulationRunner::pathSince(std::uint64_t generation, std::size_t from) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // A caller passes the generation and the point count it already holds. After a reset the
    // generation differs and the path has restarted, so nothing is returned.
    if (generation != snapshot_.generation || from >= path_.size()) return {};
    return std::vector<Vec>(path_.begin() + static_cast<std::ptrdiff_t>(from), path_.end());
}

void SimulationRunner::startSimulator() {
    SimulatorConfig config;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        config = config_;
        path_.clear();
        path_.push_back({config.world.robot.start.x, config.world.robot.start.y});
        // Raising the generation here makes pathSince return nothing to callers still holding the
        // old one.
        ++snapshot_.generation;
    }
    sim_.reset();  // ends the child before the next starts
    sim_ = std::make_unique<Simulator>(std::move(config));
    sim_->setWakeFd(wakeFd_);
    sim_->onSample = [this](const Sample& s) {
        std::lock_guard<std::mutex> lock(mutex_);
        const Vec& last = path_.back();
        if (std::hypot(s.pose.x - last.x, s.pose.y - last.y) >= kPathStepMm)
            path_.push_back({s.pose.x, s.pose.y});
    };
    for (const auto& [slot, row] : breakpoints_) sim_->setBreakpoint(slot, row, true);
    for (int cn = 1; cn <= kMaxConnectors; ++cn) {
        if (const auto& v = overrides_[static_cast<size_t>(cn - 1)]) sim_->setOverride(cn, v);
    }
    sim_->setReplay(replay_, replayStepMs_);
    history_.clear();
    holds_ = 0;
    startFailure_.reset();
    // When start fails, the failure is kept as a Lost outcome with its reason, and publish reports
    // it in place of the simulator's own outcome.
    if (const auto started = sim_->start(executable_, folder_); !started) {
        Outcome failed;
        failed.ending = Ending::Lost;
        failed.text = started.failure().reason;
        startFailure_ = failed;
        state_ = RunState::Ended;
        return;
    }
    // Breakpoints set before the start are on the page now.
    for (const auto& [slot, row] : breakpoints_) sim_->setBreakpoint(slot, row, true);
    state_ = RunState::Ready;
}

void SimulationRunner::setState(RunState state) {
    // Entering Running re-anchors the pacing and clears the rate history, so paused time counts
    // neither as lag nor in the real-time factor. onStateChange fires only on a change to a state
    // other than Running.
    if (state == RunState::Running && state_ != RunState::Running) {
        anchorReal_ = realSeconds();
        anchorUs_ = sim_ ? sim_->nowUs() : 0;
        history_.clear();
    }
    const bool changed = state != state_;
    state_ = state;
    publish();
    if (changed && state != RunState::Running && onStateChange) onStateChange();
}

void SimulationRunner::publish() {
    RunSnapshot s;
    if (sim_) {
        s.outcome = startFailure_ ? *startFailure_ : sim_->outcome();
        s.nowUs = sim_->nowUs();
        s.sample = sim_->current();
        s.slot = sim_->currentSlot();
        s.row = sim_->currentRow();
        s.heldAtRow = sim_->heldAtRow();
        s.lcd = sim_->lcd();
        const std::string& serial = sim_->serialOutput();
        s.serialTail =
            serial.size() > kSerialTail ? serial.substr(serial.size() - kSerialTail) : serial;
        s.counts.resize(shape_.rows.size());
        s.spentUs.resize(shape_.rows.size());
        for (size_t slot = 0; slot < shape_.rows.size(); ++slot)
            sim_->rowCounters(static_cast<int>(slot), shape_.rows[slot], s.counts[slot],
                              s.spentUs[slot]);
    }
    const double now = realSeconds();
    // One entry is added per publish while Running. Entries older than kRateWindowS are dropped,
    // but at least two are kept.
    if (state_ == RunState::Running) {
        history_.emplace_back(now, s.nowUs);
        while (history_.size() > 2 && now - history_.front().first > kRateWindowS)
            history_.pop_front();
    }
    // Simulated seconds over real seconds across the window: 0.5 s simulated in 1.0 s real gives
    // 0.5.
    if (history_.size() >= 2 && history_.back().first > history_.front().first)
        s.realTimeFactor = static_cast<double>(history_.back().second - history_.front().second) /
                           1e6 / (history_.back().first - history_.front().first);
    s.state = state_;
    s.holds = holds_;
    s.heldAtS = heldAtS_;
    std::lock_guard<std::mutex> lock(mutex_);
    // The generation is taken from the current snapshot, because startSimulator raises it there
    // directly.
    s.generation = snapshot_.generation;
    snapshot_ = std::move(s);
}

void SimulationRunner::loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!quit_) {
        if (wakeFd_ >= 0) {
            std::uint64_t count = 0;
            // The eventfd is drained on each pass so its counter does not stay raised.
            [[maybe_unused]] const ssize_t n = ::read(wakeFd_, &count, sizeof count);
        }
        if (!commands_.empty()) {
            // The commands are moved out and the lock released, so a command can lock or post
            // without deadlock. The continue lets newly queued commands run before any slice.
            auto commands = std::move(commands_);
            commands_.clear();
            lock.unlock();
            for (auto& c : commands) c();
            lock.lock();
            continue;
        }
        if (state_ != RunState::Running) {
            wake_.wait(lock);
            continue;
        }
        lock.unlock();
        const std::int64_t now = sim_->nowUs();
        // A slice is at most kSliceUs ahead. With pacing, simulated time may not pass anchorUs_
        // plus real elapsed time times speed: at speed 2, 0.1 s after the anchor allows 200,000
        // us. Lagging more than kMaxLagS re-anchors the pace.
        std::int64_t target = now + kSliceUs;
        double sleepS = 0;
        if (speed_ > 0) {
            double real = realSeconds();
            if ((real - anchorReal_) - static_cast<double>(now - anchorUs_) / 1e6 / speed_ >
                kMaxLagS) {
                // The machine cannot keep up: the pace restarts from here.
                anchorReal_ = real;
                anchorUs_ = now;
            }
            target = std::min(
                target, anchorUs_ + static_cast<std::int64_t>((real - anchorReal_) * speed_ * 1e6));
            if (target <= now) {
                // The next simulated millisecond is due at:
                sleepS =
                    anchorReal_ + static_cast<double>(now + 1000 - anchorUs_) / 1e6 / speed_ - real;
                target = now;
            }
        }
        if (target > now) {
            sim_->runUntil(target);
            // A child that has stopped ends the run. A hold at a row, from a breakpoint or a step
            // gate, counts in holds_ and pauses the run. Otherwise only the snapshot is refreshed.
            if (!sim_->running())
                setState(RunState::Ended);
            else if (sim_->heldAtRow()) {
                ++holds_;
                heldAtS_ = realSeconds();
                setState(RunState::Paused);
            } else
                publish();
        }
        lock.lock();
        if (sleepS > 0 && commands_.empty() && !quit_)
            wake_.wait_for(lock, std::chrono::duration<double>(std::min(sleepS, 0.02)));
    }
}

}  // namespace flowtile::simulation
