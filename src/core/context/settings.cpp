/*
 * Picks the product profile from a window title and gives each profile its fixed defaults. It also
 * derives the settings path from the executable path, and the interface language from the locale
 * variables.
 */
#include "core/context/settings.h"

#include <cstdlib>

#include "core/model/program_store.h"

namespace flowtile::context {

ProfileChoice selectProfile(const std::string& title) {
    auto has = [&](const char* s) { return title.find(s) != std::string::npos; };
    // Tested in order, first hit wins: the title with "(K)" is tested before the shorter name it
    // contains, otherwise it would match the plainer profile.
    if (has("Pelta")) return {model::ProfilePelta, "Pelta"};
    if (has("Nimbus HVD CORE")) return {model::ProfileVantor, "Nimbus"};
    if (has("Vantor")) return {model::ProfileVantor, "Vantor"};
    if (has("Nimbus CORE (K)")) return {model::ProfileNimbusK, "www.lumora-robotics.example"};
    if (has("Nimbus CORE")) return {model::ProfileNimbus, "Nimbus"};
    return {model::ProfileKS5X, "KS5X"};
}

ProfileDefaults profileDefaults(ProductProfile profile) {
    switch (profile) {
        case model::ProfilePelta: return {true, "Pelta.jpg", "Pelta_Wallpaper.jpg", 0xC0DCC0};
        case model::ProfileKS5X: return {true, "KS5X-FW.jpg", "KS5X_Wallpaper.jpg", 0xC0DCC0};
        case model::ProfileNimbus: return {false, "NB-Base.jpg", "NBA_Wallpaper.jpg", 0xC0DCC0};
        case model::ProfileNimbusK: return {false, "NB-Base.jpg", "NBQ_Wallpaper.jpg", 0xC0C0C0};
        case model::ProfileVantor: break;
    }
    return {false, "Vantor.jpg", "HVD_Wallpaper.jpg", 0xC0DCC0};
}

std::string settingsPathFor(const std::string& executablePath) {
    const std::string folder = model::folderPart(executablePath);
    std::string name = model::fileNamePart(executablePath);
    const auto dot = name.find_last_of('.');
    // Only the last extension goes, and a leading dot is kept: "tool.v2.exe" gives "tool.v2.ini",
    // ".hidden" gives ".hidden.ini".
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return folder + name + ".ini";
}

int languageForLocale(const std::string& lcAll, const std::string& lcMessages,
                      const std::string& lang) {
    // The first non-empty variable decides alone: an empty LC_ALL and LANG "ja_JP.UTF-8" give 0,
    // while "C" or all empty gives 1 (English).
    for (const std::string* value : {&lcAll, &lcMessages, &lang}) {
        if (value->empty()) continue;
        return value->starts_with("ja") ? 0 : 1;
    }
    return 1;
}

int localeLanguage() {
    const auto variable = [](const char* name) {
        const char* v = std::getenv(name);
        return std::string(v ? v : "");
    };
    return languageForLocale(variable("LC_ALL"), variable("LC_MESSAGES"), variable("LANG"));
}

}  // namespace flowtile::context
