/*
 * Implements the motor, servo and PWM dialog models. The three motor dialogs share MotorChannels,
 * where every channel action runs refresh. refresh asks the subclass's deriveKind for the row kind
 * and, once load has stored the editCommand pointer, writes it into sno at once. Each load fills
 * its channels from the val fields, and each accept re-points at editCommand, refreshes and packs
 * values, kind and comment back. The servo and PWM dialogs convert between their controls and
 * packed val fields and copy sno into cno.
 */
#include "core/dialogs/motion_dialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/context/app_context.h"
#include "core/context/editor_port.h"
#include "core/model/command.h"
#include "core/model/fields.h"
#include "core/model/io_config.h"

namespace flowtile::dialogs {
using namespace flowtile::model;

namespace f = model::fields;

// The kind follows from the signs of the two speeds. Examples: 50, 50 gives Fwd; -30, 30 gives
// LSpin; 0, 50 gives FlTurn; 0, -50 gives BlTurn; -60, -20 gives BrTurn.
int motorKindOfSpeeds(int left, int right) {
    if (left == right) return left == 0 ? model::Stop : (left > 0 ? model::Fwd : model::Bwd);
    if (left < 0 && right > 0) return model::LSpin;
    if (left > 0 && right < 0) return model::RSpin;
    if (left >= 0 && right >= 0) return left < right ? model::FlTurn : model::FrTurn;
    return left > right ? model::BlTurn : model::BrTurn;  // both at or below 0
}

static std::string percentText(const char* prefix, int value) {
    char buf[32];
    // %4d right-aligns the value in four places, e.g. prefix "L:" and -5 give "L:  -5%".
    std::snprintf(buf, sizeof buf, "%s%4d%%", prefix, value);
    return buf;
}

static bool isVariableEntry(int entry) { return entry >= 1 && entry <= kVariableCount; }

// ---- SpeedChannel --------------------------------------------------------------------

void SpeedChannel::setSpeed(int s) {
    // The bar stores the negated, clamped speed: speed 150 becomes position -100.
    bar.setPosition(-std::clamp(s, -100, 100));
    // Moving the bar drops any variable choice, so the constant becomes the value source.
    entry = 0;
}

void SpeedChannel::choose(int listEntry) {
    // An entry outside 0 and the variable range leaves the choice unchanged.
    if (listEntry == 0 || isVariableEntry(listEntry)) entry = listEntry;
}

std::string SpeedChannel::constantText() const {
    return percentText((std::string(prefix) + ":").c_str(), speed());
}

void SpeedChannel::load(int s, int variable) {
    setSpeed(s);
    // Set after setSpeed, which resets entry to 0; an index outside A..P opens on the constant.
    entry = isVariableEntry(variable) ? variable : 0;
}

void SpeedChannel::loadChannel(int value) { load(f::channelSpeed(value), f::channelVar(value)); }

int SpeedChannel::channelValue() const { return f::packChannel(speed(), entry); }

// ---- MotorChannels ----------------------------------------------------------------------

MotorChannels::MotorChannels() {
    // The prefixes label each channel's constant entry in its source list.
    channels_[LeftChannel].prefix = "L";
    channels_[RightChannel].prefix = "R";
    channels_[ExtraChannel].prefix = "EX";
}

void MotorChannels::refresh() {
    // Until load stores ec_, the kind is kept only here; after that each change also reaches sno
    // at once.
    kind_ = deriveKind();
    if (ec_) ec_->sno = kind_;
}

void MotorChannels::setSpeed(int c, int s) {
    channel(c).setSpeed(s);
    refresh();
}

void MotorChannels::step(int c, int delta) {
    channel(c).step(delta);
    refresh();
}

void MotorChannels::choose(int c, int listEntry) {
    channel(c).choose(listEntry);
    refresh();
}

// ---- TfrmSpeed --------------------------------------------------------------------------

int SpeedDialog::deriveKind() const {
    const SpeedChannel& l = channel(LeftChannel);
    const SpeedChannel& r = channel(RightChannel);
    // Any variable source gives the generic Motor kind, whatever the bar speeds are.
    if (l.entry != 0 || r.entry != 0) return model::Motor;
    return motorKindOfSpeeds(l.speed(), r.speed());
}

void SpeedDialog::load(context::AppContext& ctx) {
    // Stored first so the refresh at the end writes the derived kind into sno.
    ec_ = &ctx.store.editCommand;
    const model::EditCommand& ec = *ec_;
    remembered = 0;
    comment = ec.cmt;
    // Both wheels take their variable index from val3.
    channel(LeftChannel).load(ec.val1, f::motorLeftVar(ec.val3));
    channel(RightChannel).load(ec.val2, f::motorRightVar(ec.val3));
    refresh();
}

void SpeedDialog::iconClick(bool leftFocused) {
    const int l = channel(LeftChannel).speed();
    const int r = channel(RightChannel).speed();
    int nl = l;
    int nr = r;
    // Both forward at one speed: the speed is remembered and both wheels reverse, e.g. 40, 40
    // becomes -40, -40.
    if (l == r && l > 0) {
        remembered = l;  // backward at the same speed
        nl = nr = -l;
    } else if (l == r && l < 0) {
        nl = nr = 0;
    } else if (l == r) {
        if (remembered == 0) remembered = 50;
        nl = leftFocused ? -remembered : remembered;
        nr = -nl;
    } else if ((l < 0 && r > 0) || (l > 0 && r < 0)) {
        if (leftFocused) {
            remembered = r;
            nl = std::abs(r);
            nr = -r;
        } else {
            remembered = l;
            nl = -l;
            nr = std::abs(l);
        }
    } else if (leftFocused) {
        nr = l;
        remembered = l;
    } else {
        nl = r;
        remembered = r;
    }
    // Only a track bar whose position changes reports a change.
    if (nl != l) channel(LeftChannel).setSpeed(nl);
    if (nr != r) channel(RightChannel).setSpeed(nr);
    refresh();
}

int SpeedDialog::accept(context::AppContext& ctx) {
    // Re-pointed and refreshed so that kind_ and sno match the channels at OK.
    ec_ = &ctx.store.editCommand;
    refresh();
    model::EditCommand& ec = *ec_;
    const SpeedChannel& l = channel(LeftChannel);
    const SpeedChannel& r = channel(RightChannel);
    ec.val1 = l.speed();
    ec.val2 = r.speed();
    // val1 and val2 keep the bar speeds even when a variable is chosen; val3 holds both variable
    // indexes.
    ec.val3 = f::packMotorVars(l.entry, r.entry);
    ec.sno = ec.cno = kind_;
    ec.cmt = comment;
    return editor::kDialogOk;
}

// ---- Tfrm3chMotor ---------------------------------------------------------------------

int Motor3chDialog::deriveKind() const {
    const SpeedChannel& l = channel(LeftChannel);
    const SpeedChannel& r = channel(RightChannel);
    if (l.entry != 0 || r.entry != 0) return model::Motor3ch;
    // Example: left 50, right 50 gives Fwd + 24.
    return motorKindOfSpeeds(l.speed(), r.speed()) + kThreeChannelKindOffset;
}

void Motor3chDialog::load(context::AppContext& ctx) {
    ec_ = &ctx.store.editCommand;
    const model::EditCommand& ec = *ec_;
    comment = ec.cmt;
    channel(LeftChannel).loadChannel(ec.val1);
    channel(RightChannel).loadChannel(ec.val2);
    // The extra channel is loaded here, but deriveKind never reads it.
    channel(ExtraChannel).loadChannel(ec.val3);
    refresh();
}

int Motor3chDialog::accept(context::AppContext& ctx) {
    ec_ = &ctx.store.editCommand;
    refresh();
    model::EditCommand& ec = *ec_;
    ec.val1 = channel(LeftChannel).channelValue();
    ec.val2 = channel(RightChannel).channelValue();
    ec.val3 = channel(ExtraChannel).channelValue();
    ec.sno = ec.cno = kind_;
    ec.cmt = comment;
    return editor::kDialogOk;
}

// ---- TfrmExMotor ------------------------------------------------------------------------

int ExMotorDialog::deriveKind() const { return model::ExMotor; }

void ExMotorDialog::load(context::AppContext& ctx) {
    ec_ = &ctx.store.editCommand;
    comment = ec_->cmt;
    // Here the extra channel is packed in val1, not in val3 as in the three-channel dialog.
    channel(ExtraChannel).loadChannel(ec_->val1);
    refresh();
}

int ExMotorDialog::accept(context::AppContext& ctx) {
    ec_ = &ctx.store.editCommand;
    refresh();
    model::EditCommand& ec = *ec_;
    ec.val1 = channel(ExtraChannel).channelValue();
    ec.sno = ec.cno = kind_;
    ec.cmt = comment;
    return editor::kDialogOk;
}

// ---- TfrmServo --------------------------------------------------------------------------

static bool isServoConnector(const model::IoConfig& io, int index) {
    // An index outside 0 .. kMaxConnectors - 1 is never a servo connector; the range check comes
    // before role is read.
    return index >= 0 && index < model::kMaxConnectors &&
           io.role[static_cast<size_t>(index)] == model::RoleServo;
}

void ServoDialog::load(const context::AppContext& ctx) {
    const model::EditCommand& ec = ctx.store.editCommand;
    // val1 holds a 1-based connector number: 7 becomes index 6, which is kCN7.
    connector = f::servoConnector(ec.val1) - 1;
    // A stored connector other than CN7 or CN8 moves to the first of them with the servo role; if
    // neither has that role, the stored index stays.
    if (connector != kCN7 && connector != kCN8) {
        if (isServoConnector(ctx.io, kCN7))
            connector = kCN7;
        else if (isServoConnector(ctx.io, kCN8))
            connector = kCN8;
    }
    bar.setPosition(f::servoPosition(ec.val1));
    comment = ec.cmt;
}

void ServoDialog::clickConnector(const model::IoConfig& io) {
    // From CN7 the candidate is CN8, and from CN8 it wraps to CN7. A candidate without the servo
    // role leaves the connector unchanged.
    int candidate = connector + 1;
    if (candidate > kCN8) candidate = kCN7;
    if (isServoConnector(io, candidate)) connector = candidate;
}

std::string ServoDialog::connectorCaption() const { return "CN" + std::to_string(connector + 1); }

// The servo bar is not inverted, so its position is shown directly, e.g. 75 gives "  75%".
std::string ServoDialog::valueText() const { return percentText("", bar.position); }

int ServoDialog::accept(context::AppContext& ctx) {
    model::EditCommand& ec = ctx.store.editCommand;
    // The connector is stored 1-based again, as load expects.
    ec.val1 = f::packServo(connector + 1, bar.position);
    // cno takes the row's sno; this dialog derives no kind of its own.
    ec.cno = ec.sno;
    ec.cmt = comment;
    return editor::kDialogOk;
}

// ---- TfrmPwm ----------------------------------------------------------------------------

void PwmOutput::setDuty(int d) {
    // The duty bar is inverted: with maximum 100, duty 30 gives position 70, and duty() reads back
    // 100 - 70.
    bar.setPosition(bar.maximum - std::clamp(d, bar.minimum, bar.maximum));
    entry = 0;
}

void PwmOutput::choose(int listEntry) {
    if (listEntry == 0 || isVariableEntry(listEntry)) entry = listEntry;
}

std::string PwmOutput::constantText() const { return percentText("", duty()); }

void PwmOutput::loadCode(int c) {
    *this = PwmOutput{};
    // Code ranges: 0..199 a duty, 200..399 a reversed duty (230 is 30 % reversed), 400..499 a
    // variable, 500..599 a reversed variable, and 600 and up an output left unchanged.
    if (c >= 600) {
        modify = false;  // 999: the output is left as it is
    } else if (c >= 400) {
        // The last two digits plus one give the entry: 403 gives 4 (D). Code 450 gives 51, which
        // is outside the list and opens on the duty.
        const int variable = c % 100 + 1;
        entry = isVariableEntry(variable) ? variable : 0;
        reverse = c >= 500;
    } else if (c >= 200) {
        reverse = true;
        setDuty(c - 200);
    } else {
        setDuty(c);
    }
}

int PwmOutput::code() const {
    if (!modify) return PwmDialog::kUnchanged;
    // Inverse of loadCode: variable D reversed gives 400 + 4 - 1 + 100 = 503, and duty 30 reversed
    // gives 230.
    if (entry > 0) return 400 + entry - 1 + (reverse ? 100 : 0);
    return duty() + (reverse ? 200 : 0);
}

void PwmDialog::load(const context::AppContext& ctx) {
    const model::EditCommand& ec = ctx.store.editCommand;
    for (int i = 0; i < kOutputs; ++i) {
        outputs[static_cast<size_t>(i)].loadCode(f::pwmChannel(ec.val1, ec.val2, ec.val3, i));
    }
    comment = ec.cmt;
}

int PwmDialog::accept(context::AppContext& ctx) {
    model::EditCommand& ec = ctx.store.editCommand;
    // The outputs pair into val1..val3 in the order 0-1, 2-3, 4-5, the order load reads them back
    // with pwmChannel.
    ec.val1 = f::packPwmPair(outputs[0].code(), outputs[1].code());
    ec.val2 = f::packPwmPair(outputs[2].code(), outputs[3].code());
    ec.val3 = f::packPwmPair(outputs[4].code(), outputs[5].code());
    // As in the servo dialog, cno takes the row's sno.
    ec.cno = ec.sno;
    ec.cmt = comment;
    return editor::kDialogOk;
}

}  // namespace flowtile::dialogs
