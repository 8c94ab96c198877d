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

    // Empties language `index`, then reads its file. False if it cannot be opened.
    bool loadLanguage(int index);
    // Writes language `index` to its file. False if it cannot be created.
    bool saveLanguage(int index) const;

    const std::string& msg(int language, int number) const;
};

// Column titles of the two languages, in the file code page (CP932).
const std::string& languageTitle(int index);

}  // namespace flowtile::context
