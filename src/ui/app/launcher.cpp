/*
 * Turns the main window's requests into modal dialogs and serial windows. It keeps the context,
 * the parent widget and two callbacks: one maps a program slot to its window and may yield null,
 * the other yields the serial link. The link is asked for anew at each opening and never stored.
 * Command dialogs are placed from the screen rectangle of the request's row, and file dialogs of
 * both kinds come from one helper. The graph's choices live in the launcher, so they outlast each
 * opening.
 */
#include "ui/app/launcher.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QWidget>

#include "ui/common/qt_text.h"
#include "ui/dialogs/code_view.h"
#include "ui/dialogs/command_dialogs.h"
#include "ui/dialogs/flow_views.h"
#include "ui/dialogs/setup_view.h"
#include "ui/download/download_commands.h"
#include "ui/editor/prog_window.h"
#include "ui/serial/com_window.h"

namespace flowtile::ui {

namespace {

// An empty initial path selects the folder, and an absolute one is used as it stands. A relative
// one is appended to the folder with no separator added: folder "/data/progs/" and name "a.txt"
// give "/data/progs/a.txt".
QString initialSelection(const editor::FileDialogRequest& r) {
    const QString folder = fromPath(r.folder);
    const QString name = fromPath(r.initialPath);
    if (name.isEmpty()) return folder;
    if (QFileInfo(name).isAbsolute()) return name;
    return folder + name;
}

// One file dialog of either kind, started from the request.
std::string runFileDialog(QWidget* parent, const editor::FileDialogRequest& request, bool save) {
    QFileDialog dlg(parent);
    dlg.setObjectName(save ? QStringLiteral("dlgSave") : QStringLiteral("dlgOpen"));
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Open accepts only a file that exists; save also accepts a new name.
    dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dlg.setNameFilters(qtFilters(request.filter));
    if (save) {
        dlg.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
        // The overwrite prompt shows only when the request asks for it.
        dlg.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    }
    // An empty folder leaves the dialog in Qt's own starting directory.
    if (!request.folder.empty()) dlg.setDirectory(fromPath(request.folder));
    if (!request.initialPath.empty()) dlg.selectFile(initialSelection(request));
    // Cancelling, or accepting with nothing selected, returns the empty string that callers read
    // as cancelled. Otherwise only the first selected file counts.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    return toPath(dlg.selectedFiles().first());
}

}  // namespace

Launcher::Launcher(context::AppContext& ctx, QWidget* parent, WindowOf windowOf, LinkOf linkOf)
    : ctx_(ctx), parent_(parent), windowOf_(std::move(windowOf)), linkOf_(std::move(linkOf)) {}

int Launcher::runCommandDialog(editor::DialogRequest& request) {
    ProgWindow* w = windowOf_(request.slot);
    // With no window for the slot, the dialog falls back to an 80 by 30 rectangle at (100, 100) of
    // the parent, mapped to screen coordinates.
    const QRect icon = w ? w->iconScreenRect(request.row)
                         : QRect(parent_->mapToGlobal(QPoint(100, 100)), QSize(80, 30));
    switch (request.kind) {
        case editor::DialogKind::Condition: {
            ConditionView view(ctx_, parent_);
            return view.run(icon);
        }
        case editor::DialogKind::Repeat: {
            RepeatView view(ctx_, parent_);
            return view.run(icon);
        }
        case editor::DialogKind::SubProg: {
            // The sub-program view picks its file through this launcher, so its open dialog uses
            // the same parent and helper as the menu's.
            SubProgView view(
                ctx_, [this](const editor::FileDialogRequest& r) { return chooseOpenFile(r); },
                parent_);
            return view.run(icon, request);
        }
        case editor::DialogKind::Speed:
            return runSpeedDialog(ctx_, icon, parent_);
        case editor::DialogKind::Motor3ch:
            return runMotor3chDialog(ctx_, icon, parent_);
        case editor::DialogKind::ExMotor:
            return runExMotorDialog(ctx_, icon, parent_);
        case editor::DialogKind::Servo:
            return runServoDialog(ctx_, icon, parent_);
        case editor::DialogKind::Pwm:
            return runPwmDialog(ctx_, icon, parent_);
        case editor::DialogKind::Timer:
            return runTimerDialog(ctx_, icon, parent_);
        case editor::DialogKind::Var:
            return runVarDialog(ctx_, icon, parent_);
        case editor::DialogKind::Sensor:
            return runSensorDialog(ctx_, icon, parent_);
        case editor::DialogKind::Dir:
            return runDirDialog(ctx_, icon, parent_);
        case editor::DialogKind::Out:
            return runOutDialog(ctx_, icon, parent_);
        case editor::DialogKind::Led:
            return runLedDialog(ctx_, icon, parent_);
        case editor::DialogKind::Lcd:
            return runLcdDialog(ctx_, icon, parent_);
        case editor::DialogKind::Code:
            return runCodeDialog(ctx_, icon, parent_);
    }
    // Reached only for a kind outside the cases above, which counts as OK.
    return editor::kDialogOk;
}

std::string Launcher::chooseOpenFile(const editor::FileDialogRequest& request) {
    return runFileDialog(parent_, request, false);
}

std::string Launcher::chooseSaveFile(const editor::FileDialogRequest& request) {
    return runFileDialog(parent_, request, true);
}

int Launcher::runSetup(const QRect& button) { return runSetupDialog(ctx_, parent_, button); }

void Launcher::toggleCodeLibrary(const QRect& button) {
    // The window is looked up when the library asks for it, so it follows the program that is
    // current at that time, not now.
    toggleCodeLibraryWindow(ctx_, parent_, button,
                            [this] { return windowOf_(ctx_.store.currentProgram); });
}

void Launcher::closeCodeLibrary() { closeCodeLibraryWindow(parent_); }

bool Launcher::openComSettings(const std::function<void()>& revealLanguageEditor) {
    // Each serial window takes the link that linkOf_ yields at the moment it opens.
    return runComSettings(ctx_, linkOf_(), parent_, revealLanguageEditor);
}

int Launcher::openDownload() { return runDownloadCommand(ctx_, linkOf_(), parent_); }

int Launcher::openDownloadAfterBuild(const std::string& imagePath, bool pwrOnRun) {
    return runDownloadAfterBuild(ctx_, linkOf_(), parent_, imagePath, pwrOnRun);
}

int Launcher::openSensorMonitor() { return ui::openSensorMonitor(ctx_, linkOf_(), parent_); }

int Launcher::openSensorGraph() {
    // The graph gets a pointer to the launcher's own choices, so what it changes is there at the
    // next opening.
    return ui::openSensorGraph(ctx_, linkOf_(), parent_, &graphChoices_);
}

int Launcher::openClockSetting() { return ui::openClockSetting(ctx_, linkOf_(), parent_); }

}  // namespace flowtile::ui
