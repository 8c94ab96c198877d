/*
 * Resamples a recorded sensor log onto the simulator's kSampleMs grid, one track per connector. A
 * recording is checked whole first: if it is empty, goes back in time or spans more than
 * kMaxReplayMs, it is refused with a reason in the requested language.
 */
#include "core/simulation/replay.h"

#include <cinttypes>
#include <cstdio>

#include "core/simulation/texts.h"

namespace flowtile::simulation {

namespace {

// "h:mm:ss", however many hours, with ".mmm" when not whole seconds.
std::string duration(std::int64_t ms) {
    // For example, 3,723,450 ms gives "1:02:03.450", and 7,200,000 ms gives "2:00:00".
    const std::int64_t s = ms / 1000;
    char buf[64];
    int n = std::snprintf(buf, sizeof buf, "%" PRId64 ":%02d:%02d", s / 3600,
                          static_cast<int>(s / 60 % 60), static_cast<int>(s % 60));
    if (ms % 1000 != 0 && n > 0)
        std::snprintf(buf + n, sizeof buf - static_cast<size_t>(n), ".%03d",
                      static_cast<int>(ms % 1000));
    return buf;
}

// Only the reason is set; the other fields stay empty or zero.
support::Failure refused(std::string reason) { return {{}, 0, 0, std::move(reason)}; }

}  // namespace

support::Expected<ReplayTracks> replayTracks(std::span<const RecordedSample> samples,
                                             int language) {
    if (samples.empty()) return refused(text(language, Text::ReplayEmpty));
    // Checked whole before anything is allocated: a damaged file's times
    // would otherwise ask for a step every 10 ms across any span at all.
    for (size_t i = 1; i < samples.size(); ++i)
        if (samples[i].ms < samples[i - 1].ms)
            return refused(text(language, Text::ReplayBackwards, std::to_string(i + 1)));
    const std::int64_t first = samples.front().ms;
    const std::int64_t span = samples.back().ms - first;
    if (span > kMaxReplayMs) return refused(text(language, Text::ReplayTooLong, duration(span)));

    // The +1 counts the step at the first sample's own time, so a single sample or a zero span
    // still gives one step.
    const auto steps = static_cast<size_t>(span / kSampleMs + 1);
    ReplayTracks tracks;
    for (size_t cn = 0; cn < tracks.size(); ++cn) {
        bool carried = false;
        // A connector gets a track only if at least one sample has a value of 0 or more on it.
        for (const RecordedSample& s : samples) carried = carried || s.values[cn] >= 0;
        if (!carried) continue;
        auto& track = tracks[cn];
        track.assign(steps, 0);
        size_t i = 0;
        int value = 0;
        for (size_t k = 0; k < steps; ++k) {
            const std::int64_t at = first + static_cast<std::int64_t>(k) * kSampleMs;
            // Because times never go backwards, i only moves forward, so each connector costs one
            // pass over samples and steps together. The latest sample at or before the step's time
            // wins, and a -1 leaves the held value in place.
            for (; i < samples.size() && samples[i].ms <= at; ++i)
                if (samples[i].values[cn] >= 0) value = samples[i].values[cn];
            track[k] = value;
        }
    }
    return tracks;
}

}  // namespace flowtile::simulation
