#include "ui/download/download_commands.h"

#include <unistd.h>

#include <QFileDialog>

#include "core/download/download_session.h"
#include "ui/common/qt_text.h"
#include "ui/download/download_window.h"

namespace flowtile::ui {

namespace {

int showDownload(context::AppContext& ctx, serial::Link& link, QWidget* parent,
                 const std::string& imagePath, bool pwrOnRun) {
    if (!link.comOpen(true)) return 0;
    DownloadWindow window(ctx, link, parent);
    download::DownloadSession& m = window.model();
    m.setImagePath(imagePath);
    m.pwrOnRun = pwrOnRun;
    if (link.armBoard() && !m.imageFolder.empty()) {
        ctx.userFolder = m.imageFolder;
        if (::chdir(m.imageFolder.c_str()) != 0) {
            // The image is named by its full path; the current folder is a convenience.
        }
    }
    // The PIC board's "R" went out from the window itself when the transfer
    // succeeded (unless "PwrOn Run" keeps the program stopped): a second one
    // would reach the board program's line buffer.
    const int result = window.run();
    link.comClose();
    return result;
}

}  // namespace

int runDownloadCommand(context::AppContext& ctx, serial::Link& link, QWidget* parent) {
    const QString path =
        QFileDialog::getOpenFileName(parent, {}, fromPath(ctx.userFolder),
                                     qtFilters(download::imageFilter(link.armBoard())).join(";;"));
    if (path.isEmpty()) return 0;
    return showDownload(ctx, link, parent, toPath(path), false);
}

int runDownloadAfterBuild(context::AppContext& ctx, serial::Link& link, QWidget* parent,
                          const std::string& imagePath, bool pwrOnRun) {
    return showDownload(ctx, link, parent, imagePath, pwrOnRun);
}

}  // namespace flowtile::ui
