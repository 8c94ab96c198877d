// The settings record, product profiles and the settings file.
#pragma once

#include <array>
#include <string>

#include "core/model/io_config.h"
#include "core/model/profile.h"

namespace flowtile::app {

using model::ProductProfile;

// Settings fields are named after their keys in the settings file. Strings
// are 8-bit text in the file code page. Paths use '/'.
struct AppSettings {
    // COMPORT
    std::string PortName = "COM1";
    int BaudRate = 115200;
    int ByteSize = 8;
    int StopBits = 1;
    std::string Parity__ = "NONE";
    bool RTS_Cont = false;
    std::string SendHead = "NONE";
    std::string SendDlmt = "CR";
    std::string RecvHead = "NONE";
    std::string RecvDlmt = "CRLF";
    int RecvTout = 100;
    int SendTout = 0;
    int Ack_Tout = 1000;
    // PRJ
    std::string DatPath_;   // default: program folder + "User/"
    std::string BatFile_;   // default: program folder + the board's batch path
    bool EdtStyle = false;  // false: icon programs, true: C-Code text
    int TAB_Spc_ = 4;
    int SetupDef = 1;
    int BuildJob = 1;
    bool MCU2620_ = false;  // mirrors IoConfig::mcu2620
    bool ARMUSE__ = true;   // mirrors IoConfig::boardArm
    std::string GraphDatPath;
    std::string GraphTitle;  // mirrors IoConfig::graphTitle
    // FRM
    int FuncPnl = 4;
    int PixyThresold = 0;
    std::string WSCOLOR;     // as read; the colour below is what is used
    unsigned wsColor = 0xC0DCC0;  // BGR 0x00BBGGRR
    std::string PRODUCT;
    std::string WPAPER;
    // LANGUAGE
    int LANG_NO_ = 0;  // 0 Japanese, 1 English
    std::string LANG_0__;
    std::string LANG_1__;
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

// Rewrites every key. Returns false on a write failure (the caller shows
// "Ini:NG"); on success the caller shows PortName + ":OK".
// The board kind, MCU and graph title are written from the I/O configuration,
// which holds the live values (AppSettings::ARMUSE__, MCU2620_ and GraphTitle
// are its mirrors). Keys of the file that are not ours (PixyThresold among
// them) stay as they are. A failed write leaves the old file intact.
bool saveSettings(const AppSettings& s, const model::IoConfig& io, const std::string& settingsPath);
// The same, saying why a write failed.
bool saveSettings(const AppSettings& s, const model::IoConfig& io, const std::string& settingsPath,
                  std::string* error);

// Sets the sensor-graph title in both places that hold it.
inline void setGraphTitle(AppSettings& s, model::IoConfig& io, const std::string& title) {
    s.GraphTitle = title;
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

}  // namespace flowtile::app
