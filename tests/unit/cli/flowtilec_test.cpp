// Runs the built flowtilec on program files.
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "app/temp_folder.h"
#include "cli_runner.h"
#include "core/support/text_file.h"

using flowtile::testing::CommandRun;
using flowtile::testing::kFlowtilec;
using flowtile::testing::kPortableDir;
using flowtile::testing::readBytes;
using flowtile::testing::runFlowtilec;
using flowtile::testing::runShell;
using flowtile::testing::shellQuoted;
using flowtile::testing::TempFolder;
using flowtile::testing::writeBytes;

namespace {

// flowtilec with its errors in the test's folder.
CommandRun run(const TempFolder& dir, const std::vector<std::string>& args) {
    // Hands runFlowtilec a path inside the test's own temp folder for the error stream, so it goes
    // away with the folder.
    return runFlowtilec(args, dir / "stderr.txt");
}

// "%04d %d %02d %02d " followed by the caption.
bool hasListShape(const std::string& line) {
    // '#' wants a digit and every other position a space; "0001 0 35 35 Ready" passes, while "001
    // 0 35 35 " fails at index 3, where a digit is expected but a space is found.
    const std::string shape = "#### # ## ## ";
    if (line.size() < shape.size()) return false;
    for (size_t i = 0; i < shape.size(); ++i) {
        const bool digit = line[i] >= '0' && line[i] <= '9';
        if (shape[i] == '#' ? !digit : line[i] != ' ') return false;
    }
    return true;
}

class FlowtilecTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every test here runs the built binary, so without it the fixture skips rather than
        // fails.
        if (!flowtile::support::fileExists(kFlowtilec)) GTEST_SKIP() << "flowtilec is not built";
    }
    TempFolder dir;
    // A path in the fresh folder that is never written, so flowtilec starts with no settings file.
    // It must stay declared after dir, because member order makes dir's path exist when this is
    // built.
    const std::string noIni = dir / "none.ini";
};

TEST_F(FlowtilecTest, ListsEveryRowOfTheSample) {
    const CommandRun r =
        run(dir, {"list", kPortableDir + "/User/Sample.Fwt", "--ini", noIni, "--lang", "en"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const auto lines = flowtile::support::splitLines(r.out);
    // The sample yields 17 rows, each checked against the list shape and a few by their fixed
    // prefix.
    ASSERT_EQ(lines.size(), 17u);
    for (const auto& l : lines) EXPECT_TRUE(hasListShape(l)) << l;
    EXPECT_EQ(lines[0].substr(0, 13), "0001 0 35 35 ");
    EXPECT_NE(lines[0].find("Ready"), std::string::npos);
    EXPECT_EQ(lines[3].substr(0, 13), "0004 1 01 14 ");
    EXPECT_EQ(lines[7].substr(0, 13), "0008 3 24 24 ");
    // The last row is exactly the prefix, so its caption is empty.
    EXPECT_EQ(lines[16], "0017 0 00 03 ");
}

TEST_F(FlowtilecTest, ConvertsCommentsAndWarningsToUtf8) {
    const std::string file = dir / "Old.Fwt";
    // The comment of row [0001] is katakana in CP932 bytes, and the title names another board,
    // which should produce the warning.
    writeBytes(file,
               "Title:Main - [ Old ] for KS5-UP\r\nCN01:Ball\r\n"
               "[0000]:sno:08,cno:07,val:111111-110000-000000,cmt:\r\n"
               "[0001]:sno:21,cno:21,val:000050-000050-000000,cmt:\x83\x65\x83\x58\x83\x67\r\n");
    // Options given as --name=value and placed around the file argument, so parsing must not
    // depend on their order.
    const CommandRun r = run(dir, {"list", "--lang=en", file, "--ini=" + noIni});
    ASSERT_EQ(r.status, 0) << r.err;
    // The first listed line carries 21 21, the sno and cno of the [0001] record.
    EXPECT_EQ(r.out.substr(0, 13), "0001 0 21 21 ");
    // The same katakana as UTF-8, so the comment was converted, not copied.
    EXPECT_NE(r.out.find("\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88"), std::string::npos) << r.out;
    // rfind(x, 0) == 0 is a starts-with test.
    EXPECT_EQ(r.err.rfind("Warning: This file was made for the KS5-UP", 0), 0u) << r.err;
}

// With no language in the settings, the locale decides (the first of
// LC_ALL, LC_MESSAGES, LANG that is set); a language in the settings or
// --lang wins over it.
TEST_F(FlowtilecTest, AFirstRunSpeaksTheLocalesLanguage) {
    const std::string file = dir / "Old.Fwt";
    writeBytes(file, "Title:Main - [ Old ] for KS5-UP\r\nCN01:Ball\r\n");
    const std::string japaneseIni = dir / "japanese.ini";
    writeBytes(japaneseIni, "[LANGUAGE]\r\nLANG_NO_=0\r\n");
    const std::string english = "Warning: This file was made for the KS5-UP.";
    // Only the start of the Japanese warning is compared, enough to tell the two languages apart.
    const std::string japanese = "Warning: \xE3\x81\x93\xE3\x81\xAE";  // "Warning: この"
    struct Case {
        const char* environment;
        std::string ini;
        const char* extra;
        // A reference to english or japanese, both locals that outlive cases.
        const std::string& want;
    };
    // Cases in order: plain LANG picks the language; LC_MESSAGES beats LANG; LC_ALL=C beats both;
    // a settings file with LANG_NO_=0 beats the locale; --lang beats the locale.
    const Case cases[] = {
        {"LANG=ja_JP.UTF-8", noIni, "", japanese},
        {"LANG=en_US.UTF-8", noIni, "", english},
        {"LANG=C", noIni, "", english},
        {"LC_MESSAGES=ja_JP.UTF-8 LANG=en_US.UTF-8", noIni, "", japanese},
        {"LC_ALL=C LANG=ja_JP.UTF-8", noIni, "", english},
        {"LANG=en_US.UTF-8", japaneseIni, "", japanese},
        {"LANG=ja_JP.UTF-8", noIni, " --lang en", english},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment + std::string(" ") + c.ini + c.extra);
        // env -u clears the three variables inherited from the test runner, so only the case's own
        // ones count. The redirections apply left to right: stderr joins the pipe first, then
        // stdout is dropped, so r.out holds just the warning.
        const std::string command = "env -u LC_ALL -u LC_MESSAGES -u LANG " +
                                    std::string(c.environment) + " " + shellQuoted(kFlowtilec) +
                                    " list " + shellQuoted(file) + " --ini " + shellQuoted(c.ini) +
                                    c.extra + " 2>&1 >/dev/null";
        const CommandRun r = runShell(command);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.rfind(c.want, 0), 0u) << r.out;
    }
}

// One failing invocation of list and what it must report.
struct Failure {
    const char* what;
    std::vector<std::string> args;  // after "list"; @ stands for the temp folder
    int status;
    const char* message;  // start of the error text, @ as above
};

class FlowtilecFailureTest : public FlowtilecTest, public ::testing::WithParamInterface<Failure> {};

// Replaces only the first '@'; with folder "/tmp/f/", "@Missing.Fwt" becomes "/tmp/f/Missing.Fwt".
std::string expand(const std::string& s, const std::string& folder) {
    const auto at = s.find('@');
    return at == std::string::npos ? s : s.substr(0, at) + folder + s.substr(at + 1);
}

TEST_P(FlowtilecFailureTest, ReportsOnStderr) {
    writeBytes(dir / "Bad.Fwt",
               "Title:x\r\n[0000]:sno:08,cno:07,val:11x111-110000-000000,cmt:\r\n");
    std::vector<std::string> args{"list"};
    for (const auto& a : GetParam().args) args.push_back(expand(a, dir.path()));
    const CommandRun r = run(dir, args);
    EXPECT_EQ(r.status, GetParam().status);
    EXPECT_EQ(r.out, "");
    // Only the start of the error text is fixed; stdout must stay empty on every failure.
    EXPECT_EQ(r.err.rfind(expand(GetParam().message, dir.path()), 0), 0u) << r.err;
}

// Status 1 is expected for unreadable files and an unknown option, status 2 for a missing file
// argument or a bad option value.
INSTANTIATE_TEST_SUITE_P(
    Cases, FlowtilecFailureTest,
    ::testing::Values(
        Failure{"missing_file", {"@Missing.Fwt"}, 1, "Can't Open ... @Missing.Fwt: no such file\n"},
        Failure{"bad_file",
                {"@Bad.Fwt"},
                1,
                "Can't Open ... @Bad.Fwt (line 2): val1 is not a number\n"},
        Failure{"unknown_option", {"@Bad.Fwt", "--verbose"}, 1, "flowtilec list: unknown option"},
        Failure{"no_file", {"--lang", "en"}, 2, "flowtilec: list needs a program file"},
        Failure{"bad_language", {"@Bad.Fwt", "--lang", "fr"}, 2, "flowtilec: --lang takes"},
        Failure{"ini_without_value", {"@Bad.Fwt", "--ini"}, 2, "flowtilec: --ini needs"}),
    [](const ::testing::TestParamInfo<Failure>& info) { return std::string(info.param.what); });

// Help goes to stdout with status 0 and nothing on stderr, for each listed command.
TEST_F(FlowtilecTest, EveryCommandTakesHelp) {
    for (const char* command :
         {"list", "generate", "build", "download", "ports", "monitor", "simulate"}) {
        const CommandRun r = run(dir, {command, "--help"});
        EXPECT_EQ(r.status, 0) << command;
        EXPECT_EQ(r.out.rfind(std::string("usage: flowtilec ") + command, 0), 0u) << r.out;
        EXPECT_EQ(r.err, "") << command;
    }
}

TEST_F(FlowtilecTest, UnknownCommandIsAUsageError) {
    const CommandRun r = run(dir, {"frobnicate"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("usage:"), std::string::npos);
}

// ---- print ---------------------------------------------------------------------------------

// The text layer of a PDF as pdftotext finds it, one page after another.
std::string pdfText(const std::string& pdf) {
    // "-" makes pdftotext write to stdout; only that output is kept, so a failed run gives
    // whatever it printed, usually nothing.
    return flowtile::testing::runShell("pdftotext -enc UTF-8 " +
                                       flowtile::testing::shellQuoted(pdf) + " -")
        .out;
}

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST_F(FlowtilecTest, PrintsTheListingToASearchablePdf) {
    if (!flowtile::testing::haveCommand("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
    const std::string sample = kPortableDir + "/User/Sample.Fwt";
    const CommandRun usage = run(dir, {"print", sample, "--ini", noIni});
    // A binary without print answers with "unknown command" and the test is skipped instead of
    // failed.
    if (usage.status == 2 && has(usage.err, "unknown command")) GTEST_SKIP() << "no print command";
    EXPECT_EQ(usage.status, 2);
    EXPECT_TRUE(has(usage.err, "print needs --pdf OUT.pdf")) << usage.err;

    // Every character of the rows, the header's date and the footer, as printed:
    // the digits of "Wait: 1.0 sec" and of the date were lost before.
    const CommandRun en =
        run(dir, {"print", sample, "--pdf", dir / "en.pdf", "--ini", noIni, "--lang", "en"});
    ASSERT_EQ(en.status, 0) << en.err;
    EXPECT_EQ(en.err, "");
    const std::string english = pdfText(dir / "en.pdf");
    // The header texts use the full-width colon "：", as the PDF prints them.
    for (const char* part :
         {"File：Main - [ Sample ]", "001:", "Green-LED: on //Ready", "Wait: 1.0 sec",
          "L: -50% R: -50% //Back off", "CN3 < 50%", "017:", "Page:1"})
        EXPECT_TRUE(has(english, part)) << part << "\n" << english;
    const auto date = english.find("Date：");
    ASSERT_NE(date, std::string::npos) << english;
    // The offset counts bytes, so the three UTF-8 bytes of "：" are skipped correctly; the next 10
    // bytes must read dddd/dd/dd, with slashes at positions 4 and 7.
    const std::string stamp = english.substr(date + std::string("Date：").size(), 10);
    EXPECT_EQ(stamp.size(), 10u);
    for (size_t i = 0; i < stamp.size(); ++i)
        EXPECT_TRUE(i == 4 || i == 7 ? stamp[i] == '/'
                                     : std::isdigit(static_cast<unsigned char>(stamp[i])))
            << stamp;

    // The Japanese listing: its header words, and ideographs named as
    // themselves (日 had come out as the radical ⽇).
    const CommandRun ja =
        run(dir, {"print", sample, "--pdf=" + (dir / "ja.pdf"), "--ini", noIni, "--lang", "ja"});
    ASSERT_EQ(ja.status, 0) << ja.err;
    const std::string japanese = pdfText(dir / "ja.pdf");
    for (const char* part :
         {"ファイル：Main - [ Sample ]", "日付：", "無条件ループ //Forever", "ページ:1"})
        EXPECT_TRUE(has(japanese, part)) << part << "\n" << japanese;
    // U+2F47 is the Kangxi radical form; its absence shows the ideograph is extracted as the
    // ordinary character.
    EXPECT_FALSE(has(japanese, "\u2F47")) << japanese;

    // A file it cannot write, and a program it cannot read.
    const CommandRun unwritable =
        run(dir, {"print", sample, "--pdf", dir / "no/such/folder/x.pdf", "--ini", noIni});
    // An unwritable output path is a runtime failure, status 1, naming the file.
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_TRUE(has(unwritable.err, "x.pdf: cannot be written")) << unwritable.err;
    const CommandRun missing =
        run(dir, {"print", dir / "Missing.Fwt", "--pdf", dir / "m.pdf", "--ini", noIni});
    EXPECT_EQ(missing.status, 1);
    // A program that cannot be read leaves no PDF behind.
    EXPECT_FALSE(flowtile::support::fileExists(dir / "m.pdf"));
}

}  // namespace
