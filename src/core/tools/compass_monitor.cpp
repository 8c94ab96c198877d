/*
 * Turns the board's "D:" lines into what the compass window draws: decodeCompassLine splits a
 * line, dialPoint places the needle, and pitchLamps and rollLamps light one lamp each. State lives
 * in public fields that the view reads on refresh. onShow resets the needle only when the window
 * was closed, and a reading of 360 or more leaves the matching part as it was.
 */
#include "core/tools/compass_monitor.h"

#include <algorithm>
#include <cmath>

#include "core/context/message_ids.h"
#include "core/tools/fields.h"

namespace flowtile::tools {

Point dialPoint(Point centre, int degrees, int radius) {
    const double theta = degrees / 180.0 * 3.14;
    // Screen y grows downward, hence the minus: centre (180,180), 90 degrees and radius 150 give
    // (330,180).
    return {centre.x + static_cast<int>(std::lround(std::sin(theta) * radius)),
            centre.y - static_cast<int>(std::lround(std::cos(theta) * radius))};
}

std::vector<DialMark> dialMarks(Point centre) {
    std::vector<DialMark> marks;
    // This makes 72 marks; labelled ones reach radius 158 and the others 153.
    for (int i = 0; i < 360; i += 5) {
        DialMark m;
        m.labelled = i % 10 == 0;
        m.end = dialPoint(centre, i, m.labelled ? 158 : 153);
        if (m.labelled) {
            m.label = std::to_string(i);
            m.labelAt = dialPoint(centre, i, 170);
        }
        marks.push_back(m);
    }
    return marks;
}

CompassReading decodeCompassLine(std::string_view line) {
    // For "D:090,010,020" this gives a direction of 90, a pitch of 10 and a roll of 20.
    return {intOr(charsAt(line, 3, 3), 999), intOr(charsAt(line, 7, 3), 999),
            intOr(charsAt(line, 11, 3), 999)};
}

std::array<Lamp, kLamps> pitchLamps(int pitch) {
    std::array<Lamp, kLamps> lamps{};
    lamps.fill(Lamp::White);
    if (pitch >= 360) return lamps;
    // Below the scale: the end lamp, not nothing.
    const int b = std::max(pitch, 0) / 40;
    // Each lamp covers 40 degrees, counted from the bottom up: pitch 100 gives b 2 and lights
    // index 6 green, while 160 to 199 lights the middle lamp blue.
    lamps[static_cast<std::size_t>(8 - b)] = b == 4 ? Lamp::Blue : Lamp::Green;
    return lamps;
}

std::array<Lamp, kLamps> rollLamps(int roll) {
    std::array<Lamp, kLamps> lamps{};
    lamps.fill(Lamp::White);
    if (roll >= 360) return lamps;
    const int b = std::max(roll, 0) / 20;
    // Bands are 20 degrees wide, counted from the left; a roll of 180 or more gives b 9 or higher
    // and leaves every lamp white.
    if (b < kLamps) lamps[static_cast<std::size_t>(b)] = b == 4 ? Lamp::Blue : Lamp::Green;
    return lamps;
}

CompassMonitor::CompassMonitor(context::AppContext& ctx, serial::Link& link)
    : CompanionRoute("D:"), ctx_(ctx), link_(link) {
    pitch.fill(Lamp::White);
    roll.fill(Lamp::White);
}

CompassMonitor::~CompassMonitor() = default;

void CompassMonitor::setPictureSize(int width, int height) {
    centre = {width / 2, height / 2};
    if (!needleMoved) needleEnd = {centre.x, centre.y - kDialRadius};
}

void CompassMonitor::onShow() {
    if (state != WindowState::Closed) return;
    state = WindowState::Open;
    closeCaption = ctx_.msg(kMsgClose);
    needleEnd = {centre.x, centre.y - kDialRadius};
    needleMoved = false;
    ++dialDrawings;
    if (view_) view_->refresh();
}

void CompassMonitor::lineLost() {
    if (view_) view_->closeWindow();
}

void CompassMonitor::closeClicked() {
    state = WindowState::Closed;
    if (view_) view_->closeWindow();
}

void CompassMonitor::onLine(const std::string& display) {
    const CompassReading r = decodeCompassLine(display);
    status = display;
    // A negative heading is read as it stands: -10 points 10 degrees left of north.
    if (r.direction < 360) {
        needleEnd = dialPoint(centre, r.direction, kNeedleLength);
        needleMoved = true;
    }
    if (r.pitch < 360) pitch = pitchLamps(r.pitch);
    if (r.roll < 360) roll = rollLamps(r.roll);
    if (view_) view_->refresh();
}

}  // namespace flowtile::tools
