// CodeLibraryView (frmCode), "C-Code Library": the controller library's functions, defines
// and variables on three tabs. In the icon style it is the modal dialog of a
// C code row (code box, comment box, OK); in the C-Code style a non-modal,
// always-on-top window that inserts the picked entry into the program text.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <array>
#include <functional>

#include "core/codegen/code_library.h"

namespace flowtile::context {
struct AppContext;
}  // namespace flowtile::context

namespace flowtile::ui {

class ProgWindow;

// Column widths of a library grid ("No.", "Type", "Code", "Value",
// "Comment") for its client width: when the grids are rebuilt, and when the
// window is resized or a tab is shown (Value hidden, except on Defines where
// Code, Value and Comment share the width).
std::array<int, 5> libraryColumnWidths(int width, codegen::LibraryTab tab, bool rebuilt);

class CodeLibraryView : public QDialog {
    Q_OBJECT
public:
    // `textWindow` gives the program window whose text the C-Code style inserts into.
    using TextWindow = std::function<ProgWindow*()>;
    CodeLibraryView(context::AppContext& ctx, QWidget* parent = nullptr,
                    TextWindow textWindow = {});

    codegen::CodeLibraryModel& model() { return model_; }
    bool codeStyle() const { return codeStyle_; }

    // FormShow: the style's controls, the library read anew, the boxes from
    // editCommand (icon style) and the row their code names selected.
    void prepare();
    // Inserts the selected entry (btnCode, double click, Enter in a grid).
    void insertEntry();

    QTabWidget* tabs() const { return tabs_; }
    QTableWidget* grid(codegen::LibraryTab t) const { return grids_[static_cast<size_t>(t)]; }
    QLineEdit* codeBox() const { return edtCode_; }
    QLineEdit* commentBox() const { return edtCmt_; }
    QPushButton* insertButton() const { return btnCode_; }
    QPushButton* clearButton() const { return btnClear_; }
    QPushButton* okButton() const { return btnOk_; }
    QPushButton* cancelButton() const { return btnCancel_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fillGrids();
    void showSelection();
    void fitColumns(bool rebuilt);
    void pullBoxes();

    context::AppContext& ctx_;
    TextWindow textWindow_;
    codegen::CodeLibraryModel model_;
    bool codeStyle_ = false;
    bool filling_ = false;

    QTabWidget* tabs_ = nullptr;
    std::array<QTableWidget*, 3> grids_{};
    QWidget* codeRow_ = nullptr;
    QWidget* commentRow_ = nullptr;
    QPushButton* btnCode_ = nullptr;
    QLineEdit* edtCode_ = nullptr;
    QPushButton* btnClear_ = nullptr;
    QLabel* lblCmt_ = nullptr;
    QLineEdit* edtCmt_ = nullptr;
    QPushButton* btnOk_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
};

// C-Code style: btnCLib shows the library window beside the button, or
// closes it when it is visible. The window belongs to `mainWindow`.
void toggleCodeLibraryWindow(context::AppContext& ctx, QWidget* mainWindow,
                             const QRect& clibButtonOnScreen, CodeLibraryView::TextWindow text);
// Closes the library window (switching back to the Flowtile style).
void closeCodeLibraryWindow(QWidget* mainWindow);
// The library window of `mainWindow`, if it was created.
CodeLibraryView* codeLibraryWindow(QWidget* mainWindow);

}  // namespace flowtile::ui
