/*
 * Opens each robot tool modally on an open serial port and closes the port afterwards, returning 0
 * when the port does not open. The graph also carries its span and link choices in and out.
 */
#include "ui/tools/robot_tools.h"

#include "core/tools/graph_recorder.h"
#include "ui/tools/clock_window.h"
#include "ui/tools/graph_window.h"
#include "ui/tools/monitor_window.h"

namespace flowtile::ui {

int openSensorMonitor(context::AppContext& ctx, serial::Link& link, QWidget* parent) {
    if (!link.comOpen(true)) return 0;
    int result = 0;
    {
        SensorMonitorWindow window(ctx, link,
                                   ctx.io.boardArm ? tools::Board::Arm : tools::Board::Pic, parent);
        result = window.run();
    }
    link.comClose();
    return result;
}

int openClockSetting(context::AppContext& ctx, serial::Link& link, QWidget* parent) {
    if (!link.comOpen(true)) return 0;
    int result = 0;
    {
        ClockWindow window(ctx, link, parent);
        result = window.run();
    }
    link.comClose();
    return result;
}

int openSensorGraph(context::AppContext& ctx, serial::Link& link, QWidget* parent,
                    GraphChoices* kept) {
    // Checked before the port is touched, so an unavailable graph opens nothing.
    if (!tools::graphAvailable(ctx)) return 0;
    GraphChoices defaults;
    // With no kept choices, a local copy takes the write-back and is then discarded.
    GraphChoices& choices = kept ? *kept : defaults;
    if (!link.comOpen(true)) return 0;
    GraphWindow window(ctx, link, parent);
    window.model().spanIndex = choices.spanIndex;
    window.model().wired = choices.wired;
    const int result = window.run();
    // The choices are copied back after run, whatever result it returns.
    choices.spanIndex = window.model().spanIndex;
    choices.wired = window.model().wired;
    link.comClose();
    return result;
}

}  // namespace flowtile::ui
