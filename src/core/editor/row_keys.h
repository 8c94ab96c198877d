// Moving the selected row with the keyboard and keeping it in view, and the
// rule for opening a row's editing menu without a palette command (a click
// on its icon or a right click).
#pragma once

namespace flowtile::context {
struct AppContext;
}  // namespace flowtile::context

namespace flowtile::editor {

enum class RowMove { Up, Down, First, Last, PageUp, PageDown };

// The row selected after `move` from `row` (-1: none selected yet) in a
// program of `count` rows, `pageRows` rows to a screen; -1 for no rows.
int movedRow(int row, int count, RowMove move, int pageRows);

// The vertical scroll position (first row shown) that shows `row` with as
// little movement from `position` as possible; `visibleRows` rows are shown,
// positions run from 0 to `maxPosition`.
int scrollToShow(int row, int position, int visibleRows, int maxPosition);

// Whether the editing menu opens for `row`: any row but a BlockEnd, which only
// offers Paste (so only while the clipboard holds rows).
bool rowMenuOffered(const context::AppContext& ctx, int slot, int row);

}  // namespace flowtile::editor
