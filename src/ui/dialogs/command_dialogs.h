// Entry points of the command dialogs the editor runs for a row. Each reads
// ctx.store.editCommand when shown and, on OK, writes back the fields it owns.
// `icon` is the screen rectangle of the row's icon (for placement). Each
// returns editor::kDialogOk (1) or editor::kDialogCancel (2).
#pragma once

#include <QRect>

class QWidget;

namespace flowtile::context {
struct AppContext;
}  // namespace flowtile::context

namespace flowtile::ui {

// Motion commands: motion_views.cpp
int runSpeedDialog(context::AppContext& ctx, const QRect& icon, QWidget* parent);
int runMotor3chDialog(context::AppContext& ctx, const QRect& icon, QWidget* parent);
int runExMotorDialog(context::AppContext& ctx, const QRect& icon, QWidget* parent);
int runServoDialog(context::AppContext& ctx, const QRect& icon, QWidget* parent);
int runPwmDialog(context::AppContext& ctx, const QRect& icon, QWidget* parent);

// Timer and variable commands: data_views.cpp
int runTimerDialog(context::AppContext& ctx, const QRect& icon, QWidget* parent);
int runVarDialog(context::AppContext& ctx, const QRect& icon, QWidget* parent);

// Sensor, direction, output, LED and LCD commands: sensor_views.cpp
int runSensorDialog(context::AppContext& ctx, const QRect& icon, QWidget* parent);
int runDirDialog(context::AppContext& ctx, const QRect& icon, QWidget* parent);
int runOutDialog(context::AppContext& ctx, const QRect& icon, QWidget* parent);
int runLedDialog(context::AppContext& ctx, const QRect& icon, QWidget* parent);
int runLcdDialog(context::AppContext& ctx, const QRect& icon, QWidget* parent);

// The C code dialog in the icon style: code_view.cpp
int runCodeDialog(context::AppContext& ctx, const QRect& icon, QWidget* parent);

}  // namespace flowtile::ui
