// Any bytes as a sensor-graph CSV file: the loader never holds more than the
// buffer's 72000 samples, reports skipped lines with a line number inside the
// file, and what it read writes out as CSV and reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/tools/graph_files.h"

using namespace flowtile::tools;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static SampleBuffer buffer;
    static SampleBuffer again;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const LoadResult r = loadCsvBytes(bytes, buffer, "fuzz.csv");
    if (buffer.size() > kGraphCapacity || r.samples != buffer.size()) std::abort();
    std::size_t lines = 1;
    for (char c : bytes) lines += c == '\n';
    for (const auto& p : r.problems)
        if (p.line < 0 || static_cast<std::size_t>(p.line) > lines) std::abort();
    if (r.title.size() > size) std::abort();

    std::string text;
    for (const std::string& line : csvLines("title", buffer)) text += line + "\r\n";
    const LoadResult back = loadCsvBytes(text, again);
    if (!back.problems.empty() || again.size() != buffer.size()) std::abort();
    for (std::size_t i = 0; i < buffer.size(); ++i)
        if (!(again[i].time == buffer[i].time) || again[i].values != buffer[i].values) std::abort();
    return 0;
}
