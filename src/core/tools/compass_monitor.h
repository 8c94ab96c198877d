// The compass monitor's model (TfrmCmps without its widgets): the dial's
// marks, the needle, the pitch and roll lamps and the status text, from the
// "D:hhh,ppp,rrr" lines the board streams while the window is open.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/context/app_context.h"
#include "core/serial/link.h"
#include "core/tools/tool_routes.h"

namespace flowtile::tools {

struct Point {
    int x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

// The point at `radius` from `centre` for a heading in whole degrees (0 up,
// clockwise), with pi taken as 3.14 as the dial always was, rounded.
Point dialPoint(Point centre, int degrees, int radius);

// One mark of the dial: a line from the centre to `end`; labelled marks (every
// 10 degrees) carry their text, centred on `labelAt` and standing above it.
struct DialMark {
    Point end;
    bool labelled = false;
    std::string label;
    Point labelAt;
};
std::vector<DialMark> dialMarks(Point centre);
inline constexpr int kDialRadius = 150;  // the sky-blue disc
inline constexpr int kNeedleLength = 148;

// direction, pitch, roll: characters 3-5, 7-9, 11-13 (999 when not a number).
struct CompassReading {
    int direction = 999, pitch = 999, roll = 999;
};
CompassReading decodeCompassLine(std::string_view line);

enum class Lamp { White, Green, Blue };
inline constexpr int kLamps = 9;
// The lamps for a pitch and a roll below 360 (pnlPitch1 top ... pnlPitch9
// bottom; pnlRoll1 left ... pnlRoll9 right). A negative reading lights the
// lamp at the low end (the bottom pitch lamp, the leftmost roll lamp).
std::array<Lamp, kLamps> pitchLamps(int pitch);
std::array<Lamp, kLamps> rollLamps(int roll);

class CompassView {
public:
    virtual ~CompassView() = default;
    virtual void refresh() = 0;
    virtual void closeWindow() {}
};

class CompassMonitor : public CompanionRoute {
public:
    CompassMonitor(context::AppContext& ctx, serial::Link& link);
    ~CompassMonitor() override;
    CompassMonitor(const CompassMonitor&) = delete;
    CompassMonitor& operator=(const CompassMonitor&) = delete;

    void setView(CompassView* view) { view_ = view; }

    std::string caption = "Dir. Sensor Monitor";
    std::string closeCaption;
    std::string status;  // status bar panel 1: the whole line
    Point centre{180, 180};
    Point needleEnd{180, 30};
    bool needleMoved = false;  // blue at the first show, red once a heading came
    std::array<Lamp, kLamps> pitch{}, roll{};
    int dialDrawings = 0;  // how often the dial was drawn anew

    // The picture's size fixes the centre.
    void setPictureSize(int width, int height);
    // FormShow: the dial is drawn anew when the window was closed.
    void onShow();
    void closeClicked();
    // Any other way of closing (the close box, Escape) ends the same way, so
    // that the next show draws the dial again.
    void onClose() { state = WindowState::Closed; }

    // CompanionRoute: lines holding "D:" while the monitor is open.
    void onLine(const std::string& display) override;
    void lineLost() override;

private:
    context::AppContext& ctx_;
    serial::Link& link_;
    serial::RouteRegistration route_{link_, this};
    CompassView* view_ = nullptr;
};

}  // namespace flowtile::tools
