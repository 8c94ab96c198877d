// The motion dialog models: kinds derived from speeds, channel values, the
// speed icon's transformations, the servo connector choice and PWM codes.
#include "core/dialogs/motion_dialogs.h"

#include <gtest/gtest.h>

#include "editor/editing_fakes.h"
#include "core/model/fields.h"

using namespace flowtile;
using namespace flowtile::model;
using namespace flowtile::dialogs;
using flowtile::testing::EditorFixture;

namespace {

class Motion : public ::testing::Test, public EditorFixture {
protected:
    void edit(int sno, int v1, int v2, int v3, const std::string& cmt = {}) {
        ec().sno = ec().cno = sno;
        ec().val1 = v1;
        ec().val2 = v2;
        ec().val3 = v3;
        ec().cmt = cmt;
    }
};

TEST(MotionKinds, KindFollowsTheLeftAndRightSpeeds) {
    struct Case {
        int left, right, kind;
    };
    const Case cases[] = {
        {0, 0, Stop},     {30, 30, Fwd},      {-40, -40, Bwd},  {-20, 20, LSpin},
        {-1, 100, LSpin}, {20, -20, RSpin},   {0, 50, FlTurn},  {10, 50, FlTurn},
        {50, 0, FrTurn},  {50, 10, FrTurn},   {0, -20, BlTurn}, {-10, -50, BlTurn},
        {-20, 0, BrTurn}, {-50, -10, BrTurn}, {100, 100, Fwd},  {-100, 100, LSpin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.left) + "," + std::to_string(c.right));
        EXPECT_EQ(motorKindOfSpeeds(c.left, c.right), c.kind);
    }
}

TEST(MotionKinds, ChannelValuesPackAndReadBack) {
    struct Case {
        int speed, variable, value;
    };
    const Case cases[] = {
        {-35, 3, -3503},  {35, 3, 3503}, {0, 3, 3},     {-100, 16, -10016},
        {100, 16, 10016}, {50, 0, 5000}, {-1, 0, -100}, {0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        SpeedChannel ch;
        ch.load(c.speed, c.variable);
        EXPECT_EQ(ch.channelValue(), c.value);
        SpeedChannel back;
        back.loadChannel(c.value);
        EXPECT_EQ(back.speed(), c.speed);
        EXPECT_EQ(back.entry, c.variable);
    }
    // From a file: a speed beyond the track bar is clamped, a variable index
    // the list does not hold opens on the constant.
    SpeedChannel ch;
    ch.loadChannel(-25042);
    EXPECT_EQ(ch.speed(), -100);
    EXPECT_EQ(ch.entry, 0);
}

TEST(MotionKinds, ChannelControlsAndTexts) {
    SpeedChannel ch;
    ch.prefix = "EX";
    ch.load(5, 2);
    EXPECT_EQ(ch.constantText(), "EX:   5%");
    EXPECT_EQ(ch.sourceList().size(), 17u);
    EXPECT_EQ(ch.sourceList()[2], "B");
    ch.choose(17);  // not in the list
    EXPECT_EQ(ch.entry, 2);
    ch.step(-10);  // a step selects the constant again
    EXPECT_EQ(ch.entry, 0);
    EXPECT_EQ(ch.constantText(), "EX:  -5%");
    ch.step(-100);
    EXPECT_EQ(ch.speed(), -100);
    EXPECT_EQ(ch.bar.position, 100);  // the vertical bar runs inverted
    ch.setSpeed(250);
    EXPECT_EQ(ch.constantText(), "EX: 100%");
}

TEST_F(Motion, SpeedDialogLoadsEditsAndWritesTheRow) {
    edit(Fwd, 30, 30, 0, "go");
    SpeedDialog d;
    d.load(*ctx);
    EXPECT_EQ(d.kind(), Fwd);
    EXPECT_EQ(d.comment, "go");

    // Kind is kept in editCommand.sno while the dialog is open.
    d.setSpeed(LeftChannel, 0);
    d.setSpeed(RightChannel, -20);
    EXPECT_EQ(ec().sno, BlTurn);
    d.choose(RightChannel, 1);  // variable A on the right wheel
    EXPECT_EQ(ec().sno, Motor);
    EXPECT_EQ(ec().cno, Fwd);  // cno changes only on OK
    d.step(LeftChannel, 10);
    d.comment = "turn";
    EXPECT_EQ(d.accept(*ctx), editor::kDialogOk);
    EXPECT_EQ(ec().val1, 10);
    EXPECT_EQ(ec().val2, -20);  // the speed is stored beside the variable
    EXPECT_EQ(ec().val3, 1);
    EXPECT_EQ(ec().sno, Motor);
    EXPECT_EQ(ec().cno, Motor);
    EXPECT_EQ(ec().cmt, "turn");

    // Both lists at variables; values beyond the bars clamp when shown.
    edit(Motor, 180, -7, 3016);
    d.load(*ctx);
    EXPECT_EQ(d.channel(LeftChannel).entry, 3);
    EXPECT_EQ(d.channel(RightChannel).entry, 16);
    EXPECT_EQ(d.channel(LeftChannel).speed(), 100);
    d.choose(LeftChannel, 0);
    d.choose(RightChannel, 0);
    d.accept(*ctx);
    EXPECT_EQ(ec().val1, 100);
    EXPECT_EQ(ec().val3, 0);
    EXPECT_EQ(ec().sno, RSpin);
}

TEST_F(Motion, SpeedIconTransformsTheSetting) {
    // Each step: focus, the speeds and remembered speed before and after.
    struct Step {
        bool leftFocused;
        int l, r, m;     // before
        int nl, nr, nm;  // after
    };
    const Step steps[] = {
        {true, 0, 0, 0, -50, 50, 50},      // stopped, left focused: spin left
        {true, -50, 50, 50, 50, -50, 50},  // opposite signs, left focused
        {false, 0, 0, 0, 50, -50, 50},     // stopped, otherwise
        {false, 0, 0, 30, 30, -30, 30},    // the remembered speed is used
        {false, -30, 40, 0, 30, 30, -30},  // opposite signs, otherwise
        {true, 40, 40, 0, -40, -40, 40},   // forward: backward at the same speed
        {false, -40, -40, 40, 0, 0, 40},   // backward: stop
        {true, 20, 60, 0, 20, 20, 20},     // same sign, left focused: R = L
        {false, 20, 60, 0, 60, 60, 60},    // otherwise: L = R
        {true, 0, -30, 0, 0, 0, 0},        // one wheel at 0
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.l) + "," + std::to_string(s.r) + " m" + std::to_string(s.m) +
                     (s.leftFocused ? " L" : ""));
        edit(Fwd, s.l, s.r, 0);
        SpeedDialog d;
        d.load(*ctx);
        d.remembered = s.m;
        d.iconClick(s.leftFocused);
        EXPECT_EQ(d.channel(LeftChannel).speed(), s.nl);
        EXPECT_EQ(d.channel(RightChannel).speed(), s.nr);
        EXPECT_EQ(d.remembered, s.nm);
        EXPECT_EQ(ec().sno, motorKindOfSpeeds(s.nl, s.nr));
    }

    // A wheel whose speed changes returns to the constant; the other keeps
    // its variable. A show forgets the remembered speed.
    edit(Motor, 20, 60, 2001);
    SpeedDialog d;
    d.load(*ctx);
    d.remembered = 7;
    d.iconClick(true);
    EXPECT_EQ(d.channel(LeftChannel).entry, 2);
    EXPECT_EQ(d.channel(RightChannel).entry, 0);
    EXPECT_EQ(d.kind(), Motor);
    d.load(*ctx);
    EXPECT_EQ(d.remembered, 0);
}

TEST_F(Motion, ThreeChannelAndExtraMotorStoreChannelValues) {
    edit(Fwd3ch, 5000, 5000, 0);
    Motor3chDialog d;
    d.load(*ctx);
    EXPECT_EQ(d.kind(), Fwd3ch);
    d.choose(ExtraChannel, 3);  // a variable on the extra channel alone
    EXPECT_EQ(d.kind(), Fwd3ch);
    d.setSpeed(ExtraChannel, 0);
    d.choose(ExtraChannel, 3);
    d.setSpeed(LeftChannel, -20);
    d.setSpeed(RightChannel, 0);
    EXPECT_EQ(ec().sno, BrTurn3ch);
    d.choose(LeftChannel, 16);
    d.step(LeftChannel, -100);
    d.choose(LeftChannel, 16);
    EXPECT_EQ(d.kind(), Motor3ch);
    d.comment = "arm";
    EXPECT_EQ(d.accept(*ctx), editor::kDialogOk);
    EXPECT_EQ(ec().val1, -10016);
    EXPECT_EQ(ec().val2, 0);
    EXPECT_EQ(ec().val3, 3);  // speed 0 with C: the bare index
    EXPECT_EQ(ec().sno, Motor3ch);
    EXPECT_EQ(ec().cno, Motor3ch);
    EXPECT_EQ(ec().cmt, "arm");

    // Reading back what was stored.
    d.load(*ctx);
    EXPECT_EQ(d.channel(LeftChannel).speed(), -100);
    EXPECT_EQ(d.channel(LeftChannel).entry, 16);
    EXPECT_EQ(d.channel(ExtraChannel).entry, 3);
    EXPECT_EQ(d.channel(ExtraChannel).speed(), 0);

    edit(ExMotor, -3503, 11, 22, "x");
    ExMotorDialog x;
    x.load(*ctx);
    EXPECT_EQ(x.channel(ExtraChannel).speed(), -35);
    EXPECT_EQ(x.channel(ExtraChannel).entry, 3);
    x.step(ExtraChannel, 1);
    EXPECT_EQ(ec().sno, ExMotor);
    x.accept(*ctx);
    EXPECT_EQ(ec().val1, -3400);
    EXPECT_EQ(ec().val2, 11);  // kept
    EXPECT_EQ(ec().val3, 22);
    EXPECT_EQ(ec().sno, ExMotor);
    EXPECT_EQ(ec().cno, ExMotor);
    EXPECT_EQ(ec().cmt, "x");
}

TEST_F(Motion, ServoConnectorFollowsTheServoRoles) {
    struct Case {
        int val1;
        bool cn7Servo, cn8Servo;
        int shown;  // connector index at show
    };
    const Case cases[] = {
        {0, true, true, 6},        // a new command opens on CN7
        {0, false, true, 7},       //  ... or CN8
        {0, false, false, -1},     // neither: as computed ("CN0")
        {80040, true, true, 7},    // CN8 stored
        {70040, false, false, 6},  // CN7 stored, whatever the roles
        {30040, true, false, 6},   // another connector stored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.val1);
        ctx->io.role[6] = c.cn7Servo ? RoleServo : RoleOutput;
        ctx->io.role[7] = c.cn8Servo ? RoleServo : RoleInput;
        edit(Servo, c.val1, 0, 0);
        ServoDialog d;
        d.load(*ctx);
        EXPECT_EQ(d.connector, c.shown);
    }

    // Both servo connectors: the button toggles; one: it stays.
    ctx->io.role[6] = ctx->io.role[7] = RoleServo;
    edit(Servo, 70025, 0, 0, "arm");
    ServoDialog d;
    d.load(*ctx);
    EXPECT_EQ(d.connectorCaption(), "CN7");
    EXPECT_EQ(d.valueText(), "  25%");
    d.clickConnector(ctx->io);
    EXPECT_EQ(d.connectorCaption(), "CN8");
    d.clickConnector(ctx->io);
    EXPECT_EQ(d.connector, 6);
    ctx->io.role[7] = RoleOutput;
    d.clickConnector(ctx->io);
    EXPECT_EQ(d.connector, 6);

    d.step(10);
    d.step(100);
    EXPECT_EQ(d.valueText(), " 100%");
    d.step(-1);
    ec().cno = 0;
    EXPECT_EQ(d.accept(*ctx), editor::kDialogOk);
    EXPECT_EQ(ec().val1, 70099);
    EXPECT_EQ(ec().cno, Servo);
    EXPECT_EQ(ec().cmt, "arm");

    // A position from a file beyond the bar is clamped.
    edit(Servo, 80500, 0, 0);
    d.load(*ctx);
    EXPECT_EQ(d.bar.position, 100);
}

TEST_F(Motion, PwmCodesLoadIntoControlsAndBack) {
    struct Case {
        int code;
        bool modify, reverse;
        int entry, duty;
        int stored;  // after OK without changes
    };
    const Case cases[] = {
        {999, false, false, 0, 50, 999}, {0, true, false, 0, 0, 0},
        {75, true, false, 0, 75, 75},    {100, true, false, 0, 100, 100},
        {200, true, true, 0, 0, 200},    {230, true, true, 0, 30, 230},
        {400, true, false, 1, 50, 400},  {415, true, false, 16, 50, 415},
        {503, true, true, 4, 50, 503},   {650, false, false, 0, 50, 999},
        {150, true, false, 0, 100, 100}, {420, true, false, 0, 50, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        PwmOutput o;
        o.loadCode(c.code);
        EXPECT_EQ(o.modify, c.modify);
        EXPECT_EQ(o.reverse, c.reverse);
        EXPECT_EQ(o.entry, c.entry);
        EXPECT_EQ(o.duty(), c.duty);
        EXPECT_EQ(o.code(), c.stored);
    }

    // Six channels through the packed fields; the controls of an output
    // whose "Modify" is cleared do not count.
    edit(Pwm, 999000, 200050, 400999, "m");
    PwmDialog d;
    d.load(*ctx);
    EXPECT_FALSE(d.outputs[0].modify);
    EXPECT_EQ(d.outputs[1].duty(), 0);
    EXPECT_TRUE(d.outputs[2].reverse);
    EXPECT_EQ(d.outputs[3].constantText(), "  50%");
    EXPECT_EQ(d.outputs[4].entry, 1);
    EXPECT_FALSE(d.outputs[5].modify);

    d.outputs[0].reverse = true;
    d.outputs[0].step(10);  // still not modified
    d.outputs[1].modify = false;
    d.outputs[3].choose(16);
    d.outputs[3].reverse = true;
    d.outputs[4].step(-1);  // back to the duty: 49
    d.outputs[5].modify = true;
    d.outputs[5].setDuty(0);
    d.outputs[5].reverse = true;
    EXPECT_EQ(d.accept(*ctx), editor::kDialogOk);
    EXPECT_EQ(ec().val1, 999999);
    EXPECT_EQ(ec().val2, 200515);
    EXPECT_EQ(ec().val3, 49200);
    EXPECT_EQ(ec().cno, Pwm);
    EXPECT_EQ(ec().cmt, "m");
}

TEST_F(Motion, EditorTakesTheKindTheSpeedDialogDerived) {
    // Placing btnMotor and setting left -30, right 30 makes an LSpin row with
    // its caption; cancelling a later edit leaves the row as it was.
    port.onDialog = [this](editor::DialogRequest& req) {
        EXPECT_EQ(req.kind, editor::DialogKind::Speed);
        SpeedDialog d;
        d.load(*ctx);
        d.setSpeed(LeftChannel, -30);
        d.setSpeed(RightChannel, 30);
        return d.accept(*ctx);
    };
    ASSERT_TRUE(ed->insertCommand(0, 0, Fwd));
    const FLOWTILE& r = prog().items[0];
    EXPECT_EQ(r.sno, LSpin);
    EXPECT_EQ(r.cno, LSpin);
    EXPECT_EQ(r.val1, -30);
    EXPECT_EQ(prog().captions[0], "L: -30%  R:  30%");

    port.onDialog = [this](editor::DialogRequest&) {
        SpeedDialog d;
        d.load(*ctx);
        d.setSpeed(LeftChannel, 30);
        return editor::kDialogCancel;
    };
    EXPECT_FALSE(ed->editRow(0, 0));
    EXPECT_EQ(prog().items[0].sno, LSpin);
    EXPECT_EQ(prog().items[0].val1, -30);
}

}  // namespace
