/*
 * Computes keyboard movement of the selected row and the scroll position that keeps it in view,
 * and decides from the store's program and clipboard whether a row's menu may open.
 */
#include "core/editor/row_keys.h"

#include <algorithm>

#include "core/context/app_context.h"

namespace flowtile::editor {

int movedRow(int row, int count, RowMove move, int pageRows) {
    if (count <= 0) return -1;
    const int page = std::max(1, pageRows);
    int next = row;
    switch (move) {
        case RowMove::Up:
            // With nothing selected, Up goes to the last row and PageUp to the first; Down and
            // PageDown from -1 rely on the clamp, so Down lands on row 0.
            next = row < 0 ? count - 1 : row - 1;
            break;
        case RowMove::Down:
            next = row + 1;
            break;
        case RowMove::First:
            next = 0;
            break;
        case RowMove::Last:
            next = count - 1;
            break;
        case RowMove::PageUp:
            next = row < 0 ? 0 : row - page;
            break;
        case RowMove::PageDown:
            next = row + page;
            break;
    }
    // Overshoot is clamped, e.g. row 8 of 10, page 5, PageDown: 13 → 9.
    return std::clamp(next, 0, count - 1);
}

int scrollToShow(int row, int position, int visibleRows, int maxPosition) {
    const int shown = std::max(1, visibleRows);
    int p = position;
    if (row < p) p = row;
    // Scrolls just enough that the row becomes the bottom one, e.g. row 12, position 0, 10 shown →
    // 3.
    if (row >= p + shown) p = row - shown + 1;
    return std::clamp(p, 0, std::max(0, maxPosition));
}

bool rowMenuOffered(const context::AppContext& ctx, int slot, int row) {
    if (!ctx.store.isOpen(slot)) return false;
    const model::Program& p = ctx.store.at(slot);
    if (row < 0 || row >= p.count()) return false;
    return p.items[static_cast<size_t>(row)].sno != model::BlockEnd || !ctx.store.clipboard.empty();
}

}  // namespace flowtile::editor
