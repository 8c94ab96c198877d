/*
 * Turns a core layout into painted pages and PDF files. layoutListing measures the print font on
 * the target device and asks the core for either the text listing of slot 0 or the icon listing of
 * the chosen slot. paintPage draws one page of that job from its precomputed coordinates, and
 * paintListing steps through all pages on one painter. writePdf chains layout, painting and
 * repairPdfText, which rewrites the finished file so that characters sharing a glyph with a
 * radical are named by the ideograph.
 */
#include "ui/print/print_view.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QHash>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QSvgRenderer>

#include "core/context/app_context.h"
#include "core/model/profile.h"
#include "core/support/pdf_text.h"
#include "core/support/text_file.h"
#include "ui/common/glyphs.h"
#include "ui/common/qt_text.h"

namespace flowtile::ui {

namespace {

// Width 1 << 20 is wider than any printed line, so drawText neither wraps nor clips sideways; only
// x, y and the line height matter.
QRect textBox(int x, int y, int height) { return QRect(x, y, 1 << 20, height); }

// A rectangle whose outline of width t lies inside [left, right) x [top, bottom),
// filled white, as a framed box is drawn on paper.
void frameBox(QPainter& p, const editor::PrintRect& r, int t) {
    // The pen is centred on the path, so insetting by half its width keeps the stroke inside.
    // Example: left 100, right 200 and t 2 give a rectangle from 101 with width 98, and the stroke
    // covers 100 to 200.
    const qreal half = t / 2.0;
    p.drawRect(QRectF(r.left + half, r.top + half, r.right - r.left - t, r.bottom - r.top - t));
}

// The characters below the ideographs that share an ideograph's glyph in
// `font` — the CJK radicals (U+2E80 to U+2FDF) and the Hangzhou numerals
// 〸〹〺 — each with the first ideograph (from U+3400) of that glyph.
support::CharacterRemap ideographsBehindRadicals(const QFont& font) {
    // A font with no usable raw form gives an empty map, and repairPdfText then changes nothing.
    const QRawFont raw = QRawFont::fromFont(font);
    support::CharacterRemap remap;
    if (!raw.isValid()) return remap;
    constexpr char16_t kFirstIdeograph = 0x3400, kEnd = 0xA000;
    QString ideographs;
    // The string holds every code point from U+3400 up to U+9FFF. Glyph 0, the missing glyph, is
    // skipped, and the first code point stored for each glyph is the lowest one, because the loop
    // runs upward.
    for (char16_t c = kFirstIdeograph; c < kEnd; ++c) ideographs += QChar(c);
    const QList<quint32> glyphs = raw.glyphIndexesForString(ideographs);
    QHash<quint32, char16_t> firstOfGlyph;
    for (qsizetype i = 0; i < glyphs.size(); ++i)
        if (glyphs[i] != 0 && !firstOfGlyph.contains(glyphs[i]))
            firstOfGlyph.insert(glyphs[i], static_cast<char16_t>(kFirstIdeograph + i));
    QString radicals;
    for (char16_t c = 0x2E80; c < 0x2FE0; ++c) radicals += QChar(c);
    for (char16_t c = 0x3038; c <= 0x303A; ++c) radicals += QChar(c);
    const QList<quint32> radicalGlyphs = raw.glyphIndexesForString(radicals);
    // A radical enters the map only when it has a real glyph that some ideograph also uses; all
    // other radicals stay as they are.
    for (qsizetype i = 0; i < radicalGlyphs.size() && i < radicals.size(); ++i) {
        const auto hit = firstOfGlyph.constFind(radicalGlyphs[i]);
        if (radicalGlyphs[i] != 0 && hit != firstOfGlyph.constEnd())
            remap.emplace(radicals[i].unicode(), *hit);
    }
    return remap;
}

}  // namespace

QFont printFont() {
    QFont f;
    f.setFamilies({QStringLiteral("MS PGothic"), QStringLiteral("Noto Sans CJK JP"),
                   QStringLiteral("Noto Sans JP"), QStringLiteral("DejaVu Sans")});
    f.setPointSizeF(9);  // 12 pixels on a 96-dpi screen
    // The PDF engine names each drawn glyph's character from the font's
    // character map; glyphs a shaper substituted have none there.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

editor::PrintHeading printHeading(const context::AppContext& ctx, const PrintSource& source) {
    editor::PrintHeading h;
    h.applicationTitle = ctx.applicationTitle;
    // In code style the caption comes from slot 0, the same slot whose text lines layoutListing
    // prints.
    const int slot = source.codeText ? 0 : source.slot;
    h.windowCaption = ctx.store.at(slot).caption;
    // The date and time are read once, so every field belongs to the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    h.year = now.date().year();
    h.month = now.date().month();
    h.day = now.date().day();
    h.hour = now.time().hour();
    h.minute = now.time().minute();
    h.language = ctx.language();
    return h;
}

editor::PrintJob layoutListing(const context::AppContext& ctx, const PrintSource& source,
                               QPaintDevice& device, const editor::PrintHeading& heading) {
    // Font and metrics are built for the device, so pixel sizes follow its resolution: the same
    // 9-point font measures more pixels on a 300-dpi printer than on a 96-dpi screen.
    const QFont font(printFont(), &device);
    const QFontMetrics fm(font, &device);
    editor::PrintDevice d;
    d.dpi = device.logicalDpiX();
    d.width = device.width();
    d.height = device.height();
    d.charHeight = fm.height();
    // The core gets the device in pixels: resolution, page size, line height and the advance of W
    // as a character width. It also gets a callback for exact widths of code-page strings.
    d.charWidth = fm.horizontalAdvance(QLatin1Char('W'));
    const editor::TextWidth width = [&fm](const std::string& text) {
        return fm.horizontalAdvance(fromCp(text));
    };
    if (source.codeText) return editor::textListing(d, width, ctx.store.at(0).textLines, heading);
    return editor::iconListing(d, width, editor::printRows(ctx, source.slot), source.grid, heading);
}

void paintPage(QPainter& p, const editor::PrintJob& job, int index) {
    const editor::PageFrame& fr = job.frame;
    const editor::PrintPage& page = job.pages[static_cast<size_t>(index)];
    const QFont font(printFont(), p.device());
    const QFontMetrics fm(font, p.device());
    const int ch = fm.height();
    // Square caps and mitred joins keep box corners closed at pen width fr.t.
    const QPen black(Qt::black, fr.t, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    p.setFont(font);
    p.setPen(black);
    p.setBrush(Qt::white);
    const auto rightAligned = [&](const std::string& text, int y) {
        const QString s = fromCp(text);
        // The text starts at rightEnd minus its own width, so it ends exactly at rightEnd.
        p.drawText(textBox(fr.rightEnd - fm.horizontalAdvance(s), y, ch),
                   Qt::AlignLeft | Qt::AlignTop, s);
    };

    // Header.
    p.drawText(textBox(fr.x0, fr.headerY, ch), Qt::AlignLeft | Qt::AlignTop, fromCp(job.fileText));
    rightAligned(job.dateText, fr.headerY);

    // The grid is drawn dotted, light grey and 1 pixel wide before the rows, so the white-filled
    // boxes cover it where they overlap.
    if (!page.gridX.empty()) {
        p.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 1, Qt::DotLine));
        for (int x : page.gridX) p.drawLine(x, page.gridTop, x, page.gridBottom);
        p.setPen(black);
    }

    for (const editor::PrintedRow& r : page.rows) {
        p.drawText(textBox(r.numberX, r.numberY, ch), Qt::AlignLeft | Qt::AlignTop,
                   QString::fromLatin1(r.number));
        frameBox(p, r.box, fr.t);
        // An icon whose resource is missing or invalid is skipped, but its framed box is still
        // drawn.
        QSvgRenderer glyph(QStringLiteral(":/icons/%1.svg").arg(rowGlyph(r.sno, r.cno)));
        if (glyph.isValid())
            glyph.render(&p, QRectF(r.icon.left, r.icon.top, r.icon.right - r.icon.left,
                                    r.icon.bottom - r.icon.top));
        p.setPen(black);
        p.setBrush(Qt::white);
        if (r.hasCaption) {
            frameBox(p, r.captionBox, fr.t);
            p.drawText(textBox(r.captionX, r.captionY, ch), Qt::AlignLeft | Qt::AlignTop,
                       fromCp(r.caption));
        }
    }
    // Text listings fill lines instead of rows; each kind is drawn from its own coordinates.
    for (const editor::PrintedLine& l : page.lines) {
        p.drawText(textBox(l.numberX, l.y, ch), Qt::AlignLeft | Qt::AlignTop,
                   QString::fromLatin1(l.number));
        p.drawText(textBox(l.textX, l.y, ch), Qt::AlignLeft | Qt::AlignTop, fromCp(l.text));
    }

    // Footer.
    rightAligned(job.footerText(page.number), fr.footerY);
}

bool paintListing(QPagedPaintDevice& device, const editor::PrintJob& job) {
    QPainter p;
    if (!p.begin(&device)) return false;
    for (size_t i = 0; i < job.pages.size(); ++i) {
        // Every page after the first asks the device for a new page. The one painter stays open
        // across all pages.
        if (i > 0) device.newPage();
        paintPage(p, job, static_cast<int>(i));
    }
    // The result of end is the result of the whole listing.
    return p.end();
}

support::Status repairPdfText(const std::string& path) {
    support::Expected<std::string> bytes = support::readFileBytes(path);
    if (!bytes) return bytes.status();
    // The map is built once, on the first repair, from the print font; later calls reuse it.
    static const support::CharacterRemap remap = ideographsBehindRadicals(printFont());
    const std::string repaired = support::remapPdfText(*bytes, remap);
    // An unchanged file is left alone and counts as success.
    if (repaired == *bytes) return {};
    return support::writeFileAtomic(path, repaired);
}

support::Status writePdf(const std::string& path, const context::AppContext& ctx,
                         const PrintSource& source) {
    QPdfWriter writer(fromPath(path));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setCreator(QStringLiteral("Flowtile"));
    // The layout is measured against the PDF writer itself, so all positions are in its
    // resolution.
    const editor::PrintJob job = layoutListing(ctx, source, writer, printHeading(ctx, source));
    writer.setTitle(fromCp(job.title));
    // A painting failure gives a failure naming the path. Otherwise the repair's status is
    // returned, which includes any read or write error.
    if (!paintListing(writer, job)) return support::Failure{path, 0, 0, "cannot be written"};
    return repairPdfText(path);
}

}  // namespace flowtile::ui
