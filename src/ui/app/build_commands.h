// The Build and Print commands of the main window, the print preview, the
// build-folder item and the hand-over from a build to the download. The main
// window owns one BuildCommands and forwards its menu items and tool buttons
// to it (the menu table in ui/app/main_actions.cpp).
#pragma once

#include <QObject>

#include "core/app/build_command.h"

namespace flowtile::support {
class ProcessLauncher;
}  // namespace flowtile::support

namespace flowtile::ui {

class BuildWindow;
class MainWindow;

class BuildCommands : public QObject {
    Q_OBJECT
public:
    // The build window (frmBuild) is created here, once, and reused.
    explicit BuildCommands(MainWindow& main, support::ProcessLauncher* launcher = nullptr);

    // mmBuild / btnBuild: save before the build, the build window, then the
    // download when it returned OK with its download box ticked.
    void build();
    // mmPrint: the print dialog (dlgPrinter), then the listing of the
    // current program (the C text of Main in the C-Code style).
    void print();
    // The print preview of the same listing.
    void printPreview();
    // mmBuildPathName: the "Build Path" chooser.
    void chooseBuildFolder();
    // The caption of mmBuildPathName: the build folder.
    QString buildFolderText() const;

    BuildWindow* buildWindow() const { return window_; }

    // The download that follows a build (the Download command fills it in):
    // called with the build window's result flag.
    app::DownloadHandOver downloadHandOver;

private:
    void refreshBuildPathItem();
    void showErrorPlace(const codegen::ErrorPlace& place);

    MainWindow& main_;
    BuildWindow* window_ = nullptr;
};

// Caption of the print preview item in the language 0 (Japanese) or 1 (English).
QString printPreviewCaption(int language);

}  // namespace flowtile::ui
