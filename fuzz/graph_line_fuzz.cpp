// Any display text as a sample line, wired ("CN1=" fields by position) and
// wireless ("AD01=" fields by name): lines of 89 characters or fewer give no
// sample, longer ones always one, and nothing is read past the line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "core/tools/fields.h"
#include "core/tools/graph_samples.h"

using namespace flowtile::tools;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A copy of exactly the line's length, so that a read past it is caught.
    const auto copy = std::make_unique<char[]>(size == 0 ? 1 : size);
    for (std::size_t i = 0; i < size; ++i) copy[i] = static_cast<char>(data[i]);
    const std::string_view line(copy.get(), size);
    const bool longEnough = size >= kMinSampleLineLength;
    const auto wired = decodeWiredSample(line);
    const auto wireless = decodeWirelessSample(line);
    if (wired.has_value() != longEnough || wireless.has_value() != longEnough) std::abort();
    if (wired) {
        for (int k = 1; k <= kGraphChannels; ++k) {
            const int v = intOr(charsAt(line, static_cast<std::size_t>(valuePosition(k)), 4), 0);
            if ((*wired)[static_cast<std::size_t>(k - 1)] != static_cast<std::int16_t>(v))
                std::abort();
            if (v < -999 || v > 9999) std::abort();
        }
    }
    if (wireless && line.find("AD") == std::string_view::npos) {
        for (std::int16_t v : *wireless)
            if (v != kNoValue) std::abort();
    }
    return 0;
}
