// Placeholder: these dialogs keep the editor's defaults until their views land.
#include "dialogs/command_dialogs.h"

#include "editor/editor_port.h"

namespace flowtile::ui {

int runSensorDialog(app::AppContext&, const QRect&, QWidget*) { return editor::kDialogOk; }
int runDirDialog(app::AppContext&, const QRect&, QWidget*) { return editor::kDialogOk; }
int runOutDialog(app::AppContext&, const QRect&, QWidget*) { return editor::kDialogOk; }
int runLedDialog(app::AppContext&, const QRect&, QWidget*) { return editor::kDialogOk; }
int runLcdDialog(app::AppContext&, const QRect&, QWidget*) { return editor::kDialogOk; }

}  // namespace flowtile::ui
