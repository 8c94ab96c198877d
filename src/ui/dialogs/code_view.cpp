/*
 * Shows the C-code library as three tabbed grids and inserts the chosen entry either into the code
 * box of a command dialog or into the text editor of a program window. Which use applies is read
 * from ctx_.codeStyle() in prepare(), which must run before each showing: it reloads model_ from
 * the context, fills the grids and restores the tab and row. model_ carries the tab, the selected
 * rows, the code and comment text, and the code caret in bytes of the 8-bit text, so every caret
 * crossing to Qt passes through caretBytes or caretChars. filling_ is set while the view changes
 * the grids itself, so their signals do not overwrite model_.
 */
#include "ui/dialogs/code_view.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/context/app_context.h"
#include "core/context/editor_port.h"
#include "core/dialogs/constants.h"
#include "core/model/program_file.h"
#include "ui/common/qt_text.h"
#include "ui/dialogs/command_dialogs.h"
#include "ui/dialogs/dialog_widgets.h"
#include "ui/editor/code_editor.h"
#include "ui/editor/prog_window.h"
#include "ui/editor/row_geometry.h"

namespace flowtile::ui {

using codegen::LibraryTab;

namespace {

constexpr std::array<const char*, 3> kTabNames{"tabFunc", "tabDef", "tabVar"};
constexpr std::array<const char*, 3> kGridNames{"sGridFunc", "sGridDef", "sGridVar"};
constexpr int kClientWidth = 604;
constexpr int kIconClientHeight = 304;
const char* const kLibraryWindowName = "frmCodeLib";

// Byte offset in the 8-bit text of a caret given in QString units, and back.
int caretBytes(const QString& text, int caret) {
    // Encodes the text before the caret and counts its bytes: a caret after "aあ" is 2 QString
    // units but 3 bytes, since the kana takes two bytes in CP932.
    return static_cast<int>(toCp(text.left(caret)).size());
}
int caretChars(const std::string& bytes, int caret) {
    // Clamping keeps substr in range when the stored caret is negative or past the end of the
    // text.
    caret = std::clamp(caret, 0, static_cast<int>(bytes.size()));
    return static_cast<int>(fromCp(bytes.substr(0, static_cast<size_t>(caret))).size());
}

}  // namespace

std::array<int, 5> libraryColumnWidths(int width, LibraryTab tab, bool rebuilt) {
    // Example for width 604: a rebuilt layout gives {32, 120, 201, 100, 118}, Defines gives {32,
    // 120, 140, 140, 140}, and the other tabs give {32, 120, 210, 0, 210}, their Value column
    // getting nothing since fitColumns hides it.
    if (rebuilt) return {32, 120, width / 3, width / 6, width / 2 - 184};
    if (tab == codegen::TabDef) {
        const int third = (width - 184) / 3;
        return {32, 120, third, third, third};
    }
    const int half = (width - 184) / 2;
    return {32, 120, half, 0, half};
}

CodeLibraryView::CodeLibraryView(context::AppContext& ctx, QWidget* parent, TextWindow textWindow)
    : QDialog(parent), ctx_(ctx), textWindow_(std::move(textWindow)) {
    setObjectName(QStringLiteral("frmCode"));
    setWindowTitle(QStringLiteral("C-Code Library"));
    setStyleSheet(QStringLiteral(
        "QDialog#frmCode, QDialog#frmCodeLib { background: #a6caf0; }"
        "QTableWidget { background: #ffffff; gridline-color: #c8d6e6;"
        " selection-background-color: #1f48d0; selection-color: #ffffff; }"
        "QHeaderView::section { background: #dde8f5; border: 0; border-right: 1px solid #b9c6d4;"
        " border-bottom: 1px solid #b9c6d4; padding: 2px 4px; font-weight: bold; color: #0b2a6b; }"
        "QTabWidget::pane { border: 1px solid #6d95c4; }"
        "QTabBar::tab { padding: 3px 14px; }"
        "QPushButton { padding: 3px 12px; }"));

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(6, 6, 6, 6);
    v->setSpacing(5);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("pgLib"));
    // Each tab gets one read-only five-column grid with whole-row single selection; the event
    // filter routes the grid's Enter keys and resizes back to this view.
    for (int t = 0; t < 3; ++t) {
        auto* page = new QWidget(tabs_);
        page->setObjectName(QString::fromLatin1(kTabNames[static_cast<size_t>(t)]));
        auto* pl = new QVBoxLayout(page);
        pl->setContentsMargins(0, 0, 0, 0);
        auto* g = new QTableWidget(0, 5, page);
        g->setObjectName(QString::fromLatin1(kGridNames[static_cast<size_t>(t)]));
        QStringList titles;
        for (const char* c : codegen::kLibraryColumns) titles << QString::fromLatin1(c);
        g->setHorizontalHeaderLabels(titles);
        g->horizontalHeader()->setStretchLastSection(false);
        g->horizontalHeader()->setHighlightSections(false);
        g->verticalHeader()->hide();
        g->verticalHeader()->setDefaultSectionSize(20);
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        g->setSelectionMode(QAbstractItemView::SingleSelection);
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->setWordWrap(false);
        g->installEventFilter(this);
        connect(g, &QTableWidget::currentCellChanged, this, [this, t](int row) {
            // Rows picked by the user are remembered per tab, while programmatic moves during
            // fillGrids or showSelection are ignored.
            if (filling_ || row < 0) return;
            model_.selectedRow[static_cast<size_t>(t)] = row;
        });
        connect(g, &QTableWidget::cellDoubleClicked, this, [this, g](int row) {
            // Column 2 is made current before inserting, matching where showSelection puts the
            // current cell.
            g->setCurrentCell(row, 2);
            insertEntry();
        });
        pl->addWidget(g);
        grids_[static_cast<size_t>(t)] = g;
        tabs_->addTab(page, QString::fromLatin1(codegen::kLibraryTabNames[static_cast<size_t>(t)]));
    }
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int t) {
        if (filling_ || t < 0) return;
        // The tab index is cast straight to LibraryTab, so the order of the tabs and the order of
        // the LibraryTab values must agree.
        model_.activeTab = static_cast<LibraryTab>(t);
        fitColumns(false);
    });
    v->addWidget(tabs_, 1);

    codeRow_ = new QWidget(this);
    auto* cr = new QHBoxLayout(codeRow_);
    cr->setContentsMargins(0, 0, 0, 0);
    btnCode_ = new QPushButton(QStringLiteral("Insert"), this);
    btnCode_->setObjectName(QStringLiteral("btnCode"));
    btnCode_->setAutoDefault(false);
    btnCode_->setToolTip(QStringLiteral("Insert the selected entry"));
    btnCode_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(btnCode_, &QPushButton::clicked, this, [this] { insertEntry(); });
    cr->addWidget(btnCode_, 0, Qt::AlignLeft);
    edtCode_ = new QLineEdit(codeRow_);
    edtCode_->setObjectName(QStringLiteral("edtCode"));
    edtCode_->setAttribute(Qt::WA_InputMethodEnabled, false);  // C text: no Japanese input
    edtCode_->setStyleSheet(QStringLiteral("font-family: monospace;"));
    edtCode_->installEventFilter(this);
    cr->addWidget(edtCode_, 1);
    btnClear_ = new QPushButton(QStringLiteral("Clear"), codeRow_);
    btnClear_->setObjectName(QStringLiteral("btnClear"));
    btnClear_->setAutoDefault(false);
    // Clearing also resets the stored caret, so a later insert starts at byte 0.
    connect(btnClear_, &QPushButton::clicked, this, [this] {
        edtCode_->clear();
        model_.codeText.clear();
        model_.codeCaret = 0;
    });
    cr->addWidget(btnClear_);
    v->addWidget(codeRow_);

    commentRow_ = new QWidget(this);
    auto* mr = new QHBoxLayout(commentRow_);
    mr->setContentsMargins(0, 0, 0, 0);
    mr->setSpacing(4);
    lblCmt_ = new QLabel(commentRow_);
    lblCmt_->setObjectName(QStringLiteral("lblCmt"));
    mr->addWidget(lblCmt_);
    edtCmt_ = new QLineEdit(commentRow_);
    edtCmt_->setObjectName(QStringLiteral("edtCmt"));
    edtCmt_->setAttribute(Qt::WA_InputMethodEnabled, true);
    edtCmt_->installEventFilter(this);
    mr->addWidget(edtCmt_, 1);
    // Code and comment share one row line of the program file.
    auto rowBudget = [](const QLineEdit* other, bool otherIsComment) {
        return [other, otherIsComment]() -> std::size_t {
            const std::size_t used = toCp(other->text()).size();
            const bool joined = otherIsComment ? used > 0 : true;
            const std::size_t need = joined ? used + codegen::kCodeCommentSeparatorBytes : 0;
            return need >= model::kMaxRowTextBytes ? 0 : model::kMaxRowTextBytes - need;
        };
    };
    edtCode_->setValidator(new ByteLimitValidator(rowBudget(edtCmt_, true), edtCode_));
    edtCmt_->setValidator(new ByteLimitValidator(rowBudget(edtCode_, false), edtCmt_));
    v->addWidget(commentRow_);

    auto* br = new QHBoxLayout;
    br->addStretch(1);
    btnOk_ = new QPushButton(QStringLiteral("OK"), this);
    btnOk_->setObjectName(QStringLiteral("btnOk"));
    btnOk_->setAutoDefault(false);
    connect(btnOk_, &QPushButton::clicked, this, [this] {
        // In C-Code style OK is hidden and there is no command to accept.
        if (codeStyle_) return;
        // The boxes are copied into model_ first, so accept sees the typed text and caret.
        pullBoxes();
        model_.accept(ctx_);
        done(editor::kDialogOk);
    });
    br->addWidget(btnOk_);
    btnCancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    btnCancel_->setAutoDefault(false);
    connect(btnCancel_, &QPushButton::clicked, this, [this] {
        // The library window is non-modal, so closing it takes the place of ending a dialog.
        if (codeStyle_)
            close();
        else
            done(editor::kDialogCancel);
    });
    br->addWidget(btnCancel_);
    v->addLayout(br);
}

void CodeLibraryView::prepare() {
    codeStyle_ = ctx_.codeStyle();
    // The code row stays visible in both uses because it holds the Insert button; only its edit
    // box and Clear button hide in C-Code style.
    codeRow_->setVisible(true);
    edtCode_->setVisible(!codeStyle_);
    btnClear_->setVisible(!codeStyle_);
    commentRow_->setVisible(!codeStyle_);
    btnOk_->setVisible(!codeStyle_);
    // Enter on any other control accepts the command's dialog.
    btnOk_->setDefault(!codeStyle_);
    btnCancel_->setText(codeStyle_ ? QStringLiteral("Close") : QStringLiteral("Cancel"));
    lblCmt_->setText(fromCp(ctx_.msg(flowtile::kMsgComment)));

    if (codeStyle_) {
        // The library window keeps no code of its own: pick by the current selection.
        model_.codeText.clear();
        model_.commentText.clear();
    }
    // model_.show loads the library and the last selections, and the grids are filled from it
    // before the boxes and the selection are set.
    model_.show(ctx_);
    fillGrids();
    if (!codeStyle_) {
        edtCode_->setText(fromCp(model_.codeText));
        edtCmt_->setText(fromCp(model_.commentText));
        // The stored caret is in bytes, so it is converted back to QString units.
        edtCode_->setCursorPosition(caretChars(model_.codeText, model_.codeCaret));
        edtCode_->setFocus();
    }
    showSelection();
}

void CodeLibraryView::fillGrids() {
    // clearContents deletes the old items, and filling_ keeps the resulting current-cell changes
    // from reaching model_.
    filling_ = true;
    for (int t = 0; t < 3; ++t) {
        QTableWidget* g = grids_[static_cast<size_t>(t)];
        const auto& list = model_.library.list(static_cast<LibraryTab>(t));
        g->clearContents();
        g->setRowCount(static_cast<int>(list.size()));
        for (int r = 0; r < static_cast<int>(list.size()); ++r) {
            const codegen::LibraryEntry& e = list[static_cast<size_t>(r)];
            const std::array<const std::string*, 5> cells{&e.no, &e.type, &e.code, &e.value,
                                                          &e.comment};
            for (int c = 0; c < 5; ++c) {
                const QString text = fromCp(*cells[static_cast<size_t>(c)]);
                auto* item = new QTableWidgetItem(text);
                if (c == 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                // A narrow column cuts its text with "…": the whole of it
                // shows when the pointer rests on the cell.
                if (c > 0 && !text.isEmpty()) item->setToolTip(text);
                g->setItem(r, c, item);
            }
        }
    }
    filling_ = false;
    // A full rebuild sizes every grid, not only the active one.
    fitColumns(true);
}

void CodeLibraryView::showSelection() {
    filling_ = true;
    const auto t = static_cast<size_t>(model_.activeTab);
    tabs_->setCurrentIndex(model_.activeTab);
    QTableWidget* g = grids_[t];
    const int row = model_.selectedRow[t];
    // A stored row outside the new list leaves the grid without a current row.
    if (row >= 0 && row < g->rowCount()) {
        g->setCurrentCell(row, 2);
        g->selectRow(row);
        g->scrollToItem(g->item(row, 0), QAbstractItemView::PositionAtCenter);
    }
    filling_ = false;
    fitColumns(false);
}

void CodeLibraryView::fitColumns(bool rebuilt) {
    for (int t = 0; t < 3; ++t) {
        const bool active = t == tabs_->currentIndex();
        // Without a rebuild only the active grid is resized; the others are sized when their tab
        // becomes current.
        if (!rebuilt && !active) continue;
        QTableWidget* g = grids_[static_cast<size_t>(t)];
        // The client width of the grid (the rule leaves room for its scroll bar).
        const int width = g->width() - 2 * g->frameWidth();
        const std::array<int, 5> w =
            libraryColumnWidths(width, static_cast<LibraryTab>(t), rebuilt);
        // Value is hidden except on Defines; a grid not laid out yet keeps
        // readable columns.
        const bool valueShown = rebuilt || t == codegen::TabDef;
        for (int c = 0; c < 5; ++c) {
            g->setColumnHidden(c, c == 3 && !valueShown);
            // Widths are kept at 24 pixels or more, so a tiny or not yet shown grid still gets
            // visible columns.
            g->setColumnWidth(c, std::max(w[static_cast<size_t>(c)], 24));
        }
    }
}

void CodeLibraryView::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    fitColumns(false);
}

void CodeLibraryView::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    fitColumns(false);
    if (codeStyle_) return;
    // The code box gets the focus with the caret at the end, nothing selected.
    QTimer::singleShot(0, this, [this] {
        edtCode_->setFocus();
        edtCode_->deselect();
        edtCode_->setCursorPosition(caretChars(model_.codeText, model_.codeCaret));
    });
}

void CodeLibraryView::pullBoxes() {
    model_.codeText = toCp(edtCode_->text());
    // The caret is stored in bytes of the 8-bit text, the same unit the model keeps codeCaret in.
    model_.codeCaret = caretBytes(edtCode_->text(), edtCode_->cursorPosition());
    model_.commentText = toCp(edtCmt_->text());
}

void CodeLibraryView::insertEntry() {
    // Tab and current row are read fresh from the widgets; a grid with no current row keeps the
    // stored selection.
    model_.activeTab = static_cast<LibraryTab>(tabs_->currentIndex());
    const int row = grids_[static_cast<size_t>(model_.activeTab)]->currentRow();
    if (row >= 0) model_.selectedRow[static_cast<size_t>(model_.activeTab)] = row;
    if (!codeStyle_) {
        pullBoxes();
        // The box is then reloaded from codeText and codeCaret as the model leaves them.
        model_.insertEntry(ctx_);
        edtCode_->setText(fromCp(model_.codeText));
        edtCode_->setFocus();
        edtCode_->setCursorPosition(caretChars(model_.codeText, model_.codeCaret));
        return;
    }
    // C-Code style: into the program text at its caret, which stays put.
    ProgWindow* w = textWindow_ ? textWindow_() : nullptr;
    if (!w || !w->memo()) return;
    CodeEditor* memo = w->memo();
    const QTextCursor cursor = memo->textCursor();
    const int line = cursor.blockNumber();
    const int charColumn = cursor.positionInBlock();
    // The column is passed to the core in bytes of the block's 8-bit text, not in QString units.
    const int column = caretBytes(cursor.block().text(), charColumn);
    const int scroll = memo->verticalScrollBar()->value();
    // The editor text is pushed to the core before the insert and reloaded after it, so edits not
    // yet synced are kept and the editor shows the result.
    w->syncTextToCore();
    model_.insertEntry(ctx_, line, column);
    w->loadTextFromCore();
    // The caret goes back to the same line and character column and the scroll position is
    // restored, so the view does not jump.
    QTextCursor back(memo->document()->findBlockByNumber(line));
    back.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, charColumn);
    memo->setTextCursor(back);
    memo->verticalScrollBar()->setValue(scroll);
}

bool CodeLibraryView::eventFilter(QObject* watched, QEvent* event) {
    // Only the grid of the current tab refits on resize, or the first grid when no tab is current.
    if (event->type() == QEvent::Resize &&
        watched == grids_[static_cast<size_t>(std::max(tabs_->currentIndex(), 0))]) {
        fitColumns(false);
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter) {
            // Enter in a grid inserts its current entry and is consumed, so the default OK button
            // does not also fire.
            for (QTableWidget* g : grids_) {
                if (watched == g) {
                    insertEntry();
                    return true;
                }
            }
            if (watched == edtCode_ || watched == edtCmt_) {
                // A command's dialog is accepted; the library beside a C text
                // has no OK of its own.
                if (codeStyle_) {
                    btnOk_->setFocus();
                } else {
                    btnOk_->click();
                }
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- the two uses of the window ----------------------------------------------------------

int runCodeDialog(context::AppContext& ctx, const QRect& icon, QWidget* parent) {
    CodeLibraryView view(ctx, parent);
    view.resize(kClientWidth, kIconClientHeight);
    view.prepare();
    // The screen under the command icon is used, with the primary screen as fallback; with no
    // screen at all, the dialog keeps its default place.
    QScreen* screen = QGuiApplication::screenAt(icon.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) view.move(dialogPosition(icon, view.size(), screen->availableGeometry()));
    const int r = view.exec();
    // Any result other than OK, such as closing the window, is reported as cancel.
    return r == editor::kDialogOk ? editor::kDialogOk : editor::kDialogCancel;
}

CodeLibraryView* codeLibraryWindow(QWidget* mainWindow) {
    if (!mainWindow) return nullptr;
    // Only a direct child named frmCodeLib is found, so the same library window is reused across
    // calls.
    return mainWindow->findChild<CodeLibraryView*>(QString::fromLatin1(kLibraryWindowName),
                                                   Qt::FindDirectChildrenOnly);
}

void toggleCodeLibraryWindow(context::AppContext& ctx, QWidget* mainWindow,
                             const QRect& clibButtonOnScreen, CodeLibraryView::TextWindow text) {
    CodeLibraryView* w = codeLibraryWindow(mainWindow);
    // A visible window is closed, which makes the call a toggle.
    if (w && w->isVisible()) {
        w->close();
        return;
    }
    if (!w) {
        // Created only when none exists; the tool and stay-on-top flags keep it above the main
        // window without blocking it.
        w = new CodeLibraryView(ctx, mainWindow, std::move(text));
        w->setObjectName(QString::fromLatin1(kLibraryWindowName));
        w->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint);
        w->setModal(false);
    }
    QScreen* screen = QGuiApplication::screenAt(clibButtonOnScreen.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect geo = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // The height is two thirds of the available height, e.g. 720 for a 1080-pixel area; the
    // fallback area is 1024x768 when no screen is found.
    w->resize(kClientWidth, geo.height() * 2 / 3);
    w->prepare();
    int top = clibButtonOnScreen.bottom() + 1;
    // The window opens under the pnlTop bar when the main window has one, and otherwise just under
    // the button.
    if (auto* bar =
            mainWindow ? mainWindow->findChild<QWidget*>(QStringLiteral("pnlTop")) : nullptr)
        top = bar->mapToGlobal(QPoint(0, bar->height())).y();
    int left = clibButtonOnScreen.left();
    // The frame size includes the title bar once it is known and never counts less than the client
    // size.
    const QSize frame = w->frameGeometry().size().expandedTo(w->size());
    // The window is pulled up to end 50 pixels above the bottom of the area: with bottom 767, top
    // 300 and frame height 512, top becomes 206. The right edge is held 8 pixels inside the same
    // way, and the result is then kept from leaving the top or left of the area.
    if (top + frame.height() > geo.bottom() + 1 - 50) top = geo.bottom() + 1 - 50 - frame.height();
    if (left + frame.width() > geo.right() + 1 - 8) left = geo.right() + 1 - 8 - frame.width();
    w->move(std::max(left, geo.left()), std::max(top, geo.top()));
    w->show();
    w->raise();
}

void closeCodeLibraryWindow(QWidget* mainWindow) {
    // Does nothing when no library window exists.
    if (CodeLibraryView* w = codeLibraryWindow(mainWindow)) w->close();
}

}  // namespace flowtile::ui
