/*
 * Turns the board's "#Pixy" lines into colour blocks and keeps the camera monitor window's state.
 * onLine decodes each line into the frame slot not last shown, switches activeFrame to it and
 * rebuilds the text list. rectangles then scales the latest frame's blocks with pixyRect and
 * signatureColour. onShow blanks the picture until the next line arrives, and thresholdChanged
 * sends the clamped threshold over the link; rulerTicks computes the tick marks of the rulers
 * beside the picture.
 */
#include "core/tools/pixy_monitor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/context/message_ids.h"
#include "core/tools/fields.h"

namespace flowtile::tools {

PixyFrame decodePixyLine(std::string_view line) {
    PixyFrame frame;
    const auto field = [&](std::size_t p) { return intOr(charsAt(line, p, 3), 999); };
    // Each block is five three-character fields 4 characters apart; the separator after the fifth
    // field sits at p + 19 and the next block starts at p + 20.
    std::size_t p = 7;
    // A line is at most a few thousand characters: the loop ends at its end.
    while (p <= line.size()) {
        const int signature = field(p);
        // A signature that is not a number (999) ends the list, so a line with no blocks gives
        // count 0.
        if (signature == 999) break;
        // Blocks beyond the array's size are still walked past, but they are not stored.
        if (frame.count < kPixyFrameBlocks) {
            frame.blocks[static_cast<std::size_t>(frame.count++)] = {
                signature, field(p + 4), field(p + 8), field(p + 12), field(p + 16)};
        }
        // Any character other than ',' after a block, including the end of the line, ends the
        // list: two blocks followed by a space give count 2.
        if (charAt(line, p + 19) != ',') break;
        p += 20;
    }
    return frame;
}

std::string pixyBlockList(const PixyFrame& frame) {
    std::string text;
    for (int i = 0; i < frame.count; ++i) {
        const PixyBlock& b = frame.blocks[static_cast<std::size_t>(i)];
        char buf[96];
        std::snprintf(buf, sizeof buf, "[No.%3d] X=%3d Y=%3d W=%3d H=%3d\n", b.signature, b.x, b.y,
                      b.width, b.height);
        text += buf;
    }
    return text;
}

Rgb signatureColour(int signature) {
    static constexpr Rgb colours[] = {{255, 0, 0},   {255, 255, 0}, {0, 255, 0},   {0, 128, 0},
                                      {0, 255, 255}, {0, 0, 255},   {255, 0, 255}, {192, 192, 192}};
    // Signatures outside 1 to 8 get a default Rgb, which is white.
    if (signature < 1 || signature > 8) return {};
    return colours[signature - 1];
}

PixyRect pixyRect(const PixyBlock& b, double scale) {
    // With the default scale 2, x = 10 and width = 25 give left 20 and right 70.
    const auto px = [scale](int v) { return static_cast<int>(std::lround(v * scale)); };
    return {px(b.x), px(b.y), px(b.x + b.width), px(b.y + b.height), signatureColour(b.signature)};
}

std::vector<RulerTick> rulerTicks(const RulerScale& s, int pictureLength) {
    std::vector<RulerTick> ticks;
    const int start = s.startMargin;
    const int end = pictureLength - s.endMargin;
    const int span = s.maxValue - s.minValue;
    if (span <= 0 || end < start) return ticks;
    // Whole pixels per value, truncated: a 400-pixel picture with no margins over the span 0 to
    // 200 gives 2, so a tick step of 10 is 20 pixels; a picture shorter than the span gives 0 and
    // no ticks.
    const int perValue = (end - start) / span;
    const auto run = [&](int valueStep, int length, bool labelled) {
        const int step = perValue * valueStep;
        if (step <= 0) return;
        int value = 0;
        // Values count up from 0 by the value step while positions run to the end inclusive, so
        // positions 0 to 400 by 20 make 21 ticks.
        for (int pos = start; pos <= end; pos += step, value += valueStep)
            ticks.push_back({pos, length, labelled, value});
    };
    if (s.drawTicks) run(s.tickStep, s.tickLength, false);
    if (s.drawLabelTicks) run(s.labelStep, s.labelTickLength, true);
    return ticks;
}

PixyMonitor::PixyMonitor(context::AppContext& ctx, serial::Link& link)
    : CompanionRoute("#Pixy"), ctx_(ctx), link_(link) {}

PixyMonitor::~PixyMonitor() = default;

std::vector<PixyRect> PixyMonitor::rectangles() const {
    std::vector<PixyRect> out;
    // Right after a show no line has arrived, so nothing is drawn even though the frames keep
    // their old blocks.
    if (pictureCleared) return out;
    const PixyFrame& f = frame();
    for (int i = 0; i < f.count; ++i)
        out.push_back(pixyRect(f.blocks[static_cast<std::size_t>(i)]));
    return out;
}

void PixyMonitor::onActivate() {
    closeCaption = ctx_.msg(kMsgClose);
    thresholdVisible = ctx_.settings.pixyThreshold != 0;
    if (view_) view_->refresh();
}

void PixyMonitor::onShow() {
    state = WindowState::Open;
    // The pictures start empty at every show; the frames survive.
    labelData.clear();
    pictureCleared = true;
    if (view_) view_->refresh();
}

void PixyMonitor::lineLost() {
    if (view_) view_->closeWindow();
}

void PixyMonitor::closeClicked() {
    state = WindowState::Closed;
    if (view_) view_->closeWindow();
}

void PixyMonitor::thresholdChanged(int value) {
    // Out-of-range values are clamped to 0 ... kPixyThresholdMax before they are stored and sent.
    threshold = std::clamp(value, 0, kPixyThresholdMax);
    link_.sendLine("set_pixy:0," + std::to_string(threshold) + " ");
}

void PixyMonitor::onLine(const std::string& display) {
    // Alternates between the two frames: the new line goes into the other slot, and frame() then
    // returns it.
    activeFrame = 1 - activeFrame;
    frames[static_cast<std::size_t>(activeFrame)] = decodePixyLine(display);
    labelData = pixyBlockList(frame());
    pictureCleared = false;
    if (view_) view_->refresh();
}

}  // namespace flowtile::tools
