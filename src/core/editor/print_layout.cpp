/*
 * Turns a program's rows or text lines into numbered print pages of device-pixel positions for a
 * painter to draw. startJob builds the frame and header texts from the device and heading.
 * iconListing and textListing each hand a per-entry placing lambda to paginate, which fills pages
 * and breaks them against the frame's bottom limit. printRows supplies the icon listing's input
 * from an open program slot.
 */
#include "core/editor/print_layout.h"

#include <algorithm>
#include <cstdio>

#include "core/context/app_context.h"
#include "core/context/own_texts.h"
#include "core/document/captions.h"

namespace flowtile::editor {

namespace {

// The number is 1-based and zero-padded to three digits: index 0 gives "001:", while index 999
// gives the wider "1000:".
std::string numberText(int index) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%03d:", index + 1);
    return buf;
}

// The header texts and title of a job.
PrintJob startJob(const PrintDevice& device, const PrintHeading& heading) {
    PrintJob job;
    job.frame = pageFrame(device);
    job.title = heading.applicationTitle + " - [ " + heading.windowCaption + " ]";
    job.fileText =
        context::ownText(context::OwnText::PrintFile, heading.language) + heading.windowCaption;
    char date[48];
    std::snprintf(date, sizeof date, "%04d/%02d/%02d  %02d:%02d", heading.year, heading.month,
                  heading.day, heading.hour, heading.minute);
    job.dateText = context::ownText(context::OwnText::PrintDate, heading.language) + date;
    job.pageLabel = context::ownText(context::OwnText::PrintPage, heading.language);
    return job;
}

// Lays out `count` entries: place(entry, first entry of the page) returns the
// entry's bottom; a page ends when the next entry would end below y1. No
// page is started after the last entry.
template <typename Place>
void paginate(PrintJob& job, int count, int h, Place place) {
    // The first page keeps PrintPage's default number 1. An empty listing still gets this one
    // blank page.
    job.pages.push_back({});
    int first = 0;
    for (int i = 0; i < count; ++i) {
        const int bottom = place(job.pages.back(), i, first);
        // The test is whether an entry of height h would fit below this one, so the break happens
        // before overflowing rather than after. The i + 1 < count guard keeps a trailing empty
        // page from being created.
        if (bottom + h > job.frame.y1 && i + 1 < count) {
            PrintPage next;
            next.number = job.pages.back().number + 1;
            job.pages.push_back(next);
            // Later entries on the new page are placed relative to this first index, so they
            // restart at the top margin.
            first = i + 1;
        }
    }
}

}  // namespace

PageFrame pageFrame(const PrintDevice& device) {
    PageFrame f;
    // At 600 dpi t is 4. At 96 dpi the division gives 0, so the max keeps it at 1.
    f.t = std::max(1, device.dpi / 150);
    f.x0 = device.width * 5 / 100;
    f.x1 = device.width - f.x0;
    f.y0 = device.height * 5 / 100;
    f.y1 = device.height - f.y0;
    f.headerY = f.y0 - 2 * device.charHeight;
    f.footerY = f.y1 + device.charHeight;
    f.rightEnd = f.x1 - 10;
    return f;
}

std::string PrintJob::footerText(int page) const { return pageLabel + std::to_string(page); }

PrintJob iconListing(const PrintDevice& device, const TextWidth& width,
                     const std::vector<IconRowInput>& rows, bool grid,
                     const PrintHeading& heading) {
    PrintJob job = startJob(device, heading);
    const PageFrame& fr = job.frame;
    const int t = fr.t;
    const int ch = device.charHeight;
    const int cw = device.charWidth;
    // Row height in device pixels. For example, t = 4 and ch = 40 give h = 104, b = 277 (box
    // width) and e = (277 - 193) / 2 + 1 = 43 (the icon's horizontal inset inside the box).
    const int h = 16 * t + ch;
    const int b = h * 80 / 30;
    const int e = (b - h * 52 / 28) / 2 + 1;

    paginate(job, static_cast<int>(rows.size()), h, [&](PrintPage& page, int r, int f) {
        const IconRowInput& in = rows[static_cast<size_t>(r)];
        PrintedRow out;
        out.row = r;
        out.sno = in.sno;
        out.cno = in.cno;
        // Positions use r - f, the row's index within its page, so every page starts at y0.
        const int top = (r - f) * h + fr.y0 + 3 * t + 8;
        const int bottom = (r - f + 1) * h + fr.y0 + 8;
        out.number = numberText(r);
        out.numberX = fr.x0;
        out.numberY = top + 8 * t;
        // Each depth level indents by half a box width, after the number text and a 34-pixel gap.
        const int x = fr.x0 + width(out.number) + in.depth * (b / 2) + 34;
        out.box = {x, top, x + b, bottom};
        out.icon = {x + t + e, top + t + 1, x + b - t - e, bottom - t - 1};
        out.caption = in.caption;
        out.hasCaption = !in.caption.empty();
        if (out.hasCaption) {
            const int cx = x + b + 2 * t;
            out.captionBox = {cx, top, cx + width(in.caption) + 2 * cw, bottom};
            out.captionX = cx + cw;
            out.captionY = top + 8 * t;
        }
        page.rows.push_back(std::move(out));
        return bottom;
    });

    if (grid) {
        const int gridTop = fr.y0 + 3 * t + 8;
        std::vector<int> xs;
        const int step = std::max(1, b / 2);
        // The grid columns start where a depth-0 box sits after a "000:"-wide number. They step by
        // half a box, which matches the depth indent. Every page shares the same columns.
        for (int x = fr.x0 + width("000:") + 34; x < fr.x1; x += step) xs.push_back(x);
        for (PrintPage& page : job.pages) {
            page.gridX = xs;
            page.gridTop = gridTop;
            page.gridBottom = fr.y1;
        }
    }
    return job;
}

PrintJob textListing(const PrintDevice& device, const TextWidth& width,
                     const std::vector<std::string>& lines, const PrintHeading& heading) {
    PrintJob job = startJob(device, heading);
    const PageFrame& fr = job.frame;
    const int t = fr.t;
    const int h = 8 * t + device.charHeight;
    paginate(job, static_cast<int>(lines.size()), h, [&](PrintPage& page, int i, int f) {
        PrintedLine out;
        const int top = (i - f) * h + fr.y0 + 3 * t + 8;
        out.number = numberText(i);
        out.numberX = fr.x0;
        out.y = top + 4 * t;
        out.text = lines[static_cast<size_t>(i)];
        out.textX = fr.x0 + width(out.number) + 34;
        page.lines.push_back(std::move(out));
        // This is the line's bottom, which paginate compares with y1 to decide on a page break.
        return top + h - 3 * t;
    });
    return job;
}

std::vector<IconRowInput> printRows(const context::AppContext& ctx, int slot) {
    std::vector<IconRowInput> rows;
    // A closed slot yields no rows.
    if (!ctx.store.isOpen(slot)) return rows;
    for (const model::FLOWTILE& r : ctx.store.at(slot).items)
        rows.push_back({r.indent, r.sno, r.cno, document::caption(ctx, r)});
    return rows;
}

}  // namespace flowtile::editor
