// The robot tools of the main window: the sensor monitor (mmMonitor,
// btnMonitor), the sensor graph (mmGraph, ARM board only) and the controller
// clock (mmTimeSet). Each command opens the serial port, shows its window
// modally — SensorMonitorWindow for the ARM or PIC board, GraphWindow,
// ClockWindow — and closes the port when it returns.
// A port that does not open ends the command before the window shows (the
// link shows why). Owned by the main window, created after its LinkHost.
#pragma once

#include <QObject>

#include "core/context/app_context.h"
#include "core/serial/link.h"

class QWidget;

namespace flowtile::ui {

class RobotTools : public QObject {
    Q_OBJECT
public:
    RobotTools(app::AppContext& ctx, serial::Link& link, QObject* parent = nullptr);

    // The window's result, or 0 when the port did not open and nothing was shown.
    int openSensorMonitor(QWidget* parent);
    int openClockSetting(QWidget* parent);
    int openSensorGraph(QWidget* parent);

private:
    app::AppContext& ctx_;
    serial::Link& link_;
};

}  // namespace flowtile::ui
