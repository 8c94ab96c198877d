// Opens the windows the main window hands work to, so that its commands only
// forward: the command dialogs of the editor, the file dialogs, the I/O
// set-up, the code library window, and the windows over the serial link
// (communication settings, download, sensor monitor, sensor graph, clock).
// Each serial window opens the port, runs modally and closes the port again
// through its own folder's entry function; the launcher supplies the link
// and keeps what the sensor graph keeps from one opening to the next.
#pragma once

#include <QRect>
#include <functional>
#include <string>

#include "core/context/app_context.h"
#include "core/context/editor_port.h"
#include "core/serial/link.h"
#include "ui/tools/robot_tools.h"

class QWidget;

namespace flowtile::ui {

class ProgWindow;

class Launcher {
public:
    using WindowOf = std::function<ProgWindow*(int slot)>;
    using LinkOf = std::function<serial::Link&()>;
    Launcher(context::AppContext& ctx, QWidget* parent, WindowOf windowOf, LinkOf linkOf);

    // A command dialog next to its row, modal; kDialogOk or kDialogCancel.
    int runCommandDialog(editor::DialogRequest& request);

    // The file dialogs; the chosen full path, or empty when cancelled.
    std::string chooseOpenFile(const editor::FileDialogRequest& request);
    std::string chooseSaveFile(const editor::FileDialogRequest& request);

    // The I/O set-up dialog below `button` (screen coordinates).
    int runSetup(const QRect& button);

    // Shows or closes the code library window of the C-Code style.
    void toggleCodeLibrary(const QRect& button);
    void closeCodeLibrary();

    // The serial windows; the caller shows what they changed (status panel
    // 0, the user folder). The communication settings return true on OK;
    // the others the window's result, 0 when nothing was shown.
    // `revealLanguageEditor`: what the settings window's hidden double click
    // reveals in the main window.
    bool openComSettings(const std::function<void()>& revealLanguageEditor);
    // Download of an image chosen in an open dialog (mmDownLoad, btnDownLoad).
    int openDownload();
    // Download straight after a build; pwrOnRun is the build window's box.
    int openDownloadAfterBuild(const std::string& imagePath, bool pwrOnRun);
    int openSensorMonitor();
    int openSensorGraph();
    int openClockSetting();

private:
    context::AppContext& ctx_;
    QWidget* parent_;
    WindowOf windowOf_;
    LinkOf linkOf_;
    GraphChoices graphChoices_;
};

}  // namespace flowtile::ui
