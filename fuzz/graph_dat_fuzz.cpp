// Any bytes as a sensor-graph `.dat` file: the loader takes as many whole
// records as there are (never more than the buffer's 72000), reads nothing
// past the data, and every record it took writes back to the same bytes
// (apart from the padding bytes, which are written as zeros).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/tools/graph_files.h"

using namespace flowtile::tools;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static SampleBuffer buffer;
    const LoadResult r = loadDatBytes({data, size}, buffer);
    const std::size_t expected = std::min(size / kDatRecordSize, kGraphCapacity);
    if (r.samples != expected || buffer.size() != expected) std::abort();
    if (r.truncated != (size / kDatRecordSize > kGraphCapacity)) std::abort();
    const std::string written = datBytes(buffer);
    if (written.size() != expected * kDatRecordSize) std::abort();
    for (std::size_t i = 0; i < expected; ++i) {
        const auto* in = data + i * kDatRecordSize;
        const auto* out =
            reinterpret_cast<const std::uint8_t*>(written.data()) + i * kDatRecordSize;
        if (std::memcmp(in, out, 7) != 0 || std::memcmp(in + 8, out + 8, 2) != 0 ||
            std::memcmp(in + 14, out + 14, 40) != 0)
            std::abort();
    }
    return 0;
}
