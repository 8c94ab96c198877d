// flowtilec generate and build, run as a user would, with a stand-in kit of
// tiny sh batch files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/temp_folder.h"
#include "core/support/text_file.h"
#include "cli_runner.h"

using flowtile::testing::CommandRun;
using flowtile::testing::kFlowtilec;
using flowtile::testing::readBytes;
using flowtile::testing::runFlowtilec;
using flowtile::testing::TempFolder;
using flowtile::testing::writeBytes;

namespace {

// flowtilec with its errors in the test's folder.
CommandRun run(const TempFolder& dir, const std::vector<std::string>& args) {
    return runFlowtilec(args, dir / "stderr.txt");
}

// A program calling Sub-1, the sub-program, and a settings file whose batch
// file lies in `kit/`.
class FlowtilecBuild : public ::testing::Test {
protected:
    void SetUp() override {
        // Skips rather than fails when the flowtilec binary is absent, before any file is written,
        // so the rest of the unit suite still runs.
        if (!flowtile::support::fileExists(kFlowtilec)) GTEST_SKIP() << "flowtilec is not built";
        std::filesystem::create_directories(dir / "kit");
        std::filesystem::create_directories(dir / "prog");
        // The main program uses CRLF line ends. Row 0000 (sno 09) names Turn.Fwt in its cmt field,
        // and that is what the generate test expects to turn into the user_sub_1 prototype and
        // call.
        writeBytes(dir / "prog/Robot.Fwt",
                   "Title:Main - [ Robot ] for Vantor\r\nARMuse\r\n"
                   "[0000]:sno:09,cno:09,val:000001-000000-000000,cmt:Turn.Fwt\r\n"
                   "[0001]:sno:21,cno:21,val:000050-000050-000000,cmt:\r\n");
        // Turn.Fwt lies in the same prog folder as Robot.Fwt, so the bare file name in Robot's row
        // 0000 matches it, and its title marks it as Sub-1.
        writeBytes(dir / "prog/Turn.Fwt",
                   "Title:Sub-1 - [ Turn ] for Vantor\r\nARMuse\r\n"
                   "[0000]:sno:23,cno:23,val:000040-000040-000000,cmt:\r\n");
        // Build tests pass this settings file with --ini. Generate tests pass a none.ini that is
        // never created.
        writeBytes(ini, "[PRJ]\r\nBatFile_=" + dir / "kit/BuildPath_cltm4c1233.Bat" + "\r\n");
        // The path batch file only puts kit/ in front of PATH, so each build test can drop its own
        // cltm4c1233.Bat into kit/ as the compiler kit.
        writeBytes(dir / "kit/BuildPath_cltm4c1233.Bat", "PATH=" + dir / "kit;%PATH%" + "\r\n");
    }
    TempFolder dir;
    // Built from dir, so dir must stay declared above it: members are constructed in declaration
    // order.
    const std::string ini = dir / "test.ini";
};

}  // namespace

TEST_F(FlowtilecBuild, GenerateWritesHeaderAndUserC) {
    const CommandRun r = run(
        dir, {"generate", dir / "prog/Robot.Fwt", "--out", dir / "gen", "--ini", dir / "none.ini"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Exactly two lines, the header first, each the full path under --out.
    EXPECT_EQ(r.out, dir / "gen/Q_Type.h\n" + dir / "gen/User.c\n");
    const std::string header = readBytes(dir / "gen/Q_Type.h");
    // rfind(text, 0) == 0 is a starts-with test: the header must open with this define and a CRLF.
    EXPECT_EQ(header.rfind("#define MCU_TM4C1233H6PZ\r\n", 0), 0u);
    const std::string userC = readBytes(dir / "gen/User.c");
    EXPECT_EQ(userC.rfind("#include \"Q_Main.h\"\r\n", 0), 0u);
    // The prototype, the user_main definition and the call together show that the Turn.Fwt
    // reference was followed.
    EXPECT_NE(userC.find("void user_sub_1(void);\r\n"), std::string::npos);
    EXPECT_NE(userC.find("void user_main(void)\r\n"), std::string::npos);
    EXPECT_NE(userC.find("user_sub_1();"), std::string::npos);
    // Nothing is built or copied by generate.
    EXPECT_FALSE(flowtile::support::fileExists(dir / "prog/Robot.c"));
}

TEST_F(FlowtilecBuild, GenerateNeedsItsArguments) {
    // A missing program path or a missing --out is a usage error (status 2), unlike an unreadable
    // program (status 1).
    EXPECT_EQ(run(dir, {"generate", dir / "prog/Robot.Fwt"}).status, 2);
    EXPECT_EQ(run(dir, {"generate", "--out", dir / "gen"}).status, 2);
    const CommandRun missing = run(
        dir, {"generate", dir / "prog/Nope.Fwt", "--out", dir / "gen", "--ini", dir / "none.ini"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("Nope.Fwt"), std::string::npos);
}

TEST_F(FlowtilecBuild, BuildSucceedsAndCopiesBesideTheProgram) {
    // The fake kit exits 1 unless the User.c in its working folder mentions user_sub_1, then
    // writes a five-byte User.bin.
    writeBytes(dir / "kit/cltm4c1233.Bat",
               "grep -q user_sub_1 User.c || exit 1\nprintf IMAGE > User.bin\n");
    const CommandRun r = run(dir, {"build", dir / "prog/Robot.Fwt", "--ini", ini, "--lang", "en"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.rfind("Complete!: ", 0), 0u) << r.out;
    // User.bin and kit/User.c are copied beside the program under its name, as Robot.bin and
    // Robot.c.
    EXPECT_EQ(readBytes(dir / "prog/Robot.bin"), "IMAGE");
    EXPECT_EQ(readBytes(dir / "prog/Robot.c"), readBytes(dir / "kit/User.c"));
}

TEST_F(FlowtilecBuild, CompileErrorPrintsErrTxtAndFails) {
    // The message this kit echoes must come back on stdout, unchanged, as the second of exactly
    // two lines.
    writeBytes(dir / "kit/cltm4c1233.Bat", "echo 'User.c:12:1: Error: bad'\nexit 1\n");
    const CommandRun r = run(dir, {"build", dir / "prog/Robot.Fwt", "--ini", ini, "--lang", "en"});
    EXPECT_EQ(r.status, 1);
    const auto lines = flowtile::support::splitLines(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out;
    EXPECT_EQ(lines[0].rfind("Warning!: ", 0), 0u);
    EXPECT_EQ(lines[1], "User.c:12:1: Error: bad");
    // A failed build leaves no image beside the program.
    EXPECT_FALSE(flowtile::support::fileExists(dir / "prog/Robot.bin"));
}

TEST_F(FlowtilecBuild, MissingBuildFolderFails) {
    // Points BatFile_ at a folder that is never created.
    writeBytes(ini, "[PRJ]\r\nBatFile_=" + dir / "gone/BuildPath.Bat" + "\r\n");
    const CommandRun r = run(dir, {"build", dir / "prog/Robot.Fwt", "--ini", ini, "--lang", "en"});
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(r.out.empty());
    // The reset to the default batch file is not saved.
    EXPECT_EQ(readBytes(ini), "[PRJ]\r\nBatFile_=" + dir / "gone/BuildPath.Bat" + "\r\n");
}
