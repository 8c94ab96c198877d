// What the chart draws of the sample buffer: every sample stays in the
// buffer and the files, but a line gets at most two points per pixel column
// of the visible time span — the lowest and the highest value that fell into
// the column, in the order they came — so a full buffer draws as fast as a
// few seconds of data, and no peak is lost.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/tools/graph_samples.h"

namespace flowtile::tools {

struct PlotPoint {
    std::int64_t ms = 0;  // civilMs of the sample
    int value = 0;
    bool operator==(const PlotPoint&) const = default;
};

// The samples to look at for [minMs, maxMs]: those inside, and one on each
// side so that the lines run to the chart's edges. Ordered samples are found
// by bisection; otherwise it is the whole buffer.
struct SampleWindow {
    std::size_t first = 0;
    std::size_t last = 0;  // one past the end
};
SampleWindow visibleSamples(std::span<const GraphSample> samples, bool ordered, std::int64_t minMs,
                            std::int64_t maxMs);

// The points of connector `channel` (0-based) over the window on `columns`
// pixel columns, into `out` (cleared first). Values of kNoValue are no points.
// When the window holds no more than two samples per column, every sample is
// a point.
void decimate(std::span<const GraphSample> samples, SampleWindow window, int channel,
              std::int64_t minMs, std::int64_t maxMs, int columns, std::vector<PlotPoint>& out);

// The lowest and highest value of every connector in each block of 32
// samples, kept up to date as samples are added, so that a column spanning
// many samples is worked out from a few blocks. Only for samples in time
// order (a block must not straddle columns unseen).
class BlockIndex {
public:
    static constexpr std::size_t kBlock = 32;
    struct Range {
        std::int16_t low = 1, high = 0;       // low > high: no value in the block
        std::uint32_t lowAt = 0, highAt = 0;  // first sample with each
    };
    using Block = std::array<Range, kGraphChannels>;
    // Adds the blocks completed since the last call (all of them again after
    // the buffer was cleared).
    void update(const SampleBuffer& buffer);
    std::size_t size() const { return blocks_.size(); }
    const Block& operator[](std::size_t i) const { return blocks_[i]; }

private:
    std::vector<Block> blocks_;
    std::uint64_t generation_ = ~std::uint64_t{0};
};

// The same for every connector whose entry of `wanted` is set, in one pass
// over the samples (the others' lists are emptied). With an index (of the
// same ordered samples) whole blocks inside one column are taken at once;
// the points are the same.
using PlotLines = std::array<std::vector<PlotPoint>, kGraphChannels>;
void decimateAll(std::span<const GraphSample> samples, SampleWindow window,
                 const std::array<bool, kGraphChannels>& wanted, std::int64_t minMs,
                 std::int64_t maxMs, int columns, PlotLines& out,
                 const BlockIndex* index = nullptr);

// ---- the axes --------------------------------------------------------------------

// The value axis for lines between `low` and `high`: a little room above and
// below, on round numbers, and never below 0 for values that never are.
struct ValueAxis {
    int min = 0;  // the axis before any line: the whole 12-bit range, on round numbers
    int max = 5000;
    int ticks = 6;
    bool operator==(const ValueAxis&) const = default;
};
ValueAxis valueAxisFor(int low, int high);
// The axis moves only when the lines leave it or use less than half of it,
// so that it does not jump with every sample.
bool valueAxisMoves(const ValueAxis& shown, int low, int high);

// The time axis's ticks over `spanMs`: at most `wanted`, never closer than a
// millisecond, and labelled with milliseconds when they are less than a
// second apart (else several ticks would carry the same label).
struct TimeTicks {
    int count = 7;
    bool milliseconds = false;
};
TimeTicks timeTicks(std::int64_t spanMs, int wanted);

}  // namespace flowtile::tools
