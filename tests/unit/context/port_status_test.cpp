// Status panel 0 of the main window follows the port's real state: opened,
// failing, lost, gone and back, and only for the port the settings name.
#include "core/context/port_status.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "core/context/app_context.h"

namespace flowtile::context {
namespace {

// The settings name /dev/ttyUSB0, so only notes for that name may change the panel. Each step's
// event returns whether the panel text changed.
TEST(PortStatus, PanelFollowsThePortOfTheSettings) {
    AppContext ctx;
    ctx.settings.portName = "/dev/ttyUSB0";
    struct Step {
        const char* what;
        std::function<bool()> event;
        bool changed;
        std::string panel;
    } steps[] = {
        {"opened", [&] { return notePortState(ctx, "/dev/ttyUSB0", PortState::Opened); }, true,
         "/dev/ttyUSB0:OK"},
        {"lost", [&] { return notePortState(ctx, "/dev/ttyUSB0", PortState::Lost); }, true,
         "COM:OFF"},
        {"gone after a loss: still OFF", [&] { return notePortPresence(ctx, false); }, false,
         "COM:OFF"},
        {"reopened", [&] { return notePortState(ctx, "/dev/ttyUSB0", PortState::Opened); }, true,
         "/dev/ttyUSB0:OK"},
        {"unplugged while closed", [&] { return notePortPresence(ctx, false); }, true,
         "/dev/ttyUSB0:NG"},
        {"still gone", [&] { return notePortPresence(ctx, false); }, false, "/dev/ttyUSB0:NG"},
        {"plugged in again", [&] { return notePortPresence(ctx, true); }, true, "/dev/ttyUSB0:OK"},
        {"fails to open", [&] { return notePortState(ctx, "/dev/ttyUSB0", PortState::OpenFailed); },
         true, "/dev/ttyUSB0:NG"},
        {"there, but still failing", [&] { return notePortPresence(ctx, true); }, false,
         "/dev/ttyUSB0:NG"},
        {"another port tried (a search)",
         [&] { return notePortState(ctx, "/dev/ttyS0", PortState::OpenFailed); }, false,
         "/dev/ttyUSB0:NG"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(s.event(), s.changed);
        // After each event the panel must read as the step expects, including steps that report no
        // change.
        EXPECT_EQ(ctx.mainStatus0, s.panel);
    }
    // A state noted for another name says nothing of the settings' port.
    EXPECT_EQ(portState(ctx), PortState::Unknown);
    // With the state Unknown, the freshly built text reads ":OK", while the panel left by the last
    // step still shows ":NG".
    EXPECT_EQ(portStatusText(ctx), "/dev/ttyUSB0:OK");
}

TEST(PortStatus, SavingTheSettingsShowsTheKnownState) {
    AppContext ctx;
    ctx.settings.portName = "/dev/ttyUSB0";
    // A settings path in a missing folder makes saving fail, and the panel then shows "Ini:NG"
    // instead of the port.
    ctx.settingsPath = "/no/such/folder/flowtile.ini";
    saveSettings(ctx);
    EXPECT_EQ(ctx.mainStatus0, "Ini:NG");
    // `mkdtemp` rewrites the XXXXXX in place, so the pattern must be a writable array; it returns
    // a fresh folder where saving can succeed.
    char pattern[] = "/tmp/flowtile-portstatus-XXXXXX";
    const std::string dir = ::mkdtemp(pattern);
    ctx.settingsPath = dir + "/flowtile.ini";
    // The result is discarded on purpose: only what the following save shows is checked.
    static_cast<void>(notePortState(ctx, "/dev/ttyUSB0", PortState::Absent));
    saveSettings(ctx);
    EXPECT_EQ(ctx.mainStatus0, "/dev/ttyUSB0:NG");  // not ":OK" for a missing device
    static_cast<void>(notePortState(ctx, "/dev/ttyUSB0", PortState::Opened));
    saveSettings(ctx);
    EXPECT_EQ(ctx.mainStatus0, "/dev/ttyUSB0:OK");
    // Removes the saved file and then the now empty folder.
    std::remove(ctx.settingsPath.c_str());
    ::rmdir(dir.c_str());
}

}  // namespace
}  // namespace flowtile::context
