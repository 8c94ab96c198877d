// Entry points of the command dialogs the editor runs for a row. Each reads
// ctx.store.editCommand when shown and, on OK, writes back the fields it owns.
// `icon` is the screen rectangle of the row's icon (for placement). Each
// returns editor::kDialogOk (1) or editor::kDialogCancel (2).
#pragma once

#include <QRect>

class QWidget;

namespace flowtile::app {
struct AppContext;
}

namespace flowtile::ui {

// Motion commands: motion_views.cpp
int runSpeedDialog(app::AppContext& ctx, const QRect& icon, QWidget* parent);
int runMotor3chDialog(app::AppContext& ctx, const QRect& icon, QWidget* parent);
int runExMotorDialog(app::AppContext& ctx, const QRect& icon, QWidget* parent);
int runServoDialog(app::AppContext& ctx, const QRect& icon, QWidget* parent);
int runPwmDialog(app::AppContext& ctx, const QRect& icon, QWidget* parent);

// Timer and variable commands: data_views.cpp
int runTimerDialog(app::AppContext& ctx, const QRect& icon, QWidget* parent);
int runVarDialog(app::AppContext& ctx, const QRect& icon, QWidget* parent);

// Sensor, direction, output, LED and LCD commands: sensor_views.cpp
int runSensorDialog(app::AppContext& ctx, const QRect& icon, QWidget* parent);
int runDirDialog(app::AppContext& ctx, const QRect& icon, QWidget* parent);
int runOutDialog(app::AppContext& ctx, const QRect& icon, QWidget* parent);
int runLedDialog(app::AppContext& ctx, const QRect& icon, QWidget* parent);
int runLcdDialog(app::AppContext& ctx, const QRect& icon, QWidget* parent);

// The C code dialog in the icon style: code_view.cpp
int runCodeDialog(app::AppContext& ctx, const QRect& icon, QWidget* parent);

}  // namespace flowtile::ui
