#include "core/support/codepage.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <string>

using flowtile::support::cp932ToUtf8;
using flowtile::support::utf8ToCp932;

namespace {

struct Pair {
    const char* what;
    std::string cp932;
    std::string utf8;
};

class CodePageTest : public ::testing::TestWithParam<Pair> {};

TEST_P(CodePageTest, ConvertsBothWays) {
    EXPECT_EQ(cp932ToUtf8(GetParam().cp932), GetParam().utf8);
    EXPECT_EQ(utf8ToCp932(GetParam().utf8), GetParam().cp932);
}

INSTANTIATE_TEST_SUITE_P(Text, CodePageTest,
                         ::testing::Values(Pair{"ascii", "Fwd  //go \\ ~", "Fwd  //go \\ ~"},
                                           Pair{"katakana", "\x83\x65\x83\x58\x83\x67",
                                                "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88"},
                                           Pair{"half_width", "A\xB1Z", "A\xEF\xBD\xB1Z"},
                                           Pair{"circled_one", "\x87\x40", "\xE2\x91\xA0"},
                                           Pair{"wave_dash", "\x81\x60", "\xEF\xBD\x9E"},
                                           Pair{"empty", "", ""}),
                         [](const ::testing::TestParamInfo<Pair>& info) {
                             return std::string(info.param.what);
                         });

// Under a Japanese UTF-8 locale the C library speaks UTF-8; the core keeps
// its texts in CP932, and a window shows them as such.
TEST(CodePage, TheSystemsWordsForAnErrorAreInTheCodePage) {
    const char* was = std::setlocale(LC_ALL, nullptr);
    const std::string saved = was ? was : "C";
    if (!std::setlocale(LC_ALL, "ja_JP.UTF-8")) GTEST_SKIP() << "no Japanese locale here";
    const std::string system = std::strerror(EACCES);
    const std::string text = flowtile::support::systemErrorText(EACCES);
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(cp932ToUtf8(text), system);
    if (system != "Permission denied") {
        EXPECT_NE(text, system);  // the UTF-8 bytes would read as garbage in CP932
    }
}

TEST(CodePage, BytesThatAreNoCharacterAreReplaced) {
    const std::string fffd = "\xEF\xBF\xBD";
    EXPECT_EQ(cp932ToUtf8("ab\x81"), "ab" + fffd);  // cut off lead byte
    EXPECT_EQ(cp932ToUtf8("\xFF"
                          "A"),
              fffd + "A");  // never a character
    EXPECT_EQ(cp932ToUtf8(std::string(5000, '\x83')).size() % 3, 0u);
    EXPECT_EQ(utf8ToCp932("caf\xC3\xA9!"), "caf?!");  // not in the code page
    EXPECT_EQ(utf8ToCp932("\xC3(x"), "?(x");          // broken UTF-8
    EXPECT_EQ(utf8ToCp932("\xF0\x9F\x98\x80"
                          "ok"),
              "?ok");  // emoji: one mark
}

}  // namespace
