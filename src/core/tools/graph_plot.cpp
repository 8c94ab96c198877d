#include "core/tools/graph_plot.h"

#include <algorithm>

namespace flowtile::tools {

SampleWindow visibleSamples(std::span<const GraphSample> samples, bool ordered,
                            std::int64_t minMs, std::int64_t maxMs) {
    if (!ordered) return {0, samples.size()};
    const auto begin = std::lower_bound(
        samples.begin(), samples.end(), minMs,
        [](const GraphSample& s, std::int64_t ms) { return s.ms < ms; });
    const auto end = std::upper_bound(
        begin, samples.end(), maxMs, [](std::int64_t ms, const GraphSample& s) { return ms < s.ms; });
    std::size_t first = static_cast<std::size_t>(begin - samples.begin());
    std::size_t last = static_cast<std::size_t>(end - samples.begin());
    if (first > 0) --first;
    if (last < samples.size()) ++last;
    return {first, last};
}

void decimate(std::span<const GraphSample> samples, SampleWindow window, int channel,
              std::int64_t minMs, std::int64_t maxMs, int columns, std::vector<PlotPoint>& out) {
    out.clear();
    if (channel < 0 || channel >= kGraphChannels) return;
    window.last = std::min(window.last, samples.size());
    if (window.first >= window.last) return;
    const auto c = static_cast<std::size_t>(channel);
    columns = std::max(1, columns);
    const std::size_t count = window.last - window.first;

    if (count <= 2 * static_cast<std::size_t>(columns)) {
        for (std::size_t i = window.first; i < window.last; ++i) {
            const std::int16_t v = samples[i].values[c];
            if (v != kNoValue) out.push_back({samples[i].ms, v});
        }
        return;
    }

    const std::int64_t width = std::max<std::int64_t>(1, maxMs - minMs);
    const auto columnOf = [&](std::int64_t ms) -> std::int64_t {
        if (ms < minMs) return -1;  // the neighbour before the span: a column of its own
        if (ms > maxMs) return columns;
        return std::min<std::int64_t>(columns - 1, (ms - minMs) * columns / width);
    };

    // The lowest and highest value of the current column and where they came.
    std::int64_t column = 0;
    bool open = false;
    std::size_t lowAt = 0, highAt = 0;
    const auto flush = [&] {
        if (!open) return;
        const GraphSample& lo = samples[lowAt];
        const GraphSample& hi = samples[highAt];
        if (lowAt == highAt) {
            out.push_back({lo.ms, lo.values[c]});
        } else if (lowAt < highAt) {
            out.push_back({lo.ms, lo.values[c]});
            out.push_back({hi.ms, hi.values[c]});
        } else {
            out.push_back({hi.ms, hi.values[c]});
            out.push_back({lo.ms, lo.values[c]});
        }
        open = false;
    };
    for (std::size_t i = window.first; i < window.last; ++i) {
        const std::int16_t v = samples[i].values[c];
        if (v == kNoValue) continue;
        const std::int64_t col = columnOf(samples[i].ms);
        if (!open || col != column) {
            flush();
            column = col;
            open = true;
            lowAt = highAt = i;
            continue;
        }
        if (v < samples[lowAt].values[c]) lowAt = i;
        if (v > samples[highAt].values[c]) highAt = i;
    }
    flush();
}

}  // namespace flowtile::tools
