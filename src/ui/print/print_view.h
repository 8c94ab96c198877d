// Drawing the printed listings (icon listing of a program, C text listing of
// Main) from the layout numbers of the core, on a printer, a print preview or
// an image.
#pragma once

#include <QFont>
#include <QString>
#include <string>

#include "core/editor/print_layout.h"

class QPainter;
class QPaintDevice;
class QPrinter;

namespace flowtile::context {
struct AppContext;
}  // namespace flowtile::context

namespace flowtile::ui {

// The print font: the program window's font, in black.
QFont printFont();

// What is printed: the C text of Main in the C-Code style, else the icon
// listing of program `slot`.
struct PrintSource {
    int slot = 0;
    bool codeText = false;
    bool grid = false;  // the main window's grid option
};

// The layout of a listing on `device` (its resolution and page size).
editor::PrintJob layoutListing(const context::AppContext& ctx, const PrintSource& source,
                               QPaintDevice& device, const editor::PrintHeading& heading);

// The heading of a listing: application title, the program window's caption
// and the current date and time.
editor::PrintHeading printHeading(const context::AppContext& ctx, const PrintSource& source);

// Draws page `index` of `job` (header, rows or lines, grid, footer).
void paintPage(QPainter& painter, const editor::PrintJob& job, int index);

// The whole job on a printer (or a preview's printer), one page after another.
void printListing(QPrinter& printer, const context::AppContext& ctx, const PrintSource& source);

}  // namespace flowtile::ui
