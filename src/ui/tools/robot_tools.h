// The robot tools as the main window's commands open them: the sensor
// monitor (mmMonitor, btnMonitor), the sensor graph (mmGraph, ARM board only)
// and the controller clock (mmTimeSet). Each opens the serial port, shows its
// window modally — SensorMonitorWindow for the board kind, GraphWindow,
// ClockWindow — and closes the port when the window returns. The result is
// the window's, or 0 when nothing was shown: a port that does not open ends
// the command before the window shows (the link shows why).
#pragma once

#include "core/context/app_context.h"
#include "core/serial/link.h"
#include "core/tools/graph_samples.h"

class QWidget;

namespace flowtile::ui {

int openSensorMonitor(context::AppContext& ctx, serial::Link& link, QWidget* parent);
int openClockSetting(context::AppContext& ctx, serial::Link& link, QWidget* parent);

// What the sensor graph keeps from one opening to the next while the
// program runs: the time span and the link choice.
struct GraphChoices {
    int spanIndex = tools::kDefaultSpan;
    bool wired = true;
};

// The sensor graph; 0 without a window on boards other than the ARM board.
// The window starts with `kept` (the defaults when it is null) and hands the
// choices back when it closes.
int openSensorGraph(context::AppContext& ctx, serial::Link& link, QWidget* parent,
                    GraphChoices* kept = nullptr);

}  // namespace flowtile::ui
