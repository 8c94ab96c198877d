// Placeholder: these dialogs keep the editor's defaults until their views land.
#include "dialogs/command_dialogs.h"

#include "editor/editor_port.h"

namespace flowtile::ui {

int runTimerDialog(app::AppContext&, const QRect&, QWidget*) { return editor::kDialogOk; }
int runVarDialog(app::AppContext&, const QRect&, QWidget*) { return editor::kDialogOk; }

}  // namespace flowtile::ui
