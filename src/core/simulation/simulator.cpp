/*
 * Runs the compiled child program in lockstep with a simulated robot. Each child message reports
 * the time its code spent; handle charges that time, advances the world in whole milliseconds, and
 * replies with connector readings and a budget up to the next millisecond. A shared page carries
 * what the child drives (motors, LEDs, LCD, outputs, servos), the per-row counters, the gate and
 * the breakpoint marks. runUntil and hold drive the exchange through receiveNext, which can keep a
 * message unanswered to hold the child at a row. finish records only the first ending and its user
 * text, killing the child for most endings.
 */
#include "core/simulation/simulator.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>

#include "core/model/io_config.h"
#include "core/simulation/texts.h"

namespace flowtile::simulation {

namespace {

// The serial tail keeps at most the last 64 KiB; older bytes are dropped.
constexpr std::size_t kSerialKeep = 64 * 1024;
// What one message may charge: more is a child that wrote over its counters.
constexpr std::int64_t kMaxSpentUs = 10'000'000;
// The detail of a crash that was the stack running out.
constexpr int kNoStack = -1;
// A child that said it ended has this long (real time) to be gone.
constexpr int kEndWaitMs = 200;
// Serial output leaves at 115200 baud, 10 bits a byte.
constexpr std::int64_t kTxByteUs = 10'000'000 / 115200 + 1;
constexpr char kSubSensor = 'S', kSubVar = 'V', kSubTimer = 'T', kSubRole = 'R';

// An ultrasonic echo: there and back at 343 m/s, or the sensor's time-out.
std::int64_t echoUs(int mm) {
    // Example: 343 mm gives 200 + 343*2000/343 = 2200 us; 0 or a negative distance gives the 20000
    // us time-out.
    return mm > 0 ? 200 + static_cast<std::int64_t>(mm) * 2000 / 343 : 20000;
}

}  // namespace

BoardTiming BoardTiming::forBoard(bool arm) {
    // An 80 MHz Cortex-M4 against a 40 MHz PIC18 (10 MIPS, 16-bit arithmetic in software).
    if (arm) return BoardTiming{5, 10, 10, 500, 1000};
    return BoardTiming{40, 50, 30, 500, 2000};
}

// breakpoints_ is a flat table indexed slot * kRows + row, all clear at start.
Simulator::Simulator(SimulatorConfig config)
    : config_(std::move(config)),
      timing_(BoardTiming::forBoard(config_.arm)),
      robot_(config_.world.robot),
      breakpoints_(static_cast<size_t>(protocol::kSlots) * protocol::kRows, 0) {
    indexWorld(config_.world);  // once: the world stays as it is for the whole run
    const auto& sensors = config_.world.robot.sensors;
    // sensorOf_ maps each connector (0-based) to its sensor's index plus one, 0 meaning none; a
    // later sensor on the same connector replaces an earlier one, and connectors outside
    // 1..kMaxConnectors are ignored.
    for (size_t i = 0; i < sensors.size(); ++i) {
        const int cn = sensors[i].connector;
        if (cn >= 1 && cn <= kMaxConnectors)
            sensorOf_[static_cast<size_t>(cn - 1)] = static_cast<int>(i) + 1;
    }
    // -1 in override_ means no override for that connector.
    override_.fill(-1);
}

Simulator::~Simulator() = default;

support::Status Simulator::start(const std::string& executable, const std::string& folder) {
    auto child = ChildProcess::start(executable, folder);
    if (!child) return child.failure();
    child_ = std::move(*child);
    // Reports the world at time 0 before the child has sent anything.
    sample();  // time 0
    return {};
}

void Simulator::setOverride(int connector, std::optional<int> value) {
    if (connector < 1 || connector > kMaxConnectors) return;
    // An override is clamped to 0..max(fullScale, 5000); readings() caps it again at fullScale,
    // while ping() returns it as stored.
    override_[static_cast<size_t>(connector - 1)] =
        value ? std::clamp(*value, 0, std::max(fullScale(), 5000)) : -1;
    // Setting readingsMs_ to -1 forces the next readings() call to recompute, even within the same
    // world millisecond.
    readingsMs_ = -1;
}

void Simulator::setReplay(std::array<std::vector<int>, kMaxConnectors> tracks, int stepMs) {
    replay_ = std::move(tracks);
    // A step under 1 ms is raised to 1, which also keeps the division in readings() from being by
    // zero.
    replayStepMs_ = std::max(1, stepMs);
    readingsMs_ = -1;
}

const std::array<int, kMaxConnectors>& Simulator::readings() {
    // Readings are computed at most once per world millisecond and reused for every message in
    // that millisecond.
    if (readingsMs_ == worldMs_) return readings_;
    readingsMs_ = worldMs_;
    const auto& sensors = config_.world.robot.sensors;
    for (int cn = 0; cn < kMaxConnectors; ++cn) {
        const auto i = static_cast<size_t>(cn);
        const int index = sensorOf_[i];
        // Order of precedence per connector: override, then replay track, then the mounted sensor,
        // then 0 when nothing is mounted.
        if (override_[i] >= 0) {
            readings_[i] = std::min(override_[i], fullScale());
        } else if (!replay_[i].empty()) {
            // Example: a 10 ms step at world time 35 ms reads entry 3; past the track's end the
            // last entry holds.
            const auto at = static_cast<size_t>(worldMs_ / replayStepMs_);
            readings_[i] = replay_[i][std::min(at, replay_[i].size() - 1)];
        } else {
            readings_[i] = index == 0
                               ? 0
                               : readSensor(config_.world, robot_.pose(),
                                            sensors[static_cast<size_t>(index - 1)], fullScale(),
                                            static_cast<std::uint64_t>(worldMs_));
        }
    }
    return readings_;
}

int Simulator::ping(int cn) {
    if (cn < 0 || cn >= kMaxConnectors) return 0;
    // An override wins even over a connector whose sensor is not a Ping; without one, only a Ping
    // sensor reports a distance.
    if (override_[static_cast<size_t>(cn)] >= 0) return override_[static_cast<size_t>(cn)];
    const int index = sensorOf_[static_cast<size_t>(cn)];
    if (index == 0) return 0;
    const SensorMount& s = config_.world.robot.sensors[static_cast<size_t>(index - 1)];
    return s.kind == SensorKind::Ping ? pingDistance(config_.world, robot_.pose(), s) : 0;
}

void Simulator::advanceTo(std::int64_t us) {
    // The robot moves in 1 ms steps with the motor values of the moment; example: worldMs_ 2 and
    // us 3500 steps once to 3, since 4000 > 3500. The leftover 500 us waits in nowUs_ for the next
    // call.
    while ((worldMs_ + 1) * 1000 <= us) {
        robot_.step(config_.world, 0.001, motor_[0], motor_[1]);
        ++worldMs_;
        // A sample goes out every kSampleMs of world time, so onSample sees the path at that
        // spacing.
        if (worldMs_ % kSampleMs == 0) sample();
    }
    // max keeps simulated time from going back when asked for an earlier time.
    nowUs_ = std::max(nowUs_, us);
}

void Simulator::charge(std::int64_t us) { advanceTo(nowUs_ + us); }

void Simulator::sample() {
    if (onSample) onSample(current());
}

Sample Simulator::current() {
    Sample s;
    s.ms = worldMs_;
    s.pose = robot_.pose();
    if (child_) {
        s.slot = child_->slot();
        s.row = child_->row();
    }
    // A slot or row outside the protocol's ranges, as read from the child, is shown as -1, -1.
    if (s.slot < 0 || s.slot >= protocol::kSlots || s.row < 0 || s.row >= protocol::kRows)
        s.slot = s.row = -1;
    s.motor = motor_;
    const auto& r = readings();
    for (int cn = 0; cn < kMaxConnectors; ++cn) {
        const auto i = static_cast<size_t>(cn);
        // Connectors beyond connectorCount are left at the Sample's default values.
        if (cn >= config_.connectorCount) continue;
        // The connector's role picks the value shown: the output latch, a ping distance, the servo
        // value, or otherwise the current reading.
        switch (config_.roles[i]) {
            case model::RoleOutput:
                s.connector[i] = lat_[i];
                break;
            case model::RolePing:
                s.connector[i] = ping(cn);
                break;
            case model::RoleServo:
                s.connector[i] = servo_[i];
                break;
            default:
                s.connector[i] = r[i];
                break;
        }
    }
    s.led = led_;
    s.vars = vars_;
    return s;
}

void Simulator::setGate(protocol::Gate gate, int slot) {
    gate_ = gate;
    gateSlot_ = slot;
    if (!child_) return;
    // The gate goes on the page too, so the child sees it; gateSlot is written before gate, so the
    // slot is in place when the gate takes effect.
    volatile protocol::Page& p = child_->sharedPage();
    p.gateSlot = slot;
    p.gate = gate;
}

// Our own table always changes, even without a child; stopWanted decides from it, not from the
// page the child can write.
void Simulator::setBreakpoint(int slot, int row, bool on) {
    if (slot < 0 || slot >= protocol::kSlots || row < 0 || row >= protocol::kRows) return;
    breakpoints_[static_cast<size_t>(slot) * protocol::kRows + static_cast<size_t>(row)] =
        on ? 1 : 0;
    if (!child_) return;
    volatile protocol::Page& p = child_->sharedPage();
    auto& mark = p.brk[slot][row];
    // The page mark and breaks_ change only when the mark actually flips, so breaks_ stays the
    // count of set marks on the page and a repeated call cannot skew it.
    if ((mark != 0) == on) return;
    mark = on ? 1 : 0;
    breaks_ += on ? 1 : -1;
    p.breaks = breaks_;
}

void Simulator::rowCounters(int slot, int rows, std::vector<std::uint32_t>& counts,
                            std::vector<std::uint32_t>& spentUs) const {
    // Both vectors are sized to `rows` and zeroed first, so an absent child or a bad slot yields
    // all-zero counters; rows past kRows stay zero.
    counts.assign(static_cast<size_t>(std::max(rows, 0)), 0);
    spentUs.assign(counts.size(), 0);
    if (!child_ || slot < 0 || slot >= protocol::kSlots) return;
    const volatile protocol::Page& p = child_->page();
    for (int r = 0; r < rows && r < protocol::kRows; ++r) {
        counts[static_cast<size_t>(r)] = p.count[slot][r];
        spentUs[static_cast<size_t>(r)] = p.spent[slot][r];
    }
}

int Simulator::currentSlot() const {
    if (!child_) return -1;
    const int slot = child_->slot(), row = child_->row();
    return slot >= 0 && slot < protocol::kSlots && row >= 0 && row < protocol::kRows ? slot : -1;
}

int Simulator::currentRow() const { return currentSlot() < 0 ? -1 : child_->row(); }

// Adds time the simulator itself charged to the current row's spent counter on the page; nothing
// is added for non-positive time or when no valid row is running.
void Simulator::attribute(std::int64_t us) {
    const int slot = currentSlot(), row = currentRow();
    if (us <= 0 || slot < 0 || row >= protocol::kRows) return;
    volatile std::uint32_t& spent = child_->sharedPage().spent[slot][row];
    spent = spent + static_cast<std::uint32_t>(us);
}

void Simulator::readPage() {
    const volatile protocol::Page& p = child_->page();
    for (size_t i = 0; i < motor_.size(); ++i)
        motor_[i] = std::clamp(static_cast<int>(p.motor[i]), -100, 100);
    for (size_t i = 0; i < pwm_.size(); ++i) pwm_[i] = p.pwm[i];
    for (size_t i = 0; i < led_.size(); ++i) led_[i] = p.led[i] ? 1 : 0;
    for (size_t i = 0; i < lat_.size(); ++i) lat_[i] = p.lat[i] ? 1 : 0;
    for (size_t i = 0; i < servo_.size(); ++i) servo_[i] = p.servo[i];
    for (size_t line = 0; line < 2; ++line) {
        std::string text(16, ' ');
        bool written = false;
        for (size_t i = 0; i < 16; ++i) {
            text[i] = p.lcd[line][i];
            written = written || text[i] != '\0';
        }
        // An LCD line is replaced only if the child wrote any non-zero byte to it; otherwise the
        // text shown before stays.
        if (written) lcd_[line] = text;
    }
}

void Simulator::handle(const protocol::Request& m) {
    using namespace protocol;
    // The child waits for this message's reply (or has ended): what it drives
    // is on the page as of now.
    readPage();
    // A message never claims more than the budget the last reply allowed and
    // the one step that spent it; and one that says its budget is spent is
    // charged the budget, whatever it says - so no stream of messages can
    // hold simulated time still.
    const std::int64_t mostUs = budgetUs_ + timing_.rowUs + timing_.callUs + timing_.lcdUs;
    // Example: with a 700 us budget, a message may claim at most 700 plus the row, call and LCD
    // costs; more is a rules breach and is not charged.
    if (static_cast<std::int64_t>(m.spentUs) > std::max<std::int64_t>(mostUs, 1)) {
        brokeRules(static_cast<int>(Text::RuleTime));
        return;
    }
    std::int64_t spent = m.spentUs;
    if (m.op == Sync) {
        // The first comes before any row, with nothing spent.
        if (readySeen_) spent = std::max(spent, budgetUs_);
        // readySeen_ only becomes true from a Sync that follows Hello, so a Sync before Hello does
        // not count as the first.
        readySeen_ = helloSeen_;
    }
    charge(spent);
    std::copy(std::begin(m.vars), std::end(m.vars), vars_.begin());
    // Time charged after this point is the simulator's own (bus, A/D, echo, serial) and goes to
    // the current row via attribute().
    const std::int64_t ownFrom = nowUs_;  // what the simulator charges from here on
    Reply reply{};
    auto index = [](std::int32_t v, int count) {
        return v >= 0 && v < count ? static_cast<size_t>(v) : size_t(-1);
    };
    // Before Hello, only Hello, Forbidden or Exit are accepted; anything else ends the run as
    // Lost. The message's time has already been charged by then.
    if (!helloSeen_ && m.op != Hello && m.op != Forbidden && m.op != Exit) {
        finish(Ending::Lost, -1);
        return;
    }
    switch (m.op) {
        case Hello:
            if (helloSeen_) {
                brokeRules(static_cast<int>(Text::RuleOutOfTurn));
                return;
            }
            helloSeen_ = true;
            // A protocol version other than kVersion ends the run as a set-up failure.
            if (m.a != kVersion) {
                finish(Ending::Lost, protocol::kExitSetup);
                return;
            }
            break;
        case Sync:
            break;
        case Idle:
            // Idle jumps to the next whole millisecond; example: nowUs_ 2300 moves to 3000.
            advanceTo((nowUs_ / 1000 + 1) * 1000);
            break;
        case Ad:
            charge(timing_.adUs);
            // An out-of-range connector index gets the Reply's zero value, though the bus time is
            // still charged.
            if (const size_t i = index(m.a, kMaxConnectors); i != size_t(-1))
                reply.value = readings()[i];
            break;
        case Ping:
            reply.value = ping(m.a);
            charge(echoUs(reply.value));
            break;
        case Dir:
            charge(timing_.busUs);
            // Only compass 0 exists: its heading is floored to whole degrees and wrapped below
            // 360; any other number reads 0.
            reply.value =
                m.a == 0
                    ? static_cast<int>(std::floor(compassDeg(config_.world, robot_.pose()))) % 360
                    : 0;
            break;
        case SubRead:
            charge(timing_.busUs);
            // Sub-board numbers 1..8 are served; any other number, or an unknown kind in b, gets
            // 0.
            if (m.a >= 1 && m.a <= 8) {
                if (m.b == kSubVar && m.c >= 0 && m.c < simulation::kVars)
                    reply.value = subVars_[static_cast<size_t>(m.a)][static_cast<size_t>(m.c)];
                else if (m.b == kSubTimer)
                    reply.value = static_cast<std::int32_t>(nowUs_ / 1000);
                else if (m.b == kSubRole)
                    reply.value = model::RoleInput;
                else if (m.b == kSubSensor)
                    reply.value = 0;
            }
            break;
        case SubWrite:
            charge(timing_.busUs);
            if (m.a >= 1 && m.a <= 8 && m.b >= 0 && m.b < simulation::kVars)
                subVars_[static_cast<size_t>(m.a)][static_cast<size_t>(m.b)] = m.c;
            break;
        case RowStop:
            break;
        case Tx: {
            // The byte count is clamped to 0..kText, so the copy never reads past the message's
            // text field.
            const int bytes = std::clamp(m.b, 0, kText);
            serial_.append(m.text, static_cast<size_t>(bytes));
            // Trims from the front, keeping the newest kSerialKeep bytes.
            if (serial_.size() > kSerialKeep) serial_.erase(0, serial_.size() - kSerialKeep);
            // Each byte costs 87 us (10'000'000 / 115200 = 86, plus 1); even an empty send costs
            // one byte's time.
            charge(kTxByteUs * std::max(bytes, 1));
            break;
        }
        case End:
            endReported(Ending::Returned, 0);
            return;
        case Exit:
            endReported(Ending::Exited, m.a);
            return;
        case Forbidden:
            finish(Ending::Forbidden, m.a);
            return;
        case NoStack:
            finish(Ending::Crashed, kNoStack);
            return;
        default:
            brokeRules(static_cast<int>(Text::RuleMalformed));
            return;
    }
    // Only a message that is answered reaches here; each ending case returned above without
    // replying.
    attribute(nowUs_ - ownFrom);
    const auto& r = readings();
    std::copy(r.begin(), r.end(), reply.ad);
    reply.nowUs = static_cast<std::uint64_t>(nowUs_);
    // Until the next millisecond: then the child comes back, so the world it
    // reads is never more than a millisecond old.
    budgetUs_ = (nowUs_ / 1000 + 1) * 1000 - nowUs_;
    reply.budgetUs = static_cast<std::uint32_t>(budgetUs_);
    reply.rowUs = static_cast<std::uint32_t>(timing_.rowUs);
    reply.callUs = static_cast<std::uint32_t>(timing_.callUs);
    reply.lcdUs = static_cast<std::uint32_t>(timing_.lcdUs);
    child_->reply(reply);
}

// The child said it ended: it must then be gone at once. One that goes on
// forged its end.
void Simulator::endReported(Ending ending, int detail) {
    // A child that is not gone within kEndWaitMs of saying it ended is treated as having broken
    // the rules.
    if (child_->waitEnd(kEndWaitMs)) {
        finish(ending, detail);
    } else {
        brokeRules(static_cast<int>(Text::RuleEndedButRan));
    }
}

void Simulator::brokeRules(int reason) { finish(Ending::BrokeRules, reason); }

// Resumes a suspended child, answers a message kept unanswered (which releases a child held at a
// row), then handles messages until simulated time reaches `us`, a message is kept, a wake
// arrives, or the run ends.
void Simulator::runUntil(std::int64_t us) {
    woken_ = false;
    resume();
    if (pending_ && running()) {
        const protocol::Request m = *pending_;
        pending_.reset();
        heldAtRow_ = false;
        handle(m);
    }
    while (running() && nowUs_ < us && !pending_ && !woken_) receiveNext(false);
}

void Simulator::hold() {
    woken_ = false;
    // Waits up to kHoldMs for the child to stop on its own at a message; a child already held or
    // suspended is left alone.
    if (running() && !pending_ && !suspended_) receiveNext(true);
}

void Simulator::resume() {
    if (!suspended_) return;
    suspended_ = false;
    if (child_) child_->suspend(false);
}

// A stop at a row the gate or a breakpoint asked for (the page is the
// child's to write, so our own copies decide).
bool Simulator::stopWanted(const protocol::Request& m) const {
    // A row outside the protocol's ranges is never a wanted stop.
    if (m.a < 0 || m.a >= protocol::kSlots || m.b < 0 || m.b >= protocol::kRows) return false;
    // GateRow stops at any row; GateSlot stops only in gateSlot_; otherwise only a breakpoint
    // stops.
    if (gate_ == protocol::GateRow || (gate_ == protocol::GateSlot && m.a == gateSlot_))
        return true;
    return breakpoints_[static_cast<size_t>(m.a) * protocol::kRows + static_cast<size_t>(m.b)] != 0;
}

// The child's next message: handled, or kept unanswered when the gate held
// the child at a row (or, with `keep`, whatever it asks).
void Simulator::receiveNext(bool keep) {
    protocol::Request m;
    // While holding, the wait is kHoldMs; while running, it is kHangMs, after which the child
    // counts as hung. A write to wakeFd_ cuts either wait short.
    switch (child_->receive(m, keep ? kHoldMs : kHangMs, wakeFd_)) {
        case ChildProcess::Wait::Message:
            // A RowStop after Hello that no gate or breakpoint asked for breaks the rules, because
            // the child stopped on its own.
            if (m.op == protocol::RowStop && helloSeen_) {
                if (!stopWanted(m)) {
                    brokeRules(static_cast<int>(Text::RuleOutOfTurn));
                    return;
                }
                heldAtRow_ = true;
                // The gate goes back to GateRun in our copy and on the page, so a one-row step
                // stops only once.
                gate_ = protocol::GateRun;
                child_->sharedPage().gate = protocol::GateRun;
                pending_ = m;
                readPage();
                std::copy(std::begin(m.vars), std::end(m.vars), vars_.begin());
            } else if (keep && (m.op & protocol::kAsk) != 0u) {
                pending_ = m;
                readPage();
                std::copy(std::begin(m.vars), std::end(m.vars), vars_.begin());
            } else {
                handle(m);  // (when keeping: the last message, the program ended)
            }
            break;
        case ChildProcess::Wait::Timeout:
            // On a time-out while holding, the child is suspended mid-work and its page read as of
            // that moment; resume() lets it go on.
            if (keep) {
                // Busy between messages: stopped where it is.
                child_->suspend(true);
                suspended_ = true;
                readPage();
            } else {
                finish(Ending::Hung, 0);
            }
            break;
        case ChildProcess::Wait::Woken:
            woken_ = true;
            break;
        case ChildProcess::Wait::Refused:
            finish(Ending::Forbidden, child_->refusedCall());
            break;
        case ChildProcess::Wait::Closed:
            childGone();
            break;
    }
}

// Does nothing once the run has ended; a stop that is not by the user is recorded as the limit
// being reached.
void Simulator::stop(bool byUser) {
    if (running()) finish(byUser ? Ending::Stopped : Ending::LimitReached, 0);
}

// Only the first ending counts; this waits briefly for the child's exit status before choosing an
// ending.
void Simulator::childGone() {
    if (outcome_.ending != Ending::Running) return;
    child_->waitEnd(kEndWaitMs);
    // SIGSYS ends the run as Forbidden with detail -1; any other signal ends it as Crashed with
    // that signal; a normal exit ends it as Lost with the exit status.
    if (child_->termSignal() == SIGSYS) {
        // Refused before the program's own report could be made.
        finish(Ending::Forbidden, -1);
    } else if (child_->termSignal() != 0) {
        finish(Ending::Crashed, child_->termSignal());
    } else {
        finish(Ending::Lost, child_->exitStatus());
    }
}

void Simulator::finish(Ending ending, int detail) {
    // The first ending wins: later calls, such as childGone after a kill, change nothing.
    if (outcome_.ending != Ending::Running) return;
    outcome_.ending = ending;
    outcome_.detail = detail;
    outcome_.slot = child_ ? child_->slot() : -1;
    outcome_.row = child_ ? child_->row() : -1;
    // A slot or row out of range is recorded as -1, -1, so rowText gets only valid rows or none.
    if (outcome_.slot < 0 || outcome_.slot >= protocol::kSlots || outcome_.row < 0 ||
        outcome_.row >= protocol::kRows)
        outcome_.slot = outcome_.row = -1;
    const int lang = config_.language;
    const std::string row = rowText(lang, outcome_.slot, outcome_.row);
    switch (ending) {
        case Ending::Returned:
            outcome_.text = text(lang, Text::EndReturned);
            break;
        case Ending::Exited:
            outcome_.text = text(lang, Text::EndExit, std::to_string(detail));
            break;
        case Ending::LimitReached:
        case Ending::Stopped:
            outcome_.text =
                text(lang, ending == Ending::Stopped ? Text::EndStopped : Text::EndLimit);
            // Every ending except Returned and Exited kills the child here; for those two,
            // endReported has already seen the child end.
            child_->kill();
            break;
        case Ending::Forbidden:
            outcome_.text = detail < 0
                                ? text(lang, Text::ForbiddenUnknown, row)
                                : text(lang, Text::Forbidden, row, forbiddenWhat(lang, detail));
            child_->kill();
            break;
        case Ending::Crashed:
            outcome_.text = detail == kNoStack ? text(lang, Text::NoStack, row)
                            : detail == SIGKILL
                                ? text(lang, Text::EndedFromOutside, row, signalWhat(lang, detail))
                                : text(lang, Text::Crashed, row, signalWhat(lang, detail));
            child_->kill();
            break;
        case Ending::BrokeRules:
            outcome_.text =
                text(lang, Text::BrokeRules, row, text(lang, static_cast<Text>(detail)));
            child_->kill();
            break;
        case Ending::Hung:
            outcome_.text = text(lang, Text::Hung, row);
            child_->kill();
            break;
        case Ending::Lost:
            if (detail == protocol::kExitSetup)
                outcome_.text = text(lang, Text::SetupFailed);
            else if (!helloSeen_)
                outcome_.text = text(lang, Text::NotStarted, std::to_string(detail));
            else
                outcome_.text = text(lang, Text::ChildLost, row, std::to_string(detail));
            child_->kill();
            break;
        case Ending::Running:
            break;
    }
}

}  // namespace flowtile::simulation
