// Placeholder: these dialogs keep the editor's defaults until their views land.
#include "dialogs/command_dialogs.h"

#include "editor/editor_port.h"

namespace flowtile::ui {

int runSpeedDialog(app::AppContext&, const QRect&, QWidget*) { return editor::kDialogOk; }
int runMotor3chDialog(app::AppContext&, const QRect&, QWidget*) { return editor::kDialogOk; }
int runExMotorDialog(app::AppContext&, const QRect&, QWidget*) { return editor::kDialogOk; }
int runServoDialog(app::AppContext&, const QRect&, QWidget*) { return editor::kDialogOk; }
int runPwmDialog(app::AppContext&, const QRect&, QWidget*) { return editor::kDialogOk; }

}  // namespace flowtile::ui
