// flowtilec simulate: the sample line follower on its ring, deterministic
// traces, the summary, and how a stopped program and bad input end it.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>

#include "app/temp_folder.h"
#include "cli_runner.h"
#include "core/support/text_file.h"
#include "sim_fixture.h"

namespace flowtile::simulation {
namespace {

using flowtile::testing::readBytes;
using flowtile::testing::runFlowtilec;
using flowtile::testing::writeBytes;

// Folder of the sample programs and worlds in the source tree; it ends in a slash, so a file name
// is simply appended to it.
const std::string kSamples = std::string(FLOWTILE_SOURCE_DIR) + "/data/Simulation/";

// Columns of a trace by name.
struct Trace {
    // The trace's first line split into cells; column() searches these names.
    std::vector<std::string> header;
    // Each later line split the same way, one vector of cells per sample time.
    std::vector<std::vector<std::string>> rows;
    // Returns the index of the first header cell equal to `name`. If no cell matches, it records a
    // non-fatal failure and returns 0, so the caller reads the first column (t_ms) instead of
    // indexing past the end. The test is marked failed but goes on.
    size_t column(const std::string& name) const {
        for (size_t i = 0; i < header.size(); ++i)
            if (header[i] == name) return i;
        ADD_FAILURE() << "no column " << name;
        return 0;
    }
};

// getline on ',' drops an empty last field: "a,b," yields {"a","b"}. The check after the loop adds
// that empty cell back, so a row ending in an empty column keeps its full width. "a,,b" needs no
// help, and an empty line yields no cells.
std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream s(line);
    std::string cell;
    while (std::getline(s, cell, ',')) out.push_back(cell);
    if (!line.empty() && line.back() == ',') out.emplace_back();
    return out;
}

// The first line is the header and every later line is one row. An empty file gives an empty
// Trace, which the callers' row-count assertions then reject.
Trace readTrace(const std::string& path) {
    Trace t;
    const auto lines = support::splitLines(readBytes(path));
    if (lines.empty()) return t;
    t.header = split(lines[0]);
    for (size_t i = 1; i < lines.size(); ++i) t.rows.push_back(split(lines[i]));
    return t;
}

// A program file of the given rows on an ARM board.
std::string programFile(const std::vector<model::FLOWTILE>& rows) {
    return testing::armProgramFile("Main - [ t ]", rows);
}

// Runs the built flowtilec binary as a separate process. Every test is skipped when that binary or
// a child compiler is missing.
class SimulateCommand : public ::testing::Test {
protected:
    flowtile::testing::TempFolder dir;
    void SetUp() override {
        if (!support::fileExists(flowtile::testing::kFlowtilec))
            GTEST_SKIP() << "flowtilec is not built";
        if (!testing::haveChildCompiler())
            GTEST_SKIP() << "no tcc or gcc for the simulator's child";
    }
    // Puts the subcommand first and appends --ini and --lang en. The empty placeholder, which sits
    // three slots from the end after the append, is then overwritten with an ini path inside the
    // temp folder.
    flowtile::testing::CommandRun simulate(std::vector<std::string> args) {
        args.insert(args.begin(), "simulate");
        for (const char* a : {"--ini", "", "--lang", "en"}) args.push_back(a);
        args[args.size() - 3] = dir / "flowtile.ini";
        return runFlowtilec(args, dir / "err.txt");
    }
};

// Distance from the line ring's middle: straights at y = 300 and 900 from
// x = 600 to 1200, half circles of 300 mm at either end.
double offRing(double x, double y) {
    // On the straights (600 ≤ x ≤ 1200) this is the distance to the nearer of y = 300 and y = 900.
    // Beyond them it is the distance from the end circle's centre, (600,600) or (1200,600), minus
    // the radius. For example, (450,600) gives |150 − 300| = 150.
    if (x >= 600 && x <= 1200) return std::min(std::abs(y - 300), std::abs(y - 900));
    return std::abs(std::hypot(x - (x < 600 ? 600 : 1200), y - 600) - 300);
}

// There is no --until, so the run ends at the default limit that the summary reports as 60.000 s.
TEST_F(SimulateCommand, TheSampleLineFollowerStaysOnItsRingForAMinute) {
    const auto r = simulate({kSamples + "LineRing.Fwt", "--world", kSamples + "line-ring.ftw",
                             "--trace", dir / "ring.csv"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(
        r.out.find("Simulated time: 60.000 s (ARM, line ring)\nEnded: the time limit was reached\n"
                   "Final pose: x "),
        std::string::npos)
        << r.out;
    const Trace t = readTrace(dir / "ring.csv");
    // 60 s at one line per 10 ms gives 6000 steps, plus the line at 0 ms.
    ASSERT_EQ(t.rows.size(), 6001u);  // 0 ms and every 10 ms up to 60 s
    const size_t x = t.column("x_mm"), y = t.column("y_mm"), h = t.column("heading_deg");
    double worst = 0, turned = 0, lastHeading = 0;
    for (size_t i = 0; i < t.rows.size(); ++i) {
        const double hx = std::stod(t.rows[i][x]), hy = std::stod(t.rows[i][y]);
        worst = std::max(worst, offRing(hx, hy));
        const double heading = std::stod(t.rows[i][h]);
        // std::remainder maps each step into [−180, 180], so a move from 359° to 1° counts as +2
        // rather than −358. The sum is the net turning, which is positive counter-clockwise.
        if (i > 0) turned += std::remainder(heading - lastHeading, 360.0);
        lastHeading = heading;
    }
    EXPECT_LT(worst, 20.0);        // the sensors are 15 mm either side of the line
    EXPECT_GT(turned, 2 * 360.0);  // more than two laps, counter-clockwise
}

TEST_F(SimulateCommand, TheOtherSamplesDoWhatTheySay) {
    struct Sample {
        const char* program;
        const char* world;
        const char* ending;
        // What the trace must show.
        std::function<void(const Trace&, size_t x, size_t y)> check;
    };
    // Each entry is a program, its world, the expected "Ended:" line, and a check on the trace's x
    // and y columns.
    const Sample samples[] = {
        {"Sumo.Fwt", "sumo.ftw", "Ended: the time limit was reached",
         [](const Trace& t, size_t x, size_t y) {
             double far = 0;
             for (const auto& r : t.rows)
                 far = std::max(far, std::hypot(std::stod(r[x]) - 600, std::stod(r[y]) - 600));
             EXPECT_LT(far, 425 - 20);  // the body never reaches the white edge's inside
         }},
        {"LightSeeker.Fwt", "light.ftw", "Ended: the program ended",
         [](const Trace& t, size_t x, size_t y) {
             const auto& last = t.rows.back();
             EXPECT_LT(std::hypot(std::stod(last[x]) - 1500, std::stod(last[y]) - 900), 300);
         }},
        {"Arena.Fwt", "arena.ftw", "Ended: the time limit was reached",
         [](const Trace& t, size_t x, size_t y) {
             double travelled = 0;
             for (size_t i = 1; i < t.rows.size(); ++i)
                 travelled += std::hypot(std::stod(t.rows[i][x]) - std::stod(t.rows[i - 1][x]),
                                         std::stod(t.rows[i][y]) - std::stod(t.rows[i - 1][y]));
             EXPECT_GT(travelled, 5000);  // it wanders and does not stay stuck
         }},
        {"Maze.Fwt", "maze.ftw", "Ended: the program ended",
         [](const Trace& t, size_t x, size_t y) {
             const auto& last = t.rows.back();  // stopped on the black goal in the last corridor
             EXPECT_GT(std::stod(last[x]), 1495);
             EXPECT_LT(std::stod(last[y]), 320);
         }},
    };
    // Each sample as it stands (ARM) and as a PIC program: the same rows
    // without the ARM lines, so full scale 1023 and 16-bit variables.
    for (const Sample& s : samples) {
        for (const bool pic : {false, true}) {
            std::string program = kSamples + s.program;
            // The PIC variant keeps every line except those starting with "ARM" and connector
            // lines whose number after "CN" is above 10. atoi stops at the first non-digit, so a
            // line starting "CN11" is dropped and one starting "CN5" is kept.
            if (pic) {
                std::string text;
                for (const std::string& line : support::splitLines(readBytes(program)))
                    if (line.rfind("ARM", 0) != 0 &&
                        !(line.rfind("CN", 0) == 0 && std::atoi(line.c_str() + 2) > 10))
                        text += line + "\r\n";
                // The same pic.Fwt file is overwritten for each sample.
                program = dir / "pic.Fwt";
                writeBytes(program, text);
            }
            const auto r =
                simulate({program, "--world", kSamples + s.world, "--trace", dir / "t.csv"});
            EXPECT_EQ(r.status, 0) << s.program << r.err;
            EXPECT_NE(r.out.find(s.ending), std::string::npos) << s.program << r.out;
            // The summary names the board in parentheses, and this is how the board the program
            // ran on is verified.
            EXPECT_NE(r.out.find(pic ? "(PIC" : "(ARM"), std::string::npos) << r.out;
            const Trace t = readTrace(dir / "t.csv");
            ASSERT_FALSE(t.rows.empty()) << s.program;
            s.check(t, t.column("x_mm"), t.column("y_mm"));
        }
    }
}

TEST_F(SimulateCommand, SameProgramWorldAndSeedGiveTheSameTraceBytes) {
    // Each call runs five simulated seconds with the given seed and returns the trace file's raw
    // bytes.
    const auto run = [&](const std::string& seed, const std::string& name) {
        const auto r = simulate({kSamples + "LineRing.Fwt", "--world", kSamples + "line-ring.ftw",
                                 "--until", "5", "--seed", seed, "--trace", dir / name});
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        return readBytes(dir / name);
    };
    const std::string first = run("7", "a.csv");
    // Guards against two empty traces comparing equal.
    ASSERT_GT(first.size(), 10000u);
    EXPECT_EQ(run("7", "b.csv"), first);
    // Only the seed changes between these runs, so any difference comes from seeded randomness.
    EXPECT_NE(run("8", "c.csv"), first);  // the floor sensors' noise
    // Header, then one line per 10 ms.
    const Trace t = readTrace(dir / "a.csv");
    // 0 ms to 5000 ms in steps of 10 ms gives 501 lines after the header.
    EXPECT_EQ(t.rows.size(), 501u);
    // At least 9 + 20 + 6 + 16 = 51 columns. Only the first ten names and the last one are checked
    // by name.
    ASSERT_GE(t.header.size(), 9u + 20 + 6 + 16);
    EXPECT_EQ(std::vector<std::string>(t.header.begin(), t.header.begin() + 10),
              (std::vector<std::string>{"t_ms", "x_mm", "y_mm", "heading_deg", "slot", "row",
                                        "motor_l", "motor_r", "motor_x", "cn1"}));
    EXPECT_EQ(t.header.back(), "P");
    EXPECT_EQ(t.rows[1][0], "10");
}

// Each ending maps to an exit status: 0 when the program ends, 3 when the sandbox stops a
// forbidden call, 1 for a bad world file, 2 for a bad option.
TEST_F(SimulateCommand, EndingsAndTheirExitStatus) {
    using testing::code;
    using testing::row;
    writeBytes(dir / "ok.Fwt",
               programFile({row(model::Fwd, model::Fwd, 50, 50), row(model::Wait, model::Wait, 500),
                            code("printf(\"done %d\\n\", 7);")}));
    writeBytes(dir / "net.Fwt",
               programFile({row(model::Wait, model::Wait, 20), code("socket(2, 1, 0);")}));
    writeBytes(dir / "bad.ftw",
               "{\"robot\": {\n  \"sensors\": [{\"connector\": 1, \"kind\": \"sonar\"}]}}");

    auto r = simulate({dir / "ok.Fwt"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The summary for a clean end is compared whole, including the serial output the program
    // printed.
    EXPECT_EQ(r.out,
              "Simulated time: 0.501 s (ARM, empty field)\nEnded: the program ended\n"
              "Final pose: x 900.0 mm, y 970.6 mm, heading 90.0 deg\nSerial output:\ndone 7\n");

    // "--lang en" appears twice in the arguments here, because simulate() appends it as well.
    r = simulate({dir / "net.Fwt", "--lang", "en"});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "flowtilec simulate: row 2 of Main tried to open a network connection.\n");

    r = simulate({dir / "ok.Fwt", "--world", dir / "bad.ftw"});
    EXPECT_EQ(r.status, 1);
    // The error gives the world file's path, the line, and the JSON path of the bad field,
    // followed by every accepted sensor kind.
    EXPECT_EQ(r.err, "flowtilec simulate: " + dir / "bad.ftw" +
                         " (line 2): robot.sensors[0].kind: expected one of floor, distance, ping, "
                         "light, touch, "
                         "direction, switch, potentiometer\n");

    // A speed of 0, a non-numeric limit, a negative seed and a zero limit are each rejected with
    // status 2.
    for (const auto& bad : std::vector<std::vector<std::string>>{
             {"--speed", "0"}, {"--until", "soon"}, {"--seed", "-1"}, {"--until", "0"}}) {
        std::vector<std::string> args = {dir / "ok.Fwt"};
        args.insert(args.end(), bad.begin(), bad.end());
        EXPECT_EQ(simulate(args).status, 2) << bad[0] << " " << bad[1];
    }
}

// A plain C file with user_main is accepted as the program, while an empty file is refused with
// status 1.
TEST_F(SimulateCommand, ACTextRunsAsTheCCodeStyleRunsIt) {
    writeBytes(dir / "forward.c",
               "#include \"Q_Main.h\"\r\n"
               "void user_main(void)\r\n{\r\n    motor(50, 50);\r\n    wait_ms(500);\r\n"
               "    motor(0, 0);\r\n    printf(\"from C\\n\");\r\n}\r\n");
    const auto r = simulate({dir / "forward.c"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Ended: the program ended"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Serial output:\nfrom C\n"), std::string::npos) << r.out;
    // With "y 900.0 mm" absent, the final pose must differ from that position, so the motors moved
    // the robot.
    EXPECT_EQ(r.out.find("y 900.0 mm"), std::string::npos) << r.out;  // it drove

    writeBytes(dir / "empty.c", "");
    EXPECT_EQ(simulate({dir / "empty.c"}).status, 1);
}

TEST_F(SimulateCommand, SpeedOnePacesTheRunToRealTime) {
    writeBytes(dir / "wait.Fwt", programFile({testing::row(model::Wait, model::Wait, 400)}));
    // Real time is measured around the whole command, so process start-up counts toward it too.
    const auto start = std::chrono::steady_clock::now();
    const auto r = simulate({dir / "wait.Fwt", "--speed", "1"});
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.status, 0) << r.err;
    // Only a lower bound is checked: at speed 1, a 400 ms wait must not finish in much less than
    // 400 ms of real time.
    EXPECT_GE(took, std::chrono::milliseconds(380));
}

}  // namespace
}  // namespace flowtile::simulation
