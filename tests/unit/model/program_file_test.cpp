/*
 * Checks reading and writing of program files through readProgram, writeProgram and
 * app::openIntoMain, against an AppContext whose UiPort is a ScriptedUi that records warnings,
 * set-up questions and event pumps. Files are either built by hand with picFile or written by
 * writeProgram and read back. They cover the fixed-column row layout, the board header, the older
 * two-value layout, line and row limits, control bytes, bad lines, name completion in the user
 * folder, and how a save treats refused rows, read-only targets, links, file modes and leftover
 * temporary files. A failed read or save must leave the program and configuration unchanged and
 * put its reason in statusText.
 */
#include "core/model/program_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "app/temp_folder.h"
#include "core/app/open_program.h"
#include "core/context/app_context.h"
#include "core/document/program_loading.h"
#include "core/support/text_file.h"

using namespace flowtile;
using namespace flowtile::model;
using namespace flowtile::document;
using flowtile::testing::readBytes;
using flowtile::testing::TempFolder;
using flowtile::testing::writeBytes;

namespace {

// Records the message boxes and event pumps of a read.
class ScriptedUi : public context::UiPort {
public:
    // Text and caption of each warning box, in the order they were asked.
    std::vector<std::string> texts;
    std::vector<std::string> captions;
    // How often the event pump ran, used to check that a long read yields now and then but not on
    // each row.
    int dispatches = 0;
    // Counts only message dialogs with tag 1, which openIntoMain shows once when it opens a file.
    int setupQuestions = 0;

    // Every box a read or save raises is expected to be a warning with a single OK button; any
    // other kind fails the test, and each is answered OK.
    context::Answer ask(const std::string& text, const std::string& caption, context::Icon icon,
                        context::Buttons buttons) override {
        EXPECT_EQ(icon, context::Icon::Warning);
        EXPECT_EQ(buttons, context::Buttons::Ok);
        texts.push_back(text);
        captions.push_back(caption);
        return context::Answer::Ok;
    }
    context::Answer messageDialog(int tag) override {
        if (tag == 1) ++setupQuestions;
        return context::Answer::Ok;
    }
    void dispatch() override { ++dispatches; }
};

// The context stores only a pointer to ui, so ui has to outlive the context; program 0 is opened
// so main() and readProgram into index 0 have a program to work on.
std::unique_ptr<context::AppContext> freshContext(context::UiPort& ui) {
    auto ctx = std::make_unique<context::AppContext>();
    ctx->ui = &ui;
    ctx->store.openProgram(0);
    return ctx;
}

// ASSERT_TRUE in this void helper stops only the helper, so a refused append leaves no row and the
// caller goes on.
void addRow(Program& p, int sno, int cno, int v1 = 0, int v2 = 0, int v3 = 0,
            const std::string& cmt = {}) {
    ASSERT_TRUE(appendRow(p, sno, cno));
    FLOWTILE& r = p.items.back();
    r.val1 = v1;
    r.val2 = v2;
    r.val3 = v3;
    r.cmt = cmt;
}

std::vector<int> depths(const Program& p) {
    std::vector<int> d;
    for (const auto& r : p.items) d.push_back(r.indent);
    return d;
}

// A PIC file with a standard set-up line and the given row lines.
std::string picFile(
    const std::vector<std::string>& rowLines, const std::string& title = "Title:Main - [ t ] x",
    const std::string& setup = "[0000]:sno:08,cno:07,val:111111-110000-000000,cmt:") {
    std::string s = title + "\r\nCN01:Ball\r\n" + setup + "\r\n";
    for (const auto& l : rowLines) s += l + "\r\n";
    return s;
}

class ProgramFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ctx = freshContext(ui);
        ctx->userFolder = dir.path();
    }
    Program& main() { return ctx->store.at(0); }

    // Members are destroyed in reverse order, so ctx goes before the ui it points to, and both
    // before the temporary folder.
    TempFolder dir;
    ScriptedUi ui;
    std::unique_ptr<context::AppContext> ctx;
};

TEST_F(ProgramFileTest, RoundTripKeepsRowsValuesAndComments) {
    Program& p = main();
    // The rows mix an If with its sensor values, negative values, an Else, a comment with a tab
    // and one with Shift-JIS bytes, and a comment with trailing spaces, so the round trip has to
    // keep each of these as it is.
    addRow(p, If, cell::Sensor, 50, 20, 100000, "bumped");
    addRow(p, Bwd, Bwd, -50, -50, 0, "back off\tnow");
    addRow(p, Else, cell::None);
    addRow(p, Fwd3ch, Fwd3ch, 5003, -5002, -100, "\x83\x65\x83\x58\x83\x67");  // Shift-JIS
    addRow(p, BlockEnd, cell::EndIf);
    addRow(p, Code, Code, 0, 0, 0, "x = 1;  ");
    ctx->io.name[0] = "Left eye";
    ctx->io.setupComment = "my robot";
    ctx->io.encodeSetup();
    const std::string file = dir / "Robot.Fwt";
    // A successful save records the file path as the status text and builds the caption from the
    // file's base name.
    ASSERT_TRUE(writeProgram(*ctx, 0, file));
    EXPECT_EQ(p.statusText, file);
    EXPECT_EQ(p.caption, "Main - [ Robot ]");

    const std::string bytes = readBytes(file);
    EXPECT_EQ(bytes.rfind("Title:Main - [ Robot ] Flowtile for Vantor  [ Ver.1.1.5 ]\r\n", 0), 0u);
    // Negative values are written zero-padded to six characters with the sign first, so -50
    // becomes -00050, and a tab in a comment is written as it is.
    EXPECT_NE(bytes.find("\r\n[0002]:sno:22,cno:22,val:-00050--00050-000000,cmt:back off\tnow\r\n"),
              std::string::npos);
    // Every line ends in CRLF, so no bare blank line appears anywhere.
    EXPECT_EQ(bytes.find("\n\n"), std::string::npos);

    ScriptedUi ui2;
    // Reading into a second, fresh context shows the file alone carries the rows, names, set-up
    // comment and set-up values.
    auto other = freshContext(ui2);
    ASSERT_TRUE(readProgram(*other, 0, file));
    const Program& q = other->store.at(0);
    ASSERT_EQ(q.count(), p.count());
    for (int r = 0; r < p.count(); ++r) {
        const FLOWTILE& a = p.items[static_cast<size_t>(r)];
        const FLOWTILE& b = q.items[static_cast<size_t>(r)];
        SCOPED_TRACE(r);
        EXPECT_EQ(b.sno, a.sno);
        EXPECT_EQ(b.cno, a.cno);
        EXPECT_EQ(b.indent, a.indent);
        // Values and comments of icon-only rows are not kept on reading, so only the other rows
        // are compared field by field.
        if (!isIconOnly(a.sno)) {
            EXPECT_EQ(b.val1, a.val1);
            EXPECT_EQ(b.val2, a.val2);
            EXPECT_EQ(b.val3, a.val3);
            EXPECT_EQ(b.cmt, a.cmt);
        }
    }
    EXPECT_EQ(depths(q), (std::vector<int>{0, 1, 0, 1, 0, 0}));
    EXPECT_EQ(other->io.name[0], "Left eye");
    EXPECT_EQ(other->io.setupComment, "my robot");
    EXPECT_EQ(other->io.setupValues, ctx->io.setupValues);
    EXPECT_FALSE(q.modified);
    EXPECT_EQ(q.statusText, file);
    EXPECT_EQ(q.caption, "Main - [ Robot ]");
    EXPECT_TRUE(ui2.texts.empty());
}

TEST_F(ProgramFileTest, SampleProgramReadsAndWritesBackByteForByte) {
    const std::string sample = std::string(FLOWTILE_SOURCE_DIR) + "/data/User/Sample.Fwt";
    // The shipped sample has 17 rows on an ARM board with 20 connectors; writing it back must give
    // the very same bytes, so any change in the writer's layout shows here.
    ASSERT_TRUE(readProgram(*ctx, 0, sample));
    const Program& p = main();
    EXPECT_EQ(p.count(), 17);
    EXPECT_TRUE(ctx->io.boardArm);
    EXPECT_EQ(ctx->io.connectorCount, 20);
    EXPECT_EQ(depths(p), (std::vector<int>{0, 0, 0, 1, 2, 2, 2, 3, 3, 2, 2, 1, 2, 2, 1, 1, 0}));
    const std::string copy = dir / "Sample.Fwt";
    ASSERT_TRUE(writeProgram(*ctx, 0, copy));
    EXPECT_EQ(readBytes(copy), readBytes(sample));
}

TEST_F(ProgramFileTest, EmptyProgramWritesOnlyTheHeader) {
    const std::string file = dir / "Empty.Fwt";
    ASSERT_TRUE(writeProgram(*ctx, 0, file));
    const auto lines = support::splitLines(readBytes(file));
    ASSERT_EQ(lines.size(), 24u);  // title, ARMuse, 20 names, ARM_CN, set-up line
    EXPECT_EQ(lines.back().rfind("[0000]:sno:08,cno:07,val:111111-110000-", 0), 0u);

    // The row added after the save is not in the file, so reading the empty file must replace it,
    // leaving no rows.
    addRow(main(), Fwd, Fwd, 10, 10);
    ASSERT_TRUE(readProgram(*ctx, 0, file));
    EXPECT_EQ(main().count(), 0);
}

struct HeaderCase {
    bool arm;
    int nameLines;
    bool armLines;
};

class BoardHeaderTest : public ProgramFileTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(BoardHeaderTest, WritesAndReadsTheBoardsConnectors) {
    const HeaderCase c = GetParam();
    // The same names and a role on CN13 are written for both boards; only the ARM board writes the
    // ARMuse and ARM_CN lines and the names of CN11 to CN20.
    ctx->io.setBoard(c.arm);
    for (int i = 0; i < 20; ++i) ctx->io.name[static_cast<size_t>(i)] = "N" + std::to_string(i + 1);
    ctx->io.role[12] = RoleOutput;  // CN13
    ctx->io.encodeSetup();
    const std::string file = dir / "Board.Fwt";
    ASSERT_TRUE(writeProgram(*ctx, 0, file));
    const std::string bytes = readBytes(file);
    EXPECT_EQ(bytes.find("\r\nARMuse\r\n") != std::string::npos, c.armLines);
    EXPECT_EQ(bytes.find("\r\nARM_CN:110111-111100\r\n") != std::string::npos, c.armLines);
    EXPECT_EQ(bytes.find("\r\nCN10:N10\r\n") != std::string::npos, true);
    EXPECT_EQ(bytes.find("\r\nCN11:N11\r\n") != std::string::npos, c.nameLines == 20);

    ScriptedUi ui2;
    auto other = freshContext(ui2);
    // The reader starts on the other board with blank names, so the board, connector count and
    // names must all come from the file.
    other->io.setBoard(!c.arm);
    other->io.name.fill("");
    ASSERT_TRUE(readProgram(*other, 0, file));
    EXPECT_EQ(other->io.boardArm, c.arm);
    EXPECT_EQ(other->io.connectorCount, c.nameLines);
    EXPECT_EQ(other->io.name[9], "N10");
    EXPECT_EQ(other->io.name[19], c.arm ? "N20" : "");
    EXPECT_EQ(other->io.armCnA(), c.arm ? 110111 : 0);
    // On a PIC board CN13 is not in the file, so its role reads as RoleInput.
    EXPECT_EQ(other->io.role[12], c.arm ? RoleOutput : RoleInput);
}

INSTANTIATE_TEST_SUITE_P(Boards, BoardHeaderTest,
                         ::testing::Values(HeaderCase{true, 20, true},
                                           HeaderCase{false, 10, false}));

TEST_F(ProgramFileTest, NamesOfConnectorsAboveTheBoardsCountAreIgnored) {
    // Without "ARMuse" before them, CN11-CN20 belong to no connector.
    const std::string file = dir / "Pic.Fwt";
    // CN11 comes before ARMuse and is dropped; CN02 is in the PIC range; CN12 comes after ARMuse
    // and is kept.
    writeBytes(file, "Title:x\r\nCN11:Far\r\nCN02:Near\r\nARMuse\r\nCN12:Late\r\n");
    ctx->io.name.fill("");
    ASSERT_TRUE(readProgram(*ctx, 0, file));
    EXPECT_EQ(ctx->io.name[10], "");
    EXPECT_EQ(ctx->io.name[1], "Near");
    EXPECT_EQ(ctx->io.name[11], "Late");
}

TEST_F(ProgramFileTest, OldLayoutAndOldSetupLine) {
    const std::string file = dir / "Old.Fwt";
    writeBytes(file,
               picFile({"[0001]:sno:21,cno:21,val:000050-000050,cmt:go",
                        "[0002]:sno:22,cno:22,val:-00030--00030,cmt:",
                        "[0003]:sno:29,cno:29,val:001000-000000"},
                       "Title:Main - [ t ] x", "[0001]:sno:08,cno:07,val:111111-110000,cmt:old"));
    ASSERT_TRUE(readProgram(*ctx, 0, file));
    const Program& p = main();
    ASSERT_EQ(p.count(), 3);
    EXPECT_EQ(p.items[0], (FLOWTILE{Fwd, 0, Fwd, 50, 50, 0, "go"}));
    EXPECT_EQ(p.items[1], (FLOWTILE{Bwd, 0, Bwd, -30, -30, 0, ""}));
    EXPECT_EQ(p.items[2], (FLOWTILE{Wait, 0, Wait, 1000, 0, 0, ""}));
    EXPECT_EQ(ctx->io.setupComment, "old");
    // The existing comment notes the read marks the program modified; a file in the current layout
    // opened through openIntoMain leaves it unmodified.
    EXPECT_TRUE(p.modified);  // saved again in the current layout

    writeBytes(file, picFile({"[0001]:sno:21,cno:21,val:000050-000050-000000,cmt:go"}));
    ASSERT_TRUE(app::openIntoMain(*ctx, file));
    EXPECT_FALSE(main().modified);
}

TEST_F(ProgramFileTest, IconOnlyRowsIgnoreTheirValuesAndBlockEndsKeepTheirKind) {
    const std::string file = dir / "Kinds.Fwt";
    // sno 04 is a While, which puts the next row at indent 1; the Continue row has values and a
    // comment in the file, but it is icon-only and reads back with cell kind None, zero values and
    // no comment.
    writeBytes(file, picFile({"[0001]:sno:04,cno:01,val:000000-000000-000000,cmt:loop",
                              "[0002]:sno:06,cno:09,val:000001-000002-000003,cmt:x",
                              "[0003]:sno:00,cno:03,val:000001-000002-000003,cmt:y"}));
    ASSERT_TRUE(readProgram(*ctx, 0, file));
    const Program& p = main();
    ASSERT_EQ(p.count(), 3);
    EXPECT_EQ(p.items[1], (FLOWTILE{Continue, 1, cell::None, 0, 0, 0, ""}));
    // sno 00 reads as a BlockEnd, and its cno 3 is kept as cell::EndWhile with zero values.
    EXPECT_EQ(p.items[2], (FLOWTILE{BlockEnd, 0, cell::EndWhile, 0, 0, 0, ""}));
}

struct WarningCase {
    const char* title;
    int message;  // 0: no box
};

class ProductWarningTest : public ProgramFileTest,
                           public ::testing::WithParamInterface<WarningCase> {};

TEST_P(ProductWarningTest, ShowsTheTitlesWarningOnceAndReadsOn) {
    // Messages 138 to 140 get the texts W138 to W140, so the box shown names the message the title
    // chose.
    for (int n : {138, 139, 140})
        ctx->lang.LangMsg[0][static_cast<size_t>(n)] = "W" + std::to_string(n);
    const std::string file = dir / "Product.Fwt";
    writeBytes(file,
               picFile({"[0001]:sno:21,cno:21,val:000050-000050-000000,cmt:"}, GetParam().title));
    ASSERT_TRUE(readProgram(*ctx, 0, file));
    EXPECT_EQ(main().count(), 1);
    // Titles naming both products, KS5X alone or Vantor raise no box; KS5-UP, KS5 RV4 and RV4 each
    // raise their own message, in every case once, and the row is still read.
    if (GetParam().message == 0) {
        EXPECT_TRUE(ui.texts.empty());
    } else {
        EXPECT_EQ(ui.texts, std::vector<std::string>{"W" + std::to_string(GetParam().message)});
        EXPECT_EQ(ui.captions, std::vector<std::string>{"Warning"});
    }
}

INSTANTIATE_TEST_SUITE_P(Titles, ProductWarningTest,
                         ::testing::Values(WarningCase{"Title:Main - [ a ] Flowtile for KS5X", 0},
                                           WarningCase{"Title:Main - [ a ] for KS5-UP and KS5X", 0},
                                           WarningCase{"Title:Main - [ a ] for KS5-UP", 138},
                                           WarningCase{"Title:Main - [ a ] for KS5 RV4", 139},
                                           WarningCase{"Title:Main - [ a ] for RV4", 140},
                                           WarningCase{"Title:Main - [ a ] Flowtile for Vantor",
                                                       0}));

TEST_F(ProgramFileTest, EmptyWarningTextShowsNoBox) {
    const std::string file = dir / "Product.Fwt";
    // The title names RV4, which picks message 140, but its text was never set, so it is empty and
    // no box is shown.
    writeBytes(file, picFile({}, "Title:Main - [ a ] RV4"));
    ASSERT_TRUE(readProgram(*ctx, 0, file));
    EXPECT_TRUE(ui.texts.empty());
}

struct LimitCase {
    bool arm;
    int rowsRead;
};

class LineLimitTest : public ProgramFileTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(LineLimitTest, ReadsAtMostAThousandLinesAfterTheTitle) {
    ctx->io.setBoard(GetParam().arm);
    // The program holds kMaxRows Wait rows, each with its index as val1, so the last row read
    // shows how far the read got.
    for (int i = 0; i < kMaxRows; ++i) addRow(main(), Wait, Wait, i);
    const std::string file = dir / "Long.Fwt";
    ASSERT_TRUE(writeProgram(*ctx, 0, file));
    ASSERT_TRUE(readProgram(*ctx, 0, file));
    // At most a thousand lines are read after the title; ARM spends 23 on ARMuse, 20 names, ARM_CN
    // and the set-up line, leaving 977 rows, and PIC spends 11 (10 names and set-up), leaving 989.
    ASSERT_EQ(main().count(), GetParam().rowsRead);
    EXPECT_EQ(main().items.back().val1, GetParam().rowsRead - 1);
    // The event pump runs during a long read, but not once per row.
    EXPECT_GT(ui.dispatches, 0);
    EXPECT_LT(ui.dispatches, GetParam().rowsRead / 10);
}

INSTANTIATE_TEST_SUITE_P(Boards, LineLimitTest,
                         ::testing::Values(LimitCase{true, 977}, LimitCase{false, 989}));

struct BadCase {
    const char* what;
    std::string line;  // becomes line 5 of the file
    const char* reason;
};

class BadFileTest : public ProgramFileTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadFileTest, LeavesTheProgramUnchangedAndNamesTheLine) {
    // A loaded program and configuration that a failed read must not touch.
    const std::string sample = std::string(FLOWTILE_SOURCE_DIR) + "/data/User/Sample.Fwt";
    // The sample is loaded and marked modified first, so the checks below can show that a failed
    // read kept every one of these as it was.
    ASSERT_TRUE(readProgram(*ctx, 0, sample));
    ctx->store.setModified(0, true);
    const Program before = main();
    const model::IoConfig ioBefore = ctx->io;
    const context::PaletteState paletteBefore = ctx->palette;
    ctx->lang.LangMsg[0][140] = "W140";

    const std::string file = dir / "Bad.Fwt";
    writeBytes(file,
               picFile({"[0001]:sno:21,cno:21,val:000050-000050-000000,cmt:ok", GetParam().line,
                        "[0003]:sno:21,cno:21,val:000050-000050-000000,cmt:ok"},
                       "Title:Main - [ Bad ] x RV4"));
    EXPECT_FALSE(readProgram(*ctx, 0, file));
    const Program& p = main();
    // The status names the file, the line number and the reason, which is the first field found
    // wrong on that line.
    EXPECT_EQ(p.statusText, "Can't Open ... " + file + " (line 5): " + GetParam().reason);
    EXPECT_EQ(p.items, before.items);
    EXPECT_EQ(p.captions, before.captions);
    EXPECT_EQ(p.caption, before.caption);
    EXPECT_EQ(p.filePath, before.filePath);
    EXPECT_TRUE(p.modified);
    EXPECT_EQ(ctx->io.boardArm, ioBefore.boardArm);
    EXPECT_EQ(ctx->io.name, ioBefore.name);
    EXPECT_EQ(ctx->io.setupValues, ioBefore.setupValues);
    EXPECT_EQ(ctx->palette.setupOption, paletteBefore.setupOption);
    EXPECT_TRUE(ui.texts.empty());  // not even the title's warning
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BadFileTest,
    ::testing::Values(
        BadCase{"sno", "[0002]:sno:2x,cno:21,val:000050-000050-000000,cmt:", "sno is not a number"},
        BadCase{"val1",
                "[0002]:sno:21,cno:21,val:0000a0-000050-000000,cmt:", "val1 is not a number"},
        BadCase{"val3",
                "[0002]:sno:21,cno:21,val:000050-000050-00 050,cmt:", "val3 is not a number"},
        BadCase{"cut short", "[0002]:sno:21", "cno is not a number"},
        BadCase{"lone sign", "[0002]:sno:21,cno:21,val:-", "val1 is not a number"},
        BadCase{"ARM_CN", "ARM_CN:11x111-111100", "an ARM_CN value is not a number"},
        BadCase{"connector number", "CNab:name", "the connector number is not a number"},
        BadCase{"too long",
                "[0002]:sno:21,cno:21,val:000050-000050-000000,cmt:" + std::string(462, 'x'),
                "the line is longer than 511 bytes"},
        BadCase{"NUL byte",
                std::string("[0002]:sno:21,cno:21,val:000050-000050-000000,cmt:a") +
                    std::string(1, '\0') + "b",
                "the line holds control bytes"},
        BadCase{"escape byte", "[0002]:sno:21,cno:21,val:000050-000050-000000,cmt:\x1b[2J",
                "the line holds control bytes"}),
    [](const ::testing::TestParamInfo<BadCase>& info) {
        // gtest names may hold only letters, digits and underscores, so every other character of
        // the case name becomes an underscore.
        std::string name;
        for (const char* c = info.param.what; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST_F(ProgramFileTest, LongestAcceptedLineAndBinaryTitle) {
    const std::string file = dir / "Edge.Fwt";
    // With the 50-byte row prefix, this comment makes a line exactly kMaxFileLineBytes long, the
    // longest the reader accepts.
    const std::string cmt(kMaxFileLineBytes - 50, 'c');
    writeBytes(file, picFile({"[0001]:sno:21,cno:21,val:000050-000050-000000,cmt:" + cmt}));
    ASSERT_TRUE(readProgram(*ctx, 0, file));
    EXPECT_EQ(main().items.at(0).cmt, cmt);

    writeBytes(file, std::string("Title:\0\0\0", 9) + "\r\n");
    EXPECT_FALSE(readProgram(*ctx, 0, file));
    EXPECT_EQ(main().statusText,
              "Can't Open ... " + file + " (line 1): the line holds control bytes");
    EXPECT_EQ(main().count(), 1);
}

TEST_F(ProgramFileTest, LinesPastTheLimitAreNotChecked) {
    std::vector<std::string> rows;
    for (int i = 0; i < 998; ++i)
        rows.push_back("[0001]:sno:29,cno:29,val:000100-000000-000000,cmt:");
    rows.push_back(std::string("garbage\0\x01", 9) + std::string(600, 'z'));
    const std::string file = dir / "Tail.Fwt";
    writeBytes(file, picFile(rows));
    ASSERT_TRUE(readProgram(*ctx, 0, file));
    EXPECT_EQ(main().count(), 998);
}

TEST_F(ProgramFileTest, MissingFileLeavesTheProgramUnchanged) {
    addRow(main(), Fwd, Fwd, 10, 10);
    const std::string file = dir / "Missing.Fwt";
    // A missing file and a folder each have their own reason, and neither changes the one row
    // already there.
    EXPECT_FALSE(readProgram(*ctx, 0, file));
    EXPECT_EQ(main().statusText, "Can't Open ... " + file + ": no such file");
    EXPECT_EQ(main().count(), 1);
    ::mkdir((dir / "Folder.Fwt").c_str(), 0755);
    EXPECT_FALSE(readProgram(*ctx, 0, dir / "Folder.Fwt"));
    EXPECT_EQ(main().statusText, "Can't Open ... " + (dir / "Folder.Fwt") + ": it is a folder");
    EXPECT_EQ(main().count(), 1);
}

TEST_F(ProgramFileTest, TheTitleLineNamesTheRobotChosen) {
    addRow(main(), Fwd, Fwd, 10, 10);
    // The application title goes into the file's first line after the caption, and a file with
    // that title still reads back.
    ctx->applicationTitle = "Flowtile for Pelta";
    const std::string file = dir / "Pelta.Fwt";
    ASSERT_TRUE(writeProgram(*ctx, 0, file));
    const std::string first = readBytes(file).substr(0, readBytes(file).find('\r'));
    EXPECT_NE(first.find(" Flowtile for Pelta  [ Ver."), std::string::npos) << first;
    ASSERT_TRUE(readProgram(*ctx, 0, file));
    EXPECT_EQ(main().count(), 1);
}

TEST_F(ProgramFileTest, FailedSaveKeepsTheOldFile) {
    addRow(main(), Fwd, Fwd, 10, 10);
    const std::string file = dir / "Keep.Fwt";
    ASSERT_TRUE(writeProgram(*ctx, 0, file));
    const std::string old = readBytes(file);
    addRow(main(), Bwd, Bwd, -10, -10);

    // Into a folder that does not exist.
    const std::string nowhere = dir / "missing/Keep.Fwt";
    // Saving into a folder that does not exist reports the system's error text, keeps the old file
    // path and creates nothing.
    EXPECT_FALSE(writeProgram(*ctx, 0, nowhere));
    EXPECT_EQ(main().statusText, "Can't Save ... " + nowhere + ": No such file or directory");
    EXPECT_EQ(main().filePath, file);
    EXPECT_FALSE(support::fileExists(nowhere));

    // Onto a read-only file: saving fails, opening still works.
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    EXPECT_FALSE(writeProgram(*ctx, 0, file));
    EXPECT_EQ(main().statusText, "Can't Save ... " + file + ": the file is read-only");
    EXPECT_EQ(readBytes(file), old);
    ASSERT_TRUE(readProgram(*ctx, 0, file));
    EXPECT_EQ(main().count(), 1);
    EXPECT_EQ(main().statusText, file);
}

TEST_F(ProgramFileTest, SaveRefusesLinesTheReaderWouldRefuse) {
    const std::string file = dir / "Long.Fwt";
    addRow(main(), Fwd, Fwd, 10, 10, 0, std::string(kMaxFileLineBytes - 50, 'c'));
    ASSERT_TRUE(writeProgram(*ctx, 0, file));
    const std::string old = readBytes(file);
    addRow(main(), Code, Code, 0, 0, 0, "a();\nb();");
    EXPECT_FALSE(writeProgram(*ctx, 0, file));
    EXPECT_EQ(main().statusText,
              "Can't Save ... " + file + " (line 26): row 2: the comment holds control bytes");
    // kMaxFileLineBytes - 49 bytes is one over the longest comment a row can hold, so this save is
    // refused too and the file keeps its old bytes.
    main().items.back().cmt = std::string(kMaxFileLineBytes - 49, 'c');
    EXPECT_FALSE(writeProgram(*ctx, 0, file));
    EXPECT_EQ(readBytes(file), old);
}

TEST_F(ProgramFileTest, BareNamesAreCompletedInsideTheUserFolderOnly) {
    writeBytes(dir / "Arm.Fwt", picFile({"[0001]:sno:10,cno:10,val:000000-000000-000000,cmt:"}));
    // A bare name is completed to Arm.Fwt in the user folder; the status keeps the name as given
    // and the caption names sub-program slot 3.
    ASSERT_TRUE(readProgram(*ctx, 3, "Arm"));
    EXPECT_EQ(ctx->store.at(3).count(), 1);
    EXPECT_EQ(ctx->store.at(3).statusText, "Arm");
    EXPECT_EQ(ctx->store.at(3).caption, "Sub-3 [ Arm ]");

    // A file one folder up that a call row must not reach.
    ::mkdir((dir / "User").c_str(), 0755);
    ctx->userFolder = dir / "User/";
    // Names that climb out of the user folder, go into a subfolder, are absolute or mix separators
    // are all refused, and the sub-program read before keeps its single row.
    for (const std::string name : {"../Arm", "sub/Arm", "/etc/passwd", "..\\Arm/.."}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(readProgram(*ctx, 3, name));
        EXPECT_EQ(ctx->store.at(3).statusText.rfind("Can't Open ... " + name + ": ", 0), 0u);
        EXPECT_EQ(ctx->store.at(3).count(), 1);
    }
}

struct SetupCase {
    const char* what;
    std::string setupLine;
    int setupDef;
    std::vector<std::string> rows;
    bool setupButton;
};

class SetupButtonTest : public ProgramFileTest, public ::testing::WithParamInterface<SetupCase> {};

TEST_P(SetupButtonTest, FollowsTheSetupLineAndTheCommandsUsed) {
    const SetupCase& c = GetParam();
    // setupOption starts opposite to the expected result, so a pass shows the read set it and did
    // not just leave it.
    ctx->settings.setupPolicy = c.setupDef;
    ctx->palette.setupOption = !c.setupButton;
    const std::string file = dir / "Setup.Fwt";
    writeBytes(file, picFile(c.rows, "Title:x", c.setupLine));
    ASSERT_TRUE(readProgram(*ctx, 0, file));
    EXPECT_EQ(ctx->palette.setupOption, c.setupButton);
}

const std::string kStandard = "[0000]:sno:08,cno:07,val:111111-110000-000000,cmt:";
const std::string kCustom = "[0000]:sno:08,cno:07,val:011111-110000-000000,cmt:";

INSTANTIATE_TEST_SUITE_P(
    Cases, SetupButtonTest,
    ::testing::Values(SetupCase{"custom", kCustom, 1, {}, true},
                      SetupCase{"standard_policy1", kStandard, 1, {}, false},
                      SetupCase{"standard_policy0", kStandard, 0, {}, false},
                      SetupCase{"servo_row",
                                kStandard,
                                1,
                                {"[0001]:sno:39,cno:39,val:030050-000000-000000,cmt:"},
                                true},
                      SetupCase{"output_condition",
                                kStandard,
                                1,
                                {"[0001]:sno:01,cno:40,val:000002-000001-000000,cmt:",
                                 "[0002]:sno:00,cno:02,val:000000-000000-000000,cmt:"},
                                true}),
    [](const ::testing::TestParamInfo<SetupCase>& info) { return std::string(info.param.what); });

TEST_F(ProgramFileTest, SetupLineIsDecodedIntoTheConfiguration) {
    const std::string file = dir / "Setup.Fwt";
    writeBytes(file,
               "Title:x\r\nARMuse\r\nARM_CN:111111-401100\r\n"
               "[0000]:sno:08,cno:08,val:011111-110012-010025,cmt:rig\r\n");
    // The ARM header lets the set-up line's cell kind 8 decode the sub-board id, advanced mode,
    // CN17's role and the option flags; the set-up comment comes from the cmt field.
    ASSERT_TRUE(readProgram(*ctx, 0, file));
    const IoConfig& io = ctx->io;
    EXPECT_EQ(io.setupCellKind, 8);
    EXPECT_TRUE(io.subBoardMode);
    EXPECT_EQ(io.subBoardId, 2);
    EXPECT_TRUE(io.advanced);
    EXPECT_EQ(io.role[0], RoleOutput);
    EXPECT_EQ(io.role[16], RoleServo);  // CN17
    EXPECT_TRUE(io.useDir && io.useLcd && io.useHmc && io.usePixy);
    EXPECT_TRUE(io.hasOutput);
    EXPECT_EQ(io.setupComment, "rig");
    EXPECT_TRUE(ctx->palette.setupOption);

    // A sub-program's file does not change the configuration's roles.
    ctx->io.role[0] = RoleInput;
    // Reading the same file into sub-program 1 leaves the roles as they are, so the role set back
    // to input on CN1 stays.
    ctx->store.openProgram(1);
    ASSERT_TRUE(readProgram(*ctx, 1, file));
    EXPECT_EQ(ctx->io.role[0], RoleInput);
}

struct FlagCase {
    const char* what;
    ProductProfile profile;
    const char* row;
    bool mcb, advanced, servo, output, lcd;
};

class OptionFlagTest : public ProgramFileTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(OptionFlagTest, CommandsInUseTurnOnTheirOptions) {
    const FlagCase& c = GetParam();
    ctx->profile = c.profile;
    const std::string file = dir / "Flags.Fwt";
    std::vector<std::string> rows;
    // An empty row string means no row lines at all, giving the none case where each flag stays
    // off.
    if (*c.row) rows.emplace_back(c.row);
    writeBytes(file, picFile(rows));
    ASSERT_TRUE(readProgram(*ctx, 0, file));
    const IoConfig& io = ctx->io;
    EXPECT_EQ(io.use6chMcb, c.mcb);
    EXPECT_EQ(io.advanced, c.advanced);
    EXPECT_EQ(io.hasServo, c.servo);
    EXPECT_EQ(io.hasOutput, c.output);
    EXPECT_EQ(io.useLcd, c.lcd);
}

// Each command turns on its own options: PWM the 6-channel motor board and advanced mode, a
// sub-program call or Code advanced mode, Out the output flag, LCD the LCD flag, and on KS5X an
// LCD row turns on advanced mode as well.
INSTANTIATE_TEST_SUITE_P(
    Rows, OptionFlagTest,
    ::testing::Values(
        FlagCase{"none", ProfileVantor, "", false, false, false, false, false},
        FlagCase{"pwm", ProfileVantor, "[0001]:sno:38,cno:38,val:100100-100100-100100,cmt:", true,
                 true, false, false, false},
        FlagCase{"sub_program", ProfileVantor, "[0001]:sno:09,cno:09,val:000001-000000-000000,cmt:",
                 false, true, false, false, false},
        FlagCase{"code", ProfileVantor, "[0001]:sno:33,cno:33,val:000000-000000-000000,cmt:x;",
                 false, true, false, false, false},
        FlagCase{"out", ProfileVantor, "[0001]:sno:40,cno:40,val:000009-000001-000000,cmt:", false,
                 false, false, true, false},
        FlagCase{"lcd_nimbus", ProfileNimbus,
                 "[0001]:sno:41,cno:41,val:000000-000000-000000,cmt:hi", false, false, false, false,
                 true},
        FlagCase{"lcd_ks5x", ProfileKS5X, "[0001]:sno:41,cno:41,val:000000-000000-000000,cmt:hi",
                 false, true, false, false, true}),
    [](const ::testing::TestParamInfo<FlagCase>& info) { return std::string(info.param.what); });

TEST_F(ProgramFileTest, OpenIntoMainResetsTheStoreFirst) {
    const std::string sample = std::string(FLOWTILE_SOURCE_DIR) + "/data/User/Sample.Fwt";
    const std::string file = dir / "Robot.Fwt";
    writeBytes(file, readBytes(sample));
    // Open sub-programs, a clipboard row, a scroll position, the modified flag and another user
    // folder are set up so the checks below show which of them openIntoMain resets.
    ctx->store.openProgram(1);
    ctx->store.openProgram(3);
    addRow(ctx->store.at(3), Fwd, Fwd);
    ctx->store.clipboard.push_back(FLOWTILE{Fwd, 0, Fwd, 1, 1, 0, ""});
    ctx->store.at(0).scrollV = 7;
    ctx->store.setModified(0, true);
    ctx->settings.setupPolicy = 2;
    ctx->userFolder = "/elsewhere/";

    ASSERT_TRUE(app::openIntoMain(*ctx, file));
    EXPECT_EQ(ctx->store.currentProgram, 0);
    EXPECT_FALSE(ctx->store.isOpen(1));
    EXPECT_FALSE(ctx->store.isOpen(3));
    EXPECT_TRUE(ctx->store.clipboard.empty());
    EXPECT_EQ(main().scrollV, 0);
    EXPECT_FALSE(main().modified);
    EXPECT_EQ(main().count(), 17);
    // Set-up policy 2 makes openIntoMain ask the set-up question once, and the user folder becomes
    // the opened file's folder.
    EXPECT_EQ(ui.setupQuestions, 1);
    EXPECT_EQ(ctx->userFolder, dir.path());

    // A failed open keeps the user folder from the last open and reports the reason in the status.
    EXPECT_FALSE(app::openIntoMain(*ctx, dir / "Missing.Fwt"));
    EXPECT_EQ(ctx->userFolder, dir.path());
    EXPECT_EQ(main().statusText, "Can't Open ... " + (dir / "Missing.Fwt") + ": no such file");
}

// ---- what the writer refuses and what the reader accepts -------------------------

struct UnfitCase {
    const char* what;
    int sno, cno, v1, v2, v3;
    std::string cmt;
    const char* reason;
};

class UnfitRowTest : public ProgramFileTest, public ::testing::WithParamInterface<UnfitCase> {};

TEST_P(UnfitRowTest, SaveRefusesARowThatWouldReadBackDifferentNamingTheRow) {
    const UnfitCase& c = GetParam();
    const std::string file = dir / "Unfit.Fwt";
    // A good first save gives the file whose bytes must survive the refused save of the added row.
    addRow(main(), Fwd, Fwd, 10, 10);
    ASSERT_TRUE(writeProgram(*ctx, 0, file));
    const std::string old = readBytes(file);
    addRow(main(), c.sno, c.cno, c.v1, c.v2, c.v3, c.cmt);
    EXPECT_FALSE(writeProgram(*ctx, 0, file));
    // ARM board: the set-up line is line 24, row 2 is line 26.
    EXPECT_EQ(main().statusText, "Can't Save ... " + file + " (line 26): row 2: " + c.reason);
    // The refusal is also shown in one warning box holding the same text as the status.
    ASSERT_EQ(ui.texts.size(), 1u);
    EXPECT_EQ(ui.texts[0], main().statusText);
    EXPECT_EQ(readBytes(file), old);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, UnfitRowTest,
    ::testing::Values(
        UnfitCase{"wide_constant", Var, cell::VarConst, 10000, 1234567, 0, "note",
                  "val2 1234567 does not fit its six-character field (-99999 to 999999)"},
        UnfitCase{"negative_six_digits", Var, cell::VarConst, 10000, -100000, 0, "",
                  "val2 -100000 does not fit its six-character field (-99999 to 999999)"},
        UnfitCase{"val1", Fwd, Fwd, 1000000, 0, 0, "",
                  "val1 1000000 does not fit its six-character field (-99999 to 999999)"},
        UnfitCase{"val3", Fwd, Fwd, 0, 0, -123456, "",
                  "val3 -123456 does not fit its six-character field (-99999 to 999999)"},
        UnfitCase{"sno", 100, Fwd, 0, 0, 0, "", "sno 100 does not fit its field"},
        UnfitCase{"cno", Fwd, -10, 0, 0, 0, "", "cno -10 does not fit its field"},
        UnfitCase{"long_comment", Fwd, Fwd, 0, 0, 0, std::string(462, 'c'),
                  "the comment is 462 bytes long, a row holds 461"}),
    [](const ::testing::TestParamInfo<UnfitCase>& info) { return std::string(info.param.what); });

TEST_F(ProgramFileTest, ValuesAtTheEdgesOfTheirFieldsReadBackAsWritten) {
    // The first two rows use values at both ends of the six-character range and a comment of
    // exactly 461 bytes; sno and cno 99 still fit their two-digit fields.
    addRow(main(), Var, cell::VarConst, 10000, -99999, 999999, std::string(461, 'c'));
    addRow(main(), Var, cell::VarConst, -99999, 999999, 0, "\x83\x65");
    addRow(main(), 99, 99, 0, 0, 0);
    const std::string file = dir / "Edges.Fwt";
    ASSERT_TRUE(writeProgram(*ctx, 0, file));
    ScriptedUi ui2;
    auto other = freshContext(ui2);
    ASSERT_TRUE(readProgram(*other, 0, file));
    ASSERT_EQ(other->store.at(0).count(), 3);
    EXPECT_EQ(other->store.at(0).items[0].val2, -99999);
    EXPECT_EQ(other->store.at(0).items[0].val3, 999999);
    EXPECT_EQ(other->store.at(0).items[0].cmt, std::string(461, 'c'));
    EXPECT_EQ(other->store.at(0).items[1].val1, -99999);
}

TEST_F(ProgramFileTest, AnOlderRowWithALongCommentIsShortenedSoTheFileSavesAgain) {
    // An older-layout comment starts 7 columns earlier: up to 468 bytes fit
    // its line, 461 fit a row line of the current layout.
    const std::string longest(468, 'a');
    // A Shift-JIS character across byte 461 goes whole or not at all.
    const std::string straddling = std::string(460, 'b') + "\x83\x65" + "zz";
    const std::string file = dir / "OldLong.Fwt";
    // The older prefix without the third value is 43 bytes, so a 468-byte comment reaches 511; 461
    // bytes are kept, and the straddling comment loses its whole two-byte character, since 460
    // plus 2 would be 462.
    writeBytes(file, picFile({"[0001]:sno:21,cno:21,val:000050-000050,cmt:" + longest,
                              "[0002]:sno:21,cno:21,val:000050-000050,cmt:short",
                              "[0003]:sno:21,cno:21,val:000050-000050,cmt:" + straddling}));
    ASSERT_TRUE(readProgram(*ctx, 0, file));
    const Program& p = main();
    ASSERT_EQ(p.count(), 3);
    EXPECT_EQ(p.items[0].cmt, std::string(461, 'a'));
    EXPECT_EQ(p.items[1].cmt, "short");
    EXPECT_EQ(p.items[2].cmt, std::string(460, 'b'));
    EXPECT_TRUE(p.modified);
    // One warning names both shortened rows, 1 and 3, and the file, and the program is marked
    // modified so it gets saved in the current layout.
    ASSERT_EQ(ui.texts.size(), 1u);
    EXPECT_NE(ui.texts[0].find("row 1, 3 "), std::string::npos) << ui.texts[0];
    EXPECT_NE(ui.texts[0].find(file), std::string::npos);

    ASSERT_TRUE(writeProgram(*ctx, 0, file));
    ASSERT_TRUE(readProgram(*ctx, 0, file));
    EXPECT_EQ(main().items[0].cmt, std::string(461, 'a'));
    // The saved comments already fit, so reading them again shortens nothing and no second warning
    // appears.
    EXPECT_EQ(ui.texts.size(), 1u);  // nothing shortened the second time
}

struct ControlCase {
    const char* what;
    std::string bytes;
};

class ControlBytesTest : public ProgramFileTest,
                         public ::testing::WithParamInterface<ControlCase> {};

TEST_P(ControlBytesTest, HarmlessControlBytesDoNotStopTheRead) {
    const std::string file = dir / "Ctl.Fwt";
    writeBytes(file, GetParam().bytes);
    // Each file must give the same two rows and the CN01 name, so the listed control bytes change
    // nothing in what is read.
    ASSERT_TRUE(readProgram(*ctx, 0, file)) << main().statusText;
    ASSERT_EQ(main().count(), 2);
    EXPECT_EQ(main().items[0], (FLOWTILE{Fwd, 0, Fwd, 50, 50, 0, "go"}));
    EXPECT_EQ(main().items[1], (FLOWTILE{Wait, 0, Wait, 1000, 0, 0, ""}));
    EXPECT_EQ(ctx->io.name[0], "Ball");
}

const std::string kRow1 = "[0001]:sno:21,cno:21,val:000050-000050-000000,cmt:go";
const std::string kRow2 = "[0002]:sno:29,cno:29,val:001000-000000-000000,cmt:";
const std::string kHead =
    "Title:t\r\nCN01:Ball\r\n[0000]:sno:08,cno:07,val:111111-110000-000000,cmt:\r\n";

INSTANTIATE_TEST_SUITE_P(
    Files, ControlBytesTest,
    ::testing::Values(
        ControlCase{"eof_after_last_line", kHead + kRow1 + "\r\n" + kRow2 + "\r\n\x1a"},
        ControlCase{"eof_on_last_line", kHead + kRow1 + "\r\n" + kRow2 + "\x1a"},
        ControlCase{"eof_line", kHead + kRow1 + "\r\n" + kRow2 + "\r\n\x1a\r\n"},
        ControlCase{"form_feed_line", kHead + kRow1 + "\r\n\f\r\n" + kRow2 + "\r\n"},
        ControlCase{"cr_cr_lf",
                    "Title:t\r\r\nCN01:Ball\r\r\n[0000]:sno:08,cno:07,val:111111-"
                    "110000-000000,cmt:\r\r\n" +
                        kRow1 + "\r\r\n" + kRow2 + "\r\r\n"},
        ControlCase{"lf_only",
                    "Title:t\nCN01:Ball\n[0000]:sno:08,cno:07,val:111111-110000-000000,"
                    "cmt:\n" +
                        kRow1 + "\n" + kRow2}),
    [](const ::testing::TestParamInfo<ControlCase>& info) { return std::string(info.param.what); });

TEST_F(ProgramFileTest, ControlBytesAmidARowStillRefuseTheFile) {
    const std::string file = dir / "Ctl.Fwt";
    writeBytes(file, kHead + kRow1 + "\x1a\r\n" + kRow2 + "\r\n\f");
    EXPECT_FALSE(readProgram(*ctx, 0, file));
    EXPECT_EQ(main().statusText,
              "Can't Open ... " + file + " (line 4): the line holds control bytes");
}

TEST(CompleteProgramName, BareNamesLiveInTheUserFolder) {
    struct Case {
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"Arm", "/u/Arm.Fwt"},
        {"my.robot", "/u/my.robot.Fwt"},  // a dot is no extension
        {"Arm.Fwt", "/u/Arm.Fwt"},
        {"", "/u/.Fwt"},
        {"/abs/Arm.Fwt", "/abs/Arm.Fwt"},  // a path stays as it is
        {"/abs/Arm", ""},
        {"../Arm", ""},
        {"..", ""},
    };
    // The user folder is tried with and without its trailing slash, and each must give the same
    // completion.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only a name without a folder is completed, and only a missing .Fwt is appended; an
        // absolute path with .Fwt is kept, while other paths give an empty string.
        EXPECT_EQ(completeProgramName("/u/", c.name), c.expected);
        EXPECT_EQ(completeProgramName("/u", c.name), c.expected);
    }
}

// ---- how a save treats the file it replaces ---------------------------------------

TEST_F(ProgramFileTest, SaveKeepsTheModeAndWritesThroughALink) {
    addRow(main(), Fwd, Fwd, 10, 10);
    const std::string file = dir / "Private.Fwt";
    ASSERT_TRUE(writeProgram(*ctx, 0, file));
    // After the mode is set to 0600 the next save must keep it, not put the default mode back.
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    addRow(main(), Bwd, Bwd, -10, -10);
    ASSERT_TRUE(writeProgram(*ctx, 0, file));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    // Saved through a link, the link stays and its target changes.
    const std::string link = dir / "Link.Fwt";
    // The relative link points to Private.Fwt in the same folder; saving through it must keep the
    // link and rewrite its target, whose title then names the link's base name.
    ASSERT_EQ(::symlink("Private.Fwt", link.c_str()), 0);
    addRow(main(), Wait, Wait, 1000);
    ASSERT_TRUE(writeProgram(*ctx, 0, link));
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(readBytes(file).find("Title:Main - [ Link ]"), 0u);
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(ProgramFileTest, TemporaryFilesOfAKilledSaveGoAtTheNextSave) {
    const std::string file = dir / "Tmp.Fwt";
    // A process id that is surely gone, and one that runs (this one's parent
    // may not be ours to judge, so take init: never a stale writer).
    const std::string stale = file + ".tmp~999999999";
    const std::string alive = file + ".tmp~1";
    // A temporary file of another program file is never removed, even when its process is gone.
    const std::string other = dir / "Other.Fwt.tmp~999999999";
    writeBytes(stale, "half");
    writeBytes(alive, "busy");
    writeBytes(other, "not ours");
    addRow(main(), Fwd, Fwd, 10, 10);
    ASSERT_TRUE(writeProgram(*ctx, 0, file));
    EXPECT_FALSE(support::fileExists(stale));
    EXPECT_TRUE(support::fileExists(alive));
    EXPECT_TRUE(support::fileExists(other));

    // A save that fails once its temporary file is written (the name is a
    // folder) leaves no temporary file behind.
    ASSERT_EQ(::mkdir((dir / "Dir.Fwt").c_str(), 0755), 0);
    // The save writes its temporary file and then fails, since the target name is a folder; no
    // temporary file with this process's id may be left.
    EXPECT_FALSE(writeProgram(*ctx, 0, dir / "Dir.Fwt"));
    EXPECT_FALSE(support::fileExists(dir / "Dir.Fwt.tmp~" + std::to_string(::getpid())));
}

}  // namespace
