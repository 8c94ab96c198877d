/*
 * Implements the program editor's row editing: palette placement, the row dialogs, sub-program
 * calls, cut, copy, paste and delete of whole blocks, and the position panel. Editor keeps the
 * rows in the context's program store and reaches the window only through its port (cursor,
 * dialogs, edit menu, scrolling). Each changing action opens an UndoHistory::Scope on the slot
 * first. It then edits the items, refreshes captions, marks the program modified and notifies the
 * store so the views redraw. The store's shared EditCommand carries a row's values into a dialog
 * and back; they reach the row only when the dialog returns OK.
 */
#include "core/editor/editing.h"

#include <cstdio>

#include "core/context/app_context.h"
#include "core/context/program_window.h"
#include "core/model/command_tables.h"
#include "core/document/captions.h"
#include "core/document/program_loading.h"
#include "core/model/program_file.h"

namespace flowtile::editor {
using namespace flowtile::document;

using namespace model;

// ---- pure rules ---------------------------------------------------------------

EditMenuState editMenuState(const context::AppContext& ctx, int slot, int row) {
    // The first menu entry starts disabled and is enabled only for If, While and ElseIf rows. The
    // fourth entry follows the clipboard, and the rest start enabled.
    EditMenuState m;
    const Program& p = ctx.store.at(slot);
    m.enabled = {false, true, true, !ctx.store.clipboard.empty(), true, true, true};
    // A row outside the program, such as the space below the last row, uses sno 0. That matches no
    // case below, so the defaults stand.
    const int s = (row >= 0 && row < p.count()) ? p.items[static_cast<size_t>(row)].sno : 0;
    auto set = [&](MenuItem i, bool v) { m.enabled[static_cast<size_t>(i)] = v; };
    // End rows cannot be cut, copied or deleted on their own. ElseIf and Else rows cannot be cut
    // or copied, but they can still be deleted.
    if (s == BlockEnd) {
        set(pmCut, false);
        set(pmCopy, false);
        set(pmDel, false);
    } else if (s == If || s == While) {
        set(pmCnd, true);
    } else if (s == ElseIf) {
        set(pmCnd, true);
        set(pmCut, false);
        set(pmCopy, false);
    } else if (s == Else) {
        set(pmCut, false);
        set(pmCopy, false);
    }
    m.cutChecked = p.cutChecked;
    m.copyChecked = p.copyChecked;
    return m;
}

// Maps a cell to the dialog that edits it. It returns false, leaving kind untouched, for cells
// without a dialog. Several cells share a dialog; for example, Wait and Timer both give Timer, and
// Repeat rows use the Repeat dialog.
bool dialogForCell(int cno, DialogKind& kind) {
    if (cno == cell::Repeat)
        kind = DialogKind::Repeat;
    else if (cno == cell::SubProg || cno == cell::Return)
        kind = DialogKind::SubProg;
    else if (cno == cell::Sensor13 || cno == cell::Sensor)
        kind = DialogKind::Sensor;
    else if (cno == cell::Dir)
        kind = DialogKind::Dir;
    else if (isTwoWheelMotor(cno))
        kind = DialogKind::Speed;
    else if (cno == cell::Wait || cno == cell::Timer)
        kind = DialogKind::Timer;
    else if (cno == cell::VarConst || cno == cell::VarSource)
        kind = DialogKind::Var;
    else if (cno == cell::Code)
        kind = DialogKind::Code;
    else if (isLed(cno))
        kind = DialogKind::Led;
    else if (cno == cell::Pwm)
        kind = DialogKind::Pwm;
    else if (cno == cell::Servo)
        kind = DialogKind::Servo;
    else if (cno == cell::Out)
        kind = DialogKind::Out;
    else if (cno == cell::Lcd)
        kind = DialogKind::Lcd;
    else if (cno == cell::ExMotor)
        kind = DialogKind::ExMotor;
    else if (isThreeChannel(cno))
        kind = DialogKind::Motor3ch;
    else
        return false;
    return true;
}

// Modified wins over content. Slot 0 in code style counts its text lines, and every other case
// counts its rows; with neither, the state is None.
SavedState savedState(const context::AppContext& ctx, int slot) {
    const Program& p = ctx.store.at(slot);
    if (p.modified) return SavedState::Modified;
    const bool hasRows = (slot == 0 && ctx.codeStyle()) ? !p.textLines.empty() : p.count() > 0;
    return hasRows ? SavedState::Saved : SavedState::None;
}

// ---- editor -------------------------------------------------------------------

Editor::Editor(context::AppContext& context, EditorPort& editorPort)
    : ctx(context), port(editorPort), history(context, position_) {}

// A slot counts only while it is open in the store.
static bool validSlot(const context::AppContext& ctx, int slot) { return ctx.store.isOpen(slot); }

// A palette click first drops any pending cut or copy. Clicking the pressed button again releases
// it. Any other button becomes the pressed one, and its tag is kept for the next canvas or icon
// click.
void Editor::paletteClick(int button, int tag) {
    if (!ctx.store.clipboard.empty()) clearClipboard();
    EditCommand& ec = ctx.store.editCommand;
    if (ec.paletteButtonDown && ec.selectedPaletteButton == button) {
        ec.paletteButtonDown = false;
        port.setCursor(Cursor::Default);
    } else {
        ec.selectedPaletteButton = button;
        ec.paletteButtonDown = true;
        selectedTag_ = tag;
        port.setCursor(Cursor::Drag);
    }
    port.paletteChanged();
}

void Editor::releasePalette() {
    ctx.store.editCommand.paletteButtonDown = false;
    port.setCursor(Cursor::Default);
    port.paletteChanged();
}

bool Editor::paletteDown() const { return ctx.store.editCommand.paletteButtonDown; }

// Always returns false, so callers can write `return placementWarning();` to warn and fail in one
// step.
bool Editor::placementWarning() {
    ctx.ui->ask(ctx.msg(kMsgPlacementRefused), ctx.msg(kMsgWarningCaption), context::Icon::Warning,
                context::Buttons::Ok);
    return false;
}

// A click below the rows. With the palette pressed, the command is appended at row n if the row
// limit and canAppendTag allow it. Without the palette, a non-empty clipboard opens the edit menu
// at n, so a paste can go at the end.
void Editor::canvasClick(int slot) {
    if (!validSlot(ctx, slot)) return;
    const int n = ctx.store.at(slot).count();
    if (paletteDown()) {
        if (n < kMaxRows && canAppendTag(selectedTag_)) {
            releasePalette();
            port.scrollToRow(slot, n);
            insertCommand(slot, n, selectedTag_);
        } else {
            placementWarning();
        }
    } else if (!ctx.store.clipboard.empty()) {
        port.openEditMenu(slot, n);
    }
}

// The position moves to the clicked row whatever follows. With the palette pressed, canPlace
// decides whether the command goes in above this row. Otherwise the edit menu opens, except on an
// End row while the clipboard is empty.
void Editor::iconClick(int slot, int row) {
    if (!validSlot(ctx, slot)) return;
    const Program& p = ctx.store.at(slot);
    if (row < 0 || row >= p.count()) return;
    setPosition(slot, row);
    if (paletteDown()) {
        if (canPlace(p.items, row, selectedTag_)) {
            releasePalette();
            insertCommand(slot, row, selectedTag_);
        } else {
            placementWarning();
        }
        return;
    }
    if (p.items[static_cast<size_t>(row)].sno != BlockEnd || !ctx.store.clipboard.empty()) {
        port.openEditMenu(slot, row);
    }
}

// Rows an insert of `tag` adds besides the command row itself.
static int companionCount(int tag) {
    // Example: an If adds an Else and an End-If, so inserting one into a program of 10 rows needs
    // room for 13.
    if (tag == If) return 2;
    if (tag == While || tag == For) return 1;
    return 0;
}

bool Editor::insertCommand(int slot, int row, int tag) {
    // The undo scope spans the whole call, from before the checks to the return, including a
    // dialog cancel that deletes the block.
    const UndoHistory::Scope change(history, slot);
    if (!validSlot(ctx, slot)) return false;
    Program& p = ctx.store.at(slot);
    if (row < 0 || row > p.count()) return false;
    // The command and its companions go in together or not at all.
    if (p.count() + 1 + companionCount(tag) > kMaxRows) return placementWarning();

    // The rows are created in order, so the companions sit directly after the command row.
    createRow(p, row, tag);
    if (tag == If) {
        createRow(p, row + 1, Else);
        createRow(p, row + 2, BlockEnd, cell::EndIf);
    } else if (tag == While) {
        createRow(p, row + 1, BlockEnd, cell::EndWhile);
    } else if (tag == For) {
        createRow(p, row + 1, BlockEnd, cell::EndFor);
    }
    EditCommand& ec = ctx.store.editCommand;
    ec.sno = tag;
    ec.cno = 0;
    // IoSetup starts from the standard values; every other tag starts from zero.
    ec.val1 = tag == IoSetup ? kStandardVal1 : 0;
    ec.val2 = tag == IoSetup ? kStandardVal2 : 0;
    ec.val3 = 0;
    ec.cmt.clear();
    // The rows, the position panel and the modified panel show the placed
    // block (with its companions) while its dialog is open.
    ctx.store.notifyRows(slot);
    markModified(slot);
    setPosition(slot, row);

    // If a just-inserted row's dialog is cancelled, its block is deleted again and false is
    // returned.
    bool kept = true;
    DialogKind kind{};
    switch (tag) {
        case If:
        case ElseIf:
        case While:
            kept = changeCondition(slot, row);
            break;
        case For:
            ec.cno = cell::Repeat;
            kept = runRowDialog(slot, row, DialogKind::Repeat, true);
            break;
        case SubProg:
        case Return:
            ec.cno = tag;
            kept = runSubProgDialog(slot, row);
            break;
        default:
            // Else, Continue and Break have no dialog.
            ec.cno = tag;
            // Only tags above IoSetup go to a dialog; the others are kept as placed.
            if (tag > IoSetup && dialogForCell(tag, kind))
                kept = runRowDialog(slot, row, kind, true);
            break;
    }
    // Marked again after the dialog, which may have changed or removed rows.
    markModified(slot);
    return kept;
}

// Loads the row into EditCommand, then runs its dialog as an existing row, so a cancel leaves the
// row unchanged unless its cno is 0. Rows whose cell has no dialog return false without a change.
bool Editor::editRow(int slot, int row) {
    const UndoHistory::Scope change(history, slot);
    if (!validSlot(ctx, slot)) return false;
    Program& p = ctx.store.at(slot);
    if (row < 0 || row >= p.count()) return false;
    setPosition(slot, row);
    const FLOWTILE& rec = p.items[static_cast<size_t>(row)];
    DialogKind kind{};
    if (!dialogForCell(rec.cno, kind)) return false;
    ctx.store.editCommand.loadFrom(rec);
    if (kind == DialogKind::SubProg) return runSubProgDialog(slot, row);
    return runRowDialog(slot, row, kind, false);
}

// A condition chosen again keeps the row's values: the old sensor form and
// the two variable forms count as the kind of their button.
static int conditionFamily(int cno) {
    // Example: a row holding a Sensor13 condition, chosen again as Sensor, keeps its values, and
    // VarSource against VarConst does the same.
    if (cno == cell::Sensor13) return cell::Sensor;
    if (cno == cell::VarSource) return cell::VarConst;
    if (isLed(cno)) return cell::GLedOff;
    return cno;
}

bool Editor::changeCondition(int slot, int row) {
    const UndoHistory::Scope change(history, slot);
    if (!validSlot(ctx, slot)) return false;
    Program& p = ctx.store.at(slot);
    if (row < 0 || row >= p.count()) return false;
    EditCommand& ec = ctx.store.editCommand;
    {
        const FLOWTILE& rec = p.items[static_cast<size_t>(row)];
        ec.sno = rec.sno;
        ec.cno = rec.cno;
    }
    DialogRequest req;
    req.kind = DialogKind::Condition;
    req.slot = slot;
    req.row = row;
    // On cancel, a row whose condition was never set (cno 0, as after an insert) is removed with
    // its block; an existing condition stays.
    if (port.runDialog(req) != kDialogOk) {
        if (p.items[static_cast<size_t>(row)].cno == 0) deleteBlock(slot, row);
        return false;
    }
    FLOWTILE& rec = p.items[static_cast<size_t>(row)];
    const int k = ec.cno;
    // Example: a row holding VarSource, with VarConst chosen, is the same family. The dialog then
    // opens on the row's VarSource form and values, while a different family starts from zero.
    if (rec.cno != 0 && conditionFamily(rec.cno) == conditionFamily(k)) {
        // Same kind again: the dialog opens on the stored form of the row.
        ec.cno = rec.cno;
        ec.val1 = rec.val1;
        ec.val2 = rec.val2;
        ec.val3 = rec.val3;
        ec.cmt = rec.cmt;
    } else {
        ec.val1 = ec.val2 = ec.val3 = 0;
        ec.cmt.clear();
    }
    // An infinite loop has no dialog of its own and is stored at once.
    if (k == cell::InfiniteLoop) {
        rec.cno = cell::InfiniteLoop;
        rec.val1 = ec.val1;
        rec.val2 = ec.val2;
        rec.val3 = ec.val3;
        rec.cmt = ec.cmt;
        refreshCaption(ctx, slot, row);
        markModified(slot);
        ctx.store.notifyRows(slot);
        return true;
    }
    DialogKind kind{};
    const bool conditionDialog = k == cell::Sensor13 || k == cell::Sensor || k == cell::Dir ||
                                 k == cell::Timer || k == cell::VarConst || k == cell::VarSource ||
                                 k == cell::Code || isLed(k) || k == cell::Servo || k == cell::Out;
    // Only the condition kinds listed above have a second dialog. Any other choice removes a fresh
    // row's block, and an existing row stays as it was.
    if (!conditionDialog || !dialogForCell(k, kind)) {
        if (rec.cno == 0) deleteBlock(slot, row);
        return false;
    }
    // A row without a condition yet counts as just inserted, so cancelling this dialog removes its
    // block.
    return runRowDialog(slot, row, kind, rec.cno == 0);
}

// Fills only zero values, and clamps indices outside the board's range. Example: a Timer row with
// val1 0 opens at 1000. A Fwd row with both speeds 0 opens at 50 and 50 with val3 cleared.
void Editor::applyDefaults(DialogKind kind) {
    EditCommand& ec = ctx.store.editCommand;
    switch (kind) {
        case DialogKind::Repeat:
            if (ec.val1 == 0) ec.val1 = 1;
            break;
        case DialogKind::Timer:
            if (ec.val1 == 0) ec.val1 = 1000;
            break;
        case DialogKind::Speed:
            if (ec.cno == Fwd && ec.val1 == 0 && ec.val2 == 0) {
                ec.val1 = ec.val2 = 50;
                ec.val3 = 0;
            }
            break;
        case DialogKind::Motor3ch:
            if (ec.cno == Fwd3ch && ec.val1 == 0 && ec.val2 == 0) ec.val1 = ec.val2 = 5000;
            break;
        case DialogKind::Led:
            if (ec.val1 >= model::ledCount(ctx.io) || ec.val1 < 0) ec.val1 = 0;
            if (ec.val2 > 1 || ec.val2 < 0) ec.val2 = 0;
            break;
        case DialogKind::Out:
            if (ec.val1 >= model::connectorCount(ctx.io) || ec.val1 < 0) ec.val1 = 0;
            if (ec.val2 > 1 || ec.val2 < 0) ec.val2 = 0;
            break;
        default:
            break;
    }
}

// The flags pick which fields a dialog owns. sno is set for kinds that may change the command row
// itself, val2 is kept as it was for Servo, and val3 is taken only for kinds with a third value.
// Repeat clears val2. Kinds not listed, such as Condition and SubProg, change nothing here.
void Editor::takeFields(int slot, int row, DialogKind kind) {
    FLOWTILE& r = ctx.store.at(slot).items[static_cast<size_t>(row)];
    const EditCommand& ec = ctx.store.editCommand;
    bool sno = false, v2 = true, v3 = false;
    switch (kind) {
        case DialogKind::Repeat:
            r.cno = ec.cno;
            r.val1 = ec.val1;
            r.val2 = 0;
            r.cmt = ec.cmt;
            return;
        case DialogKind::Sensor:
        case DialogKind::Var:
            v3 = true;
            break;
        case DialogKind::Dir:
        case DialogKind::Timer:
        case DialogKind::Code:
        case DialogKind::Lcd:
            break;
        case DialogKind::Speed:
        case DialogKind::Pwm:
        case DialogKind::ExMotor:
        case DialogKind::Motor3ch:
            sno = v3 = true;
            break;
        case DialogKind::Led:
        case DialogKind::Out:
            sno = true;
            break;
        case DialogKind::Servo:
            sno = true;
            v2 = false;
            break;
        default:
            return;
    }
    if (sno) r.sno = ec.sno;
    r.cno = ec.cno;
    r.val1 = ec.val1;
    if (v2) r.val2 = ec.val2;
    if (v3) r.val3 = ec.val3;
    r.cmt = ec.cmt;
}

// The defaults go into EditCommand before the dialog shows them. After the dialog the row is
// checked against the count again, since the dialog may have shortened the program.
bool Editor::runRowDialog(int slot, int row, DialogKind kind, bool justInserted) {
    applyDefaults(kind);
    DialogRequest req;
    req.kind = kind;
    req.slot = slot;
    req.row = row;
    const int result = port.runDialog(req);
    Program& p = ctx.store.at(slot);
    if (row >= p.count()) return false;
    if (result != kDialogOk) {
        // A row never accepted goes again with its block; an existing row
        // stays as it was.
        if (justInserted || p.items[static_cast<size_t>(row)].cno == 0) deleteBlock(slot, row);
        return false;
    }
    takeFields(slot, row, kind);
    refreshCaption(ctx, slot, row);
    markModified(slot);
    ctx.store.notifyRows(slot);
    return true;
}

bool Editor::runSubProgDialog(int slot, int row) {
    ProgramStore& store = ctx.store;
    EditCommand& ec = store.editCommand;
    DialogRequest req;
    req.kind = DialogKind::SubProg;
    req.slot = slot;
    req.row = row;
    // The box starts ticked for a call row without a name, which is the case for a newly placed
    // sub-program row.
    req.editTicked = ec.cno == cell::SubProg && ec.cmt.empty();
    const int result = port.runDialog(req);
    Program& p = store.at(slot);
    if (row >= p.count()) return false;
    if (result != kDialogOk) {
        if (p.items[static_cast<size_t>(row)].cno == 0) deleteBlock(slot, row);
        return false;
    }
    FLOWTILE& rec = p.items[static_cast<size_t>(row)];
    rec.cno = ec.cno;
    // A Return row keeps only its comment; its values are cleared.
    if (ec.cno == cell::Return) {
        rec.val1 = rec.val2 = rec.val3 = 0;
        rec.cmt = ec.cmt;
        refreshCaption(ctx, slot, row);
        markModified(slot);
        store.notifyRows(slot);
        return true;
    }
    const std::string name = baseName(ec.cmt);
    bool openIt = req.editTicked;
    // For a new or changed name, the old callee's window is closed, the number for the name is
    // looked up, and the window is opened. An empty name also resets the row's number.
    if (name.empty() || name != rec.cmt) {
        // Only a valid sub-program number other than this slot has a window to close.
        if (!name.empty() && rec.val1 >= 1 && rec.val1 <= kMaxSubProgram && rec.val1 != slot) {
            // Keeping unsaved work of the old sub-program wins over the new
            // name: declining the close leaves the row as it was.
            if (!context::closeProgramWindow(ctx, rec.val1)) return false;
        }
        rec.val1 = 0;
        rec.cmt.clear();
        ec.val1 = store.subProgramNumberForName(name);
        openIt = true;
    }
    // The row is looked up again after the window close above.
    FLOWTILE& after = store.at(slot).items[static_cast<size_t>(row)];
    after.val1 = ec.val1;
    after.val2 = 0;
    after.cmt = name;
    refreshCaption(ctx, slot, row);
    markModified(slot);
    store.notifyRows(slot);

    const int n = after.val1;
    // The callee opens only for a sub-program slot other than this one, so a program never opens
    // itself.
    if (openIt && n >= 1 && n <= kMaxSubProgram && n != slot) {
        const bool existed = store.isOpen(n);
        if (!existed) store.openProgram(n);
        port.showProgramWindow(n);
        // An open window with unsaved changes is shown as it is, not re-read.
        if (!name.empty() && !(existed && store.at(n).modified)) document::readProgram(ctx, n, name);
    }
    return true;
}

// ---- editing menu -------------------------------------------------------------

EditMenuState Editor::menuState(int slot, int row) const { return editMenuState(ctx, slot, row); }

bool Editor::hasCopyMark(int slot) const { return ctx.store.at(slot).copyChecked; }

// Marks the row through the end of its block, as given by blockExtent; the mark list is first
// sized to the row count.
void Editor::highlight(int slot, int row) {
    Program& p = ctx.store.at(slot);
    if (row < 0 || row >= p.count()) return;
    p.highlighted.resize(p.items.size());
    const int last = blockExtent(p.items, row);
    for (int r = row; r <= last; ++r) p.highlighted[static_cast<size_t>(r)] = true;
    ctx.store.notifyRows(slot);
}

void Editor::unhighlight(int slot) {
    Program& p = ctx.store.at(slot);
    p.highlighted.assign(p.items.size(), false);
    ctx.store.notifyRows(slot);
}

// Copy marks also lose their highlight, while cut marks are only cleared, since their rows are
// already gone.
void Editor::clearClipboard() {
    ProgramStore& store = ctx.store;
    for (int s = 0; s < kProgramSlots; ++s) {
        if (!store.isOpen(s)) continue;
        Program& p = store.at(s);
        if (p.copyChecked) {
            p.copyChecked = false;
            unhighlight(s);
        } else if (p.cutChecked) {
            p.cutChecked = false;
        }
    }
    store.clearClipboard();
    port.setCursor(Cursor::Default);
}

// The called slots are gathered first and their windows closed, and only then are the rows
// removed. The program is looked up again after the closes. Rows past the count are skipped.
void Editor::deleteRowsOf(int slot, int first, int last) {
    Program& p = ctx.store.at(slot);
    // Deleting a call row closes the window of the sub-program it calls.
    std::vector<int> calls;
    for (int r = first; r <= last && r < p.count(); ++r) {
        const FLOWTILE& rec = p.items[static_cast<size_t>(r)];
        if (rec.cno == cell::SubProg && rec.val1 >= 1 && rec.val1 <= kMaxSubProgram &&
            rec.val1 != slot) {
            calls.push_back(rec.val1);
        }
    }
    for (int n : calls) context::closeProgramWindow(ctx, n);
    deleteRows(ctx.store.at(slot), first, last);
    ctx.store.notifyRows(slot);
}

void Editor::deleteBlock(int slot, int row) {
    const UndoHistory::Scope change(history, slot);
    Program& p = ctx.store.at(slot);
    if (row < 0 || row >= p.count()) return;
    deleteRowsOf(slot, row, blockExtent(p.items, row));
}

// Copies only sno, cno, the three values and the comment, so any other field of the record starts
// at its default on the clipboard.
static FLOWTILE detached(const FLOWTILE& r) {
    FLOWTILE c;
    c.sno = r.sno;
    c.cno = r.cno;
    c.val1 = r.val1;
    c.val2 = r.val2;
    c.val3 = r.val3;
    c.cmt = r.cmt;
    return c;
}

// Puts the block of `row` on the clipboard for a cut or a copy: the clipboard
// grows while the same kind of take goes on and starts afresh otherwise.
// Returns the block's last row, or -1 when the block is not taken (an end
// row, or the clipboard would pass the row limit).
int Editor::takeBlock(int slot, int row, bool cutting) {
    if (!validSlot(ctx, slot)) return -1;
    Program& p = ctx.store.at(slot);
    if (row < 0 || row >= p.count() || p.items[static_cast<size_t>(row)].sno == BlockEnd) return -1;
    // Example: a cut after a cut in a program marked for cutting appends to the clipboard, but a
    // cut after a copy clears the clipboard first. The size check covers the whole block, or
    // nothing is taken.
    const bool sameKind =
        cutting ? (p.cutChecked && !p.copyChecked) : (p.copyChecked && !p.cutChecked);
    if (!sameKind) clearClipboard();
    const int last = blockExtent(p.items, row);
    if (ctx.store.clipboard.size() + static_cast<size_t>(last - row + 1) > kMaxRows) {
        placementWarning();
        return -1;
    }
    highlight(slot, row);
    for (int r = row; r <= last; ++r) {
        ctx.store.clipboard.push_back(detached(p.items[static_cast<size_t>(r)]));
    }
    return last;
}

// The cut block goes onto the clipboard before its rows are deleted. The cut mark is set
// afterwards, on the program as it stands after the deletion.
void Editor::pmCutClick(int slot, int row) {
    const UndoHistory::Scope change(history, slot);
    const int last = takeBlock(slot, row, true);
    if (last < 0) return;
    deleteRowsOf(slot, row, last);
    markModified(slot);
    Program& after = ctx.store.at(slot);
    after.cutChecked = true;
    after.copyChecked = false;
    port.setCursor(Cursor::MultiDrag);
}

// Copied rows stay in the program, highlighted until the copy mark is cleared.
void Editor::pmCopyClick(int slot, int row) {
    if (takeBlock(slot, row, false) < 0) return;
    Program& p = ctx.store.at(slot);
    p.copyChecked = true;
    p.cutChecked = false;
    port.setCursor(Cursor::MultiDrag);
}

bool Editor::pmPasteClick(int slot, int row) {
    const UndoHistory::Scope change(history, slot);
    if (!validSlot(ctx, slot)) return false;
    ProgramStore& store = ctx.store;
    Program& p = store.at(slot);
    const std::vector<FLOWTILE>& clip = store.clipboard;
    if (clip.empty() || row < 0 || row > p.count()) return false;
    // canPlace checks the clipboard's first row only when pasting above an existing row; a paste
    // at the end is not checked.
    if (row < p.count() && !canPlace(p.items, row, clip.front().sno)) return false;
    // All of the clipboard fits, or nothing is pasted.
    if (p.count() + static_cast<int>(clip.size()) > kMaxRows) return placementWarning();

    port.setCursor(Cursor::HourGlass);
    port.setMainEnabled(false);
    // Every open program loses its cut and copy marks, but the clipboard itself is kept, so the
    // same block can be pasted again.
    for (int s = 0; s < kProgramSlots; ++s) {
        if (!store.isOpen(s)) continue;
        Program& w = store.at(s);
        if (w.copyChecked) {
            w.copyChecked = false;
            unhighlight(s);
        }
        w.cutChecked = false;
    }
    for (size_t i = 0; i < clip.size(); ++i) {
        const FLOWTILE& rec = clip[i];
        const int r = row + static_cast<int>(i);
        store.editCommand.cno = rec.cno;
        createRow(p, r, rec.sno, rec.cno);
        // Structural rows (end, Else, Continue, Break) keep only what createRow gave them; every
        // other row takes the clipboard's values and gets a fresh caption.
        if (rec.sno != BlockEnd && rec.sno != Else && rec.sno != Continue && rec.sno != Break) {
            FLOWTILE& dst = p.items[static_cast<size_t>(r)];
            dst.cno = rec.cno;
            dst.val1 = rec.val1;
            dst.val2 = rec.val2;
            dst.val3 = rec.val3;
            dst.cmt = rec.cmt;
            refreshCaption(ctx, slot, r);
        }
    }
    markModified(slot);
    store.notifyRows(slot);
    port.scrollToRow(slot, row);
    port.setMainEnabled(true);
    port.setCursor(Cursor::MultiDrag);
    return true;
}

bool Editor::pmDelClick(int slot, int row) {
    const UndoHistory::Scope change(history, slot);
    if (!validSlot(ctx, slot)) return false;
    Program& p = ctx.store.at(slot);
    if (row < 0 || row >= p.count() || p.items[static_cast<size_t>(row)].sno == BlockEnd) {
        return false;
    }
    // While the question is open, the block stays highlighted; answering No removes the highlight
    // and keeps the block.
    if (deleteConfirmation) {
        highlight(slot, row);
        const context::Answer a =
            ctx.ui->ask(ctx.msg(kMsgConfirmDelete), ctx.msg(kMsgDeleteCaption),
                        context::Icon::Warning, context::Buttons::YesNo);
        if (a != context::Answer::Yes) {
            unhighlight(slot);
            return false;
        }
    }
    deleteBlock(slot, row);
    markModified(slot);
    return true;
}

// Does nothing when the clipboard is already empty.
void Editor::pmEraseClick(int slot) {
    if (ctx.store.clipboard.empty()) return;
    if (validSlot(ctx, slot)) {
        unhighlight(slot);
        ctx.store.at(slot).copyChecked = false;
    }
    clearClipboard();
}

// Only removes the highlight; the clipboard and its marks stay.
void Editor::pmCancelClick(int slot) {
    if (validSlot(ctx, slot) && hasCopyMark(slot)) unhighlight(slot);
}

// ---- status -------------------------------------------------------------------

std::string Editor::positionText(int slot) const {
    // The position is shown 1-based and capped at the row count. Example: position 5 in a 3-row
    // program shows "P:3/3", and an empty program shows "P:0/0".
    const Program& p = ctx.store.at(slot);
    int shown = position_[static_cast<size_t>(slot)] + 1;
    if (shown > p.count()) shown = p.count();
    char buf[32];
    std::snprintf(buf, sizeof buf, "P:%d/%d", shown, p.count());
    return buf;
}

void Editor::setPosition(int slot, int row) {
    if (slot < 0 || slot >= kProgramSlots) return;
    // Slots out of range are ignored, and a negative row is stored as 0.
    position_[static_cast<size_t>(slot)] = row < 0 ? 0 : row;
    ctx.store.notifyStatus(slot);
}

void Editor::markModified(int slot) { ctx.store.setModified(slot, true); }

}  // namespace flowtile::editor
