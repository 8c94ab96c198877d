/*
 * Exercises the set-up dialog against an editor fixture whose context starts from the Vantor
 * default set-up on an ARM board. Each test builds a SetupDialog on the shared context and calls
 * show() to load its controls from the live IoConfig. It then drives the dialog through menu
 * choices, check boxes, board buttons and the ID list, and ends with accept(), cancel() or
 * defaultSetup(). The checks cover both the dialog's control fields and what it writes back into
 * the IoConfig. Call order matters: show() decodes the stored set-up line into the connector roles
 * unless a sub-program is current, so pop-up changes made after show() stay live until accept() or
 * the next show(). The free functions setupBoardItem and setupDialogPosition are checked on their
 * own.
 */
#include "core/dialogs/setup_dialog.h"

#include <gtest/gtest.h>

#include "editor/editing_fakes.h"

using namespace flowtile;
using namespace flowtile::model;
using namespace flowtile::dialogs;
using flowtile::testing::EditorFixture;

namespace {

// The fixture joins gtest with EditorFixture, which supplies ctx and the ui fake. io() is only a
// shortcut to the context's IoConfig, so tests can change the live configuration before and after
// the dialog acts on it.
class Setup : public ::testing::Test, public EditorFixture {
protected:
    IoConfig& io() { return ctx->io; }
    // The live configuration of a fresh start: ARM, the Vantor default set-up.
    void SetUp() override {
        ctx->profile = ProfileVantor;
        context::applyDefaultSetup(*ctx, 1);
    }
    // Returns the roles of indices 6 to 9, which are CN7 to CN10, behind a leading zero. The
    // expected arrays in the PING test are written in this five-element form.
    std::array<int, 5> rolesCn7to10() const {
        return {0, ctx->io.role[6], ctx->io.role[7], ctx->io.role[8], ctx->io.role[9]};
    }
};

TEST_F(Setup, ShowingDecodesMainsSetupLineAndFillsTheControls) {
    // The set-up line is five packed numbers. show() decodes them back into roles, so the
    // unaccepted RoleServo on CN1 is overwritten with RoleInput. CN16's typed name "Far" survives
    // because the decoding does not replace it.
    io().setupValues = {111111, 110000, 0, 111111, 111100};
    io().setupCellKind = 7;
    io().role[0] = RoleServo;  // an earlier pop-up change, not yet accepted
    io().name[0] = "Servo";
    io().name[15] = "Far";
    SetupDialog d(*ctx);
    d.show();
    EXPECT_EQ(io().role[0], RoleInput);
    EXPECT_EQ(d.panelCaption[0], "Input");
    EXPECT_EQ(d.nameColour[0], kInputColour);
    EXPECT_EQ(d.panelCaption[8], "Output");
    EXPECT_EQ(d.nameColour[9], kOutputColour);
    // CN10 decodes as an output on an ARM Vantor board, and such an output is named RED2 rather
    // than keeping a typed name.
    EXPECT_EQ(d.nameBox[9], "RED2");
    EXPECT_EQ(d.nameBox[15], "Far");
    EXPECT_FALSE(d.advancedChecked);
    EXPECT_FALSE(d.advancedPanelVisible);
    EXPECT_FALSE(d.idChecked);
    EXPECT_FALSE(d.idEnabled);
    EXPECT_TRUE(d.secondTabVisible);
    EXPECT_TRUE(d.armChecked);
    // showing is false once show() returns. The board-button test sets it by hand to mimic a click
    // that arrives while show() runs.
    EXPECT_FALSE(d.showing);

    // A sub-program is current: the set-up line is not decoded, the live values show.
    io().role[0] = RoleServo;
    // With program 1 open and current, show() leaves the roles alone and only displays them. This
    // is why CN1 keeps the servo and gets the output colour.
    ctx->store.openProgram(1);
    ctx->store.setCurrent(1);
    d.show();
    EXPECT_EQ(io().role[0], RoleServo);
    EXPECT_EQ(d.panelCaption[0], "Servo");
    EXPECT_EQ(d.nameColour[0], kOutputColour);

    // A role digit above 4 stays and shows the connector's number in the input colour.
    io().role[4] = 7;
    d.refreshConnector(4);
    EXPECT_EQ(d.panelCaption[4], "CN05");
    EXPECT_EQ(d.nameColour[4], kInputColour);
}

// The expected visibility per profile is as follows. The LCD box shows only on Pelta and KS5X, the
// two add-on boxes only on Nimbus and Vantor, and the MCU box only on Nimbus. QLM417 and S11059
// stay hidden in every case, and the second tab follows the ARM board.
TEST_F(Setup, OptionBoxesByProfileAndBoard) {
    struct Case {
        ProductProfile profile;
        bool arm;
        bool lcdVisible, addOnsVisible, mcuVisible;
    } cases[] = {
        {ProfilePelta, false, true, false, false},
        {ProfileKS5X, false, true, false, false},
        {ProfileNimbus, false, false, true, true},
        {ProfileVantor, true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        ctx->profile = c.profile;
        io().setBoard(c.arm);
        // A new dialog is built and shown for each case because show() reads the profile and board
        // that were just set.
        SetupDialog d(*ctx);
        d.show();
        EXPECT_EQ(d.checkVisible[CkLcd], c.lcdVisible);
        EXPECT_EQ(d.checkVisible[CkNb102], c.addOnsVisible);
        EXPECT_EQ(d.checkVisible[CkNb109], c.addOnsVisible);
        EXPECT_EQ(d.checkVisible[CkMcu2620], c.mcuVisible);
        EXPECT_FALSE(d.checkVisible[CkQlm417]);
        EXPECT_FALSE(d.checkVisible[CkS11059]);
        EXPECT_EQ(d.secondTabVisible, c.arm);
    }
}

// A menu item can be visible yet not offered, as PING is on CN9 here. offered() is the test for
// whether a choice can actually be made.
TEST_F(Setup, PingSensorsFillCn10ThenCn9ThenCn8ThenCn7) {
    SetupDialog d(*ctx);
    d.show();
    // Before any PING: only CN10 offers it; CN7 and CN8 offer the servo.
    EXPECT_TRUE(d.menuFor(9).offered(PpPingInput));
    EXPECT_TRUE(d.menuFor(8).visible[PpPingInput]);
    EXPECT_FALSE(d.menuFor(8).offered(PpPingInput));
    EXPECT_FALSE(d.menuFor(7).offered(PpPingInput));
    EXPECT_FALSE(d.menuFor(6).offered(PpPingInput));
    EXPECT_FALSE(d.menuFor(5).visible[PpPingInput]);
    EXPECT_FALSE(d.menuFor(12).visible[PpPingInput]);
    for (int i : {6, 7}) EXPECT_TRUE(d.menuFor(i).offered(PpServo));
    for (int i : {0, 5, 8, 9, 15}) EXPECT_FALSE(d.menuFor(i).visible[PpServo]);

    // Out of order the choice changes nothing.
    d.chooseMenuItem(7, PpPingInput);
    EXPECT_EQ(rolesCn7to10(), (std::array<int, 5>{0, 1, 1, 0, 0}));

    // CN10 must be taken first, then CN9. Each connector that takes PING gets the name "PING" and
    // is drawn in the input colour.
    d.chooseMenuItem(9, PpPingInput);
    d.chooseMenuItem(8, PpPingInput);
    EXPECT_EQ(rolesCn7to10(), (std::array<int, 5>{0, 1, 1, 3, 3}));
    EXPECT_EQ(io().name[8], "PING");
    EXPECT_EQ(d.panelCaption[8], "PING-In");
    EXPECT_EQ(d.nameBox[9], "PING");
    EXPECT_EQ(d.nameColour[9], kInputColour);

    // CN9 is PING: CN10 offers only PING.
    const SetupMenuState cn10 = d.menuFor(9);
    EXPECT_TRUE(cn10.offered(PpPingInput));
    for (int item : {PpOutput, PpInput3W, PpInput2W, PpServo}) EXPECT_FALSE(cn10.offered(item));
    d.chooseMenuItem(9, PpOutput);
    EXPECT_EQ(io().role[9], RolePing);
    EXPECT_TRUE(d.menuFor(7).offered(PpPingInput));

    // Filling CN8 and then CN7 completes the block. CN8 cannot leave PING while CN7 holds it, but
    // CN7, the lowest, can. Once CN7 becomes a servo it is named "Servo" in the output colour, and
    // CN8 is free to take a three-wire input.
    d.chooseMenuItem(7, PpPingInput);
    d.chooseMenuItem(6, PpPingInput);
    EXPECT_EQ(rolesCn7to10(), (std::array<int, 5>{0, 3, 3, 3, 3}));
    EXPECT_FALSE(d.menuFor(7).offered(PpInput3W));
    EXPECT_TRUE(d.menuFor(6).offered(PpInput3W));  // CN7 may always leave PING
    d.chooseMenuItem(6, PpServo);
    EXPECT_EQ(io().role[6], RoleServo);
    EXPECT_EQ(d.nameBox[6], "Servo");
    EXPECT_EQ(d.nameColour[6], kOutputColour);
    EXPECT_TRUE(d.menuFor(7).offered(PpInput3W));
}

// Two-wire inputs are shown only on the PIC board. On ARM, choosing PpInput2W yields a plain
// RoleInput. Outputs on CN9 and CN10 are renamed RED3 and RED2 on Vantor and KS5X, but keep their
// typed names on Pelta.
TEST_F(Setup, MenuOffersTwoWireInputsOnlyOnPicAndNamesOutputs) {
    struct Case {
        ProductProfile profile;
        bool arm;
        const char* cn9Output;
        const char* cn10Output;
    } cases[] = {
        {ProfileVantor, true, "RED3", "RED2"},
        {ProfileKS5X, false, "RED3", "RED2"},
        {ProfilePelta, false, "x9", "x10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        ctx->profile = c.profile;
        io().setBoard(c.arm);
        SetupDialog d(*ctx);
        d.show();
        EXPECT_EQ(d.menuFor(0).visible[PpInput2W], !c.arm);
        io().name[8] = "x9";
        io().name[9] = "x10";
        d.chooseMenuItem(8, PpOutput);
        d.chooseMenuItem(9, PpOutput);
        EXPECT_EQ(io().name[8], c.cn9Output);
        EXPECT_EQ(io().name[9], c.cn10Output);
        d.chooseMenuItem(0, PpInput2W);
        EXPECT_EQ(io().role[0], c.arm ? RoleInput : RoleInput2W);
        if (!c.arm) {
            EXPECT_EQ(d.panelCaption[0], "2Wire-In");
            // A PIC board has ten connectors, so a menu choice on index 12 changes nothing.
            d.chooseMenuItem(12, PpOutput);  // no CN13 on a PIC board
            EXPECT_EQ(io().role[12], RoleInput);
        }
    }
}

// Checking one box of a group of three clears the other two: Dir, Hmc and Bno form one group, and
// Scf, S11059 and Qlm417 the other. Every box except Mcu2620 also sends the board list back to the
// master (idItem 0).
TEST_F(Setup, CheckBoxRules) {
    struct Case {
        SetupCheck box;
        std::vector<SetupCheck> cleared;
        bool boardBackToMaster;
    } cases[] = {
        {CkDir, {CkHmc, CkBno}, true},
        {CkHmc, {CkDir, CkBno}, true},
        {CkBno, {CkDir, CkHmc}, true},
        {CkScf, {CkS11059, CkQlm417}, true},
        {CkS11059, {CkScf, CkQlm417}, true},
        {CkQlm417, {CkScf, CkS11059}, true},
        {CkMcb, {}, true},
        {CkLcd, {}, true},
        {CkPixy, {}, true},
        {CkNb103, {}, true},
        {CkMcu2620, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        SetupDialog d(*ctx);
        // Starting with every box checked and a sub board chosen makes any clearing or reset
        // visible in the loop below.
        d.checked.fill(true);
        d.idItem = 4;
        d.setCheck(c.box, true);
        for (int b = 0; b < kSetupCheckCount; ++b) {
            // b is an int compared with SetupCheck values, so the box indices here must match the
            // enum's order.
            const bool cleared =
                std::find(c.cleared.begin(), c.cleared.end(), b) != c.cleared.end();
            EXPECT_EQ(d.checked[static_cast<size_t>(b)], !cleared) << "box " << b;
        }
        EXPECT_EQ(d.idItem, c.boardBackToMaster ? 0 : 4);

        // Becoming unchecked has no rule.
        d.checked.fill(true);
        d.idItem = 4;
        d.setCheck(c.box, false);
        EXPECT_FALSE(d.checked[static_cast<size_t>(c.box)]);
        EXPECT_EQ(d.idItem, 4);
    }
}

TEST_F(Setup, AdvancedIdAndBoardListRules) {
    SetupDialog d(*ctx);
    d.show();
    d.advancedClick(true);
    EXPECT_TRUE(d.advancedPanelVisible);
    d.checked.fill(true);
    d.idClick(true);
    EXPECT_TRUE(d.idEnabled);
    // useNb102 is set in the live IoConfig so the switch can be seen clearing the configuration
    // too, not only the box.
    io().useNb102 = true;

    // Switching the advanced mode (either way) clears every option but Pixy and the MCU.
    d.advancedClick(false);
    EXPECT_FALSE(d.advancedPanelVisible);
    EXPECT_FALSE(d.idChecked);
    EXPECT_FALSE(d.idEnabled);
    EXPECT_EQ(d.idItem, 0);
    EXPECT_FALSE(io().useNb102);
    for (SetupCheck b : {CkDir, CkMcb, CkLcd, CkHmc, CkScf, CkBno, CkQlm417, CkS11059, CkNb102,
                         CkNb103, CkNb109}) {
        EXPECT_FALSE(d.checked[b]) << b;
    }
    EXPECT_TRUE(d.checked[CkPixy]);
    EXPECT_TRUE(d.checked[CkMcu2620]);

    // ckID: checked shows the live board, unchecked resets it to the master.
    io().subBoardId = 5;
    d.idClick(true);
    EXPECT_EQ(d.idItem, 5);
    d.idClick(false);
    EXPECT_FALSE(d.idEnabled);
    EXPECT_EQ(io().subBoardId, 0);
    EXPECT_EQ(d.idItem, 0);

    // A sub board chosen in the list clears the devices; the master keeps them.
    d.checked.fill(true);
    // Choosing entry 0, the master, keeps the devices. Any other entry clears every device box
    // except Pixy.
    d.idChosen(0);
    EXPECT_TRUE(d.checked[CkDir]);
    d.idChosen(3);
    for (SetupCheck b : {CkDir, CkMcb, CkLcd, CkHmc, CkScf, CkBno, CkQlm417, CkS11059, CkNb102,
                         CkNb103, CkNb109}) {
        EXPECT_FALSE(d.checked[b]) << b;
    }
    EXPECT_TRUE(d.checked[CkPixy]);
    // Only entry 0 has the ":Master" suffix; the other entries are just "I/O[n]".
    EXPECT_EQ(setupBoardItem(0), "I/O[0]:Master");
    EXPECT_EQ(setupBoardItem(8), "I/O[8]");
}

TEST_F(Setup, OkWritesTheConfiguration) {
    io().name[15] = "Kept";
    io().setBoard(false);
    SetupDialog d(*ctx);
    d.show();
    d.advancedClick(true);
    d.setCheck(CkDir, true);
    d.setCheck(CkLcd, true);
    // A direct assignment skips setCheck, so Dir and Hmc are both packed even though the rule
    // would have cleared one of them.
    d.checked[CkHmc] = true;  // packed independently of the exclusivity rule
    d.setCheck(CkPixy, true);
    d.setCheck(CkMcu2620, true);
    d.comment = "robot";
    d.graphTitle = "run 1";
    d.setNameText(0, "Eye");
    d.chooseMenuItem(7, PpServo);
    EXPECT_EQ(d.accept(), editor::kDialogOk);

    EXPECT_EQ(io().setupValues[2], 10025);
    EXPECT_EQ(io().setupValues[0], 111111);
    EXPECT_EQ(io().setupValues[1], 140010);  // CN8 servo, CN9/CN10 outputs, advanced
    EXPECT_TRUE(io().advanced);
    EXPECT_TRUE(io().useLcd);  // the add-on profiles always have the LCD
    EXPECT_TRUE(io().mcu2620);
    // The cell kind is 7 without a sub board; the sub-board test expects 8.
    EXPECT_EQ(io().setupCellKind, 7);
    EXPECT_EQ(io().setupComment, "robot");
    EXPECT_EQ(io().graphTitle, "run 1");
    EXPECT_EQ(io().name[0], "Eye");
    EXPECT_EQ(io().name[7], "Servo");
    // A PIC board shows ten boxes but all twenty are copied; the hidden ones kept their names.
    EXPECT_EQ(io().name[15], "Kept");
    // PIC: outputs and servos count over CN1-CN8 only.
    EXPECT_TRUE(io().hasServo);
    // The only outputs are on CN9 and CN10, which a PIC board does not count. The servo on CN8
    // does count, and that is enough to set hasServo and palette.setupOption.
    EXPECT_FALSE(io().hasOutput);
    EXPECT_TRUE(ctx->palette.setupOption);
}

TEST_F(Setup, OkWithASubBoardClearsEverySensorOption) {
    SetupDialog d(*ctx);
    d.show();
    d.advancedClick(true);
    d.checked.fill(true);
    d.idClick(true);
    // The list index is set without idChosen, so the sensor options can only have been cleared by
    // accept() itself.
    d.idItem = 2;  // chosen without closing the list
    d.accept();
    EXPECT_TRUE(io().subBoardMode);
    EXPECT_EQ(io().subBoardId, 2);
    EXPECT_EQ(io().setupCellKind, 8);
    EXPECT_FALSE(io().useDir || io().useHmc || io().useBno || io().useScf || io().usePixy ||
                 io().use6chMcb || io().useQlm417 || io().useS11059);
    EXPECT_EQ(io().setupValues[1] % 100, 12);

    // Without ckID the board list goes back to the master.
    SetupDialog e(*ctx);
    e.show();
    // With ckID unchecked, accept() ignores the list index 6 and writes the master, no sub-board
    // mode and cell kind 7.
    e.idClick(false);
    e.idItem = 6;
    e.accept();
    EXPECT_FALSE(io().subBoardMode);
    EXPECT_EQ(io().subBoardId, 0);
    EXPECT_EQ(io().setupCellKind, 7);
}

TEST_F(Setup, OkLeavesTheSetupOptionAloneWithoutAnythingToShow) {
    // setupOption starts false so the test can see whether accept() leaves it alone or turns it
    // on.
    ctx->palette.setupOption = false;
    SetupDialog d(*ctx);
    d.show();
    d.accept();  // ARM: CN9 and CN10 outputs do not count
    EXPECT_FALSE(io().hasOutput);
    EXPECT_FALSE(ctx->palette.setupOption);

    d.show();
    // An output on CN13 does count on ARM, so hasOutput and setupOption turn on. Only one digit of
    // the fourth packed value changes.
    d.chooseMenuItem(12, PpOutput);
    d.accept();
    EXPECT_TRUE(io().hasOutput);
    EXPECT_TRUE(ctx->palette.setupOption);
    EXPECT_EQ(io().setupValues[3], 110111);
}

TEST_F(Setup, CancelRestoresTheBoardButKeepsPopupChanges) {
    SetupDialog d(*ctx);
    d.show();
    d.chooseMenuItem(2, PpOutput);
    // Switching to PIC takes effect at once: ten connectors, and no second tab or ARM mark.
    // cancel() puts back the board and its 20 connectors, but leaves the pop-up role change in the
    // IoConfig. The stored line is untouched, so the next show() decodes CN3 back to an input.
    d.boardClick(false);
    EXPECT_EQ(io().connectorCount, 10);
    EXPECT_FALSE(d.secondTabVisible);
    EXPECT_FALSE(d.armChecked);
    EXPECT_EQ(d.cancel(), editor::kDialogCancel);
    EXPECT_TRUE(io().boardArm);
    EXPECT_EQ(io().connectorCount, 20);
    EXPECT_EQ(io().role[2], RoleOutput);
    EXPECT_EQ(io().setupValues[0], 111111);
    // The next showing decodes the set-up line again.
    SetupDialog again(*ctx);
    again.show();
    EXPECT_EQ(io().role[2], RoleInput);
}

TEST_F(Setup, BoardButtonsAreQuietWhileShowingAndClearTheOptions) {
    SetupDialog d(*ctx);
    d.show();
    // While showing is set, board clicks are ignored, so the board stays ARM.
    d.showing = true;
    d.boardClick(false);
    EXPECT_TRUE(io().boardArm);
    d.showing = false;
    io().advanced = io().usePixy = io().useDir = io().subBoardMode = io().useNb109 = true;
    // A real board switch clears the advanced mode, the sensor options, the sub-board mode and the
    // add-ons in the IoConfig. The advanced box ends up unchecked but still enabled.
    d.boardClick(false);
    EXPECT_FALSE(io().boardArm);
    EXPECT_FALSE(io().advanced || io().usePixy || io().useDir || io().subBoardMode ||
                 io().useNb109);
    EXPECT_FALSE(d.advancedChecked);
    EXPECT_TRUE(d.advancedEnabled);
    EXPECT_FALSE(d.checked[CkPixy]);
    d.boardClick(true);
    EXPECT_TRUE(d.secondTabVisible);
    EXPECT_EQ(io().connectorCount, 20);
}

TEST_F(Setup, DefaultSetupAsksFirst) {
    io().setBoard(false);
    io().name[0] = "Mine";
    SetupDialog d(*ctx);
    d.show();
    d.chooseMenuItem(9, PpPingInput);
    // The queued Cancel answers the confirmation dialog, number 1. defaultSetup() then returns
    // false and the PIC board and the typed name stay. The second call has no queued answer, goes
    // ahead, and restores ARM, the default names and the default set-up line.
    ui.dialogAnswers = {context::Answer::Cancel};
    EXPECT_FALSE(d.defaultSetup());
    EXPECT_EQ(ui.messageDialogs, std::vector<int>{1});
    EXPECT_FALSE(io().boardArm);
    EXPECT_EQ(io().name[0], "Mine");

    EXPECT_TRUE(d.defaultSetup());
    EXPECT_TRUE(io().boardArm);
    EXPECT_EQ(io().connectorCount, 20);
    EXPECT_EQ(d.nameBox[0], "Ball");
    EXPECT_EQ(d.panelCaption[9], "Output");
    EXPECT_EQ(d.nameBox[19], "");
    EXPECT_TRUE(d.secondTabVisible);
    EXPECT_EQ(io().setupValues[0], 111111);
    EXPECT_EQ(io().setupValues[1], 110000);
}

// The dialog's top is barBottom and its left is buttonLeft minus the width: 1500 - 600 gives 900.
// If the bottom would pass the screen, top becomes sh - h - 50, so 800 + 400 > 1080 gives 630. If
// the right edge would pass, left becomes sw - w - 100, so 2500 - 600 = 1900 gives 1220. A
// negative left (300 - 600) becomes 100.
TEST_F(Setup, PlacementStaysOnTheScreen) {
    struct Case {
        int barBottom, buttonLeft, w, h, sw, sh;
        int left, top;
    } cases[] = {
        {60, 1500, 600, 400, 1920, 1080, 900, 60},    // below the tool bar, left of the button
        {800, 1500, 600, 400, 1920, 1080, 900, 630},  // bottom pulled up, 50 px above
        {60, 2500, 600, 400, 1920, 1080, 1220, 60},   // right edge pulled in, 100 px
        {60, 300, 600, 400, 1920, 1080, 100, 60},     // negative left becomes 100
    };
    for (const Case& c : cases) {
        const SetupPlacement p =
            setupDialogPosition(c.barBottom, c.buttonLeft, c.w, c.h, c.sw, c.sh);
        EXPECT_EQ(p.left, c.left) << c.buttonLeft;
        EXPECT_EQ(p.top, c.top) << c.barBottom;
    }
}

}  // namespace
