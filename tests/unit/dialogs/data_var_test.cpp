#include <gtest/gtest.h>

#include "core/dialogs/var_dialog.h"
#include "editor/editing_fakes.h"

using namespace flowtile;
using namespace flowtile::model;
using namespace flowtile::dialogs;
using flowtile::testing::EditorFixture;

namespace {

class VarDialogTest : public ::testing::Test, public EditorFixture {
protected:
    VarDialog open(int sno, int cno, int val1, int val2, int val3 = 0) {
        ec().sno = sno;
        ec().cno = cno;
        ec().val1 = val1;
        ec().val2 = val2;
        ec().val3 = val3;
        VarDialog d;
        d.load(*ctx);
        return d;
    }
    void compass(bool dir, bool bno, bool hmc) {
        ctx->io.useDir = dir;
        ctx->io.useBno = bno;
        ctx->io.useHmc = hmc;
    }
    static int indexOf(const std::vector<std::string>& list, const std::string& s) {
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i] == s) return static_cast<int>(i);
        }
        return -1;
    }
};

TEST_F(VarDialogTest, ListsFollowBoardAndCompassAndCn11IsAlwaysStoredAs34) {
    struct Case {
        bool arm, dir, bno, hmc;
        std::vector<std::string> compass;
        int operandCount;
        int cn11Entry;  // -1: not offered (PIC board)
    };
    const Case cases[] = {
        {true, false, false, false, {}, 41, 31},
        {true, false, false, true, {"Dir(HMC)"}, 42, 32},
        {true, true, false, false, {"Dir", "Pitch", "Roll"}, 44, 34},
        {true, false, true, true, {"Dir", "Pitch", "Roll"}, 44, 34},
        {false, true, false, false, {"Dir", "Pitch", "Roll"}, 34, -1},
        {false, false, false, false, {}, 31, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operandCount);
        ctx->io.setBoard(c.arm);
        compass(c.dir, c.bno, c.hmc);
        VarDialog d = open(Var, cell::VarConst, 0, 0);
        EXPECT_EQ(d.targetList.front(), "A");
        EXPECT_EQ(d.targetList.back(), "P");
        EXPECT_EQ(d.op1List, (std::vector<std::string>{"=", "==", "!=", "<", "<=", ">", ">="}));
        EXPECT_EQ(d.op2List, (std::vector<std::string>{"#131", "+", "-", "*", "/", "%"}));
        ASSERT_EQ(static_cast<int>(d.operandList.size()), c.operandCount);
        ASSERT_EQ(d.valueList.size(), d.operandList.size());
        EXPECT_EQ(d.operandList[0], "#131");
        EXPECT_EQ(d.operandList[17], "Timer1");
        EXPECT_EQ(d.operandList[30], "CN10");
        EXPECT_EQ(d.valueList[0], "0");
        EXPECT_EQ(d.valueList[1], "Timer1");
        EXPECT_EQ(d.valueList[5], "A");
        for (size_t i = 0; i < c.compass.size(); ++i) {
            EXPECT_EQ(d.operandList[31 + i], c.compass[i]);
            EXPECT_EQ(d.valueList[31 + i], c.compass[i]);
        }
        EXPECT_EQ(indexOf(d.operandList, "CN11"), c.cn11Entry);
        EXPECT_EQ(indexOf(d.valueList, "CN11"), c.cn11Entry);
        if (c.cn11Entry < 0) continue;

        // CN11 as operand and as value: stored 34 whatever the compass shows.
        d.chooseOperand(*ctx, c.cn11Entry);
        d.chooseOp2(*ctx, 1);
        d.chooseValue(*ctx, indexOf(d.valueList, "CN20"));
        EXPECT_EQ(d.storedOperand(*ctx), 34);
        d.accept(*ctx);
        EXPECT_EQ(ec().val1, 34 * 10 + 1);
        EXPECT_EQ(ec().val2, 43);
        EXPECT_EQ(ec().cno, cell::VarSource);
        EXPECT_EQ(d.preview(*ctx), "A = CN11 + CN20");

        // Reopened under every compass option, the row shows CN11 and CN20.
        for (const Case& other : cases) {
            if (!other.arm) continue;
            compass(other.dir, other.bno, other.hmc);
            VarDialog again;
            again.load(*ctx);
            EXPECT_EQ(again.operandList[static_cast<size_t>(again.operandEntry)], "CN11");
            EXPECT_EQ(again.valueText, "CN20");
            EXPECT_EQ(again.storedValue(*ctx), 43);
        }
        compass(c.dir, c.bno, c.hmc);
    }
}

TEST_F(VarDialogTest, LanguageSwitchRebuildsTheNoneEntries) {
    ctx->lang.LangMsg[0][131] = "nashi";
    ctx->lang.LangMsg[1][131] = "None";
    ctx->settings.language = 0;
    VarDialog d = open(Var, cell::VarConst, 0, 0);
    EXPECT_EQ(d.operandList[0], "nashi");
    ctx->settings.language = 1;
    d.load(*ctx);
    EXPECT_EQ(d.operandList[0], "None");
    EXPECT_EQ(d.op2List[0], "None");
}

// Each case: a row opened, then user actions; what OK stores and what the
// preview shows.
TEST_F(VarDialogTest, ExpressionRulesShapeWhatIsStored) {
    enum Act { Target, Op1, Operand, Op2, Value, Type };
    struct Step {
        Act act;
        int entry;
        const char* text;
    };
    struct Case {
        const char* name;
        int sno;
        std::vector<Step> steps;
        int val1, val2, cno;
        const char* valueText;
        const char* preview;
    };
    const Case cases[] = {
        {"A = B + 1",
         Var,
         {{Operand, 2, ""}, {Op2, 1, ""}, {Type, 0, "1"}},
         21,
         1,
         31,
         "1",
         "A = B + 1"},
        // Without op2 the value part is empty and never stored.
        {"A = B", Var, {{Type, 0, "7"}, {Operand, 2, ""}}, 20, 0, 31, "", "A = B"},
        {"C == 5",
         If,
         {{Target, 2, ""}, {Op1, 1, ""}, {Type, 0, "5"}},
         21000,
         5,
         31,
         "5",
         "C == 5"},
        // A condition never keeps "="; an assignment always has it.
        {"condition =", While, {{Op1, 0, ""}, {Type, 0, "5"}}, 1000, 5, 31, "5", "A == 5"},
        {"assignment >", Var, {{Op1, 5, ""}, {Type, 0, "5"}}, 0, 5, 31, "5", "A = 5"},
        // Without an operand only "-" is kept.
        {"A = - 3", Var, {{Op2, 2, ""}, {Type, 0, "3"}}, 2, 3, 31, "3", "A = - 3"},
        {"A = + 3", Var, {{Op2, 1, ""}, {Type, 0, "3"}}, 0, 3, 31, "3", "A = 3"},
        // Dividing by a zero constant becomes 1.
        {"A = B / 0",
         Var,
         {{Operand, 2, ""}, {Op2, 4, ""}, {Type, 0, "0"}},
         24,
         1,
         31,
         "1",
         "A = B / 1"},
        {"A = B % 0",
         Var,
         {{Operand, 2, ""}, {Op2, 5, ""}, {Value, 0, ""}},
         25,
         1,
         31,
         "1",
         "A = B % 1"},
        // A chosen source makes the row VarSource with its stored index.
        {"A = B % Timer2",
         Var,
         {{Operand, 2, ""}, {Op2, 5, ""}, {Value, 2, ""}},
         25,
         2,
         32,
         "Timer2",
         "A = B % Timer2"},
        {"D != P",
         If,
         {{Target, 3, ""}, {Op1, 2, ""}, {Value, 20, ""}},
         32000,
         20,
         32,
         "P",
         "D != P"},
        {"A = Timer3 - CN2",
         Var,
         {{Operand, 19, ""}, {Op2, 2, ""}, {Value, 22, ""}},
         192,
         22,
         32,
         "CN2",
         "A = Timer3 - CN2"},
        // Text that is no number counts 0; typing after choosing a source
        // makes the row VarConst again.
        {"no number", Var, {{Type, 0, "1x"}}, 0, 0, 31, "0", "A = 0"},
        {"typed over", Var, {{Value, 3, ""}, {Type, 0, "-12"}}, 0, -12, 31, "-12", "A = -12"},
        // Choosing "none" as operand keeps an op2 "-" only.
        {"operand removed",
         Var,
         {{Operand, 2, ""}, {Op2, 3, ""}, {Type, 0, "4"}, {Operand, 0, ""}},
         0,
         4,
         31,
         "4",
         "A = 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VarDialog d = open(c.sno, cell::VarConst, 0, 0);
        for (const Step& s : c.steps) {
            switch (s.act) {
                case Target:
                    d.chooseTarget(*ctx, s.entry);
                    break;
                case Op1:
                    d.chooseOp1(*ctx, s.entry);
                    break;
                case Operand:
                    d.chooseOperand(*ctx, s.entry);
                    break;
                case Op2:
                    d.chooseOp2(*ctx, s.entry);
                    break;
                case Value:
                    d.chooseValue(*ctx, s.entry);
                    break;
                case Type:
                    d.typeValue(*ctx, s.text);
                    break;
            }
        }
        EXPECT_EQ(d.valueText, c.valueText);
        EXPECT_EQ(d.preview(*ctx), c.preview);
        d.comment = "k";
        ec().val3 = 77;
        EXPECT_EQ(d.accept(*ctx), editor::kDialogOk);
        EXPECT_EQ(ec().val1, c.val1);
        EXPECT_EQ(ec().val2, c.val2);
        EXPECT_EQ(ec().cno, c.cno);
        EXPECT_EQ(ec().val3, 77);  // outside master mode the boards are left alone
        EXPECT_EQ(ec().cmt, "k");

        // The row reopens as it was stored.
        VarDialog again;
        again.load(*ctx);
        EXPECT_EQ(again.preview(*ctx), c.preview);
    }
}

TEST_F(VarDialogTest, OpeningAStoredRowAppliesTheRules) {
    // A condition stored with "=" opens as "==" and OK stores op1 1.
    VarDialog d = open(If, cell::VarConst, 2 * 10000 + 0 * 1000 + 0, 9);
    EXPECT_EQ(d.target, 2);
    EXPECT_EQ(d.op1, 1);
    EXPECT_EQ(d.valueText, "9");
    d.accept(*ctx);
    EXPECT_EQ(ec().val1, 21000);

    // A VarConst row shows its number as text with no entry chosen, even when
    // the number is the index of a source.
    d = open(Var, cell::VarConst, 0, 5);
    EXPECT_EQ(d.valueEntry, -1);
    EXPECT_EQ(d.valueText, "5");

    // A VarSource row selects its entry.
    d = open(Var, cell::VarSource, 0, 5);
    EXPECT_EQ(d.valueEntry, 5);
    EXPECT_EQ(d.valueText, "A");
    EXPECT_EQ(d.preview(*ctx), "A = A");

    // Fields beyond the lists are clamped when shown.
    d = open(If, cell::VarSource, 19 * 10000 + 9 * 1000 + 99 * 10 + 9, 99);
    EXPECT_EQ(d.target, 15);
    EXPECT_EQ(d.op1, 6);
    EXPECT_EQ(d.operandEntry, static_cast<int>(d.operandList.size()) - 1);
    EXPECT_EQ(d.op2, 5);
    EXPECT_EQ(d.valueText, "CN20");
}

TEST_F(VarDialogTest, CompassSourcesTheListsDoNotShowAreKept) {
    // A row written while the compass was on, opened with it off: nothing
    // in the lists stands for Pitch and Roll, so the row keeps them.
    const std::pair<bool, bool> boards[] = {{true, false}, {true, true}, {false, false}};
    for (auto [arm, hmc] : boards) {
        SCOPED_TRACE(arm * 10 + hmc);
        ctx->io.setBoard(arm);
        compass(false, false, hmc);
        const int val1 = 32 * 10 + 1;  // A = Pitch + Roll
        VarDialog d = open(Var, cell::VarSource, val1, 33);
        EXPECT_EQ(d.operandEntry, -1);
        EXPECT_EQ(d.valueEntry, -1);
        EXPECT_EQ(d.valueText, "Roll");
        EXPECT_EQ(d.preview(*ctx), "A = Pitch + Roll");
        d.accept(*ctx);
        EXPECT_EQ(ec().val1, val1);
        EXPECT_EQ(ec().val2, 33);
        EXPECT_EQ(ec().cno, cell::VarSource);

        // Choosing from the lists replaces them.
        d.chooseOperand(*ctx, 2);
        d.typeValue(*ctx, "4");
        d.accept(*ctx);
        EXPECT_EQ(ec().val1, 21);
        EXPECT_EQ(ec().val2, 4);
        EXPECT_EQ(ec().cno, cell::VarConst);
    }
    // Dir stays listed as "Dir(HMC)" with the HMC compass.
    ctx->io.setBoard(true);
    compass(false, false, true);
    VarDialog d = open(If, cell::VarConst, 1000 + 31 * 10, 0);
    EXPECT_EQ(d.operandList[static_cast<size_t>(d.operandEntry)], "Dir(HMC)");
}

// The typed constant is one six-character field of the program file: a wider
// number is held at the field's edge, never stored to be cut on reload.
TEST_F(VarDialogTest, TypedConstantStaysWithinItsField) {
    struct Case {
        const char* typed;
        int stored;
    };
    const Case cases[] = {{"999999", 999999},  {"1234567", 999999},    {"-99999", -99999},
                          {"-100000", -99999}, {"2147483647", 999999}, {"-7", -7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        VarDialog d = open(Var, cell::VarConst, 0, 0);
        d.typeValue(*ctx, c.typed);
        d.accept(*ctx);
        EXPECT_EQ(ec().cno, cell::VarConst);
        EXPECT_EQ(ec().val2, c.stored);
    }
}

TEST_F(VarDialogTest, BoardButtonsInMasterMode) {
    ctx->io.subBoardMode = true;
    ctx->io.subBoardId = 0;
    ctx->io.useDir = true;

    // Target on board 1: button 2 disabled; an assignment without operand
    // hides button 2.
    VarDialog d = open(Var, cell::VarConst, 0, 3, 100000);
    EXPECT_TRUE(d.boardsShown);
    EXPECT_FALSE(d.board2Shown);
    EXPECT_EQ(d.boards.id1, 1);
    EXPECT_TRUE(d.boards.enabled1);
    EXPECT_FALSE(d.boards.enabled2);
    EXPECT_EQ(d.preview(*ctx), "I/O[1]:A = 3");

    d.chooseOperand(*ctx, 2);  // B
    EXPECT_TRUE(d.board2Shown);
    EXPECT_FALSE(d.boards.enabled2);  // the target is still on board 1
    d.chooseBoard(*ctx, 1, 0);
    EXPECT_TRUE(d.boards.enabled2);
    d.chooseBoard(*ctx, 2, 3);
    EXPECT_FALSE(d.boards.enabled1);
    EXPECT_EQ(d.preview(*ctx), "I/O[0]:A = I/O[3]:B");
    d.chooseOp2(*ctx, 1);
    d.typeValue(*ctx, "2");
    EXPECT_EQ(d.preview(*ctx), "I/O[0]:A = I/O[3]:B + 2");
    d.accept(*ctx);
    EXPECT_EQ(ec().val3, 30000);

    // A compass operand is read on the master: board 2 back to 0 and
    // disabled, and a compass value falls back to the number 0.
    d.chooseValue(*ctx, 32);  // Pitch
    EXPECT_EQ(d.valueText, "Pitch");
    d.chooseOperand(*ctx, 31);  // Dir
    EXPECT_EQ(d.boards.id2, 0);
    EXPECT_FALSE(d.boards.enabled2);
    EXPECT_TRUE(d.boards.enabled1);
    EXPECT_EQ(d.valueText, "0");
    EXPECT_EQ(d.preview(*ctx), "I/O[0]:A = I/O[0]:Dir + 0");

    // No operand: board 2 back to 0, button 1 enabled.
    d.chooseOperand(*ctx, 5);
    d.chooseBoard(*ctx, 2, 4);
    EXPECT_FALSE(d.boards.enabled1);
    d.chooseOperand(*ctx, 0);
    EXPECT_EQ(d.boards.id2, 0);
    EXPECT_TRUE(d.boards.enabled1);

    // Opening a row with the operand on a sub board disables button 1; a
    // condition keeps button 2 shown without an operand.
    d = open(If, cell::VarConst, 1000 + 2 * 10, 0, 20000);
    EXPECT_EQ(d.boards.id2, 2);
    EXPECT_FALSE(d.boards.enabled1);
    EXPECT_TRUE(d.boards.enabled2);
    EXPECT_EQ(d.preview(*ctx), "I/O[0]:A == I/O[2]:B");
    d.chooseOperand(*ctx, 0);
    EXPECT_TRUE(d.board2Shown);

    // A sub board (not the master) shows no board buttons.
    ctx->io.subBoardId = 2;
    d = open(Var, cell::VarConst, 0, 0, 120000);
    EXPECT_FALSE(d.boardsShown);
    d.chooseBoard(*ctx, 1, 5);
    d.accept(*ctx);
    EXPECT_EQ(ec().val3, 120000);
}

}  // namespace
