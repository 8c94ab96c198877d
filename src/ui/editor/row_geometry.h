// Pixel geometry of the rows of a program window, in canvas coordinates.
// Dialog and menu positions derive from it, so it holds whether or not the
// canvas is drawn as one oversized surface.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace flowtile::ui {

constexpr int kRowPitch = 30;
constexpr int kRowTop = 8;
constexpr int kIconWidth = 80;
constexpr int kIconHeight = 30;
constexpr int kCaptionMinWidth = 240;
constexpr int kCaptionMargin = 8;
constexpr int kCanvasHeight = 30030;
constexpr int kMaxVerticalPosition = 990;
constexpr int kMaxHorizontalPosition = 50;
constexpr int kColumnPitch = 80;            // one horizontal scroll step
constexpr int kGridStep = 40;               // one depth step
constexpr unsigned kGridColour = 12639424;  // 0x00BBGGRR

inline int iconLeft(int depth) { return 40 * depth + 34; }
inline int rowTop(int row) { return kRowPitch * row + kRowTop; }
inline QPoint lineLabelPos(int row) { return QPoint(4, kRowPitch * row + 18); }
inline QRect iconRect(int row, int depth) {
    return QRect(iconLeft(depth), rowTop(row), kIconWidth, kIconHeight);
}

// Caption buttons grow in 40-pixel steps, one grid column at a time.
inline int captionButtonWidth(int textWidth) {
    const int need = kCaptionMargin + textWidth + 4;
    if (need < kCaptionMinWidth) return kCaptionMinWidth;
    return kCaptionMinWidth + 40 * ((need - kCaptionMinWidth) / 40 + 1);
}
inline QRect captionRect(int row, int depth, int textWidth) {
    return QRect(iconLeft(depth) + kIconWidth, rowTop(row), captionButtonWidth(textWidth),
                 kIconHeight);
}

// Scroll positions move the canvas: vertical p rows, horizontal h columns.
inline int canvasTop(int p) { return -kRowPitch * p; }
inline int canvasLeft(int h) { return -kColumnPitch * h; }

// Vertical position that puts `row` in the middle of a view `viewHeight`
// pixels high, kept within the scroll range.
inline int scrollPositionForRow(int row, int viewHeight) {
    int p = row - (viewHeight / kRowPitch) / 2;
    if (p < 0) p = 0;
    if (p > kMaxVerticalPosition) p = kMaxVerticalPosition;
    return p;
}

// Where a command dialog goes beside the icon of its row: `icon` in screen
// coordinates, `available` the desktop's area. Below the row and right of
// the icon, pulled back inside the desktop.
inline QPoint dialogPosition(const QRect& icon, const QSize& dialog, const QRect& available) {
    int top = icon.top() + 30;
    int left = icon.left() + 92;
    if (top + dialog.height() + 40 > available.bottom() + 1) {
        top = available.bottom() + 1 - dialog.height() - 40;
    }
    if (left + dialog.width() > available.right() + 1) {
        left = available.right() + 1 - dialog.width();
    } else if (left < available.left()) {
        left = available.left();
    }
    if (top < available.top()) top = available.top();
    return QPoint(left, top);
}

}  // namespace flowtile::ui
