/*
 * Turns recorded port states into the main window's status panel 0 text, and updates
 * ctx.mainStatus0 only when the text changes.
 */
#include "core/context/port_status.h"

#include "core/context/app_context.h"

namespace flowtile::context {

PortState portState(const AppContext& ctx) {
    // A state stored for an earlier port name reads as Unknown once the settings name another
    // port.
    return ctx.portStatus.port == ctx.settings.portName ? ctx.portStatus.state : PortState::Unknown;
}

std::string portStatusText(const AppContext& ctx) {
    const std::string& port = ctx.settings.portName;
    switch (portState(ctx)) {
        case PortState::Lost:
            return "COM:OFF";
        case PortState::OpenFailed:
        case PortState::Absent:
            return port + ":NG";
        case PortState::Unknown:
        case PortState::Opened:
            break;
    }
    return port + ":OK";
}

bool notePortState(AppContext& ctx, const std::string& port, PortState state) {
    // Recorded even for another port, so it applies if the settings switch back to that port.
    ctx.portStatus = {port, state};
    if (port != ctx.settings.portName) return false;
    const std::string text = portStatusText(ctx);
    if (text == ctx.mainStatus0) return false;
    ctx.mainStatus0 = text;
    return true;
}

bool notePortPresence(AppContext& ctx, bool present) {
    const PortState now = portState(ctx);
    // A lost line stays Lost so the panel keeps "COM:OFF"; a device returning after Absent becomes
    // Unknown, which shows ":OK".
    if (!present && now != PortState::Absent && now != PortState::Lost)
        return notePortState(ctx, ctx.settings.portName, PortState::Absent);
    if (present && now == PortState::Absent)
        return notePortState(ctx, ctx.settings.portName, PortState::Unknown);
    return false;
}

}  // namespace flowtile::context
