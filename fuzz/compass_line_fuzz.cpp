// Any line as a compass line: the fields, the lamps and the needle point stay
// within the dial; nothing is read past the line.
#include <cstdlib>

#include "core/tools/compass_monitor.h"
#include "tool_lines_common.h"

using namespace flowtile::tools;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ExactLine line(data, size);
    const CompassReading r = decodeCompassLine(line.text);
    if (r.direction >= 0 && r.direction < 360) {
        const Point p = dialPoint({180, 180}, r.direction, kNeedleLength);
        if (p.x < 180 - kNeedleLength || p.x > 180 + kNeedleLength) std::abort();
    }
    (void)pitchLamps(r.pitch);
    (void)rollLamps(r.roll);
    return 0;
}
