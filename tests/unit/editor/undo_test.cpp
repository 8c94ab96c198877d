// Undo and redo of a program's rows: every editing operation undone gives
// back the program file byte for byte, redone gives the edited file again;
// the modified flag follows the saved state; the history is bounded, cleared
// on New and Open, and never applied to rows it did not record.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/temp_folder.h"
#include "core/app/file_commands.h"
#include "core/context/program_window.h"
#include "core/document/captions.h"
#include "core/editor/row_keys.h"
#include "core/editor/undo_history.h"
#include "core/model/program_file.h"
#include "editor/editing_fakes.h"

using namespace flowtile;
using namespace flowtile::model;
using editor::DialogKind;
using editor::DialogRequest;
using editor::kDialogCancel;
using editor::kDialogOk;
using editor::UndoHistory;
using flowtile::testing::TempFolder;

namespace {

// Adds a temp folder to the editor fixture. written numbers the snapshot files so that each
// fileForm call writes a fresh file.
class Undo : public ::testing::Test, public flowtile::testing::EditorFixture {
protected:
    TempFolder dir;
    int written = 0;

    // The program's file as the file writer writes it.
    std::string fileForm(int slot = 0) {
        // The fixed caption "Main - [ form ]" keeps the window caption out of every comparison, so
        // two forms differ only through the rows and ctx->io.
        const std::string path = dir / ("form" + std::to_string(++written) + ".Fwt");
        const support::Status ok =
            writeProgramFile(path, programFileLines(prog(slot), ctx->io, "Main - [ form ]"));
        // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(ok) << path;
        return flowtile::testing::readBytes(path);
    }

    // A saved program: If (sensor) / Fwd / Else / Wait / BlockEnd, For 3 with
    // a Stop, a Wait and an LCD row, every row with its caption.
    void savedProgram() {
        rows(0, {{If, cell::Sensor},
                 {Fwd, Fwd},
                 {Else, 0},
                 {Wait, Wait},
                 {BlockEnd, cell::EndIf},
                 {For, cell::Repeat},
                 {Stop, Stop},
                 {BlockEnd, cell::EndFor},
                 {Wait, Wait},
                 {Lcd, Lcd}});
        prog().items[0].val1 = 40;
        prog().items[1].val1 = prog().items[1].val2 = 50;
        prog().items[3].val1 = 1500;
        prog().items[5].val1 = 3;
        prog().items[8].val1 = 200;
        prog().items[8].cmt = "pause";
        prog().items[9].cmt = "hello";
        // Captions are rebuilt after the values are set, so each caption matches its row before
        // any snapshot is taken.
        for (int r = 0; r < prog().count(); ++r) document::refreshCaption(*ctx, 0, r);
        // Marks the slot as saved, so the state before each operation is the unmodified one that
        // undo must return to.
        ctx->store.setModified(0, false);
    }
};

// Dialogs answer OK after `edit` changed the command buffer.
std::function<int(DialogRequest&)> okWith(std::function<void(model::EditCommand&)> edit,
                                          model::EditCommand& ec) {
    // ec is captured by reference, so it must outlive the handler. The edit runs on every dialog
    // the operation opens, and each dialog is answered OK.
    return [edit, &ec](DialogRequest&) {
        edit(ec);
        return kDialogOk;
    };
}

TEST_F(Undo, EveryOperationUndoneAndRedoneGivesTheFileBack) {
    struct Case {
        const char* name;
        std::function<void(Undo&)> run;
    };
    // Each case makes one editing operation on the same saved program. The loop checks that the
    // operation becomes exactly one step, however many rows it touches, as with If and its
    // companions.
    const Case cases[] = {
        {"insert Wait with its dialog",
         [](Undo& t) {
             t.port.onDialog = okWith([](EditCommand& ec) { ec.val1 = 2500; }, t.ec());
             ASSERT_TRUE(t.ed->insertCommand(0, 6, Wait));
         }},
        {"insert If with companions and a sensor condition",
         [](Undo& t) {
             // Only the condition and sensor dialogs change the buffer; any other dialog If opens
             // is confirmed unchanged.
             t.port.onDialog = [&t](DialogRequest& r) {
                 if (r.kind == DialogKind::Condition) t.ec().cno = cell::Sensor;
                 if (r.kind == DialogKind::Sensor) t.ec().val1 = 70;
                 return kDialogOk;
             };
             ASSERT_TRUE(t.ed->insertCommand(0, 2, If));
         }},
        {"insert For appended",
         [](Undo& t) {
             t.port.onDialog = okWith([](EditCommand& ec) { ec.val1 = 9; }, t.ec());
             // Inserting at count() appends after the last row.
             ASSERT_TRUE(t.ed->insertCommand(0, t.prog().count(), For));
         }},
        {"dialog OK on an existing row",
         [](Undo& t) {
             t.port.onDialog = okWith(
                 [](EditCommand& ec) {
                     ec.sno = ec.cno = LSpin;
                     ec.val1 = -30;
                     ec.val2 = 30;
                 },
                 t.ec());
             ASSERT_TRUE(t.ed->editRow(0, 1));
         }},
        {"change condition to a loop forever",
         [](Undo& t) {
             t.port.onDialog = okWith([](EditCommand& ec) { ec.cno = cell::InfiniteLoop; }, t.ec());
             ASSERT_TRUE(t.ed->changeCondition(0, 0));
         }},
        {"cut a block", [](Undo& t) { t.ed->pmCutClick(0, 0); }},
        {"paste a copied block",
         [](Undo& t) {
             t.ed->pmCopyClick(0, 5);
             ASSERT_TRUE(t.ed->pmPasteClick(0, 1));
         }},
        {"delete a block", [](Undo& t) { ASSERT_TRUE(t.ed->pmDelClick(0, 5)); }},
        {"delete an Else alone", [](Undo& t) { ASSERT_TRUE(t.ed->pmDelClick(0, 2)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty program and an empty history, so no step from an earlier
        // case can be undone here.
        prog().clearRows();
        ed->history.clearAll();
        savedProgram();
        // Row 3 is selected before the operation, and undo must select it again whatever the
        // operation moved.
        ed->setPosition(0, 3);
        const std::string before = fileForm();
        c.run(*this);
        const std::string after = fileForm();
        // A case that left the file unchanged would show nothing about undo, so the case stops
        // here.
        ASSERT_NE(after, before);
        EXPECT_TRUE(prog().modified);
        EXPECT_EQ(ed->history.stepCount(0), 1u);

        ASSERT_TRUE(ed->history.undo(0));
        EXPECT_EQ(fileForm(), before);
        EXPECT_FALSE(prog().modified);
        EXPECT_EQ(prog().captions.size(), prog().items.size());
        EXPECT_EQ(ed->history.selectedRow(0), 3);
        EXPECT_FALSE(ed->history.undo(0));

        ASSERT_TRUE(ed->history.redo(0));
        EXPECT_EQ(fileForm(), after);
        EXPECT_TRUE(prog().modified);
        // The single redo is used up as well, leaving the history where the operation left it.
        EXPECT_FALSE(ed->history.redo(0));
    }
}

TEST_F(Undo, OperationsThatChangeNothingLeaveNoStep) {
    savedProgram();
    // Every dialog is cancelled, so the insert and the edit both return false.
    port.onDialog = [](DialogRequest&) { return kDialogCancel; };
    EXPECT_FALSE(ed->insertCommand(0, 0, If));  // chooser cancelled: the rows go again
    EXPECT_FALSE(ed->editRow(0, 3));            // an existing row stays
    ui.answers = {context::Answer::No};
    EXPECT_FALSE(ed->pmDelClick(0, 0));  // not confirmed
    ed->pmCopyClick(0, 0);               // a copy changes no row
    // Cancelled dialogs, a refused confirmation and a copy all leave the history empty.
    EXPECT_EQ(ed->history.stepCount(0), 0u);
    EXPECT_FALSE(ed->history.canUndo(0));
}

TEST_F(Undo, BlockOf500RowsCutAndPastedUndoesAndRedoes) {
    // Wait, While { 498 rows }, Stop ... 1000 rows in all.
    rows(0, {{Wait, Wait}, {While, cell::InfiniteLoop}});
    for (int i = 0; i < 498; ++i) {
        rows(0, {{Fwd, Fwd}});
        // Distinct values and comments make each Fwd row differ, so a row restored to the wrong
        // place changes the file bytes.
        prog().items.back().val1 = i;
        prog().items.back().cmt = "row " + std::to_string(i);
    }
    rows(0, {{BlockEnd, cell::EndWhile}});
    while (prog().count() < 1000) rows(0, {{Stop, Stop}});
    for (int r = 0; r < prog().count(); ++r) document::refreshCaption(*ctx, 0, r);
    ctx->store.setModified(0, false);

    const std::string original = fileForm();
    // Cutting at row 1 removes the While block, from While through BlockEnd, which is 500 rows and
    // leaves 500.
    ed->pmCutClick(0, 1);
    ASSERT_EQ(prog().count(), 500);
    const std::string cut = fileForm();
    // Pasting at row 400 puts the 500 rows back in another place. The count returns to 1000, but
    // the file differs from the original.
    ASSERT_TRUE(ed->pmPasteClick(0, 400));
    ASSERT_EQ(prog().count(), 1000);
    const std::string pasted = fileForm();
    EXPECT_NE(pasted, original);

    ASSERT_TRUE(ed->history.undo(0));
    EXPECT_EQ(fileForm(), cut);
    ASSERT_TRUE(ed->history.undo(0));
    EXPECT_EQ(fileForm(), original);
    // Two undos reach the state marked as saved, so the modified flag clears.
    EXPECT_FALSE(prog().modified);
    ASSERT_TRUE(ed->history.redo(0));
    EXPECT_EQ(fileForm(), cut);
    ASSERT_TRUE(ed->history.redo(0));
    EXPECT_EQ(fileForm(), pasted);
    // A step keeps the rows it changed, not the whole program.
    EXPECT_EQ(ed->history.storedRows(0), 500u + 500u);
}

TEST_F(Undo, SelectionAndScrollComeBackWithTheRows) {
    savedProgram();
    ed->setPosition(0, 8);
    // The scroll offsets are set before the delete, and the undo below expects exactly these
    // values back.
    prog().scrollV = 4;
    prog().scrollH = 1;
    ASSERT_TRUE(ed->pmDelClick(0, 8));
    prog().scrollV = 0;  // the user scrolled away
    ed->setPosition(0, 0);
    ASSERT_TRUE(ed->history.undo(0));
    EXPECT_EQ(ed->history.selectedRow(0), 8);
    // Position text is 1-based: selected row 8 of 10 rows reads "P:9/10".
    EXPECT_EQ(ed->positionText(0), "P:9/10");
    EXPECT_EQ(prog().scrollV, 4);
    EXPECT_EQ(prog().scrollH, 1);
}

class UndoWithFiles : public Undo {
protected:
    std::unique_ptr<app::FileCommands> fc;
    // The user and data folders point into the temp folder, and FileCommands works on the
    // fixture's editor.
    void SetUp() override {
        ctx->userFolder = dir.path();
        ctx->settings.dataFolder = dir.path();
        ctx->settings.setupPolicy = 0;
        ctx->settings.buildSavePolicy = 0;
        fc = std::make_unique<app::FileCommands>(*ed);
    }
    // Edits an existing row through its dialog by setting val1. An ASSERT failing inside only ends
    // this helper, not the test.
    void editWait(int row, int value) {
        port.onDialog = okWith([value](EditCommand& ec) { ec.val1 = value; }, ec());
        ASSERT_TRUE(ed->editRow(0, row));
    }
};

TEST_F(UndoWithFiles, ModifiedFollowsTheSavedState) {
    savedProgram();
    editWait(3, 100);
    editWait(3, 200);
    // The save dialog answers with this path.
    port.saveChoices = {dir / "Robot.Fwt"};
    ASSERT_TRUE(fc->save());
    const std::string saved = flowtile::testing::readBytes(dir / "Robot.Fwt");
    EXPECT_FALSE(prog().modified);

    ASSERT_TRUE(ed->history.undo(0));
    EXPECT_TRUE(prog().modified);  // the file holds the later rows
    EXPECT_EQ(editor::savedState(*ctx, 0), editor::SavedState::Modified);
    ASSERT_TRUE(ed->history.redo(0));
    EXPECT_FALSE(prog().modified);  // back at what was saved
    EXPECT_EQ(editor::savedState(*ctx, 0), editor::SavedState::Saved);

    // A new change after undoing past the save: the saved state is gone.
    ASSERT_TRUE(ed->history.undo(0));
    // The two undos below reach 100 and then the original 1500. Neither equals the saved 200, so
    // both states stay modified.
    editWait(3, 300);
    ASSERT_TRUE(ed->history.undo(0));
    EXPECT_TRUE(prog().modified);
    ASSERT_TRUE(ed->history.undo(0));
    EXPECT_TRUE(prog().modified);
    // Undo and redo do not change the file on disk.
    EXPECT_EQ(flowtile::testing::readBytes(dir / "Robot.Fwt"), saved);
}

TEST_F(UndoWithFiles, NewAndOpenClearTheHistory) {
    savedProgram();
    editWait(3, 100);
    port.saveChoices = {dir / "Robot.Fwt"};
    ASSERT_TRUE(fc->save());
    editWait(3, 200);
    ASSERT_TRUE(ed->history.canUndo(0));
    // New clears the history.
    ASSERT_TRUE(fc->newProgram());
    EXPECT_FALSE(ed->history.canUndo(0));
    EXPECT_EQ(ed->history.stepCount(0), 0u);

    rows(0, {{Wait, Wait}});
    // This edit after New makes sure the history is not empty when Open runs.
    editWait(0, 700);
    ASSERT_TRUE(ed->history.canUndo(0));
    ASSERT_TRUE(fc->openFile(dir / "Robot.Fwt"));
    EXPECT_FALSE(ed->history.canUndo(0));
    // The history starts again at the file read.
    editWait(3, 900);
    // Undoing the first edit after Open returns to the rows as read, with val1 at the saved 100,
    // and that state counts as unmodified.
    ASSERT_TRUE(ed->history.undo(0));
    EXPECT_FALSE(prog().modified);
    EXPECT_EQ(prog().items[3].val1, 100);
}

TEST_F(UndoWithFiles, SubProgramRenamedBySaveAsIsOneStepOfMain) {
    rows(0, {{SubProg, cell::SubProg}});
    prog().items[0].val1 = 1;
    prog().items[0].cmt = "Old";
    document::refreshCaption(*ctx, 0, 0);
    // Main is marked as saved, so the rename is its only change.
    ctx->store.setModified(0, false);
    const std::string before = fileForm(0);
    ctx->store.openProgram(1);
    rows(1, {{Wait, Wait}});
    // Slot 1 has unsaved changes. The save below, given Renamed.Fwt, changes main's SubProg row
    // comment to "Renamed".
    ctx->store.setModified(1, true);

    port.saveChoices = {dir / "Renamed.Fwt"};
    ASSERT_TRUE(fc->save());
    EXPECT_EQ(prog(0).items[0].cmt, "Renamed");
    EXPECT_TRUE(prog(0).modified);
    const std::string after = fileForm(0);

    ASSERT_TRUE(ed->history.undo(0));
    EXPECT_EQ(fileForm(0), before);
    EXPECT_FALSE(prog(0).modified);
    ASSERT_TRUE(ed->history.redo(0));
    EXPECT_EQ(fileForm(0), after);
    EXPECT_TRUE(prog(0).modified);
    EXPECT_FALSE(ed->history.canUndo(1));  // saving is no step of the sub-program
}

TEST_F(UndoWithFiles, SetUpIsOneStepWithTheConfiguration) {
    savedProgram();
    const std::string before = fileForm();
    // Keeps a copy of the configuration to compare with after undo.
    const IoConfig io = ctx->io;
    {
        // The scope records both the rows and the set-up configuration of slot 0. The changes made
        // inside the braces are checked as one step once the scope ends.
        const UndoHistory::Scope change(ed->history, 0, UndoHistory::Tracks::RowsAndSetup);
        // What the set-up dialog does on OK.
        ctx->io.name[0] = "Arm";
        ctx->io.role[1] = RoleOutput;
        ctx->io.encodeSetup();
        fc->setupAccepted();
    }
    EXPECT_TRUE(prog().modified);
    const std::string after = fileForm();
    ASSERT_NE(after, before);

    ASSERT_TRUE(ed->history.undo(0));
    // Undo restores the whole configuration, compared with operator==, as well as the file.
    EXPECT_TRUE(ctx->io == io);
    EXPECT_EQ(fileForm(), before);
    EXPECT_FALSE(prog().modified);
    ASSERT_TRUE(ed->history.redo(0));
    EXPECT_EQ(ctx->io.name[0], "Arm");
    EXPECT_EQ(fileForm(), after);

    // A set-up closed with nothing changed is no step.
    {
        const UndoHistory::Scope change(ed->history, 0, UndoHistory::Tracks::RowsAndSetup);
        // Nothing changes inside this scope, so the step count stays at the one step from above.
        fc->setupAccepted();
    }
    EXPECT_EQ(ed->history.stepCount(0), 1u);
}

TEST_F(Undo, HistoryIsBoundedToTheLatestSteps) {
    rows(0, {{Wait, Wait}});
    // Each dialog raises val1 by one, so the value after k undos shows how many steps came back.
    port.onDialog = [&](DialogRequest&) {
        ++ec().val1;
        return kDialogOk;
    };
    // The test makes 50 more edits than the history keeps.
    const int edits = static_cast<int>(UndoHistory::kMaxSteps) + 50;
    for (int i = 0; i < edits; ++i) ASSERT_TRUE(ed->editRow(0, 0));
    const int last = prog().items[0].val1;
    EXPECT_EQ(ed->history.stepCount(0), UndoHistory::kMaxSteps);
    int undone = 0;
    while (ed->history.undo(0)) ++undone;
    EXPECT_EQ(undone, static_cast<int>(UndoHistory::kMaxSteps));
    // Undoing every kept step leaves val1 kMaxSteps below the last value, not at its starting
    // value.
    EXPECT_EQ(prog().items[0].val1, last - static_cast<int>(UndoHistory::kMaxSteps));
    // The oldest state is gone, so no position is the unmodified one.
    EXPECT_TRUE(prog().modified);
}

TEST_F(Undo, RowsChangedOutsideTheHistoryDropIt) {
    savedProgram();
    ASSERT_TRUE(ed->pmDelClick(0, 8));
    ASSERT_TRUE(ed->history.canUndo(0));
    prog().items[0].val1 = 99;  // e.g. a file read into the window
    // The history notices rows changed without a step and refuses to undo over them. The direct
    // change stays in place.
    EXPECT_FALSE(ed->history.canUndo(0));
    EXPECT_FALSE(ed->history.undo(0));
    EXPECT_EQ(prog().items[0].val1, 99);

    // A sub-program window closed and opened again is another program.
    ctx->store.openProgram(1);
    rows(1, {{Wait, Wait}});
    ASSERT_TRUE(ed->pmDelClick(1, 0));
    // The undo leaves a redo step in slot 1.
    ASSERT_TRUE(ed->history.undo(1));
    ctx->store.setModified(1, false);
    ASSERT_TRUE(context::closeProgramWindow(*ctx, 1));
    ctx->store.openProgram(1);
    rows(1, {{Wait, Wait}});
    // Even though slot 1 is reopened with the same single Wait row the undo returned to, it offers
    // no redo.
    EXPECT_FALSE(ed->history.canRedo(1));
}

TEST_F(Undo, CodeStyleKeepsNoHistory) {
    savedProgram();
    ctx->settings.codeStyle = true;
    // With code style on, deleteBlock records no step.
    ed->deleteBlock(0, 8);
    EXPECT_EQ(ed->history.stepCount(0), 0u);
    EXPECT_FALSE(ed->history.canUndo(0));
}

}  // namespace

namespace {

// The cases call movedRow with 100 rows and a page of 10. With no selection (-1), Down goes to the
// first row and Up to the last. Moves clamp to 0..99, and page moves go 10 rows.
TEST(RowKeys, MovesStayOnTheRowsAndInView) {
    using editor::RowMove;
    struct Case {
        int row;
        RowMove move;
        int expected;
    };
    const Case cases[] = {
        {-1, RowMove::Down, 0},  {-1, RowMove::Up, 99},       {0, RowMove::Up, 0},
        {99, RowMove::Down, 99}, {50, RowMove::First, 0},     {5, RowMove::Last, 99},
        {5, RowMove::PageUp, 0}, {90, RowMove::PageDown, 99}, {40, RowMove::PageDown, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(editor::movedRow(c.row, 100, c.move, 10), c.expected);
    }
    // With no rows, the selection stays at -1.
    EXPECT_EQ(editor::movedRow(-1, 0, RowMove::Down, 10), -1);
    // Scrolling moves only as far as needed and stays in its range.
    EXPECT_EQ(editor::scrollToShow(5, 0, 10, 990), 0);
    EXPECT_EQ(editor::scrollToShow(12, 0, 10, 990), 3);
    EXPECT_EQ(editor::scrollToShow(2, 7, 10, 990), 2);
    EXPECT_EQ(editor::scrollToShow(999, 0, 5, 990), 990);
}

}  // namespace
