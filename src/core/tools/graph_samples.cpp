/*
 * Turns clock readings into a single millisecond count, stores samples in a fixed buffer, reads
 * sample values from the board's wired and wireless lines, and maps the span choices to time-axis
 * ranges. append stamps each sample with civilMs and tracks whether the timestamps still rise,
 * while clear resets the count and bumps the generation. timeAxisRange turns a span choice and the
 * first and last timestamps into the range the chart shows.
 */
#include "core/tools/graph_samples.h"

#include <sys/time.h>

#include <array>
#include <cstdio>
#include <ctime>

#include "core/support/codepage.h"
#include "core/tools/fields.h"

namespace flowtile::tools {

namespace {

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // January and February count as the end of the previous year, so a leap day falls last in the
    // shifted year.
    y -= m <= 2;
    // Division truncates toward zero, so for negative years the 399 makes the 400-year era round
    // down.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Day of the shifted year, counted from 1 March: for 1 January, m is 1, which gives
    // (153*10+2)/5 = 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01: y becomes 1969, era 4, yoe 369, doe 135080. Then 4*146097 + 135080 = 719468,
    // so the result is 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Span {
    int seconds;
    const char* japanese;  // UTF-8 here, 8-bit text when handed out
    const char* english;
};
constexpr std::array<Span, kSpanCount> kSpans{{
    {10, "10秒", "10sec"},
    {30, "30秒", "30sec"},
    {60, "1分", "1min"},
    {300, "5分", "5min"},
    {600, "10分", "10min"},
    {1800, "30分", "30min"},
    {3600, "1時間", "1hour"},
    {0, "全て", "All"},
}};

}  // namespace

std::int64_t civilMs(const GraphTime& t) {
    // A month or day of 0 (a record of zeros) counts as the first; a month
    // past 12 (a damaged record) as December.
    const unsigned month = t.month == 0 ? 1u : (t.month > 12 ? 12u : t.month);
    // A day of 0 adds no days, the same as day 1. Days past the month's end count on into the next
    // month.
    const std::int64_t days = daysFromCivil(t.year, month, 1) + (t.day == 0 ? 0 : t.day - 1);
    // For 1970-01-01 00:00:01.500 this gives 0 days and 1*1000 + 500 = 1500.
    return ((days * 24 + t.hour) * 60 + t.minute) * 60000 + std::int64_t{t.second} * 1000 +
           t.millisecond;
}

GraphTime nowLocalTime() {
    timeval tv{};
    ::gettimeofday(&tv, nullptr);
    std::tm tm{};
    const std::time_t secs = tv.tv_sec;
    ::localtime_r(&secs, &tm);
    GraphTime t;
    t.year = static_cast<std::uint16_t>(tm.tm_year + 1900);
    t.month = static_cast<std::uint8_t>(tm.tm_mon + 1);
    t.day = static_cast<std::uint8_t>(tm.tm_mday);
    t.hour = static_cast<std::uint8_t>(tm.tm_hour);
    t.minute = static_cast<std::uint8_t>(tm.tm_min);
    // A leap second of 60 is held at 59, so the reading keeps within the minute.
    t.second = static_cast<std::uint8_t>(tm.tm_sec > 59 ? 59 : tm.tm_sec);
    t.millisecond = static_cast<std::uint16_t>(tv.tv_usec / 1000);
    return t;
}

SampleBuffer::SampleBuffer() : data_(std::make_unique<GraphSample[]>(kGraphCapacity)) {}

void SampleBuffer::clear() {
    count_ = 0;
    ordered_ = true;
    ++generation_;
}

bool SampleBuffer::append(const GraphTime& time, const GraphValues& values) {
    if (full()) return false;
    GraphSample& s = data_[count_];
    s.time = time;
    s.values = values;
    s.ms = civilMs(time);
    // A single step back in time marks the buffer unordered until the next clear. Equal timestamps
    // keep it ordered.
    if (count_ > 0 && s.ms < data_[count_ - 1].ms) ordered_ = false;
    ++count_;
    return true;
}

std::optional<GraphValues> decodeWiredSample(std::string_view line) {
    if (line.size() < kMinSampleLineLength) return std::nullopt;
    GraphValues values{};
    for (int k = 1; k <= kGraphChannels; ++k)
        values[static_cast<std::size_t>(k - 1)] = static_cast<std::int16_t>(
            intOr(charsAt(line, static_cast<std::size_t>(valuePosition(k)), 4), 0));
    return values;
}

std::optional<GraphValues> decodeWirelessSample(std::string_view line) {
    if (line.size() < kMinSampleLineLength) return std::nullopt;
    GraphValues values{};
    for (int k = 1; k <= kGraphChannels; ++k) {
        char name[8];
        std::snprintf(name, sizeof name, "AD%02d=", k);
        // The first occurrence of the name counts, wherever it stands in the line.
        const std::size_t at = line.find(name);
        values[static_cast<std::size_t>(k - 1)] =
            at == std::string_view::npos
                ? kNoValue
                : static_cast<std::int16_t>(intOr(line.substr(at + 5, 4), 0));
    }
    return values;
}

int spanSeconds(int index) {
    // An index out of range gives 0, the same as the "All" choice.
    if (index < 0 || index >= kSpanCount) return 0;
    return kSpans[static_cast<std::size_t>(index)].seconds;
}

std::string spanLabel(int language, int index) {
    if (index < 0 || index >= kSpanCount) return {};
    const Span& s = kSpans[static_cast<std::size_t>(index)];
    return language == 1 ? std::string(s.english) : support::utf8ToCp932(s.japanese);
}

AxisRange timeAxisRange(int spanIndex, std::int64_t firstMs, std::int64_t lastMs) {
    const int seconds = spanSeconds(spanIndex);
    // "All" is automatic and spans first to last.
    if (seconds == 0) return {true, firstMs, lastMs};
    const std::int64_t span = std::int64_t{seconds} * 1000;
    // With the 1min span, first 0 and last 30000 give the fixed range 0 to 60000. With last 90000
    // the range slides to 30000 to 90000.
    if (lastMs <= firstMs + span) return {false, firstMs, firstMs + span};
    return {false, lastMs - span, lastMs};
}

}  // namespace flowtile::tools
