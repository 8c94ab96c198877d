// Reading and writing the settings file.
#include <unistd.h>

#include <cstdio>

#include "core/support/ini_file.h"
#include "core/context/settings.h"
#include "core/support/text_file.h"

namespace flowtile::app {

namespace {

const char* const kComPort = "COMPORT";
const char* const kPrj = "PRJ";
const char* const kFrm = "FRM";
const char* const kLanguage = "LANGUAGE";
const char* const kCnName = "CN-NAME";
const char* const kIo = "I/O";

std::string connectorKey(int index) { return "CN" + std::to_string(index + 1); }

// A role is one decimal digit of the packed set-up, so only 0..9 is taken
// from the file; anything else keeps the profile's role.
int readRole(const IniDocument& ini, int index, int def) {
    const int role = ini.getInt(kIo, connectorKey(index), def);
    return role >= 0 && role <= 9 ? role : def;
}

}  // namespace

bool parseColourText(const std::string& text, unsigned& colour) {
    size_t from = 0;
    size_t to = text.size();
    while (from < to && (text[from] == ' ' || text[from] == '\t')) ++from;
    while (to > from && (text[to - 1] == ' ' || text[to - 1] == '\t')) --to;
    const std::string t = text.substr(from, to - from);
    unsigned long long value = 0;
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        for (size_t i = 2; i < t.size(); ++i) {
            const char c = t[i];
            int digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                return false;
            value = value * 16 + static_cast<unsigned>(digit);
            if (value > 0xFFFFFF) return false;
        }
    } else {
        int decimal = 0;
        if (!parseIniInt(t, decimal) || decimal < 0 || decimal > 0xFFFFFF) return false;
        value = static_cast<unsigned>(decimal);
    }
    colour = static_cast<unsigned>(value);
    return true;
}

std::string colourText(unsigned colour) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%06X", colour);
    return buf;
}

void profileConnectorDefaults(ProductProfile profile,
                              std::array<std::string, model::kMaxConnectors>& names,
                              std::array<int, model::kMaxConnectors>& roles) {
    model::IoConfig fresh;  // ARM board: all 20 connectors get their defaults
    fresh.applyDefaultValues(profile);
    names = fresh.name;
    roles = fresh.role;
}

void loadSettings(AppSettings& s, model::IoConfig& io, ProductProfile profile,
                  const std::string& programFolder, const std::string& settingsPath) {
    const AppSettings d;
    // 1. Default paths; the batch file follows the board kind held now.
    const std::string userFolder = programFolder + "User/";
    const std::string graphFolder = userFolder + "Graph/";
    const std::string batchFile = programFolder + (io.boardArm ? kArmBatchPath : kPicBatchPath);

    // 2. An absent or unreadable file gives every default.
    IniDocument ini;
    ini.load(settingsPath);

    // 3-4. Serial line.
    s.PortName = ini.getString(kComPort, "PortName", d.PortName);
    s.BaudRate = ini.getInt(kComPort, "BaudRate", d.BaudRate);
    s.ByteSize = ini.getInt(kComPort, "ByteSize", d.ByteSize);
    s.StopBits = ini.getInt(kComPort, "StopBits", d.StopBits);
    s.Parity__ = ini.getString(kComPort, "Parity__", d.Parity__);
    s.RTS_Cont = ini.getBool(kComPort, "RTS_Cont", d.RTS_Cont);
    s.SendHead = ini.getString(kComPort, "SendHead", d.SendHead);
    s.SendDlmt = ini.getString(kComPort, "SendDlmt", d.SendDlmt);
    s.RecvHead = ini.getString(kComPort, "RecvHead", d.RecvHead);
    s.RecvDlmt = ini.getString(kComPort, "RecvDlmt", d.RecvDlmt);
    s.RecvTout = ini.getInt(kComPort, "RecvTout", d.RecvTout);
    s.SendTout = ini.getInt(kComPort, "SendTout", d.SendTout);
    s.Ack_Tout = ini.getInt(kComPort, "Ack_Tout", d.Ack_Tout);

    // 5. Project and window.
    s.DatPath_ = ini.getString(kPrj, "DatPath_", userFolder);
    s.BatFile_ = ini.getString(kPrj, "BatFile_", batchFile);
    s.EdtStyle = ini.getBool(kPrj, "EdtStyle", d.EdtStyle);
    s.TAB_Spc_ = ini.getInt(kPrj, "TAB_Spc_", d.TAB_Spc_);
    s.SetupDef = ini.getInt(kPrj, "SetupDef", d.SetupDef);
    s.BuildJob = ini.getInt(kPrj, "BuildJob", d.BuildJob);
    s.FuncPnl = ini.getInt(kFrm, "FuncPnl", d.FuncPnl);
    s.PixyThresold = ini.getInt(kFrm, "PixyThresold", d.PixyThresold);

    // 6. Languages; a file that is gone falls back to the one beside the program.
    const std::string japanese = programFolder + "Japanese.Txt";
    const std::string english = programFolder + "English.Txt";
    s.LANG_NO_ = ini.getInt(kLanguage, "LANG_NO_", d.LANG_NO_);
    s.LANG_0__ = ini.getString(kLanguage, "LANG_0__", japanese);
    s.LANG_1__ = ini.getString(kLanguage, "LANG_1__", english);
    if (!fileExists(s.LANG_0__)) s.LANG_0__ = japanese;
    if (!fileExists(s.LANG_1__)) s.LANG_1__ = english;

    // 7-8. Look of the main window, by profile.
    const ProfileDefaults pd = profileDefaults(profile);
    s.WSCOLOR = ini.getString(kFrm, "WSCOLOR", "");
    s.MCU2620_ = ini.getBool(kPrj, "MCU2620_", pd.mcu2620);
    s.PRODUCT = ini.getString(kFrm, "PRODUCT", pd.product);
    s.WPAPER = ini.getString(kFrm, "WPAPER", pd.wallpaper);
    if (!parseColourText(s.WSCOLOR, s.wsColor)) s.wsColor = pd.colour;
    io.mcu2620 = s.MCU2620_;

    // 9. Board kind and graph settings are read only for the ARM product.
    const bool vantor = profile == model::ProfileVantor;
    if (vantor) {
        io.setBoard(ini.getBool(kPrj, "ARMUSE__", d.ARMUSE__));
        s.GraphDatPath = ini.getString(kPrj, "GraphDatPath", graphFolder);
        s.GraphTitle = ini.getString(kPrj, "GraphTitle", "");
    } else {
        s.GraphDatPath = graphFolder;
        s.GraphTitle.clear();
    }
    s.ARMUSE__ = io.boardArm;
    io.graphTitle = s.GraphTitle;

    // 10. Connector names and roles.
    std::array<std::string, model::kMaxConnectors> names;
    std::array<int, model::kMaxConnectors> roles;
    profileConnectorDefaults(profile, names, roles);
    const int count = vantor ? 20 : 10;
    for (int i = 0; i < count; ++i) {
        const auto k = static_cast<size_t>(i);
        io.name[k] = ini.getString(kCnName, connectorKey(i), names[k]);
        io.role[k] = readRole(ini, i, roles[k]);
    }

    // 11. Nothing of the serial link is pending after a load.
    s.comChanged = false;
    s.comSearched = false;
}

bool saveSettings(const AppSettings& s, const model::IoConfig& io, const std::string& settingsPath,
                  std::string* error) {
    // Keys we do not own stay in the file, so an existing file that cannot be
    // read is not overwritten. A file the user made read-only stays as it is.
    IniDocument ini;
    if (fileExists(settingsPath)) {
        if (!ini.load(settingsPath) || ::access(settingsPath.c_str(), W_OK) != 0) {
            if (error) *error = "cannot read or write " + settingsPath;
            return false;
        }
    }

    ini.set(kComPort, "PortName", s.PortName);
    ini.setInt(kComPort, "BaudRate", s.BaudRate);
    ini.setInt(kComPort, "ByteSize", s.ByteSize);
    ini.setInt(kComPort, "StopBits", s.StopBits);
    ini.set(kComPort, "Parity__", s.Parity__);
    ini.setBool(kComPort, "RTS_Cont", s.RTS_Cont);
    ini.set(kComPort, "SendHead", s.SendHead);
    ini.set(kComPort, "SendDlmt", s.SendDlmt);
    ini.set(kComPort, "RecvHead", s.RecvHead);
    ini.set(kComPort, "RecvDlmt", s.RecvDlmt);
    ini.setInt(kComPort, "RecvTout", s.RecvTout);
    ini.setInt(kComPort, "SendTout", s.SendTout);
    ini.setInt(kComPort, "Ack_Tout", s.Ack_Tout);

    ini.set(kPrj, "DatPath_", s.DatPath_);
    ini.set(kPrj, "BatFile_", s.BatFile_);
    ini.setBool(kPrj, "EdtStyle", s.EdtStyle);
    ini.setInt(kPrj, "TAB_Spc_", s.TAB_Spc_);
    ini.setInt(kPrj, "SetupDef", s.SetupDef);
    ini.setInt(kPrj, "BuildJob", s.BuildJob);
    ini.setBool(kPrj, "MCU2620_", io.mcu2620);

    ini.setInt(kLanguage, "LANG_NO_", s.LANG_NO_);
    ini.set(kLanguage, "LANG_0__", s.LANG_0__);
    ini.set(kLanguage, "LANG_1__", s.LANG_1__);

    ini.setInt(kFrm, "FuncPnl", s.FuncPnl);
    ini.set(kFrm, "PRODUCT", s.PRODUCT);
    ini.set(kFrm, "WPAPER", s.WPAPER);
    ini.set(kFrm, "WSCOLOR", colourText(s.wsColor));

    for (int i = 0; i < 10; ++i) ini.set(kCnName, connectorKey(i), io.name[static_cast<size_t>(i)]);
    for (int i = 0; i < 10; ++i) ini.setInt(kIo, connectorKey(i), io.role[static_cast<size_t>(i)]);

    ini.setBool(kPrj, "ARMUSE__", io.boardArm);
    ini.set(kPrj, "GraphDatPath", s.GraphDatPath);
    ini.set(kPrj, "GraphTitle", io.graphTitle);

    if (io.boardArm) {
        for (int i = 10; i < 20; ++i)
            ini.set(kCnName, connectorKey(i), io.name[static_cast<size_t>(i)]);
        for (int i = 10; i < 20; ++i)
            ini.setInt(kIo, connectorKey(i), io.role[static_cast<size_t>(i)]);
    }
    return ini.save(settingsPath, error);
}

bool saveSettings(const AppSettings& s, const model::IoConfig& io,
                  const std::string& settingsPath) {
    return saveSettings(s, io, settingsPath, nullptr);
}

}  // namespace flowtile::app
