// Reading and writing the settings file.
#include <unistd.h>

#include <cstdio>

#include "core/context/settings.h"
#include "core/support/ini_file.h"
#include "core/support/numbers.h"
#include "core/support/text_file.h"

namespace flowtile::context {

namespace {

const char* const kComPort = "COMPORT";
const char* const kPrj = "PRJ";
const char* const kFrm = "FRM";
const char* const kLanguage = "LANGUAGE";
const char* const kCnName = "CN-NAME";
const char* const kIo = "I/O";

// The serial line's keys in their file order: each is read and written the
// same way, so one table serves both.
struct ComKey {
    const char* key;
    std::string AppSettings::*text = nullptr;
    int AppSettings::*number = nullptr;
    bool AppSettings::*flag = nullptr;
};
// Aggregate initialisation fills members in order, so the nullptr placeholders choose the pointer:
// {key, text}, {key, nullptr, number} or {key, nullptr, nullptr, flag}. Each entry sets exactly
// one, and the load and save loops test all three.
const ComKey kComKeys[] = {
    {"PortName", &AppSettings::portName},
    {"BaudRate", nullptr, &AppSettings::baudRate},
    {"ByteSize", nullptr, &AppSettings::byteSize},
    {"StopBits", nullptr, &AppSettings::stopBits},
    {"Parity__", &AppSettings::parity},
    {"RTS_Cont", nullptr, nullptr, &AppSettings::rtsControl},
    {"SendHead", &AppSettings::sendHead},
    {"SendDlmt", &AppSettings::sendDelimiter},
    {"RecvHead", &AppSettings::receiveHead},
    {"RecvDlmt", &AppSettings::receiveDelimiter},
    {"RecvTout", nullptr, &AppSettings::receiveTimeout},
    {"SendTout", nullptr, &AppSettings::sendTimeout},
    {"Ack_Tout", nullptr, &AppSettings::ackTimeout},
};

// Keys are 1-based: index 0 gives "CN1", index 19 gives "CN20".
std::string connectorKey(int index) { return "CN" + std::to_string(index + 1); }

// The user's settings file over the defaults files: a key is read from the
// first file that names it, by that file's rules (a value it cannot read
// gives the built-in default, as in a single file).
class LayeredSettings {
public:
    // The user's file always takes slot 0, even when it fails to load, because an empty document
    // finds nothing. Defaults files are kept only when they load, in the given order, so an
    // earlier defaults file outranks a later one.
    explicit LayeredSettings(const SettingsSources& sources) {
        files_.emplace_back();
        // An absent or unreadable file names nothing.
        static_cast<void>(files_.back().load(sources.settingsPath));
        for (const std::string& path : sources.defaultsFiles) {
            support::IniDocument defaults;
            if (defaults.load(path)) files_.push_back(std::move(defaults));
        }
    }
    bool names(const char* section, const std::string& key) const {
        return owner(section, key) != nullptr;
    }
    std::string getString(const char* section, const std::string& key,
                          const std::string& def) const {
        const support::IniDocument* f = owner(section, key);
        return f ? f->getString(section, key, def) : def;
    }
    int getInt(const char* section, const std::string& key, int def) const {
        // Only the owning layer answers. If the user's file has BaudRate=abc and a school file has
        // 9600, the result is the built-in default passed in, not 9600.
        const support::IniDocument* f = owner(section, key);
        return f ? f->getInt(section, key, def) : def;
    }
    bool getBool(const char* section, const std::string& key, bool def) const {
        const support::IniDocument* f = owner(section, key);
        return f ? f->getBool(section, key, def) : def;
    }

private:
    // Linear search in layer order; the first document whose find succeeds owns the key, whatever
    // its value looks like.
    const support::IniDocument* owner(const char* section, const std::string& key) const {
        for (const support::IniDocument& f : files_)
            if (f.find(section, key)) return &f;
        return nullptr;
    }
    std::vector<support::IniDocument> files_;
};

// A role is one decimal digit of the packed set-up, so only 0..9 is taken
// from the file; anything else keeps the profile's role.
int readRole(const LayeredSettings& ini, int index, int def) {
    // A value outside 0..9 in the file, such as CN3=12, gives back def, which is the profile's
    // role for that connector.
    const int role = ini.getInt(kIo, connectorKey(index), def);
    return role >= 0 && role <= 9 ? role : def;
}

}  // namespace

// Spaces and tabs are trimmed at both ends. The hex branch needs at least one digit after the
// prefix, so a bare "0x" goes to the decimal branch.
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
            // The check runs after each digit, so value never exceeds 0xFFFFFF before the next
            // multiply and cannot overflow. "0x1000000" fails at its seventh digit, while
            // "0x000000FF" gives 255.
            if (value > 0xFFFFFF) return false;
        }
    } else {
        const std::optional<int> decimal = support::parseInt(t);
        // Decimal text has the same range: "12639424" gives the same colour as "0xC0DCC0".
        if (!decimal || *decimal < 0 || *decimal > 0xFFFFFF) return false;
        value = static_cast<unsigned>(*decimal);
    }
    // colour is written only on success; every refusal returns earlier and leaves it unchanged.
    colour = static_cast<unsigned>(value);
    return true;
}

std::string colourText(unsigned colour) {
    char buf[16];
    // At least six uppercase hex digits: 0xC0DCC0 gives "0xC0DCC0", and 255 gives "0x0000FF". The
    // text parses back through parseColourText.
    std::snprintf(buf, sizeof buf, "0x%06X", colour);
    return buf;
}

void profileConnectorDefaults(ProductProfile profile,
                              std::array<std::string, model::kMaxConnectors>& names,
                              std::array<int, model::kMaxConnectors>& roles) {
    // Using a fresh configuration leaves the caller's io untouched, so the defaults do not depend
    // on the board kind it currently holds.
    model::IoConfig fresh;  // ARM board: all 20 connectors get their defaults
    fresh.applyDefaultValues(profile);
    names = fresh.name;
    roles = fresh.role;
}

void loadSettings(AppSettings& s, model::IoConfig& io, ProductProfile profile,
                  const std::string& programFolder, const std::string& settingsPath) {
    // The portable layout: with program folder "P/", the user folder is "P/User/" and the compiler
    // kit is looked for under "P/Build/".
    loadSettings(s, io, profile,
                 SettingsFolders{programFolder, programFolder + "User/", programFolder},
                 settingsPath);
}

void loadSettings(AppSettings& s, model::IoConfig& io, ProductProfile profile,
                  const SettingsFolders& folders, const std::string& settingsPath) {
    // There are no defaults files, and the first-run language is the record's built-in 0 rather
    // than the locale's.
    loadSettings(s, io, profile, folders,
                 SettingsSources{settingsPath, {}, AppSettings{}.language});
}

void loadSettings(AppSettings& s, model::IoConfig& io, ProductProfile profile,
                  const SettingsFolders& folders, const SettingsSources& sources) {
    // Every fallback comes from this default record, so what s held before the call never becomes
    // a default.
    const AppSettings d;
    const std::string& programFolder = folders.programFolder;
    // 1. Default paths; the batch file follows the board kind held now.
    const std::string& userFolder = folders.userFolder;
    const std::string graphFolder = userFolder + "Graph/";
    // The board kind held on entry picks the batch path, before step 9 may change it from
    // ARMUSE__.
    const std::string batchFile = folders.kitBase + (io.boardArm ? kArmBatchPath : kPicBatchPath);

    // 2. Absent or unreadable files give every default.
    const LayeredSettings ini(sources);

    // 3-4. Serial line.
    for (const ComKey& k : kComKeys) {
        if (k.text) s.*k.text = ini.getString(kComPort, k.key, d.*k.text);
        if (k.number) s.*k.number = ini.getInt(kComPort, k.key, d.*k.number);
        if (k.flag) s.*k.flag = ini.getBool(kComPort, k.key, d.*k.flag);
    }

    // 5. Project and window.
    s.dataFolder = ini.getString(kPrj, "DatPath_", userFolder);
    s.batchFile = ini.getString(kPrj, "BatFile_", batchFile);
    s.codeStyle = ini.getBool(kPrj, "EdtStyle", d.codeStyle);
    s.tabSpaces = ini.getInt(kPrj, "TAB_Spc_", d.tabSpaces);
    // TAB_Spc_=40 or -1 gives back 4; 0 is kept.
    if (s.tabSpaces < 0 || s.tabSpaces > kMaxTabSpaces) s.tabSpaces = d.tabSpaces;
    s.setupPolicy = ini.getInt(kPrj, "SetupDef", d.setupPolicy);
    s.buildSavePolicy = ini.getInt(kPrj, "BuildJob", d.buildSavePolicy);
    // title comes from all layers and only a known product title survives. titleNamed is true for
    // any TITLE, even an unknown one.
    s.title = settingsTitle(sources);
    s.titleNamed = ini.names(kFrm, "TITLE");
    {
        support::IniDocument own;
        // Only the user's own file is loaded here, because LayeredSettings does not tell which
        // layer answered. saveSettings writes TITLE only when this is true.
        s.titleChosen = own.load(sources.settingsPath) && own.find(kFrm, "TITLE").has_value();
    }
    s.functionPanel = ini.getInt(kFrm, "FuncPnl", d.functionPanel);
    s.pixyThreshold = ini.getInt(kFrm, "PixyThresold", d.pixyThreshold);

    // 6. Languages; a file that is gone falls back to the one beside the program.
    const std::string japanese = programFolder + "Japanese.Txt";
    const std::string english = programFolder + "English.Txt";
    // The first-run language applies only when no layer names LANG_NO_.
    s.language = ini.getInt(kLanguage, "LANG_NO_", sources.firstRunLanguage);
    s.languageFile[0] = ini.getString(kLanguage, "LANG_0__", japanese);
    s.languageFile[1] = ini.getString(kLanguage, "LANG_1__", english);
    // A stale path is replaced in memory by the program folder's copy, and the next save writes
    // the replacement.
    if (!support::fileExists(s.languageFile[0])) s.languageFile[0] = japanese;
    if (!support::fileExists(s.languageFile[1])) s.languageFile[1] = english;

    // 7-8. Look of the main window, by profile.
    const ProfileDefaults pd = profileDefaults(profile);
    // An empty or unparsable WSCOLOR gives the profile's colour. Since save writes colourText of
    // the parsed colour, a bad text is replaced in the file.
    s.workspaceColourText = ini.getString(kFrm, "WSCOLOR", "");
    s.mcu2620 = ini.getBool(kPrj, "MCU2620_", pd.mcu2620);
    s.productPicture = ini.getString(kFrm, "PRODUCT", pd.product);
    s.wallpaper = ini.getString(kFrm, "WPAPER", pd.wallpaper);
    if (!parseColourText(s.workspaceColourText, s.workspaceColour)) s.workspaceColour = pd.colour;
    io.mcu2620 = s.mcu2620;

    // 9. Board kind and graph settings are read only for the ARM product.
    const bool vantor = profile == model::ProfileVantor;
    // Other profiles ignore ARMUSE__, GraphDatPath and GraphTitle in the file. The board kind in
    // io stays as it was, the graph folder is the user folder's Graph/, and the title is empty.
    if (vantor) {
        io.setBoard(ini.getBool(kPrj, "ARMUSE__", d.armBoard));
        s.graphDataFolder = ini.getString(kPrj, "GraphDatPath", graphFolder);
        s.graphTitle = ini.getString(kPrj, "GraphTitle", "");
    } else {
        s.graphDataFolder = graphFolder;
        s.graphTitle.clear();
    }
    // The mirrors are copied after the branch, so record and configuration agree on the board and
    // the graph title.
    s.armBoard = io.boardArm;
    io.graphTitle = s.graphTitle;

    // 10. Connector names and roles.
    std::array<std::string, model::kMaxConnectors> names;
    std::array<int, model::kMaxConnectors> roles;
    profileConnectorDefaults(profile, names, roles);
    // Vantor reads CN1..CN20; other profiles read CN1..CN10, and io's entries 10..19 keep what
    // they held.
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

// ARMUSE__ and the graph keys are written for every profile, though loadSettings reads them only
// for Vantor.
support::Status saveSettings(const AppSettings& s, const model::IoConfig& io,
                             const std::string& settingsPath) {
    // Keys we do not own stay in the file.
    return editSettingsFile(settingsPath, [&](support::IniDocument& ini) {
        for (const ComKey& k : kComKeys) {
            if (k.text) ini.set(kComPort, k.key, s.*k.text);
            if (k.number) ini.setInt(kComPort, k.key, s.*k.number);
            if (k.flag) ini.setBool(kComPort, k.key, s.*k.flag);
        }

        ini.set(kPrj, "DatPath_", s.dataFolder);
        ini.set(kPrj, "BatFile_", s.batchFile);
        ini.setBool(kPrj, "EdtStyle", s.codeStyle);
        ini.setInt(kPrj, "TAB_Spc_", s.tabSpaces);
        ini.setInt(kPrj, "SetupDef", s.setupPolicy);
        ini.setInt(kPrj, "BuildJob", s.buildSavePolicy);
        ini.setBool(kPrj, "MCU2620_", io.mcu2620);

        ini.setInt(kLanguage, "LANG_NO_", s.language);
        ini.set(kLanguage, "LANG_0__", s.languageFile[0]);
        ini.set(kLanguage, "LANG_1__", s.languageFile[1]);

        // When the title was not chosen, TITLE is left as the file has it, so a school default
        // keeps applying.
        if (s.titleChosen) ini.set(kFrm, "TITLE", s.title);
        ini.setInt(kFrm, "FuncPnl", s.functionPanel);
        ini.set(kFrm, "PRODUCT", s.productPicture);
        ini.set(kFrm, "WPAPER", s.wallpaper);
        ini.set(kFrm, "WSCOLOR", colourText(s.workspaceColour));

        for (int i = 0; i < 10; ++i)
            ini.set(kCnName, connectorKey(i), io.name[static_cast<size_t>(i)]);
        for (int i = 0; i < 10; ++i)
            ini.setInt(kIo, connectorKey(i), io.role[static_cast<size_t>(i)]);

        ini.setBool(kPrj, "ARMUSE__", io.boardArm);
        ini.set(kPrj, "GraphDatPath", s.graphDataFolder);
        ini.set(kPrj, "GraphTitle", io.graphTitle);

        // CN11..CN20 are written only for an ARM board; otherwise those keys in the file keep
        // their old values.
        if (io.boardArm) {
            for (int i = 10; i < 20; ++i)
                ini.set(kCnName, connectorKey(i), io.name[static_cast<size_t>(i)]);
            for (int i = 10; i < 20; ++i)
                ini.setInt(kIo, connectorKey(i), io.role[static_cast<size_t>(i)]);
        }
    });
}

std::string settingsTitle(const SettingsSources& sources) {
    // Each call builds its own layers, loading the files again.
    const LayeredSettings ini(sources);
    const std::string named = ini.getString(kFrm, "TITLE", model::kApplicationTitle);
    for (const model::Product& p : model::kProducts)
        if (named == p.title) return named;
    return model::kApplicationTitle;
}

std::string productTitle(const std::string& name) {
    // Names are compared ignoring case; the first product that matches wins.
    for (const model::Product& p : model::kProducts)
        if (support::equalNoCase(name, p.name)) return p.title;
    return {};
}

support::Status editSettingsFile(const std::string& settingsPath,
                                 const std::function<void(support::IniDocument&)>& edit) {
    support::IniDocument ini;
    // A missing file starts from an empty document, so the first save creates it. An existing file
    // must both load and be writable, otherwise the edit never runs and nothing is saved.
    if (support::fileExists(settingsPath)) {
        if (!ini.load(settingsPath) || ::access(settingsPath.c_str(), W_OK) != 0)
            return support::Failure{settingsPath, 0, 0, "cannot read or write"};
    }
    edit(ini);
    // The save's own status is returned, so a failed write reaches the caller.
    return ini.save(settingsPath);
}

}  // namespace flowtile::context
