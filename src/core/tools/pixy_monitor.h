// The Pixy camera monitor's model (TfrmPixy without its widgets): the colour
// blocks of the "#Pixy" lines the board streams, as rectangles on a 640 x 400
// picture of the camera's 320 x 200 view and as a text list, the rulers
// around the picture, the legend colours and the detection threshold.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/context/app_context.h"
#include "core/serial/link.h"
#include "core/tools/tool_routes.h"

namespace flowtile::tools {

struct PixyBlock {
    int signature = 0, x = 0, y = 0, width = 0, height = 0;
};
inline constexpr int kPixyFrameBlocks = 10;
struct PixyFrame {
    int count = 0;
    std::array<PixyBlock, kPixyFrameBlocks> blocks{};
};

// A "#Pixy" line: blocks of five three-character numbers (999 where not a
// number), the first at the seventh character, 20 characters a block joined
// by ","; a signature of 999 ends the list. Blocks after the tenth are
// not kept.
PixyFrame decodePixyLine(std::string_view line);
// "[No.%3d] X=%3d Y=%3d W=%3d H=%3d\n" for every block.
std::string pixyBlockList(const PixyFrame& frame);

struct Rgb {
    std::uint8_t r = 255, g = 255, b = 255;
    bool operator==(const Rgb&) const = default;
};
// The colour of a signature (1 red ... 8 silver; white for any other).
Rgb signatureColour(int signature);

inline constexpr double kPixyScale = 2.0;
inline constexpr int kPixyGraphWidth = 640, kPixyGraphHeight = 400;
struct PixyRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    Rgb colour;
    bool operator==(const PixyRect&) const = default;
};
// The block's outline on the picture: camera pixels times the scale, rounded.
PixyRect pixyRect(const PixyBlock& block, double scale = kPixyScale);

// One ruler (TQ_DRAW_SCALE).
struct RulerScale {
    int minValue = 0;
    int maxValue = 200;
    int labelStep = 20;
    int tickStep = 10;
    int labelTickLength = 8;
    int tickLength = 8;
    int startMargin = 0;
    int endMargin = 0;
    std::string unitText;
    bool drawBaseline = false;
    bool drawLabelTicks = true;
    bool drawTicks = true;
    bool drawLabels = true;
};
struct RulerTick {
    int position = 0;  // pixels from the ruler picture's start
    int length = 0;
    bool labelled = false;
    int value = 0;  // the label's value
};
// The ticks of a ruler picture `pictureLength` pixels long: the short ones
// first, then the labelled ones; the pixel steps are the whole pixels per
// value times the value steps.
std::vector<RulerTick> rulerTicks(const RulerScale& scale, int pictureLength);

class PixyView {
public:
    virtual ~PixyView() = default;
    virtual void refresh() = 0;
    virtual void closeWindow() {}
};

class PixyMonitor : public CompanionRoute {
public:
    PixyMonitor(context::AppContext& ctx, serial::Link& link);
    ~PixyMonitor() override;
    PixyMonitor(const PixyMonitor&) = delete;
    PixyMonitor& operator=(const PixyMonitor&) = delete;

    void setView(PixyView* view) { view_ = view; }

    std::string caption = "Pixy Monitor";
    std::string closeCaption;
    bool thresholdVisible = false;
    int threshold = 0;
    std::string labelData;
    std::array<PixyFrame, 2> frames{};
    int activeFrame = 0;
    bool pictureCleared = true;  // shown, and no line since
    const PixyFrame& frame() const { return frames[static_cast<std::size_t>(activeFrame)]; }
    // The outlines to draw for the latest line.
    std::vector<PixyRect> rectangles() const;

    void onActivate();
    void onShow();
    void closeClicked();
    void onClose() { state = WindowState::Closed; }
    // spinEditThreshold: every change sends "set_pixy:0,%d ".
    void thresholdChanged(int value);

    // CompanionRoute: lines holding "#Pixy" while the monitor is open.
    void onLine(const std::string& display) override;
    void lineLost() override;

private:
    context::AppContext& ctx_;
    serial::Link& link_;
    serial::RouteRegistration route_{link_, this};
    PixyView* view_ = nullptr;
};

inline constexpr int kPixyThresholdMax = 64000;

}  // namespace flowtile::tools
