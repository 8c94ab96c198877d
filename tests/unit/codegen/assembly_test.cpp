// The type header and the assembly of User.c from Main and its sub-programs.
#include "core/codegen/assembly.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "core/codegen/line_map.h"
#include "core/context/app_context.h"
#include "core/support/text_file.h"

namespace flowtile::codegen {
namespace {

namespace fs = std::filesystem;
using model::FLOWTILE;

// Separator line the generator writes around the prototype block and each function: two slashes
// then 80 dashes, 82 characters in all.
const std::string kSep = "//" + std::string(80, '-');

// A program file written by hand in the .Fwt layout, so these tests do not
// depend on the program file writer.
void writeFwt(const std::string& path, bool arm, const std::vector<FLOWTILE>& rows,
              const std::string& firstName = "Ball") {
    // The title line comes first, and every line of the hand-written file ends in CR LF, as the
    // program file reader expects.
    std::string text = "Title:Sub-1 [ x ] Flowtile for Vantor  [ Ver.1.1.5 ]\r\n";
    // Only an ARM file carries the ARMuse line and gets 20 connector-name lines instead of 10.
    if (arm) text += "ARMuse\r\n";
    for (int n = 1; n <= (arm ? 20 : 10); ++n) {
        char buf[16];
        // %02d gives two-digit connector numbers: n = 3 writes "CN03:". Only CN01 carries a name
        // (firstName); every other name is empty after the colon.
        std::snprintf(buf, sizeof buf, "CN%02d:", n);
        text += buf + (n == 1 ? firstName : std::string()) + "\r\n";
    }
    // The ARM_CN line is written only for ARM files, after the connector names.
    if (arm) text += "ARM_CN:111111-111100\r\n";
    // Row [0000] is written ahead of the given rows, so the first given row is numbered [0001].
    text += "[0000]:sno:08,cno:07,val:111111-000000-000000,cmt:sub setup\r\n";
    // Row numbers of the given rows count up from 1, independent of their contents.
    int number = 1;
    for (const FLOWTILE& r : rows) {
        char buf[96];
        // Each value is zero-padded to six characters: val1 700 prints as 000700, and a negative
        // -40 prints as -00040.
        std::snprintf(buf, sizeof buf, "[%04d]:sno:%02d,cno:%02d,val:%06d-%06d-%06d,cmt:", number++,
                      r.sno, r.cno, r.val1, r.val2, r.val3);
        text += buf + r.cmt + "\r\n";
    }
    ASSERT_TRUE(support::writeFileAtomic(path, text));
}

// A sub-program call row: sno and cno are the SubProg constants, val1 is the sub-program number
// and cmt the file name without its .Fwt extension.
FLOWTILE call(int n, const std::string& name) {
    return FLOWTILE{model::SubProg, 0, model::cell::SubProg, n, 0, 0, name};
}
// A plain action row with sno also used as cno; val1 and val2 are its parameters. For example,
// action(Fwd, 50, 50) is expected to come out as "motor(50, 50);".
FLOWTILE action(int sno, int v1 = 0, int v2 = 0) { return FLOWTILE{sno, 0, sno, v1, v2, 0, {}}; }

// model::appendRow takes only sno and cno, so the values and comment are copied onto the row it
// just added. ASSERT here only returns from addRow, so a refused append fails the test without
// stopping it.
void addRow(model::Program& p, const FLOWTILE& r) {
    ASSERT_TRUE(model::appendRow(p, r.sno, r.cno));
    p.items.back().val1 = r.val1;
    p.items.back().val2 = r.val2;
    p.items.back().val3 = r.val3;
    p.items.back().cmt = r.cmt;
}

// An unreadable file is reported as a test failure and yields no lines, so the comparisons after
// it fail instead of crashing.
TextLines readLines(const std::string& path) {
    const auto bytes = support::readFileBytes(path);
    EXPECT_TRUE(bytes.ok()) << path;
    return bytes ? support::splitLines(*bytes) : TextLines{};
}

// Each test gets its own temp folder with User and Build/Slv below it. Program slot 0 is opened as
// Robot.Fwt in the user folder, and the Vantor profile is set.
class AssemblyTest : public ::testing::Test {
protected:
    context::AppContext ctx;
    fs::path dir;
    TextLines memo;

    void SetUp() override {
        // The folder name joins the run's random seed and the test name, so tests do not share a
        // folder; remove_all first clears what an earlier run with the same seed left.
        dir = fs::temp_directory_path() /
              ("flowtile_asm_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "User");
        fs::create_directories(dir / "Build" / "Slv");
        // The trailing slash is needed because the tests build paths as userFolder + name.
        ctx.userFolder = (dir / "User").string() + "/";
        // Generated files appear next to this batch file: User.c and Q_Type.h in Build, Qs_Type.h
        // in Build/Slv, as the checks below expect.
        ctx.settings.batchFile = (dir / "Build" / "BuildPath.Bat").string();
        ctx.profile = model::ProfileVantor;
        ctx.store.openProgram(0);
        ctx.store.at(0).filePath = ctx.userFolder + "Robot.Fwt";
        ctx.store.at(0).statusText = ctx.store.at(0).filePath;
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string buildFile(const std::string& name) const { return (dir / "Build" / name).string(); }

    // Lines of a function as the generator writes it (default unit of 4).
    static TextLines function(const std::string& name, const std::string& head,
                              const TextLines& body) {
        // Expected layout of one function: separator, "// Program Name : " plus the name,
        // separator, the head, then the body indented four spaces between braces. Each test
        // appends the final separator itself.
        TextLines f = {kSep, "// Program Name : " + name, kSep, head, "{"};
        for (const auto& l : body) f.push_back("    " + l);
        f.push_back("}");
        return f;
    }
};

// Sub-programs are emitted in the order of their first call (2 before 1), each only once however
// often it is called, with Main's function last.
TEST_F(AssemblyTest, MainCallingSubProgramsInFirstAppearanceOrder) {
    writeFwt(ctx.userFolder + "Arm.Fwt", false, {action(model::Wait, 700)});
    writeFwt(ctx.userFolder + "Leg.Fwt", true, {action(model::Bwd, -40, -40)});
    model::Program& main = ctx.store.at(0);
    addRow(main, call(2, "Arm"));
    addRow(main, call(1, "Leg"));
    addRow(main, action(model::Fwd, 50, 50));
    addRow(main, call(1, "Leg"));
    addRow(main, call(1, "Leg"));

    // setupBefore is saved so the checks after generation can show that reading the sub-program
    // files left the live I/O settings unchanged.
    ctx.io.name[0] = "Ball";
    ctx.io.name[10] = "Eleventh";
    const auto setupBefore = ctx.io.setupValues;
    // On success the result is the path of the written User.c; on failure it carries a text, and
    // no file is expected.
    const auto result = assembleUserC(ctx, chooseTarget(ctx), memo);
    ASSERT_TRUE(result) << result.failure().text();
    EXPECT_EQ(*result, buildFile("User.c"));

    // An ARM board gives five include lines. A PIC board gives three (see
    // NoCallsMeansNoFunctionsBlock).
    TextLines expected = {"#include \"Q_Main.h\"",  "#include \"Q_I2C.h\"",
                          "#include \"Q_SIO.h\"",   "#include \"Q_SD.h\"",
                          "#include \"Q_RTC.h\"",   kSep,
                          "// Functions",           kSep,
                          "void user_sub_2(void);", "void user_sub_1(void);",
                          "void user_main(void);"};
    // Arm.Fwt is a non-ARM file and Leg.Fwt an ARM file, yet both become functions of the same
    // User.c.
    for (const auto& l : function("Arm.C", "void user_sub_2(void)", {"wait_ms(700);"}))
        expected.push_back(l);
    for (const auto& l : function("Leg.C", "void user_sub_1(void)", {"motor(-40, -40);"}))
        expected.push_back(l);
    for (const auto& l : function("Robot.C", "void user_main(void)",
                                  {"user_sub_2();", "user_sub_1();", "motor(50, 50);",
                                   "user_sub_1();", "user_sub_1();"}))
        expected.push_back(l);
    expected.push_back(kSep);
    // memo receives exactly the lines that are written to the file.
    EXPECT_EQ(memo, expected);
    EXPECT_EQ(readLines(*result), expected);

    // CR LF after every line.
    const auto bytes = support::readFileBytes(*result);
    ASSERT_TRUE(bytes.ok());
    // 21 bytes: the 19-character include line plus CR LF.
    EXPECT_EQ(bytes->substr(0, 21), "#include \"Q_Main.h\"\r\n");
    EXPECT_EQ(bytes->substr(bytes->size() - 2), "\r\n");

    // The loaded slots are closed again and the live values are back.
    EXPECT_FALSE(ctx.store.isOpen(1));
    EXPECT_FALSE(ctx.store.isOpen(2));
    EXPECT_EQ(ctx.store.currentProgram, 0);
    // The live board stays ARM with 20 connectors, its setup values, setup comment and connector
    // names as before, even though Arm.Fwt is a 10-connector non-ARM file.
    EXPECT_TRUE(ctx.io.boardArm);
    EXPECT_EQ(ctx.io.connectorCount, 20);
    EXPECT_EQ(ctx.io.setupValues, setupBefore);
    EXPECT_EQ(ctx.io.setupComment, "");
    EXPECT_EQ(ctx.io.name[10], "Eleventh");
    // buildRunning is expected to be cleared again when assembly returns.
    EXPECT_FALSE(ctx.buildRunning);
    // The header went to the same folder first.
    EXPECT_TRUE(support::fileExists(buildFile("Q_Type.h")));
}

// Leg.Fwt on disk holds a Bwd row, but open slot 1 holds a Stop row. The expected motor(0, 0)
// shows that an open sub-program's current rows win over its file.
TEST_F(AssemblyTest, OpenSubProgramIsGeneratedFromItsCurrentRowsAndClosed) {
    writeFwt(ctx.userFolder + "Leg.Fwt", true, {action(model::Bwd, -40, -40)});
    ctx.store.openProgram(1);
    ctx.store.at(1).filePath = ctx.userFolder + "Leg.Fwt";
    addRow(ctx.store.at(1), action(model::Stop));
    ctx.store.setCurrent(0);
    addRow(ctx.store.at(0), call(1, "Leg"));

    ASSERT_TRUE(assembleUserC(ctx, chooseTarget(ctx), memo));
    const TextLines sub = function("Leg.C", "void user_sub_1(void)", {"motor(0, 0);"});
    // std::search requires the whole function block to appear as one consecutive run inside memo.
    EXPECT_NE(std::search(memo.begin(), memo.end(), sub.begin(), sub.end()), memo.end());
    EXPECT_FALSE(ctx.store.isOpen(1));
}

// Closing a called sub-program after generation asks about unsaved changes;
// declining keeps the window and its rows.
TEST_F(AssemblyTest, ModifiedOpenSubProgramIsClosedOnlyWhenTheUserAgrees) {
    // A UI stub that counts the questions asked and returns a fixed answer.
    struct AnswerUi : context::UiPort {
        context::Answer answer = context::Answer::No;
        int asked = 0;
        context::Answer ask(const std::string&, const std::string&, context::Icon,
                            context::Buttons) override {
            ++asked;
            return answer;
        }
    } ui;
    ctx.ui = &ui;
    addRow(ctx.store.at(0), call(1, "Leg"));
    // First No, then Yes. Slot 1 is reopened each round because a Yes closes it.
    for (const context::Answer answer : {context::Answer::No, context::Answer::Yes}) {
        ui.answer = answer;
        ui.asked = 0;
        ctx.store.openProgram(1);
        ctx.store.at(1).filePath = ctx.userFolder + "Leg.Fwt";
        addRow(ctx.store.at(1), action(model::Stop));
        // The modified flag is what makes closing the slot ask the user.
        ctx.store.setModified(1, true);
        ctx.store.setCurrent(0);

        ASSERT_TRUE(assembleUserC(ctx, chooseTarget(ctx), memo));
        EXPECT_EQ(ui.asked, 1);
        // No keeps slot 1 open with its single row and its modified flag; Yes closes it. Either
        // way Main is current afterwards.
        EXPECT_EQ(ctx.store.isOpen(1), answer == context::Answer::No);
        if (answer == context::Answer::No) {
            EXPECT_EQ(ctx.store.at(1).count(), 1);
            EXPECT_TRUE(ctx.store.at(1).modified);
        }
        EXPECT_EQ(ctx.store.currentProgram, 0);
    }
}

// A called sub-program that cannot be read stops the build: an empty
// function would be a failure reported as success.
TEST_F(AssemblyTest, UnreadableSubProgramFileStopsTheBuildNamingRowAndFile) {
    // One case: a label for the trace, the name in the call row, the file contents to write (empty
    // means no file) and the expected end of the error text.
    struct Case {
        const char* what;
        std::string name;
        std::string file;  // what is on disk under the completed name
        std::string reason;
    };
    const std::string bad = "Title:x\r\n[0001]:sno:2x,cno:21,val:000050-000050-000000,cmt:\r\n";
    // An empty name still looks for a file: the user folder plus ".Fwt".
    const Case cases[] = {
        {"missing", "Nowhere", "", "Nowhere.Fwt: no such file"},
        {"empty name", "", "", ".Fwt: no such file"},
        {"bad line", "Broken", bad, "Broken.Fwt (line 2): sno is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.file.empty()) {
            ASSERT_TRUE(support::writeFileAtomic(ctx.userFolder + c.name + ".Fwt", c.file));
        }
        model::Program& main = ctx.store.at(0);
        main.clearRows();
        addRow(main, action(model::Fwd, 50, 50));
        addRow(main, call(4, c.name));
        // Removing User.c first lets the later check show that a failed build writes no User.c at
        // all.
        std::remove(buildFile("User.c").c_str());
        const auto result = assembleUserC(ctx, chooseTarget(ctx), memo);
        ASSERT_FALSE(result);
        // The error names the 1-based Main row of the call (row 2 here), the sub-program number
        // and the read error with the full path.
        EXPECT_EQ(result.failure().text(),
                  "Main row 2: sub-program 4 (Can't Open ... " + ctx.userFolder + c.reason + ")");
        EXPECT_FALSE(support::fileExists(buildFile("User.c")));
        EXPECT_FALSE(ctx.store.isOpen(4));
        EXPECT_EQ(ctx.store.currentProgram, 0);
    }
}

// A name with a dot is a name, not a file with an extension: it is looked up
// in the user folder, whatever the current folder is.
TEST_F(AssemblyTest, SubProgramNamesWithADotAreLookedUpInTheUserFolder) {
    // A file named ".Fwt" is written so the call with an empty name below finds something to read.
    writeFwt(ctx.userFolder + "my.robot.Fwt", false, {action(model::Wait, 300)});
    writeFwt(ctx.userFolder + ".Fwt", false, {action(model::Wait, 400)});
    addRow(ctx.store.at(0), call(1, "my.robot"));
    // A call with an empty name reads ".Fwt" and names its function ".C".
    addRow(ctx.store.at(0), call(2, ""));
    const auto result = assembleUserC(ctx, chooseTarget(ctx), memo);
    ASSERT_TRUE(result) << result.failure().text();
    const TextLines sub1 = function("my.robot.C", "void user_sub_1(void)", {"wait_ms(300);"});
    EXPECT_NE(std::search(memo.begin(), memo.end(), sub1.begin(), sub1.end()), memo.end());
    // An empty name reads the file ".Fwt"; its comment line names no status text.
    const TextLines sub2 = function(".C", "void user_sub_2(void)", {"wait_ms(400);"});
    EXPECT_NE(std::search(memo.begin(), memo.end(), sub2.begin(), sub2.end()), memo.end());
}

// The comment line of a sub-program names its file, never a status note.
TEST_F(AssemblyTest, ProgramNameLineNeverCarriesAStatusText) {
    // Slot 3 is open without a file path and carries a status text beginning "Can't".
    ctx.store.openProgram(3);
    addRow(ctx.store.at(3), action(model::Stop));
    ctx.store.at(3).statusText = "Can't Open ... /u/x.Fwt: no such file";
    ctx.store.setCurrent(0);
    addRow(ctx.store.at(0), call(3, ""));
    ASSERT_TRUE(assembleUserC(ctx, chooseTarget(ctx), memo));
    // The expected name line is ".C", from the call's empty name, not the slot's status text.
    const TextLines sub = function(".C", "void user_sub_3(void)", {"motor(0, 0);"});
    EXPECT_NE(std::search(memo.begin(), memo.end(), sub.begin(), sub.end()), memo.end());
    // No generated line may contain the status text.
    for (const auto& l : memo) EXPECT_EQ(l.find("Can't"), std::string::npos) << l;
}

// Only Sub-1 ... Sub-29 exist: a call of another number (a hand-edited file)
// would call a function that is never generated.
TEST_F(AssemblyTest, CallOfANumberWithoutSubProgramStopsTheBuild) {
    writeFwt(ctx.userFolder + "Leg.Fwt", false, {action(model::Stop)});
    // 0 and 30 lie just outside 1..29; -1 and 99 lie further out.
    for (const int number : {0, 30, -1, 99}) {
        SCOPED_TRACE(number);
        model::Program& main = ctx.store.at(0);
        main.clearRows();
        addRow(main, call(1, "Leg"));
        addRow(main, action(model::Fwd, 50, 50));
        // A valid call to Leg comes first, so the failure at row 3 must also leave slot 1, used
        // for Leg, closed.
        addRow(main, call(number, "Leg"));
        std::remove(buildFile("User.c").c_str());
        const auto result = assembleUserC(ctx, chooseTarget(ctx), memo);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.failure().text(), "Main row 3: a call of sub-program " +
                                               std::to_string(number) +
                                               ", which cannot exist (1 to 29)");
        EXPECT_FALSE(support::fileExists(buildFile("User.c")));
        EXPECT_FALSE(ctx.store.isOpen(1));
    }
}

// A damaged indentation step in the settings never blows up the output.
TEST_F(AssemblyTest, IndentationStepIsKeptSmall) {
    addRow(ctx.store.at(0), action(model::Fwd, 50, 50));
    // A huge, a negative and an odd step; every generated line must stay at most 120 characters.
    for (const int step : {200000000, -5, 17}) {
        ctx.settings.tabSpaces = step;
        ASSERT_TRUE(assembleUserC(ctx, chooseTarget(ctx), memo));
        for (const auto& l : memo) EXPECT_LE(l.size(), 120u);
    }
}

TEST_F(AssemblyTest, NoCallsMeansNoFunctionsBlock) {
    addRow(ctx.store.at(0), action(model::Fwd, 50, 50));
    // With no call rows, the output goes straight from the three PIC include lines into Main's
    // function, with no separators or prototypes between them.
    ctx.io.setBoard(false);  // PIC master: three include lines
    ASSERT_TRUE(assembleUserC(ctx, chooseTarget(ctx), memo));
    TextLines expected = {"#include \"Q_Main.h\"", "#include \"Q_I2C.h\"", "#include \"Q_SIO.h\""};
    for (const auto& l : function("Robot.C", "void user_main(void)", {"motor(50, 50);"}))
        expected.push_back(l);
    expected.push_back(kSep);
    EXPECT_EQ(memo, expected);
}

// Building while Sub-4 is current: its rows become user_main under the name Sub4.C. Main's call to
// Sub-1 is not followed, so Leg is never opened, and Sub-4 stays open and current.
TEST_F(AssemblyTest, BuildingWhileASubProgramIsCurrent) {
    addRow(ctx.store.at(0), call(1, "Leg"));
    ctx.store.openProgram(4);
    ctx.store.at(4).filePath = ctx.userFolder + "Sub4.Fwt";
    addRow(ctx.store.at(4), action(model::Return));
    // openProgram(4) made slot 4 current, which this assertion confirms before the build.
    ASSERT_EQ(ctx.store.currentProgram, 4);

    ASSERT_TRUE(assembleUserC(ctx, chooseTarget(ctx), memo));
    // The first five lines are the ARM include lines, taken from the output itself.
    TextLines expected(memo.begin(), memo.begin() + 5);  // the include lines
    for (const auto& l : function("Sub4.C", "void user_main(void)", {"return;"}))
        expected.push_back(l);
    expected.push_back(kSep);
    EXPECT_EQ(memo, expected);
    EXPECT_EQ(ctx.store.currentProgram, 4);
    EXPECT_TRUE(ctx.store.isOpen(4));
    EXPECT_FALSE(ctx.store.isOpen(1));
}

TEST_F(AssemblyTest, CollectsEachNumberOnceAndAtMostThirty) {
    model::Program& main = ctx.store.at(0);
    // i % 35 + 1 runs 1..35 and then 1..5 again: 40 calls of 35 distinct numbers. Only the first
    // 30 numbers by first appearance are kept, and number 1 keeps "S0", its first name, not "S35".
    for (int i = 0; i < 40; ++i) addRow(main, call(i % 35 + 1, "S" + std::to_string(i)));
    const auto calls = collectSubProgramCalls(ctx);
    ASSERT_EQ(calls.size(), 30u);
    EXPECT_EQ(calls.front().number, 1);
    EXPECT_EQ(calls.front().fileName, "S0");
    EXPECT_EQ(calls.back().number, 30);
}

TEST_F(AssemblyTest, UnwritableBuildFolderReportsAnError) {
    // The batch file's folder does not exist, so nothing can be written next to it.
    ctx.settings.batchFile = (dir / "missing" / "BuildPath.Bat").string();
    addRow(ctx.store.at(0), action(model::Fwd, 50, 50));
    std::optional<support::Expected<std::string>> result;
    // emplace inside EXPECT_NO_THROW keeps the result for the checks below, while a throw would be
    // reported instead of ending the test.
    EXPECT_NO_THROW(result.emplace(assembleUserC(ctx, chooseTarget(ctx), memo)));
    ASSERT_TRUE(result);
    ASSERT_FALSE(*result);
    // The error names Q_Type.h: the header is written before User.c, and its failure ends the
    // build.
    EXPECT_NE(result->failure().text().find("Q_Type.h"), std::string::npos)
        << result->failure().text();
}

// ---- type header ------------------------------------------------------------

TEST_F(AssemblyTest, HeaderOfAPicSubBoard) {
    // PIC board with the 2620 MCU, used as sub board 3 without an LCD.
    ctx.io.setBoard(false);
    ctx.io.mcu2620 = true;
    ctx.io.subBoardMode = true;
    ctx.io.subBoardId = 3;
    ctx.io.useLcd = false;
    const BuildTarget target = chooseTarget(ctx);
    const auto result = writeTypeHeader(ctx, target, memo);
    ASSERT_TRUE(result) << result.failure().text();
    // A sub board's header is Qs_Type.h in Slv, and its include lines use the Qs_ prefix.
    EXPECT_EQ(*result, buildFile("Slv/Qs_Type.h"));
    const TextLines expected = {"#define MCU_2620", "#define NIMBUS", "#define ADV_SETUP",
                                "#define SUB_ADRS\t0x34"};
    EXPECT_EQ(memo, expected);
    EXPECT_EQ(readLines(*result), expected);
    EXPECT_EQ(includeLines(target), (TextLines{"#include \"Qs_Main.h\"", "#include \"Qs_I2C.h\"",
                                               "#include \"Qs_SIO.h\""}));
}

TEST_F(AssemblyTest, HeaderOfAnArmBoardWithTwoOutputs) {
    // Role indexes are 0-based, so indexes 8 and 9 are CN9 and CN10.
    ctx.io.role[8] = model::RoleOutput;
    ctx.io.role[9] = model::RoleOutput;
    ctx.io.useLcd = true;
    // The INIT lines are padded so the values line up: "INIT_CN9" takes two spaces and "INIT_CN10"
    // one.
    EXPECT_EQ(typeHeaderLines(ctx),
              (TextLines{"#define MCU_TM4C1233H6PZ", "#define NIMBUS", "#define USE_LCD",
                         "#define CN9_OUT", "#define CN10_OUT", "#define INIT_CN9  LOW",
                         "#define INIT_CN10 LOW"}));
    // An ARM sub board is a slave on I2C; the address runs 0x30 ... 0x3E.
    ctx.io.role[8] = ctx.io.role[9] = model::RoleInput;
    // As a sub board the ARM adds USE_I2C_SLAVE after the MCU line, plus ADV_SETUP and the
    // address. The outputs were set back to inputs, so their lines are gone.
    ctx.io.subBoardMode = true;
    ctx.io.subBoardId = 8;
    EXPECT_EQ(typeHeaderLines(ctx),
              (TextLines{"#define MCU_TM4C1233H6PZ", "#define USE_I2C_SLAVE", "#define NIMBUS",
                         "#define USE_LCD", "#define ADV_SETUP", "#define SUB_ADRS\t0x3E"}));
}

TEST_F(AssemblyTest, HeaderLinesInOrder) {
    ctx.profile = model::ProfilePelta;
    ctx.io.setBoard(false);
    ctx.io.useLcd = true;
    ctx.io.subBoardMode = true;  // master of a set: no address
    ctx.io.role[0] = model::RoleOutput;
    ctx.io.role[1] = model::RoleInput2W;
    ctx.io.role[6] = model::RoleServo;
    ctx.io.role[7] = model::RoleServo;
    ctx.io.role[8] = model::RolePing;
    ctx.io.role[9] = model::RolePing;
    // Index 12 is CN13, which a PIC board lacks, so no line for it appears until the board is
    // switched to ARM below.
    ctx.io.role[12] = model::RoleOutput;  // beyond a PIC board's connectors
    ctx.io.usePixy = ctx.io.useDir = ctx.io.useHmc = ctx.io.useBno = true;
    ctx.io.use6chMcb = ctx.io.useScf = true;
    ctx.io.useNb102 = ctx.io.useNb103 = ctx.io.useNb109 = true;
    ctx.io.useQlm417 = ctx.io.useS11059 = true;
    GenerateOptions options;
    options.pwrOnRun = true;
    // Order checked: MCU, profile, LCD, setup, then connector lines by connector, then PWRON_RUN
    // and the option flags. USE_6CHMCB is absent on the PIC.
    EXPECT_EQ(
        typeHeaderLines(ctx, options),
        (TextLines{
            "#define MCU_2520",   "#define PELTA",         "#define USE_LCD",   "#define ADV_SETUP",
            "#define CN1_OUT",    "#define INIT_CN1  LOW", "#define CN2_IN2",   "#define CN7_SERVO",
            "#define CN8_SERVO",  "#define PING_CN9",      "#define PING_CN10", "#define PWRON_RUN",
            "#define USE_PIXY",   "#define USE_DIR",       "#define USE_HMC",   "#define USE_BNO",
            "#define USE_SCF",    "#define USE_NB102",     "#define USE_NB103", "#define USE_NB109",
            "#define USE_QLM417", "#define USE_S1105902DT"}));
    // The six-channel motor board is an ARM option.
    ctx.io.setBoard(true);
    // Switching to ARM brings in both the six-channel motor board and CN13's output lines.
    const TextLines arm = typeHeaderLines(ctx, options);
    EXPECT_NE(std::find(arm.begin(), arm.end(), "#define USE_6CHMCB"), arm.end());
    EXPECT_NE(std::find(arm.begin(), arm.end(), "#define INIT_CN13 LOW"), arm.end());
}

TEST_F(AssemblyTest, HeaderProfileLines) {
    ctx.io.useLcd = false;
    // Each call switches the profile and returns the header without its first (MCU) line. With
    // useLcd off, the Nimbus profiles below still add USE_LCD, and Vantor does not.
    const auto profileLines = [&](model::ProductProfile profile) {
        ctx.profile = profile;
        TextLines h = typeHeaderLines(ctx);
        h.erase(h.begin());  // the MCU line
        return h;
    };
    EXPECT_EQ(profileLines(model::ProfilePelta), TextLines{"#define PELTA"});
    EXPECT_EQ(profileLines(model::ProfileKS5X), TextLines{"#define KS5X"});
    EXPECT_EQ(profileLines(model::ProfileNimbus), (TextLines{"#define NIMBUS", "#define USE_LCD"}));
    EXPECT_EQ(profileLines(model::ProfileNimbusK),
              (TextLines{"#define NIMBUS", "#define USE_LCD", "#define PRODUCT \"Lumora\""}));
    EXPECT_EQ(profileLines(model::ProfileVantor), TextLines{"#define NIMBUS"});
}

// ---- the map from User.c lines to program rows --------------------------------------

TEST_F(AssemblyTest, LineMapLeadsEveryStatementLineToItsRowAcrossMainAndSubPrograms) {
    writeFwt(ctx.userFolder + "Arm.Fwt", true, {action(model::Wait, 700), action(model::Stop)});
    writeFwt(ctx.userFolder + "Leg.Fwt", true, {action(model::Bwd, -40, -40)});
    model::Program& main = ctx.store.at(0);
    addRow(main, call(2, "Arm"));
    addRow(main, action(model::Fwd, 50, 50));
    // A code row of two lines moves every later line of the file by one.
    addRow(main, FLOWTILE{model::Code, 0, model::cell::Code, 0, 0, 0, "a = 1;\r\nb = 2;"});
    addRow(main, call(1, "Leg"));

    TextLines plain;
    ASSERT_TRUE(assembleUserC(ctx, chooseTarget(ctx), plain));
    // A first run without a map keeps the file bytes, so the run that records the map can be
    // compared with them byte for byte.
    const std::string plainBytes = [&] {
        const auto b = support::readFileBytes(buildFile("User.c"));
        EXPECT_TRUE(b.ok());
        return b ? *b : std::string();
    }();

    LineMap map;
    GenerateOptions options;
    options.lineMap = &map;
    ASSERT_TRUE(assembleUserC(ctx, chooseTarget(ctx), memo, options));
    // Recording changes nothing of the text.
    EXPECT_EQ(memo, plain);
    const auto bytes = support::readFileBytes(buildFile("User.c"));
    ASSERT_TRUE(bytes.ok());
    EXPECT_EQ(*bytes, plainBytes);

    // Every file line, looked up by the text it holds.
    const TextLines file = support::splitLines(*bytes);
    // One map entry per line of the file.
    ASSERT_EQ(map.lineCount(), file.size());
    auto originOf = [&](const std::string& text) {
        const auto it = std::find(file.begin(), file.end(), text);
        EXPECT_NE(it, file.end()) << text;
        // map.at takes 1-based line numbers, hence the + 1 on the 0-based index.
        return map.at(static_cast<int>(it - file.begin()) + 1);
    };
    // LineOrigin holds the sub-program number (0 for Main) and the 0-based row: wait_ms is row 0
    // of Sub-2 (Arm), and motor(0, 0) is its row 1.
    EXPECT_EQ(originOf("    wait_ms(700);"), (LineOrigin{2, 0}));
    EXPECT_EQ(originOf("    motor(0, 0);"), (LineOrigin{2, 1}));
    EXPECT_EQ(originOf("    motor(-40, -40);"), (LineOrigin{1, 0}));
    EXPECT_EQ(originOf("    user_sub_2();"), (LineOrigin{0, 0}));
    EXPECT_EQ(originOf("    motor(50, 50);"), (LineOrigin{0, 1}));
    EXPECT_EQ(originOf("    a = 1;"), (LineOrigin{0, 2}));
    // The second line of the code row is written without indent and maps to the same row as the
    // first.
    EXPECT_EQ(originOf("b = 2;"), (LineOrigin{0, 2}));
    EXPECT_EQ(originOf("    user_sub_1();"), (LineOrigin{0, 3}));
    // Lines of no row: includes, prototypes, function frames, the last separator.
    for (const char* none : {"#include \"Q_Main.h\"", "void user_sub_2(void);", "void user_main(void)",
                             "// Program Name : Arm.C", "{", "}"})
        EXPECT_FALSE(originOf(none).isRow()) << none;
    EXPECT_FALSE(map.at(static_cast<int>(file.size())).isRow());
    EXPECT_FALSE(map.at(0).isRow());
    EXPECT_FALSE(map.at(static_cast<int>(file.size()) + 1).isRow());
}

TEST_F(AssemblyTest, LineMapOfASubProgramBuiltAsMainAndOfLoopDeclarations) {
    // Building while Sub-3 is current: user_main holds Sub-3's rows.
    ctx.store.openProgram(3);
    addRow(ctx.store.at(3), action(model::Stop));
    // Rows are pushed directly rather than through addRow, so the second field can be set to 1 for
    // the Fwd row inside the For.
    ctx.store.at(3).items.push_back(FLOWTILE{model::For, 0, model::For, 3, 0, 0, {}});
    ctx.store.at(3).items.push_back(FLOWTILE{model::Fwd, 1, model::Fwd, 30, 30, 0, {}});
    ctx.store.at(3).items.push_back(
        FLOWTILE{model::BlockEnd, 0, model::cell::EndFor, 0, 0, 0, {}});
    ctx.store.setCurrent(3);
    LineMap map;
    GenerateOptions options;
    options.lineMap = &map;
    ASSERT_TRUE(assembleUserC(ctx, chooseTarget(ctx), memo, options));
    ASSERT_EQ(map.lineCount(), memo.size());
    auto originOf = [&](const std::string& text) {
        const auto it = std::find_if(memo.begin(), memo.end(), [&](const std::string& l) {
            return l.find(text) != std::string::npos;
        });
        EXPECT_NE(it, memo.end()) << text;
        return map.at(static_cast<int>(it - memo.begin()) + 1);
    };
    // The loop counter's declaration belongs to no row, while the for line maps to the For row
    // (index 1) and its body to row 2.
    EXPECT_FALSE(originOf("int n1").isRow());
    EXPECT_EQ(originOf("for (n1"), (LineOrigin{3, 1}));
    EXPECT_EQ(originOf("motor(30, 30)"), (LineOrigin{3, 2}));
    EXPECT_EQ(originOf("motor(0, 0)"), (LineOrigin{3, 0}));
}

}  // namespace
}  // namespace flowtile::codegen
