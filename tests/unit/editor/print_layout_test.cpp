// The printed listings as numbers: page frame, icon listing, C text listing.
#include "core/editor/print_layout.h"

#include <gtest/gtest.h>

#include "core/context/app_context.h"
#include "core/support/codepage.h"

using namespace flowtile;
using editor::IconRowInput;
using editor::PrintDevice;
using editor::PrintRect;

namespace {

// Every character 10 pixels wide; "W" 20 pixels high.
const editor::TextWidth kWidth = [](const std::string& s) { return static_cast<int>(s.size()) * 10; };

// Every test in this file uses these same last two fields, 20 and 10; only the resolution and the
// page size vary.
PrintDevice device(int dpi, int width, int height) { return {dpi, width, height, 20, 10}; }

// A fixed heading lets the title, file and date texts be compared as literal strings. The
// single-digit month, day, hour and minute exercise the zero padding seen in "2024/03/05  09:07".
editor::PrintHeading heading() {
    editor::PrintHeading h;
    h.applicationTitle = "Flowtile for Vantor";
    h.windowCaption = "Main - [ Robot.Fwt ]";
    h.year = 2024;
    h.month = 3;
    h.day = 5;
    h.hour = 9;
    h.minute = 7;
    return h;
}

// Builds n identical rows at one depth, with sno and cno both 21. The caption's length sets the
// caption box width through kWidth.
std::vector<IconRowInput> rows(int n, int depth = 0, const std::string& caption = "Fwd") {
    return std::vector<IconRowInput>(static_cast<size_t>(n), IconRowInput{depth, 21, 21, caption});
}

}  // namespace

// The expected values fit a margin of a twentieth of the page, truncated, on each side, and t =
// dpi / 150 with a minimum of 1. At 600 dpi: x0 = 4960 / 20 = 248, x1 = 4960 - 248 = 4712, y0 =
// 7016 / 20 = 350 (from 350.8), y1 = 7016 - 350 = 6666, t = 4.
TEST(PrintLayout, PageFrameFollowsTheResolution) {
    struct Case {
        int dpi, w, h;
        int t, x0, x1, y0, y1;
    } cases[] = {
        {600, 4960, 7016, 4, 248, 4712, 350, 6666},  // A4 at 600 dpi
        {96, 794, 1123, 1, 39, 755, 56, 1067},       // A4 at 96 dpi
        {300, 2480, 3508, 2, 124, 2356, 175, 3333},
        {72, 595, 842, 1, 29, 566, 42, 800},  // below 150 dpi t stays 1
    };
    for (const auto& c : cases) {
        const editor::PageFrame f = editor::pageFrame(device(c.dpi, c.w, c.h));
        EXPECT_EQ(f.t, c.t) << c.dpi;
        EXPECT_EQ(f.x0, c.x0) << c.dpi;
        EXPECT_EQ(f.x1, c.x1) << c.dpi;
        EXPECT_EQ(f.y0, c.y0) << c.dpi;
        EXPECT_EQ(f.y1, c.y1) << c.dpi;
        // Header, footer and right end sit at fixed offsets from the frame at every resolution: 40
        // above y0, 20 below y1 and 10 left of x1.
        EXPECT_EQ(f.headerY, c.y0 - 40) << c.dpi;
        EXPECT_EQ(f.footerY, c.y1 + 20) << c.dpi;
        EXPECT_EQ(f.rightEnd, c.x1 - 10) << c.dpi;
    }
}

// The title joins the application title and the window caption as "<title> - [ <caption> ]". The
// file and date texts put a label that depends on the language before the value.
TEST(PrintLayout, HeaderTextsAndTitle) {
    const auto job = editor::iconListing(device(96, 794, 1123), kWidth, rows(1), false, heading());
    EXPECT_EQ(job.title, "Flowtile for Vantor - [ Main - [ Robot.Fwt ] ]");
    EXPECT_EQ(job.fileText, "File\x81\x46Main - [ Robot.Fwt ]");
    EXPECT_EQ(job.dateText, "Date\x81\x46" "2024/03/05  09:07");
    ASSERT_EQ(job.pages.size(), 1u);  // one row: one page
    // footerText takes the page number as an argument, so any number can be checked, as 2 is
    // below.
    EXPECT_EQ(job.footerText(job.pages[0].number), "Page:1");

    // The Japanese interface prints the same header in its own words.
    editor::PrintHeading japanese = heading();
    // Language 0 selects the Japanese texts. They come back in code page 932 and are converted to
    // UTF-8 for the comparison.
    japanese.language = 0;
    const auto ja = editor::iconListing(device(96, 794, 1123), kWidth, rows(1), false, japanese);
    EXPECT_EQ(support::cp932ToUtf8(ja.fileText), "ファイル：Main - [ Robot.Fwt ]");
    EXPECT_EQ(support::cp932ToUtf8(ja.dateText), "日付：2024/03/05  09:07");
    EXPECT_EQ(support::cp932ToUtf8(ja.footerText(2)), "ページ:2");
    // Only the texts in the frame follow the language; the window title is identical.
    EXPECT_EQ(ja.title, job.title);
}

TEST(PrintLayout, IconRowsAtBothResolutions) {
    struct Case {
        int dpi, w, h;
    } cases[] = {{96, 794, 1123}, {600, 4960, 7016}};
    for (const auto& c : cases) {
        const PrintDevice d = device(c.dpi, c.w, c.h);
        const editor::PageFrame f = editor::pageFrame(d);
        const int t = f.t;
        // Recomputes the row geometry from t with integer division. At 96 dpi, t = 1 gives h = 36,
        // b = 96 and e = (96 - 66) / 2 + 1 = 16. At 600 dpi, t = 4 gives h = 84, b = 224 and e =
        // (224 - 156) / 2 + 1 = 35.
        const int h = 16 * t + 20;
        const int b = h * 80 / 30;
        const int e = (b - h * 52 / 28) / 2 + 1;
        // The rows have depths 0, 2 and 1. The third row has an empty caption and different sno
        // and cno, so their pass-through can be checked.
        std::vector<IconRowInput> in = {{0, 21, 21, "Fwd"}, {2, 21, 21, "Fwd"}, {1, 0, 2, ""}};
        const auto job = editor::iconListing(d, kWidth, in, false, heading());
        ASSERT_EQ(job.pages.size(), 1u);
        const auto& r = job.pages[0].rows;
        ASSERT_EQ(r.size(), 3u);
        // Row 0: the Part's numbers.
        const int top0 = f.y0 + 3 * t + 8;
        // Row numbers are 1-based, three digits wide and end in a colon. The number is drawn 8t
        // below the row top, as the caption is.
        EXPECT_EQ(r[0].number, "001:");
        EXPECT_EQ(r[0].numberX, f.x0);
        EXPECT_EQ(r[0].numberY, top0 + 8 * t);
        const int x0 = f.x0 + 40 + 34;
        // At 96 dpi (x0 = 39, y0 = 56) the box is {113, 67, 209, 100}. It starts 74 right of the
        // margin, is b wide and runs from y0 + 3t + 8 to y0 + h + 8, so it is h - 3t high.
        EXPECT_EQ(r[0].box, (PrintRect{x0, top0, x0 + b, f.y0 + h + 8})) << c.dpi;
        // The icon is inset t + e from each side and t + 1 from the top and bottom, giving {130,
        // 69, 192, 98} at 96 dpi.
        EXPECT_EQ(r[0].icon, (PrintRect{x0 + t + e, top0 + t + 1, x0 + b - t - e, f.y0 + h + 8 - t - 1}));
        ASSERT_TRUE(r[0].hasCaption);
        // The caption box starts 2t right of the icon box and is the caption's text width plus 20
        // wide. "Fwd" is 3 x 10 = 30, so the box is 50 wide, and its text begins 10 in.
        EXPECT_EQ(r[0].captionBox, (PrintRect{x0 + b + 2 * t, top0, x0 + b + 2 * t + 30 + 20, f.y0 + h + 8}));
        EXPECT_EQ(r[0].captionX, x0 + b + 2 * t + 10);
        EXPECT_EQ(r[0].captionY, top0 + 8 * t);
        // Row 1 at depth 2: one row lower, 2 x (b / 2) further right.
        EXPECT_EQ(r[1].box.top, top0 + h);
        // Each depth level shifts a row right by b / 2, which is 48 at 96 dpi. Each following row
        // moves down by h.
        EXPECT_EQ(r[1].box.left - r[0].box.left, 2 * (b / 2));
        // Row 2: an empty caption prints only the icon box.
        EXPECT_FALSE(r[2].hasCaption);
        EXPECT_EQ(r[2].sno, 0);
        EXPECT_EQ(r[2].cno, 2);
        // No grid lines were asked for, so gridX stays empty.
        EXPECT_TRUE(job.pages[0].gridX.empty());
    }
}

TEST(PrintLayout, IconPagesBreakWhenTheNextRowWouldPassTheBottom) {
    // 96 dpi, H = 1000: y0 = 50, y1 = 950, h = 36; a row r (from the page's
    // first) ends at (r + 1) x 36 + 58, so 24 rows fit a page.
    const PrintDevice d = device(96, 800, 1000);
    auto job = editor::iconListing(d, kWidth, rows(50), false, heading());
    // The 50 rows split as 24 + 24 + 2. Row 23 ends at 24 x 36 + 58 = 922, while row 24 would end
    // at 958, past y1 = 950.
    ASSERT_EQ(job.pages.size(), 3u);
    EXPECT_EQ(job.pages[0].rows.size(), 24u);
    EXPECT_EQ(job.pages[1].rows.size(), 24u);
    EXPECT_EQ(job.pages[2].rows.size(), 2u);
    EXPECT_EQ(job.pages[1].number, 2);
    // Rows keep their index and their number across pages: the second page starts at index 24,
    // printed as "025:".
    EXPECT_EQ(job.pages[1].rows[0].row, 24);
    EXPECT_EQ(job.pages[1].rows[0].number, "025:");
    EXPECT_EQ(job.pages[1].rows[0].box.top, job.pages[0].rows[0].box.top);  // top of a new page
    EXPECT_LE(job.pages[0].rows.back().box.bottom, 950);
    // Exactly a page of rows: no empty page after it.
    job = editor::iconListing(d, kWidth, rows(24), false, heading());
    EXPECT_EQ(job.pages.size(), 1u);
    job = editor::iconListing(d, kWidth, rows(25), false, heading());
    EXPECT_EQ(job.pages.size(), 2u);
    // No rows: one page with its header and footer.
    job = editor::iconListing(d, kWidth, {}, false, heading());
    ASSERT_EQ(job.pages.size(), 1u);
    EXPECT_TRUE(job.pages[0].rows.empty());
}

TEST(PrintLayout, GridLinesOnEveryPage) {
    const PrintDevice d = device(96, 800, 1000);  // x0 = 40, x1 = 760, b = 96
    const auto job = editor::iconListing(d, kWidth, rows(30), true, heading());
    ASSERT_EQ(job.pages.size(), 2u);
    for (const auto& page : job.pages) {
        ASSERT_FALSE(page.gridX.empty());
        // Grid lines start at the icon column, x0 + 74 = 114, and repeat every b / 2 = 48. The
        // last one is 114 + 13 x 48 = 738, because the next, 786, would pass x1 = 760.
        EXPECT_EQ(page.gridX.front(), 40 + 40 + 34);
        EXPECT_EQ(page.gridX[1] - page.gridX[0], 48);
        EXPECT_LT(page.gridX.back(), 760);
        EXPECT_GE(page.gridX.back() + 48, 760);
        // Lines run from the first row's top, y0 + 3t + 8 = 61, down to y1. This also holds on the
        // second page, which has only 6 of the 30 rows.
        EXPECT_EQ(page.gridTop, 50 + 3 + 8);
        EXPECT_EQ(page.gridBottom, 950);
    }
}

TEST(PrintLayout, TextListingLinesAndPages) {
    // h = 8 + 20 = 28; line i ends at (i - f) x 28 + 61 + 25.
    const PrintDevice d = device(96, 800, 1000);
    std::vector<std::string> text(40, "x = 1;");
    text[0] = "#include \"Q_Main.h\"";
    const auto job = editor::textListing(d, kWidth, text, heading());
    ASSERT_EQ(job.pages.size(), 2u);
    const auto& l = job.pages[0].lines;
    ASSERT_FALSE(l.empty());
    EXPECT_EQ(l[0].number, "001:");
    EXPECT_EQ(l[0].numberX, 40);
    // The first line sits 4 below the icon rows' top of 61, and its text starts in the icon
    // column, x0 + 74.
    EXPECT_EQ(l[0].y, 50 + 3 + 8 + 4);
    EXPECT_EQ(l[0].textX, 40 + 40 + 34);
    EXPECT_EQ(l[0].text, "#include \"Q_Main.h\"");
    EXPECT_EQ(l[1].y - l[0].y, 28);
    // Break once bottom + h passes y1 = 950: (n - 1) x 28 + 86 + 28 > 950 at n = 31.
    EXPECT_EQ(l.size(), 31u);
    // The remaining 40 - 31 = 9 lines go to the second page, which starts at the same y as the
    // first.
    EXPECT_EQ(job.pages[1].lines.size(), 9u);
    EXPECT_EQ(job.pages[1].lines[0].y, l[0].y);
    // A text listing fills only lines; its pages hold no icon rows.
    EXPECT_TRUE(job.pages[0].rows.empty());
}

TEST(PrintLayout, RowsOfAProgramWithTheirCaptions) {
    context::AppContext ctx;
    ctx.store.openProgram(0);
    model::appendRow(ctx.store.at(0), model::Fwd, model::Fwd);
    model::appendRow(ctx.store.at(0), model::Else, model::Else);
    ctx.store.at(0).items[1].indent = 1;
    // printRows reads a program slot. The depth comes from the row's indent, sno from the row, and
    // the caption is empty where the command has none.
    const auto in = editor::printRows(ctx, 0);
    ASSERT_EQ(in.size(), 2u);
    EXPECT_EQ(in[0].sno, model::Fwd);
    EXPECT_FALSE(in[0].caption.empty());
    EXPECT_EQ(in[1].depth, 1);
    EXPECT_TRUE(in[1].caption.empty());  // Else has no caption
    // A slot that was never opened yields no rows.
    EXPECT_TRUE(editor::printRows(ctx, 5).empty());
}
