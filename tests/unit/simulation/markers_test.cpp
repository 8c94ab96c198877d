// The simulation's User.c: the board's text with one row marker per row, on
// the row's first line, so that line numbers and the line map hold.
#include "core/simulation/markers.h"

#include <gtest/gtest.h>

#include <regex>

#include "app/temp_folder.h"
#include "core/codegen/assembly.h"
#include "core/context/app_context.h"
#include "core/model/program.h"
#include "core/support/text_file.h"

namespace flowtile::simulation {
namespace {

using model::FLOWTILE;
namespace cell = model::cell;

// Builds a row record in FLOWTILE's field order, with the second field always 0 and the comment
// moved in.
FLOWTILE row(int sno, int cno, int v1 = 0, int v2 = 0, int v3 = 0, std::string cmt = {}) {
    return FLOWTILE{sno, 0, cno, v1, v2, v3, std::move(cmt)};
}

TEST(MarkedLine, EachRowKindRunsItsMarkerWhereTheRowRuns) {
    struct Case {
        FLOWTILE rec;
        std::string line;
        std::string marked;
    };
    // A test expression is wrapped with the comma operator, so its marker runs on each evaluation
    // of the condition; for puts it into the condition so it runs on each pass, else after its
    // brace, a block end before its brace, and other statements before the line. Preprocessor
    // lines and lines that begin with the word else stay unmarked, while elsewhere only begins
    // with those letters and is marked.
    const Case cases[] = {
        {row(model::If, cell::VarConst), "if (gV[VAR_A] == 2) {",
         "if ((q_sim_row(0,4), gV[VAR_A] == 2)) {"},
        {row(model::ElseIf, cell::VarConst), "} else if (gV[VAR_A] > 3) {",
         "} else if ((q_sim_row(0,4), gV[VAR_A] > 3)) {"},
        {row(model::While, cell::InfiniteLoop), "while (TRUE) {",
         "while ((q_sim_row(0,4), TRUE)) {"},
        {row(model::For, model::For, 3), "for (n1 = 0; n1 < 3; n1++) {",
         "for (n1 = 0; q_sim_row(0,4), n1 < 3; n1++) {"},
        {row(model::Else, 0), "} else {", "} else { q_sim_row(0,4);"},
        {row(model::BlockEnd, cell::EndWhile), "}", "q_sim_row(0,4); }"},
        {row(model::Fwd, model::Fwd, 50, 50), "motor(50, 50);", "q_sim_row(0,4); motor(50, 50);"},
        {row(model::Lcd, model::Lcd, 20100), "", "q_sim_row(0,4);"},
        {row(model::Code, cell::Code), "x = 1;\r\ny = 2;", "q_sim_row(0,4); x = 1;\r\ny = 2;"},
        // A marker before these would break them.
        {row(model::Code, cell::Code), "  #define LIMIT 3", "  #define LIMIT 3"},
        {row(model::Code, cell::Code), "else x = 2;", "else x = 2;"},
        {row(model::Code, cell::Code), "elsewhere = 2;", "q_sim_row(0,4); elsewhere = 2;"},
    };
    // The first two arguments are the slot and the row shown in the marker: 0 and 4 give
    // q_sim_row(0,4).
    for (const Case& c : cases) EXPECT_EQ(markedLine(0, 4, c.rec, c.line), c.marked) << c.line;
    EXPECT_EQ(markedLine(12, 0, row(model::Stop, model::Stop), "motor(0, 0);"),
              "q_sim_row(12,0); motor(0, 0);");
}

// The board's text back from the simulation's: every marker taken out.
std::string withoutMarkers(const std::string& text) {
    // Each pattern undoes one form from the cases above. kElse must run before kStatement, which
    // would otherwise take the marker after the brace and leave an extra space. The lookahead for
    // \r lets a marker that is alone on its line, as for an Lcd row with no text, be removed while
    // the line ending stays.
    static const std::regex kTest(R"(\(\(q_sim_row\(\d+,\d+\), (.*)\)\) \{)");
    static const std::regex kFor(R"(; q_sim_row\(\d+,\d+\), )");
    static const std::regex kElse(R"( \{ q_sim_row\(\d+,\d+\);)");
    static const std::regex kStatement(R"(q_sim_row\(\d+,\d+\);( |(?=\r)))");
    std::string t = std::regex_replace(text, kTest, "($1) {");
    t = std::regex_replace(t, kFor, "; ");
    t = std::regex_replace(t, kElse, " {");
    return std::regex_replace(t, kStatement, "");
}

class SimulationSourceTest : public ::testing::Test {
protected:
    testing::TempFolder dir;
    context::AppContext ctx;

    // The build writes to Build/User.c, next to the batch file, where boardUserC reads it; the
    // program's file lies in the user folder, where Blink.Fwt is later looked up.
    void SetUp() override {
        std::filesystem::create_directories(dir / "User");
        std::filesystem::create_directories(dir / "Build");
        std::filesystem::create_directories(dir / "Sim");
        ctx.userFolder = dir / "User/";
        ctx.settings.batchFile = dir / "Build/BuildPath.Bat";
        ctx.profile = model::ProfileVantor;
        ctx.store.openProgram(0);
        ctx.store.at(0).filePath = ctx.userFolder + "Robot.Fwt";
    }
    // appendRow sets only the block and cell kinds; the values and the comment are copied onto the
    // new last row afterwards.
    void add(const FLOWTILE& r) {
        model::Program& p = ctx.store.at(0);
        ASSERT_TRUE(model::appendRow(p, r.sno, r.cno));
        FLOWTILE& b = p.items.back();
        b.val1 = r.val1;
        b.val2 = r.val2;
        b.val3 = r.val3;
        b.cmt = r.cmt;
    }
    // The EXPECTs record a failure but go on, so a failed build or read returns an empty string
    // and the comparisons that follow fail.
    std::string boardUserC() {
        codegen::TextLines memo;
        EXPECT_TRUE(codegen::assembleUserC(ctx, codegen::chooseTarget(ctx), memo).ok());
        const auto bytes = support::readFileBytes(dir / "Build/User.c");
        EXPECT_TRUE(bytes.ok());
        return bytes ? *bytes : std::string();
    }
};

TEST_F(SimulationSourceTest, BoardBuildStaysByteIdenticalAndMarkersKeepEveryLine) {
    // A sub-program from its file, every block kind, a two-line code row.
    testing::writeBytes(ctx.userFolder + "Blink.Fwt",
                        "Title:Sub-1 [ Blink ] Flowtile for Vantor\r\nARMuse\r\n"
                        "ARM_CN:111111-111100\r\n"
                        "[0000]:sno:08,cno:07,val:111111-110000-000004,cmt:\r\n"
                        "[0001]:sno:35,cno:35,val:000000-000001-000000,cmt:\r\n"
                        "[0002]:sno:29,cno:29,val:000100-000000-000000,cmt:\r\n");
    // The sub-program row names Blink, written above, so its rows are in User.c too; they bring
    // slot 1's markers.
    add(row(model::SubProg, cell::SubProg, 1, 0, 0, "Blink"));
    add(row(model::For, model::For, 3));
    add(row(model::Fwd, model::Fwd, 50, 50));
    add(row(model::BlockEnd, cell::EndFor));
    add(row(model::While, cell::InfiniteLoop));
    add(row(model::If, cell::Sensor, 50, 21));
    add(row(model::Break, 0));
    add(row(model::ElseIf, cell::VarConst, 5000, 3));
    add(row(model::Code, cell::Code, 0, 0, 0, "gV[VAR_A] = 1;\r\ngV[VAR_B] = 2;"));
    add(row(model::Else, 0));
    add(row(model::Wait, model::Wait, 100));
    add(row(model::BlockEnd, cell::EndIf));
    add(row(model::BlockEnd, cell::EndWhile));
    add(row(model::Stop, model::Stop));

    const std::string before = boardUserC();
    const auto source = writeSimulationSource(ctx, dir / "Sim/");
    ASSERT_TRUE(source.ok()) << source.failure().reason;
    // Writing the simulation's source must leave the board's build byte for byte as it was.
    EXPECT_EQ(boardUserC(), before) << "a simulation run changed the board's build";

    const auto simRead = support::readFileBytes(dir / "Sim/User.c");
    ASSERT_TRUE(simRead.ok());
    const std::string& simBytes = *simRead;
    // With every marker taken out, the simulation's text is the board's text byte for byte, so
    // markers add no lines and change nothing else.
    EXPECT_EQ(withoutMarkers(simBytes), before);

    // One marker per row that has a statement, on a line the map gives to that row.
    const codegen::TextLines lines = support::splitLines(simBytes);
    ASSERT_EQ(lines.size(), support::splitLines(before).size());
    ASSERT_EQ(source->lineMap.lineCount(), lines.size());
    const std::regex marker(R"(q_sim_row\((\d+),(\d+)\))");
    std::vector<std::pair<int, int>> seen;
    for (size_t i = 0; i < lines.size(); ++i) {
        for (std::sregex_iterator m(lines[i].begin(), lines[i].end(), marker), end; m != end; ++m) {
            const int slot = std::stoi((*m)[1]);
            const int r = std::stoi((*m)[2]);
            // Each marker's line must be one the line map gives to that marker's slot and row.
            EXPECT_EQ(source->lineMap.at(static_cast<int>(i) + 1), (codegen::LineOrigin{slot, r}))
                << lines[i];
            seen.emplace_back(slot, r);
        }
    }
    // The sub-program's code comes first in User.c, with markers for two of its three rows, then
    // Main's 14 rows in order, one marker each.
    std::vector<std::pair<int, int>> expected = {{1, 0}, {1, 1}};
    for (int r = 0; r < 14; ++r) expected.emplace_back(0, r);
    EXPECT_EQ(seen, expected);
}

}  // namespace
}  // namespace flowtile::simulation
