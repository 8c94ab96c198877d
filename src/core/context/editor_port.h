// What the program editor and the file commands ask of the desktop shell:
// command dialogs, file dialogs, window showing, scrolling and the cursor.
// The Qt application implements it; tests use a scripted fake. Message boxes
// go through context::UiPort (AppContext::ui).
#pragma once

#include <string>

namespace flowtile::editor {

// One entry per dialog family that edits a row through editCommand.
enum class DialogKind {
    Condition,  // condition chooser of If / ElseIf / While
    Repeat,     // For
    SubProg,    // SubProg and Return rows
    Sensor,     // cell kinds 13, 14
    Dir,        // 15
    Speed,      // two-wheel motor rows 19..28
    Timer,      // Wait, Timer and the timer condition
    Var,        // 31, 32
    Code,       // 33 (the C code dialog)
    Led,        // 34..37
    Pwm,        // 38
    Servo,      // 39
    Out,        // 40
    Lcd,        // 41
    ExMotor,    // 42
    Motor3ch,   // 43..52
};

// Modal results of a command dialog.
constexpr int kDialogOk = 1;
constexpr int kDialogCancel = 2;

struct DialogRequest {
    DialogKind kind = DialogKind::Condition;
    int slot = 0;  // program window the row belongs to (for placement)
    int row = 0;   // the row the dialog is placed next to
    // Sub-program dialog only: the "Edit" box. In: whether it starts ticked
    // (the dialog model decides at load). Out: its state when OK was pressed.
    bool editTicked = false;
};

enum class Cursor { Default, Drag, MultiDrag, HourGlass };

// What a file dialog starts with. `filter` uses the "Text (*.ext)|*.ext|..."
// form; the first filter is selected.
struct FileDialogRequest {
    std::string initialPath;  // file name the dialog starts with (may be empty)
    std::string folder;       // initial folder, ends with '/' (may be empty)
    std::string filter;
    std::string defaultExtension;  // without the dot ("Fwt", "c")
    // Whether a save dialog asks before a chosen existing file is replaced;
    // off when the file written will be another (a history name).
    bool confirmOverwrite = true;
};

class EditorPort {
public:
    virtual ~EditorPort() = default;

    // Places the dialog next to the row and runs it modally. The dialog reads
    // and writes ctx.store.editCommand. Returns kDialogOk or kDialogCancel.
    // A family without a view yet returns kDialogOk so the row keeps the
    // editor's defaults.
    virtual int runDialog(DialogRequest& request) = 0;

    // The file dialogs; the chosen full path, or empty when cancelled.
    virtual std::string chooseOpenFile(const FileDialogRequest& request) = 0;
    virtual std::string chooseSaveFile(const FileDialogRequest& request) = 0;

    // Opens the editing menu of a program window for `row` (row == count for
    // the canvas below the last row). The menu reads Editor::menuState and
    // calls the Editor's menu handlers.
    virtual void openEditMenu(int /*slot*/, int /*row*/) {}

    // Scrolls the program window so that `row` is in the middle.
    virtual void scrollToRow(int /*slot*/, int /*row*/) {}

    // Restores a program window (normal state when minimised) and shows it.
    // Windows are created and destroyed through ProgramStore's observer.
    virtual void showProgramWindow(int /*slot*/) {}

    virtual void setCursor(Cursor /*cursor*/) {}

    // The palette's down button changed (editCommand.selectedPaletteButton,
    // paletteButtonDown).
    virtual void paletteChanged() {}

    // Disables / enables the main window (during a paste).
    virtual void setMainEnabled(bool /*enabled*/) {}
};

// Does nothing: dialogs answer OK, file dialogs are cancelled.
class NullEditorPort : public EditorPort {
public:
    int runDialog(DialogRequest&) override { return kDialogOk; }
    std::string chooseOpenFile(const FileDialogRequest&) override { return {}; }
    std::string chooseSaveFile(const FileDialogRequest&) override { return {}; }
};

}  // namespace flowtile::editor
