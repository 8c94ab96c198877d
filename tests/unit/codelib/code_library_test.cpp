/*
 * These tests cover the code library end to end. Library text lines are split into type, code,
 * value and comment, then sorted into Function, Define and Variable tabs, each numbered on its
 * own. Which library file is read depends on the board, and a failed load keeps the lists already
 * loaded. Code in the edit box selects an entry by name, and inserting an entry blanks its
 * parameters while keeping their length. The window model stores code with its comment in icon
 * style but writes into the program text in code style. The C templates and the include block are
 * generated per build target.
 */
#include "core/codegen/code_library.h"

#include <gtest/gtest.h>

#include "core/context/app_context.h"
#include "app/temp_folder.h"

using namespace flowtile;
using namespace flowtile::codegen;
using flowtile::testing::TempFolder;
using flowtile::testing::writeBytes;

namespace {

const char* kWaitLine = "void wait_ms(unsigned int ms);\t// wait in milliseconds";

// When kept is false, only the return value of parseLibraryLine is checked and the other fields
// are ignored.
struct Expect {
    const char* line;
    bool kept;
    LibraryTab tab;
    const char* type;
    const char* code;
    const char* value;
    const char* comment;
};

}  // namespace

TEST(LibraryLine, FormatRules) {
    // Lines that are empty, only CR/LF, start with "/" or start with a tab are rejected. A
    // qualifier such as const or volatile pulls the next word into the type. Runs of tabs and
    // spaces between fields act as one separator, as the two-tab TBL case and the padded UINT case
    // show. On a function line the text after the tab becomes the comment with its slashes kept.
    const Expect cases[] = {
        {kWaitLine, true, TabFunc, "void", "wait_ms(unsigned int ms);", "",
         "// wait in milliseconds"},
        {"const unsigned char TBL[4];\t\tfour bytes\r\n", true, TabVar, "const unsigned",
         "char TBL[4];", "four bytes", ""},
        {"volatile int gCount;\t0\ttimer ticks\r\n", true, TabVar, "volatile int", "gCount;", "0",
         "timer ticks"},
        {"#define ABS(x)\t((x)<0?-(x):(x))\tabsolute\n", true, TabDef, "#define", "ABS(x)",
         "((x)<0?-(x):(x))", "absolute"},
        {"UINT  gV[16];  \t  \t0   \t   variables  ", true, TabVar, "UINT", "gV[16];", "0",
         "variables"},
        {"void motor(int l, int r);", true, TabFunc, "void", "motor(int l, int r);", "", ""},
        {"int lone", true, TabVar, "int", "lone", "", ""},
        {"// a comment line", false, TabFunc, "", "", "", ""},
        {"/ also skipped", false, TabFunc, "", "", "", ""},
        {"", false, TabFunc, "", "", "", ""},
        {"\r\n", false, TabFunc, "", "", "", ""},
        {"\tvoid tabbed(void);", false, TabFunc, "", "", "", ""},
    };
    for (const auto& c : cases) {
        LibraryEntry e;
        ASSERT_EQ(parseLibraryLine(c.line, e), c.kept) << c.line;
        // Rejected lines leave the entry unchecked, because nothing from them may reach a list.
        if (!c.kept) continue;
        EXPECT_EQ(e.type, c.type) << c.line;
        EXPECT_EQ(e.code, c.code) << c.line;
        EXPECT_EQ(e.value, c.value) << c.line;
        EXPECT_EQ(e.comment, c.comment) << c.line;
        // The tab is derived from the parsed entry: #define goes to Defines, a code with "(" goes
        // to Functions, and the rest goes to Variables.
        EXPECT_EQ(libraryTabFor(e), c.tab) << c.line;
    }
}

// The line is cut at 1022 bytes, so the value keeps 1022 minus the 7 bytes of "int x;\t", which is
// 1015 of the 2000 'v's.
TEST(LibraryLine, LongLinesAreCutAt1022Bytes) {
    const std::string line = "int x;\t" + std::string(2000, 'v');
    LibraryEntry e;
    ASSERT_TRUE(parseLibraryLine(line, e));
    EXPECT_EQ(e.value.size(), 1022u - 7u);
    // A long line yields one entry, not a second one from its tail.
    const CodeLibrary lib = parseCodeLibrary(line + "\r\nvoid f(void);\r\n");
    EXPECT_EQ(lib.list(TabVar).size(), 1u);
    EXPECT_EQ(lib.list(TabFunc).size(), 1u);
}

TEST(LibraryFile, ThreeNumberedLists) {
    // The comment line and the blank line are skipped. Numbering restarts at 1 in each tab and is
    // right-aligned to three characters.
    const CodeLibrary lib = parseCodeLibrary(
        "// Flowtile controller library\r\n"
        "\r\n" +
        std::string(kWaitLine) +
        "\r\n"
        "void motor(int l, int r);\r\n"
        "#define LED_ON\t1\r\n"
        "UINT gV[16];\r\n");
    ASSERT_EQ(lib.list(TabFunc).size(), 2u);
    ASSERT_EQ(lib.list(TabDef).size(), 1u);
    ASSERT_EQ(lib.list(TabVar).size(), 1u);
    EXPECT_EQ(lib.list(TabFunc)[0].no, "  1");
    EXPECT_EQ(lib.list(TabFunc)[1].no, "  2");
    EXPECT_EQ(lib.list(TabDef)[0].no, "  1");
    EXPECT_EQ(lib.list(TabDef)[0].value, "1");
    EXPECT_EQ(lib.list(TabVar)[0].code, "gV[16];");
}

// The default board reads C-CodeLibA.Txt and setBoard(false) switches to C-CodeLib.Txt. Both files
// are written so that the entry read proves which path was used.
TEST(LibraryFile, BoardChoosesTheFileAndAMissingFileKeepsTheLists) {
    TempFolder tmp;
    context::AppContext ctx;
    // The stub records caption, text and button set of each question and answers Ok, so the error
    // can be checked without a window.
    struct Ui : context::UiPort {
        std::vector<std::string> seen;
        context::Answer ask(const std::string& text, const std::string& caption, context::Icon,
                            context::Buttons b) override {
            seen.push_back(caption + "|" + text + "|" + std::to_string(static_cast<int>(b)));
            return context::Answer::Ok;
        }
    } ui;
    ctx.ui = &ui;
    ctx.programFolder = tmp.path();
    EXPECT_EQ(codeLibraryPath(ctx), tmp / "C-CodeLibA.Txt");
    writeBytes(tmp / "C-CodeLibA.Txt", "void arm_only(void);\r\n");
    writeBytes(tmp / "C-CodeLib.Txt", "void pic_only(void);\r\n");

    CodeLibraryModel model;
    EXPECT_TRUE(model.show(ctx));
    EXPECT_EQ(model.library.list(TabFunc).at(0).code, "arm_only(void);");
    ctx.io.setBoard(false);
    EXPECT_EQ(codeLibraryPath(ctx), tmp / "C-CodeLib.Txt");
    EXPECT_TRUE(model.show(ctx));
    EXPECT_EQ(model.library.list(TabFunc).at(0).code, "pic_only(void);");

    std::filesystem::remove(tmp / "C-CodeLib.Txt");
    // Once the file is removed, show fails after asking one OkCancel question. The lists from the
    // previous load are left in place.
    EXPECT_FALSE(model.show(ctx));
    EXPECT_EQ(
        ui.seen,
        (std::vector<std::string>{"File Error|Can't Open C-CodeLib.Txt|" +
                                  std::to_string(static_cast<int>(context::Buttons::OkCancel))}));
    EXPECT_EQ(model.library.list(TabFunc).at(0).code, "pic_only(void);");
}

// A name that begins an entry's code selects it. Defines are searched before Variables, so gAD
// finds gAD_MAX at row 1 before gAD[20]. A name found nowhere falls back to Functions row 0. An
// empty name, including the text before a leading "(", picks the wait_ms row.
TEST(LibrarySelection, NameSearchOrder) {
    const CodeLibrary lib = parseCodeLibrary(
        "void motor(int l, int r);\n"
        "void wait_ms(unsigned int ms);\n"
        "#define LED_ON\t1\n"
        "#define gAD_MAX\t1023\n"
        "UINT gAD[20];\n");
    struct Case {
        const char* code;
        LibraryTab tab;
        int row;
    } cases[] = {
        {"motor(100, 100);", TabFunc, 0},
        {"", TabFunc, 1},      // empty: wait_ms
        {"(1);", TabFunc, 1},  // nothing before "(": wait_ms
        {"LED_ON", TabDef, 0},
        {"gAD[CN3] = 0;", TabDef, 1},  // name "gAD": Defines come before Variable
        {"nothing_like_it", TabFunc, 0},
        {"x = gAD[2](", TabFunc, 0},  // "(" comes first: name "x = gAD[2]" is not found
    };
    for (const auto& c : cases) {
        const LibrarySelection s = selectLibraryEntry(lib, c.code);
        EXPECT_EQ(s.tab, c.tab) << c.code;
        EXPECT_EQ(s.row, c.row) << c.code;
    }
}

// Each parameter character becomes a space, so the caret width stays the same. On the Function tab
// commas inside the parentheses are kept. Kinds 1 and 4 drop the closing ";" while kinds 0 and 5
// keep it. On the Variable tab the brackets are blanked, commas included, and ";" stays. Without
// ")", blanking runs to the end.
TEST(LibraryInsert, BlanksParametersKeepingLength) {
    struct Case {
        const char* code;
        LibraryTab tab;
        int sno;
        const char* expected;
    } cases[] = {
        {"wait_ms(unsigned int ms);", TabFunc, 0, "wait_ms(               );"},
        {"motor(int l, int r);", TabFunc, 0, "motor(     ,      );"},
        {"motor(int l, int r);", TabFunc, 1, "motor(     ,      )"},   // If: ";" goes
        {"judge_dir(int a);", TabFunc, 4, "judge_dir(     )"},         // While
        {"motor(int l, int r);", TabFunc, 5, "motor(     ,      );"},  // For keeps it
        {"gAD[20];", TabVar, 1, "gAD[  ];"},                           // only on the Function tab
        {"ARR[a,b]", TabVar, 0, "ARR[   ]"},                           // "," only kept in ()
        {"f(a[1], b)", TabFunc, 0, "f(    ,  )"},
        {"f(int a", TabFunc, 0, "f(     "},  // no ")": to the end
        {"", TabFunc, 1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(libraryInsertText(c.code, c.tab, c.sno), c.expected) << c.code << " " << c.sno;
    const std::string waitText = libraryInsertText("wait_ms(unsigned int ms);", TabFunc, 0);
    // "unsigned int ms" is 15 characters, so the parentheses hold 15 spaces.
    EXPECT_EQ(waitText, "wait_ms(" + std::string(15, ' ') + ");");
}

TEST(LibraryInsert, CaretInsertion) {
    // Positions are clamped: 99 inserts at the end and -1 at the start.
    EXPECT_EQ(insertAtCaret("if () x;", 4, "a"), "if (a) x;");
    EXPECT_EQ(insertAtCaret("ab", 99, "c"), "abc");
    EXPECT_EQ(insertAtCaret("ab", -1, "c"), "cab");
    std::vector<std::string> text = {"{", "}"};
    insertIntoText(text, 1, 0, "    x;");
    EXPECT_EQ(text, (std::vector<std::string>{"{", "    x;}"}));
    insertIntoText(text, 3, 0, "y");
    EXPECT_EQ(text, (std::vector<std::string>{"{", "    x;}", "", "y"}));
}

// In icon style, show splits the stored cmt into code and comment and drops the "//". It selects
// get_timer at row 2 of Functions and puts the caret at 16, the end of "get_timer(1) > 5".
TEST(LibraryWindowModel, IconStyleEditsTheStoredCode) {
    TempFolder tmp;
    context::AppContext ctx;
    ctx.programFolder = tmp.path();
    writeBytes(
        tmp / "C-CodeLibA.Txt",
        "void motor(int l, int r);\nvoid wait_ms(unsigned int ms);\nint get_timer(int n);\n");
    ctx.store.editCommand.sno = model::If;
    ctx.store.editCommand.cmt = "get_timer(1) > 5  \t// long enough";
    CodeLibraryModel m;
    ASSERT_TRUE(m.show(ctx));
    EXPECT_EQ(m.codeText, "get_timer(1) > 5");
    EXPECT_EQ(m.commentText, "long enough");
    EXPECT_EQ(m.activeTab, TabFunc);
    EXPECT_EQ(m.selectedRow[TabFunc], 2);
    EXPECT_EQ(m.codeCaret, 16);

    m.codeText = "";
    m.codeCaret = 0;
    m.selectedRow[TabFunc] = 0;
    // The stored kind is If, so the blanked motor call loses its ";" and the caret lands after its
    // 19 characters.
    m.insertEntry(ctx);  // an If condition: no ";"
    EXPECT_EQ(m.codeText, "motor(     ,      )");
    EXPECT_EQ(m.codeCaret, 19);
    // accept joins code and comment back into cmt. An empty comment leaves the code alone, with no
    // separator.
    m.accept(ctx);
    EXPECT_EQ(ctx.store.editCommand.cmt, "motor(     ,      )  \t// long enough");
    m.commentText.clear();
    m.accept(ctx);
    EXPECT_EQ(ctx.store.editCommand.cmt, "motor(     ,      )");

    // No comment stored: empty comment box.
    ctx.store.editCommand.cmt = "x = 1;";
    // Reopening with a cmt that has no comment part empties the comment box left over from before.
    m.show(ctx);
    EXPECT_EQ(m.codeText, "x = 1;");
    EXPECT_EQ(m.commentText, "");
}

TEST(LibraryWindowModel, CodeStyleInsertsIntoTheProgramText) {
    TempFolder tmp;
    context::AppContext ctx;
    ctx.programFolder = tmp.path();
    ctx.settings.codeStyle = true;
    ctx.store.openProgram(0);
    ctx.store.at(0).textLines = {"void user_main(void)", "{", "    ", "}"};
    writeBytes(tmp / "C-CodeLibA.Txt", "void motor(int l, int r);\n");
    ctx.store.editCommand.sno = model::While;  // left over from the icon style
    CodeLibraryModel m;
    ASSERT_TRUE(m.show(ctx));
    m.insertEntry(ctx, 2, 4);
    EXPECT_EQ(ctx.store.at(0).textLines[2], "    motor(     ,      );");
    EXPECT_TRUE(ctx.store.at(0).modified);
}

TEST(StoredCode, SplitAndJoin) {
    // Splitting needs a tab before "//". A "//" after only a space stays in the code. Joining
    // writes two spaces, a tab and "// ", which splits back to the same comment.
    struct Case {
        const char* cmt;
        const char* code;
        const char* comment;
    } cases[] = {
        {"x = 1;  \t// set x", "x = 1;", "set x"},
        {"x = 1;", "x = 1;", ""},
        {"x = 1; // not split", "x = 1; // not split", ""},
        {"\t// only comment", "", "only comment"},
    };
    for (const auto& c : cases) {
        const CodeAndComment parts = splitCodeComment(c.cmt);
        EXPECT_EQ(parts.code, c.code) << c.cmt;
        EXPECT_EQ(parts.comment, c.comment) << c.cmt;
    }
    EXPECT_EQ(joinCodeComment("x = 1;", "set x"), "x = 1;  \t// set x");
    EXPECT_EQ(joinCodeComment("x = 1;", ""), "x = 1;");
    EXPECT_EQ(splitCodeComment(joinCodeComment("a;", "b c")).comment, "b c");
}

TEST(CodeTemplate, LinesPerTarget) {
    context::AppContext ctx;
    // The default context chooses the five-include target, and the last argument sets the indent
    // of the ";" body line.
    BuildTarget arm = chooseTarget(ctx);
    const std::string sep = "//" + std::string(80, '-');
    EXPECT_EQ(cCodeTemplate(arm, 4),
              (std::vector<std::string>{"#include \"Q_Main.h\"", "#include \"Q_I2C.h\"",
                                        "#include \"Q_SIO.h\"", "#include \"Q_SD.h\"",
                                        "#include \"Q_RTC.h\"", sep, "// Program Name : ", sep,
                                        "void user_main(void)", "{", "    ;", "}", sep}));
    // On the other board with sub-board mode, the template has three Qs_ includes. Its eleven
    // lines put the "  ;" body at index 8, indented by the unit of 2.
    ctx.io.setBoard(false);
    ctx.io.subBoardMode = true;
    ctx.io.subBoardId = 2;
    const auto sub = cCodeTemplate(chooseTarget(ctx), 2);
    ASSERT_EQ(sub.size(), 11u);
    EXPECT_EQ(sub[0], "#include \"Qs_Main.h\"");
    EXPECT_EQ(sub[2], "#include \"Qs_SIO.h\"");
    EXPECT_EQ(sub[8], "  ;");
}

TEST(CodeTemplate, IncludeRewriteBetweenTargets) {
    context::AppContext ctx;
    const BuildTarget arm = chooseTarget(ctx);
    ctx.io.setBoard(false);
    const BuildTarget pic = chooseTarget(ctx);
    ctx.io.subBoardMode = true;
    ctx.io.subBoardId = 1;
    const BuildTarget picSub = chooseTarget(ctx);

    std::vector<std::string> text = cCodeTemplate(arm, 4);
    // body counts the template lines after its five includes. Switching to a three-include target
    // must leave exactly body + 3 lines.
    const size_t body = text.size() - 5;
    rewriteIncludes(text, pic);  // five lines go, three come
    ASSERT_EQ(text.size(), body + 3);
    EXPECT_EQ(text[2], "#include \"Q_SIO.h\"");
    EXPECT_EQ(text[3], "//" + std::string(80, '-'));
    rewriteIncludes(text, picSub);
    EXPECT_EQ(text[0], "#include \"Qs_Main.h\"");
    EXPECT_EQ(text[3], "//" + std::string(80, '-'));
    // Going back to the five-include target restores the original template exactly, so the body
    // lines come through unchanged.
    rewriteIncludes(text, arm);  // three go, five come
    EXPECT_EQ(text, cCodeTemplate(arm, 4));

    // A text made of a lone include line still gets the full three-line include block of the
    // target.
    std::vector<std::string> shortText = {"#include \"Q_Main.h\""};
    rewriteIncludes(shortText, pic);
    EXPECT_EQ(shortText.size(), 3u);
}

TEST(ShippedLibraries, ParseIntoUsableLists) {
    // Both shipped files must load from the source tree's data folder. Each tab must be non-empty,
    // and every function entry needs a type and a ");" in its code.
    for (const char* name : {"C-CodeLibA.Txt", "C-CodeLib.Txt"}) {
        CodeLibrary lib;
        ASSERT_TRUE(loadCodeLibrary(std::string(FLOWTILE_SOURCE_DIR) + "/data/" + name, lib))
            << name;
        for (LibraryTab tab : {TabFunc, TabDef, TabVar})
            EXPECT_FALSE(lib.list(tab).empty()) << name;
        for (const auto& e : lib.list(TabFunc)) {
            EXPECT_FALSE(e.type.empty()) << name << " " << e.code;
            EXPECT_NE(e.code.find(");"), std::string::npos) << name << " " << e.code;
        }
        // An empty code box picks wait_ms.
        const LibrarySelection s = selectLibraryEntry(lib, "");
        ASSERT_EQ(s.tab, TabFunc) << name;
        // rfind with position 0 checks that the selected code starts with "wait_ms(".
        EXPECT_EQ(lib.list(TabFunc)[static_cast<size_t>(s.row)].code.rfind("wait_ms(", 0), 0u)
            << name;
    }
}
