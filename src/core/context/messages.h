// The numbered two-language message table and its language files.
#pragma once

#include <array>
#include <string>

namespace flowtile::context {

constexpr int kMessageCount = 201;  // numbers 0..200; 1..199 can be loaded

class LangTable {
public:
    std::array<std::string, 2> LangFile;  // 0 Japanese, 1 English
    std::array<std::array<std::string, kMessageCount>, 2> LangMsg;
    // A folder no language file is written in, ending in '/' (an installed
    // program folder, which even root does not write); empty: none.
    std::string protectedFolder;

    // Empties language `index`, then reads its file. False if it cannot be opened.
    bool loadLanguage(int index);
    // Writes language `index` to its file. False if it cannot be created, or
    // lies in the protected folder.
    bool saveLanguage(int index) const;

    const std::string& msg(int language, int number) const;
};

// Column titles of the two languages, in the file code page (CP932).
const std::string& languageTitle(int index);

}  // namespace flowtile::context
