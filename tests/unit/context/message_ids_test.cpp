// Every message number the core names exists in both language files and in
// the message table of the documentation, so a renamed or mistyped number is
// caught here rather than by an empty message box.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Numbers with text in a language file ("[NNN]:text").
std::set<int> languageNumbers(const std::string& path) {
    std::set<int> numbers;
    std::istringstream in(readAll(path));
    std::string line;
    const std::regex entry(R"(^\[(\d{3})\]:(.+?)\r?$)");
    std::smatch m;
    while (std::getline(in, line)) {
        if (std::regex_match(line, m, entry) && !m[2].str().empty()) {
            numbers.insert(std::stoi(m[1].str()));
        }
    }
    return numbers;
}

TEST(MessageIds, EveryNamedNumberHasItsTextsAndItsDocumentation) {
    const std::string root = FLOWTILE_SOURCE_DIR;
    const std::string header = readAll(root + "/src/core/context/message_ids.h");
    const std::set<int> english = languageNumbers(root + "/data/English.Txt");
    const std::set<int> japanese = languageNumbers(root + "/data/Japanese.Txt");
    const std::string docs = readAll(root + "/docs/messages.md");
    ASSERT_FALSE(english.empty());
    ASSERT_FALSE(japanese.empty());

    const std::regex named(R"(constexpr int (kMsg\w+) = (\d+);)");
    std::set<int> seen;
    int count = 0;
    for (auto it = std::sregex_iterator(header.begin(), header.end(), named);
         it != std::sregex_iterator(); ++it) {
        const std::string name = (*it)[1].str();
        const int number = std::stoi((*it)[2].str());
        ++count;
        EXPECT_TRUE(seen.insert(number).second) << number << " has a second name: " << name;
        EXPECT_TRUE(english.count(number)) << name << " = " << number << " not in English.Txt";
        EXPECT_TRUE(japanese.count(number)) << name << " = " << number << " not in Japanese.Txt";
        char cell[16];
        std::snprintf(cell, sizeof cell, "| %03d |", number);
        EXPECT_NE(docs.find(cell), std::string::npos)
            << name << " = " << number << " not in docs/messages.md";
    }
    EXPECT_GT(count, 20);
}

}  // namespace
