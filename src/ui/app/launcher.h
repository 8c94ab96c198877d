// Opens the windows the main window hands work to: the command dialogs of
// the editor, the file dialogs, the I/O set-up and the code library window.
// The tool windows of later commands open here too, so the main window only
// forwards.
#pragma once

#include <QRect>
#include <functional>
#include <string>

#include "core/context/app_context.h"
#include "core/context/editor_port.h"

class QWidget;

namespace flowtile::ui {

class ProgWindow;

class Launcher {
public:
    using WindowOf = std::function<ProgWindow*(int slot)>;
    Launcher(app::AppContext& ctx, QWidget* parent, WindowOf windowOf);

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

private:
    app::AppContext& ctx_;
    QWidget* parent_;
    WindowOf windowOf_;
};

}  // namespace flowtile::ui
