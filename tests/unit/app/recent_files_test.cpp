// The recent-files list: newest first, no duplicates, at most eight, kept in
// a section of its own in the settings file without touching other keys.
#include "core/app/recent_files.h"

#include <gtest/gtest.h>

#include "app/temp_folder.h"
#include "core/app/file_commands.h"
#include "core/context/settings.h"
#include "core/model/program_file.h"
#include "editor/editing_fakes.h"

using namespace flowtile;
using app::RecentFiles;
using flowtile::testing::readBytes;
using flowtile::testing::TempFolder;
using flowtile::testing::writeBytes;

namespace {

TEST(RecentFiles, NewestFirstWithoutDuplicatesAndBounded) {
    TempFolder dir;
    const std::string ini = dir / "Flowtile.ini";
    writeBytes(ini, "[COMPORT]\r\nPortName=/dev/ttyUSB0\r\n[FRM]\r\nPixyThresold=3\r\n");
    RecentFiles recent;
    recent.load(ini);
    EXPECT_TRUE(recent.paths().empty());
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(recent.add("/u/P" + std::to_string(i) + ".Fwt"));
    ASSERT_TRUE(recent.add("/u/P5.Fwt"));
    ASSERT_EQ(recent.paths().size(), size_t(RecentFiles::kMaxEntries));
    EXPECT_EQ(recent.paths()[0], "/u/P5.Fwt");
    EXPECT_EQ(recent.paths()[1], "/u/P9.Fwt");
    EXPECT_EQ(recent.paths()[7], "/u/P2.Fwt");  // P0 and P1 fell off

    // Read back from the file; the settings keys are as they were.
    RecentFiles again;
    again.load(ini);
    EXPECT_EQ(again.paths(), recent.paths());
    const std::string text = readBytes(ini);
    EXPECT_NE(text.find("PortName=/dev/ttyUSB0\r\n"), std::string::npos);
    EXPECT_NE(text.find("PixyThresold=3\r\n"), std::string::npos);
    EXPECT_NE(text.find("[RECENT]\r\nFile1=/u/P5.Fwt\r\n"), std::string::npos);

    // The settings written later keep the list.
    context::AppSettings s;
    model::IoConfig io;
    ASSERT_TRUE(context::saveSettings(s, io, ini));
    again.load(ini);
    EXPECT_EQ(again.paths(), recent.paths());

    ASSERT_TRUE(again.remove("/u/P9.Fwt"));
    RecentFiles third;
    third.load(ini);
    EXPECT_EQ(third.paths().size(), size_t(RecentFiles::kMaxEntries - 1));
    EXPECT_EQ(third.paths()[1], "/u/P8.Fwt");
}

TEST(RecentFiles, FilesFitTheirEditingStyle) {
    EXPECT_TRUE(app::fitsStyle("/u/Robot.Fwt", false));
    EXPECT_FALSE(app::fitsStyle("/u/Robot.Fwt", true));
    EXPECT_TRUE(app::fitsStyle("/u/main.c", true));
    EXPECT_TRUE(app::fitsStyle("/u/MAIN.C", true));
    EXPECT_FALSE(app::fitsStyle("/u/main.c", false));
    EXPECT_FALSE(app::fitsStyle("/u.c/Robot", true));
}

class RecentFromFileCommands : public ::testing::Test, public flowtile::testing::EditorFixture {};

TEST_F(RecentFromFileCommands, SavedAndOpenedProgramsAreListed) {
    TempFolder dir;
    ctx->userFolder = dir.path();
    ctx->settings.setupPolicy = 0;
    ctx->settings.buildSavePolicy = 0;
    app::FileCommands fc(*ed);
    fc.recent.load(dir / "Flowtile.ini");
    rows(0, {{model::Wait, model::Wait}});
    ctx->store.setModified(0, true);
    port.saveChoices = {dir / "A.Fwt"};
    ASSERT_TRUE(fc.save());
    ctx->store.setModified(0, true);
    port.saveChoices = {dir / "B.Fwt"};
    ASSERT_TRUE(fc.save());
    EXPECT_EQ(fc.recent.paths(), (std::vector<std::string>{dir / "B.Fwt", dir / "A.Fwt"}));

    ASSERT_TRUE(fc.openRecent(dir / "A.Fwt"));
    EXPECT_EQ(fc.recent.paths().front(), dir / "A.Fwt");
    EXPECT_EQ(ctx->store.at(0).filePath, dir / "A.Fwt");
    // A C text does not open into the Flowtile style; a failed read is not listed.
    EXPECT_FALSE(fc.openRecent(dir / "main.c"));
    EXPECT_FALSE(fc.openRecent(dir / "Gone.Fwt"));
    EXPECT_EQ(fc.recent.paths().size(), 2u);
}

}  // namespace
