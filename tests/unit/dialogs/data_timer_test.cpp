#include <gtest/gtest.h>

#include <array>
#include <cstdio>

#include "core/dialogs/timer_dialog.h"
#include "editor/editing_fakes.h"

using namespace flowtile;
using namespace flowtile::model;
using namespace flowtile::dialogs;
using flowtile::testing::EditorFixture;

namespace {

class TimerDialogTest : public ::testing::Test, public EditorFixture {
protected:
    TimerDialog open(int sno, int val1, int val2, const std::string& cmt = {}) {
        ec().sno = sno;
        ec().cno = sno == Wait ? cell::Wait : cell::Timer;
        ec().val1 = val1;
        ec().val2 = val2;
        ec().cmt = cmt;
        TimerDialog d;
        d.load(*ctx);
        return d;
    }
};

TEST_F(TimerDialogTest, ModesShowTheirControlsAndLoadTheirFields) {
    struct Case {
        int sno;
        TimerDialog::Mode mode;
        int group;
        bool timerList, comparison, valueList, track;
    };
    const Case cases[] = {
        {If, TimerDialog::Mode::Condition, 108, true, true, true, true},
        {ElseIf, TimerDialog::Mode::Condition, 108, true, true, true, true},
        {While, TimerDialog::Mode::Condition, 108, true, true, true, true},
        {Wait, TimerDialog::Mode::Wait, 81, false, false, true, true},
        {Timer, TimerDialog::Mode::TimerStart, 84, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sno);
        TimerDialog d = open(c.sno, 2500, 30000, "note");
        EXPECT_EQ(d.mode, c.mode);
        EXPECT_EQ(d.groupMessage(), c.group);
        EXPECT_EQ(d.showsTimerList(), c.timerList);
        EXPECT_EQ(d.showsComparison(), c.comparison);
        EXPECT_EQ(d.showsValueList(), c.valueList);
        EXPECT_EQ(d.showsTrack(), c.track);
        EXPECT_EQ(d.timer, 3);
        EXPECT_EQ(d.time.position, 25);
        EXPECT_EQ(d.comment, "note");
    }

    // A condition with a variable and comparison code 2 (not produced by the
    // dialog) opens showing ">" with the variable chosen and no track panel.
    TimerDialog d = open(If, 1000, 10000 + 5 * 100 + 2);
    EXPECT_EQ(d.timer, 1);
    EXPECT_STREQ(d.comparisonText(), ">");
    EXPECT_EQ(d.valueEntry, 5);
    EXPECT_FALSE(d.showsTrack());
    d.toggleComparison();
    EXPECT_STREQ(d.comparisonText(), "<");

    // Out-of-range fields are clamped when shown.
    d = open(If, 99999, 90000 + 4700);
    EXPECT_EQ(d.time.position, 600);
    EXPECT_EQ(d.timer, 3);
    EXPECT_EQ(d.valueEntry, 16);
}

TEST_F(TimerDialogTest, ListsAreBuiltInTheCurrentLanguage) {
    TimerDialog d = open(Wait, 1000, 0);
    EXPECT_EQ(d.timerList, (std::vector<std::string>{"Timer1", "Timer2", "Timer3", "Timer4"}));
    ASSERT_EQ(d.valueList.size(), 17u);
    EXPECT_EQ(d.valueList[0], " 1.0 #126");
    EXPECT_EQ(d.valueList[1], "#130 A");
    EXPECT_EQ(d.valueList[16], "#130 P");

    ctx->lang.LangMsg[static_cast<size_t>(ctx->language())][126] = "s";
    d.load(*ctx);
    EXPECT_EQ(d.valueList[0], " 1.0 s");
}

TEST_F(TimerDialogTest, StepsCountTenthsAndStopAtTheEnds) {
    // position before, action delta, position after
    const std::array<int, 3> cases[] = {
        {595, TimerDialog::kStepBigUp, 600},  // "->>" at 59.5 s stops at 60.0 s
        {600, TimerDialog::kStepUp, 600},     // "->" at the top
        {10, TimerDialog::kStepBigDown, 0},   // "<<-"
        {5, TimerDialog::kStepBigDown, 0},    // stops at 0
        {0, TimerDialog::kStepDown, 0},       // "<-" at the bottom
        {12, TimerDialog::kStepUp, 13},
        {591, TimerDialog::kIconStep, 600},  // the icon adds a second
    };
    for (auto [before, delta, after] : cases) {
        SCOPED_TRACE(before * 1000 + delta);
        TimerDialog d = open(Wait, before * 100, 300);  // variable C chosen
        EXPECT_EQ(d.valueEntry, 3);
        d.step(*ctx, delta);
        EXPECT_EQ(d.time.position, after);
        EXPECT_EQ(d.valueEntry, 0);  // any time change selects the time again
        EXPECT_TRUE(d.showsTrack());
        char text[32];
        std::snprintf(text, sizeof text, "%4.1f #126", after / 10.0);
        EXPECT_EQ(d.valueList[0], text);
    }

    TimerDialog d = open(Wait, 1000, 0);
    d.clickIcon(*ctx);
    EXPECT_EQ(d.time.position, 20);
    d.setPosition(*ctx, 700);
    EXPECT_EQ(d.time.position, 600);
    EXPECT_EQ(d.valueList[0], "60.0 #126");
}

TEST_F(TimerDialogTest, OkPacksTheFieldsOfEachMode) {
    // Wait of 60.0 s stores 60000.
    TimerDialog d = open(Wait, 59500, 0);
    d.step(*ctx, TimerDialog::kStepBigUp);
    d.comment = "c";
    EXPECT_EQ(d.accept(*ctx), editor::kDialogOk);
    EXPECT_EQ(ec().val1, 60000);
    EXPECT_EQ(ec().val2, 0);
    EXPECT_EQ(ec().cmt, "c");

    // Wait from variable B: the time is stored as well.
    d = open(Wait, 1500, 0);
    d.chooseValue(2);
    EXPECT_FALSE(d.showsTrack());
    d.accept(*ctx);
    EXPECT_EQ(ec().val1, 1500);
    EXPECT_EQ(ec().val2, 200);

    // Timer start: only the timer.
    d = open(Timer, 1000, 0);
    d.chooseTimer(2);
    d.accept(*ctx);
    EXPECT_EQ(ec().val1, 0);
    EXPECT_EQ(ec().val2, 20000);

    // Condition: Timer4 > variable P, time kept.
    d = open(While, 3000, 0);
    d.chooseTimer(3);
    d.toggleComparison();
    d.chooseValue(16);
    d.accept(*ctx);
    EXPECT_EQ(ec().val1, 3000);
    EXPECT_EQ(ec().val2, 30000 + 1600 + 1);

    // A comparison code 2 from a file is stored back as ">" (1).
    d = open(If, 1000, 2);
    d.accept(*ctx);
    EXPECT_EQ(ec().val2, 1);

    // Out-of-range choices are ignored.
    d = open(If, 1000, 0);
    d.chooseTimer(4);
    d.chooseValue(17);
    EXPECT_EQ(d.timer, 0);
    EXPECT_EQ(d.valueEntry, 0);
}

}  // namespace
