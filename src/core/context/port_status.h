// What status panel 0 of the main window says about the port in the
// settings: the port's last known state, kept up to date as it changes —
// opened, failed to open, lost while open, gone from the system, back again.
#pragma once

#include <string>

namespace flowtile::context {

struct AppContext;

enum class PortState {
    Unknown,     // nothing known since the start or since the port name changed
    Opened,      // the last opening worked
    OpenFailed,  // the last opening failed
    Lost,        // the line was lost while open
    Absent,      // the device is not there (unplugged, the virtual board ended)
};

// The state of one port: a state noted for another port name counts as Unknown.
struct PortStatus {
    std::string port;
    PortState state = PortState::Unknown;
};

// The state of the port the settings name.
PortState portState(const AppContext& ctx);

// Status panel 0 for that state: "<port>:OK" (opened, or nothing known),
// "<port>:NG" (failed to open, or not there), "COM:OFF" (lost).
std::string portStatusText(const AppContext& ctx);

// Notes what became of `port` and, when it is the port of the settings,
// shows it in status panel 0 (ctx.mainStatus0). True when the panel changed.
bool notePortState(AppContext& ctx, const std::string& port, PortState state);

// Whether the device of the settings' port is there, as the main window
// looks while the port is closed: a port that goes away says so (a lost
// line keeps saying "COM:OFF"), one that comes back is no longer "NG" for
// that reason. True when the panel changed.
bool notePortPresence(AppContext& ctx, bool present);

}  // namespace flowtile::context
