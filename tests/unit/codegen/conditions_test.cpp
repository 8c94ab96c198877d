// Conditions, value sources and variable texts (build and display forms).
#include "core/document/conditions.h"

#include <gtest/gtest.h>

#include "core/context/app_context.h"

namespace flowtile::codegen {
using namespace flowtile::document;
namespace {

using model::FLOWTILE;

// A condition row: sno is If, and cno picks the condition kind.
FLOWTILE cond(int cno, int v1, int v2, int v3 = 0, std::string cmt = {}) {
    return FLOWTILE{model::If, 0, cno, v1, v2, v3, std::move(cmt)};
}

// A sensor condition on connector index n with comparand k and operator op.
FLOWTILE sensor(int n, int op, int k, int constant, int val3 = 0) {
    // val2 packs comparand k, connector index n and operator op. sensor(2, 1, 20, 0) gives val2
    // 200021: CN3 (n = 2), operator > (op 1), comparand CN4 (k 20).
    return cond(model::cell::Sensor, constant, k * 10000 + n * 10 + op, val3);
}

class ConditionTest : public ::testing::Test {
protected:
    context::AppContext ctx;
    // Switches to a PIC board; without it the fixture's board reads sensors as 0..4095.
    void pic() { ctx.io.setBoard(false); }
};

TEST_F(ConditionTest, SensorConstantIsScaledToTheBoardRange) {
    // The constant is a percentage of the board range, truncated: 50 × 4095 / 100 = 2047.5 gives
    // 2047. On a PIC, 50 × 1023 / 100 = 511.5 gives 511.
    EXPECT_EQ(conditionText(ctx, sensor(2, 1, 0, 50)), "gAD[CN3] > 2047");
    EXPECT_EQ(conditionText(ctx, sensor(2, 1, 0, 100)), "gAD[CN3] > 4095");
    // A file may hold any six-digit constant; scaling must not overflow.
    EXPECT_EQ(conditionText(ctx, sensor(2, 1, 0, 999999)), "gAD[CN3] > 40949959");
    pic();
    EXPECT_EQ(conditionText(ctx, sensor(2, 1, 0, 50)), "gAD[CN3] > 511");
    EXPECT_EQ(conditionText(ctx, sensor(2, 0, 0, 100)), "gAD[CN3] < 1023");
}

TEST_F(ConditionTest, SensorCases) {
    struct Case {
        FLOWTILE rec;
        const char* expected;
    };
    // Among these cases, val3 200000 reads the left side from board 2, 230000 also reads the
    // comparand from board 3, and 10000 reads only the comparand from board 1. Comparand k: 0 a
    // constant, 2 variable B, 20 connector CN4 (k − 16), 36 CN20, 37 past the last connector.
    // Operators: 0 <, 1 >, 2 ==.
    const Case cases[] = {
        // Sensor on a sub board: names by CN / VAR, constant scaled.
        {sensor(2, 1, 0, 50, 200000), "sub_io_get_sensor(2, CN3) > 2047"},
        {sensor(2, 2, 2, 0, 200000), "sub_io_get_sensor(2, CN3) == gV[VAR_B]"},
        {sensor(2, 2, 2, 0, 230000), "sub_io_get_sensor(2, CN3) == sub_io_get_gV(3, VAR_B)"},
        {sensor(2, 0, 20, 0, 200000), "sub_io_get_sensor(2, CN3) < gAD[CN4]"},
        {sensor(2, 0, 20, 0, 230000), "sub_io_get_sensor(2, CN3) < sub_io_get_sensor(3, CN4)"},
        // A comparand beyond the last connector leaves the operator and a blank.
        {sensor(2, 0, 37, 0, 200000), "sub_io_get_sensor(2, CN3) < "},
        // Own board, constant.
        {sensor(0, 2, 0, 0), "gAD[CN1] == 0"},
        // Own board, connector comparand: both sides by 0-based number.
        {sensor(2, 1, 20, 0), "gAD[2] > gAD[3]"},
        {sensor(2, 1, 20, 0, 10000), "gAD[2] > sub_io_get_sensor(1, CN4)"},
        {sensor(2, 1, 36, 0), "gAD[2] > gAD[19]"},
        {sensor(2, 1, 37, 0), ""},
        // Own board, variable comparand: the left side by name, gV by number.
        {sensor(2, 1, 2, 0), "gAD[CN3] > gV[1]"},
        {sensor(2, 1, 2, 0, 10000), "gAD[2] > sub_io_get_gV(1, 1)"},
        // An operator outside the list prints as nothing.
        {sensor(2, 7, 0, 0), "gAD[CN3]  0"},
    };
    for (const auto& c : cases) {
        // val2 is printed on failure because it identifies the case.
        EXPECT_EQ(conditionText(ctx, c.rec), c.expected) << "val2=" << c.rec.val2;
    }
}

TEST_F(ConditionTest, PingSensorComparesDistanceTimesTen) {
    ctx.io.role[2] = model::RolePing;
    // A PING connector compares distance times ten: constant 50 becomes 500, and no board-range
    // scaling applies.
    EXPECT_EQ(conditionText(ctx, sensor(2, 1, 0, 50)), "get_ping(CN3) > 500");
    EXPECT_EQ(conditionText(ctx, sensor(2, 0, 2, 0)), "get_ping(CN3) < gV[VAR_B]");
    EXPECT_EQ(conditionText(ctx, sensor(2, 0, 2, 0, 40000)),
              "get_ping(CN3) < sub_io_get_gV(4, VAR_B)");
    EXPECT_EQ(conditionText(ctx, sensor(2, 0, 20, 0)), "get_ping(CN3) < gAD[CN4]");
    EXPECT_EQ(conditionText(ctx, sensor(2, 0, 20, 0, 40000)),
              "get_ping(CN3) < sub_io_get_sensor(4, CN4)");
    EXPECT_EQ(conditionText(ctx, sensor(2, 0, 37, 0)), "");
    // The sub-board case wins over the PING case.
    EXPECT_EQ(conditionText(ctx, sensor(2, 1, 0, 50, 100000)), "sub_io_get_sensor(1, CN3) > 2047");
}

TEST_F(ConditionTest, ConnectorRangeFollowsTheBoard) {
    pic();  // 10 connectors: the last comparand is 26 (CN10)
    // gAD takes the 0-based number here, so gAD[9] is CN10.
    EXPECT_EQ(conditionText(ctx, sensor(0, 1, 26, 0)), "gAD[0] > gAD[9]");
    EXPECT_EQ(conditionText(ctx, sensor(0, 1, 27, 0)), "");
}

TEST_F(ConditionTest, DirectionByCompassKind) {
    // val1 90015 splits into 90 and 15. val2 100000 asks for fixed values on axis 1, and 203002
    // for axis 2 with variables C (3) and B (2).
    const FLOWTILE fixed = cond(model::cell::Dir, 90015, 100000);
    const FLOWTILE vars = cond(model::cell::Dir, 90015, 203002);
    EXPECT_EQ(conditionText(ctx, fixed), "judge_dir(1, 90, 15)");
    EXPECT_EQ(conditionText(ctx, vars), "judge_dir(2, gV[VAR_C], gV[VAR_B])");
    ctx.io.useBno = true;
    EXPECT_EQ(conditionText(ctx, fixed), "judge_bno(1, 90, 15)");
    ctx.io.useHmc = true;  // HMC wins and has no axis
    EXPECT_EQ(conditionText(ctx, fixed), "judge_hmc(90, 15)");
}

TEST_F(ConditionTest, TimerCodeLedOutAndOthers) {
    // val2 10001 reads T2 and > against the constant 1500 (suffixed L). 30400 reads T4 and <
    // against variable D (4).
    EXPECT_EQ(conditionText(ctx, cond(model::cell::Timer, 1500, 10001)), "get_timer(T2) > 1500L");
    EXPECT_EQ(conditionText(ctx, cond(model::cell::Timer, 1500, 30400)),
              "get_timer(T4) < gV[VAR_D]");
    EXPECT_EQ(conditionText(ctx, cond(model::cell::InfiniteLoop, 0, 0)), "TRUE");
    EXPECT_EQ(conditionText(ctx, cond(model::cell::GLedOn, 2, 1)), "get_Led(2) == LED_ON");
    EXPECT_EQ(conditionText(ctx, cond(model::cell::RLedOff, 1, 0)), "get_Led(1) == LED_OFF");
    EXPECT_EQ(conditionText(ctx, cond(model::cell::Out, 4, 0)), "get_Lat(4) == LOW");
    EXPECT_EQ(conditionText(ctx, cond(model::cell::Out, 4, 1)), "get_Lat(4) == HIGH");
    // The Sensor13 and None kinds produce no condition text.
    EXPECT_EQ(conditionText(ctx, cond(model::cell::Sensor13, 1, 1)), "");
    EXPECT_EQ(conditionText(ctx, cond(model::cell::None, 1, 1)), "");
}

TEST_F(ConditionTest, CodeConditionDropsTheAppendedComment) {
    const auto code = [&](const char* text) {
        return conditionText(ctx, cond(model::cell::Code, 0, 0, 0, text));
    };
    EXPECT_EQ(code("x > 3 && y"), "x > 3 && y");
    // The // comment and the whitespace before it are dropped.
    EXPECT_EQ(code("a<b  \t// check"), "a<b");
    EXPECT_EQ(code("// only"), "");
    EXPECT_EQ(code("ab//"), "");
    EXPECT_EQ(code("abcd//"), "a");
}

TEST_F(ConditionTest, ValueSources) {
    // Source codes: 1..16 are variables A..P, 17 on are timers (17 is T1), 21..30 are CN1..CN10,
    // 31..33 are get_dir(0..2), and 34..43 are CN11..CN20. 0 and 44 give nothing.
    EXPECT_EQ(sourceText(ctx, 1), "gV[VAR_A]");
    EXPECT_EQ(sourceText(ctx, 16), "gV[VAR_P]");
    EXPECT_EQ(sourceText(ctx, 17), "get_timer(T1)");
    EXPECT_EQ(sourceText(ctx, 21), "gAD[CN1]");
    EXPECT_EQ(sourceText(ctx, 30), "gAD[CN10]");
    EXPECT_EQ(sourceText(ctx, 31), "get_dir(0)");
    EXPECT_EQ(sourceText(ctx, 33), "get_dir(2)");
    EXPECT_EQ(sourceText(ctx, 34), "gAD[CN11]");
    EXPECT_EQ(sourceText(ctx, 43), "gAD[CN20]");
    EXPECT_EQ(sourceText(ctx, 44), "");
    EXPECT_EQ(sourceText(ctx, 0), "");
    // A PING role replaces gAD for that connector, both in the first range (CN1) and in the second
    // (CN11).
    ctx.io.role[0] = model::RolePing;
    ctx.io.role[10] = model::RolePing;
    EXPECT_EQ(sourceText(ctx, 21), "get_ping(CN1)");
    EXPECT_EQ(sourceText(ctx, 34), "get_ping(CN11)");
    // Code 32 switches to the BNO reader when useBno is set, and HMC wins over BNO as in the
    // direction condition.
    ctx.io.useBno = true;
    EXPECT_EQ(sourceText(ctx, 32), "get_bno(1)");
    ctx.io.useHmc = true;
    EXPECT_EQ(sourceText(ctx, 32), "get_hmc()");

    EXPECT_EQ(secondSourceText(ctx, 0), "get_timer(T1)");
    EXPECT_EQ(secondSourceText(ctx, 4), "get_timer(T4)");
    // In the second source codes, 5..20 name variables A..P, and 22 names CN2.
    EXPECT_EQ(secondSourceText(ctx, 5), "gV[VAR_A]");
    EXPECT_EQ(secondSourceText(ctx, 20), "gV[VAR_P]");
    EXPECT_EQ(secondSourceText(ctx, 22), "gAD[CN2]");
}

// val1 of a variable row: dest (0-based) * 10000 + op1 * 1000 + source * 10 + op2.
int varVal1(int dest, int op1, int source, int op2) {
    // For example, D = Timer2 % ... is varVal1(3, 0, 18, 5) = 30000 + 0 + 180 + 5 = 30185.
    return dest * 10000 + op1 * 1000 + source * 10 + op2;
}

FLOWTILE var(int sno, int cno, int val1, int val2, int val3 = 0) {
    return FLOWTILE{sno, 0, cno, val1, val2, val3, {}};
}

TEST_F(ConditionTest, VariableTextsOnTheOwnBoard) {
    using model::Var;
    constexpr int K = model::cell::VarConst;
    constexpr int S = model::cell::VarSource;
    struct Case {
        FLOWTILE rec;
        const char* build;
        const char* display;
    };
    // Op1 0 assigns, 5 is >, 2 is !=. Op2 0 drops the second operand, 1 is +, 2 is -, 5 is %. With
    // VarConst, val2 is a constant; with VarSource it is a second source code. Condition rows (If,
    // While) get no semicolon.
    const Case cases[] = {
        // A = B + 3
        {var(Var, K, varVal1(0, 0, 2, 1), 3), "gV[VAR_A] = gV[VAR_B] + 3;", "A = B + 3"},
        // A = B: the constant is not printed
        {var(Var, K, varVal1(0, 0, 2, 0), 99), "gV[VAR_A] = gV[VAR_B];", "A = B"},
        // A = 7
        {var(Var, K, varVal1(0, 0, 0, 0), 7), "gV[VAR_A] = 7;", "A = 7"},
        // condition C > 5: no semicolon
        {var(model::If, K, varVal1(2, 5, 0, 0), 5), "gV[VAR_C] > 5", "C > 5"},
        // D = Timer2 % C (second source 7 = variable C)
        {var(Var, S, varVal1(3, 0, 18, 5), 7), "gV[VAR_D] = get_timer(T2) % gV[VAR_C];",
         "D = Timer2 % C"},
        // A = CN1 - Timer3
        {var(Var, S, varVal1(0, 0, 21, 2), 3), "gV[VAR_A] = gAD[CN1] - get_timer(T3);",
         "A = CN1 - Timer3"},
        // B = Roll, B = CN11
        {var(Var, K, varVal1(1, 0, 33, 0), 0), "gV[VAR_B] = get_dir(2);", "B = Roll"},
        {var(Var, S, varVal1(1, 0, 0, 0), 34), "gV[VAR_B] = gAD[CN11];", "B = CN11"},
        // while (E != Pitch)
        {var(model::While, S, varVal1(4, 2, 0, 0), 32), "gV[VAR_E] != get_dir(1)", "E != Pitch"},
        // first source on a sub board
        {var(Var, K, varVal1(0, 0, 2, 0), 0, 20000), "gV[VAR_A] = sub_io_get_gV(2, VAR_B);",
         "A = I/O[2]:B"},
        {var(Var, K, varVal1(0, 0, 17, 0), 0, 20000), "gV[VAR_A] = sub_io_get_gT(2, T1);",
         "A = I/O[2]:Timer1"},
        {var(Var, K, varVal1(0, 0, 21, 0), 0, 20000), "gV[VAR_A] = sub_io_get_sensor(2, CN1);",
         "A = I/O[2]:CN1"},
        {var(Var, K, varVal1(0, 0, 34, 0), 0, 20000), "gV[VAR_A] = sub_io_get_sensor(2, CN11);",
         "A = CN11"},
        // a destination on a sub board in a condition reads it back
        {var(model::If, K, varVal1(1, 5, 0, 0), 50, 200000), "sub_io_get_gV(2, VAR_B) > 50",
         "I/O[2]:B > 50"},
    };
    // Each row is checked in both forms: the C build text and the display text.
    for (const auto& c : cases) {
        EXPECT_EQ(varExpressionText(ctx, c.rec, true), c.build) << c.build;
        EXPECT_EQ(varExpressionText(ctx, c.rec, false), c.display) << c.display;
    }
}

TEST_F(ConditionTest, VariableAssignmentToASubBoard) {
    using model::Var;
    constexpr int K = model::cell::VarConst;
    constexpr int S = model::cell::VarSource;
    // val3 200000 sends the destination to board 2 and turns the assignment into a sub_io_set_gV
    // call.
    constexpr int db2 = 200000;
    struct Case {
        FLOWTILE rec;
        bool arm;
        const char* expected;
    };
    // Values from compass sources, and sums with a second operand, are computed into gTmpUint
    // first. CN11 and later exist only on ARM, so on a PIC those cases give no text.
    const Case cases[] = {
        {var(Var, K, varVal1(1, 0, 0, 0), 50, db2), true, "sub_io_set_gV(2, VAR_B, 50);"},
        {var(Var, S, varVal1(1, 0, 0, 0), 21, db2), true, "sub_io_set_gV(2, VAR_B, gAD[CN1]);"},
        {var(Var, S, varVal1(1, 0, 0, 0), 31, db2), true,
         "gTmpUint = get_dir(0); sub_io_set_gV(2, VAR_B, gTmpUint);"},
        {var(Var, S, varVal1(1, 0, 0, 0), 34, db2), true, "sub_io_set_gV(2, VAR_B, gAD[CN11]);"},
        {var(Var, S, varVal1(1, 0, 0, 0), 34, db2), false, ""},
        {var(Var, S, varVal1(1, 0, 0, 0), 44, db2), true, ""},
        // compass first source: always through gTmpUint
        {var(Var, K, varVal1(1, 0, 31, 1), 5, db2), true,
         "gTmpUint = get_dir(0) + 5; sub_io_set_gV(2, VAR_B, gTmpUint);"},
        {var(Var, K, varVal1(1, 0, 32, 0), 5, db2), false,
         "gTmpUint = get_dir(1); sub_io_set_gV(2, VAR_B, gTmpUint);"},
        {var(Var, K, varVal1(1, 0, 34, 0), 5, db2), true,
         "gTmpUint = gAD[CN11]; sub_io_set_gV(2, VAR_B, gTmpUint);"},
        {var(Var, K, varVal1(1, 0, 34, 0), 5, db2), false, ""},
        // variable or connector first source
        {var(Var, K, varVal1(1, 0, 3, 0), 5, db2), true, "sub_io_set_gV(2, VAR_B, gV[VAR_C]);"},
        // a typed constant never takes the source-code range tests (PIC, 50)
        {var(Var, K, varVal1(1, 0, 3, 3), 50, db2), false,
         "sub_io_set_gV(2, VAR_B, gV[VAR_C] * 50);"},
        {var(Var, S, varVal1(1, 0, 3, 1), 32, db2), true,
         "gTmpUint = gV[VAR_C] + get_dir(1); sub_io_set_gV(2, VAR_B, gTmpUint);"},
        {var(Var, S, varVal1(1, 0, 3, 1), 40, db2), false, ""},
        {var(Var, S, varVal1(1, 0, 3, 1), 6, db2), false,
         "sub_io_set_gV(2, VAR_B, gV[VAR_C] + gV[VAR_B]);"},
    };
    for (const auto& c : cases) {
        // The board changes per case because several cases hang on the board's connector count.
        ctx.io.setBoard(c.arm);
        EXPECT_EQ(varExpressionText(ctx, c.rec, true), c.expected)
            << "val1=" << c.rec.val1 << " val2=" << c.rec.val2 << " arm=" << c.arm;
    }
}

TEST_F(ConditionTest, DisplaySourceNamesAndFormSelection) {
    constexpr int S = model::cell::VarSource;
    const auto display = [&](int val1, int val2) {
        return varExpressionText(ctx, var(model::Var, S, val1, val2), false);
    };
    EXPECT_EQ(display(varVal1(0, 0, 0, 0), 3), "A = Timer3");
    EXPECT_EQ(display(varVal1(0, 0, 0, 0), 5), "A = A");
    EXPECT_EQ(display(varVal1(0, 0, 0, 0), 20), "A = P");
    EXPECT_EQ(display(varVal1(0, 0, 0, 0), 31), "A = Dir");
    EXPECT_EQ(display(varVal1(0, 0, 31, 0), 0), "A = Dir");
    ctx.io.useHmc = true;
    EXPECT_EQ(display(varVal1(0, 0, 31, 0), 0), "A = Dir(HMC)");
    ctx.io.setBoard(false);
    // On a PIC board source 34 (CN11) has no name, leaving "A = ".
    EXPECT_EQ(display(varVal1(0, 0, 0, 0), 34), "A = ");

    // Without an explicit form the build window's state decides.
    const FLOWTILE r = var(model::Var, model::cell::VarConst, varVal1(0, 0, 0, 0), 1);
    // Without an explicit form, buildRunning chooses between the display text and the build text.
    EXPECT_EQ(varExpressionText(ctx, r), "A = 1");
    ctx.buildRunning = true;
    EXPECT_EQ(varExpressionText(ctx, r), "gV[VAR_A] = 1;");
}

TEST_F(ConditionTest, ConditionOfAStoredRow) {
    ctx.store.openProgram(0);
    model::appendRow(ctx.store.at(0), model::While, model::cell::InfiniteLoop);
    // The row is addressed by program slot and 0-based row; row 1 does not exist and gives an
    // empty text.
    EXPECT_EQ(conditionText(ctx, 0, 0), "TRUE");
    EXPECT_EQ(conditionText(ctx, 0, 1), "");
}

}  // namespace
}  // namespace flowtile::codegen
