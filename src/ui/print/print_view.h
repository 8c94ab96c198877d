// Drawing the printed listings (icon listing of a program, C text listing of
// Main) from the layout numbers of the core, on a printer, a print preview, a
// PDF file or an image. Qt Gui alone: the desktop's Print command and
// `flowtilec print` both draw through here.
#pragma once

#include <QFont>
#include <QString>
#include <string>

#include "core/editor/print_layout.h"
#include "core/support/status.h"

class QPagedPaintDevice;
class QPainter;
class QPaintDevice;

namespace flowtile::context {
struct AppContext;
}  // namespace flowtile::context

namespace flowtile::ui {

// The print font: the program window's font, in black. Its texts are laid
// out glyph for character (no shaping), so that a PDF's text layer holds
// every character as printed: shaped runs of the CJK fonts lost their digits
// there ("Wait: . sec").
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

// The pages of `job` on a paged device (a printer, a preview's printer, a
// PDF writer), one after another. False when the device cannot be painted on.
bool paintListing(QPagedPaintDevice& device, const editor::PrintJob& job);

// Makes the text layer of a PDF the print font was drawn into name the
// characters printed: the PDF engine names a glyph by the lowest character
// that maps to it, and the CJK fonts give an ideograph's glyph to its
// radical as well (日 came out as the radical ⽇). Rewrites `path` when
// anything changed.
support::Status repairPdfText(const std::string& path);

// The listing as a PDF file at `path` (A4, the job title as the document's
// title), with the layout and heading the desktop prints.
support::Status writePdf(const std::string& path, const context::AppContext& ctx,
                         const PrintSource& source);

}  // namespace flowtile::ui
