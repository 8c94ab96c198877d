// The Download command (mmDownLoad, btnDownLoad) and the build window's
// hand-over to it. Each entry opens the port, shows DownloadWindow modally and
// closes the port again; on PIC boards an OK result is followed by "R".
// Results: 1 OK, 2 Cancel, 0 when no window was shown (no file chosen, or
// the port did not open — the open failure box is the link's).
#pragma once

#include <string>

#include "core/context/app_context.h"
#include "core/serial/link.h"

class QWidget;

namespace flowtile::ui {

// Download alone: the open dialog (user folder, "Program (*.bin)" or
// "Program (*.Hex)" filter) picks the image; cancelling it opens no port.
int runDownloadCommand(context::AppContext& ctx, serial::Link& link, QWidget* parent);

// Straight from a build with ckDownLoad ticked: the image beside the program
// file (the save dialog's name with ".bin" / ".Hex"). pwrOnRun is the build
// window's "PwrOn Run" box.
int runDownloadAfterBuild(context::AppContext& ctx, serial::Link& link, QWidget* parent,
                          const std::string& imagePath, bool pwrOnRun);

}  // namespace flowtile::ui
