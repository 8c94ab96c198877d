/*
 * Paints one program of ctx_.store, picked by slot_, as rows of an icon button and, on two-button
 * rows, a caption button, with optional line labels, a grid and the run marks of RowMarks. It
 * turns mouse and key input into signals for the owning window. Only rows inside the view are
 * painted. vpos_ and hpos_ go through canvasTop and canvasLeft to an offset added to row geometry,
 * and hitTest, marginRow and toWidget use the same offset, so clicks map to what is drawn. The
 * canvas edits nothing itself; the selected row is the only row state it keeps.
 */
#include "ui/editor/prog_canvas.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "core/context/app_context.h"
#include "core/editor/row_keys.h"
#include "ui/common/glyphs.h"
#include "ui/common/qt_text.h"
#include "ui/common/row_marks.h"
#include "ui/editor/row_geometry.h"

namespace flowtile::ui {

namespace {
const QColor kCaptionText(0x10, 0x2c, 0xc8);  // bold blue of the row buttons
// Face and edge of a raised button, then of a pressed (highlighted) one; drawButton picks one
// pair.
const QColor kFace(0xf7, 0xf9, 0xfc);
const QColor kFaceEdge(0x9a, 0xa8, 0xb8);
const QColor kDownFace(0xcf, 0xe2, 0xff);
const QColor kDownEdge(0x1c, 0x6f, 0xd8);
const QColor kLit(0xff, 0xd8, 0x30);    // the row the program stands at
const QColor kHeat(0xff, 0x7a, 0x1a);   // rows run lately, fading
const QColor kBreak(0xd0, 0x20, 0x20);  // a breakpoint in the margin

// Pixel size keeps the text the same size whatever the screen's DPI setting; the first installed
// family of the list is used.
QFont uiFont(int pixelSize, bool bold) {
    QFont f;
    f.setFamilies({QStringLiteral("MS PGothic"), QStringLiteral("Noto Sans CJK JP"),
                   QStringLiteral("Noto Sans JP"), QStringLiteral("DejaVu Sans")});
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}
}  // namespace

ProgCanvas::ProgCanvas(context::AppContext& ctx, int slot, QWidget* parent)
    : QWidget(parent),
      ctx_(ctx),
      slot_(slot),
      buttonFont_(uiFont(12, true)),
      labelFont_(uiFont(12, false)) {
    // paintEvent fills the whole widget first, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Focus comes only from clicks or from the owner's setFocus, so the key signals fire only
    // after one of these.
    setFocusPolicy(Qt::ClickFocus);
    setMinimumSize(100, 60);
}

void ProgCanvas::setScroll(int vertical, int horizontal) {
    // Skips the repaint when neither position changed, as when scrollTo hands the bar values
    // straight back.
    if (vertical == vpos_ && horizontal == hpos_) return;
    vpos_ = vertical;
    hpos_ = horizontal;
    update();
}

void ProgCanvas::setGrid(bool on) {
    grid_ = on;
    update();
}

void ProgCanvas::setLineNumbers(bool on) {
    lineNumbers_ = on;
    update();
}

void ProgCanvas::setSelectedRow(int row) {
    selected_ = row;
    update();
}

QPoint ProgCanvas::toWidget(const QPoint& c) const {
    // The inverse of the offset subtracted in marginRow and hitTest.
    return QPoint(c.x() + canvasLeft(hpos_), c.y() + canvasTop(vpos_));
}

int ProgCanvas::captionTextWidth(int row) const {
    const model::Program& p = ctx_.store.at(slot_);
    // Rows with no caption entry measure 0. The font and the fromCp conversion match paintEvent,
    // so the hit area matches the painted button.
    if (row < 0 || row >= static_cast<int>(p.captions.size())) return 0;
    return QFontMetrics(buttonFont_)
        .horizontalAdvance(fromCp(p.captions[static_cast<size_t>(row)]));
}

void ProgCanvas::setRowMarks(RowMarks* marks) {
    // Drops the old marks' connection so they no longer repaint this canvas.
    if (marks_) disconnect(marks_, nullptr, this, nullptr);
    marks_ = marks;
    if (marks_) {
        connect(marks_, &RowMarks::changed, this, [this](int slot) {
            // A negative slot repaints every canvas, as does this canvas's own slot.
            if (slot < 0 || slot == slot_) update();
        });
    }
    update();
}

int ProgCanvas::marginRow(const QPoint& pos) const {
    const QPoint c(pos.x() - canvasLeft(hpos_), pos.y() - canvasTop(vpos_));
    // The margin is the strip left of a depth-0 icon and below kRowTop. Clicks there count for the
    // row band they fall in, even with no icon under them.
    if (c.x() < 0 || c.x() >= iconLeft(0) || c.y() < kRowTop) return -1;
    // Integer division by the row pitch: a point kRowPitch + 1 past kRowTop is row 1. Rows past
    // the program's last row give -1.
    const int row = (c.y() - kRowTop) / kRowPitch;
    return row < ctx_.store.at(slot_).count() ? row : -1;
}

ProgCanvas::Hit ProgCanvas::hitTest(const QPoint& pos) const {
    const model::Program& p = ctx_.store.at(slot_);
    const QPoint c(pos.x() - canvasLeft(hpos_), pos.y() - canvasTop(vpos_));
    if (c.y() < kRowTop) return {};
    const int row = (c.y() - kRowTop) / kRowPitch;
    if (row >= p.count()) return {};
    const model::FLOWTILE& rec = p.items[static_cast<size_t>(row)];
    // The icon is tested first. The caption is tested only on rows with two buttons, sized by
    // captionTextWidth as when painted. Gaps between buttons give None.
    if (iconRect(row, rec.indent).contains(c)) return {Part::Icon, row};
    if (model::buttonCount(rec.sno) == 2 &&
        captionRect(row, rec.indent, captionTextWidth(row)).contains(c)) {
        return {Part::Caption, row};
    }
    return {};
}

void ProgCanvas::mousePressEvent(QMouseEvent* event) {
    // A right click on an icon or caption takes the focus and selects the row before asking for
    // the menu; a right click elsewhere goes to QWidget.
    if (event->button() == Qt::RightButton) {
        const Hit hit = hitTest(event->position().toPoint());
        if (hit.part != Part::None) {
            setFocus(Qt::MouseFocusReason);
            setSelectedRow(hit.row);
            emit menuRequested(hit.row);
            return;
        }
    }
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A margin click only toggles a breakpoint, without selecting, and only while marks are set;
    // otherwise it falls through to hitTest and can end as canvasClicked.
    if (const int row = marginRow(event->position().toPoint()); row >= 0 && marks_) {
        marks_->toggleBreakpoint(slot_, row);
        return;
    }
    const Hit hit = hitTest(event->position().toPoint());
    switch (hit.part) {
        case Part::Icon:
            setSelectedRow(hit.row);
            emit iconClicked(hit.row);
            break;
        case Part::Caption:
            setSelectedRow(hit.row);
            emit captionClicked(hit.row);
            break;
        case Part::None:
            emit canvasClicked();
            break;
    }
}

void ProgCanvas::keyPressEvent(QKeyEvent* event) {
    using editor::RowMove;
    // Keypad arrows carry KeypadModifier, so they count as unmodified; any other modifier skips
    // the row keys.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        // -1 means no row move; a RowMove travels through the signal as its int value.
        int move = -1;
        switch (event->key()) {
            case Qt::Key_Up:
                move = static_cast<int>(RowMove::Up);
                break;
            case Qt::Key_Down:
                move = static_cast<int>(RowMove::Down);
                break;
            case Qt::Key_Home:
                move = static_cast<int>(RowMove::First);
                break;
            case Qt::Key_End:
                move = static_cast<int>(RowMove::Last);
                break;
            case Qt::Key_PageUp:
                move = static_cast<int>(RowMove::PageUp);
                break;
            case Qt::Key_PageDown:
                move = static_cast<int>(RowMove::PageDown);
                break;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                emit enterKey();
                return;
            default:
                break;
        }
        if (move >= 0) {
            emit moveKey(move);
            return;
        }
    }
    // Delete, Cut, Copy and Paste follow the platform's key bindings. Unhandled keys go to
    // QWidget, which passes them on to the parent.
    if (event->matches(QKeySequence::Delete))
        emit deleteKey();
    else if (event->matches(QKeySequence::Cut))
        emit cutKey();
    else if (event->matches(QKeySequence::Copy))
        emit copyKey();
    else if (event->matches(QKeySequence::Paste))
        emit pasteKey();
    else
        QWidget::keyPressEvent(event);
}

void ProgCanvas::drawButton(QPainter& p, const QRect& r, bool down) const {
    // Half a pixel in on each side puts the 1 px pen on pixel centres, so the antialiased outline
    // stays crisp and inside r.
    const QRectF box = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(down ? kDownEdge : kFaceEdge, 1));
    p.setBrush(down ? kDownFace : kFace);
    p.drawRoundedRect(box, 3, 3);
    // A pressed button is drawn flat, without the bevel.
    if (!down) {
        // A light bevel: white top edge, shade at the bottom.
        p.setPen(QPen(QColor(255, 255, 255), 1));
        p.drawLine(QPointF(box.left() + 3, box.top() + 1), QPointF(box.right() - 3, box.top() + 1));
        p.setPen(QPen(QColor(0xdd, 0xe3, 0xea), 1));
        p.drawLine(QPointF(box.left() + 3, box.bottom() - 1),
                   QPointF(box.right() - 3, box.bottom() - 1));
    }
}

// Behind the row: the lit band or the heat's glow; in the margin: a
// breakpoint's dot; past the row: its counters.
void ProgCanvas::drawMarks(QPainter& p, int row, const QRect& icon, int rowRight) const {
    // The band spans from x 0 to rowRight and reaches one pixel above and below the icon.
    const QRect band(0, icon.top() - 1, rowRight, icon.height() + 2);
    // The lit row wins over heat. Heat h gives alpha 0.15 + 0.6 h, e.g. 0.45 at h 0.5 and 0.75 at
    // 1; at or below 0.01 nothing is drawn.
    if (marks_->litSlot() == slot_ && marks_->litRow() == row) {
        p.fillRect(band, kLit);
    } else if (const float h = marks_->heat(slot_, row); h > 0.01f) {
        QColor c = kHeat;
        c.setAlphaF(0.15 + 0.6 * static_cast<double>(h));
        p.fillRect(band, c);
    }
    if (marks_->breakpoint(slot_, row)) {
        p.setPen(Qt::NoPen);
        p.setBrush(kBreak);
        // Taking iconLeft of the row's indent off the icon's x removes the depth, so the dots of
        // all rows line up at one x in the margin.
        const int left =
            icon.left() - iconLeft(ctx_.store.at(slot_).items[static_cast<size_t>(row)].indent);
        p.drawEllipse(QPointF(left + 29.5, icon.center().y() + 0.5), 4.5, 4.5);
    }
    const QString counter = marks_->counterText(slot_, row);
    if (!counter.isEmpty()) {
        // Just past the row's buttons, where the eye is.
        const model::FLOWTILE& rec = ctx_.store.at(slot_).items[static_cast<size_t>(row)];
        int x = icon.right() + 1;
        // On two-button rows the counter starts past the caption button, whose width is worked out
        // as in paintEvent. The text width is clamped at 0 near the right edge.
        if (model::buttonCount(rec.sno) == 2) x += captionButtonWidth(captionTextWidth(row));
        p.setFont(labelFont_);
        p.setPen(QColor(0x60, 0x30, 0x00));
        p.drawText(QRect(x + 8, icon.top(), std::max(0, rowRight - x - 8), icon.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, counter);
    }
}

void ProgCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The whole widget is painted on every pass because WA_OpaquePaintEvent leaves the background
    // uncleared; fromBgr reads the stored colour in blue-green-red order.
    p.fillRect(rect(), fromBgr(ctx_.settings.workspaceColour));
    const int top = canvasTop(vpos_);
    const int left = canvasLeft(hpos_);

    if (grid_) {
        // The grid image stays at the top of the visible area while the
        // canvas scrolls; its lines fall on the depth steps of the icons.
        const QRect g(left + 34, kRowTop, width(), height());
        p.fillRect(g, fromBgr(kGridColour));
        QPen dotted(Qt::white, 1, Qt::DotLine);
        p.setPen(dotted);
        // A dotted line every kGridStep pixels from the grid's left edge; lines left of the widget
        // are skipped.
        for (int x = g.left(); x < g.right(); x += kGridStep) {
            if (x >= 0) p.drawLine(x, g.top(), x, g.bottom());
        }
    }

    const model::Program& prog = ctx_.store.at(slot_);
    const int count = prog.count();
    // An empty program shows only the background and the grid.
    if (count == 0) return;
    // One row of slack on each side covers partly visible rows, and top is negative once scrolled
    // down. For example, if -top - kRowTop equals 5 pitches, first is 4. Both ends are then
    // clamped to the program.
    int first = (-top - kRowTop) / kRowPitch - 1;
    int last = (-top + height() - kRowTop) / kRowPitch + 1;
    if (first < 0) first = 0;
    if (last > count - 1) last = count - 1;

    p.setRenderHint(QPainter::Antialiasing);
    const qreal dpr = devicePixelRatioF();
    const QFontMetrics fm(buttonFont_);
    const QSize glyphSize(42, 28);
    for (int r = first; r <= last; ++r) {
        const model::FLOWTILE& rec = prog.items[static_cast<size_t>(r)];
        // A row is drawn pressed when highlighted holds true for it; rows beyond that list are
        // drawn raised.
        const bool down = r < static_cast<int>(prog.highlighted.size()) &&
                          prog.highlighted[static_cast<size_t>(r)];
        // Marks come first so the band lies behind the row's buttons; drawMarks needs marks_ set.
        if (marks_) drawMarks(p, r, iconRect(r, rec.indent).translated(left, top), width());
        if (lineNumbers_) {
            p.setFont(labelFont_);
            p.setPen(Qt::black);
            const QPoint lp = lineLabelPos(r) + QPoint(left, top);
            // 1-based with at least three digits: row 0 is "001", row 999 is "1000".
            p.drawText(QRect(lp.x(), lp.y(), 34, 16), Qt::AlignLeft | Qt::AlignTop,
                       QString::asprintf("%03d", r + 1));
        }
        const QRect icon = iconRect(r, rec.indent).translated(left, top);
        drawButton(p, icon, down);
        // The glyph is rendered at the device pixel ratio for sharp output on high-density
        // screens, then centred in the icon.
        const QPixmap glyph =
            glyphPixmap(QString::fromLatin1(rowGlyph(rec.sno, rec.cno)), glyphSize, dpr);
        p.drawPixmap(icon.left() + (icon.width() - glyphSize.width()) / 2,
                     icon.top() + (icon.height() - glyphSize.height()) / 2, glyph);
        if (model::buttonCount(rec.sno) == 2) {
            // A row without a caption entry gets an empty caption button.
            const QString text = r < static_cast<int>(prog.captions.size())
                                     ? fromCp(prog.captions[static_cast<size_t>(r)])
                                     : QString();
            // The width comes from the same text advance as captionTextWidth, so hitTest sees the
            // button as drawn.
            const QRect cap(icon.right() + 1, icon.top(),
                            captionButtonWidth(fm.horizontalAdvance(text)), kIconHeight);
            drawButton(p, cap, down);
            p.setFont(buttonFont_);
            p.setPen(kCaptionText);
            p.drawText(cap.adjusted(kCaptionMargin, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                       text);
        }
        // The mark stays while a dialog over the window is active
        // (a double click in the build window's error list selects a row).
        if (r == selected_ && (hasFocus() || window()->focusWidget() == this)) {
            p.setPen(QPen(kDownEdge, 1, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(icon).adjusted(-2.5, -1.5, 2.5, 1.5), 4, 4);
        }
    }
}

}  // namespace flowtile::ui
