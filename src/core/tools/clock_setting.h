// The controller clock window's model (TfrmTimeSet without its widgets): six
// number fields, the key filter, the checks before a set, the "Ts" lines that
// set the board's clock and the "Tg" request that reads it, and the board's
// replies (routed here by the ARM board's link while the window is open).
#pragma once

#include <array>
#include <ctime>
#include <string>
#include <string_view>

#include "core/context/app_context.h"
#include "core/serial/link.h"
#include "core/tools/tool_routes.h"

namespace flowtile::tools {

enum ClockField { kYear, kMonth, kDay, kHour, kMinute, kSecond };
inline constexpr int kClockFields = 6;

// The six parts of a clock reading ("Tg" and fourteen digits): characters
// 3-6, 7-8, 9-10, 11-12, 13-14 and 15-16, cut short where the line ends.
std::array<std::string, kClockFields> decodeClockReading(std::string_view line);
// A set reply ("Ts:1"): its fourth character "1" means the clock was set.
bool clockSetSucceeded(std::string_view line);
// The key filter of the six fields: digits, "." and Backspace.
bool clockKeyAccepted(char c);
// Days of a month (1-12) in a year of the Gregorian calendar.
int daysInMonth(int year, int month);

// What the window must show of a refused set: the message and the field.
struct ClockCheck {
    int message = 0;  // 0: the fields are fine
    ClockField field = kYear;
};
// The checks of the set button in their order: empty fields (messages
// 151-156), then the ranges (157-162), then a day the month does not have
// (message 193, which names it; 159 is a day outside 1 ... 31).
ClockCheck checkClockFields(const std::array<std::string, kClockFields>& fields);
// The four "Ts" lines for fields that passed the checks.
std::array<std::string, 4> clockSetLines(const std::array<std::string, kClockFields>& fields);

class ClockView {
public:
    virtual ~ClockView() = default;
    virtual void refresh() = 0;
    virtual void focusField(ClockField /*field*/) {}
    virtual void focusClose() {}
};

class ClockSetting : public ClockRoute {
public:
    ClockSetting(context::AppContext& ctx, serial::Link& link);
    ~ClockSetting() override;
    ClockSetting(const ClockSetting&) = delete;
    ClockSetting& operator=(const ClockSetting&) = delete;

    void setView(ClockView* view) { view_ = view; }

    std::array<std::string, kClockFields> fields{};
    std::string closeCaption;

    // Opening: the fields show `now` (the PC's clock when not given).
    void onActivate(const std::tm* now = nullptr);
    void onClose() { state = WindowState::Closed; }
    // true when the field takes the typed character.
    static bool keyAccepted(char c) { return clockKeyAccepted(c); }
    void setClicked();  // btnTimeSet
    void getClicked();  // btnTimeGet

    // ClockRoute
    void onReadReply(const std::string& display) override;
    void onSetReply(const std::string& display) override;

private:
    void refresh();

    context::AppContext& ctx_;
    serial::Link& link_;
    serial::RouteRegistration route_{link_, this};
    ClockView* view_ = nullptr;
};

}  // namespace flowtile::tools
