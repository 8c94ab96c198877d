// Window → Cascade: the program windows overlap, each offset by one title
// bar, and keep a working size (most of the MDI area) instead of shrinking
// to a few rows.
#pragma once

class QMdiArea;

namespace flowtile::ui {

// Cascades the visible, not minimised sub-windows of `area` in their stacking
// order (the active one on top). Each window is as large as the area less
// the offsets of the windows in the cascade, and at least two thirds of it.
void cascadeProgramWindows(QMdiArea* area);

}  // namespace flowtile::ui
