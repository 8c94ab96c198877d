/*
 * Runs the application's main frame: it lays out the tool bar, a multi-document workspace, the
 * command panel and three status panels, then stands between the program store and the views. The
 * constructor registers the window as the store's observer and puts its QtUiPort in the context's
 * UI slot; the destructor undoes both only if they still point here. Store notifications create
 * and tear down, per slot, a ProgWindow, its sub-window and its Window-menu entry, kept in three
 * parallel arrays indexed by slot. The first activation is deferred from showEvent and opens Main,
 * picks the editing style and loads the start-up file. Closing asks first, then shuts the link,
 * saves settings and destroys the programs with closing_ set so the handlers that react to closing
 * and activation stand aside.
 */
#include "ui/app/main_window.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "core/app/open_program.h"
#include "core/context/program_window.h"
#include "core/tools/graph_recorder.h"
#include "ui/app/build_commands.h"
#include "ui/app/simulate_commands.h"
#include "ui/app/workspace.h"
#include "ui/common/glyphs.h"
#include "ui/common/qt_text.h"
#include "ui/editor/code_editor.h"
#include "ui/editor/prog_canvas.h"
#include "ui/editor/prog_window.h"
#include "ui/serial/link_host.h"
#include "ui/simulation/simulator_window.h"

namespace flowtile::ui {

// An empty name yields an empty string and an absolute one is kept. Anything else is appended to
// programFolder without adding a separator, so that folder is expected to end with one: "logo.bmp"
// with "/opt/ft/" gives "/opt/ft/logo.bmp".
QString MainWindow::resolveBeside(const std::string& name) const {
    if (name.empty()) return {};
    const QString n = fromPath(name);
    if (QFileInfo(n).isAbsolute()) return n;
    return fromPath(ctx_.programFolder) + n;
}

QColor MainWindow::panelColour() { return {0xdd, 0xe6, 0xf0}; }

// The launcher gets lambdas rather than pointers because linkHost_ and the program windows do not
// exist yet during member initialisation; link() is only looked up when a dialog actually needs
// it.
MainWindow::MainWindow(context::AppContext& ctx, const QString& startFile, QWidget* parent)
    : QMainWindow(parent),
      ctx_(ctx),
      uiPort_(ctx, this, [this] { refreshAfterPolicyDialog(); }),
      launcher_(
          ctx, this, [this](int slot) { return programWindow(slot); },
          [this]() -> serial::Link& { return link(); }),
      startFile_(startFile) {
    setObjectName(QStringLiteral("frmMain"));
    // editor_ must exist before files_, which holds a reference to it.
    editor_ = std::make_unique<editor::Editor>(ctx_, *this);
    files_ = std::make_unique<app::FileCommands>(*editor_);
    // The previous UI port is kept so the destructor can put it back.
    previousUi_ = ctx_.ui;
    ctx_.ui = &uiPort_;
    // From here on, store notifications reach this window. programOpened reads actions_ and mdi_,
    // so no program may be opened before buildMenus has run.
    ctx_.store.observer = this;

    setWindowTitle(QString::fromLatin1(ctx_.applicationTitle.c_str()) + QStringLiteral("  [ ") +
                   QString::fromLatin1(model::kVersionText) + QStringLiteral(" ]"));
    // Fills the available screen less fixed margins: a 1920x1040 area gives a 1880x960 window at
    // (20,40).
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect g = s->availableGeometry();
        resize(g.width() - 40, g.height() - 80);
        move(g.left() + 20, g.top() + 40);
    }
    setAcceptDrops(true);

    auto* central = new QWidget(this);
    auto* v = new QVBoxLayout(central);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    pnlTop_ = new QWidget(central);
    buildToolBar(pnlTop_);
    v->addWidget(pnlTop_);
    auto* body = new QWidget(central);
    auto* h = new QHBoxLayout(body);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    mdi_ = new Workspace(body);
    // Activation history order makes closing or minimising a window return the focus to the one
    // used before it, not the next one in creation order.
    mdi_->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    h->addWidget(mdi_, 1);
    buildCommandPanel();
    // buildCommandPanel creates pnlFunction_ without this layout's parent, so it is reparented
    // into the body row here.
    pnlFunction_->setParent(body);
    h->addWidget(pnlFunction_);
    v->addWidget(body, 1);
    setCentralWidget(central);

    auto* bar = statusBar();
    bar->setObjectName(QStringLiteral("sBar"));
    // Only the third panel gets stretch 1 and takes up the rest of the bar.
    const int widths[3] = {60, 50, 50};
    for (int i = 0; i < 3; ++i) {
        status_[i] = new QLabel(bar);
        status_[i]->setMinimumWidth(widths[i]);
        status_[i]->setObjectName(QStringLiteral("sBarPanel%1").arg(i));
        bar->addWidget(status_[i], i == 2 ? 1 : 0);
    }
    status_[0]->setText(fromCp(ctx_.mainStatus0));

    buildMenus();
    // linkHost_ is created here, and link() dereferences it, so nothing may call link() earlier in
    // the constructor.
    linkHost_ = new LinkHost(ctx_, this);
    connect(linkHost_, &LinkHost::statusChanged, this,
            [this] { status_[0]->setText(fromCp(ctx_.mainStatus0)); });
    // While the port is closed, panel 0 follows the device: a board that is
    // unplugged (or a virtual board that ends) is no longer shown as OK.
    auto* presence = new QTimer(this);
    // Paths not starting with '/' are not device files and cannot be checked by existence. An open
    // port or an active set-up dialog owns the status itself. notePortPresence returns true only
    // when the status text changed, so the label is rewritten only then.
    presence->setInterval(1000);
    connect(presence, &QTimer::timeout, this, [this] {
        const std::string& port = ctx_.settings.portName;
        if (link().opened() || link().comSetupActive || port.empty() || port.front() != '/') return;
        if (context::notePortPresence(ctx_, QFileInfo::exists(fromPath(port))))
            status_[0]->setText(fromCp(ctx_.mainStatus0));
    });
    presence->start();
    // Activating a sub-window makes its slot current. If the slot is already current, setCurrent
    // may not notify again, so currentChanged is called directly to refresh the palette and
    // status. Activations during closing are ignored.
    connect(mdi_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        if (!sub || closing_) return;
        for (int s = 0; s < model::kProgramSlots; ++s) {
            if (subs_[static_cast<size_t>(s)] == sub) {
                if (ctx_.store.currentProgram != s)
                    ctx_.store.setCurrent(s);
                else
                    currentChanged(s);
                break;
            }
        }
    });

    // Creation: product label and picture, wallpaper, logo, options.
    lblProduct_->setText(fromCp(ctx_.profileLabel));
    // Pictures, build mode, palette and language texts come after the menus and panels exist,
    // since they write into those widgets.
    loadPictures();
    files_->refreshBuildMode();
    context::refreshPalette(ctx_);
    refreshPalette();
    applyLanguage();
    refreshUserPath();
}

// Deleting simulateCommands_ explicitly makes it go before rowMarks_ and the child widgets are
// destroyed. Nulling the pointer keeps later code from touching a freed object.
MainWindow::~MainWindow() {
    // The simulator window draws on the row marks, which go before the children.
    delete simulateCommands_;
    simulateCommands_ = nullptr;
    // The observer and UI slots are cleared only if they still point here, so a replacement
    // installed later is left alone.
    if (ctx_.store.observer == this) ctx_.store.observer = nullptr;
    if (ctx_.ui == &uiPort_) ctx_.ui = previousUi_;
    if (cursorOverridden_) QGuiApplication::restoreOverrideCursor();
}

QMdiArea* MainWindow::workspace() const { return mdi_; }

SimulateCommands& MainWindow::simulateCommands() {
    // Created on first use and owned as a child; rowMarks_ is shared with the program canvases.
    if (!simulateCommands_) simulateCommands_ = new SimulateCommands(*this, rowMarks_);
    return *simulateCommands_;
}

BuildCommands& MainWindow::buildCommands() {
    if (!buildCommands_) {
        buildCommands_ = new BuildCommands(*this);
        // After a build whose window asks for a download, the result flag comes back here through
        // downloadAfterBuild.
        buildCommands_->downloadHandOver = [this](int flag) { downloadAfterBuild(flag); };
    }
    return *buildCommands_;
}

serial::Link& MainWindow::link() { return linkHost_->link(); }

void MainWindow::setBuildCommands(BuildCommands* commands) {
    // Replacing the commands schedules the old object for deletion unless it is the same one.
    // Passing nullptr makes the next buildCommands() call create a fresh object.
    if (buildCommands_ && buildCommands_ != commands) buildCommands_->deleteLater();
    buildCommands_ = commands;
}
// Out-of-range slots, and slots with no window open, give nullptr, so callers must check.
ProgWindow* MainWindow::programWindow(int slot) const {
    return slot >= 0 && slot < model::kProgramSlots ? windows_[static_cast<size_t>(slot)] : nullptr;
}
QMdiSubWindow* MainWindow::subWindow(int slot) const {
    return slot >= 0 && slot < model::kProgramSlots ? subs_[static_cast<size_t>(slot)] : nullptr;
}
// QHash::value returns nullptr for unknown names.
QAction* MainWindow::action(const QString& name) const { return actionsByName_.value(name); }
QMenu* MainWindow::menu(const QString& name) const { return menusByName_.value(name); }

// ---- construction ------------------------------------------------------------------------

void MainWindow::buildMenus() {
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    // buildMainMenu fills the typed action table and the name lookups at once. The following lines
    // set the check marks from the settings.
    actions_ = buildMainMenu(menuBar(), *this, texts_, actionsByName_, menusByName_);
    actions_.mmBuildPathName->setText(fromPath(model::folderPart(ctx_.settings.batchFile)));
    if (QAction* job = actions_.buildJob(ctx_.settings.buildSavePolicy)) job->setChecked(true);
    actions_.mmLineNo->setChecked(true);
    actions_.mmDelQuery->setChecked(true);
    actions_.mmFuncPnl->setChecked(ctx_.settings.functionPanel == 4);
    // The panel is placed to match the stored setting, 4 meaning the right side.
    funcPnlClick(ctx_.settings.functionPanel == 4);
    actions_.mmSetupButton->setChecked(ctx_.palette.setupOption);
    (ctx_.language() == 0 ? actions_.mmJpn : actions_.mmEng)->setChecked(true);
    setUpHistoryMenus();
    actions_.mmSimulate->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    // The simulator's keys work while a program window has the focus.
    for (QAction* key : SimulateCommands::keyActions(*this)) addAction(key);
    // The row the simulation stands at comes into view in its window.
    connect(&rowMarks_, &RowMarks::litMoved, this, [this](int slot, int row) {
        ProgWindow* w = programWindow(slot);
        if (!w || closing_) return;
        if (mdi_->activeSubWindow() != subWindow(slot)) showProgramWindow(slot);
        const int top = w->canvas()->verticalPosition();
        if (row < top || row >= top + w->visibleRows() - 1) w->scrollToRow(row);
    });
    // The sensor graph is for the ARM board only; the board can change while
    // the program runs (I/O set-up, profile), so look each time.
    connect(actions_.mmOption, &QMenu::aboutToShow, this,
            [this] { actions_.mmGraph->setEnabled(tools::graphAvailable(ctx_)); });
}

// ---- first activation and closing --------------------------------------------------------------

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // A zero-delay timer runs firstActivation after the show has completed; activated_ keeps it to
    // the first show only.
    if (!activated_) QTimer::singleShot(0, this, &MainWindow::firstActivation);
}

void MainWindow::firstActivation() {
    if (activated_) return;
    activated_ = true;
    // Resets the open flags so openProgram(0) notifies programOpened and Main's window is created
    // fresh.
    ctx_.store.programOpen.fill(false);
    ctx_.store.openProgram(0);
    const std::string start =
        startFile_.isEmpty() ? std::string() : toPath(QFileInfo(startFile_).absoluteFilePath());
    // startInCodeStyle decides from the settings and the start file. The Edit Style menu is always
    // visible in code style, otherwise only with advanced I/O or the set-up option.
    if (app::startInCodeStyle(ctx_, start)) {
        actions_.mmEditStyle->menuAction()->setVisible(true);
        files_->switchToCode();
        actions_.mmCode->setChecked(true);
    } else {
        actions_.mmEditStyle->menuAction()->setVisible(ctx_.io.advanced ||
                                                       ctx_.palette.setupOption);
        files_->switchToFlowtile();
        actions_.mmFlowtile->setChecked(true);
    }
    applyStyleToViews();
    if (!startFile_.isEmpty()) {
        // The program named on the command line, opened into Main after the
        // style is set (the style switch starts from an empty Main).
        editor_->clearClipboard();
        ctx_.store.setCurrent(0);
        // Main is scrolled to its top before the file is loaded, and the load is then marked
        // unmodified so the start file does not count as an unsaved change.
        ctx_.store.at(0).scrollV = ctx_.store.at(0).scrollH = 0;
        if (ctx_.codeStyle())
            files_->openFile(start);
        else if (app::openIntoMain(ctx_, start))
            files_->recent.add(ctx_.store.at(0).filePath);
        ctx_.store.setModified(0, false);
    }
    refreshPalette();
    refreshAllViews();
    // Sub-windows are not shown while activated_ is false (see programOpened), so Main is shown
    // here explicitly.
    if (QMdiSubWindow* sub = subWindow(0)) {
        sub->show();
        mdi_->setActiveSubWindow(sub);
    }
    setWindowState(windowState() | Qt::WindowMaximized);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Closing before the first activation has nothing to save.
    if (!activated_) {
        event->accept();
        return;
    }
    // Code-style text is copied into the core first, so closeQuery sees edits that live only in
    // the editor widget.
    syncTextToCore();
    if (!files_->closeQuery()) {
        event->ignore();
        refreshAllViews();
        return;
    }
    // Shutdown order: hide, close the simulator, close the port, save settings, then destroy
    // programs.
    hide();
    // The simulator window goes with the program it shows.
    if (simulateCommands_ && simulateCommands_->window()) simulateCommands_->window()->close();
    link().comClose();
    context::saveSettings(ctx_);
    status_[0]->setText(fromCp(ctx_.mainStatus0));
    editor_->clearClipboard();
    closePrograms();
    event->accept();
}

void MainWindow::closePrograms() {
    // closing_ makes eventFilter let sub-window Close events through and the activation handler
    // skip. Subs are destroyed from the highest slot down with modified cleared so none asks
    // again; Main is cleared and destroyed last.
    closing_ = true;
    for (int s = model::kProgramSlots - 1; s >= 1; --s) {
        if (!ctx_.store.isOpen(s)) continue;
        ctx_.store.at(s).modified = false;
        ctx_.store.destroyProgram(s);
    }
    if (ctx_.store.isOpen(0)) {
        ctx_.store.clearProgram(0);
        ctx_.store.destroyProgram(0);
    }
    closing_ = false;
}

// ---- drag and drop ----------------------------------------------------------------------------

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    // Accepts a drag only when the first URL is a local file ending in ".fwt", in any letter case.
    if (!urls.isEmpty() && urls.first().isLocalFile() &&
        urls.first().toLocalFile().endsWith(QStringLiteral(".fwt"), Qt::CaseInsensitive)) {
        event->acceptProposedAction();
    }
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    // dropEvent checks only for a local file, since the extension was already filtered at drag
    // enter.
    if (urls.isEmpty() || !urls.first().isLocalFile()) return;
    event->acceptProposedAction();
    openDroppedFile(urls.first().toLocalFile());
}

void MainWindow::openDroppedFile(const QString& path) {
    // Dropped files are ignored in code style.
    if (ctx_.codeStyle()) return;
    syncTextToCore();
    // The programs are cleared only once the dropped file has been read.
    if (!files_->askDiscard(flowtile::kMsgDiscardChanges)) return;
    files_->openFile(toPath(QFileInfo(path).absoluteFilePath()));
    refreshPalette();
    refreshUserPath();
    refreshAllViews();
}

// ---- refreshes --------------------------------------------------------------------------------

void MainWindow::refreshUserPath() { pnlUserPath_->setText(fromPath(ctx_.userFolder)); }

// On Main the button also lights when any open sub-program is modified. For example, Main clean
// and Sub-2 modified gives an enabled button, while the same state viewed from Sub-1 does not.
void MainWindow::refreshSaveButton() {
    const int slot = ctx_.store.currentProgram;
    bool enabled = ctx_.store.isOpen(slot) && ctx_.store.at(slot).modified;
    if (slot == 0) {
        for (int s = 1; s < model::kProgramSlots; ++s) {
            enabled |= ctx_.store.isOpen(s) && ctx_.store.at(s).modified;
        }
    }
    btnSave_->setEnabled(enabled);
}

void MainWindow::refreshMainStatus() {
    const int slot = ctx_.store.currentProgram;
    // Shows "Main" for slot 0, "Sub-3" for slot 3.
    status_[1]->setText(slot == 0 ? QStringLiteral("Main") : QStringLiteral("Sub-%1").arg(slot));
    refreshSaveButton();
    refreshHistoryItems();
}

void MainWindow::refreshAllViews() {
    for (int s = 0; s < model::kProgramSlots; ++s) {
        ProgWindow* w = windows_[static_cast<size_t>(s)];
        if (!w) continue;
        // In code style, Main's text is reloaded from the core before its rows are redrawn.
        if (s == 0 && ctx_.codeStyle()) w->loadTextFromCore();
        w->refreshRows();
        w->refreshStatus();
    }
    refreshMainStatus();
    refreshRecentMenu();
}

void MainWindow::syncTextToCore() {
    if (ProgWindow* w = programWindow(0)) w->syncTextToCore();
}

// ---- model::StoreObserver -------------------------------------------------------------------

void MainWindow::programOpened(int slot) {
    // A repeated notification for a slot that already has a window is ignored.
    if (windows_[static_cast<size_t>(slot)]) return;
    auto* w = new ProgWindow(ctx_, *editor_, slot);
    w->canvas()->setRowMarks(&rowMarks_);
    w->setGrid(actions_.mmGrid->isChecked());
    w->setLineNumbers(actions_.mmLineNo->isChecked());
    QMdiSubWindow* sub = mdi_->addSubWindow(w);
    // Sub-windows are not deleted on close; eventFilter intercepts Close and programClosed
    // disposes of them.
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    sub->setWindowIcon(glyphIcon(slot == 0 ? QStringLiteral("if") : QStringLiteral("subprog")));
    sub->installEventFilter(this);
    windows_[static_cast<size_t>(slot)] = w;
    subs_[static_cast<size_t>(slot)] = sub;
    // Size: a tenth short of the free width, an eighth short of the height.
    const int left = slot == 0 ? 0 : 24 * ((slot - 1) % 10) + 24;
    const int top = slot == 0 ? 0 : 24 * ((slot - 1) % 10) + 24;
    const int x = mdi_->viewport()->width() - left;
    const int y = mdi_->viewport()->height();
    sub->setGeometry(left, top, std::max(300, x - x / 10), std::max(200, y - y / 8 - top));
    connect(w, &ProgWindow::statusRefreshed, this, [this](int) { refreshMainStatus(); });
    // An undone or redone I/O set-up changes the palette.
    connect(w, &ProgWindow::historyStepped, this, [this](int) {
        refreshPalette();
        refreshAllViews();
    });
    w->refreshStatus();

    QAction* entry = actions_.mmWind->addAction(slot == 0 ? QStringLiteral("Main")
                                                          : QStringLiteral("Sub-%1").arg(slot));
    // The Window-menu entry carries its slot as data and raises that window when triggered.
    entry->setData(slot);
    connect(entry, &QAction::triggered, this, [this, slot] { showProgramWindow(slot); });
    windowEntries_[static_cast<size_t>(slot)] = entry;
    // Before activation, firstActivation shows Main itself.
    if (activated_) {
        sub->show();
        mdi_->setActiveSubWindow(sub);
    }
}

void MainWindow::programClosed(int slot) {
    const size_t s = static_cast<size_t>(slot);
    // deleteLater is used because this may run inside a handler of the very action or window being
    // removed.
    if (QAction* entry = windowEntries_[s]) {
        actions_.mmWind->removeAction(entry);
        entry->deleteLater();
        windowEntries_[s] = nullptr;
    }
    if (QMdiSubWindow* sub = subs_[s]) {
        sub->removeEventFilter(this);
        mdi_->removeSubWindow(sub);
        sub->deleteLater();
    }
    subs_[s] = nullptr;
    windows_[s] = nullptr;
}

void MainWindow::rowsChanged(int slot) {
    if (ProgWindow* w = programWindow(slot)) {
        if (slot == 0 && ctx_.codeStyle()) w->loadTextFromCore();
        w->refreshRows();
    }
}

void MainWindow::statusChanged(int slot) {
    if (ProgWindow* w = programWindow(slot)) w->refreshStatus();
    refreshMainStatus();
}

void MainWindow::currentChanged(int slot) {
    // The sub-program button works only in Main and the return button only in sub-programs.
    palette_[static_cast<size_t>(paletteIndex("btnSubProg"))]->setEnabled(slot == 0);
    palette_[static_cast<size_t>(paletteIndex("btnReturn"))]->setEnabled(slot != 0);
    refreshMainStatus();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == imgProduct_) lookPictureDoubleClick();
        if (watched == lblProduct_) lookLabelDoubleClick();
    }
    // A Close on a program sub-window is swallowed. Main is only minimised, after optionally
    // starting a new program; the flowtile style clears every program first. Sub-programs are
    // closed through context::closeProgramWindow. Returning true stops the event from reaching the
    // sub-window.
    if (event->type() == QEvent::Close && !closing_) {
        for (int s = 0; s < model::kProgramSlots; ++s) {
            QMdiSubWindow* sub = subs_[static_cast<size_t>(s)];
            if (sub != watched) continue;
            event->ignore();
            if (s == 0) {
                // Main is never destroyed: it is minimised, after offering to
                // start a new program.
                syncTextToCore();
                if (files_->confirmDiscard(flowtile::kMsgDiscardChanges)) {
                    if (!ctx_.codeStyle()) files_->clearAllPrograms();
                    files_->startNewProgram();
                    refreshPalette();
                    refreshAllViews();
                }
                sub->showMinimized();
            } else {
                context::closeProgramWindow(ctx_, s);
            }
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- editor::EditorPort -------------------------------------------------------------------------

int MainWindow::runDialog(editor::DialogRequest& request) {
    return launcher_.runCommandDialog(request);
}

std::string MainWindow::chooseOpenFile(const editor::FileDialogRequest& request) {
    return launcher_.chooseOpenFile(request);
}

std::string MainWindow::chooseSaveFile(const editor::FileDialogRequest& request) {
    return launcher_.chooseSaveFile(request);
}

void MainWindow::openEditMenu(int slot, int row) {
    if (ProgWindow* w = programWindow(slot)) w->openEditMenu(row);
}

void MainWindow::scrollToRow(int slot, int row) {
    if (ProgWindow* w = programWindow(slot)) w->scrollToRow(row);
}

void MainWindow::showProgramWindow(int slot) {
    QMdiSubWindow* sub = subWindow(slot);
    if (!sub) return;
    if (sub->isMinimized() || sub->isMaximized()) sub->showNormal();
    sub->show();
    mdi_->setActiveSubWindow(sub);
}

// Any earlier override is always popped first so Qt's override stack never grows past one. Default
// returns after that pop and leaves the normal cursor.
void MainWindow::setCursor(editor::Cursor cursor) {
    if (cursorOverridden_) {
        QGuiApplication::restoreOverrideCursor();
        cursorOverridden_ = false;
    }
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (cursor) {
        case editor::Cursor::Default:
            return;
        case editor::Cursor::Drag:
            shape = Qt::DragCopyCursor;
            break;
        case editor::Cursor::MultiDrag:
            shape = Qt::DragMoveCursor;
            break;
        case editor::Cursor::HourGlass:
            shape = Qt::WaitCursor;
            break;
    }
    QGuiApplication::setOverrideCursor(QCursor(shape));
    cursorOverridden_ = true;
}

void MainWindow::paletteChanged() {
    const model::EditCommand& ec = ctx_.store.editCommand;
    // A button is checked only while a palette button is held down and its index is the selected
    // one; otherwise all are unchecked.
    for (size_t i = 0; i < palette_.size(); ++i) {
        palette_[i]->setChecked(ec.paletteButtonDown &&
                                ec.selectedPaletteButton == static_cast<int>(i));
    }
}

void MainWindow::setMainEnabled(bool enabled) { setEnabled(enabled); }

// The policy dialog may have rewritten the settings, so the port status, build-job check mark and
// build-mode text are all re-read.
void MainWindow::refreshAfterPolicyDialog() {
    status_[0]->setText(fromCp(ctx_.mainStatus0));
    if (QAction* job = actions_.buildJob(ctx_.settings.buildSavePolicy)) job->setChecked(true);
    files_->refreshBuildMode();
    status_[2]->setText(fromCp(files_->buildModeText));
}

}  // namespace flowtile::ui
