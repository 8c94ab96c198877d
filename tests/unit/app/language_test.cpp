/*
 * Exercises LangTable's reading and writing of numbered message files through real files in a
 * TempFolder. Each test sets an entry of LangFile before calling loadLanguage or saveLanguage,
 * since both work on the path held there. It then compares either the message table or the file's
 * exact bytes. loadBytes is the shared read path: write the bytes, load them, and collect the
 * entries that came out non-empty.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "app/temp_folder.h"
#include "core/context/messages.h"

using namespace flowtile::context;
using flowtile::testing::readBytes;
using flowtile::testing::TempFolder;
using flowtile::testing::writeBytes;

namespace {

// Two slashes and 75 dashes, 77 characters in all. Saved files frame their header and entries with
// this line, and a load skips it because it does not begin with '['.
const std::string kSeparator = "//" + std::string(75, '-');

class LanguageFile : public ::testing::Test {
protected:
    TempFolder dir;
    LangTable table;

    // Loads `bytes` as language `index` and returns its non-empty entries.
    std::map<int, std::string> loadBytes(const std::string& bytes, int index = 1) {
        const std::string path = dir / (index == 0 ? "Japanese.Txt" : "English.Txt");
        writeBytes(path, bytes);
        table.LangFile[static_cast<size_t>(index)] = path;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions
        // returning void; a failed load is reported and the table's contents are still returned.
        EXPECT_TRUE(table.loadLanguage(index));
        std::map<int, std::string> entries;
        // Only non-empty texts are collected, so comparing maps checks both which numbers were set
        // and that every other number stayed empty.
        for (int n = 0; n < kMessageCount; ++n)
            if (!table.msg(index, n).empty()) entries[n] = table.msg(index, n);
        return entries;
    }
};

TEST_F(LanguageFile, ReadingRules) {
    struct Case {
        const char* name;
        std::string bytes;
        std::map<int, std::string> entries;
    };
    // "[ 12]" and "[+13]" read as 12 and 13, while "[-14]" falls below 1 and is dropped. In the
    // short-entries case "[004]:" wipes the earlier "x", and "[005]" and "[6" give no text.
    const Case cases[] = {
        {"later line wins", "[007]:Hello\r\n[007]:World\r\n", {{7, "World"}}},
        {"numbers outside 1..199 and letters are ignored",
         "[000]:zero\r\n[200]:two hundred\r\n[abc]:letters\r\n[199]:last\r\n[001]:first\r\n",
         {{1, "first"}, {199, "last"}}},
        {"other lines are ignored",
         kSeparator + "\r\n// English\r\n\r\n 007]:x\r\n[007]:seven\r\n// [008]:no\r\n",
         {{7, "seven"}}},
        {"last line without line end kept whole",
         "[001]:a\r\n[002]:tail text  ",
         {{1, "a"}, {2, "tail text  "}}},
        {"any line end", "[001]:lf\n[002]:cr\r[003]:crlf\r\n", {{1, "lf"}, {2, "cr"}, {3, "crlf"}}},
        {"characters 5 and 6 unchecked",
         "[009]#Text\r\n[010]::colon\r\n",
         {{9, "Text"}, {10, ":colon"}}},
        {"blanks and signs in the number",
         "[ 12]:a\r\n[+13]:b\r\n[-14]:c\r\n",
         {{12, "a"}, {13, "b"}}},
        {"short and empty entries", "[004]:x\r\n[004]:\r\n[005]\r\n[6\r\n", {}},
        {"text kept as bytes",
         "[020]:\x93\xfa\x96\x7b\x8c\xea \x83\x5c\t\r\n",
         {{20, "\x93\xfa\x96\x7b\x8c\xea \x83\x5c\t"}}},
    };
    // One table serves every case; nothing leaks between cases only because each load empties the
    // language first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(loadBytes(c.bytes), c.entries);
    }
}

// "[010]:" plus 300 'b' is 306 characters, so entry 10 keeps 249 'b' and the last 51 form a line
// without '['. "[011]:" plus 249 'c' is exactly 255, so "[012]:tail" starts the next piece.
// "[031]:" plus 300 'd' keeps 249 'd'.
TEST_F(LanguageFile, LongLinesAreReadIn255CharacterPieces) {
    const std::string piece = "[030]:" + std::string(249, 'a');  // exactly 255
    ASSERT_EQ(piece.size(), 255u);
    // The rest of a long line is a line of its own: it counts when it
    // starts with '['.
    const auto entries =
        loadBytes("[010]:" + std::string(300, 'b') + "\r\n" + "[011]:" + std::string(249, 'c') +
                  "[012]:tail\r\n" + piece + "\r\n" + piece + "[031]:" + std::string(300, 'd'));
    // Entries 10, 11, 12, 30 and 31; the CRLF right after a full 255-character piece adds no
    // entry.
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries.at(10), std::string(249, 'b'));
    EXPECT_EQ(entries.at(11), std::string(249, 'c'));
    EXPECT_EQ(entries.at(12), "tail");
    EXPECT_EQ(entries.at(30), std::string(249, 'a'));
    EXPECT_EQ(entries.at(31), std::string(249, 'd'));
}

TEST_F(LanguageFile, LoadEmptiesTheLanguageFirst) {
    loadBytes("[005]:five\r\n", 0);
    loadBytes("[006]:six\r\n", 1);
    table.LangFile[0] = dir / "missing.Txt";
    EXPECT_FALSE(table.loadLanguage(0));
    for (int n = 0; n < kMessageCount; ++n) EXPECT_EQ(table.msg(0, n), "") << n;
    EXPECT_EQ(table.msg(1, 6), "six");  // the other language is untouched
    EXPECT_FALSE(table.loadLanguage(2));
}

TEST_F(LanguageFile, SavingWritesEntriesUpToOnePastTheLastText) {
    table.LangFile[1] = dir / "English.Txt";
    table.LangMsg[1][5] = "Five";
    ASSERT_TRUE(table.saveLanguage(1));
    std::string want = kSeparator + "\r\n// English\r\n" + kSeparator + "\r\n";
    for (int n = 1; n <= 6; ++n) {
        char head[8];
        std::snprintf(head, sizeof head, "[%03d]:", n);
        want += head;
        // An empty entry is followed by a separator line; an entry with text is not.
        want += n == 5 ? "Five\r\n" : "\r\n" + kSeparator + "\r\n";
    }
    want += kSeparator + "\r\n";
    EXPECT_EQ(readBytes(table.LangFile[1]), want);

    // An empty table still ends with one empty entry.
    table.LangFile[0] = dir / "Japanese.Txt";
    // With no text at all, [001] is still written as the one entry, and the header's comment line
    // for language 0 holds its own fixed bytes.
    ASSERT_TRUE(table.saveLanguage(0));
    EXPECT_EQ(readBytes(table.LangFile[0]), kSeparator + "\r\n// \x93\xfa\x96\x7b\x8c\xea\r\n" +
                                                kSeparator + "\r\n[001]:\r\n" + kSeparator +
                                                "\r\n" + kSeparator + "\r\n");
}

TEST_F(LanguageFile, SaveAndLoadRoundTrip) {
    for (int lang = 0; lang < 2; ++lang) {
        table.LangFile[static_cast<size_t>(lang)] = dir / ("lang" + std::to_string(lang) + ".Txt");
        // Language 0 fills every second number from 1 and language 1 every third; both steps land
        // on 199.
        for (int n = 1; n <= 199; n += lang + 2)
            table.LangMsg[static_cast<size_t>(lang)][static_cast<size_t>(n)] =
                "\x83\x81\x83\x62\x83\x5a\x81\x5b\x83\x57 " + std::to_string(n) + " [x]: //";
        ASSERT_TRUE(table.saveLanguage(lang));
    }
    table.LangMsg[0][199] = "199 is the last number";  // K is then 200

    // With text at 199 the file gains an empty [200] entry, which a load ignores as out of range,
    // so the round trip still matches.
    ASSERT_TRUE(table.saveLanguage(0));
    LangTable loaded;
    loaded.LangFile = table.LangFile;
    ASSERT_TRUE(loaded.loadLanguage(0));
    ASSERT_TRUE(loaded.loadLanguage(1));
    EXPECT_EQ(loaded.LangMsg, table.LangMsg);
    EXPECT_NE(readBytes(table.LangFile[0]).find("[200]:\r\n"), std::string::npos);
}

TEST_F(LanguageFile, SaveFailsWhenTheFileCannotBeCreated) {
    table.LangMsg[0][1] = "x";
    table.LangFile[0] = dir / "no/such/folder/Japanese.Txt";
    EXPECT_FALSE(table.saveLanguage(0));
    table.LangFile[0].clear();
    EXPECT_FALSE(table.saveLanguage(0));
    EXPECT_FALSE(table.saveLanguage(-1));
}

// An installed program folder takes no language file, even from root; a
// copy elsewhere is written.
TEST_F(LanguageFile, TheProtectedFolderIsNotWritten) {
    std::filesystem::create_directories(dir / "opt/flowtile");
    table.protectedFolder = dir / "opt/flowtile/";
    table.LangMsg[1][1] = "File";
    table.LangFile[1] = dir / "opt/flowtile/English.Txt";
    EXPECT_FALSE(table.saveLanguage(1));
    EXPECT_FALSE(std::filesystem::exists(table.LangFile[1]));
    // protectedFolder ends in '/', so a sibling folder whose name only begins the same way is not
    // protected and the save succeeds.
    table.LangFile[1] = dir / "opt/flowtile-mine/English.Txt";
    std::filesystem::create_directories(dir / "opt/flowtile-mine");
    EXPECT_TRUE(table.saveLanguage(1));
}

}  // namespace
