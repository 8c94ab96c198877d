// The line decoders of the robot tools, case by case: value and I/O
// configuration lines of both monitors, the readings by role, the compass
// line and dial, the Pixy line, rulers and colours, the clock's replies and
// checks.
#include <gtest/gtest.h>

#include "core/tools/clock_setting.h"
#include "core/tools/compass_monitor.h"
#include "core/tools/fields.h"
#include "core/tools/pixy_monitor.h"
#include "core/tools/sensor_monitor.h"
#include "tools/tool_fixture.h"

namespace flowtile::tools {
namespace {

using testing::configLine;
using testing::valueLine;

// Positions count from 1: charsAt takes up to the asked length and stops at the end, so 5 in
// "abcdef" gives "ef", while a start past the end or at 0 gives an empty string, and charAt past
// the end gives '\0'.
TEST(Fields, PositionsFromOneAndIntegers) {
    EXPECT_EQ(charsAt("abcdef", 5, 4), "ef");
    EXPECT_EQ(charsAt("abc", 4, 4), "");
    EXPECT_EQ(charsAt("abc", 0, 4), "");
    EXPECT_EQ(charAt("abc", 3), 'c');
    EXPECT_EQ(charAt("abc", 4), '\0');
    struct Case {
        const char* field;
        int value;
    } cases[] = {{"0512", 512}, {" 12", 12}, {"-10", -10}, {"+7", 7},           {"12a", -1},
                 {"", -1},      {"   ", -1}, {"+-3", -1},  {"99999999999", -1}, {"1 2", -1}};
    // intOr takes leading zeros, leading blanks and one sign, and gives the fallback for trailing
    // letters, inner blanks, an empty or blank field, two signs or a value beyond int.
    for (const Case& c : cases) EXPECT_EQ(intOr(c.field, -1), c.value) << c.field;
}

// Value fields are 9 characters apart up to the ninth and 10 apart from there on, so field 9
// starts at 77, field 10 at 87, and field 21, one past the ARM board's twenty, at 197.
TEST(SensorLines, ValuePositionsFollowTheLabels) {
    const std::pair<int, int> cases[] = {{1, 5},   {2, 14},  {8, 68},   {9, 77},
                                         {10, 87}, {11, 97}, {20, 187}, {21, 197}};
    for (const auto& [k, pos] : cases) EXPECT_EQ(valuePosition(k), pos) << k;
    // The board's own line puts each value there.
    std::vector<int> values;
    // Values 101, 202 up to 2020 differ in every field and fit its four digits, so a field read at
    // a wrong position shows.
    for (int i = 1; i <= 20; ++i) values.push_back(i * 100 + i);
    const std::string line = valueLine(values, "10", " GLED2=1 GLED3=0");
    for (int k = 1; k <= 20; ++k)
        EXPECT_EQ(line.substr(static_cast<std::size_t>(valuePosition(k) - 1), 4),
                  formatInt("%04d", k * 100 + k));
    // Role indexes count from 0; role characters are 8 apart for the first ten (0 at 7, 9 at 79)
    // and 9 apart after them (10 at 88, 19 at 169).
    const std::pair<int, int> roles[] = {{0, 7}, {9, 79}, {10, 88}, {19, 169}};
    for (const auto& [i, pos] : roles) EXPECT_EQ(rolePosition(i), pos) << i;
}

// Inputs show a percentage of the full scale rounded to the nearest, so 512 of 4095 (12.5%) shows
// " 13%" and 512 of 1023 " 50%", padded to four characters. A ping of 1234 shows 123cm, an output
// turns HIGH at 500 and draws no bar, and role 7 reads like an input.
TEST(SensorLines, ReadingsByRole) {
    struct Case {
        int role, value, fullScale;
        const char* text;
        int bar;
    } cases[] = {
        {model::RoleInput, 512, 4095, " 13%", 13},
        {model::RoleInput, 512, 1023, " 50%", 50},
        {model::RoleInput2W, 4095, 4095, "100%", 100},
        {model::RolePing, 1234, 4095, "123cm", 123},
        {model::RoleServo, 1500, 4095, " 50%", 50},
        {model::RoleServo, 0, 4095, "  0%", 0},
        {model::RoleOutput, 499, 4095, "LOW", 0},
        {model::RoleOutput, 500, 4095, "HIGH", 0},
        {7, 1023, 1023, "100%", 100},
    };
    for (const Case& c : cases) {
        const Reading r = readingFor(c.role, c.value, c.fullScale);
        EXPECT_EQ(r.text, c.text) << c.role << " " << c.value;
        EXPECT_EQ(r.bar, c.bar) << c.role << " " << c.value;
    }
}

TEST(SensorLines, ValueLinesOfBothBoards) {
    // PIC: ten connectors, LEDs at 96, 97 and red LED 2 at 98.
    std::vector<int> ten{512, 1, 2, 3, 4, 5, 6, 7, 8, 1023};
    std::string pic = valueLine(ten, "101");
    // Indexes count from 0, so pic[95] is position 96.
    ASSERT_EQ(pic[95], '1');
    ValueLine v = decodeValueLine(pic, 10, Board::Pic);
    EXPECT_EQ(v.raw[0], "0512");
    EXPECT_EQ(v.value[9], 1023);
    EXPECT_EQ(v.green, true);
    EXPECT_EQ(v.red1, false);
    EXPECT_EQ(v.red2, true);
    // The PIC line has no green LEDs 2 and 3, so these stay empty rather than false.
    EXPECT_FALSE(v.green2.has_value());

    // Without the third LED character the PIC line has no red LED 2.
    v = decodeValueLine(valueLine(ten, "01"), 10, Board::Pic);
    EXPECT_EQ(v.green, false);
    EXPECT_EQ(v.red1, true);
    EXPECT_FALSE(v.red2.has_value());

    // ARM: twenty connectors, green LEDs 2 and 3 after their words.
    std::vector<int> twenty(20, 4095);
    twenty[19] = 7;
    // On the ARM line green LEDs 2 and 3 come from the GLED2= and GLED3= words, and red LED 2
    // stays empty.
    v = decodeValueLine(valueLine(twenty, "10", " GLED2=1 GLED3=0"), 20, Board::Arm);
    EXPECT_EQ(v.value[19], 7);
    EXPECT_EQ(v.green, true);
    EXPECT_EQ(v.red1, false);
    EXPECT_EQ(v.green2, true);
    EXPECT_EQ(v.green3, false);
    EXPECT_FALSE(v.red2.has_value());

    // A field that is not a number reads 0; a line that ends early gives
    // short fields and no LEDs, and nothing is read past it.
    std::string broken = pic;
    // Characters 5 to 8, counting from 1, are the first value field; it now holds a letter.
    broken.replace(4, 4, "x12 ");
    EXPECT_EQ(decodeValueLine(broken, 10, Board::Pic).value[0], 0);
    // An 89-character PIC line read as twenty ARM fields: field 10 starts at 87 and gets three
    // characters, field 11 starts at 97, beyond the end, and gets none.
    v = decodeValueLine(pic.substr(0, 89), 20, Board::Arm);
    EXPECT_EQ(v.raw[9], "102");  // characters 87..89 of "1023"
    EXPECT_EQ(v.raw[10], "");
    EXPECT_FALSE(v.green.has_value());
    EXPECT_FALSE(isValueLine(pic.substr(0, 89)));
    EXPECT_TRUE(isValueLine(pic.substr(0, 90)));
}

// decodeConfigLine maps the characters 0 to 4 to roles 0 to 4, and 7, 9 and a letter to input (1);
// an ID: label sets hasId and the digit after it the sub-board, with 9 and a missing digit both
// giving 0.
TEST(SensorLines, ConfigurationLines) {
    struct Case {
        const char* name;
        std::string line;
        int count;
        std::vector<int> roles;  // the first few
        bool hasId;
        int id;
    } cases[] = {
        {"output then input", configLine("0111111111"), 10, {0, 1, 1}, false, 0},
        {"every role, other characters input",
         configLine("0123479x11"),
         10,
         {0, 1, 2, 3, 4, 1, 1, 1},
         false,
         0},
        {"sub board 3", configLine("1111111111", "ID:3"), 10, {1}, true, 3},
        {"ID:9 is master", configLine("1111111111", "ID:9"), 10, {1}, true, 0},
        {"ID: without a digit", configLine("1111111111", "ID:"), 10, {1}, true, 0},
        {"ARM roles past io[9]",
         configLine("11111111113333333334"),
         20,
         {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3, 3, 3, 3, 3, 3, 3, 3, 3, 4},
         false,
         0},
        {"ARM line cut short", configLine("1111111111").substr(0, 50) + "0", 20, {1}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ConfigLine cfg = decodeConfigLine(c.line, c.count);
        // Only the first roles listed in each case are compared, so the cut ARM line checks just
        // its first.
        for (std::size_t i = 0; i < c.roles.size(); ++i) EXPECT_EQ(cfg.role[i], c.roles[i]) << i;
        EXPECT_EQ(cfg.hasId, c.hasId);
        EXPECT_EQ(cfg.subBoardId, c.id);
    }
    // The PIC check wants the whole line, one character less fails; asked for twenty roles the ARM
    // check rejects this line but takes it for ten.
    const std::string pic = configLine("1111111111");  // 80 characters
    EXPECT_TRUE(configAccepted(pic, 10, Board::Pic));
    EXPECT_FALSE(configAccepted(pic.substr(0, 79), 10, Board::Pic));
    EXPECT_FALSE(configAccepted(pic, 20, Board::Arm));
    EXPECT_TRUE(configAccepted(pic, 10, Board::Arm));
    EXPECT_TRUE(configAccepted(configLine("11111111111111111111"), 20, Board::Arm));
    // Acceptance wants a digit after each label: 7 and 9 pass here, while the letter in `letter`
    // below fails although decoding reads it as input.
    EXPECT_TRUE(configAccepted(configLine("0123479111"), 10, Board::Pic));  // 7, 9: inputs
    // Garbled lines set no roles: labels out of place, or no digit after one.
    std::string shifted = " " + configLine("0000000000");
    std::string letter = configLine("0000x00000");
    // One io[0]= label at the start with no digit after it.
    std::string noise(90, '#');
    noise.replace(0, 6, "io[0]=");
    for (const std::string& garbage : {shifted, letter, noise}) {
        SCOPED_TRACE(garbage);
        EXPECT_FALSE(configAccepted(garbage, 10, Board::Pic));
        EXPECT_FALSE(configAccepted(garbage + std::string(90, ' '), 20, Board::Arm));
    }
}

// dialPoint measures degrees clockwise from straight up, with y growing downward, so 0 ends at
// (180, 32) and 90 at (328, 180); the needle is 148 pixels long, and 350 ends at (154, 34).
TEST(CompassLines, NeedleLampsAndFields) {
    const Point c{180, 180};
    const std::pair<int, Point> needles[] = {
        {0, {180, 32}}, {90, {328, 180}}, {180, {180, 328}}, {270, {32, 180}}, {350, {154, 34}}};
    for (const auto& [deg, end] : needles) EXPECT_EQ(dialPoint(c, deg, kNeedleLength), end) << deg;

    // White lamps show as '.', green as 'g' and any other colour as 'b'.
    const auto lit = [](const std::array<Lamp, kLamps>& lamps) {
        std::string s;
        for (Lamp l : lamps) s += l == Lamp::White ? '.' : l == Lamp::Green ? 'g' : 'b';
        return s;
    };
    // Pitch moves the lit lamp one place per 40 degrees from the last toward the first: 0 to 39
    // light lamp 9, 160 to 199 the middle one, 320 to 359 lamp 1; the middle lamp has the other
    // colour, the ends green.
    const std::pair<int, const char*> pitches[] = {{0, "........g"},   {39, "........g"},
                                                   {160, "....b...."}, {199, "....b...."},
                                                   {320, "g........"}, {359, "g........"}};
    for (const auto& [p, lamps] : pitches) EXPECT_EQ(lit(pitchLamps(p)), lamps) << p;
    // Roll moves the lit lamp one place per 20 degrees from the first toward the last for 0 to
    // 179, and from 180 on no lamp is lit.
    const std::pair<int, const char*> rolls[] = {
        {0, "g........"},   {19, "g........"},  {80, "....b...."},  {99, "....b...."},
        {160, "........g"}, {179, "........g"}, {180, "........."}, {200, "........."}};
    for (const auto& [r, lamps] : rolls) EXPECT_EQ(lit(rollLamps(r)), lamps) << r;

    // A field that is not a number, such as 1x0, reads 999, and so do fields the line lacks.
    const CompassReading r = decodeCompassLine("D:090,045,1x0");
    EXPECT_EQ(r.direction, 90);
    EXPECT_EQ(r.pitch, 45);
    EXPECT_EQ(r.roll, 999);
    EXPECT_EQ(decodeCompassLine("D:").direction, 999);

    // Marks come every 5 degrees, 72 in all; mark 0 reaches 158 pixels from the centre, an
    // unlabelled one such as mark 1 only 153, and the label of the 90 mark sits 170 pixels out.
    const auto marks = dialMarks(c);
    ASSERT_EQ(marks.size(), 72u);
    EXPECT_EQ(marks[0].end, (Point{180, 22}));
    EXPECT_EQ(marks[0].label, "0");
    EXPECT_FALSE(marks[1].labelled);
    EXPECT_EQ(marks[1].end, dialPoint(c, 5, 153));
    EXPECT_EQ(marks[18].label, "90");
    EXPECT_EQ(marks[18].labelAt, (Point{350, 180}));
}

// Numbers start at the seventh character in three-digit fields, five per block, with blocks split
// by commas; no number there gives no block, a width or height that is not a number or is cut off
// reads 999, and any other separator ends the list after the block before it.
TEST(PixyLines, BlocksFramesAndLists) {
    struct Case {
        const char* name;
        std::string line;
        std::vector<std::array<int, 5>> blocks;
    } cases[] = {
        {"no blocks", "#Pixy", {}},
        {"not a number at the seventh character", "#Pixy abc 001 002 003 004", {}},
        {"one block", "#Pixy 001 140 085 040 030", {{1, 140, 85, 40, 30}}},
        {"two blocks",
         "#Pixy 001 140 085 040 030,002 250 020 050 050",
         {{1, 140, 85, 40, 30}, {2, 250, 20, 50, 50}}},
        {"width and height not numbers", "#Pixy 003 010 020 abc ---", {{3, 10, 20, 999, 999}}},
        {"no separator ends the list",
         "#Pixy 001 001 001 001 001;002 002 002 002 002",
         {{1, 1, 1, 1, 1}}},
        {"a cut block", "#Pixy 004 010", {{4, 10, 999, 999, 999}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PixyFrame f = decodePixyLine(c.line);
        // ASSERT stops the case so blocks past the decoded count are never indexed.
        ASSERT_EQ(f.count, static_cast<int>(c.blocks.size()));
        for (std::size_t i = 0; i < c.blocks.size(); ++i) {
            const PixyBlock& b = f.blocks[i];
            EXPECT_EQ((std::array<int, 5>{b.signature, b.x, b.y, b.width, b.height}), c.blocks[i]);
        }
    }
    std::string many = "#Pixy ";
    // Twelve blocks with signatures 1 to 9 in turn; the count stops at kPixyFrameBlocks.
    for (int i = 1; i <= 12; ++i) many += formatInt("%03d", i % 9 + 1) + " 001 002 003 004,";
    many.pop_back();
    EXPECT_EQ(decodePixyLine(many).count, kPixyFrameBlocks);

    // The list pads the block number and each coordinate to three characters.
    EXPECT_EQ(pixyBlockList(decodePixyLine("#Pixy 001 140 085 040 030")),
              "[No.  1] X=140 Y= 85 W= 40 H= 30\n");
    // Signatures outside the coloured ones, here 0 and 9, give white.
    EXPECT_EQ(signatureColour(1), (Rgb{255, 0, 0}));
    EXPECT_EQ(signatureColour(4), (Rgb{0, 128, 0}));
    EXPECT_EQ(signatureColour(8), (Rgb{192, 192, 192}));
    EXPECT_EQ(signatureColour(9), (Rgb{255, 255, 255}));
    EXPECT_EQ(signatureColour(0), (Rgb{255, 255, 255}));
    // The rectangle doubles the block's numbers: left 2x = 280, top 2y = 170, right 2(x + w) =
    // 360, bottom 2(y + h) = 230, coloured by signature 1.
    EXPECT_EQ(pixyRect({1, 140, 85, 40, 30}), (PixyRect{280, 170, 360, 230, {255, 0, 0}}));
}

// Short ticks fall every 20 pixels, 10 units, and labelled ones every 40, counted from the start
// margin: tick 1 at 10 + 20 = 30, the last labelled at 410 with value 200.
TEST(PixyLines, RulerTicks) {
    RulerScale left;  // 0 ... 200 over 400 pixels with 10-pixel margins
    left.startMargin = 10;
    left.endMargin = 10;
    const auto ticks = rulerTicks(left, 420);
    std::vector<RulerTick> shortTicks, labelled;
    for (const auto& t : ticks) (t.labelled ? labelled : shortTicks).push_back(t);
    ASSERT_EQ(shortTicks.size(), 21u);  // every 20 pixels, the end point included
    ASSERT_EQ(labelled.size(), 11u);    // every 40 pixels
    EXPECT_EQ(shortTicks[1].position, 30);
    EXPECT_EQ(labelled.back().position, 410);
    EXPECT_EQ(labelled.back().value, 200);
    RulerScale top = left;
    top.maxValue = 320;
    // The 640 pixels left of 660 span 0 to 320, so the last tick lands at 650 with 320.
    const auto topTicks = rulerTicks(top, 660);
    EXPECT_EQ(topTicks.back().value, 320);
    EXPECT_EQ(topTicks.back().position, 650);
    // Without short ticks only the 11 labelled remain, and a length of 5, below both margins
    // together, gives none.
    left.drawTicks = false;
    EXPECT_EQ(rulerTicks(left, 420).size(), 11u);
    EXPECT_TRUE(rulerTicks(left, 5).empty());
}

// A reading is Tg followed by year, month, day, hour, minute and second in 4, 2, 2, 2, 2 and 2
// digits, and fields past the end of the reply are empty; Ts:1 counts as success, Ts:0 and a bare
// Ts do not; keys taken are digits, '.' and backspace.
TEST(ClockLines, RepliesKeysAndChecks) {
    EXPECT_EQ(decodeClockReading("Tg20180208140509"),
              (std::array<std::string, 6>{"2018", "02", "08", "14", "05", "09"}));
    EXPECT_EQ(decodeClockReading("Tg2018"),
              (std::array<std::string, 6>{"2018", "", "", "", "", ""}));
    EXPECT_TRUE(clockSetSucceeded("Ts:1"));
    EXPECT_FALSE(clockSetSucceeded("Ts:0"));
    EXPECT_FALSE(clockSetSucceeded("Ts"));
    for (char c : std::string("0123456789.\b")) EXPECT_TRUE(clockKeyAccepted(c)) << int(c);
    for (char c : std::string("aZ-+ /:")) EXPECT_FALSE(clockKeyAccepted(c)) << c;

    using F = std::array<std::string, 6>;
    struct Case {
        const char* name;
        F fields;
        int message;
        ClockField field;
    } cases[] = {
        {"a good date", {"2018", "02", "08", "14", "05", "09"}, 0, kYear},
        {"year 2036", {"2036", "02", "08", "14", "05", "09"}, 157, kYear},
        {"year 1899", {"1899", "02", "08", "14", "05", "09"}, 157, kYear},
        {"month 0", {"2018", "0", "08", "14", "05", "09"}, 158, kMonth},
        {"day 32", {"2018", "01", "32", "14", "05", "09"}, 159, kDay},
        {"hour 24", {"2018", "01", "08", "24", "05", "09"}, 160, kHour},
        {"minute 60", {"2018", "01", "08", "14", "60", "09"}, 161, kMinute},
        {"second 60", {"2018", "01", "08", "14", "05", "60"}, 162, kSecond},
        {"empty day and hour", {"2018", "01", "", "", "05", "09"}, 153, kDay},
        {"empty year", {"", "", "", "", "", ""}, 151, kYear},
        {"not a number", {"20.1", "01", "08", "14", "05", "09"}, 157, kYear},
        {"30 February", {"2024", "02", "30", "00", "00", "00"}, 193, kDay},
        {"29 February of a leap year", {"2024", "02", "29", "00", "00", "00"}, 0, kYear},
        {"29 February of 1900", {"1900", "02", "29", "00", "00", "00"}, 193, kDay},
        {"31 April", {"2020", "04", "31", "00", "00", "00"}, 193, kDay},
        {"31 December", {"2035", "12", "31", "23", "59", "59"}, 0, kYear},
    };
    // Years 1900 to 2035 pass, 1899 and 2036 fail with the same message as a year that is not a
    // number; of two empty fields the earlier one is named, and a day its month lacks is named
    // against the day, as 29 February 1900, no leap year, shows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ClockCheck check = checkClockFields(c.fields);
        EXPECT_EQ(check.message, c.message);
        // The field is compared only when there is a message; a good date leaves it unchecked.
        if (c.message) {
            EXPECT_EQ(check.field, c.field);
        }
    }
    // Month, day, hour, minute and second are padded to two digits and paired, month with day and
    // hour with minute, the second alone.
    EXPECT_EQ(clockSetLines({"2018", "2", "8", "14", "5", "9"}),
              (std::array<std::string, 4>{"Ts1:2018", "Ts2:0208", "Ts3:1405", "Ts4:09"}));
}

}  // namespace
}  // namespace flowtile::tools
