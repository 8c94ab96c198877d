/*
 * Hosts one program slot in two exchangeable views: a row canvas with its scroll bars inside
 * base_, and a CodeEditor for the code style, above a status bar of three panels. Canvas clicks,
 * keys and menu choices go to editor_ after slot_ is made the store's current program. Most of
 * them end in afterEdit, which repaints the rows, refreshes the status panels and the title, and
 * gives the canvas back the focus. Scroll positions are written into the program as the bars move,
 * and refreshRows reads them back. Typed code reaches the program's textLines through
 * syncTextToCore, and loadTextFromCore fills the editor back from them.
 */
#include "ui/editor/prog_window.h"

#include <QGridLayout>
#include <QMenu>
#include <QStatusBar>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

#include "core/context/app_context.h"
#include "core/context/own_texts.h"
#include "core/editor/editing.h"
#include "core/editor/row_keys.h"
#include "ui/common/qt_text.h"
#include "ui/editor/code_editor.h"
#include "ui/editor/prog_canvas.h"
#include "ui/editor/row_geometry.h"

namespace flowtile::ui {

ProgWindow::ProgWindow(context::AppContext& ctx, editor::Editor& editor, int slot, QWidget* parent)
    : QWidget(parent), ctx_(ctx), editor_(editor), slot_(slot) {
    // The slot number makes each window's name unique, e.g. frmProg2 for slot 2.
    setObjectName(QStringLiteral("frmProg%1").arg(slot));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    base_ = new QWidget(this);
    base_->setObjectName(QStringLiteral("pnlBase"));
    auto* grid = new QGridLayout(base_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    canvas_ = new ProgCanvas(ctx, slot, base_);
    vbar_ = new QScrollBar(Qt::Vertical, base_);
    vbar_->setObjectName(QStringLiteral("scrVerBar"));
    // Bar values are the scroll positions that canvasTop and canvasLeft turn into offsets; a
    // vertical page is 10 and a horizontal one is 1.
    vbar_->setRange(0, kMaxVerticalPosition);
    vbar_->setPageStep(10);
    hbar_ = new QScrollBar(Qt::Horizontal, base_);
    hbar_->setObjectName(QStringLiteral("scrHorBar"));
    hbar_->setRange(0, kMaxHorizontalPosition);
    hbar_->setPageStep(1);
    // Canvas at the top left, the vertical bar to its right, the horizontal bar below it.
    grid->addWidget(canvas_, 0, 0);
    grid->addWidget(vbar_, 0, 1);
    grid->addWidget(hbar_, 1, 0);
    // Both views get stretch 1; setCodeStyle shows exactly one of them.
    outer->addWidget(base_, 1);

    memo_ = new CodeEditor(this);
    memo_->setObjectName(QStringLiteral("memoCode"));
    memo_->setTabWidthBlanks(ctx.settings.tabSpaces);
    memo_->hide();
    outer->addWidget(memo_, 1);

    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("sBar"));
    bar->setSizeGripEnabled(false);
    const int widths[3] = {80, 50, 50};
    for (int i = 0; i < 3; ++i) {
        panels_[i] = new QLabel(bar);
        panels_[i]->setMinimumWidth(widths[i]);
        panels_[i]->setTextInteractionFlags(Qt::NoTextInteraction);
        // Panel 0 holds the caret or row position, panel 1 the saved state and panel 2 the status
        // text, which takes the spare width.
        bar->addWidget(panels_[i], i == 2 ? 1 : 0);
    }
    outer->addWidget(bar);

    connect(vbar_, &QScrollBar::valueChanged, this, [this](int v) {
        // setScroll takes both positions, so the other bar's value is read here. The value is also
        // kept in the program, where refreshRows and the constructor read it back.
        canvas_->setScroll(v, hbar_->value());
        ctx_.store.at(slot_).scrollV = v;
    });
    connect(hbar_, &QScrollBar::valueChanged, this, [this](int h) {
        canvas_->setScroll(vbar_->value(), h);
        ctx_.store.at(slot_).scrollH = h;
    });
    connect(canvas_, &ProgCanvas::canvasClicked, this, [this] {
        // Making this slot current first lets editor_ work on the clicked program.
        ctx_.store.setCurrent(slot_);
        editor_.canvasClick(slot_);
        afterEdit();
    });
    connect(canvas_, &ProgCanvas::iconClicked, this, [this](int row) {
        ctx_.store.setCurrent(slot_);
        editor_.iconClick(slot_, row);
        afterEdit();
    });
    connect(canvas_, &ProgCanvas::captionClicked, this, [this](int row) {
        ctx_.store.setCurrent(slot_);
        // A caption click also moves the editor's position to the row, as Enter does below.
        editor_.setPosition(slot_, row);
        editor_.captionClick(slot_, row);
        afterEdit();
    });
    // Typed text reaches the program's lines shortly after the last key, and
    // at once before any file command (syncTextToCore).
    auto* syncTimer = new QTimer(this);
    // Single shot and restarted on each change, so the copy runs 300 ms after the last key.
    syncTimer->setSingleShot(true);
    syncTimer->setInterval(300);
    connect(syncTimer, &QTimer::timeout, this, &ProgWindow::syncTextToCore);
    connect(memo_, &QPlainTextEdit::textChanged, this, [this, syncTimer] {
        // Text set by loadTextFromCore or setCodeStyle is not typing and marks nothing.
        if (loadingText_) return;
        textDirty_ = true;
        syncTimer->start();
        // setModified is called only on the first change to an unmodified program.
        if (!ctx_.store.at(slot_).modified) ctx_.store.setModified(slot_, true);
    });
    connect(memo_, &CodeEditor::caretMoved, this,
            [this](const QString& t) { panels_[0]->setText(t); });

    connect(canvas_, &ProgCanvas::menuRequested, this, [this](int row) {
        // The same editing menu as a click on the row's icon, whatever the palette.
        ctx_.store.setCurrent(slot_);
        editor_.setPosition(slot_, row);
        // afterEdit runs even when no menu is offered, since setPosition has already moved the
        // row.
        if (editor::rowMenuOffered(ctx_, slot_, row)) openEditMenu(row);
        afterEdit();
    });
    connect(canvas_, &ProgCanvas::moveKey, this, &ProgWindow::moveSelection);
    connect(canvas_, &ProgCanvas::enterKey, this, [this] {
        const int row = canvas_->selectedRow();
        // Enter acts only on a selected row that still exists.
        if (row < 0 || row >= ctx_.store.at(slot_).count()) return;
        ctx_.store.setCurrent(slot_);
        editor_.setPosition(slot_, row);
        editor_.captionClick(slot_, row);
        afterEdit();
    });
    connect(canvas_, &ProgCanvas::deleteKey, this, &ProgWindow::deleteSelected);
    connect(canvas_, &ProgCanvas::cutKey, this, &ProgWindow::cutSelected);
    connect(canvas_, &ProgCanvas::copyKey, this, &ProgWindow::copySelected);
    connect(canvas_, &ProgCanvas::pasteKey, this, &ProgWindow::pasteAtSelected);

    const model::Program& p = ctx_.store.at(slot_);
    // Restores the stored scroll. scrollTo updates the canvas even when the values equal the bars'
    // defaults, and refreshStatus fills the panels and titles.
    scrollTo(p.scrollV, p.scrollH);
    refreshStatus();
}

QString ProgWindow::captionText() const {
    const model::Program& p = ctx_.store.at(slot_);
    // A program with no saved state shows the slot's "New" caption unless the code style is on; so
    // does a program with an empty caption.
    if (editor::savedState(ctx_, slot_) == editor::SavedState::None && !ctx_.codeStyle()) {
        return fromCp(model::windowCaption(slot_, "New"));
    }
    return fromCp(p.caption.empty() ? model::windowCaption(slot_, "New") : p.caption);
}

void ProgWindow::refreshRows() {
    const model::Program& p = ctx_.store.at(slot_);
    // The bars move only when the program's stored scroll differs from them, e.g. after the editor
    // scrolled to another row.
    if (vbar_->value() != p.scrollV || hbar_->value() != p.scrollH) scrollTo(p.scrollV, p.scrollH);
    // A selection past the end, e.g. after rows were deleted, is dropped.
    if (canvas_->selectedRow() >= p.count()) canvas_->setSelectedRow(-1);
    canvas_->update();
}

void ProgWindow::refreshStatus() {
    const model::Program& p = ctx_.store.at(slot_);
    const editor::SavedState state = editor::savedState(ctx_, slot_);
    if (state == editor::SavedState::None && !ctx_.codeStyle()) {
        panels_[0]->clear();
        panels_[1]->clear();
        // An open error stays readable even on an empty program.
        const bool error = p.statusText.rfind("Can't", 0) == 0;
        panels_[2]->setText(error ? fromPath(p.statusText) : QString());
    } else {
        // The code editor's caret is shown only for slot 0 in the code style; in every other case
        // the panel shows the editor's row position.
        panels_[0]->setText(ctx_.codeStyle() && slot_ == 0
                                ? memo_->caretText()
                                : QString::fromStdString(editor_.positionText(slot_)));
        const int language = ctx_.language();
        panels_[1]->setText(
            state == editor::SavedState::Modified
                ? fromCp(context::ownText(context::OwnText::ProgramModified, language))
            : state == editor::SavedState::Saved
                ? fromCp(context::ownText(context::OwnText::ProgramSaved, language))
                : QString());
        panels_[2]->setText(fromPath(p.statusText));
    }
    setWindowTitle(captionText());
    // The parent widget gets the same title as this one.
    if (parentWidget()) parentWidget()->setWindowTitle(captionText());
    emit statusRefreshed(slot_);
}

void ProgWindow::scrollTo(int vertical, int horizontal) {
    vbar_->setValue(vertical);
    // setValue clamps to the range and emits nothing when the value is unchanged, so the clamped
    // values are read back and the canvas is set directly.
    hbar_->setValue(horizontal);
    canvas_->setScroll(vbar_->value(), hbar_->value());
}

void ProgWindow::scrollToRow(int row) {
    // Uses the height of base_, which holds the canvas, as the view height.
    vbar_->setValue(scrollPositionForRow(row, base_->height()));
}

void ProgWindow::setGrid(bool on) { canvas_->setGrid(on); }
void ProgWindow::setLineNumbers(bool on) { canvas_->setLineNumbers(on); }

void ProgWindow::wheelEvent(QWheelEvent* event) {
    // One row (or column) per notch: the horizontal bar when it holds the
    // focus, otherwise the vertical bar, which normally has it.
    const int steps = event->angleDelta().y() / 120;
    // A notch is 120 units. Finer deltas under a notch truncate to 0 and go to QWidget, as do all
    // wheel events while the canvas view is hidden. One notch down (-120) adds 1 to the bar.
    if (steps == 0 || !base_->isVisible()) {
        QWidget::wheelEvent(event);
        return;
    }
    QScrollBar* bar = hbar_->hasFocus() ? hbar_ : vbar_;
    bar->setValue(bar->value() - steps);
    event->accept();
}

QRect ProgWindow::iconScreenRect(int row) const {
    const model::Program& p = ctx_.store.at(slot_);
    // A row out of range places the rect below the last row, at depth 0.
    QPoint canvasPoint(0, kRowPitch * p.count());
    int depth = 0;
    if (row >= 0 && row < p.count()) depth = p.items[static_cast<size_t>(row)].indent;
    if (row >= 0 && row < p.count()) canvasPoint = iconRect(row, depth).topLeft();
    const QPoint topLeft = canvas_->mapToGlobal(canvas_->toWidget(canvasPoint));
    return QRect(topLeft, QSize(kIconWidth, kIconHeight));
}

void ProgWindow::openEditMenu(int row) {
    using editor::MenuItem;
    const editor::EditMenuState state = editor_.menuState(slot_, row);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("ppEditMenu"));
    struct Entry {
        MenuItem item;
        const char* name;
    };
    const Entry entries[] = {{editor::pmCnd, "pmCnd"},      {editor::pmCut, "pmCut"},
                             {editor::pmCopy, "pmCopy"},    {editor::pmPaste, "pmPaste"},
                             {editor::pmDel, "pmDel"},      {editor::pmErase, "pmErase"},
                             {editor::pmCancel, "pmCancel"}};
    // chosen is indexed by each item's MenuItem value; slots 7 and 8 hold Undo and Redo.
    QAction* chosen[9] = {};
    for (const Entry& e : entries) {
        // Separators set off the first item, the group from pmCut to pmDel, and pmErase with
        // pmCancel.
        if (e.item == editor::pmCut || e.item == editor::pmErase) menu.addSeparator();
        QAction* a = menu.addAction(fromCp(ctx_.msg(flowtile::kMsgMenuFirst + e.item)));
        a->setObjectName(QString::fromLatin1(e.name));
        a->setEnabled(state.enabledItem(e.item));
        // Cut and Copy show a check mark while they are the last clipboard
        // operation of this window.
        const bool checked = (e.item == editor::pmCut && state.cutChecked) ||
                             (e.item == editor::pmCopy && state.copyChecked);
        // Only a checked item is made checkable, so the others show no check box.
        a->setCheckable(checked);
        a->setChecked(checked);
        chosen[e.item] = a;
    }
    // Undo and Redo of this program's history follow the editing items.
    menu.addSeparator();
    for (int i = 0; i < 2; ++i) {
        const bool redo = i == 1;
        QAction* a = menu.addAction(historyItemText(redo, ctx_.language()));
        a->setObjectName(redo ? QStringLiteral("pmRedo") : QStringLiteral("pmUndo"));
        a->setEnabled(redo ? editor_.history.canRedo(slot_) : editor_.history.canUndo(slot_));
        chosen[7 + i] = a;
    }
    const QRect icon = iconScreenRect(row);
    // The menu opens at the icon's bottom-right corner.
    QAction* a = menu.exec(icon.topLeft() + QPoint(kIconWidth, kIconHeight));
    // A dismissed menu changes nothing and skips afterEdit.
    if (!a) return;
    if (a == chosen[7]) {
        // Undo and Redo refresh through afterHistoryStep instead of afterEdit.
        undoStep();
        return;
    }
    if (a == chosen[8]) {
        redoStep();
        return;
    }
    if (a == chosen[editor::pmCnd])
        editor_.pmCndClick(slot_, row);
    else if (a == chosen[editor::pmCut])
        editor_.pmCutClick(slot_, row);
    else if (a == chosen[editor::pmCopy])
        editor_.pmCopyClick(slot_, row);
    else if (a == chosen[editor::pmPaste])
        editor_.pmPasteClick(slot_, row);
    else if (a == chosen[editor::pmDel])
        editor_.pmDelClick(slot_, row);
    else if (a == chosen[editor::pmErase])
        editor_.pmEraseClick(slot_);
    else if (a == chosen[editor::pmCancel])
        editor_.pmCancelClick(slot_);
    afterEdit();
}

int ProgWindow::selectedRowOrEnd() const {
    const int row = canvas_->selectedRow();
    const int count = ctx_.store.at(slot_).count();
    // A missing or stale selection gives count, the place after the last row: with 5 rows and
    // nothing selected, 5.
    return row >= 0 && row < count ? row : count;
}

void ProgWindow::actOnSelected(editor::MenuItem item, const std::function<void(int)>& act) {
    const int row = canvas_->selectedRow();
    // The same enabled test as the menu, so a key never does what the menu would grey out; nothing
    // happens without a selection.
    if (row < 0 || !editor_.menuState(slot_, row).enabledItem(item)) return;
    act(row);
    afterEdit();
}

void ProgWindow::deleteSelected() {
    actOnSelected(editor::pmDel, [this](int row) { editor_.pmDelClick(slot_, row); });
}

void ProgWindow::cutSelected() {
    actOnSelected(editor::pmCut, [this](int row) { editor_.pmCutClick(slot_, row); });
}

void ProgWindow::copySelected() {
    actOnSelected(editor::pmCopy, [this](int row) { editor_.pmCopyClick(slot_, row); });
}

void ProgWindow::pasteAtSelected() {
    const int row = selectedRowOrEnd();
    // Paste works without a selection too, at the end of the program.
    if (!editor_.menuState(slot_, row).enabledItem(editor::pmPaste)) return;
    editor_.pmPasteClick(slot_, row);
    afterEdit();
}

QString ProgWindow::historyItemText(bool redo, int language) {
    // Language 1 gets English labels and every other value the Japanese ones; & marks the access
    // key.
    if (language == 1) return redo ? QStringLiteral("&Redo") : QStringLiteral("&Undo");
    return redo ? QStringLiteral("やり直し(&R)") : QStringLiteral("元に戻す(&U)");
}

bool ProgWindow::undoStep() {
    // Nothing to undo returns false and leaves the view untouched.
    if (!editor_.history.undo(slot_)) return false;
    afterHistoryStep();
    return true;
}

bool ProgWindow::redoStep() {
    if (!editor_.history.redo(slot_)) return false;
    afterHistoryStep();
    return true;
}

void ProgWindow::afterHistoryStep() {
    // The history's recorded row is read before refreshRows; a row past the new end clears the
    // selection.
    const int row = editor_.history.selectedRow(slot_);
    refreshRows();
    canvas_->setSelectedRow(row < ctx_.store.at(slot_).count() ? row : -1);
    refreshStatus();
    emit historyStepped(slot_);
}

// At least one row, so paging still moves in a very short window.
int ProgWindow::visibleRows() const { return std::max(1, base_->height() / kRowPitch); }

void ProgWindow::selectRow(int row) {
    if (row < 0 || row >= ctx_.store.at(slot_).count()) return;
    canvas_->setSelectedRow(row);
    editor_.setPosition(slot_, row);
    // scrollToShow works out the bar position from the row, the current value, the rows in view
    // and the bar's maximum.
    vbar_->setValue(editor::scrollToShow(row, vbar_->value(), visibleRows(), vbar_->maximum()));
    refreshStatus();
}

void ProgWindow::moveSelection(int move) {
    const auto m = static_cast<editor::RowMove>(move);
    const int page = visibleRows();
    const int row = editor::movedRow(canvas_->selectedRow(), ctx_.store.at(slot_).count(), m, page);
    // A negative result means no move.
    if (row < 0) return;
    // Page Up and Page Down scroll by a screen as well.
    if (m == editor::RowMove::PageUp) vbar_->setValue(vbar_->value() - page);
    if (m == editor::RowMove::PageDown) vbar_->setValue(vbar_->value() + page);
    selectRow(row);
}

void ProgWindow::afterEdit() {
    if (!ctx_.store.isOpen(slot_)) return;  // the window is going away
    refreshRows();
    refreshStatus();
    // The row shortcuts (Delete, Ctrl+X/C/V) keep working after any command,
    // from the menu or a key: a paste disables the main window for a moment,
    // which takes the focus away.
    canvas_->setFocus(Qt::OtherFocusReason);
}

void ProgWindow::setCodeStyle(bool on) {
    base_->setVisible(!on);
    memo_->setVisible(on);
    if (on) {
        memo_->setTabWidthBlanks(ctx_.settings.tabSpaces);
        loadTextFromCore();
    } else {
        // Clearing under loadingText_ marks nothing as modified; resetting textDirty_ means a
        // pending timer tick copies nothing.
        loadingText_ = true;
        memo_->clear();
        loadingText_ = false;
        textDirty_ = false;
    }
    refreshStatus();
}

void ProgWindow::loadTextFromCore() {
    const model::Program& p = ctx_.store.at(slot_);
    QStringList lines;
    lines.reserve(static_cast<int>(p.textLines.size()));
    for (const std::string& l : p.textLines) lines << fromCp(l);
    const QString text = lines.join(QLatin1Char('\n'));
    // A save or a status refresh hands back the same text: keep the caret.
    if (!textDirty_ && memo_->toPlainText() == text) return;
    loadingText_ = true;
    memo_->setPlainText(text);
    loadingText_ = false;
    textDirty_ = false;
}

void ProgWindow::syncTextToCore() {
    if (!textDirty_) return;
    model::Program& p = ctx_.store.at(slot_);
    p.textLines.clear();
    for (QTextBlock b = memo_->document()->begin(); b.isValid(); b = b.next()) {
        // One line per block; an empty editor still has one block, so it gives one empty line.
        p.textLines.push_back(toCp(b.text()));
    }
    textDirty_ = false;
}

}  // namespace flowtile::ui
