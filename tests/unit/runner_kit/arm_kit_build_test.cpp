// flowtilec build with the real ARM compiler kit (needs arm-none-eabi-gcc).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/temp_folder.h"
#include "core/support/text_file.h"
#include "cli_runner.h"

using flowtile::testing::CommandRun;
using flowtile::testing::copySourceFolder;
using flowtile::testing::haveCommand;
using flowtile::testing::kFlowtilec;
using flowtile::testing::readBytes;
using flowtile::testing::runFlowtilec;
using flowtile::testing::TempFolder;
using flowtile::testing::writeBytes;

namespace {

// A copy of the ARM kit (with the common library beside it, as in the
// portable folder) in a folder whose name has a space, and a settings file
// naming its path batch file.
class ArmKitBuild : public ::testing::Test {
protected:
    void SetUp() override {
        if (!flowtile::support::fileExists(kFlowtilec)) GTEST_SKIP() << "flowtilec is not built";
        if (!haveCommand("arm-none-eabi-gcc")) GTEST_SKIP() << "arm-none-eabi-gcc is not installed";
        const std::string kit = dir / "my kit/";
        std::filesystem::create_directories(kit);
        copySourceFolder("kit/ARM", kit + "ARM");
        copySourceFolder("kit/common", kit + "common");
        buildFolder = kit + "ARM/Build_V2.0.0/";
        writeBytes(ini, "[PRJ]\r\nBatFile_=" + buildFolder + "BuildPath_cltm4c1233.Bat\r\n");
        std::filesystem::create_directories(dir / "prog");
    }
    void program(const std::string& rows) {
        writeBytes(dir / "prog/Robot.Fwt",
                   "Title:Main - [ Robot ] for Vantor\r\nARMuse\r\n" + rows);
    }
    TempFolder dir;
    std::string buildFolder;
    const std::string ini = dir / "kit.ini";
};

}  // namespace

TEST_F(ArmKitBuild, ImageAppearsBesideTheProgram) {
    program(
        "[0000]:sno:21,cno:21,val:000050-000050-000000,cmt:\r\n"
        "[0001]:sno:29,cno:29,val:001000-000000-000000,cmt:\r\n");
    // A stale image from an earlier build must not be what gets copied.
    writeBytes(buildFolder + "User.bin", "stale");
    const CommandRun r =
        runFlowtilec({"build", dir / "prog/Robot.Fwt", "--ini", ini, "--lang", "en"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.rfind("Complete!: ", 0), 0u) << r.out;
    const std::string image = readBytes(dir / "prog/Robot.bin");
    EXPECT_GE(image.size(), 1024u);
    EXPECT_EQ(image, readBytes(buildFolder + "User.bin"));
    EXPECT_NE(readBytes(dir / "prog/Robot.c").find("motor("), std::string::npos);
}

TEST_F(ArmKitBuild, CompileErrorExitsNonZeroWithTheErrorList) {
    program("[0000]:sno:33,cno:33,val:000000-000000-000000,cmt:no_such_name = 1;\r\n");
    const CommandRun r =
        runFlowtilec({"build", dir / "prog/Robot.Fwt", "--ini", ini, "--lang", "en"});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find("Warning!: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Error: User.c:"), std::string::npos) << r.out;
    EXPECT_FALSE(flowtile::support::fileExists(dir / "prog/Robot.bin"));
}
