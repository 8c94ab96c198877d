// The settings record, product profiles and the settings file.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/model/io_config.h"
#include "core/model/profile.h"
#include "core/support/ini_file.h"
#include "core/support/status.h"

namespace flowtile::context {

using model::ProductProfile;

// The settings record. Each field's comment names its key in the settings
// file (settings_file.cpp reads and writes those exact keys). Strings are
// 8-bit text in the file code page. Paths use '/'.
// The widest indentation step the settings file may set: a wider one is a
// damaged file (a huge step would fill the disk with blanks).
inline constexpr int kMaxTabSpaces = 16;

struct AppSettings {
    std::string title = model::kApplicationTitle;  // FRM TITLE: the robot chosen
    // The user chose the robot (their own file names it, or they picked it):
    // only then is TITLE written, so a school default keeps applying.
    bool titleChosen = false;
    bool titleNamed = false;  // some settings file (the user's or a school's) names it
    // COMPORT
    std::string portName = "COM1";          // PortName
    int baudRate = 115200;                  // BaudRate
    int byteSize = 8;                       // ByteSize
    int stopBits = 1;                       // StopBits
    std::string parity = "NONE";            // Parity__
    bool rtsControl = false;                // RTS_Cont
    std::string sendHead = "NONE";          // SendHead
    std::string sendDelimiter = "CR";       // SendDlmt
    std::string receiveHead = "NONE";       // RecvHead
    std::string receiveDelimiter = "CRLF";  // RecvDlmt
    int receiveTimeout = 100;               // RecvTout
    int sendTimeout = 0;                    // SendTout
    int ackTimeout = 1000;                  // Ack_Tout
    // PRJ
    std::string dataFolder;       // DatPath_: default: the user folder (program folder + "User/")
    std::string batchFile;        // BatFile_: default: the kit's folder + the board's batch path
    bool codeStyle = false;       // EdtStyle: false: icon programs, true: C-Code text
    int tabSpaces = 4;            // TAB_Spc_: 0 to kMaxTabSpaces, else the default
    int setupPolicy = 1;          // SetupDef
    int buildSavePolicy = 1;      // BuildJob
    bool mcu2620 = false;         // MCU2620_: mirrors IoConfig::mcu2620
    bool armBoard = true;         // ARMUSE__: mirrors IoConfig::boardArm
    std::string graphDataFolder;  // GraphDatPath
    std::string graphTitle;       // GraphTitle: mirrors IoConfig::graphTitle
    // FRM
    int functionPanel = 4;                // FuncPnl
    int pixyThreshold = 0;                // PixyThresold
    std::string workspaceColourText;      // WSCOLOR: as read; the colour below is what is used
    unsigned workspaceColour = 0xC0DCC0;  // BGR 0x00BBGGRR
    std::string productPicture;           // PRODUCT
    std::string wallpaper;                // WPAPER
    // LANGUAGE
    int language = 0;                         // LANG_NO_: 0 Japanese, 1 English
    std::array<std::string, 2> languageFile;  // LANG_0__ Japanese, LANG_1__ English
    // Unsaved serial-link state flags of the communication settings window.
    bool comChanged = false;
    bool comSearched = false;
};

// Default ARM and PIC compiler path batch files, relative to the program folder.
inline constexpr const char* kArmBatchPath = "Build/ARM/Build_V2.0.0/BuildPath_cltm4c1233.Bat";
inline constexpr const char* kPicBatchPath = "Build/PIC/Build_V130515/BuildPath.Bat";

struct ProfileChoice {
    ProductProfile profile;
    std::string label;
};
// The first matching title rule wins.
ProfileChoice selectProfile(const std::string& applicationTitle);

struct ProfileDefaults {
    bool mcu2620;
    const char* product;
    const char* wallpaper;
    unsigned colour;
};
ProfileDefaults profileDefaults(ProductProfile profile);

// Loads the settings file (missing file, section or key: defaults) into the
// record and the connector names/roles/board of the I/O configuration.
// `programFolder` ends with '/'.
void loadSettings(AppSettings& s, model::IoConfig& io, ProductProfile profile,
                  const std::string& programFolder, const std::string& settingsPath);

// The folders the defaults are made of, each ending in '/': the program
// folder (language files), the user folder (DatPath_, and its "Graph/"), and
// the folder holding the compiler kit "Build/" (BatFile_). A portable folder
// has them all in one place; an installed copy keeps the last two in the
// user's own folders (install_paths.h).
struct SettingsFolders {
    std::string programFolder;
    std::string userFolder;
    std::string kitBase;
};
void loadSettings(AppSettings& s, model::IoConfig& io, ProductProfile profile,
                  const SettingsFolders& folders, const std::string& settingsPath);

// The files the settings are read from. The user's file comes first; each
// key it lacks is taken from the first defaults file that names it (the
// school's defaults, install_paths.h), else the built-in default. Only the
// user's file is ever written.
struct SettingsSources {
    std::string settingsPath;
    std::vector<std::string> defaultsFiles;
    // LANG_NO_ when no file names it: a first run speaks the locale's
    // language (languageForLocale).
    int firstRunLanguage = 0;
};
void loadSettings(AppSettings& s, model::IoConfig& io, ProductProfile profile,
                  const SettingsFolders& folders, const SettingsSources& sources);

// The robot the settings name ([FRM] TITLE, from the user's file or a
// school default): one of the products' titles; the default title when none
// or an unknown one is named.
std::string settingsTitle(const SettingsSources& sources);
// The title of the product with this short name ("Pelta", case ignored);
// empty when there is none.
std::string productTitle(const std::string& name);

// The interface language of a first run from the locale variables LC_ALL,
// LC_MESSAGES and LANG (the first that is not empty decides): 0 Japanese
// when it starts with "ja", else 1 English.
int languageForLocale(const std::string& lcAll, const std::string& lcMessages,
                      const std::string& lang);
// The same from this process's environment.
int localeLanguage();

// Rewrites every key; a failure says why the file could not be written.
// The board kind, MCU and graph title are written from the I/O configuration,
// which holds the live values (AppSettings::armBoard, MCU2620_ and GraphTitle
// are its mirrors). Keys of the file that are not ours (PixyThresold among
// them) stay as they are. A failed write leaves the old file intact, and so
// does a file that cannot be read or that the user made read-only.
// saveSettings(AppContext&) (app_context.h) also shows the outcome.
support::Status saveSettings(const AppSettings& s, const model::IoConfig& io,
                             const std::string& settingsPath);

// The one way any part of Flowtile changes the settings file: the file is
// read whole, `edit` changes what it read, and the result replaces it. A
// file that exists but cannot be read, or that the user made read-only, is
// refused and left as it is - never replaced by the edited keys alone.
support::Status editSettingsFile(const std::string& settingsPath,
                                 const std::function<void(support::IniDocument&)>& edit);

// Sets the sensor-graph title in both places that hold it.
inline void setGraphTitle(AppSettings& s, model::IoConfig& io, const std::string& title) {
    s.graphTitle = title;
    io.graphTitle = title;
}

// The workspace colour text: decimal or hexadecimal with a leading "0x",
// blanks around allowed, 0 .. 0xFFFFFF. False when it is no colour.
bool parseColourText(const std::string& text, unsigned& colour);
// "0x%06X".
std::string colourText(unsigned colour);

// The profile's connector names and roles for CN1..CN20.
void profileConnectorDefaults(ProductProfile profile,
                              std::array<std::string, model::kMaxConnectors>& names,
                              std::array<int, model::kMaxConnectors>& roles);

// The settings file of an executable: its path with the extension ".ini".
std::string settingsPathFor(const std::string& executablePath);

}  // namespace flowtile::context
