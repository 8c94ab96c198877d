// The motion command dialogs: the two-wheel motor (TfrmSpeed), the
// three-channel motor (Tfrm3chMotor), the extra motor alone (TfrmExMotor), a
// servo on CN7 or CN8 (TfrmServo) and the six PWM outputs of the motor control
// board (TfrmPwm). Each model loads from editCommand, takes the user's actions
// and writes editCommand on OK; none of them refuses an OK.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/dialogs/constants.h"

namespace flowtile::context {
struct AppContext;
}  // namespace flowtile::context
namespace flowtile::model {
struct EditCommand;
struct IoConfig;
}  // namespace flowtile::model

namespace flowtile::dialogs {

// Statement kind Stop .. BrTurn (20 .. 28) of a two-wheel move with the left
// and right speeds; the three-channel kinds are these + 24.
int motorKindOfSpeeds(int left, int right);
constexpr int kThreeChannelKindOffset = 24;

// ---- motor channels ------------------------------------------------------------------

// One motor channel: a vertical speed track bar (-100 .. 100, the top end the
// fastest forward) and the value-source list beside it.
struct SpeedChannel {
    const char* prefix = "L";  // "L", "R" or "EX": the constant entry's label
    model::Stepper bar = model::speedStepper(0);
    int entry = 0;  // 0 the constant, 1 .. 16 the variables A .. P

    int speed() const { return model::speedOfPosition(bar.position); }
    // The track bar moved to show `speed` (clamped); the list returns to the
    // constant.
    void setSpeed(int speed);
    // A step button: the speed +10, +1, -1 or -10.
    void step(int delta) { setSpeed(speed() + delta); }
    // The list closed on an entry; one outside the list changes nothing.
    void choose(int listEntry);
    // The constant entry: "L:%4d%%" with the track bar's speed.
    std::string constantText() const;
    std::vector<std::string> sourceList() const { return model::motionSourceList(constantText()); }

    // A three-channel or extra-motor channel value (speed x 100 -/+ variable).
    // A variable index the list does not hold opens on the constant.
    void loadChannel(int value);
    int channelValue() const;
    // Speed and list entry as a two-wheel row keeps them.
    void load(int speed, int variable);
};

enum MotorChannel : int { LeftChannel = 0, RightChannel = 1, ExtraChannel = 2 };

// What the three motor dialogs share: the channels, the comment, and the
// refresh step that derives the row's kind from them and keeps it in
// editCommand.sno while the dialog is open (the editor reads it after OK).
class MotorChannels {
public:
    virtual ~MotorChannels() = default;

    SpeedChannel& channel(int c) { return channels_[static_cast<size_t>(c)]; }
    const SpeedChannel& channel(int c) const { return channels_[static_cast<size_t>(c)]; }

    // The user's actions on a channel; each runs the refresh step.
    void setSpeed(int c, int speed);
    void step(int c, int delta);
    void choose(int c, int listEntry);

    // The kind derived by the last refresh step.
    int kind() const { return kind_; }

    std::string comment;

protected:
    MotorChannels();
    virtual int deriveKind() const = 0;
    void refresh();

    model::EditCommand* ec_ = nullptr;  // editCommand while loaded
    std::array<SpeedChannel, 3> channels_;
    int kind_ = 0;
};

// TfrmSpeed: left and right wheel.
class SpeedDialog : public MotorChannels {
public:
    int remembered = 0;  // the icon's remembered speed, 0 at every show

    void load(context::AppContext& ctx);
    // The icon click: turns the setting into a related motion. `leftFocused`
    // tells whether the left track bar has the input focus.
    void iconClick(bool leftFocused);
    // OK: speeds, list entries, the kind and the comment into editCommand.
    int accept(context::AppContext& ctx);

protected:
    int deriveKind() const override;
};

// Tfrm3chMotor: left, extra and right motor; the extra channel never
// influences the kind.
class Motor3chDialog : public MotorChannels {
public:
    void load(context::AppContext& ctx);
    int accept(context::AppContext& ctx);

protected:
    int deriveKind() const override;
};

// TfrmExMotor: the extra channel alone, always kind ExMotor; val2 and val3
// are kept.
class ExMotorDialog : public MotorChannels {
public:
    void load(context::AppContext& ctx);
    int accept(context::AppContext& ctx);

protected:
    int deriveKind() const override;
};

// ---- TfrmServo ---------------------------------------------------------------------------

struct ServoDialog {
    static constexpr int kCN7 = 6;  // connector indexes of the two servo outputs
    static constexpr int kCN8 = 7;

    int connector = kCN7;    // 0-based; -1 shows "CN0"
    model::Stepper bar{0, 100, 0};  // position 0 .. 100 %
    std::string comment;

    void load(const context::AppContext& ctx);
    // btnCN: the next of CN7 / CN8, taken only when it is a servo connector.
    void clickConnector(const model::IoConfig& io);
    void setPosition(int p) { bar.setPosition(p); }
    void step(int delta) { bar.step(delta); }
    std::string connectorCaption() const;  // "CN" + (index + 1)
    std::string valueText() const;         // "%4d%%"
    int accept(context::AppContext& ctx);
};

// ---- TfrmPwm -----------------------------------------------------------------------------

// One PWM output: "Modify", the duty track bar (top end 100 %), "Rev/Brk" and
// the value-source list.
struct PwmOutput {
    bool modify = true;
    bool reverse = false;
    model::Stepper bar = model::pwmStepper(50, 100);
    int entry = 0;  // 0 the duty, 1 .. 16 the variables A .. P

    int duty() const { return bar.maximum - bar.position; }
    // The track bar moved to show `duty` (clamped); the list returns to the duty.
    void setDuty(int duty);
    void step(int delta) { setDuty(duty() + delta); }  // +10, +1, -1, -10
    void choose(int listEntry);
    std::string constantText() const;  // "%4d%%" of the duty
    std::vector<std::string> sourceList() const { return model::motionSourceList(constantText()); }

    // The stored channel code (0 .. 999) and back.
    void loadCode(int code);
    int code() const;
};

struct PwmDialog {
    static constexpr int kOutputs = 6;
    static constexpr int kUnchanged = 999;

    std::array<PwmOutput, kOutputs> outputs;
    std::string comment;

    void load(const context::AppContext& ctx);
    int accept(context::AppContext& ctx);
};

}  // namespace flowtile::dialogs
