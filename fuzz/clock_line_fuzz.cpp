// Any line as the clock's reading or set reply, and any six fields through
// the set button's checks: a passing set always forms a real date.
#include <cstdlib>

#include "core/tools/clock_setting.h"
#include "tool_lines_common.h"

using namespace flowtile::tools;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ExactLine line(data, size);
    const auto fields = decodeClockReading(line.text);
    (void)clockSetSucceeded(line.text);
    if (checkClockFields(fields).message == 0) {
        const auto lines = clockSetLines(fields);
        if (lines[0].size() != 8 || lines[1].size() != 8 || lines[2].size() != 8 ||
            lines[3].size() != 6)
            std::abort();
    }
    return 0;
}
