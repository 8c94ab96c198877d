/*
 * Checks how IoConfig packs connector roles and option flags into its set-up values and unpacks
 * them, which default set-up each product profile applies, how a palette refresh clears options
 * when the set-up button is hidden, and how ProgramStore numbers sub-program calls. decodeSetup
 * takes the current program index, a set-up cell kind and five values. encodeSetup fills
 * setupValues from the fields, so a round trip is encodeSetup on one IoConfig followed by
 * decodeSetup into a fresh one. The packed numbers in the expectations are taken as the tests give
 * them.
 */
#include <gtest/gtest.h>

#include "core/context/app_context.h"
#include "core/model/io_config.h"
#include "core/model/program_store.h"

using namespace flowtile::model;
using flowtile::context::AppContext;

TEST(IoConfigPacking, StandardSetupDecodes) {
    IoConfig io;
    // Every role starts as RolePing, so the expectations below show that decoding overwrote the
    // first ten roles.
    io.role.fill(RolePing);
    io.decodeSetup(0, cell::IoStd, {111111, 110000, 0, 0, 0});
    for (int i = 0; i < 8; ++i) EXPECT_EQ(io.role[i], RoleInput) << i;
    EXPECT_EQ(io.role[8], RoleOutput);
    EXPECT_EQ(io.role[9], RoleOutput);
    EXPECT_FALSE(io.advanced);
    EXPECT_FALSE(io.subBoardMode);
    EXPECT_EQ(io.subBoardId, 0);
    // The standard values carry no option flags, so none of the derived or option flags are on
    // after decoding.
    EXPECT_FALSE(io.useDir || io.useLcd || io.usePixy || io.hasOutput || io.hasServo);
}

TEST(IoConfigPacking, OptionFlagsEncode) {
    IoConfig io;
    // Only the four option flags are set; the expected third value is the packed form of exactly
    // these four.
    io.useDir = io.useLcd = io.useHmc = io.usePixy = true;
    io.encodeSetup();
    EXPECT_EQ(io.setupValues[2], 10025);
}

TEST(IoConfigPacking, RoundTripWithArmConnectors) {
    IoConfig io;
    // Roles cycle through 0 to 4 over all 20 connectors, so each role value appears on four
    // connectors and the ARM-only connectors 11 to 20 are packed too.
    for (int i = 0; i < 20; ++i) io.role[i] = i % 5;
    io.advanced = true;
    io.subBoardId = 3;
    io.useBno = io.useScf = io.useNb103 = true;
    io.encodeSetup();
    EXPECT_EQ(io.setupValues[0], 12340);
    EXPECT_EQ(io.setupValues[1], 123413);
    // setupValues[3] and [4] hold the ARM connectors' roles; with a repeating pattern they equal
    // the first two values, apart from the packed sub-board id in [1].
    EXPECT_EQ(io.setupValues[3], 12340);
    EXPECT_EQ(io.setupValues[4], 123400);

    IoConfig back;
    // Decoding into a fresh IoConfig with the board cell kind has to rebuild every role, the
    // sub-board mode and id, and each flag that was encoded.
    back.decodeSetup(0, cell::IoBoard, io.setupValues);
    EXPECT_EQ(back.role, io.role);
    EXPECT_TRUE(back.subBoardMode);
    EXPECT_EQ(back.subBoardId, 3);
    EXPECT_TRUE(back.advanced && back.useBno && back.useScf && back.useNb103);
    EXPECT_TRUE(back.hasOutput);  // CN1, CN6 are outputs
    EXPECT_TRUE(back.hasServo);   // CN5 is a servo
}

TEST(IoConfigPacking, DecodeOnlyForMainAndKnownKinds) {
    IoConfig io;
    const auto before = io.role;
    io.decodeSetup(3, cell::IoStd, {0, 0, 7, 0, 0});  // a sub-program is current
    // Index 3 is not the main program, so the set-up values are ignored and the roles stay as they
    // were.
    EXPECT_EQ(io.role, before);
    io.decodeSetup(0, 9, {0, 0, 7, 0, 0});  // not a set-up kind
    EXPECT_EQ(io.role, before);
    EXPECT_FALSE(io.useDir);
    // Without advanced mode the add-on flags are cleared.
    io.decodeSetup(0, cell::IoStd, {111111, 110000, 700, 0, 0});
    EXPECT_FALSE(io.useNb102 || io.useNb103 || io.useNb109);
}

TEST(IoConfigPacking, PicBoardKeepsArmRolesOutOfThePackedForm) {
    IoConfig io;
    // setBoard(false) selects the PIC board; encoding must then leave setupValues[3] as it was,
    // and decoding must not touch role 12.
    io.setBoard(false);
    io.setupValues[3] = 55;
    io.encodeSetup();
    EXPECT_EQ(io.setupValues[3], 55);  // untouched on a PIC board
    io.role[12] = RolePing;
    io.decodeSetup(0, cell::IoStd, {111111, 110000, 0, 0, 0});
    EXPECT_EQ(io.role[12], RolePing);
}

TEST(DefaultSetup, PerProfile) {
    struct Case {
        ProductProfile profile;
        const char* cn1;
        const char* cn10;
        int outputA, outputB;
        bool lcd, hasOutput;
    } cases[] = {
        {ProfilePelta, "RA0", "RB0:GRN", 7, 9, false, true},
        {ProfileKS5X, "Ball", "RED2", 8, 9, false, false},
        {ProfileNimbus, "Ball", "RED2", 8, 9, true, false},
        {ProfileVantor, "Ball", "RED2", 8, 9, true, false},
    };
    // Each case starts from the same state: the colour-sensor flag and advanced mode on, a name on
    // connector 16 and a PIC board, so the test shows which fields applyDefaultValues resets and
    // which it keeps.
    for (const Case& c : cases) {
        IoConfig io;
        io.useScf = true;
        io.advanced = true;
        io.name[15] = "kept";
        io.setBoard(false);
        io.applyDefaultValues(c.profile);
        EXPECT_EQ(io.name[0], c.cn1);
        EXPECT_EQ(io.name[9], c.cn10);
        // outputA and outputB are the zero-based connectors the profile makes outputs, e.g. 7 and
        // 9 for Pelta, 8 and 9 for the others.
        EXPECT_EQ(io.role[c.outputA], RoleOutput);
        EXPECT_EQ(io.role[c.outputB], RoleOutput);
        EXPECT_EQ(io.useLcd, c.lcd);
        EXPECT_EQ(io.hasOutput, c.hasOutput);
        EXPECT_FALSE(io.advanced);
        EXPECT_TRUE(io.useScf);          // colour-sensor flags keep their values
        EXPECT_EQ(io.name[15], "kept");  // only connectors below connectorCount
    }
}

TEST(PaletteRefresh, HiddenSetupButtonResetsOptions) {
    AppContext ctx;
    ctx.io.useDir = ctx.io.advanced = ctx.io.hasServo = true;
    ctx.io.setBoard(false);
    ctx.profile = ProfileKS5X;
    // With the set-up button hidden, refreshPalette clears the direction, advanced and servo
    // options and hides the code palette.
    ctx.palette.setupOption = false;
    flowtile::context::refreshPalette(ctx);
    EXPECT_FALSE(ctx.io.useDir || ctx.io.advanced || ctx.io.hasServo);
    EXPECT_FALSE(ctx.io.useLcd);  // PIC board in a PIC profile
    EXPECT_FALSE(ctx.palette.showCode);

    ctx.palette.setupOption = true;
    // Once the button is shown again, advanced mode with the 6-channel motor board shows both the
    // code and motor-board palettes.
    ctx.io.advanced = ctx.io.use6chMcb = true;
    flowtile::context::refreshPalette(ctx);
    EXPECT_TRUE(ctx.palette.showCode);
    EXPECT_TRUE(ctx.palette.showMcb);
}

TEST(ProgramStore, SubProgramNumberForName) {
    ProgramStore store;
    store.openProgram(0);
    Program& main = store.at(0);
    // This single call row has val1 0, like a row still being edited, so no program number is
    // taken yet and the first free one, 1, is returned.
    appendRow(main, SubProg, cell::SubProg);  // the row being edited: val1 0
    EXPECT_EQ(store.subProgramNumberForName(""), 1);  // no other calls
    main.clearRows();
    // Two named calls use numbers 1 and 3, leaving 2 free.
    for (int n : {1, 3}) {
        appendRow(main, SubProg, cell::SubProg);
        main.items.back().val1 = n;
        main.items.back().cmt = "S" + std::to_string(n);
    }
    appendRow(main, SubProg, cell::SubProg);  // the row being edited: val1 0
    // An empty name gets the unused number 2, while a name already given to a call (S3) gets that
    // call's number.
    EXPECT_EQ(store.subProgramNumberForName(""), 2);
    EXPECT_EQ(store.subProgramNumberForName("S3"), 3);
    store.openProgram(4);  // from a sub-program: the next after the largest
    EXPECT_EQ(store.subProgramNumberForName("new"), 4);

    // Renaming program 3 to a path changes the one call row that uses number 3, and its comment
    // becomes the file's base name without folder or extension.
    const auto changed = store.updateCallRows(3, "/u/Arm.Fwt");
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(main.items[static_cast<size_t>(changed[0])].cmt, "Arm");
}
