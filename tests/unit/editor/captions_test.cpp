// Row captions by cell kind, with the comment suffix rules.
#include "core/document/captions.h"

#include <gtest/gtest.h>

#include "core/context/app_context.h"

namespace flowtile::editor {
using namespace flowtile::document;
namespace {

using model::FLOWTILE;
namespace cell = model::cell;

// For an ordinary row the command number `sno` also serves as the cell kind `cno`.
FLOWTILE row(int sno, int v1 = 0, int v2 = 0, int v3 = 0, std::string cmt = {}) {
    return FLOWTILE{sno, 0, sno, v1, v2, v3, std::move(cmt)};
}
// A condition row always has `sno` If, and its cell kind is passed separately as `cno`.
FLOWTILE cond(int cno, int v1 = 0, int v2 = 0, int v3 = 0, std::string cmt = {}) {
    return FLOWTILE{model::If, 0, cno, v1, v2, v3, std::move(cmt)};
}

// Message 126 is set per language, "byo" for 0 and "sec" for 1, and language 1 is selected. Wait
// and timer captions use that message as the unit.
class CaptionTest : public ::testing::Test {
protected:
    context::AppContext ctx;
    void SetUp() override {
        ctx.lang.LangMsg[0][126] = "byo";
        ctx.lang.LangMsg[1][126] = "sec";
        ctx.settings.language = 1;
    }
};

struct Case {
    FLOWTILE rec;
    const char* expected;
};

TEST_F(CaptionTest, CaptionByCellKind) {
    using namespace model;
    // Worked traces for the Motor rows: val3 1002 gives variable letters on both sides, 2 only on
    // the right, and 1000 only on the left. For Wait, val1 1500 shows as " 1.5" and 60000 as
    // "60.0" in the same four columns. A non-zero val2 (300) replaces the time with a letter.
    const Case cases[] = {
        {cond(cell::InfiniteLoop), "Infinite Loop"},
        {FLOWTILE{For, 0, cell::Repeat, 5, 0, 0, {}}, "[ x 5 ]"},
        {row(SubProg, 2, 0, 0, "Arm"), "Sub-2: Arm"},
        {row(SubProg, 2), "Sub-2: "},
        {row(Return), "Return"},
        // two-wheel motors
        {row(Fwd, 50, 50), "L:  50%  R:  50%"},
        {row(Bwd, -100, -5), "L:-100%  R:  -5%"},
        {row(Motor, 50, 50, 1002), "L: A%    R: B%"},
        {row(Motor, 50, 50, 2), "L:  50%  R: B%"},
        {row(Motor, 50, 40, 1000), "L: A%    R:  40%"},
        // wait and timers
        {row(Wait, 1500), "Wait: 1.5 sec"},
        {row(Wait, 60000), "Wait:60.0 sec"},
        {row(Wait, 1000, 300), "Wait: C"},
        {row(Timer, 0, 10000), "Timer2: Start"},
        {cond(cell::Timer, 1500, 10001), "Timer2 >  1.5 sec"},
        {cond(cell::Timer, 1500, 30200), "Timer4 < B"},
        // variables: the display form
        {row(Var, 21, 3), "A = B + 3"},
        {cond(cell::VarConst, 25000, 5), "C > 5"},
        {row(Code, 0, 0, 0, "i++;"), "i++;"},
        // LEDs on the ARM board
        {row(GLedOn, 4, 1), "Green2-LED: on"},
        {row(RLedOff, 3, 0), "Red3-LED: off"},
        {row(GLedOn, 6, 1), ": on"},
        {cond(cell::GLedOff, 0, 0), "Green-LED: off"},
        // PWM channels
        {row(Pwm, 999999, 200050, 400999), "   ***   ***  BRK   050   A     ***"},
        {row(Pwm, 250505, 0, 0), "  r050  rF     000   000   000   000"},
        {row(Servo, 50050), "CN5:  50%"},
        {row(Servo, 80100), "CN8: 100%"},
        {row(Out, 2, 1), "OUT CN3 = High"},
        {cond(cell::Out, 2, 0), "OUT CN3 == Low"},
        // LCD lines
        {row(Lcd, 100000, 0, 0, "Hi"), "Line2: \"Hi\""},
        {row(Lcd, 10300), "Line1: [C] "},
        {row(Lcd, 10000), "Line1: -- "},
        {row(Lcd, 30100, 20000), "Line1: [A] -- [B]"},
        {row(Lcd, 40102, 30000), "Line1: [A] [B] [C] --"},
        {row(Lcd, 51718, 192000), "Line1: [CN1] [CN2] [CN3] [CN4]"},
        {row(Lcd, 60000), "Line1: "},
        // extra motor and three-channel rows
        {row(ExMotor, 5000), "EX:  50%  "},
        {row(ExMotor, -5003), "EX: C%    "},
        {row(Fwd3ch, 5000, 3000, -2001), "L:  50%  EX: A%    R:  30%"},
        {row(Motor3ch, 1, 2, 0), "L: A%    EX:   0%  R: B%"},
        // no caption text
        {cond(cell::Sensor13, 1, 1, 1), ""},
        {cond(cell::None), ""},
        {FLOWTILE{BlockEnd, 0, cell::EndIf, 0, 0, 0, "x"}, ""},
        {FLOWTILE{Else, 0, cell::None, 0, 0, 0, "x"}, ""},
        {FLOWTILE{Continue, 0, cell::None, 0, 0, 0, "x"}, ""},
    };
    for (const auto& c : cases) {
        // The cno and val1 are streamed after the check so that a failure names the case in the
        // table.
        EXPECT_EQ(caption(ctx, c.rec), c.expected) << "cno " << c.rec.cno << " val1 " << c.rec.val1;
    }
}

// Traced from the layout: 21 gives connector 2, shown as CN3, and operator 1, shown as ">". 20020
// gives operand 2 (B) with operator "<". 200022 and 360022 compare with CN4 and CN20, and 370022
// is past the last connector, so it shows nothing. In val3, 100000 prefixes the left side with
// I/O[1] and 20000 the right side with I/O[2]. 121 gives connector 12, shown as CN13, and operator
// 5 shows as blank.
TEST_F(CaptionTest, SensorCaptions) {
    // val2 = operand * 10000 + connector * 10 + operator
    const Case cases[] = {
        {cond(cell::Sensor, 30, 21), "CN3 > 30%"},
        {cond(cell::Sensor, 0, 20020), "CN3 < B"},
        {cond(cell::Sensor, 0, 200022), "CN3 == CN4"},
        {cond(cell::Sensor, 0, 360022), "CN3 == CN20"},
        {cond(cell::Sensor, 0, 370022), "CN3 == "},
        {cond(cell::Sensor, 30, 21, 100000), "I/O[1]:CN3 > 30%"},
        {cond(cell::Sensor, 30, 21, 20000), "CN3 > I/O[2]:30%"},
        {cond(cell::Sensor, 30, 21, 120000), "I/O[1]:CN3 > I/O[2]:30%"},
        {cond(cell::Sensor, 30, 121), "CN13 > 30%"},
        {cond(cell::Sensor, 30, 25), "CN3  30%"},  // operator outside the list
    };
    for (const auto& c : cases) EXPECT_EQ(caption(ctx, c.rec), c.expected) << c.expected;

    // Giving connector index 2 the Ping role changes the unit of its value from % to cm.
    ctx.io.role[2] = model::RolePing;
    EXPECT_EQ(caption(ctx, cond(cell::Sensor, 30, 21)), "CN3 > 30cm");
    // PIC boards read the connector from one digit and have 10 connectors.
    ctx.io.setBoard(false);
    EXPECT_EQ(caption(ctx, cond(cell::Sensor, 30, 121)), "CN3 > 30cm");
    EXPECT_EQ(caption(ctx, cond(cell::Sensor, 0, 270022)), "CN3 == ");
    EXPECT_EQ(caption(ctx, row(model::GLedOn, 4, 1)), ": on");
    EXPECT_EQ(caption(ctx, row(model::RLedOn, 1, 1)), "Red1-LED: on");
}

// val1 90015 splits into 90 degrees with a tolerance of 15. In val2, 100000 names Pitch, 500000
// gives an empty name, and 3002 shows the letters C and B. With `useHmc` set, 200000 reads
// "Dir(HMC)".
TEST_F(CaptionTest, DirectionCaptions) {
    EXPECT_EQ(caption(ctx, cond(cell::Dir, 90015, 100000)), "Pitch ==  90 Deg (+/-) 15");
    EXPECT_EQ(caption(ctx, cond(cell::Dir, 90015, 3002)), "Dir == C (+/-)B");
    EXPECT_EQ(caption(ctx, cond(cell::Dir, 5, 500000)), " ==   0 Deg (+/-)  5");
    ctx.io.useHmc = true;
    EXPECT_EQ(caption(ctx, cond(cell::Dir, 90015, 200000)), "Dir(HMC) ==  90 Deg (+/-) 15");
}

// A comment adds "  //" after the caption, even when the caption itself is empty (Sensor13).
TEST_F(CaptionTest, CommentSuffix) {
    EXPECT_EQ(caption(ctx, row(model::Return, 0, 0, 0, "done")), "Return  //done");
    EXPECT_EQ(caption(ctx, row(model::Fwd, 50, 50, 0, "go")), "L:  50%  R:  50%  //go");
    EXPECT_EQ(caption(ctx, cond(cell::Sensor13, 0, 0, 0, "old")), "  //old");
    // A call shows the file name without folder; code and LCD text are content.
    EXPECT_EQ(caption(ctx, row(model::SubProg, 3, 0, 0, "/u/Leg")), "Sub-3: Leg");
    EXPECT_EQ(caption(ctx, row(model::Code, 0, 0, 0, "x = 1;")), "x = 1;");
    EXPECT_EQ(caption(ctx, row(model::Lcd, 10100, 0, 0, "note")), "Line1: [A] ");
}

TEST_F(CaptionTest, LanguageDependentTexts) {
    // Language 0 selects message 126 ("byo") as the Wait unit. The loop caption's expected bytes
    // are compared as they stand.
    ctx.settings.language = 0;
    EXPECT_EQ(caption(ctx, cond(cell::InfiniteLoop)),
              "\x96\xb3\x8f\xf0\x8c\x8f\x83\x8b\x81\x5b\x83\x76");
    EXPECT_EQ(caption(ctx, row(model::Wait, 500)), "Wait: 0.5 byo");
    ctx.settings.language = 1;
    EXPECT_EQ(caption(ctx, cond(cell::InfiniteLoop)), "Infinite Loop");
}

TEST_F(CaptionTest, CaptionsUseTheDisplayFormWhileBuilding) {
    // Even while a build is running, variable rows keep the display form "A = B + 3".
    ctx.buildRunning = true;
    EXPECT_EQ(caption(ctx, row(model::Var, 21, 3)), "A = B + 3");
}

// `refreshCaption` writes `captions[row]` and keeps the captions list the same length as the rows.
// A row index past the end changes nothing.
TEST_F(CaptionTest, RefreshStoresTheCaptionOfARow) {
    ctx.store.openProgram(0);
    model::Program& p = ctx.store.at(0);
    ASSERT_TRUE(model::appendRow(p, model::While, cell::InfiniteLoop));
    ASSERT_TRUE(model::appendRow(p, model::Return, cell::Return));
    refreshCaption(ctx, 0, 1);
    ASSERT_EQ(p.captions.size(), 2u);
    EXPECT_EQ(p.captions[1], "Return");
    refreshCaption(ctx, 0, 0);
    EXPECT_EQ(p.captions[0], "Infinite Loop");
    refreshCaption(ctx, 0, 5);  // out of range: ignored
    EXPECT_EQ(p.captions.size(), 2u);
}

}  // namespace
}  // namespace flowtile::editor
