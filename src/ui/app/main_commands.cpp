// The commands of the main menu and the tool bar, the look settings and the
// refreshes they end with.
#include <QCheckBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QMenu>

#include "core/context/own_texts.h"
#include "core/download/download_session.h"
#include "core/serial/link.h"
#include "ui/app/build_commands.h"
#include "ui/app/cascade.h"
#include "ui/app/main_window.h"
#include "ui/app/robot_choice.h"
#include "ui/app/translations.h"
#include "ui/app/workspace.h"
#include "ui/build/build_window.h"
#include "ui/common/glyphs.h"
#include "ui/common/qt_text.h"
#include "ui/editor/prog_canvas.h"
#include "ui/editor/prog_window.h"

namespace flowtile::ui {

// ---- commands ---------------------------------------------------------------------------------

void MainWindow::newClick() {
    syncTextToCore();
    files_->newProgram();
    refreshPalette();
    refreshAllViews();
}

void MainWindow::openClick() {
    syncTextToCore();
    files_->open();
    refreshPalette();
    refreshUserPath();
    refreshAllViews();
}

void MainWindow::saveClick() {
    syncTextToCore();
    files_->save();
    refreshUserPath();
    refreshAllViews();
}

void MainWindow::styleFlowtileClick() {
    syncTextToCore();
    const bool switched = files_->switchToFlowtile();
    if (switched) launcher_.closeCodeLibrary();
    finishStyleSwitch(switched);
}

void MainWindow::styleCodeClick() {
    syncTextToCore();
    const bool switched = files_->switchToCode();
    if (switched) showProgramWindow(0);
    finishStyleSwitch(switched);
}

void MainWindow::finishStyleSwitch(bool switched) {
    // The views are restyled only after a real switch, but the radio check is set either way from
    // ctx_.codeStyle(). So if the switch is refused, the check goes back to the style still in
    // force rather than the item that was clicked.
    if (switched) applyStyleToViews();
    (ctx_.codeStyle() ? actions_.mmCode : actions_.mmFlowtile)->setChecked(true);
    refreshPalette();
    refreshAllViews();
}

// The C-Code style greys out the grid, line-number, delete-query and setup-button items and forces
// the setup item on. This matches refreshPalette, which treats setupOption || code as on. Only
// program window 0 is told the new style.
void MainWindow::applyStyleToViews() {
    const bool code = ctx_.codeStyle();
    for (QAction* a :
         {actions_.mmGrid, actions_.mmLineNo, actions_.mmDelQuery, actions_.mmSetupButton}) {
        a->setEnabled(!code);
    }
    if (code) actions_.mmSetupButton->setChecked(true);
    pnlFunction_->setVisible(!code);
    if (ProgWindow* w = programWindow(0)) w->setCodeStyle(code);
}

void MainWindow::setupButtonOptionClick(bool on) {
    // The option is stored, then the context's palette is recomputed before the window's buttons
    // are refreshed from it; turning the option on also opens the set-up at once.
    ctx_.palette.setupOption = on;
    context::refreshPalette(ctx_);
    refreshPalette();
    if (on) setupClick();
}

void MainWindow::setupClick() {
    // runSetup gets the Setup button's rectangle in screen coordinates, not in the tool bar's own
    // coordinates.
    const QRect button(btnSetup_->mapToGlobal(QPoint(0, 0)), btnSetup_->size());
    {
        // The set-up and the modified mark it leaves are one step of the current program.
        const editor::UndoHistory::Scope change(editor_->history, ctx_.store.currentProgram,
                                                editor::UndoHistory::Tracks::RowsAndSetup);
        // On any result other than kDialogOk the method returns inside the block, so the scope
        // still closes. No sync, accept step or refresh runs.
        if (launcher_.runSetup(button) != editor::kDialogOk) return;
        syncTextToCore();
        files_->setupAccepted();
    }
    // The refreshes come after the undo scope has closed, so they are not part of the recorded
    // step.
    refreshPalette();
    refreshAllViews();
}

void MainWindow::funcPnlClick(bool right) {
    // The stored panel setting is 4 for the right side and 3 for the left. The panel is moved only
    // when its parent uses a QHBoxLayout: index 1 puts it after the first widget, and index 0 puts
    // it before.
    ctx_.settings.functionPanel = right ? 4 : 3;
    if (auto* h = qobject_cast<QHBoxLayout*>(
            pnlFunction_->parentWidget() ? pnlFunction_->parentWidget()->layout() : nullptr)) {
        h->removeWidget(pnlFunction_);
        h->insertWidget(right ? 1 : 0, pnlFunction_);
    }
}

void MainWindow::languageClick() {
    syncTextToCore();
    // The language index is 1 when the English item is checked and 0 otherwise.
    files_->setLanguage(actions_.mmEng->isChecked() ? 1 : 0);
    applyLanguage();
    refreshAllViews();  // the rows' captions and the windows' status texts
}

void MainWindow::buildJobClick(int mode) {
    files_->setBuildJob(mode);
    // Status field 2 always shows the files layer's text for the current build mode.
    status_[2]->setText(fromCp(files_->buildModeText));
}

void MainWindow::applyLanguage() {
    applyQtTranslations(ctx_.language());
    // Each recorded object is relabelled by its type: a menu gets a title and an action gets text.
    // Tool buttons on the palette panel get only a tooltip, since they show glyphs, and other tool
    // buttons get text.
    for (const auto& [object, message] : texts_) {
        const QString text = fromCp(ctx_.msg(message));
        if (auto* m = qobject_cast<QMenu*>(object))
            m->setTitle(text);
        else if (auto* a = qobject_cast<QAction*>(object))
            a->setText(text);
        else if (auto* b = qobject_cast<QToolButton*>(object)) {
            if (b->parentWidget() == pnlButton_)
                b->setToolTip(text);
            else
                b->setText(text);
        }
    }
    // These items have no message number, so they are relabelled from their own text tables after
    // the loop.
    actions_.mmPrintPreview->setText(printPreviewCaption(ctx_.language()));
    actions_.mmRobot->setText(
        fromCp(context::ownText(context::OwnText::RobotMenu, ctx_.language())));
    btnSetup_->setText(fromCp(context::ownText(context::OwnText::SetupButton, ctx_.language())));
    btnSetup_->setToolTip(fromCp(context::ownText(context::OwnText::SetupHint, ctx_.language())));
    // The build-mode text is recomputed in the new language before status field 2 shows it.
    files_->refreshBuildMode();
    status_[2]->setText(fromCp(files_->buildModeText));
    applyHistoryTexts();
}

void MainWindow::tileWindows(bool sideBySide) {
    // Program window 0 is shown first so that it takes part in the tiling.
    showProgramWindow(0);
    QList<QMdiSubWindow*> list;
    for (QMdiSubWindow* sub : mdi_->subWindowList(QMdiArea::CreationOrder)) {
        // Hidden and minimised windows keep their places. showNormal undoes maximising so that
        // setGeometry takes effect.
        if (sub->isVisible() && !sub->isMinimized()) {
            sub->showNormal();
            list << sub;
        }
    }
    if (list.isEmpty()) return;
    const QRect r = mdi_->viewport()->rect();
    const int n = static_cast<int>(list.size());
    for (int i = 0; i < n; ++i) {
        if (sideBySide) {
            // Each window gets an equal share, and the remainder of the division is left empty.
            // For example, a viewport 1000 wide with 3 windows gives each a width of 333 at x = 0,
            // 333 and 666, leaving 1 pixel unused.
            const int w = r.width() / n;
            list[i]->setGeometry(i * w, 0, w, r.height());
        } else {
            const int h = r.height() / n;
            list[i]->setGeometry(0, i * h, r.width(), h);
        }
    }
}

// ---- look settings ------------------------------------------------------------------------------

void MainWindow::setLabelColour(const QColor& colour) {
    labelColour_ = colour;
    lblProduct_->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(colour.name()));
}

void MainWindow::lookPictureDoubleClick() {
    // The picture switches the label between hidden (panel colour) and red;
    // hiding it again also hides the wallpaper and colour items.
    if (labelColour_ == panelColour()) {
        setLabelColour(Qt::red);
    } else {
        setLabelColour(panelColour());
        actions_.mmWallpaper->setVisible(false);
        actions_.mmWsColor->setVisible(false);
    }
}

void MainWindow::lookLabelDoubleClick() {
    // The three items are shown or hidden together, following the product-picture item. The label
    // turns blue when they appear and red when they go.
    const bool show = !actions_.mmProductImage->isVisible();
    for (QAction* a : {actions_.mmProductImage, actions_.mmWallpaper, actions_.mmWsColor}) {
        a->setVisible(show);
    }
    setLabelColour(show ? QColor(Qt::blue) : QColor(Qt::red));
}

void MainWindow::chooseLookPicture(bool wallpaper) {
    // setting is a reference into the settings, so the assignment below changes the product
    // picture or the wallpaper in place.
    std::string& setting = wallpaper ? ctx_.settings.wallpaper : ctx_.settings.productPicture;
    QFileDialog dlg(this);
    dlg.setObjectName(QStringLiteral("dlgPictureOpen"));
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setNameFilter(QStringLiteral("Pictures (*.jpg *.jpeg *.png *.bmp);;All Files (*)"));
    dlg.setDirectory(fromPath(ctx_.programFolder));
    if (!setting.empty()) dlg.selectFile(resolveBeside(setting));
    // A cancelled dialog or an empty selection leaves the setting unchanged.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
    QString chosen = dlg.selectedFiles().first();
    // Pictures beside the program are kept by name, so the folder can move.
    const QString folder = fromPath(ctx_.programFolder);
    // With program folder F, a chosen file F + "pics/a.png" is stored as "pics/a.png". A file
    // elsewhere keeps its full path.
    if (chosen.startsWith(folder)) chosen = chosen.mid(folder.size());
    setting = toPath(chosen);
    // The pictures are reloaded so that the new choice shows at once.
    loadPictures();
}

void MainWindow::chooseRobot() {
    const auto chosen =
        askRobot(this, ctx_.language(), ctx_.settings.title, fromPath(ctx_.programFolder));
    if (!chosen) return;
    // The choice is compared with the title the running application uses, not with the setting it
    // replaces. The settings are saved even when the title is unchanged.
    const bool changed = *chosen != ctx_.applicationTitle;
    ctx_.settings.title = *chosen;
    ctx_.settings.titleChosen = true;
    context::saveSettings(ctx_);
    // Everything the profile decides (connectors, pictures, the loaders a
    // download accepts) is set up at start-up.
    if (changed)
        ctx_.ui->ask(context::ownText(context::OwnText::RobotNextStart, ctx_.language()),
                     ctx_.applicationTitle, context::Icon::Information, context::Buttons::Ok);
}

void MainWindow::chooseWorkspaceColour() {
    // The workspace colour is kept as a BGR value. A cancelled dialog returns an invalid colour
    // and changes nothing.
    const QColor c = QColorDialog::getColor(fromBgr(ctx_.settings.workspaceColour), this);
    if (!c.isValid()) return;
    ctx_.settings.workspaceColour = toBgr(c);
    for (ProgWindow* w : windows_) {
        // windows_ may hold null slots, and only the open windows are repainted. The same holds
        // for the grid and line-number setters.
        if (w) w->canvas()->update();
    }
}

void MainWindow::setGrid(bool on) {
    for (ProgWindow* w : windows_) {
        if (w) w->setGrid(on);
    }
}

void MainWindow::setLineNumbers(bool on) {
    for (ProgWindow* w : windows_) {
        if (w) w->setLineNumbers(on);
    }
}

void MainWindow::setDeleteConfirmation(bool on) { editor_->deleteConfirmation = on; }

void MainWindow::cascadeWindows() {
    // As with tiling, program window 0 is shown before the windows are cascaded.
    showProgramWindow(0);
    cascadeProgramWindows(mdi_);
}

void MainWindow::refreshPalette() {
    const context::PaletteState& p = ctx_.palette;
    const bool code = ctx_.codeStyle();
    auto show = [this](const char* name, bool on) {
        palette_[static_cast<size_t>(paletteIndex(name))]->setVisible(on);
    };
    show("btnLcd", p.showLcd);
    show("btnMcb", p.showMcb);
    show("btnOut", p.showOut);
    show("btnServo", p.showServo);
    show("btnCode", p.showCode);
    // The Setup button and the Edit style menu show when the option is on or the C-Code style is
    // in force. The CLib button shows only in the C-Code style.
    btnSetup_->setVisible(p.setupOption || code);
    btnCLib_->setVisible(code);
    actions_.mmEditStyle->menuAction()->setVisible(p.setupOption || code);
    actions_.mmSetupButton->setChecked(p.setupOption || code);
    // The panel is laid out again because its third column depends on showCode and showMcb.
    layoutCommandPanel();
    refreshUserPath();
}

// ---- the serial link -------------------------------------------------------------------------

void MainWindow::comClick() {
    // The launcher decides when to call this callback, which makes the language-edit item visible.
    launcher_.openComSettings([this] { actions_.mmLangEdit->setVisible(true); });
    // Each serial window ends by copying the context's status text into field 0 and refreshing the
    // path.
    refreshAfterSerialWindow();
}

void MainWindow::downloadClick() {
    launcher_.openDownload();
    refreshAfterSerialWindow();
}

void MainWindow::monitorClick() {
    launcher_.openSensorMonitor();
    refreshAfterSerialWindow();
}

void MainWindow::graphClick() {
    launcher_.openSensorGraph();
    refreshAfterSerialWindow();
}

void MainWindow::timeSetClick() {
    launcher_.openClockSetting();
    refreshAfterSerialWindow();
}

void MainWindow::downloadAfterBuild(int resultFlag) {
    // Only a result flag of 1 leads to the download.
    if (resultFlag != 1) return;
    // The image name is the saved program's name with the extension for the board type. The
    // power-on-run choice is read from the build window's check box.
    const std::string image =
        model::withExtension(files_->saveDialogName, download::imageExtension(ctx_.io.boardArm));
    const bool pwrOnRun = buildCommands().buildWindow()->pwrOnRunBox()->isChecked();
    launcher_.openDownloadAfterBuild(image, pwrOnRun);
    refreshAfterSerialWindow();
}

void MainWindow::refreshAfterSerialWindow() {
    status_[0]->setText(fromCp(ctx_.mainStatus0));
    refreshUserPath();
}

}  // namespace flowtile::ui
