/*
 * Drives the block editor through scripted fakes and checks the program rows it leaves behind.
 * Each test gets an Editor bound to a FakeEditorPort, whose onDialog callback stands in for every
 * modal dialog: it reads or changes the shared edit buffer `ec()` and returns OK or Cancel, and
 * the editor then copies fields from that buffer into the row. Most tests place a palette command
 * with `press` followed by a canvas or icon click, or with `insertCommand`. They then compare row
 * kinds (`snos`), indents (`depths`), the clipboard and the message boxes. Every message text in
 * the fixture is "#" plus its number, so a box's text and caption name the messages that were
 * shown.
 */
#include "core/editor/editing.h"

#include <gtest/gtest.h>

#include "core/context/program_window.h"
#include "editor/editing_fakes.h"

using namespace flowtile;
using namespace flowtile::model;
using editor::DialogKind;
using editor::DialogRequest;
using editor::kDialogCancel;
using editor::kDialogOk;
using flowtile::testing::EditorFixture;

namespace {

// Each test gets a fresh context with Main (slot 0) open and an Editor bound to the fake ports.
class Editing : public ::testing::Test, public EditorFixture {};

// Rows: If(0) Fwd(1) Else(0) Fwd(1) BlockEnd(0)
void ifElseProgram(EditorFixture& f) {
    // The If has an Else branch and is closed by a BlockEnd whose cell kind is EndIf.
    f.rows(0, {{If, cell::Sensor}, {Fwd, Fwd}, {Else, 0}, {Fwd, Fwd}, {BlockEnd, cell::EndIf}});
}

// Placing an If adds If, Else and BlockEnd before the condition dialog opens, so the dialog
// already sees all three rows. Cancelling that first dialog of a new row removes all three,
// releases the palette and shows no box.
TEST_F(Editing, IfIntoEmptyProgramCreatesThreeRowsAndCancelRemovesThem) {
    port.onDialog = [&](DialogRequest& r) {
        EXPECT_EQ(r.kind, DialogKind::Condition);
        EXPECT_EQ(ec().sno, If);
        EXPECT_EQ(snos(), (std::vector<int>{If, Else, BlockEnd}));
        EXPECT_EQ(depths(), (std::vector<int>{0, 0, 0}));
        EXPECT_EQ(prog().items[2].cno, cell::EndIf);
        return kDialogCancel;
    };
    press(If);
    ed->canvasClick(0);
    EXPECT_EQ(port.dialogs.size(), 1u);
    EXPECT_EQ(prog().count(), 0);
    EXPECT_FALSE(ed->paletteDown());
    EXPECT_TRUE(ui.boxes.empty());
}

// Choosing InfiniteLoop needs no second dialog for condition details, so exactly one dialog runs.
// The closing BlockEnd takes EndWhile.
TEST_F(Editing, IfWithInfiniteLoopIsStoredWithoutFurtherDialog) {
    rows(0, {{Wait, Wait}});
    port.onDialog = [&](DialogRequest&) {
        ec().cno = cell::InfiniteLoop;
        return kDialogOk;
    };
    // The command goes in before row 0, so the Wait that was there ends up after the new block.
    ASSERT_TRUE(ed->insertCommand(0, 0, While));
    EXPECT_EQ(snos(), (std::vector<int>{While, BlockEnd, Wait}));
    EXPECT_EQ(prog().items[0].cno, cell::InfiniteLoop);
    EXPECT_EQ(prog().items[1].cno, cell::EndWhile);
    EXPECT_EQ(port.dialogs.size(), 1u);
    EXPECT_TRUE(prog().modified);
}

// A new For opens the Repeat dialog with one repetition. On OK the row takes only val1, so the 77
// put into val2 is dropped.
TEST_F(Editing, ForWithCountFive) {
    port.onDialog = [&](DialogRequest& r) {
        EXPECT_EQ(r.kind, DialogKind::Repeat);
        EXPECT_EQ(ec().cno, cell::Repeat);
        EXPECT_EQ(ec().val1, 1);  // a new For starts at one repetition
        ec().val1 = 5;
        ec().val2 = 77;  // the row takes val2 = 0 whatever the buffer says
        return kDialogOk;
    };
    press(For);
    ed->canvasClick(0);
    ASSERT_EQ(prog().count(), 2);
    EXPECT_EQ(prog().items[0].sno, For);
    EXPECT_EQ(prog().items[0].cno, cell::Repeat);
    EXPECT_EQ(prog().items[0].val1, 5);
    EXPECT_EQ(prog().items[0].val2, 0);
    EXPECT_EQ(prog().items[1].sno, BlockEnd);
    EXPECT_EQ(prog().items[1].cno, cell::EndFor);
    // The position reads "P:current/count", 1-based: row 0 of 2 rows gives "P:1/2".
    EXPECT_EQ(ed->positionText(0), "P:1/2");
}

TEST_F(Editing, DialogDefaultsOfNewRows) {
    struct Case {
        int tag;
        DialogKind kind;
        int val1, val2;
    };
    const Case cases[] = {
        {Fwd, DialogKind::Speed, 50, 50},
        {Stop, DialogKind::Speed, 0, 0},
        {Fwd3ch, DialogKind::Motor3ch, 5000, 5000},
        {Wait, DialogKind::Timer, 1000, 0},
        {Timer, DialogKind::Timer, 1000, 0},
        {GLedOn, DialogKind::Led, 0, 0},
        {Out, DialogKind::Out, 0, 0},
        {Var, DialogKind::Var, 0, 0},
    };
    // Each case cancels, and `insertCommand` then returns false and leaves no row, so the same
    // empty program serves every case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        port.dialogs.clear();
        port.onDialog = [&](DialogRequest& r) {
            EXPECT_EQ(r.kind, c.kind);
            EXPECT_EQ(ec().cno, c.tag);
            EXPECT_EQ(ec().val1, c.val1);
            EXPECT_EQ(ec().val2, c.val2);
            return kDialogCancel;
        };
        EXPECT_FALSE(ed->insertCommand(0, 0, c.tag));
        EXPECT_EQ(port.dialogs.size(), 1u);
        EXPECT_EQ(prog().count(), 0);
    }
}

TEST_F(Editing, LedAndOutputOutOfRangeOpenAtTheFirstEntry) {
    // On the PIC board, an LED number of 5 (past 4) opens the dialog at 0,0. Connector 12 (past
    // 10) opens at 0 and keeps val2 1.
    ctx->io.setBoard(false);  // PIC: 4 LEDs, 10 connectors
    rows(0, {{GLedOn, GLedOn}, {Out, Out}});
    prog().items[0].val1 = 5;
    prog().items[0].val2 = 3;
    prog().items[1].val1 = 12;
    prog().items[1].val2 = 1;
    std::vector<std::pair<int, int>> seen;
    port.onDialog = [&](DialogRequest&) {
        seen.emplace_back(ec().val1, ec().val2);
        return kDialogCancel;
    };
    ed->captionClick(0, 0);
    ed->captionClick(0, 1);
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}}));
    // Cancelling the dialog for an existing row leaves the stored row untouched, so val1 stays 12.
    EXPECT_EQ(prog().count(), 2);  // cancelling an existing row keeps it
    EXPECT_EQ(prog().items[1].val1, 12);
}

// On OK, the speed dialog may turn the command into another kind, and the row takes the new sno,
// cno, values and comment.
TEST_F(Editing, FwdBecomesLSpinThroughTheSpeedDialog) {
    port.onDialog = [&](DialogRequest&) {
        ec().sno = ec().cno = LSpin;
        ec().val1 = -30;
        ec().val2 = 30;
        ec().cmt = "turn";
        return kDialogOk;
    };
    ASSERT_TRUE(ed->insertCommand(0, 0, Fwd));
    const FLOWTILE& r = prog().items[0];
    EXPECT_EQ(r.sno, LSpin);
    EXPECT_EQ(r.cno, LSpin);
    EXPECT_EQ(r.val1, -30);
    EXPECT_EQ(r.val2, 30);
    EXPECT_EQ(r.cmt, "turn");

    // Cancelling an edit leaves the row even though the dialog changed sno.
    const FLOWTILE before = prog().items[0];
    // The row is copied back only on OK, so a cancelled dialog undoes even the kind change it made
    // in the buffer.
    port.onDialog = [&](DialogRequest&) {
        ec().sno = ec().cno = Bwd;
        return kDialogCancel;
    };
    EXPECT_FALSE(ed->captionClick(0, 0));
    EXPECT_EQ(prog().items[0], before);
}

TEST_F(Editing, FieldsTakenOnOkFollowTheDialog) {
    // Servo takes sno, cno, val1 and cmt only; Timer keeps the row's sno.
    rows(0, {{Servo, Servo}, {Wait, Wait}});
    prog().items[0].val2 = 11;
    port.onDialog = [&](DialogRequest&) {
        ec().val1 = 30045;
        ec().val2 = 99;
        ec().val3 = 99;
        ec().sno = 99;
        return kDialogOk;
    };
    ASSERT_TRUE(ed->captionClick(0, 0));
    EXPECT_EQ(prog().items[0].sno, 99);
    EXPECT_EQ(prog().items[0].val1, 30045);
    EXPECT_EQ(prog().items[0].val2, 11);
    EXPECT_EQ(prog().items[0].val3, 0);
    ASSERT_TRUE(ed->captionClick(0, 1));
    EXPECT_EQ(prog().items[1].sno, Wait);
    EXPECT_EQ(prog().items[1].val2, 99);
    EXPECT_EQ(prog().items[1].val3, 0);
}

TEST_F(Editing, ChangeConditionKeepsValuesOfTheSameKindOnly) {
    rows(0, {{If, cell::Timer}, {Else, 0}, {BlockEnd, cell::EndIf}});
    prog().items[0].val1 = 2500;
    prog().items[0].val2 = 10001;
    prog().items[0].cmt = "t";
    std::vector<int> seenVal1;
    int chosen = cell::Timer;
    // The first call of the callback answers the condition chooser. Any later call is the details
    // dialog, and it records the val1 it opens with.
    port.onDialog = [&](DialogRequest& r) {
        if (r.kind == DialogKind::Condition) {
            ec().cno = chosen;
        } else {
            seenVal1.push_back(ec().val1);
        }
        return kDialogOk;
    };
    ed->pmCndClick(0, 0);
    chosen = cell::Sensor;
    // Keeping Timer carries val1 2500 into the details dialog. Switching to Sensor starts at 0 and
    // clears the comment.
    ed->pmCndClick(0, 0);
    EXPECT_EQ(seenVal1, (std::vector<int>{2500, 0}));
    EXPECT_EQ(prog().items[0].cno, cell::Sensor);
    EXPECT_EQ(prog().items[0].cmt, "");
    // Cancelling the chooser on an existing row changes nothing.
    port.onDialog = [](DialogRequest&) { return kDialogCancel; };
    ed->pmCndClick(0, 0);
    EXPECT_EQ(prog().count(), 3);
}

TEST_F(Editing, EditMenuRules) {
    ifElseProgram(*this);
    rows(0, {{ElseIf, 0}, {While, 1}, {For, cell::Repeat}});
    using editor::EditMenuState;
    struct Case {
        int row;
        bool cnd, cut, copy, del;
    };
    // Else and ElseIf rows can be deleted but not cut or copied, and a BlockEnd row allows none of
    // these. For has no condition to change. Row 8 is past the end.
    const Case cases[] = {
        {0, true, true, true, true},      // If
        {1, false, true, true, true},     // Fwd
        {2, false, false, false, true},   // Else
        {4, false, false, false, false},  // BlockEnd
        {5, true, false, false, true},    // ElseIf
        {6, true, true, true, true},      // While
        {7, false, true, true, true},     // For: no condition to change
        {8, false, false, false, false},  // below the last row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const EditMenuState m = ed->menuState(0, c.row);
        EXPECT_EQ(m.enabledItem(editor::pmCnd), c.cnd);
        EXPECT_EQ(m.enabledItem(editor::pmCut), c.cut);
        EXPECT_EQ(m.enabledItem(editor::pmCopy), c.copy);
        EXPECT_EQ(m.enabledItem(editor::pmDel), c.del);
        EXPECT_FALSE(m.enabledItem(editor::pmPaste));
    }
    // Paste is enabled as soon as the clipboard holds a row, even on a BlockEnd.
    ctx->store.clipboard.push_back(FLOWTILE{Wait, 0, Wait, 1000, 0, 0, ""});
    EXPECT_TRUE(ed->menuState(0, 4).enabledItem(editor::pmPaste));
}

TEST_F(Editing, ElseIconOpensTheMenuAndDeleteRemovesOnlyTheElse) {
    ifElseProgram(*this);
    // Clicking the Else icon opens the edit menu rather than a dialog.
    ed->iconClick(0, 2);
    ASSERT_EQ(port.menus, (std::vector<std::pair<int, int>>{{0, 2}}));
    // Turning off `deleteConfirmation` skips the yes/no box.
    ed->deleteConfirmation = false;
    ASSERT_TRUE(ed->pmDelClick(0, 2));
    // Only the Else row goes, so the second Fwd becomes part of the If branch at depth 1.
    EXPECT_EQ(snos(), (std::vector<int>{If, Fwd, Fwd, BlockEnd}));
    EXPECT_EQ(depths(), (std::vector<int>{0, 1, 1, 0}));
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(Editing, BlockEndIconOpensTheMenuOnlyWhenPasteIsPossible) {
    ifElseProgram(*this);
    // With an empty clipboard there is nothing a BlockEnd menu could offer, so no menu opens.
    ed->iconClick(0, 4);
    EXPECT_TRUE(port.menus.empty());
    ctx->store.clipboard.push_back(FLOWTILE{Wait, 0, Wait, 1000, 0, 0, ""});
    ed->iconClick(0, 4);
    EXPECT_EQ(port.menus.size(), 1u);
    // A BlockEnd is never cut, copied or deleted alone.
    ed->pmCutClick(0, 4);
    EXPECT_FALSE(ed->pmDelClick(0, 4));
    EXPECT_EQ(prog().count(), 5);
}

TEST_F(Editing, SuccessiveCutsCollectAndPasteInsertsThemAll) {
    // Cutting the While takes its whole three-row block. Each later cut appends to the clipboard.
    // A paste inserts every clipboard row, rebuilds the indents, clears `cutChecked` and keeps the
    // clipboard.
    rows(0, {{While, 1}, {Fwd, Fwd}, {BlockEnd, cell::EndWhile}, {Wait, Wait}, {Stop, Stop}});
    ed->pmCutClick(0, 0);
    EXPECT_EQ(snos(), (std::vector<int>{Wait, Stop}));
    ed->pmCutClick(0, 0);
    EXPECT_EQ(snos(), (std::vector<int>{Stop}));
    std::vector<int> clip;
    for (auto& r : ctx->store.clipboard) clip.push_back(r.sno);
    EXPECT_EQ(clip, (std::vector<int>{While, Fwd, BlockEnd, Wait}));
    EXPECT_TRUE(prog().cutChecked);
    ASSERT_TRUE(ed->pmPasteClick(0, 1));
    EXPECT_EQ(snos(), (std::vector<int>{Stop, While, Fwd, BlockEnd, Wait}));
    EXPECT_EQ(depths(), (std::vector<int>{0, 0, 1, 0, 0}));
    EXPECT_EQ(prog().items[1].cno, 1);
    EXPECT_EQ(prog().items[3].cno, cell::EndWhile);
    EXPECT_FALSE(prog().cutChecked);
    EXPECT_EQ(ctx->store.clipboard.size(), 4u);
}

TEST_F(Editing, CopyInAnotherWindowEndsTheFirstWindowsHighlighting) {
    ctx->store.openProgram(1);
    ctx->store.setCurrent(0);
    rows(0, {{Wait, Wait}, {Fwd, Fwd}});
    rows(1, {{For, cell::Repeat}, {Stop, Stop}, {BlockEnd, cell::EndFor}});
    // A copy highlights the copied rows and marks the window. A copy in another window clears that
    // mark and starts the clipboard afresh with the new block of three rows.
    ed->pmCopyClick(0, 1);
    EXPECT_TRUE(prog(0).highlighted[1]);
    EXPECT_TRUE(prog(0).copyChecked);
    ed->pmCopyClick(1, 0);
    EXPECT_FALSE(prog(0).copyChecked);
    EXPECT_EQ(prog(0).highlighted, (std::vector<bool>{false, false}));
    EXPECT_EQ(prog(1).highlighted, (std::vector<bool>{true, true, true}));
    ASSERT_EQ(ctx->store.clipboard.size(), 3u);
    EXPECT_EQ(ctx->store.clipboard[0].sno, For);
    // A second copy in the same window collects.
    rows(1, {{Wait, Wait}});
    ed->pmCopyClick(1, 3);
    EXPECT_EQ(ctx->store.clipboard.size(), 4u);
    // Cancel ends the highlighting and keeps the clipboard.
    ed->pmCancelClick(1);
    EXPECT_EQ(prog(1).highlighted, (std::vector<bool>(4, false)));
    EXPECT_EQ(ctx->store.clipboard.size(), 4u);
    ed->pmEraseClick(1);
    EXPECT_TRUE(ctx->store.clipboard.empty());
    EXPECT_FALSE(prog(1).copyChecked);
}

TEST_F(Editing, RefusedPasteChangesNothing) {
    ifElseProgram(*this);
    ctx->store.clipboard.push_back(FLOWTILE{Else, 0, 0, 0, 0, 0, ""});
    const Program before = prog();
    // An Else may not go at depth 0 after an If that already has an Else, nor inside a branch. A
    // refused paste changes nothing, not even `modified`, and shows no box.
    EXPECT_FALSE(ed->pmPasteClick(0, 4));  // an Else is above at depth 0
    EXPECT_FALSE(ed->pmPasteClick(0, 1));
    EXPECT_EQ(prog().items, before.items);
    EXPECT_FALSE(prog().modified);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(Editing, PasteAgainAndAgain) {
    rows(0, {{Wait, Wait}, {Stop, Stop}});
    prog().items[0].val1 = 700;
    prog().items[0].cmt = "w";
    // Every paste inserts the copied row again with its val1 and comment. Afterwards no
    // highlighting remains.
    ed->pmCopyClick(0, 0);
    ASSERT_TRUE(ed->pmPasteClick(0, 2));
    ASSERT_TRUE(ed->pmPasteClick(0, 2));
    ASSERT_TRUE(ed->pmPasteClick(0, 0));
    EXPECT_EQ(snos(), (std::vector<int>{Wait, Wait, Stop, Wait, Wait}));
    for (int r : {0, 1, 3, 4}) {
        EXPECT_EQ(prog().items[static_cast<size_t>(r)].val1, 700);
        EXPECT_EQ(prog().items[static_cast<size_t>(r)].cmt, "w");
    }
    EXPECT_EQ(prog().highlighted, std::vector<bool>(5, false));
    EXPECT_FALSE(prog().copyChecked);
    EXPECT_TRUE(prog().modified);
}

TEST_F(Editing, ThousandRowLimitRefusesWithoutLosingRows) {
    // If needs three rows, and 998 + 3 = 1001 is past the limit. The editor warns with message 122
    // under caption 43 and never opens a dialog.
    for (int i = 0; i < 998; ++i) appendRow(prog(), Wait, Wait);
    // If needs three rows: refused at 998.
    press(If);
    ed->canvasClick(0);
    EXPECT_EQ(prog().count(), 998);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "#122");
    EXPECT_EQ(ui.boxes[0].caption, "#43");
    EXPECT_EQ(ui.boxes[0].icon, context::Icon::Warning);
    EXPECT_EQ(ui.boxes[0].buttons, context::Buttons::Ok);
    EXPECT_TRUE(port.dialogs.empty());
    // While needs two: fits exactly.
    port.onDialog = [&](DialogRequest&) {
        ec().cno = cell::InfiniteLoop;
        return kDialogOk;
    };
    // While needs two rows, and 998 + 2 = 1000 fits exactly.
    EXPECT_TRUE(ed->insertCommand(0, 5, While));
    EXPECT_EQ(prog().count(), 1000);
    // Full: a canvas click and an icon click warn, nothing moves.
    press(Wait);
    // At 1000 rows, both the canvas click and the icon click warn, which brings the box count to
    // 3.
    ed->canvasClick(0);
    ed->iconClick(0, 0);
    EXPECT_EQ(ui.boxes.size(), 3u);
    EXPECT_EQ(prog().count(), 1000);
    // Paste of two rows into 999 rows is refused whole.
    ed->releasePalette();
    ed->deleteConfirmation = false;
    ed->pmDelClick(0, 999);
    ctx->store.clipboard = {FLOWTILE{Wait, 0, Wait, 0, 0, 0, ""},
                            FLOWTILE{Stop, 0, Stop, 0, 0, 0, ""}};
    const auto before = prog().items;
    EXPECT_FALSE(ed->pmPasteClick(0, 0));
    EXPECT_EQ(prog().items, before);
    EXPECT_EQ(ui.boxes.back().text, "#122");
}

TEST_F(Editing, DeleteConfirmation) {
    ifElseProgram(*this);
    // Answering No to the box (message 123, caption 44) keeps all rows and clears the
    // highlighting. Answering Yes on the If removes its whole five-row block.
    ui.answers = {context::Answer::No};
    EXPECT_FALSE(ed->pmDelClick(0, 0));
    EXPECT_EQ(prog().count(), 5);
    EXPECT_EQ(prog().highlighted, std::vector<bool>(5, false));
    EXPECT_FALSE(prog().modified);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "#123");
    EXPECT_EQ(ui.boxes[0].caption, "#44");
    EXPECT_EQ(ui.boxes[0].buttons, context::Buttons::YesNo);
    EXPECT_EQ(ui.boxes[0].icon, context::Icon::Warning);
    ui.answers = {context::Answer::Yes};
    EXPECT_TRUE(ed->pmDelClick(0, 0));
    EXPECT_EQ(prog().count(), 0);
    EXPECT_TRUE(prog().modified);
}

TEST_F(Editing, PaletteClicksToggleAndEmptyTheClipboard) {
    ctx->store.clipboard.push_back(FLOWTILE{Wait, 0, Wait, 0, 0, 0, ""});
    // A palette click empties the clipboard. A second click on the same button releases the
    // palette, while a different button moves the selection to itself.
    ed->paletteClick(101, Wait);
    EXPECT_TRUE(ctx->store.clipboard.empty());
    EXPECT_TRUE(ed->paletteDown());
    EXPECT_EQ(port.cursor, editor::Cursor::Drag);
    ed->paletteClick(102, Fwd);
    EXPECT_TRUE(ed->paletteDown());
    EXPECT_EQ(ed->selectedTag(), Fwd);
    ed->paletteClick(102, Fwd);
    EXPECT_FALSE(ed->paletteDown());
    EXPECT_EQ(port.cursor, editor::Cursor::Default);
}

TEST_F(Editing, PlacementRefusedOnIconClick) {
    rows(0, {{Wait, Wait}});
    // An Else cannot stand after a plain row. The placement is refused with a box and the palette
    // stays down.
    press(Else);
    ed->iconClick(0, 0);
    EXPECT_EQ(prog().count(), 1);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ed->paletteDown());
    press(Continue);
    ed->canvasClick(0);  // never appended
    EXPECT_EQ(ui.boxes.size(), 2u);
}

TEST_F(Editing, SubProgRowsGetNumbersAndOpenTheirWindows) {
    // Number 1 is already taken, so the new call gets 2. A new call starts ticked, so window slot
    // 2 opens and is shown.
    rows(0, {{SubProg, cell::SubProg}});
    prog().items[0].val1 = 1;
    prog().items[0].cmt = "Arm";
    // The folder does not exist, so opening the named sub-program fails, and its status text
    // begins with "Can't Open".
    ctx->userFolder = "/nonexistent-folder/";
    port.onDialog = [&](DialogRequest& r) {
        EXPECT_EQ(r.kind, DialogKind::SubProg);
        EXPECT_TRUE(r.editTicked);  // a new call starts ticked
        ec().cmt.clear();
        return kDialogOk;
    };
    ASSERT_TRUE(ed->insertCommand(0, 1, SubProg));
    EXPECT_EQ(prog().items[1].cno, cell::SubProg);
    EXPECT_EQ(prog().items[1].val1, 2);
    EXPECT_TRUE(ctx->store.isOpen(2));
    EXPECT_EQ(port.shown, (std::vector<int>{2}));

    // A new name closes the window the row called so far and gets a number.
    ctx->store.setCurrent(0);
    // The folder and extension are cut from "/x/Grip.Fwt", leaving "Grip". The call keeps number
    // 2, and its window opens again for the new name.
    port.onDialog = [&](DialogRequest& r) {
        r.editTicked = false;
        ec().cmt = "/x/Grip.Fwt";
        return kDialogOk;
    };
    ASSERT_TRUE(ed->captionClick(0, 1));
    EXPECT_EQ(prog().items[1].cmt, "Grip");
    EXPECT_EQ(prog().items[1].val1, 2);
    EXPECT_TRUE(ctx->store.isOpen(2));  // opened again for the new name
    EXPECT_EQ(prog(2).statusText.rfind("Can't Open", 0), 0u);

    // Deleting the call row closes its sub-program's window.
    ed->deleteConfirmation = false;
    ctx->store.setCurrent(0);
    // Deleting the call row closes the window of the sub-program it calls.
    ed->pmDelClick(0, 1);
    EXPECT_FALSE(ctx->store.isOpen(2));
}

TEST_F(Editing, CancelledReturnDialogRemovesTheNewRow) {
    ctx->store.openProgram(3);
    port.onDialog = [](DialogRequest&) { return kDialogCancel; };
    // Cancelling the Return dialog removes the newly placed row. On OK the row takes the comment
    // from the buffer.
    EXPECT_FALSE(ed->insertCommand(3, 0, Return));
    EXPECT_EQ(prog(3).count(), 0);
    port.onDialog = [&](DialogRequest&) {
        ec().cmt = "back";
        return kDialogOk;
    };
    EXPECT_TRUE(ed->insertCommand(3, 0, Return));
    EXPECT_EQ(prog(3).items[0].cno, cell::Return);
    EXPECT_EQ(prog(3).items[0].cmt, "back");
}

TEST_F(Editing, CloseProgramWindowAsksAboutUnsavedChanges) {
    ctx->store.openProgram(4);
    ctx->store.setModified(4, true);
    // A modified window asks message 189 with a question icon, and No keeps it open. The next call
    // has no scripted answer, so the fake answers Yes and the window closes. A slot that is
    // already closed counts as closed, and Main (slot 0) never closes.
    ui.answers = {context::Answer::No};
    EXPECT_FALSE(context::closeProgramWindow(*ctx, 4));
    EXPECT_TRUE(ctx->store.isOpen(4));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "#189");
    EXPECT_EQ(ui.boxes[0].icon, context::Icon::Question);
    EXPECT_TRUE(context::closeProgramWindow(*ctx, 4));
    EXPECT_FALSE(ctx->store.isOpen(4));
    EXPECT_TRUE(context::closeProgramWindow(*ctx, 4));   // already gone
    EXPECT_FALSE(context::closeProgramWindow(*ctx, 0));  // Main is never closed
}

TEST_F(Editing, PositionAndSavedState) {
    // An empty program has no saved state. Rows appended directly by the fixture count as Saved,
    // and deletes through the editor make it Modified.
    EXPECT_EQ(editor::savedState(*ctx, 0), editor::SavedState::None);
    rows(0, {{Wait, Wait}, {Stop, Stop}, {Fwd, Fwd}});
    // The icon click selects row 1, so the position shows "P:2/3". After two deletes the selection
    // ends at "P:1/1".
    ed->iconClick(0, 1);
    EXPECT_EQ(ed->positionText(0), "P:2/3");
    EXPECT_EQ(editor::savedState(*ctx, 0), editor::SavedState::Saved);
    ed->deleteConfirmation = false;
    ed->pmDelClick(0, 2);
    ed->pmDelClick(0, 1);
    EXPECT_EQ(ed->positionText(0), "P:1/1");
    EXPECT_EQ(editor::savedState(*ctx, 0), editor::SavedState::Modified);
}

}  // namespace
