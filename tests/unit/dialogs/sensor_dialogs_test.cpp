// The sensor, direction, output, LED and LCD dialog models.
#include <gtest/gtest.h>

#include "core/document/conditions.h"
#include "core/dialogs/dir_dialog.h"
#include "core/dialogs/lcd_dialog.h"
#include "core/dialogs/led_dialog.h"
#include "core/dialogs/out_dialog.h"
#include "core/dialogs/sensor_dialog.h"
#include "core/document/captions.h"
#include "editor/editing_fakes.h"

using namespace flowtile;
using namespace flowtile::model;
using namespace flowtile::dialogs;
using flowtile::testing::EditorFixture;

namespace {

class SensorDialogs : public ::testing::Test, public EditorFixture {
protected:
    // Switches to the PIC board, which has ten connectors.
    void setPic() { ctx->io.setBoard(false); }
    // Sub-board mode with id 0 acts as the master; another id does not (see the board test).
    void master() {
        ctx->io.subBoardMode = true;
        ctx->io.subBoardId = 0;
    }
    // Fills the edited command but leaves sno alone, so a row kind set beforehand survives.
    void command(int cno, int v1, int v2, int v3 = 0, const std::string& cmt = {}) {
        ec().cno = cno;
        ec().val1 = v1;
        ec().val2 = v2;
        ec().val3 = v3;
        ec().cmt = cmt;
    }
};

// ---- sensor ------------------------------------------------------------------

TEST_F(SensorDialogs, SensorPacksConnectorComparisonAndValueEntry) {
    struct Case {
        bool arm;
        // val2 packs entry × 10000 + connector × 10 + comparison. For example, entry 36, connector
        // 19 and comparison 2 give 360192.
        int connector, comparison, entry, threshold, val2;
    };
    const Case cases[] = {
        {false, 2, 0, 2, 30, 20020},    // CN3 < variable B
        {true, 14, 1, 0, 30, 141},      // CN15 > threshold
        {true, 19, 2, 36, 55, 360192},  // CN20 == CN20
        {false, 9, 1, 26, 0, 260091},   // CN10 > CN10
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.val2);
        // The last case runs on the PIC board, where entry 26 is the final connector, CN10.
        ctx->io.setBoard(c.arm);
        command(cell::Sensor, 0, 0);
        SensorDialog d;
        d.load(*ctx);
        d.chooseConnector(*ctx, c.connector);
        d.setThreshold(c.threshold);
        // Comparison starts at 0 on load, so n cycles select comparison n.
        for (int i = 0; i < c.comparison; ++i) d.cycleComparison();
        d.chooseValue(*ctx, c.entry);
        EXPECT_EQ(d.accept(*ctx), editor::kDialogOk);
        EXPECT_EQ(ec().val1, c.threshold);
        EXPECT_EQ(ec().val2, c.val2);
        EXPECT_EQ(ec().val3, 0);
        EXPECT_EQ(ec().cno, cell::Sensor);
        // Read back as it was stored.
        SensorDialog again;
        again.load(*ctx);
        EXPECT_EQ(again.connector, c.connector);
        EXPECT_EQ(again.comparison, c.comparison);
        EXPECT_EQ(again.valueEntry, c.entry);
    }
}

TEST_F(SensorDialogs, SensorOpensNewAtThirtyAndClampsWhatAFileHolds) {
    SensorDialog d;
    command(cell::Sensor, 0, 0);
    d.load(*ctx);
    // A new sensor row opens its threshold at 30.
    EXPECT_EQ(d.threshold.position, 30);
    EXPECT_EQ(d.thresholdText(*ctx), " 30%");
    EXPECT_EQ(d.valueList(*ctx).front(), " 30%");
    // The list is the threshold text, 16 variables and 20 ARM connectors; the variable entries
    // carry message 130, shown as its key while that message is unset.
    EXPECT_EQ(d.valueList(*ctx).size(), 1u + 16 + 20);
    EXPECT_EQ(d.valueList(*ctx)[2], "#130 B");
    EXPECT_EQ(d.connectorList(*ctx).back(), "CN20");

    // Comparison 5 opens as "<"; value entry and threshold beyond their lists clamp.
    command(cell::Sensor, 250, 99 * 10000 + 7 * 10 + 5);
    setPic();
    d.load(*ctx);
    EXPECT_STREQ(d.comparisonText(), "<");
    EXPECT_EQ(d.valueEntry, 26);
    EXPECT_EQ(d.threshold.position, 100);
    EXPECT_EQ(d.connector, 7);
    EXPECT_EQ(d.connectorList(*ctx).size(), 10u);

    // The comparison cycles < > == <.
    std::string seen;
    // Starting from "<", four cycles give ">", "==", "<", ">".
    for (int i = 0; i < 4; ++i) {
        d.cycleComparison();
        seen += d.comparisonText();
    }
    EXPECT_EQ(seen, ">==<>");
}

TEST_F(SensorDialogs, SensorThresholdUnitFollowsThePingConnectorAndSteppingSelectsTheConstant) {
    ctx->io.role[9] = RolePing;
    // val2 50000 means variable E (entry 5) against CN1 (connector 0).
    command(cell::Sensor, 45, 5 * 10000 + 0 * 10);  // CN1 against variable E
    SensorDialog d;
    d.load(*ctx);
    // The threshold track is hidden while a variable is the value.
    EXPECT_FALSE(d.trackVisible());
    d.chooseConnector(*ctx, 9);
    // A ping connector switches the threshold unit to cm.
    EXPECT_EQ(d.thresholdText(*ctx), " 45cm");
    // Stepping the threshold selects the constant again and shows the track; 45 + 10 + 10 - 1 ends
    // at 64.
    d.stepThreshold(10);
    EXPECT_TRUE(d.trackVisible());
    EXPECT_EQ(d.valueEntry, 0);
    d.stepThreshold(10);
    d.stepThreshold(-1);
    EXPECT_EQ(d.thresholdText(*ctx), " 64cm");
    // Steps clamp at both ends, 100 and 0.
    d.stepThreshold(100);
    EXPECT_EQ(d.threshold.position, 100);
    d.stepThreshold(-1000);
    EXPECT_EQ(d.thresholdText(*ctx), "  0cm");
}

TEST_F(SensorDialogs, SensorCommentAndNameLabels) {
    ctx->io.name[0] = "Ball";
    ctx->io.name[1] = "Line";
    ctx->io.name[3] = "R-Touch";
    SensorDialog d;
    command(cell::Sensor, 30, 0);
    d.load(*ctx);
    EXPECT_EQ(d.sensorName, "Ball");
    EXPECT_EQ(d.accept(*ctx), editor::kDialogOk);
    // An empty comment is replaced by the sensor's name on OK.
    EXPECT_EQ(ec().cmt, "Ball");  // empty comment → connector name

    command(cell::Sensor, 30, 0, 0, "my ball");
    d.load(*ctx);
    // Re-choosing the same connector keeps the user's comment, while a different one clears it.
    d.chooseConnector(*ctx, 0);  // same name: comment kept
    EXPECT_EQ(d.comment, "my ball");
    d.chooseConnector(*ctx, 1);  // another sensor: comment cleared, then its name
    EXPECT_EQ(d.comment, "");
    EXPECT_EQ(d.sensorName, "Line");
    // Entry 20 is past the 16 variables, so it is CN4 (connector index 3), which has a name; a
    // variable entry such as 3 has none.
    d.chooseValue(*ctx, 16 + 4);  // CN4
    EXPECT_EQ(d.valueName(*ctx), "R-Touch");
    d.chooseValue(*ctx, 3);
    EXPECT_EQ(d.valueName(*ctx), "");
    d.accept(*ctx);
    EXPECT_EQ(ec().cmt, "Line");
}

TEST_F(SensorDialogs, SensorBoardsOnlyInMasterMode) {
    // val3 350000 packs board 3 and board 2's id 5 in its top two digits.
    command(cell::Sensor, 30, 20020, 3 * 100000 + 5 * 10000);
    SensorDialog d;
    // Outside master mode the board selectors are hidden, and OK writes val3 as 0.
    d.load(*ctx);  // not master mode: boards hidden, val3 written 0
    EXPECT_FALSE(d.board1Visible());
    d.accept(*ctx);
    EXPECT_EQ(ec().val3, 0);

    master();
    command(cell::Sensor, 30, 20020, 3 * 100000 + 5 * 10000);
    d.load(*ctx);
    EXPECT_TRUE(d.board1Visible());
    EXPECT_TRUE(d.board2Visible());
    EXPECT_EQ(d.boards.id1, 3);
    EXPECT_EQ(d.boards.id2, 5);
    // Board 2 set to 8 gives 300000 + 80000.
    d.chooseBoard(2, 8);
    d.accept(*ctx);
    EXPECT_EQ(ec().val3, 380000);
    // The second board is only shown while the value is a variable. Going back to the constant
    // hides it, and its digit is dropped from val3.
    d.setThreshold(40);  // back to the constant: the second board goes
    EXPECT_FALSE(d.board2Visible());
    d.accept(*ctx);
    EXPECT_EQ(ec().val3, 300000);

    // Sub-board mode with id 2 is not master, so the boards are hidden again and val3 is stored as
    // 0.
    ctx->io.subBoardId = 2;  // a sub board is no master
    d.load(*ctx);
    d.accept(*ctx);
    EXPECT_EQ(ec().val3, 0);
}

TEST_F(SensorDialogs, TouchConditionCyclesItsSensorAndStoresOnlyThat) {
    // A Sensor13 row opens in touch mode, with the sensor taken from val2.
    command(cell::Sensor13, 7, 2, 9, "old");
    SensorDialog d;
    d.load(*ctx);
    EXPECT_TRUE(d.touchMode);
    EXPECT_EQ(d.touch, 2);  // opens on the stored sensor
    // Cycling wraps from sensor 2 to 0, then moves to 1.
    d.cycleTouch();
    EXPECT_EQ(d.touch, 0);
    d.cycleTouch();
    // Only val2 carries the sensor; val1 and val3 are cleared and the comment is left as it was.
    d.accept(*ctx);
    EXPECT_EQ(ec().cno, cell::Sensor13);
    EXPECT_EQ(ec().val1, 0);
    EXPECT_EQ(ec().val2, 1);
    EXPECT_EQ(ec().val3, 0);
    EXPECT_EQ(ec().cmt, "old");
}

// ---- direction -----------------------------------------------------------------

TEST_F(SensorDialogs, DirectionPacksAxisAngleAndTolerance) {
    command(cell::Dir, 0, 0);
    DirDialog d;
    d.load(*ctx);
    EXPECT_EQ(d.angle(), 0);
    // Both bars are inverted: angle 0 sits at 360 and tolerance 10 at 90 (maximum 100).
    EXPECT_EQ(d.tolerance(), 10);  // a tolerance of 0 shows as 10
    EXPECT_EQ(d.angleBar.position, 360);
    EXPECT_EQ(d.toleranceBar.position, 90);
    d.accept(*ctx);
    // val1 packs angle × 1000 + tolerance, so 0 and 10 give 10.
    EXPECT_EQ(ec().val1, 10);

    // Axis 1, three steps of 30 degrees and five steps of 1 tolerance give 90 × 1000 + 15 = 90015;
    // val2 carries axis × 100000.
    d.setAxis(1);
    d.stepAngle(30);
    d.stepAngle(30);
    d.stepAngle(30);
    d.stepTolerance(1);
    d.stepTolerance(1);
    d.stepTolerance(1);
    d.stepTolerance(1);
    d.stepTolerance(1);
    d.accept(*ctx);
    EXPECT_EQ(ec().val1, 90015);
    EXPECT_EQ(ec().val2, 100000);
    EXPECT_EQ(d.angleText(), " 90 Deg");
    EXPECT_EQ(d.angleList(*ctx)[0], " 90 Deg");
    // Entry 16 of the tolerance list is variable P, behind message 130's key.
    EXPECT_EQ(d.toleranceList(*ctx)[16], "#130 P");

    // Inverted bars: position = maximum - value, and steps clamp.
    d.setAnglePosition(100);
    // Position 100 on the inverted angle bar means 360 - 100 = 260 degrees.
    EXPECT_EQ(d.angle(), 260);
    d.stepAngle(300);
    EXPECT_EQ(d.angle(), 360);
    d.stepTolerance(-300);
    EXPECT_EQ(d.tolerance(), 0);

    // Variables for both values, roll axis; a track change selects the constant again.
    command(cell::Dir, 45020, 200000 + 3 * 1000 + 16);
    d.load(*ctx);
    EXPECT_EQ(d.axis, 2);
    EXPECT_EQ(d.angleEntry, 3);
    EXPECT_EQ(d.toleranceEntry, 16);
    // Stepping the angle returns only the angle to the constant (46); the tolerance keeps its
    // variable, so val2 loses only the angle entry.
    d.stepAngle(1);
    EXPECT_EQ(d.angleEntry, 0);
    EXPECT_EQ(d.toleranceEntry, 16);
    d.accept(*ctx);
    EXPECT_EQ(ec().val1, 46020);
    EXPECT_EQ(ec().val2, 200016);
}

TEST_F(SensorDialogs, DirectionClampsFileValuesAndNamesTheHmcSensor) {
    // Axis 3 opens as axis 0. Angle and tolerance 999 clamp to 360 and 100, and entries 40 and 77
    // clamp to 16.
    command(cell::Dir, 999999, 3 * 100000 + 40 * 1000 + 77);
    DirDialog d;
    d.load(*ctx);
    EXPECT_EQ(d.axis, 0);
    EXPECT_EQ(d.angle(), 360);
    EXPECT_EQ(d.tolerance(), 100);
    EXPECT_EQ(d.angleEntry, 16);
    EXPECT_EQ(d.toleranceEntry, 16);
    // Without HMC the group caption is message 112's key; with HMC it names the sensor.
    EXPECT_EQ(d.groupCaption(*ctx), "#112");
    ctx->io.useHmc = true;
    d.load(*ctx);
    EXPECT_TRUE(d.hmc);
    EXPECT_EQ(d.groupCaption(*ctx), "HMC6352 Sensor");
}

// ---- output ---------------------------------------------------------------------

TEST_F(SensorDialogs, OutputListsOnlyOutputConnectors) {
    // Only connectors with the output role appear, so the list holds CN2 and CN5.
    ctx->io.role.fill(RoleInput);
    ctx->io.role[1] = RoleOutput;
    ctx->io.role[4] = RoleOutput;
    ctx->io.name[4] = "Lamp";
    OutDialog d;
    // Stored CN8 is not an output, so the first listed output (index 1) is selected; val2 1 opens
    // as high.
    command(cell::Out, 7, 1);  // CN8 is no output: the first entry
    d.load(*ctx);
    EXPECT_EQ(d.entries(), (std::vector<std::string>{"CN2", "CN5"}));
    EXPECT_EQ(d.connector(), 1);
    EXPECT_TRUE(d.high);
    d.choose(1);
    EXPECT_EQ(d.outName(*ctx), "Lamp");
    d.setHigh(false);
    // OK stores the connector index and level, and fills the empty comment with the connector's
    // name.
    EXPECT_FALSE(d.accept(*ctx).has_value());
    EXPECT_EQ(ec().val1, 4);
    EXPECT_EQ(ec().val2, 0);
    EXPECT_EQ(ec().cmt, "Lamp");
    d.next();  // the icon button wraps from CN5 to CN2
    EXPECT_EQ(d.connector(), 1);
    d.next();
    EXPECT_EQ(d.connector(), 4);

    // A stored output connector opens as itself, and a non-empty comment is kept.
    command(cell::Out, 4, 0, 0, "kept");
    d.load(*ctx);
    EXPECT_EQ(d.connector(), 4);
    d.accept(*ctx);
    EXPECT_EQ(ec().cmt, "kept");

    // A PIC board offers only its ten connectors.
    ctx->io.role[12] = RoleOutput;
    setPic();
    d.load(*ctx);
    EXPECT_EQ(d.entries().size(), 2u);
}

TEST_F(SensorDialogs, OutputRefusesOkWhenNoConnectorIsAnOutput) {
    ctx->io.role.fill(RoleInput);
    command(cell::Out, 3, 1, 0, "x");
    OutDialog d;
    d.load(*ctx);
    // No output connectors leave the list empty; next() must cope with that.
    EXPECT_TRUE(d.entries().empty());
    d.next();
    auto refusal = d.accept(*ctx);
    ASSERT_TRUE(refusal.has_value());
    showRefusal(*ctx, *refusal);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "#190");
    EXPECT_EQ(ui.boxes[0].caption, "#43");
    // The refusal leaves the row as loaded.
    EXPECT_EQ(ec().val1, 3);  // nothing written
}

// ---- LED ------------------------------------------------------------------------

TEST_F(SensorDialogs, LedDisplayOrderAndKinds) {
    // ARM: position → LED number, and back.
    const int armLed[6] = {0, 4, 5, 1, 2, 3};
    // On ARM the display positions and LED numbers map both ways through this table.
    for (int p = 0; p < 6; ++p) {
        EXPECT_EQ(LedDialog::ledOfPosition(ctx->io, p), armLed[p]);
        EXPECT_EQ(LedDialog::positionOfLed(ctx->io, armLed[p]), p);
    }
    struct Case {
        bool arm;
        int sno, position;
        bool on;
        int led, kind, sno_after;
        const char* name;
    };
    const Case cases[] = {
        {true, GLedOff, 1, true, 4, cell::GLedOn, cell::GLedOn, "Green2"},
        {true, GLedOff, 3, false, 1, cell::RLedOff, cell::RLedOff, "Red1"},
        {true, GLedOff, 2, false, 5, cell::GLedOff, cell::GLedOff, "Green3"},
        {false, GLedOff, 3, true, 3, cell::RLedOn, cell::RLedOn, "Red3"},
        {true, If, 5, true, 3, cell::RLedOn, If, "Red3"},  // a condition keeps its row kind
        {true, While, 0, false, 0, cell::GLedOff, While, "Green"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ctx->io.setBoard(c.arm);
        ec().sno = c.sno;
        // sno was set just before and command() leaves it alone, so condition rows stay If/While.
        command(cell::GLedOff, 0, 0);
        LedDialog d;
        d.load(*ctx);
        // Stepping next from position 0 picks the LED at that display position.
        for (int i = 0; i < c.position; ++i) d.next(ctx->io);
        d.setOn(c.on);
        EXPECT_EQ(d.displayName(ctx->io), c.name);
        // OK stores the LED number and the on flag. The cell kind follows colour and state, and
        // sno takes the kind except in a condition row.
        d.accept(*ctx);
        EXPECT_EQ(ec().val1, c.led);
        EXPECT_EQ(ec().val2, c.on ? 1 : 0);
        EXPECT_EQ(ec().cno, c.kind);
        EXPECT_EQ(ec().sno, c.sno_after);
        // Reloading must find the same display position.
        d.load(*ctx);
        EXPECT_EQ(d.position, c.position);
    }
    // The icon button wraps after the last LED.
    ctx->io.setBoard(false);
    // LED 3 is the last of the four PIC LEDs, so next wraps to position 0.
    command(cell::GLedOff, 3, 0);
    LedDialog d;
    d.load(*ctx);
    d.next(ctx->io);
    EXPECT_EQ(d.position, 0);
}

// ---- LCD ------------------------------------------------------------------------

TEST_F(SensorDialogs, LcdFormatRuleForcesTheShownLists) {
    struct Case {
        int format;
        std::array<int, 4> before, after;
    };
    // Entries 1 to 16 are variables A to P; connector n is at 16 + n.
    const int cn = 16;  // entry of CN n is cn + n
    // In format n from 1 to 4, the first n lists are shown. A "---" or a connector among them
    // becomes the variable matching its list (list i gets i + 1), and later lists are zeroed. In
    // format 5 all four are shown, connectors stay and anything else becomes CN(i+1); format 0
    // clears all.
    const Case cases[] = {
        {0, {3, 4, 5, 6}, {0, 0, 0, 0}},
        {1, {0, 4, 5, 6}, {1, 0, 0, 0}},
        {1, {cn + 2, 0, 0, 0}, {1, 0, 0, 0}},
        {1, {7, 0, 0, 0}, {7, 0, 0, 0}},
        {2, {0, 0, 9, 9}, {1, 2, 0, 0}},
        {3, {5, cn + 1, 0, 0}, {5, 2, 3, 0}},
        {4, {0, 0, 0, 0}, {1, 2, 3, 4}},
        {4, {16, 15, cn + 3, 14}, {16, 15, 3, 14}},
        {5, {0, 0, 0, 0}, {cn + 1, cn + 2, cn + 3, cn + 4}},
        {5, {cn + 9, 5, cn + 20, 0}, {cn + 9, cn + 2, cn + 20, cn + 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        // At show, from the row's own format ...
        command(cell::Lcd, c.format * 10000 + c.before[0] * 100 + c.before[1],
                c.before[2] * 10000 + c.before[3] * 100);
        LcdDialog d;
        d.load(*ctx);
        EXPECT_EQ(d.data, c.after);
        // ... and when the format is chosen.
        d.data = c.before;
        d.chooseFormat(c.format);
        EXPECT_EQ(d.data, c.after);
        // Format 5 shows four lists; any other format shows as many as its number.
        EXPECT_EQ(d.shownDataLists(), c.format == 5 ? 4 : c.format);
    }
}

TEST_F(SensorDialogs, LcdClosingADataListKeepsItsKind) {
    LcdDialog d;
    command(cell::Lcd, 40000 + 1 * 100 + 2, 3 * 10000 + 4 * 100);
    d.load(*ctx);
    // The rule also runs on a single choice: in format 4, list 2 choosing "---" becomes 3, list 1
    // choosing a connector becomes 2, and a variable such as 12 stays.
    d.chooseData(2, 0);  // "---" → the third letter
    EXPECT_EQ(d.data[2], 3);
    d.chooseData(1, 16 + 7);  // a connector → the second letter
    EXPECT_EQ(d.data[1], 2);
    d.chooseData(3, 12);
    EXPECT_EQ(d.data[3], 12);
    d.chooseFormat(5);
    // In format 5 a variable becomes CN1 (entry 17), while a connector, CN12 at 28, stays.
    d.chooseData(0, 9);  // a variable in format 5 → CN1
    EXPECT_EQ(d.data[0], 17);
    d.chooseData(0, 16 + 12);
    EXPECT_EQ(d.data[0], 28);
    // The list is "---", 16 variables and 20 connectors on ARM; on PIC it ends at CN10.
    EXPECT_EQ(LcdDialog::dataList(ctx->io).size(), 1u + 16 + 20);
    setPic();
    EXPECT_EQ(LcdDialog::dataList(ctx->io).back(), "CN10");
}

TEST_F(SensorDialogs, LcdPacksLineFormatAndItems) {
    command(cell::Lcd, 0, 0);
    LcdDialog d;
    d.load(*ctx);
    d.chooseLine(1);
    d.chooseFormat(5);
    EXPECT_FALSE(d.accept(*ctx).has_value());
    EXPECT_EQ(ec().cno, cell::Lcd);
    // Line index 1 adds 100000 to val1: 100000 + 5 × 10000 + 17 × 100 + 18 = 151718; val2 is 19 ×
    // 10000 + 20 × 100 = 192000.
    EXPECT_EQ(ec().val1, 151718);
    EXPECT_EQ(ec().val2, 192000);
    EXPECT_EQ(document::caption(*ctx,
                              [&] {
                                  FLOWTILE r;
                                  r.sno = Lcd;
                                  r.cno = cell::Lcd;
                                  r.val1 = ec().val1;
                                  r.val2 = ec().val2;
                                  return r;
                              }()),
              "Line2: [CN1] [CN2] [CN3] [CN4]");
}

TEST_F(SensorDialogs, LcdTextLimitAndDoubleQuoteRefusal) {
    // 17 characters from a file show as the first 16; a double-byte
    // character counts one.
    const std::string kanji = "\x88\xa4";  // one CP932 character
    command(cell::Lcd, 0, 0, 0, "0123456789ABCDEFG");
    LcdDialog d;
    d.load(*ctx);
    EXPECT_EQ(d.text, "0123456789ABCDEF");
    command(cell::Lcd, 0, 0, 0, kanji + "23456789ABCDEFGH");
    d.load(*ctx);
    EXPECT_EQ(d.text, kanji + "23456789ABCDEFG");
    // charCount counts the double-byte character as one, so the 17 bytes here count as 16
    // characters.
    EXPECT_EQ(LcdDialog::charCount(d.text), 16);

    d.text = "say \"hi\"";
    auto refusal = d.accept(*ctx);
    ASSERT_TRUE(refusal.has_value());
    showRefusal(*ctx, *refusal);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Can't use [ \" ]");
    EXPECT_EQ(ui.boxes[0].caption, "Warning");
    EXPECT_EQ(ui.boxes[0].icon, context::Icon::Question);
    // Refused text leaves the stored comment untouched.
    EXPECT_EQ(ec().cmt, kanji + "23456789ABCDEFGH");  // unchanged

    // A backslash would escape the closing quote of the C string ("C:\").
    for (const std::string t : {"C:\\", "a\\nb"}) {
        SCOPED_TRACE(t);
        ui.boxes.clear();
        d.text = t;
        refusal = d.accept(*ctx);
        ASSERT_TRUE(refusal.has_value());
        showRefusal(*ctx, *refusal);
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].text, "Can't use [ \\ ]");
        EXPECT_EQ(ui.boxes[0].caption, "Warning");
        EXPECT_EQ(ec().cmt, kanji + "23456789ABCDEFGH");  // unchanged
    }
    // The second byte of a double-byte character may be 0x5C: no backslash.
    d.text = "\x83\x5C";
    // This double-byte character ends in the 0x5C byte but passes, so the scan steps over lead and
    // trail bytes together.
    EXPECT_FALSE(d.accept(*ctx).has_value());

    d.text = "Hello";
    // The text is stored into the comment whatever the format.
    d.chooseFormat(2);  // the text is kept whatever the format
    EXPECT_FALSE(d.accept(*ctx).has_value());
    EXPECT_EQ(ec().cmt, "Hello");
}

// ---- through the editor ---------------------------------------------------------

TEST_F(SensorDialogs, EditorRowsFollowTheDialogs) {
    ctx->io.setBoard(true);
    // A ping role on CN3 makes the threshold shown in cm.
    ctx->io.role[2] = RolePing;
    ctx->io.name[2] = "PING";
    // If → condition chooser picks the sensor → the sensor dialog runs on the model.
    int outcome = editor::kDialogOk;
    // Stands in for the UI. The condition chooser picks Sensor, then the sensor dialog picks CN3
    // and cycles once to ">".
    port.onDialog = [&](editor::DialogRequest& r) {
        if (r.kind == editor::DialogKind::Condition) {
            ec().cno = cell::Sensor;
            return editor::kDialogOk;
        }
        if (r.kind == editor::DialogKind::Sensor) {
            SensorDialog d;
            d.load(*ctx);
            d.chooseConnector(*ctx, 2);
            d.cycleComparison();
            return outcome == editor::kDialogOk ? d.accept(*ctx) : outcome;
        }
        if (r.kind == editor::DialogKind::Out) {
            OutDialog d;
            d.load(*ctx);
            if (auto refusal = d.accept(*ctx)) {
                showRefusal(*ctx, *refusal);
                return editor::kDialogCancel;  // the user gives up
            }
            return editor::kDialogOk;
        }
        return editor::kDialogOk;
    };
    ASSERT_TRUE(ed->insertCommand(0, 0, If));
    // Inserting an If adds three rows here, with the condition on row 0.
    ASSERT_EQ(prog().count(), 3);
    const FLOWTILE& row = prog().items[0];
    EXPECT_EQ(row.cno, cell::Sensor);
    EXPECT_EQ(row.val1, 30);
    // val2 21 is connector 2 × 10 + comparison 1; val1 keeps the new-row default of 30.
    EXPECT_EQ(row.val2, 21);
    EXPECT_EQ(row.cmt, "PING");
    EXPECT_EQ(document::caption(*ctx, row), "CN3 > 30cm  //PING");
    // The condition text carries ten times the shown threshold: 30 becomes 300.
    EXPECT_EQ(document::conditionText(*ctx, row), "get_ping(CN3) > 300");

    // Cancelled re-edit leaves the row as it was.
    outcome = editor::kDialogCancel;
    // A cancelled re-edit returns false and the row keeps its values.
    EXPECT_FALSE(ed->editRow(0, 0));
    EXPECT_EQ(prog().items[0].val2, 21);

    // An output command with no output connector: refused, then cancelled;
    // the new row goes again.
    ctx->io.role.fill(RoleInput);
    // With no output connectors, OK is refused with a box. The handler cancels, so insertCommand
    // fails and the row count stays at 3.
    EXPECT_FALSE(ed->insertCommand(0, 3, Out));
    EXPECT_EQ(prog().count(), 3);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "#190");
}

}  // namespace
