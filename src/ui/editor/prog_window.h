// ProgWindow (frmProg0 … frmProgN): the window of one program (Main or Sub-n), a view of
// ctx.store.programs[slot]. It shows the rows on a ProgCanvas with its two
// scroll bars and status bar, or, in the C-Code style, the program text in a
// CodeEditor. Clicks go to the core's editing operations.
#pragma once

#include <QLabel>
#include <QScrollBar>
#include <QWidget>
#include <functional>

namespace flowtile::context {
struct AppContext;
}  // namespace flowtile::context
namespace flowtile::editor {
class Editor;
enum MenuItem : int;
}  // namespace flowtile::editor

namespace flowtile::ui {

class CodeEditor;
class ProgCanvas;

class ProgWindow : public QWidget {
    Q_OBJECT
public:
    ProgWindow(context::AppContext& ctx, editor::Editor& editor, int slot,
               QWidget* parent = nullptr);

    ProgCanvas* canvas() const { return canvas_; }
    CodeEditor* memo() const { return memo_; }
    QScrollBar* verticalBar() const { return vbar_; }
    QLabel* statusPanel(int i) const { return panels_[i]; }

    // Redraw after the rows changed; status panels and window caption.
    void refreshRows();
    void refreshStatus();
    QString captionText() const;

    void scrollTo(int vertical, int horizontal);
    void scrollToRow(int row);
    void setGrid(bool on);
    void setLineNumbers(bool on);

    // The editing menu of a row (row == count: the canvas below the rows).
    void openEditMenu(int row);
    // Screen rectangle of a row's icon (for placing dialogs and menus).
    QRect iconScreenRect(int row) const;

    // C-Code style: the text editor replaces the canvas.
    void setCodeStyle(bool on);
    void loadTextFromCore();
    void syncTextToCore();

    // Undo or redo one step of this program's history; the window shows the
    // rows, selection and scroll position it restored. False: nothing to do.
    bool undoStep();
    bool redoStep();
    // Selects `row` (status panel 0 follows) and scrolls it into view.
    void selectRow(int row);
    // Rows that fit the window's height.
    int visibleRows() const;

    // Row shortcuts: Delete, Ctrl+X, Ctrl+C, Ctrl+V on the selected row.
    void deleteSelected();
    void cutSelected();
    void copySelected();
    void pasteAtSelected();

    // "Undo" / "Redo" in the current language.
    static QString historyItemText(bool redo, int language);

signals:
    void statusRefreshed(int slot);
    // An undo or redo step was applied (it may have restored the I/O set-up).
    void historyStepped(int slot);

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    void afterEdit();
    void afterHistoryStep();
    void moveSelection(int move);
    int selectedRowOrEnd() const;
    // Runs `act` on the selected row when its row menu offers `item`.
    void actOnSelected(editor::MenuItem item, const std::function<void(int)>& act);

    context::AppContext& ctx_;
    editor::Editor& editor_;
    int slot_;
    QWidget* base_;  // pnlBase: canvas and scroll bars
    ProgCanvas* canvas_;
    QScrollBar* vbar_;
    QScrollBar* hbar_;
    CodeEditor* memo_;
    QLabel* panels_[3];
    bool loadingText_ = false;
    bool textDirty_ = false;
};

}  // namespace flowtile::ui
