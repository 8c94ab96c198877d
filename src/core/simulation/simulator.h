// The simulator: owns simulated time, the world and the robot, and runs the
// user program's child process against them. The child owns no time: it
// counts its rows and library calls at the board's prices (BoardTiming, sent
// with every reply) and reports that time with its next message, which it
// must send before its budget (up to the next millisecond) is spent;
// readings and waits are messages of their own, waits moving the clock to
// the next millisecond. The world advances in fixed steps of 1 ms as the
// clock passes them. So a run depends only on the program, the world and the
// seed - never on the machine's speed - and can go as fast as the machine.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/model/io_config.h"
#include "core/simulation/child_process.h"
#include "core/simulation/robot.h"
#include "core/simulation/world.h"
#include "core/support/status.h"

namespace flowtile::simulation {

// What running costs on a board (microseconds of simulated time).
struct BoardTiming {
    int rowUs;   // one row's statement
    int callUs;  // entering a library call
    int adUs;    // an analogue reading (get_ad)
    int busUs;   // an I2C transfer: the direction sensor, a sub board
    int lcdUs;   // writing the LCD
    static BoardTiming forBoard(bool arm);
};

inline constexpr int kMaxConnectors = 20;
inline constexpr int kLeds = 6;
inline constexpr int kVars = 16;
inline constexpr int kSampleMs = 10;
inline constexpr int kHangMs = 1000;  // real time without a word from the child
inline constexpr int kHoldMs = 50;    // real time a pause waits for the child's next word

enum class Ending {
    Running,
    Returned,      // user_main returned
    Exited,        // the program called exit()
    LimitReached,  // the simulated time limit
    Stopped,       // the user stopped the run
    Forbidden,     // a system call the sandbox refused
    Crashed,       // a signal ended the child
    Hung,          // no word from the child for kHangMs of real time
    Lost,          // the child ended without a word
    BrokeRules,    // the child broke the protocol: flooded, forged, stopped reading
};

struct Outcome {
    Ending ending = Ending::Running;
    int slot = -1;  // the row running at the end (slot -1: none)
    int row = -1;
    int detail = 0;    // exit status, system call number or signal
    std::string text;  // for the user, in the code page
    // The program did not end the way a program may end.
    bool failed() const {
        return ending == Ending::Forbidden || ending == Ending::Crashed || ending == Ending::Hung ||
               ending == Ending::Lost || ending == Ending::BrokeRules;
    }
};

// The state every kSampleMs of simulated time (and at 0).
struct Sample {
    std::int64_t ms = 0;
    Pose pose;
    int slot = -1;
    int row = -1;                                 // 0-based; -1 none
    std::array<int, 3> motor{};                   // left, right, extra (percent)
    std::array<int, kMaxConnectors> connector{};  // what each connector shows
    std::array<int, kLeds> led{};
    std::array<int, kVars> vars{};
};

struct SimulatorConfig {
    World world;
    bool arm = true;
    int connectorCount = 20;
    std::array<int, kMaxConnectors> roles{};  // model::ConnectorRole per connector
    int language = 1;
};

class Simulator {
public:
    explicit Simulator(SimulatorConfig config);
    ~Simulator();

    // Starts the child program (compiled by compileChild) in `folder`.
    support::Status start(const std::string& executable, const std::string& folder);
    // Runs the program until simulated time reaches `us`, the run ends,
    // the gate holds the child at a row (heldAtRow()) or the wake-up
    // descriptor becomes readable (woken()).
    void runUntil(std::int64_t us);
    // A descriptor (an eventfd or a pipe's read end) that, once readable,
    // makes runUntil() and hold() return at once, whatever the child does:
    // the caller has a command to carry out. The caller empties it.
    void setWakeFd(int fd) { wakeFd_ = fd; }
    bool woken() const { return woken_; }
    // Holds the child where it is: waits (kHoldMs at most) for its next
    // message and keeps it unanswered, so the page (the running row, what
    // it drives) stands still until the next runUntil answers it; a child
    // that says nothing in that time is stopped where it is (SIGSTOP) and
    // goes on with the next runUntil. An end found on the way ends the run
    // as in runUntil.
    void hold();
    // The child waits at the start of a row the gate stopped it at.
    bool heldAtRow() const { return heldAtRow_; }

    // Where the row markers stop the child next: GateRun (breakpoints only),
    // GateRow (the next row), GateSlot (the next row of `slot`). The gate
    // goes back to GateRun once it held the child.
    void setGate(protocol::Gate gate, int slot = 0);
    void setBreakpoint(int slot, int row, bool on);
    // How often each of the first `rows` rows of `slot` ran and the
    // simulated time (us) spent in each; readable while the child runs.
    void rowCounters(int slot, int rows, std::vector<std::uint32_t>& counts,
                     std::vector<std::uint32_t>& spentUs) const;
    // The row the child marked last (slot -1: none).
    int currentSlot() const;
    int currentRow() const;
    // Ends a run that is still going: the limit was reached, or (byUser)
    // the user stopped it.
    void stop(bool byUser = false);

    bool running() const { return outcome_.ending == Ending::Running && child_ != nullptr; }
    const Outcome& outcome() const { return outcome_; }
    std::int64_t nowUs() const { return nowUs_; }
    const Robot& robot() const { return robot_; }
    const World& world() const { return config_.world; }
    const std::array<std::string, 2>& lcd() const { return lcd_; }
    const std::string& serialOutput() const { return serial_; }
    // Variables A..P as the program last reported them.
    const std::array<int, kVars>& vars() const { return vars_; }
    int fullScale() const { return model::analogFullScale(config_.arm); }

    // What a connector reads whatever its sensor says (an analogue reading,
    // or a PING connector's distance); nothing: the sensor again.
    void setOverride(int connector, std::optional<int> value);
    // Recorded readings in place of the simulated sensors: for each
    // connector (1-based index - 1) the values at kSampleMs steps from time
    // 0, held at their last value; an empty track leaves the sensor be.
    void setReplay(std::array<std::vector<int>, kMaxConnectors> tracks, int stepMs);

    // The state as a sample would give it now.
    Sample current();

    // Called with every sample (every kSampleMs of simulated time, and at 0).
    std::function<void(const Sample&)> onSample;

private:
    void handle(const protocol::Request& m);
    void receiveNext(bool keep);
    void readPage();
    void charge(std::int64_t us);
    void advanceTo(std::int64_t us);
    void sample();
    const std::array<int, kMaxConnectors>& readings();
    int ping(int connector);
    void finish(Ending ending, int detail);
    void brokeRules(int reason);
    void endReported(Ending ending, int detail);
    void resume();
    bool stopWanted(const protocol::Request& m) const;
    void attribute(std::int64_t us);
    void childGone();

    SimulatorConfig config_;
    BoardTiming timing_;
    Robot robot_;
    std::unique_ptr<ChildProcess> child_;
    Outcome outcome_;
    std::int64_t nowUs_ = 0;
    std::int64_t worldMs_ = 0;
    std::array<int, kMaxConnectors> sensorOf_{};  // index into the robot's sensors + 1, 0 none
    std::array<int, kMaxConnectors> readings_{};
    std::int64_t readingsMs_ = -1;
    std::array<int, 3> motor_{};
    std::array<int, 6> pwm_{};
    std::array<int, kLeds> led_{};
    std::array<int, kMaxConnectors> lat_{};
    std::array<int, kMaxConnectors> servo_{};
    std::array<int, kVars> vars_{};
    std::array<std::array<int, kVars>, 9> subVars_{};
    std::array<std::string, 2> lcd_;
    std::string serial_;
    bool helloSeen_ = false;
    bool readySeen_ = false;                    // the Sync before the first row
    std::optional<protocol::Request> pending_;  // held unanswered
    bool heldAtRow_ = false;
    std::array<int, kMaxConnectors> override_{};  // -1: none
    std::array<std::vector<int>, kMaxConnectors> replay_;
    int replayStepMs_ = kSampleMs;
    int breaks_ = 0;
    std::vector<std::uint8_t> breakpoints_;  // our own copy: the page is the child's to write
    protocol::Gate gate_ = protocol::GateRun;
    int gateSlot_ = 0;
    std::int64_t budgetUs_ = 1;  // what the last reply let the child spend
    int wakeFd_ = -1;
    bool woken_ = false;
    bool suspended_ = false;  // stopped by hold() (SIGSTOP)
};

}  // namespace flowtile::simulation
