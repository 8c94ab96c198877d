/*
 * Shows the language editor's message table in a grid and carries edits both ways. fillGrid copies
 * every editor cell into the grid under the filling_ flag, and cellEdited writes each user edit
 * back through setCell and shows the text the editor kept. Open reloads the editor from its files
 * and refills the grid. Save first commits any cell still open in an editor widget, then writes.
 * However the dialog closes, it goes through done, which commits the open cell and closes the
 * editor before exec returns; file confirmations and failure reports go through replaceable
 * function members.
 */
#include "ui/language/language_window.h"

#include <QAbstractItemDelegate>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenuBar>
#include <QMessageBox>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/context/app_context.h"
#include "core/context/own_texts.h"
#include "ui/common/qt_text.h"

namespace flowtile::ui {

namespace {

using Editor = context::LanguageEditor;

// Row 0 of the grid is its header; grid row N is table row N - 1.
constexpr int kMessageRows = Editor::kRows - 1;

// Returns only whether the user accepted; the path picked in the dialog is thrown away. Save and
// Open differ in accept mode, file mode and the filter texts shown.
bool askForFile(QWidget* parent, bool save, const QString& initialFile) {
    QFileDialog dlg(parent);
    dlg.selectFile(initialFile);
    if (save) {
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setNameFilters(
            {QStringLiteral("Text Files (*.Txt)"), QStringLiteral("All Files (*.*)")});
    } else {
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setFileMode(QFileDialog::ExistingFile);
        dlg.setNameFilters(
            {QStringLiteral("ﾃｷｽﾄﾌｧｲﾙ (*.Txt)"), QStringLiteral("全てのﾌｧｲﾙ (*.*)")});
    }
    return dlg.exec() == QDialog::Accepted;
}

}  // namespace

// Builds the menu, then the grid, then the layout. fillGrid runs before itemChanged is connected,
// so the first fill reaches no cellEdited, and column 0 is sized only once it holds its numbers.
LanguageWindow::LanguageWindow(context::AppContext& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx), editor_(ctx.lang) {
    setObjectName(QStringLiteral("frmLanguage"));
    setWindowTitle(
        fromCp(context::ownText(context::OwnText::LanguageEditorCaption, ctx.language())));

    auto* bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("MainMenu1"));
    mmOpen_ = bar->addAction(QStringLiteral("&Open"));
    mmOpen_->setObjectName(QStringLiteral("mmOpen"));
    mmSave_ = bar->addAction(QStringLiteral("&Save"));
    mmSave_->setObjectName(QStringLiteral("mmSave"));
    mmQuit_ = bar->addAction(QStringLiteral("&Quit"));
    mmQuit_->setObjectName(QStringLiteral("mmQuit"));
    connect(mmOpen_, &QAction::triggered, this, &LanguageWindow::openClick);
    connect(mmSave_, &QAction::triggered, this, &LanguageWindow::saveClick);
    connect(mmQuit_, &QAction::triggered, this, &QDialog::reject);

    sGrid_ = new QTableWidget(kMessageRows, Editor::kColumns, this);
    sGrid_->setObjectName(QStringLiteral("sGrid"));
    sGrid_->verticalHeader()->hide();
    sGrid_->verticalHeader()->setDefaultSectionSize(sGrid_->fontMetrics().height() + 6);
    // The three header labels are cells 0 to 2 of editor row 0, which is why the grid has no data
    // row for it.
    sGrid_->setHorizontalHeaderLabels(
        {fromCp(editor_.cell(0, 0)), fromCp(editor_.cell(0, 1)), fromCp(editor_.cell(0, 2))});
    sGrid_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    sGrid_->setColumnWidth(1, 300);
    sGrid_->setColumnWidth(2, 300);
    // Any key press starts editing, so a cell can still be open in an editor widget when Save or
    // close comes; commitOpenEditor handles that case.
    sGrid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    fillGrid();
    // "No." and the numbers whole, with the style's margins; 24 pixels at least.
    sGrid_->resizeColumnToContents(0);
    sGrid_->setColumnWidth(0, std::max(24, sGrid_->columnWidth(0)));
    // 656 x 500 at least, and wide enough for all three columns beside the
    // scroll bar, so that the English column is not cut at the right.
    const int columns = sGrid_->columnWidth(0) + sGrid_->columnWidth(1) + sGrid_->columnWidth(2);
    // Worked example: column widths 40, 300 and 300, frame width 1 and scroll bar extent 17 give
    // 640 + 2 + 17 + 2 = 661, so the window becomes 661 wide instead of 656.
    const int width = columns + 2 * sGrid_->frameWidth() +
                      style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, sGrid_) + 2;
    resize(std::max(656, width), 500);
    connect(sGrid_, &QTableWidget::itemChanged, this, &LanguageWindow::cellEdited);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(bar);
    layout->addWidget(sGrid_);

    // These defaults are set last in the constructor, so a caller can replace either member
    // afterwards, before Open or Save is used.
    confirmFile = [this](bool save, const QString& initialFile) {
        return askForFile(this, save, initialFile);
    };
    showFailure = [this](const QString& text) { QMessageBox::warning(this, windowTitle(), text); };
}

// Creates fresh items for every grid cell from editor row 1 onward. filling_ stays true
// throughout, so the itemChanged signals that setItem raises are ignored by cellEdited. Column 0
// items get only the enabled flag, so the numbers can be neither edited nor selected.
void LanguageWindow::fillGrid() {
    filling_ = true;
    for (int row = 1; row < Editor::kRows; ++row) {
        for (int column = 0; column < Editor::kColumns; ++column) {
            auto* item = new QTableWidgetItem(fromCp(editor_.cell(row, column)));
            if (column == 0) item->setFlags(Qt::ItemIsEnabled);
            sGrid_->setItem(row - 1, column, item);
        }
    }
    filling_ = false;
}

void LanguageWindow::cellEdited(QTableWidgetItem* item) {
    if (filling_) return;
    // Grid row 0 is editor row 1.
    const int row = item->row() + 1;
    const std::string kept = editor_.setCell(row, item->column(), toCp(item->text()));
    // The text as its file will hold it (line breaks, length).
    const QString shown = fromCp(kept);
    // The text goes back into the item only when the editor changed it, and under filling_, so
    // this setText does not run cellEdited again.
    if (shown != item->text()) {
        filling_ = true;
        item->setText(shown);
        filling_ = false;
    }
}

void LanguageWindow::commitOpenEditor() {
    // A cell still being edited counts as edited.
    const QModelIndex index = sGrid_->currentIndex();
    // Emitting the delegate's commitData pushes the open widget's text into the item, which raises
    // itemChanged and so reaches cellEdited like a finished edit. With no widget at the current
    // index, nothing happens.
    if (QWidget* open = sGrid_->indexWidget(index)) emit sGrid_->itemDelegate()->commitData(open);
}

void LanguageWindow::reportFailed(const char* what, const std::vector<std::string>& files) {
    // An empty list shows nothing. Otherwise there is one line per file, the prefix followed by
    // the path, all shown in a single message.
    if (files.empty()) return;
    QString text;
    for (const std::string& f : files) {
        if (!text.isEmpty()) text += QLatin1Char('\n');
        text += QString::fromLatin1(what) + fromPath(f);
    }
    showFailure(text);
}

void LanguageWindow::openClick() {
    // Declining the dialog cancels. Otherwise the editor reloads its configured files, the grid is
    // refilled even when some files failed, and the failures are reported after that.
    if (!confirmFile(false, fromPath(ctx_.lang.LangFile[0]))) return;
    const auto failed = editor_.open();
    fillGrid();
    reportFailed("Can't Open ", failed);
}

void LanguageWindow::saveClick() {
    if (!confirmFile(true, fromPath(ctx_.lang.LangFile[0]))) return;
    // The commit comes before save, so text still in a cell editor is part of what is written.
    // save returns the files it could not write.
    commitOpenEditor();
    reportFailed("Can't write ", editor_.save());
}

void LanguageWindow::done(int result) {
    // However the window closes, the grid's texts are the ones in use.
    commitOpenEditor();
    // The editor is closed before the base done ends exec, so the committed texts are in place
    // when runLanguageEditor goes on.
    editor_.close();
    QDialog::done(result);
}

void runLanguageEditor(context::AppContext& ctx, QWidget* parent,
                       const std::function<void()>& reapplyLanguage) {
    // The dialog lives only for exec. reapplyLanguage runs afterwards whatever exec returned, and
    // is skipped when empty.
    LanguageWindow window(ctx, parent);
    window.exec();
    if (reapplyLanguage) reapplyLanguage();
}

}  // namespace flowtile::ui
