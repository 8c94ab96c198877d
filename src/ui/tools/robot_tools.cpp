#include "ui/tools/robot_tools.h"

#include "ui/tools/clock_window.h"
#include "ui/tools/graph_window.h"
#include "ui/tools/monitor_window.h"

namespace flowtile::ui {

RobotTools::RobotTools(app::AppContext& ctx, serial::Link& link, QObject* parent)
    : QObject(parent), ctx_(ctx), link_(link) {
    setObjectName(QStringLiteral("robotTools"));
}

int RobotTools::openSensorMonitor(QWidget* parent) {
    if (!link_.comOpen(true)) return 0;
    int result = 0;
    {
        SensorMonitorWindow window(
            ctx_, link_, ctx_.io.boardArm ? tools::Board::Arm : tools::Board::Pic, parent);
        result = window.run();
    }
    link_.comClose();
    return result;
}

int RobotTools::openSensorGraph(QWidget* parent) {
    return ui::openSensorGraph(ctx_, link_, parent);
}

int RobotTools::openClockSetting(QWidget* parent) {
    if (!link_.comOpen(true)) return 0;
    int result = 0;
    {
        ClockWindow window(ctx_, link_, parent);
        result = window.run();
    }
    link_.comClose();
    return result;
}

}  // namespace flowtile::ui
