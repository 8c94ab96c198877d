// The sensor graph's data: one sample is the PC's clock reading when a line
// came and the values of the 20 connectors; the buffer holds 72000 of them,
// allocated once. Here too: reading samples out of the board's lines (the
// wired "CN1=" value line by character position, the wireless line by its
// "AD01=" … "AD20=" field names), the time-axis spans and their arithmetic.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace flowtile::tools {

inline constexpr int kGraphChannels = 20;
inline constexpr std::size_t kGraphCapacity = 72000;
// A value that the line did not carry (written 0xFFFF in the files).
inline constexpr std::int16_t kNoValue = -1;

// A clock reading as the files keep it: the local date and time of day.
struct GraphTime {
    std::uint16_t year = 0;
    std::uint8_t month = 0;
    std::uint8_t day = 0;
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::uint8_t second = 0;
    std::uint16_t millisecond = 0;
    bool operator==(const GraphTime&) const = default;
};

// Milliseconds from 1970-01-01 00:00:00.000 to the reading, both taken as
// civil time of no time zone: a straight count that the time axis uses.
// Fields out of their range count on (a 31st of February is 3 March).
std::int64_t civilMs(const GraphTime& t);
// The PC's clock now, in local time.
GraphTime nowLocalTime();

using GraphValues = std::array<std::int16_t, kGraphChannels>;

struct GraphSample {
    GraphTime time;
    GraphValues values{};
    std::int64_t ms = 0;  // civilMs(time), kept for the time axis
};

// The 72000 samples, allocated once and reused; filled from index 0.
class SampleBuffer {
public:
    SampleBuffer();
    SampleBuffer(const SampleBuffer&) = delete;
    SampleBuffer& operator=(const SampleBuffer&) = delete;

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    bool full() const { return count_ >= kGraphCapacity; }
    void clear();
    // False (and nothing stored) once the buffer is full.
    bool append(const GraphTime& time, const GraphValues& values);
    const GraphSample& operator[](std::size_t i) const { return data_[i]; }
    std::span<const GraphSample> samples() const { return {data_.get(), count_}; }
    // True while no sample is earlier than the one before it (the PC's clock
    // may be set back, and files from outside may be in any order).
    bool ordered() const { return ordered_; }
    // Counts the clearings: what was worked out from the samples is stale
    // once it changes.
    std::uint64_t generation() const { return generation_; }

private:
    std::unique_ptr<GraphSample[]> data_;
    std::size_t count_ = 0;
    bool ordered_ = true;
    std::uint64_t generation_ = 0;
};

// Lines of 89 characters or fewer carry no sample.
inline constexpr std::size_t kMinSampleLineLength = 90;

// The wired sample of a "CN1=" line; nothing when the line is too short.
std::optional<GraphValues> decodeWiredSample(std::string_view line);
// The wireless sample: connector k's value follows "AD%02d=" wherever it
// stands, kNoValue where the line does not name it; nothing when too short.
std::optional<GraphValues> decodeWirelessSample(std::string_view line);

// ---- the time axis ----------------------------------------------------------------

inline constexpr int kSpanCount = 8;
inline constexpr int kDefaultSpan = 2;  // "1min"
inline constexpr int kSpanAll = 7;
// The span of a choice in seconds, 0 for "all" (and for an unknown index).
int spanSeconds(int index);
// The choice's label in a language (0 Japanese, 1 English), 8-bit text.
std::string spanLabel(int language, int index);

// What the time axis shows, in civilMs.
struct AxisRange {
    bool automatic = true;  // "all": from the first sample to the newest
    std::int64_t minMs = 0;
    std::int64_t maxMs = 0;
    bool operator==(const AxisRange&) const = default;
};
// While the newest sample lies within one span of the first, the axis shows
// first … first + span; after that it slides: newest − span … newest.
AxisRange timeAxisRange(int spanIndex, std::int64_t firstMs, std::int64_t lastMs);

}  // namespace flowtile::tools
