// The application context: the single instances of the system, passed to
// whatever needs them. Tests build a fresh one per case.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/context/messages.h"
#include "core/context/port_status.h"
#include "core/context/settings.h"
#include "core/context/ui_port.h"
#include "core/model/io_config.h"
#include "core/model/program_store.h"

namespace flowtile::context {

// Which palette commands and shell controls the configuration offers.
struct PaletteState {
    bool setupOption = false;  // the Setup option: Setup button and style submenu shown
    bool showLcd = false;
    bool showMcb = false;
    bool showOut = false;
    bool showServo = false;
    bool showCode = false;
    bool showCLib = false;
};

struct AppContext {
    std::string applicationTitle = model::kApplicationTitle;  // the robot chosen
    // A title asked for before start-up (flowtilec --profile), over the
    // settings' choice for this run; empty: the settings decide.
    std::string requestedTitle;
    ProductProfile profile = model::ProfileVantor;
    std::string profileLabel = "Vantor";
    std::string programFolder;  // folder of the executable, with a trailing '/'
    std::string settingsPath;
    std::string kitBase;  // folder holding the compiler kit "Build/"; empty: programFolder
    std::vector<std::string> startupWarnings;  // what start-up could not do, one line each
    std::string userFolder;   // folder of the last program opened, saved or downloaded
    std::string mainStatus0;  // main window status panel 0 ("COM1:OK", "Ini:NG")
    PortStatus portStatus;    // what panel 0 says of the port (port_status.h)
    AppSettings settings;
    model::IoConfig io;
    LangTable lang;
    model::ProgramStore store;
    PaletteState palette;
    bool buildRunning = false;  // variable texts use the build form while set
    UiPort* ui = &silentUi;

    int language() const { return settings.language == 1 ? 1 : 0; }
    const std::string& msg(int number) const { return lang.msg(language(), number); }
    const std::string& kitFolder() const { return kitBase.empty() ? programFolder : kitBase; }
    bool codeStyle() const { return settings.codeStyle; }

private:
    SilentUi silentUi;
};

// What start-up takes from the machine besides the program folder: the
// system-wide defaults files and the first-run language. The machine's own
// are the install rule's files and the locale's language; tests give theirs.
struct StartEnvironment {
    std::vector<std::string> defaultsFiles;
    int firstRunLanguage = 0;
};

// Creation of the main window without its widgets: profile from the title,
// default set-up, settings, language files, options by profile. Used alike by
// the desktop app and flowtilec so that both see the same configuration.
// The settings file is `settingsPath` when given, else the executable's
// (beside it, or in the user's configuration folder when the program folder
// is an installed or read-only one: install_paths.h); the system-wide
// defaults lie under it either way. What could not be done — a language file
// that cannot be read, a user folder that cannot be made — is kept in
// startupWarnings and written to standard error, one line each.
void startApplication(AppContext& ctx, const std::string& executablePath,
                      const std::string& settingsPath = {},
                      const std::optional<StartEnvironment>& environment = std::nullopt);

// Saves the settings to the settings file; status panel 0 then says how it
// went: "Ini:NG", or else the port's state ("<PortName>:OK" unless the port
// is known to be lost, missing or failing: port_status.h).
void saveSettings(AppContext& ctx);

// Palette refresh after every change of the configuration.
void refreshPalette(AppContext& ctx);

// The built-in default set-up (flag 2 counts as true; false only refreshes
// the palette and encodes).
void applyDefaultSetup(AppContext& ctx, int flag);

// The SetupDef policy applied when programs are reset for New or Open.
// Policy 2 asks through the UI port's set-up question dialog.
void applySetupPolicy(AppContext& ctx);

}  // namespace flowtile::context
