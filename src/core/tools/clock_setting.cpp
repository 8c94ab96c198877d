/*
 * Holds the clock window's six text fields and turns them into board traffic: onActivate fills
 * them from the PC clock, setClicked checks them with checkClockFields and sends the four lines of
 * clockSetLines, and getClicked sends "Tg". Replies come back through onReadReply, which refills
 * the fields with decodeClockReading, and onSetReply, which shows whether the set worked. The view
 * is optional; each call that touches it checks it first.
 */
#include "core/tools/clock_setting.h"

#include "core/context/message_ids.h"
#include "core/tools/fields.h"

namespace flowtile::tools {

std::array<std::string, kClockFields> decodeClockReading(std::string_view line) {
    // For "Tg20240305070809" the parts are "2024", "03", "05", "07", "08" and "09"; a shorter line
    // gives shorter or empty parts.
    return {std::string(charsAt(line, 3, 4)),  std::string(charsAt(line, 7, 2)),
            std::string(charsAt(line, 9, 2)),  std::string(charsAt(line, 11, 2)),
            std::string(charsAt(line, 13, 2)), std::string(charsAt(line, 15, 2))};
}

bool clockSetSucceeded(std::string_view line) { return charAt(line, 4) == '1'; }

bool clockKeyAccepted(char c) { return (c >= '0' && c <= '9') || c == '.' || c == '\b'; }

int daysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    // Gregorian leap rule: 2000 is a leap year and 1900 is not, so February 1900 has 28 days.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

ClockCheck checkClockFields(const std::array<std::string, kClockFields>& fields) {
    // Message numbers are taken as consecutive from the year's: an empty month field gives
    // kMsgClockYearEmpty + 1.
    for (int f = 0; f < kClockFields; ++f)
        if (fields[static_cast<std::size_t>(f)].empty())
            return {kMsgClockYearEmpty + f, static_cast<ClockField>(f)};
    std::array<int, kClockFields> v{};
    for (int f = 0; f < kClockFields; ++f)
        v[static_cast<std::size_t>(f)] = intOr(fields[static_cast<std::size_t>(f)], 0);
    struct Range {
        int low, high;
    };
    static constexpr Range ranges[kClockFields] = {{1900, 2035}, {1, 12}, {1, 31},
                                                   {0, 23},      {0, 59}, {0, 59}};
    for (int f = 0; f < kClockFields; ++f) {
        const int x = v[static_cast<std::size_t>(f)];
        const bool low = x >= ranges[f].low;
        if (!low || x > ranges[f].high) return {kMsgClockYearRange + f, static_cast<ClockField>(f)};
    }
    // This is reached only when every field is in range, so month indexes the table safely within
    // 1 to 12; 2023-02-29 fails here because February 2023 has 28 days.
    if (v[kDay] > daysInMonth(v[kYear], v[kMonth])) return {kMsgClockNoSuchDay, kDay};
    return {};
}

std::array<std::string, 4> clockSetLines(const std::array<std::string, kClockFields>& fields) {
    const auto v = [&](ClockField f) { return intOr(fields[f], 0); };
    // Numbers are zero-padded: fields 2024, 3, 5, 7, 8, 9 give Ts1:2024, Ts2:0305, Ts3:0708 and
    // Ts4:09.
    return {"Ts1:" + formatInt("%04d", v(kYear)),
            "Ts2:" + formatInt("%02d", v(kMonth)) + formatInt("%02d", v(kDay)),
            "Ts3:" + formatInt("%02d", v(kHour)) + formatInt("%02d", v(kMinute)),
            "Ts4:" + formatInt("%02d", v(kSecond))};
}

ClockSetting::ClockSetting(context::AppContext& ctx, serial::Link& link) : ctx_(ctx), link_(link) {}

ClockSetting::~ClockSetting() = default;

void ClockSetting::refresh() {
    if (view_) view_->refresh();
}

void ClockSetting::onActivate(const std::tm* now) {
    // An open window keeps what was typed; only a closed one is refilled.
    if (state != WindowState::Closed) return;
    state = WindowState::Open;
    closeCaption = ctx_.msg(kMsgClose);
    std::tm local{};
    if (now) {
        local = *now;
    } else {
        const std::time_t t = std::time(nullptr);
        localtime_r(&t, &local);
    }
    fields = {formatInt("%04d", local.tm_year + 1900), formatInt("%02d", local.tm_mon + 1),
              formatInt("%02d", local.tm_mday),        formatInt("%02d", local.tm_hour),
              formatInt("%02d", local.tm_min),         formatInt("%02d", local.tm_sec)};
    refresh();
    // Focus goes to the close button after the view shows the new fields.
    if (view_) view_->focusClose();
}

void ClockSetting::setClicked() {
    const ClockCheck check = checkClockFields(fields);
    if (check.message != 0) {
        ctx_.ui->ask(ctx_.msg(check.message), "Error", context::Icon::None, context::Buttons::Ok);
        if (view_) view_->focusField(check.field);
        return;
    }
    // The lines are sent one at a time with a 100 ms pause after each, the last one included.
    for (const std::string& line : clockSetLines(fields)) {
        link_.sendLine(line);
        link_.waitMs(100);
    }
}

void ClockSetting::getClicked() { link_.sendLine("Tg"); }

void ClockSetting::onReadReply(const std::string& display) {
    fields = decodeClockReading(display);
    refresh();
}

void ClockSetting::onSetReply(const std::string& display) {
    if (clockSetSucceeded(display)) {
        ctx_.ui->ask(ctx_.msg(kMsgClockSet), "Success", context::Icon::None, context::Buttons::Ok);
    } else {
        ctx_.ui->ask(ctx_.msg(kMsgClockNotSet), "Error", context::Icon::None, context::Buttons::Ok);
    }
}

}  // namespace flowtile::tools
