#include <gtest/gtest.h>

#include <fstream>

#include "core/context/app_context.h"
#include "temp_folder.h"

using namespace flowtile;

// Roles configured in the settings file survive into the packed set-up that
// the set-up dialog unpacks when it is shown.
TEST(StartApplication, PackedSetupCarriesRolesFromTheSettingsFile) {
    flowtile::testing::TempFolder dir;
    {
        std::ofstream ini(dir.path() + "flowtile.ini", std::ios::binary);
        ini << "[I/O]\r\nCN1=0\r\nCN7=4\r\nCN12=3\r\n[PRJ]\r\nSetupDef=0\r\n";
    }
    context::AppContext ctx;
    context::startApplication(ctx, dir.path() + "flowtile");
    EXPECT_EQ(ctx.io.role[0], model::RoleOutput);
    EXPECT_EQ(ctx.io.setupValues[0], 11111);   // CN1 output, CN2..CN6 inputs
    EXPECT_EQ(ctx.io.setupValues[1], 410000);  // CN7 servo, CN8 input, CN9/CN10 outputs
    EXPECT_EQ(ctx.io.setupValues[3], 131111);  // CN12 PING on the ARM board

    model::IoConfig shown = ctx.io;  // what the dialog decodes at show
    shown.decodeSetup(0, ctx.io.setupCellKind, ctx.io.setupValues);
    EXPECT_EQ(shown.role, ctx.io.role);
}

// Start-up in a writable folder keeps everything beside the executable; a
// language file that cannot be read is named in a warning (its messages stay
// empty).
TEST(StartApplication, PortableFolderAndMissingLanguageFile) {
    flowtile::testing::TempFolder dir;
    flowtile::testing::writeBytes(dir.path() + "English.Txt", "[001]:File\r\n");
    context::AppContext ctx;
    context::startApplication(ctx, dir.path() + "flowtile");
    EXPECT_EQ(ctx.settingsPath, dir.path() + "flowtile.ini");
    EXPECT_EQ(ctx.settings.dataFolder, dir.path() + "User/");
    EXPECT_EQ(ctx.settings.batchFile, dir.path() + context::kArmBatchPath);
    EXPECT_EQ(ctx.kitFolder(), dir.path());
    ASSERT_EQ(ctx.startupWarnings.size(), 1u);
    EXPECT_EQ(ctx.startupWarnings[0],
              "cannot read the language file " + dir.path() + "Japanese.Txt");
    EXPECT_EQ(ctx.lang.msg(0, 1), "");
    EXPECT_EQ(ctx.lang.msg(1, 1), "File");
}
