// The printed listings of a program as plain numbers: the page frame (line
// unit, margins, header and footer places), the rows of the icon listing
// (line number, icon box by depth, caption box), the lines of the C text
// listing and where pages break. A thin painter draws them on a printer, a
// preview or an image; font measuring comes in as a function.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace flowtile::context {
struct AppContext;
}  // namespace flowtile::context

namespace flowtile::editor {

// The device printed on, in its own pixels.
struct PrintDevice {
    int dpi = 96;         // horizontal resolution, pixels per inch
    int width = 0;        // page width W
    int height = 0;       // page height H
    int charHeight = 0;   // ch: height of "W" in the print font
    int charWidth = 0;    // cw: width of "W" in the print font
};

// Width of an 8-bit text in the print font, in device pixels.
using TextWidth = std::function<int(const std::string&)>;

struct PageFrame {
    int t = 1;    // line unit: dpi / 150, at least 1 (also the pen width)
    int x0 = 0;   // left margin
    int x1 = 0;   // right limit
    int y0 = 0;   // top margin
    int y1 = 0;   // bottom limit
    int headerY = 0;   // y0 - 2 ch: top of the header texts
    int footerY = 0;   // y1 + ch: top of the footer text
    int rightEnd = 0;  // x1 - 10: where right-aligned header and footer texts end
};
PageFrame pageFrame(const PrintDevice& device);

struct PrintRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const PrintRect&) const = default;
};

// One row of the icon listing.
struct PrintedRow {
    int row = 0;  // 0-based row of the program
    int sno = 0;  // the row's kinds, for its icon
    int cno = 0;
    std::string number;  // "%03d:" of row + 1
    int numberX = 0;
    int numberY = 0;
    PrintRect box;   // the icon box
    PrintRect icon;  // the icon stretched inside the box
    bool hasCaption = false;
    PrintRect captionBox;
    int captionX = 0;
    int captionY = 0;
    std::string caption;
};

// One line of the C text listing.
struct PrintedLine {
    std::string number;  // "%03d:" of line + 1
    int numberX = 0;
    int y = 0;  // top of both texts
    std::string text;
    int textX = 0;
};

struct PrintPage {
    int number = 1;
    std::vector<PrintedRow> rows;
    std::vector<PrintedLine> lines;
    std::vector<int> gridX;  // dotted silver lines of the grid option, from gridTop to gridBottom
    int gridTop = 0;
    int gridBottom = 0;
};

struct PrintJob {
    std::string title;     // print job title
    std::string fileText;  // header at x0
    std::string dateText;  // header, right-aligned
    std::string pageLabel = "Page:";  // the footer's word before the page number
    PageFrame frame;
    std::vector<PrintPage> pages;
    std::string footerText(int page) const;  // "Page:%d"
};

// What the icon listing needs of a row.
struct IconRowInput {
    int depth = 0;
    int sno = 0;
    int cno = 0;
    std::string caption;  // empty: only the icon box is printed
};

// The header texts and the job title for a program window caption, and the
// date "yyyy/mm/dd  hh:mm". Texts are in the file code page (the colons of
// the header are full-width). The words "File", "Date" and "Page" follow
// `language` (0 Japanese, 1 English).
struct PrintHeading {
    std::string applicationTitle;
    std::string windowCaption;
    int year = 2000, month = 1, day = 1, hour = 0, minute = 0;
    int language = 1;
};

PrintJob iconListing(const PrintDevice& device, const TextWidth& width,
                     const std::vector<IconRowInput>& rows, bool grid,
                     const PrintHeading& heading);
PrintJob textListing(const PrintDevice& device, const TextWidth& width,
                     const std::vector<std::string>& lines, const PrintHeading& heading);

// The rows of program `slot` with their captions, as the icon listing takes them.
std::vector<IconRowInput> printRows(const context::AppContext& ctx, int slot);

}  // namespace flowtile::editor
