// The statement generator: one line (or none) per row, and the function frame.
#include "core/codegen/statements.h"

#include <gtest/gtest.h>

#include "core/context/app_context.h"

namespace flowtile::codegen {
namespace {

using model::FLOWTILE;

// Builds a row that passes sno both as its kind and in the third field, and zero in the second.
// Tests that only care about the kind and the values get a usable cell without naming one.
FLOWTILE row(int sno, int v1 = 0, int v2 = 0, int v3 = 0, std::string cmt = {}) {
    return FLOWTILE{sno, 0, sno, v1, v2, v3, std::move(cmt)};
}

// Each test gets a fresh AppContext, so a board switch or setting changed in one test cannot reach
// another.
class StatementTest : public ::testing::Test {
protected:
    context::AppContext ctx;

    // Collects everything statementLines appends for one row, starting from an empty list, so the
    // size shows how many lines the row wrote. forOrdinal is passed through unchanged.
    TextLines lines(const FLOWTILE& r, int forOrdinal = 1) {
        TextLines out;
        statementLines(ctx, r, forOrdinal, out);
        return out;
    }
    // The single line of a row.
    std::string line(const FLOWTILE& r) {
        const TextLines out = lines(r);
        EXPECT_EQ(out.size(), 1u) << "sno " << r.sno;
        return out.empty() ? std::string("<none>") : out.front();
    }
};

// Each case pairs one row with the single line it must produce. The ElseIf case shows that an Out
// cell with val1 3 and val2 1 becomes the test get_Lat(3) == HIGH. The Motor cases differ only in
// val3, which switches single arguments from literal to gV variables. The three-channel cases show
// that val1, val3 and val2 fill the arguments in that order.
TEST_F(StatementTest, OneLinePerKind) {
    using namespace model;
    struct Case {
        FLOWTILE rec;
        const char* expected;
    };
    const Case cases[] = {
        {FLOWTILE{BlockEnd, 0, cell::EndIf, 0, 0, 0, {}}, "}"},
        {FLOWTILE{If, 0, cell::InfiniteLoop, 0, 0, 0, {}}, "if (TRUE) {"},
        {FLOWTILE{ElseIf, 0, cell::Out, 3, 1, 0, {}}, "} else if (get_Lat(3) == HIGH) {"},
        {FLOWTILE{Else, 0, cell::None, 0, 0, 0, {}}, "} else {"},
        {FLOWTILE{While, 0, cell::Timer, 500, 1, 0, {}}, "while (get_timer(T1) > 500L) {"},
        // A condition kind without a test leaves empty parentheses.
        {FLOWTILE{If, 0, cell::Sensor13, 0, 0, 0, {}}, "if () {"},
        {row(Continue), "continue;"},
        {row(Break), "break;"},
        {row(SubProg, 7, 0, 0, "Arm"), "user_sub_7();"},
        {row(Return), "return;"},
        // two-wheel motor
        {row(Fwd, 50, 50), "motor(50, 50);"},
        {row(Stop, 0, 0), "motor(0, 0);"},
        {row(Motor, 50, -30, 1002), "motor(gV[VAR_A], gV[VAR_B]);"},
        {row(Motor, 50, -30, 3000), "motor(gV[VAR_C], -30);"},
        {row(Motor, 50, -30, 4), "motor(50, gV[VAR_D]);"},
        // wait: a time variable is passed by its 0-based index
        {row(Wait, 1500, 0), "wait_ms(1500);"},
        {row(Wait, 1000, 300), "wait_ms((UINT)gV[2]);"},
        {row(Timer, 0, 20000), "clr_timer(2);"},
        {row(Var, 21, 3), "gV[VAR_A] = gV[VAR_B] + 3;"},
        {row(Code, 0, 0, 0, "i++;  \t// count"), "i++;  \t// count"},
        {row(GLedOn, 4, 1), "set_Led(4, LED_ON);"},
        {row(RLedOff, 2, 0), "set_Led(2, LED_OFF);"},
        {row(Servo, 50050), "cn5_servo(1500);"},
        {row(Servo, 70000), "cn7_servo(500);"},
        {row(Out, 3, 1), "set_Lat(3, HIGH);"},
        {row(Out, 9, 0), "set_Lat(9, LOW);"},
        // LCD text
        {row(Lcd, 100000, 0, 0, "Hello \"x\""), "lcd_putX(2, (ROMC *)\"Hello \"x\"\");"},
        {row(Lcd, 10300), "lcd_puts_var1(1, VAR_C);"},
        {row(Lcd, 20102), "lcd_puts_var2(1, VAR_A, VAR_B);"},
        {row(Lcd, 130102, 30000), "lcd_puts_var3(2, VAR_A, VAR_B, VAR_C);"},
        {row(Lcd, 40102, 30400), "lcd_puts_var4(1, VAR_A, VAR_B, VAR_C, VAR_D);"},
        {row(Lcd, 51718, 192000), "lcd_puts_sensor(1, CN1, CN2, CN3, CN4);"},
        // extra motor
        {row(ExMotor, 5000), "ex_motor(50);"},
        {row(ExMotor, -5000), "ex_motor(-50);"},
        {row(ExMotor, -5003), "ex_motor(gV[VAR_C]);"},
        // three-channel motor: arguments from val1, val3, val2
        {row(Fwd3ch, 5000, 3000, 0), "three_ch_motor(50, 0, 30);"},
        {row(Motor3ch, 5001, -3002, 2003), "three_ch_motor(gV[VAR_A], gV[VAR_C], gV[VAR_B]);"},
    };
    // The sno is streamed with each failure because the table has no case names.
    for (const auto& c : cases) EXPECT_EQ(line(c.rec), c.expected) << "sno " << c.rec.sno;
}

// These rows still write exactly one line, only an empty one. This differs from the kinds in the
// next test, which write no line at all.
TEST_F(StatementTest, EmptyTextsStillWriteALine) {
    using namespace model;
    const FLOWTILE failing[] = {
        row(Lcd, 20100),           // mode 2, second variable 0
        row(Lcd, 30102, 0),        // mode 3, third variable 0
        row(Lcd, 51718, 102000),   // mode 5, a connector item below 17
        row(Lcd, 60000),           // no such mode
        row(Code),                 // no code
        row(Var, 340, 0, 200000),  // sub-board assignment from CN11: none on PIC
    };
    // Only the Var case depends on the board. With setBoard(false) the sub-board assignment from
    // CN11 has no text, so it must be set before the loop.
    ctx.io.setBoard(false);
    for (const auto& r : failing) EXPECT_EQ(line(r), "") << "val1 " << r.val1;
}

TEST_F(StatementTest, KindsWithoutAStatementWriteNothing) {
    // The list includes -1, a kind outside any known range. Every value is set to 1 so that
    // nonzero values cannot trigger output for these kinds.
    for (int sno : {8, 11, 12, 13, 14, 15, 16, 17, 18, 32, 53, 60, -1}) {
        EXPECT_TRUE(lines(row(sno, 1, 1, 1)).empty()) << "sno " << sno;
    }
}

TEST_F(StatementTest, PwmChannels) {
    // Each val field packs two three-digit channel codes, upper half first. For example, val3
    // 200700 holds channels 5 and 6. A code of 999 writes no channel line, so all-9 fields leave
    // only pwm_out().
    EXPECT_EQ(lines(row(model::Pwm, 999999, 999999, 999999)), TextLines{"pwm_out();"});
    const TextLines expected = {
        "gPwm[0] = 0x32 | 0x80;",
        "gPwm[1] = 0x32;",
        "gPwm[2] = gV[VAR_B] < 0 ? (gV[VAR_B] * -1) | 0x80 : gV[VAR_B];",
        "gPwm[3] = gV[VAR_C] < 0 ? gV[VAR_C] * -1 : gV[VAR_C] | 0x80;",
        "gPwm[4] = 0x00 | 0x80;",
        "pwm_out();",
    };
    // Channel 6 = 700 is no known code: no line.
    EXPECT_EQ(lines(row(model::Pwm, 250050, 401502, 200700)), expected);
    // Channel codes 199, 999, 999, 999, 999 and 000 give lines only for channels 0 and 5;
    // pwm_out() still comes last.
    EXPECT_EQ(lines(row(model::Pwm, 199999, 999999, 999000)),
              (TextLines{"gPwm[0] = 0xC7;", "gPwm[5] = 0x00;", "pwm_out();"}));
}

// Rows appended as the editor and the file reader do, so depths follow the
// depth rule.
void add(model::Program& p, int sno, int cno, int v1 = 0, int v2 = 0, int v3 = 0) {
    // ASSERT_TRUE in a void helper only returns from the helper. The failure is recorded, but the
    // calling test goes on with the rows that were added.
    ASSERT_TRUE(model::appendRow(p, sno, cno));
    p.items.back().val1 = v1;
    p.items.back().val2 = v2;
    p.items.back().val3 = v3;
}

// tabSpaces 2 sets the indent unit to two spaces. The three For rows get counters n1, n2 and n3 in
// order of appearance, all declared on one line at the top. The Pwm row's last channel code 001
// gives gPwm[5] = 0x01. The Lcd 20100 row writes empty text, which leaves a line holding only its
// indent.
TEST_F(StatementTest, FunctionFrameIndentationAndLoopCounters) {
    using namespace model;
    ctx.settings.tabSpaces = 2;
    ctx.store.openProgram(0);
    Program& p = ctx.store.at(0);
    p.filePath = "/home/u/User/Robot.Fwt";
    add(p, For, cell::Repeat, 3);
    add(p, For, cell::Repeat, 2);
    add(p, Fwd, Fwd, 50, 50);
    add(p, Pwm, Pwm, 999999, 999999, 999001);
    add(p, BlockEnd, cell::EndFor);
    add(p, BlockEnd, cell::EndFor);
    add(p, For, cell::Repeat, 5);
    add(p, BlockEnd, cell::EndFor);
    add(p, Lcd, Lcd, 20100);

    // The list is seeded with one line to show that generateFunction appends after existing text
    // instead of replacing it.
    TextLines out{"#include \"Q_Main.h\""};
    // With true the function is user_main and a separator closes it. The false case in the next
    // test yields user_sub_3 without that closing separator.
    generateFunction(ctx, out, 0, true);
    const std::string sep = "//" + std::string(80, '-');
    const TextLines expected = {
        "#include \"Q_Main.h\"",
        sep,
        "// Program Name : Robot.C",
        sep,
        "void user_main(void)",
        "{",
        "  int n1,n2,n3;",
        "  for (n1 = 0; n1 < 3; n1++) {",
        "    for (n2 = 0; n2 < 2; n2++) {",
        "      motor(50, 50);",
        "      gPwm[5] = 0x01;",
        "      pwm_out();",
        "    }",
        "  }",
        "  for (n3 = 0; n3 < 5; n3++) {",
        "  }",
        "  ",
        "}",
        sep,
    };
    EXPECT_EQ(out, expected);
}

TEST_F(StatementTest, SubProgramFunctionWithoutLoops) {
    ctx.store.openProgram(3);
    model::Program& p = ctx.store.at(3);
    p.filePath = "/u/Arm.Fwt";
    add(p, model::Return, model::cell::Return);
    TextLines out;
    generateFunction(ctx, out, 3, false);
    // There are seven lines: separator, name, separator, signature, two braces and the body.
    // Without loops there is no declaration line, and no separator follows the closing brace.
    ASSERT_EQ(out.size(), 7u);
    EXPECT_EQ(out[1], "// Program Name : Arm.C");
    EXPECT_EQ(out[3], "void user_sub_3(void)");
    EXPECT_EQ(out[4], "{");
    EXPECT_EQ(out[5], "    return;");  // default unit of 4 spaces, no declaration line
    EXPECT_EQ(out[6], "}");
}

// The name comes only from filePath, with its extension replaced by .C. With no path the name is
// empty.
TEST_F(StatementTest, ProgramNameOfAnUnsavedOrFailedProgram) {
    ctx.store.openProgram(2);
    EXPECT_EQ(programNameLine(ctx, 2), "// Program Name : .C");
    // A status note never becomes the name: only the file read or saved is.
    ctx.store.at(2).statusText = "Can't Open ... /u/Leg.Fwt";
    EXPECT_EQ(programNameLine(ctx, 2), "// Program Name : .C");
    ctx.store.at(2).statusText = "Can't Open ... .Fwt: no such file";
    EXPECT_EQ(programNameLine(ctx, 2), "// Program Name : .C");
    // The dot in the folder "v1.2" is not taken as an extension, and a path with no extension
    // still yields Leg.C.
    ctx.store.at(2).filePath = "/u/v1.2/Leg";
    EXPECT_EQ(programNameLine(ctx, 2), "// Program Name : Leg.C");
}

}  // namespace
}  // namespace flowtile::codegen
