/*
 * Prepares sensor samples for drawing: it picks the samples in a time span, reduces them to a few
 * points per pixel column, and chooses value-axis and time-tick layouts. visibleSamples gives the
 * window, and decimateAll walks it, keeping each column's lowest and highest value per channel.
 * decimateAll can pass over whole blocks using BlockIndex, whose update() extends per-block ranges
 * as the buffer grows and rebuilds them when its generation changes. The index must come from the
 * same samples that are passed, since its ranges store absolute sample positions.
 */
#include "core/tools/graph_plot.h"

#include <algorithm>

namespace flowtile::tools {

SampleWindow visibleSamples(std::span<const GraphSample> samples, bool ordered, std::int64_t minMs,
                            std::int64_t maxMs) {
    // Unordered samples cannot be searched by time, so the whole span is used.
    if (!ordered) return {0, samples.size()};
    const auto begin =
        std::lower_bound(samples.begin(), samples.end(), minMs,
                         [](const GraphSample& s, std::int64_t ms) { return s.ms < ms; });
    const auto end =
        std::upper_bound(begin, samples.end(), maxMs,
                         [](std::int64_t ms, const GraphSample& s) { return ms < s.ms; });
    std::size_t first = static_cast<std::size_t>(begin - samples.begin());
    std::size_t last = static_cast<std::size_t>(end - samples.begin());
    // One neighbour is added on each side so lines run to the edges: with ms 0,10,20,30,40 and a
    // span of 15..25, the search gives [2,3) and the window becomes [1,4), the samples at 10 to
    // 30.
    if (first > 0) --first;
    if (last < samples.size()) ++last;
    return {first, last};
}

void BlockIndex::update(const SampleBuffer& buffer) {
    // A new generation means the samples were replaced, so every block is rebuilt.
    if (buffer.generation() != generation_) {
        blocks_.clear();
        generation_ = buffer.generation();
    }
    // Only complete blocks are indexed, and decimateAll reads a partial last block sample by
    // sample; if the buffer shrank below the indexed blocks, all are dropped.
    const std::size_t complete = buffer.size() / kBlock;
    if (blocks_.size() > complete) blocks_.clear();
    blocks_.reserve(kGraphCapacity / kBlock + 1);
    while (blocks_.size() < complete) {
        const std::size_t start = blocks_.size() * kBlock;
        Block block{};
        for (std::size_t i = start; i < start + kBlock; ++i) {
            const GraphSample& s = buffer[i];
            for (std::size_t c = 0; c < kGraphChannels; ++c) {
                const std::int16_t v = s.values[c];
                if (v == kNoValue) continue;
                Range& r = block[c];
                // Positions are absolute indexes into the buffer.
                const auto at = static_cast<std::uint32_t>(i);
                // A range whose low is above its high holds no value yet; missing values never
                // enter, so a block without values stays that way.
                if (r.low > r.high) {
                    r = {v, v, at, at};
                } else if (v < r.low) {
                    r.low = v;
                    r.lowAt = at;
                } else if (v > r.high) {
                    r.high = v;
                    r.highAt = at;
                }
            }
        }
        blocks_.push_back(block);
    }
}

void decimateAll(std::span<const GraphSample> samples, SampleWindow window,
                 const std::array<bool, kGraphChannels>& wanted, std::int64_t minMs,
                 std::int64_t maxMs, int columns, PlotLines& out, const BlockIndex* index) {
    for (auto& line : out) line.clear();
    window.last = std::min(window.last, samples.size());
    if (window.first >= window.last) return;
    columns = std::max(1, columns);
    const std::size_t count = window.last - window.first;

    // At two samples per column or fewer nothing would be saved, so every value passes through.
    if (count <= 2 * static_cast<std::size_t>(columns)) {
        for (std::size_t i = window.first; i < window.last; ++i) {
            const GraphSample& s = samples[i];
            for (std::size_t c = 0; c < kGraphChannels; ++c)
                if (wanted[c] && s.values[c] != kNoValue) out[c].push_back({s.ms, s.values[c]});
        }
        return;
    }

    const std::int64_t width = std::max<std::int64_t>(1, maxMs - minMs);
    const auto columnOf = [&](std::int64_t ms) -> std::int64_t {
        if (ms < minMs) return -1;  // the neighbour before the span: a column of its own
        if (ms > maxMs) return columns;
        // Span 0..1000 ms with 100 columns gives width 1000: 995 ms falls in column 99, and 1000
        // ms, which would be 100, is clamped to 99. Neighbours outside the span get -1 or columns,
        // apart from the edge columns.
        return std::min<std::int64_t>(columns - 1, (ms - minMs) * columns / width);
    };

    // Per connector: the lowest and highest value of its current column and
    // where they came.
    struct Column {
        std::int64_t column = 0;
        bool open = false;
        std::int16_t low = 0, high = 0;
        std::size_t lowAt = 0, highAt = 0;
    };
    std::array<Column, kGraphChannels> state{};
    const auto flush = [&](std::size_t c) {
        Column& col = state[c];
        if (!col.open) return;
        const GraphSample& lo = samples[col.lowAt];
        const GraphSample& hi = samples[col.highAt];
        // Low and high go out in the order they came, so a rise stays a rise; a sample that is
        // both gives one point.
        if (col.lowAt == col.highAt) {
            out[c].push_back({lo.ms, lo.values[c]});
        } else if (col.lowAt < col.highAt) {
            out[c].push_back({lo.ms, lo.values[c]});
            out[c].push_back({hi.ms, hi.values[c]});
        } else {
            out[c].push_back({hi.ms, hi.values[c]});
            out[c].push_back({lo.ms, lo.values[c]});
        }
        col.open = false;
    };
    std::array<std::size_t, kGraphChannels> channels{};
    std::size_t channelCount = 0;
    for (std::size_t c = 0; c < kGraphChannels; ++c)
        if (wanted[c]) channels[channelCount++] = c;
    constexpr std::size_t kBlock = BlockIndex::kBlock;
    // Only samples covered by indexed blocks can take the shortcut; without an index none can.
    const std::size_t indexed = index ? std::min(index->size() * kBlock, samples.size()) : 0;
    for (std::size_t i = window.first; i < window.last; ++i) {
        const GraphSample& s = samples[i];
        const std::int64_t column = columnOf(s.ms);
        // At a block start, a block that lies wholly in the window and the index, with its first
        // and last samples in one column, stands for its samples; for samples in time order, every
        // sample between them is in that column too.
        if (i % kBlock == 0 && i + kBlock <= std::min(window.last, indexed) &&
            columnOf(samples[i + kBlock - 1].ms) == column) {
            // A whole block in this column: its lowest and highest values.
            const BlockIndex::Block& block = (*index)[i / kBlock];
            for (std::size_t n = 0; n < channelCount; ++n) {
                const std::size_t c = channels[n];
                const BlockIndex::Range& r = block[c];
                if (r.low > r.high) continue;
                Column& col = state[c];
                if (col.open && col.column == column) {
                    if (r.low < col.low) {
                        col.low = r.low;
                        col.lowAt = r.lowAt;
                    }
                    if (r.high > col.high) {
                        col.high = r.high;
                        col.highAt = r.highAt;
                    }
                    continue;
                }
                flush(c);
                col = {column, true, r.low, r.high, r.lowAt, r.highAt};
            }
            // Together with the loop's ++i, this moves to the next block start.
            i += kBlock - 1;
            continue;
        }
        for (std::size_t n = 0; n < channelCount; ++n) {
            const std::size_t c = channels[n];
            const std::int16_t v = s.values[c];
            if (v == kNoValue) continue;
            Column& col = state[c];
            // A value in the open column only widens its range; else-if is enough because the
            // first value set low and high alike.
            if (col.open && col.column == column) {
                if (v < col.low) {
                    col.low = v;
                    col.lowAt = i;
                } else if (v > col.high) {
                    col.high = v;
                    col.highAt = i;
                }
                continue;
            }
            // A value in a new column closes the previous one first.
            flush(c);
            col.column = column;
            col.open = true;
            col.low = col.high = v;
            col.lowAt = col.highAt = i;
        }
    }
    // Closes each channel's last open column.
    for (std::size_t c = 0; c < kGraphChannels; ++c) flush(c);
}

void decimate(std::span<const GraphSample> samples, SampleWindow window, int channel,
              std::int64_t minMs, std::int64_t maxMs, int columns, std::vector<PlotPoint>& out) {
    out.clear();
    // A channel out of range gives no points; this path uses no index.
    if (channel < 0 || channel >= kGraphChannels) return;
    std::array<bool, kGraphChannels> wanted{};
    wanted[static_cast<std::size_t>(channel)] = true;
    PlotLines lines;
    decimateAll(samples, window, wanted, minMs, maxMs, columns, lines);
    out = std::move(lines[static_cast<std::size_t>(channel)]);
}

ValueAxis valueAxisFor(int low, int high) {
    if (low > high) return {};
    // The margin is a twentieth of the span but at least 10; data that are never negative keep the
    // axis at 0 or above.
    const int margin = std::max(10, (high - low) / 20);
    long lo = static_cast<long>(low) - margin;
    const long hi = static_cast<long>(high) + margin;
    if (low >= 0) lo = std::max(0L, lo);
    // A round step of 1, 2 or 5 times a power of ten for about six ticks.
    constexpr int kWantedSteps = 5;
    const double raw = static_cast<double>(hi - lo) / kWantedSteps;
    long step = 1;
    while (step * 10 <= raw) step *= 10;
    // For low 0 and high 1000: margin 50, lo 0, hi 1050, raw 210. step grows to 100, then 100 and
    // 200 fall short of 210, so step is 500, and the axis runs 0 to 1500 with 4 ticks.
    for (const long m : {1L, 2L, 5L, 10L}) {
        if (step * m >= raw) {
            step *= m;
            break;
        }
    }
    // Integer division truncates toward zero, so negatives are rounded explicitly: with step 500,
    // floorTo(-50) is -500 and ceilTo(-50) is 0.
    const auto floorTo = [step](long v) {
        return v >= 0 ? v / step * step : -((-v + step - 1) / step) * step;
    };
    const auto ceilTo = [step](long v) {
        return v >= 0 ? (v + step - 1) / step * step : -(-v / step) * step;
    };
    const long axisMin = floorTo(lo);
    // At least one step, so equal low and high still give an axis with height.
    const long axisMax = std::max(ceilTo(hi), axisMin + step);
    return {static_cast<int>(axisMin), static_cast<int>(axisMax),
            static_cast<int>((axisMax - axisMin) / step) + 1};
}

bool valueAxisMoves(const ValueAxis& shown, int low, int high) {
    if (low > high) return false;
    // The axis is redone when data leave it or fill less than half of it: shown 0..1500 with data
    // 100..600 gives 1000 < 1500, so it moves. The products use long to avoid int overflow.
    return low < shown.min || high > shown.max ||
           static_cast<long>(high - low) * 2 < static_cast<long>(shown.max - shown.min);
}

TimeTicks timeTicks(std::int64_t spanMs, int wanted) {
    TimeTicks t;
    const std::int64_t span = std::max<std::int64_t>(spanMs, 1);
    // At most one tick per millisecond, at least 2 and at most wanted (a wanted below 2 counts as
    // 2): a span of 3000 ms with wanted 7 gives 7 ticks 500 ms apart.
    t.count = static_cast<int>(std::clamp<std::int64_t>(span + 1, 2, std::max(wanted, 2)));
    // Milliseconds are shown when ticks lie less than a second apart.
    t.milliseconds = span / (t.count - 1) < 1000;
    return t;
}

}  // namespace flowtile::tools
