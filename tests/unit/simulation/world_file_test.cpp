// World files: what a good one says, and a clear failure naming the key for
// every kind of bad one.
#include "core/simulation/world_file.h"

#include <gtest/gtest.h>

#include "app/temp_folder.h"

namespace flowtile::simulation {
namespace {

// Reads one world file that uses every section, then writes it out and reads it back; the floor
// image is found next to the world file because readWorldFile is given that file's path.
TEST(WorldFile, ReadsEveryPartOfAWorld) {
    testing::TempFolder dir;
    // A binary PGM of 2 x 2 pixels whose largest value is 255, so its bytes 0, 0xFF, 0x80, 0
    // become the greys 0, 255, 128, 0 unchanged; the comment line in the header must be skipped.
    testing::writeBytes(dir / "floor.pgm",
                        std::string("P5\n# a comment\n2 2\n255\n") + '\0' + "\xFF\x80" + '\0');
    // The wall is given as two end points and a thickness, the box as a centre, size and angle;
    // both must come out as blocks. The switch's "on": true must become a reading.
    testing::writeBytes(dir / "w.ftw", R"({
      "format": "flowtile-world", "version": 1, "name": "test", "seed": 42,
      "field": {"width": 1200, "height": 800, "shade": 0.8, "fence": false, "image": "floor.pgm"},
      "tapes": [{"points": [[100, 100], [1100, 100], [1100, 700]], "width": 25, "shade": 0.05, "closed": true}],
      "walls": [{"from": [0, 400], "to": [300, 400], "thickness": 12}],
      "boxes": [{"center": [600, 400], "size": [100, 50], "angle": 30}],
      "cylinders": [{"center": [900, 400], "radius": 40}],
      "lights": [{"at": [600, 700], "intensity": 0.7}],
      "ambientLight": 0.05, "north": 0,
      "robot": {"start": {"x": 200, "y": 100, "heading": 0}, "track": 120, "radius": 90,
                "speedPerPercent": 2.5, "motorLagMs": 40,
                "sensors": [{"connector": 1, "kind": "floor", "at": [60, 10], "spot": 3},
                            {"connector": 7, "kind": "ping", "at": [80, 0], "cone": 10, "range": 2000},
                            {"connector": 3, "kind": "touch", "at": [90, 0], "pressed": 0, "released": 1000},
                            {"connector": 5, "kind": "switch", "on": true}]}
    })");
    const auto w = readWorldFile(dir / "w.ftw");
    ASSERT_TRUE(w.ok()) << w.failure().detail();
    EXPECT_EQ(w->name, "test");
    EXPECT_EQ(w->seed, 42u);
    EXPECT_EQ(w->field.width, 1200);
    EXPECT_FALSE(w->field.fence);
    ASSERT_TRUE(w->field.image.has_value());
    EXPECT_EQ(w->field.image->grey, (std::vector<std::uint8_t>{0, 255, 128, 0}));
    ASSERT_EQ(w->tapes.size(), 1u);
    EXPECT_TRUE(w->tapes[0].closed);
    EXPECT_EQ(w->tapes[0].points.size(), 3u);
    // Walls and boxes land in the one blocks list, walls first in this file, so index 0 is the
    // wall and index 1 the box.
    ASSERT_EQ(w->blocks.size(), 2u);  // the wall and the box
    // A wall from x = 0 to 300 that is 12 mm thick becomes a block 312 mm long centred on x = 150,
    // so half the thickness is added at each end.
    EXPECT_NEAR(w->blocks[0].length, 312, 1e-9);
    EXPECT_NEAR(w->blocks[0].center.x, 150, 1e-9);
    EXPECT_EQ(w->blocks[1].angleDeg, 30);
    EXPECT_EQ(w->cylinders.size(), 1u);
    EXPECT_EQ(w->lights[0].intensity, 0.7);
    EXPECT_EQ(w->northDeg, 0);
    EXPECT_EQ(w->robot.start.x, 200);
    EXPECT_EQ(w->robot.track, 120);
    EXPECT_EQ(w->robot.motorLagMs, 40);
    ASSERT_EQ(w->robot.sensors.size(), 4u);
    EXPECT_EQ(w->robot.sensors[1].kind, SensorKind::Ping);
    EXPECT_EQ(w->robot.sensors[1].cone, 10);
    EXPECT_EQ(w->robot.sensors[2].released, 1000);
    // A switch that is on holds the top reading 4095.
    EXPECT_EQ(w->robot.sensors[3].value, 4095);

    // Written back (as the world editor saves it) it reads as the same world,
    // the floor image by its path and the wall as the same solid block.
    const std::string text = worldFileText(*w);
    // Parsed with an empty base folder, so the written text must name the floor image by a path
    // that reads on its own.
    const auto again = parseWorld(text, "");
    ASSERT_TRUE(again.ok()) << again.failure().detail() << "\n" << text;
    // Writing the re-read world gives the same text again, so the wall, saved as a block, keeps
    // its 312 x 12 mm size and does not grow by its thickness a second time.
    EXPECT_EQ(worldFileText(*again), text);
    EXPECT_EQ(again->field.image->grey, w->field.image->grey);
    ASSERT_EQ(again->blocks.size(), 2u);
    EXPECT_NEAR(again->blocks[0].length, 312, 1e-9);
    EXPECT_NEAR(again->blocks[0].depth, 12, 1e-9);
    EXPECT_EQ(again->tapes[0].points.size(), 3u);
    EXPECT_TRUE(again->tapes[0].closed);
    ASSERT_EQ(again->robot.sensors.size(), 4u);
    EXPECT_EQ(again->robot.sensors[1].cone, 10);
    EXPECT_EQ(again->robot.sensors[1].range, 2000);
    EXPECT_EQ(again->robot.sensors[2].released, 1000);
    EXPECT_EQ(again->robot.sensors[3].value, 4095);
    EXPECT_EQ(again->robot.start.x, 200);

    // Without a robot, it starts in the middle facing +y.
    const auto bare = parseWorld(R"({"field": {"width": 600, "height": 400}})", "");
    ASSERT_TRUE(bare.ok());
    // With no robot section the start is half the field's width and height, 600 / 2 and 400 / 2,
    // and heading 90 degrees points along +y.
    EXPECT_EQ(bare->robot.start.x, 300);
    EXPECT_EQ(bare->robot.start.y, 200);
    EXPECT_EQ(bare->robot.start.headingDeg, 90);
}

// Each failure carries a dotted key path with list indices plus a message as its reason, and the
// line where the offending value sits, even for input that is not JSON at all.
TEST(WorldFile, BadFilesNameTheKeyAndLineAndNeverCrash) {
    struct Case {
        std::string text;
        int line;
        std::string reason;
    };
    const Case cases[] = {
        {"[]", 1, ": expected an object, found a list"},
        {R"({"feild": {}})", 1,
         "feild: unknown key (known here: format, version, name, seed, field, tapes, "
         "walls, boxes, cylinders, lights, ambientLight, north, robot)"},
        {"{\n\"field\": {\"height\": 100}}", 2, "field.width: missing"},
        {R"({"field": {"width": "wide", "height": 100}})", 1,
         "field.width: expected a number, found a text"},
        {R"({"field": {"width": -5, "height": 100}})", 1,
         "field.width: expected a number from 1 to 1e+06, found -5"},
        {R"({"field": {"width": 5, "height": 100, "shade": 2}})", 1,
         "field.shade: expected a number from 0 to 1, found 2"},
        {R"({"field": {"width": 5, "height": 100, "fence": 1}})", 1,
         "field.fence: expected true or false, found a number"},
        {R"({"field": {"width": 5, "height": 100, "image": "none.pgm"}})", 1,
         "field.image: /nonexistent/none.pgm: cannot be read"},
        {R"({"tapes": {}})", 1, "tapes: expected a list, found an object"},
        {R"({"tapes": [{"points": [[1, 2]]}]})", 1,
         "tapes[0].points: expected at least two points"},
        {R"({"tapes": [{"points": [[1, 2], [3]]}]})", 1,
         "tapes[0].points[1]: expected [x, y] in millimetres"},
        {R"({"walls": [{"from": [1, 2], "to": [1, 2]}]})", 1,
         "walls[0]: from and to are the same point"},
        {R"({"boxes": [{"center": [1, 2], "size": [0, 3]}]})", 1,
         "boxes[0].size[0]: expected a number from 0.1 to 1e+06, found 0"},
        {R"({"cylinders": [{"center": [1, 2]}]})", 1, "cylinders[0].radius: missing"},
        {R"({"lights": [{"at": [1, 2], "power": 3}]})", 1,
         "lights[0].power: unknown key (known here: at, intensity)"},
        {R"({"robot": {"start": {"x": 1}}})", 1, "robot.start.y: missing"},
        {"{\"robot\": {\"sensors\": [\n{\"connector\": 1, \"kind\": \"floor\"},\n"
         "{\"connector\": 2, \"kind\": \"laser\"}]}}",
         3,
         "robot.sensors[1].kind: expected one of floor, distance, ping, light, touch, direction, "
         "switch, "
         "potentiometer"},
        {R"({"robot": {"sensors": [{"connector": 21, "kind": "floor"}]}})", 1,
         "robot.sensors[0].connector: expected a number from 1 to 20, found 21"},
        {R"({"robot": {"sensors": [{"connector": 1.5, "kind": "floor"}]}})", 1,
         "robot.sensors[0].connector: expected a whole number from 1 to 20"},
        {"{\"robot\": {\"sensors\": [{\"connector\": 4, \"kind\": \"floor\"},\n"
         "{\"connector\": 4, \"kind\": \"touch\"}]}}",
         2, "robot.sensors[1].connector: CN4 has a sensor already"},
        {R"({"robot": {"sensors": [{"connector": 4, "kind": "floor", "on": true}]}})", 1,
         "robot.sensors[0].on: only a switch is on or off"},
        {R"({"version": 2})", 1, "version: this system reads version 1"},
        {R"({"seed": 1.5})", 1, "seed: expected a whole number"},
        {R"({"seed": -1})", 1, "seed: expected a number from 0 to 9.0072e+15, found -1"},
        // Broken JSON is named by the reader below.
        {"{\"field\": {\"width\": 5,\n", 2, "column 1: expected a key in quotes"},
        {std::string(100000, '['), 1, "column 66: nested too deeply"},
    };
    // The base folder "/nonexistent/" is joined straight onto a relative image name, which gives
    // the "/nonexistent/none.pgm" in the image case.
    for (const Case& c : cases) {
        const auto w = parseWorld(c.text, "/nonexistent/");
        ASSERT_FALSE(w.ok()) << c.text;
        // Only the first 80 characters of the text are shown, because one case is 100000 brackets
        // long.
        EXPECT_EQ(w.failure().reason, c.reason) << c.text.substr(0, 80);
        EXPECT_EQ(w.failure().line, c.line) << c.text.substr(0, 80);
    }
    // Cut anywhere, a good file fails cleanly.
    const std::string good =
        R"({"field": {"width": 900, "height": 600}, "tapes": [{"points": [[1, 2], [3, 4]]}],
        "robot": {"start": {"x": 100, "y": 200}, "sensors": [{"connector": 1, "kind": "floor", "at": [1, 2]}]}})";
    // The good file must parse; then every shorter prefix of it, from the empty string up to all
    // but its last character, must fail rather than read as a smaller world.
    ASSERT_TRUE(parseWorld(good, "").ok());
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(parseWorld(good.substr(0, n), "").ok()) << n;
}

// The start must keep the whole robot circle inside the field and off every solid; merely touching
// an edge or a face is allowed.
TEST(WorldFile, TheRobotStartsWhollyOnTheFieldAndClearOfEverySolid) {
    // A 1000 x 800 field with a box whose left face is at x = 650, a
    // cylinder of 50 mm around (300, 600) and a wall along y = 150 from x =
    // 600 to 900 (10 mm thick); the robot's radius is 75 mm.
    const std::string solids =
        R"("field": {"width": 1000, "height": 800},
        "boxes": [{"center": [700, 400], "size": [100, 100]}],
        "cylinders": [{"center": [300, 600], "radius": 50}],
        "walls": [{"from": [600, 150], "to": [900, 150]}])";
    // Each case fills in only the start object; the same solids and a 75 mm radius surround it.
    struct Case {
        const char* name;
        std::string start;  // the robot's start, or its whole robot object
        std::string why;    // empty: the world is read
    };
    // Both suffixes follow the start's coordinates in the reason, as "[x, y]", after the robot's
    // radius.
    const std::string offField = " does not lie wholly on the field (1000 x 800 mm)";
    const std::string overlaps = " overlaps a wall, box or cylinder";
    // The limits come from the 75 mm radius: x from 75 to 925 and y from 75 to 725 on the field,
    // and x = 575 just touches the box face at 650. At y = 476 the robot is 124 mm from the
    // cylinder's centre, under 75 + 50. At y = 220 it is 65 mm from the wall's upper face at y =
    // 155.
    const Case cases[] = {
        {"inside", R"({"x": 500, "y": 400})", ""},
        {"touching every edge's limit", R"({"x": 75, "y": 75})", ""},
        {"touching the far corner", R"({"x": 925, "y": 725})", ""},
        {"touching the box", R"({"x": 575, "y": 400})", ""},
        {"across the left edge", R"({"x": 74, "y": 400})", "[74, 400]" + offField},
        {"across the right edge", R"({"x": 926, "y": 400})", "[926, 400]" + offField},
        {"across the bottom edge", R"({"x": 500, "y": 74})", "[500, 74]" + offField},
        {"across the top edge", R"({"x": 500, "y": 726})", "[500, 726]" + offField},
        {"wholly off the field", R"({"x": -500, "y": 400})", "[-500, 400]" + offField},
        {"overlapping the box", R"({"x": 576, "y": 400})", "[576, 400]" + overlaps},
        {"inside the box", R"({"x": 700, "y": 400})", "[700, 400]" + overlaps},
        {"overlapping the cylinder", R"({"x": 300, "y": 476})", "[300, 476]" + overlaps},
        {"overlapping the wall", R"({"x": 750, "y": 220})", "[750, 220]" + overlaps},
    };
    for (const Case& c : cases) {
        const std::string text =
            "{" + solids + ",\n\"robot\": {\"radius\": 75,\n\"start\": " + c.start + "}}";
        const auto w = parseWorld(text, "");
        if (c.why.empty()) {
            EXPECT_TRUE(w.ok()) << c.name << ": " << w.failure().reason;
            continue;
        }
        ASSERT_FALSE(w.ok()) << c.name;
        EXPECT_EQ(w.failure().reason, "robot.start: the robot (radius 75 mm) at " + c.why)
            << c.name;
        EXPECT_EQ(w.failure().line, 6) << c.name;  // the start's line
    }

    // The middle of the field is the start when none is given; it too must be clear.
    const auto boxInMiddle = parseWorld(R"({"field": {"width": 600, "height": 400},
                       "boxes": [{"center": [300, 200], "size": [50, 50]}]})",
                                        "");
    // A 50 mm box at the field's centre (300, 200) blocks the default start, and the reason says
    // the middle was used because no start was given.
    ASSERT_FALSE(boxInMiddle.ok());
    EXPECT_EQ(boxInMiddle.failure().reason,
              "robot.start: the robot (radius 75 mm) at [300, 200], the middle of the field as "
              "no start is given, overlaps a wall, box or cylinder");
    // A 100 mm wide field puts the default start at x = 50, and 50 - 75 falls off the left edge. A
    // 40 mm robot there spans x = 10 to 90 and fits.
    const auto tooSmall =
        parseWorld(R"({"field": {"width": 100, "height": 400}, "robot": {}})", "");
    ASSERT_FALSE(tooSmall.ok());
    EXPECT_EQ(tooSmall.failure().reason,
              "robot.start: the robot (radius 75 mm) at [50, 200], the middle of the field as no "
              "start is given, does not lie wholly on the field (100 x 400 mm)");
    // A small robot fits where the default one does not.
    EXPECT_TRUE(
        parseWorld(R"({"field": {"width": 100, "height": 400}, "robot": {"radius": 40}})", "")
            .ok());
}

TEST(WorldFile, PgmImages) {
    // An ASCII PGM with the largest value 10 is scaled to 0..255: 0 gives 0, 10 gives 255, and 5
    // gives 127 rather than 128. A comment may sit just before the largest value.
    const auto ascii = parsePgm("P2\n3 1\n# max\n10\n0 5 10\n");
    ASSERT_TRUE(ascii.ok());
    EXPECT_EQ(ascii->grey, (std::vector<std::uint8_t>{0, 127, 255}));
    // The header may be on one line separated by spaces. A largest value above 255 means two bytes
    // a pixel, and 0xFFFF at 65535 scales to 255.
    const auto wide = parsePgm(std::string("P5 1 1 65535\n") + "\xFF\xFF");
    ASSERT_TRUE(wide.ok());
    EXPECT_EQ(wide->grey[0], 255);
    // Built from a C string, the first case stops at its first '\0', so the P6 magic alone is what
    // it is refused for. The size cases test both ends of the 1 to 8192 range.
    const std::pair<std::string, std::string> bad[] = {
        {"P6\n1 1\n255\n\0\0\0", "not a PGM image (P2 or P5)"},
        {"P5\n0 1\n255\n", "a PGM image's size must be 1 to 8192 pixels a side"},
        {"P5\n99999 1\n255\n", "a PGM image's size must be 1 to 8192 pixels a side"},
        {"P5\n2 2\n0\n", "a PGM image's largest value must be 1 to 65535"},
        {"P5\n2 2\n255\nab", "the PGM image is cut short"},
        {"P2\n2 1\n255\n1", "the PGM image is cut short"},
        {"P2\n2 1\n255\n1 x", "a PGM pixel is not a number"},
    };
    // Each bad image fails with exactly its listed reason, and none is read past its end.
    for (const auto& [bytes, reason] : bad) {
        const auto img = parsePgm(bytes);
        ASSERT_FALSE(img.ok()) << bytes;
        EXPECT_EQ(img.failure().reason, reason) << bytes;
    }
}

}  // namespace
}  // namespace flowtile::simulation
