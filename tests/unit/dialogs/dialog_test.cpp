/*
 * Unit tests for the dialog models that edit the command row the editor fixture exposes as ec().
 * Each test loads a dialog from the context and drives its controls as the UI would. It then
 * checks what accept, choose, yes or update wrote back to the row or the settings, and which
 * refusal came back. Refusals are plain values that showRefusal turns into message boxes, which
 * the fake ui records. The DialogConstants tests run on a bare AppContext and check the list and
 * index helpers the dialogs share.
 */
#include <gtest/gtest.h>

#include "app/temp_folder.h"
#include "core/dialogs/condition_dialog.h"
#include "core/dialogs/constants.h"
#include "core/document/captions.h"
#include "core/dialogs/msgbox_dialog.h"
#include "core/dialogs/repeat_dialog.h"
#include "core/dialogs/subprog_dialog.h"
#include "editor/editing_fakes.h"

using namespace flowtile;
using namespace flowtile::model;
using namespace flowtile::dialogs;
using flowtile::testing::EditorFixture;

namespace {

// Joins gtest with EditorFixture, which supplies ctx, ec(), prog(), rows() and the ui and port
// fakes; gtest builds a fresh fixture for each test.
class Dialogs : public ::testing::Test, public EditorFixture {};

TEST_F(Dialogs, ConditionChooserButtonsFollowTheRowAndTheConfiguration) {
    ConditionDialog d;
    ec().sno = If;
    ec().cno = 0;
    d.load(*ctx);
    // An If row whose condition is still 0 gets four buttons, and focused is -1 because no button
    // matches cno 0.
    EXPECT_EQ(d.buttons, (std::vector<int>{34, 14, 30, 31}));
    EXPECT_EQ(d.focused, -1);

    // A While row puts button 1 in front; focus becomes the index of the button equal to the
    // stored condition, which here lands on 31.
    ec().sno = While;
    ec().cno = cell::VarSource;
    d.load(*ctx);
    EXPECT_EQ(d.buttons, (std::vector<int>{1, 34, 14, 30, 31}));
    EXPECT_EQ(d.buttons[static_cast<size_t>(d.focused)], 31);

    // Each of the three io flags adds a button at the end (15, 40, 33); the RLedOn row focuses
    // index 0, button 34.
    ctx->io.useHmc = true;
    ctx->io.hasOutput = true;
    ctx->io.advanced = true;
    ec().sno = ElseIf;
    ec().cno = cell::RLedOn;
    d.load(*ctx);
    EXPECT_EQ(d.buttons, (std::vector<int>{34, 14, 30, 31, 15, 40, 33}));
    EXPECT_EQ(d.focused, 0);

    ctx->io.subBoardMode = true;
    ctx->io.subBoardId = 2;  // a sub board has no compass condition
    d.load(*ctx);
    // Only 15 drops out; the order of the remaining buttons is unchanged.
    EXPECT_EQ(d.buttons, (std::vector<int>{34, 14, 30, 31, 40, 33}));

    // choose writes the picked button straight into cno and reports OK.
    EXPECT_EQ(d.choose(*ctx, 30), editor::kDialogOk);
    EXPECT_EQ(ec().cno, 30);
}

TEST_F(Dialogs, RepeatCountIsClampedAndTextThatIsNoNumberCountsZero) {
    // "-3" rises to 0 and "250" falls to 100; whole-text parsing turns "abc", "" and "12x" into 0
    // but accepts " 7 " with spaces; an overflowing number also gives 0 rather than 100.
    const std::pair<const char*, int> cases[] = {
        {"250", 100}, {"-3", 0},  {"abc", 0},   {"", 0},
        {" 7 ", 7},   {"12x", 0}, {"100", 100}, {"99999999999", 0},
    };
    RepeatDialog d;
    for (auto [text, stored] : cases) {
        SCOPED_TRACE(text);
        // val1 is reset to 1 for each case, so a stored 0 shows that accept really wrote it.
        ec().val1 = 1;
        d.load(*ctx);
        d.comment = "c";
        EXPECT_EQ(d.accept(*ctx, text), editor::kDialogOk);
        EXPECT_EQ(ec().val1, stored);
        EXPECT_EQ(ec().cmt, "c");
    }
    // load clamps an out-of-range stored count too: 500 shows as 100.
    ec().val1 = 500;
    d.load(*ctx);
    EXPECT_EQ(d.count, 100);
}

TEST_F(Dialogs, SubProgramRefusals) {
    // Main (program 0) holds one row calling sub-program 1 under the name "Arm"; the Sub-1 checks
    // below rely on that call.
    prog(0).filePath = "/p/Main.Fwt";
    rows(0, {{SubProg, cell::SubProg}});
    prog(0).items[0].val1 = 1;
    prog(0).items[0].cmt = "Arm";

    // In Main: the Main file itself is refused and the name stays.
    ec().cno = cell::SubProg;
    ec().cmt = "Old";
    SubProgDialog d;
    d.load(*ctx);
    EXPECT_FALSE(d.editTicked);
    // Picking the Main file itself returns a warning and leaves the previous name "Old" untouched.
    auto r = d.pickFile(*ctx, "/p/Main.Fwt");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->text, "Can't Open MAIN as SUB");
    EXPECT_EQ(r->caption, "Warning");
    EXPECT_EQ(d.name, "Old");
    // Any other file yields no refusal and its stem becomes the name: "/q/Lift.Fwt" gives "Lift".
    EXPECT_FALSE(d.pickFile(*ctx, "/q/Lift.Fwt"));
    EXPECT_EQ(d.name, "Lift");
    EXPECT_FALSE(d.accept(*ctx));  // Main may call any name
    EXPECT_EQ(ec().cmt, "Lift");

    // In Sub-1 (file Arm.Fwt): picking itself clears the name; a name Main
    // does not call is refused on OK; a called one is accepted.
    ctx->store.openProgram(1);
    prog(1).filePath = "/p/Arm.Fwt";
    ec().cmt.clear();
    d.load(*ctx);
    EXPECT_TRUE(d.editTicked);
    // The file is refused because its stem matches the current sub's own file, even though the
    // folder differs, and the name is cleared.
    r = d.pickFile(*ctx, "/other/Arm.Fwt");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->text, "Can't Open Sub Inside Itself");
    EXPECT_EQ(d.name, "");
    r = d.accept(*ctx);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->text, "Can't Open Undefined Sub-Program");
    d.name = "Lift";
    // "Lift" is refused because no row in Main calls it, while "Arm" on the next try is accepted
    // and copied to the comment.
    EXPECT_TRUE(d.accept(*ctx));
    d.name = "Arm";
    EXPECT_FALSE(d.accept(*ctx));
    EXPECT_EQ(ec().cmt, "Arm");

    // Refusals reach the user as warning boxes with OK.
    showRefusal(*ctx, *r);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].icon, context::Icon::Warning);
    EXPECT_EQ(ui.boxes[0].buttons, context::Buttons::Ok);
}

// The file picker starts on the named file when it exists, so that its Open
// button works at once; otherwise on the bare name.
TEST_F(Dialogs, SubProgramPickerStartsOnTheExistingFile) {
    flowtile::testing::TempFolder tmp;
    ctx->settings.dataFolder = tmp.path();
    flowtile::testing::writeBytes(tmp / "Arm.Fwt", "Title:x\r\n");
    flowtile::testing::writeBytes(tmp / "my.robot.Fwt", "Title:x\r\n");
    SubProgDialog d;
    struct Case {
        std::string name;
        std::string expected;
    };
    const Case cases[] = {
        {"Arm", tmp / "Arm.Fwt"}, {"my.robot", tmp / "my.robot.Fwt"}, {"Leg", "Leg"}, {"", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d.name = c.name;
        EXPECT_EQ(d.initialFile(*ctx), c.expected);
    }
}

TEST_F(Dialogs, ReturnModeStoresTheComment) {
    ec().cno = cell::Return;
    ec().cmt = "done";
    SubProgDialog d;
    d.load(*ctx);
    // A Return row opens in comment-only mode.
    EXPECT_FALSE(d.callMode);
    EXPECT_EQ(d.comment, "done");
    d.comment = "end";
    ctx->store.openProgram(2);
    // No called-name check runs here, so OK succeeds even in program 2.
    EXPECT_FALSE(d.accept(*ctx));
    EXPECT_EQ(ec().cmt, "end");
}

TEST_F(Dialogs, QuestionDialogShowsAndUpdatesItsPolicy) {
    flowtile::testing::TempFolder tmp;
    ctx->settingsPath = tmp / "Flowtile.ini";
    ctx->settings.buildSavePolicy = 1;
    ctx->settings.setupPolicy = 2;

    MsgBoxDialog d;
    // Tag 0 is the build-save question; ticked starts from buildSavePolicy, here 1.
    d.load(*ctx, 0);
    EXPECT_EQ(d.message, 147);
    EXPECT_EQ(d.groupMessage, 15);
    EXPECT_EQ(d.radioMessages, (std::array<int, 3>{16, 17, 18}));
    EXPECT_EQ(d.ticked, 1);
    EXPECT_FALSE(d.updateEnabled);
    // Ticking a choice that differs from the stored policy enables Update without storing
    // anything.
    d.tick(2);
    EXPECT_TRUE(d.updateEnabled);
    EXPECT_EQ(ctx->settings.buildSavePolicy, 1);  // only btnUpdate stores it
    // update stores the ticked choice, writes the settings file with a BuildJob entry and disables
    // Update again; setupPolicy is left alone.
    d.update(*ctx);
    EXPECT_EQ(ctx->settings.buildSavePolicy, 2);
    EXPECT_FALSE(d.updateEnabled);
    EXPECT_EQ(ctx->settings.setupPolicy, 2);
    EXPECT_NE(flowtile::testing::readBytes(ctx->settingsPath).find("BuildJob"), std::string::npos);

    // Tag 1 is the set-up question, read from setupPolicy (2).
    d.load(*ctx, 1);
    EXPECT_EQ(d.message, 34);
    EXPECT_EQ(d.radioMessages, (std::array<int, 3>{36, 37, 38}));
    EXPECT_EQ(d.ticked, 2);
    d.tick(0);
    ctx->settingsPath = tmp / "missing/folder/Flowtile.ini";
    // When the settings file can't be written, the new policy still changes in memory and the
    // status shows "Ini:NG".
    d.update(*ctx);
    EXPECT_EQ(ctx->settings.setupPolicy, 0);
    EXPECT_EQ(ctx->mainStatus0, "Ini:NG");
}

TEST_F(Dialogs, QuestionDialogYesActsUnderTheChoiceShown) {
    flowtile::testing::TempFolder tmp;
    ctx->settingsPath = tmp / "Flowtile.ini";
    struct Case {
        int tag;
        int before, ticked;
        bool yes;
        int after;
    } cases[] = {
        {0, 1, 2, true, 2},   // History ticked, Yes without Apply: the history save
        {0, 1, 0, true, 0},   // Overwrite ticked: from now on without asking
        {0, 1, 2, false, 1},  // No: the build is abandoned, the policy stays
        {0, 1, 1, true, 1},   // nothing changed: Yes keeps the policy
        {1, 2, 1, true, 1},   // the set-up question the same way
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "tag " << c.tag << " ticked " << c.ticked);
        // Bound to the policy the tag selects, so the same checks cover both questions.
        int& policy = c.tag == 0 ? ctx->settings.buildSavePolicy : ctx->settings.setupPolicy;
        policy = c.before;
        MsgBoxDialog d;
        d.load(*ctx, c.tag);
        d.tick(c.ticked);
        if (c.yes) d.yes(*ctx);
        EXPECT_EQ(policy, c.after);
        // The file is only checked when Yes actually changed the policy.
        if (!c.yes || c.ticked == c.before) continue;
        // Kept in the settings file like an Apply.
        const std::string key = c.tag == 0 ? "BuildJob=" : "SetupDef=";
        EXPECT_NE(
            flowtile::testing::readBytes(ctx->settingsPath).find(key + std::to_string(policy)),
            std::string::npos);
    }
}

TEST(DialogConstants, VariableListIndicesKeepConnector11At34) {
    context::AppContext ctx;
    struct Case {
        bool dir, hmc;
        int cn11Entry;
    };
    // CN11's list entry moves with the optional items before it: 31 plain, 32 with HMC, 34 with
    // Dir. Its stored number stays 34 in every case.
    const Case cases[] = {{false, false, 31}, {false, true, 32}, {true, false, 34}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cn11Entry);
        ctx.io.useDir = c.dir;
        ctx.io.useHmc = c.hmc;
        const auto operands = varOperandList(ctx);
        ASSERT_GT(operands.size(), static_cast<size_t>(c.cn11Entry));
        EXPECT_EQ(operands[static_cast<size_t>(c.cn11Entry)], "CN11");
        EXPECT_EQ(varStoredFromEntry(ctx.io, c.cn11Entry), 34);
        EXPECT_EQ(varEntryFromStored(ctx.io, 34), c.cn11Entry);
        EXPECT_EQ(varValueList(ctx)[static_cast<size_t>(c.cn11Entry)], "CN11");
        // Entries before the compass block map to themselves.
        EXPECT_EQ(varStoredFromEntry(ctx.io, 30), 30);
        EXPECT_EQ(varEntryFromStored(ctx.io, 30), 30);
        EXPECT_EQ(operands.back(), "CN20");
    }
    ctx.io.useDir = false;
    ctx.io.useHmc = true;
    // With HMC, entry 31 is the HMC direction item and is stored as 31.
    EXPECT_EQ(varOperandList(ctx)[31], "Dir(HMC)");
    EXPECT_EQ(varStoredFromEntry(ctx.io, 31), 31);
    ctx.io.setBoard(false);  // PIC: no CN11, indices unchanged
    EXPECT_EQ(varOperandList(ctx).back(), "Dir(HMC)");
    EXPECT_EQ(varStoredFromEntry(ctx.io, 32), 32);
}

TEST(DialogConstants, NamesSteppersAndBoardSelectors) {
    context::AppContext ctx;
    // Variables 1 to 16 are A to P, and 17 has no name.
    EXPECT_EQ(variableName(1), "A");
    EXPECT_EQ(variableName(16), "P");
    EXPECT_EQ(variableName(17), "");
    // Timer and connector indices count from 0: 3 gives Timer4 and 19 gives CN20.
    EXPECT_EQ(timerName(3), "Timer4");
    EXPECT_EQ(connectorName(19), "CN20");
    EXPECT_EQ(boardButtonCaption(8), "I/O[8]");
    EXPECT_EQ(boardMenuEntry(0), "I/O [0]");
    EXPECT_STREQ(ledName(ctx.io, 5), "Green3-LED");
    ctx.io.setBoard(false);
    EXPECT_STREQ(ledName(ctx.io, 4), "");
    EXPECT_EQ(ledCount(ctx.io), 4);
    EXPECT_EQ(connectorCount(ctx.io), 10);

    // The stepper counts tenths of a second, so 59500 starts at 595; a step of 10 would reach 605
    // but stops at the maximum, 600.
    Stepper t = timeStepper(59500);
    t.step(10);
    EXPECT_EQ(t.position, 600);  // "->>" at 59.5 s stops at 60.0 s
    // The speed bar runs inverted, so speed 50 sits at -50; a step of -100 stops at the -100 end,
    // which reads back as speed 100.
    Stepper s = speedStepper(50);
    EXPECT_EQ(s.position, -50);
    s.step(-100);
    EXPECT_EQ(speedOfPosition(s.position), 100);

    ctx.lang.LangMsg[0][130] = "Var";
    ctx.lang.LangMsg[0][126] = "sec";
    // The list holds the time text, then 16 "Var" entries, then the 10 PIC connectors (the board
    // was switched to PIC above): 1 + 16 + 10 entries.
    const auto list = sensorSourceList(ctx, document::timeEntryText(ctx, 15));
    EXPECT_EQ(list[0], " 1.5 sec");
    EXPECT_EQ(list[1], "Var A");
    EXPECT_EQ(list.size(), 1u + 16u + 10u);
    EXPECT_EQ(list.back(), "CN10");
    EXPECT_EQ(motionSourceList("L:  50%")[16], "P");

    // val3 320000 holds board 3 in the hundred-thousands digit and board 2 in the ten-thousands
    // digit.
    BoardSelectors b = BoardSelectors::fromVal3(300000 + 20000);
    EXPECT_EQ(b.id1, 3);
    EXPECT_EQ(b.id2, 2);
    // Choosing a real first board disables the second selector, and choosing 0 enables it again.
    // Out-of-range board 9 is ignored, so val3 packs 0 and 2 into 20000.
    b.choose(1, 4);
    EXPECT_FALSE(b.enabled2);
    b.choose(1, 0);
    EXPECT_TRUE(b.enabled2);
    b.choose(2, 9);  // no such board: ignored
    EXPECT_EQ(b.toVal3(), 20000);

    ctx.io.name[2] = "Light";
    // An empty comment falls back to the connector's configured name.
    EXPECT_EQ(commentOrConnectorName("", ctx.io, 2), "Light");
    EXPECT_EQ(commentOrConnectorName("mine", ctx.io, 2), "mine");
}

}  // namespace
