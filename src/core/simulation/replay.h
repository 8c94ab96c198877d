// A sensor graph recording replayed in place of the simulated sensors: its
// samples, taken whenever a line came, turned into each connector's value
// at every step of the simulator's clock.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/simulation/simulator.h"
#include "core/support/status.h"

namespace flowtile::simulation {

// One recorded sample: its time (ms on the recorder's clock) and each
// connector's value, -1 where the sample carries none.
struct RecordedSample {
    std::int64_t ms = 0;
    std::array<int, kMaxConnectors> values{};
};

// Per connector (index = connector - 1), the values at kSampleMs steps.
using ReplayTracks = std::array<std::vector<int>, kMaxConnectors>;

// The longest recording that is replayed: an hour of simulated time.
inline constexpr std::int64_t kMaxReplayMs = 3'600'000;

// Each connector's value at every kSampleMs from the first sample, the last
// value carried held until the next (0 before its first); a connector that
// no sample carries stays empty, so its sensor is simulated. A recording
// with no samples, with a time earlier than the one before it, or whose
// first and last samples lie more than kMaxReplayMs apart is refused: the
// failure's reason says why in the language given (bytes in the code page).
support::Expected<ReplayTracks> replayTracks(std::span<const RecordedSample> samples, int language);

}  // namespace flowtile::simulation
