// The child that runs a program: stopped and named by its row when it hangs,
// calls the system or crashes; its compile errors named by row; and the
// simulator's time, which rows, waits and calls move and polling sees.
#include <gtest/gtest.h>

#include <cmath>

#include "sim_fixture.h"

namespace flowtile::simulation {
namespace {

using testing::code;
using testing::row;
namespace cell = model::cell;

World plainWorld() {
    World w = defaultWorld();
    SensorMount floor;
    floor.connector = 1;
    floor.kind = SensorKind::Floor;
    floor.at = {70, 0};
    w.robot.sensors.push_back(floor);
    return w;
}

class Sandbox : public testing::SimFixture {};

TEST_F(Sandbox, AProgramThatMisbehavesIsStoppedAndItsRowNamed) {
    struct Case {
        std::string code;
        Ending ending;
        std::string text;
    };
    const std::string made = dir / "made.txt";
    const Case cases[] = {
        {"for (;;) {}", Ending::Hung,
         "row 3 of Main made no progress for 1 s of real time (a loop that never ends?)."},
        {"fopen(\"" + made + "\", \"w\");", Ending::Forbidden,
         "row 3 of Main tried to open a file."},
        {"socket(2, 1, 0);", Ending::Forbidden,
         "row 3 of Main tried to open a network connection."},
        {"fork();", Ending::Forbidden, "row 3 of Main tried to start another program."},
        {"*(volatile int *)0 = 1;", Ending::Crashed,
         "row 3 of Main crashed: a bad memory access (SIGSEGV)."},
        {"gV[VAR_A] = 5 / gV[VAR_B];", Ending::Crashed,
         "row 3 of Main crashed: an arithmetic error such as a division by zero (SIGFPE)."},
        {"abort();", Ending::Crashed, "row 3 of Main crashed: a call of abort (SIGABRT)."},
    };
    for (const Case& c : cases) {
        ctx.store.at(0).items.clear();
        add({row(model::Fwd, model::Fwd, 50, 50), row(model::Wait, model::Wait, 100), code(c.code),
             row(model::Stop, model::Stop)});
        const auto sim = run(plainWorld(), 10'000'000);
        ASSERT_TRUE(sim) << c.code;
        EXPECT_EQ(sim->outcome().ending, c.ending) << c.code;
        EXPECT_EQ(sim->outcome().text, c.text) << c.code;
        EXPECT_TRUE(sim->outcome().failed()) << c.code;
        EXPECT_EQ(sim->outcome().slot, 0);
        EXPECT_EQ(sim->outcome().row, 2);
        // It ran to the row: the wait's 100 ms had passed.
        EXPECT_GE(sim->nowUs(), 100'000) << c.code;
        EXPECT_LT(sim->nowUs(), 101'000) << c.code;
    }
    EXPECT_FALSE(std::filesystem::exists(made));
}

TEST_F(Sandbox, ARowOfASubProgramIsNamedByItsSubProgram) {
    writeSub("Crash", {row(model::Wait, model::Wait, 10), code("*(volatile char *)16 = 0;")});
    add({row(model::SubProg, cell::SubProg, 2, 0, 0, "Crash")});
    const auto sim = run(plainWorld(), 1'000'000);
    ASSERT_TRUE(sim);
    EXPECT_EQ(sim->outcome().text, "row 2 of Sub-2 crashed: a bad memory access (SIGSEGV).");
}

TEST_F(Sandbox, CompileErrorsNameTheRow) {
    const std::pair<std::string, std::string> cases[] = {
        {"TRISB = 0;",
         "row 2 of Main uses TRISB, a register of the board: the simulation has no board "
         "registers."},
        {"PORTBbits.RB0 = 1;",
         "row 2 of Main uses PORTBbits, a register of the board: the simulation has no board "
         "registers."},
        {"GPIO_PORTF_DATA_R = 2;",
         "row 2 of Main uses GPIO_PORTF_DATA_R, a register of the board: the simulation has no "
         "board registers."},
        {"gV[VAR_A] = ;", "row 2 of Main does not compile for the simulation: "},
    };
    for (const auto& [text, expected] : cases) {
        ctx.store.at(0).items.clear();
        add({row(model::Wait, model::Wait, 10), code(text), row(model::Stop, model::Stop)});
        const auto prepared = prepare();
        ASSERT_FALSE(prepared.ok()) << text;
        EXPECT_EQ(prepared.failure().reason.substr(0, expected.size()), expected) << text;
        EXPECT_EQ(prepared.failure().reason.find("User.c:"), std::string::npos)
            << prepared.failure().reason;
    }
}

TEST_F(Sandbox, WaitsRowsAndCallsMoveSimulatedTimeAndThePicIsSlower) {
    // A wait, then a timer polled by a literal loop that calls nothing but the library.
    add({row(model::Timer, model::Timer), row(model::Wait, model::Wait, 1000),
         code("while (get_timer(T1) < 1500) {}")});
    auto sim = run(plainWorld(), 10'000'000);
    ASSERT_TRUE(sim);
    EXPECT_EQ(sim->outcome().ending, Ending::Returned) << sim->outcome().text;
    EXPECT_GE(sim->nowUs(), 1'500'000);
    EXPECT_LT(sim->nowUs(), 1'501'000);

    // 1000 passes of a For loop: its test, one variable row and its end, 3000 rows.
    std::int64_t took[2] = {0, 0};
    for (bool arm : {true, false}) {
        ctx.store.at(0).items.clear();
        ctx.io.setBoard(arm);
        add({row(model::For, model::For, 1000), row(model::Var, cell::VarConst, 11, 1),
             row(model::BlockEnd, cell::EndFor)});
        sim = run(plainWorld(), 10'000'000);
        ASSERT_TRUE(sim);
        EXPECT_EQ(sim->outcome().ending, Ending::Returned) << sim->outcome().text;
        EXPECT_EQ(sim->vars()[0], 1000);
        took[arm ? 0 : 1] = sim->nowUs();
    }
    const BoardTiming a = BoardTiming::forBoard(true), p = BoardTiming::forBoard(false);
    EXPECT_NEAR(static_cast<double>(took[0]), 3001.0 * a.rowUs, 2.0 * a.rowUs);
    EXPECT_NEAR(static_cast<double>(took[1]), 3001.0 * p.rowUs, 2.0 * p.rowUs);
}

TEST_F(Sandbox, AWhileRowPollingASensorSeesTheWorldChange) {
    // Forward until CN1 sees the tape 300 mm ahead of it, then stop.
    World w = plainWorld();
    w.robot.start = {900, 300, 90};
    w.tapes.push_back(
        Tape{{{0, 670}, {1800, 670}}, 20, 0.1, false});  // sensor reaches it after 290 mm
    add({row(model::Fwd, model::Fwd, 50, 50), row(model::While, cell::Sensor, 50, 1),  // CN1 > 50 %
         row(model::BlockEnd, cell::EndWhile), row(model::Stop, model::Stop)});
    const auto sim = run(w, 10'000'000);
    ASSERT_TRUE(sim);
    EXPECT_EQ(sim->outcome().ending, Ending::Returned) << sim->outcome().text;
    // 290 mm at 150 mm/s after a 30 ms lag, read a millisecond at a time.
    EXPECT_NEAR(static_cast<double>(sim->nowUs()) / 1e6, 290.0 / 150 + 0.03, 0.02);
    EXPECT_NEAR(sim->robot().pose().y + 70, 670 - 10 + 4, 4);
}

TEST_F(Sandbox, PicVariablesWrapAtSixteenBitsAsOnTheBoard) {
    for (bool arm : {true, false}) {
        ctx.store.at(0).items.clear();
        ctx.io.setBoard(arm);
        add({code(
            "gV[VAR_A] = 200; gV[VAR_A] = gV[VAR_A] * 200; gV[VAR_B] = 32767; gV[VAR_B]++;")});
        const auto sim = run(plainWorld(), 1'000'000);
        ASSERT_TRUE(sim);
        EXPECT_EQ(sim->outcome().ending, Ending::Returned) << sim->outcome().text;
        EXPECT_EQ(sim->vars()[0], arm ? 40000 : -25536);
        EXPECT_EQ(sim->vars()[1], arm ? 32768 : -32768);
    }
}

TEST_F(Sandbox, AChildThatNeverSpeaksIsNotStartedNotHung) {
    // A program that needs a loader and libraries from disk cannot even
    // start in the sandbox, which lets it read no file.
    Simulator sim(simulatorConfig(ctx, plainWorld()));
    ASSERT_TRUE(sim.start("/bin/false", work.path()).ok());
    sim.runUntil(1'000'000);
    EXPECT_EQ(sim.outcome().ending, Ending::Lost);
    EXPECT_EQ(sim.outcome().text, "The simulation could not set up the program's sandbox.");
    EXPECT_EQ(sim.nowUs(), 0);
}

TEST_F(Sandbox, JapaneseTextKeepsItsBytesAndItsLines) {
    // A comment ending in a character whose second byte is a backslash must not
    // take the next row with it; LCD text keeps its half-width katakana bytes.
    add({code("gV[VAR_A] = 5;  // \x95\x5C"), code("gV[VAR_B] = 3;"),
         row(model::Lcd, model::Lcd, 0, 0, 0, "\xB1\xB2\xB3 OK")});
    const auto sim = run(plainWorld(), 1'000'000);
    ASSERT_TRUE(sim);
    EXPECT_EQ(sim->outcome().ending, Ending::Returned) << sim->outcome().text;
    EXPECT_EQ(sim->vars()[0], 5);
    EXPECT_EQ(sim->vars()[1], 3);
    EXPECT_EQ(sim->lcd()[0], "\xB1\xB2\xB3 OK          ");
}

}  // namespace
}  // namespace flowtile::simulation
