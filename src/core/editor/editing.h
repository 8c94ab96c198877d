// The editing operations of a program window: palette clicks, inserting
// commands with their companion rows, editing rows through their dialogs,
// changing conditions, and the editing menu (cut, copy, paste, delete and
// the clipboard commands). Every operation keeps the block structure whole.
#pragma once

#include <array>
#include <string>

#include "core/context/editor_port.h"
#include "core/editor/undo_history.h"
#include "core/model/command.h"
#include "core/context/message_ids.h"

namespace flowtile::context {
struct AppContext;
}  // namespace flowtile::context

namespace flowtile::editor {

// The editing menu items in their order.
enum MenuItem : int { pmCnd = 0, pmCut, pmCopy, pmPaste, pmDel, pmErase, pmCancel };

struct EditMenuState {
    std::array<bool, 7> enabled{};  // indexed by MenuItem
    bool cutChecked = false;
    bool copyChecked = false;
    bool enabledItem(MenuItem i) const { return enabled[static_cast<size_t>(i)]; }
};

// Enable rules of the editing menu for `row` of program `slot` (row may be
// count: the canvas below the last row). Pure: reads the store only.
EditMenuState editMenuState(const context::AppContext& ctx, int slot, int row);

// The dialog family that edits rows of cell kind `cno`; false when the kind
// has no dialog (InfiniteLoop, I/O set-up lines, BlockEnd ...).
bool dialogForCell(int cno, DialogKind& kind);

// State of status panel 1 of a program window.
enum class SavedState { None, Modified, Saved };  // "", "変更", "保存"
SavedState savedState(const context::AppContext& ctx, int slot);

class Editor {
public:
    Editor(context::AppContext& ctx, EditorPort& port);

    context::AppContext& ctx;
    EditorPort& port;
    bool deleteConfirmation = true;  // main window option, default on
    // Every change of a program's rows made here is one step of its history.
    UndoHistory history;

    // ---- palette ------------------------------------------------------------
    // `button` is the Tag-independent identity of the palette button, `tag`
    // its Tag (the statement kind it inserts). A click on the button that is
    // down releases it; any other click makes the clicked button the one down.
    void paletteClick(int button, int tag);
    void releasePalette();
    bool paletteDown() const;
    int selectedTag() const { return selectedTag_; }

    // ---- mouse --------------------------------------------------------------
    void canvasClick(int slot);
    void iconClick(int slot, int row);
    bool captionClick(int slot, int row) { return editRow(slot, row); }

    // ---- operations ---------------------------------------------------------
    // Inserts a command of palette Tag `tag` before `row` (row == count
    // appends) with its companion rows, then runs its dialog. Refused with
    // the placement warning when the rows would not fit. Returns whether the
    // command is in the program afterwards.
    bool insertCommand(int slot, int row, int tag);
    // Runs the dialog of an existing row; true when it was accepted.
    bool editRow(int slot, int row);
    // Condition chooser for an If / ElseIf / While row.
    bool changeCondition(int slot, int row);

    // ---- editing menu ---------------------------------------------------------
    EditMenuState menuState(int slot, int row) const;
    void pmCndClick(int slot, int row) { changeCondition(slot, row); }
    void pmCutClick(int slot, int row);
    void pmCopyClick(int slot, int row);
    bool pmPasteClick(int slot, int row);  // false: refused, nothing changed
    bool pmDelClick(int slot, int row);    // false: not confirmed
    void pmEraseClick(int slot);
    void pmCancelClick(int slot);

    void clearClipboard();
    void highlight(int slot, int row);
    void unhighlight(int slot);

    // Deletes the block of `row` without asking (closes a called
    // sub-program's window for a SubProg row, like every row deletion).
    void deleteBlock(int slot, int row);

    // Status panel 0: "P:%d/%d" of the clicked or inserted row.
    std::string positionText(int slot) const;
    void setPosition(int slot, int row);

    // Marks program `slot` modified (status refresh through the store).
    void markModified(int slot);

private:
    bool placementWarning();
    bool runRowDialog(int slot, int row, DialogKind kind, bool justInserted);
    void applyDefaults(DialogKind kind);
    void takeFields(int slot, int row, DialogKind kind);
    bool runSubProgDialog(int slot, int row);
    void deleteRowsOf(int slot, int first, int last);
    int takeBlock(int slot, int row, bool cutting);
    bool hasCopyMark(int slot) const;

    int selectedTag_ = 0;
    std::array<int, model::kProgramSlots> position_{};
};

}  // namespace flowtile::editor
