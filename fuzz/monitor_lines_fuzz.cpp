// Any line as a sensor monitor's value line or I/O configuration line, for
// both boards and every connector count: no crash, no read past the line,
// roles always 0-4 and sub-board numbers 0-8.
#include <cstdlib>

#include "core/tools/sensor_monitor.h"
#include "tool_lines_common.h"

using namespace flowtile::tools;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int count = 1 + data[0] % 21;
    const ExactLine line(data + 1, size - 1);
    for (Board board : {Board::Arm, Board::Pic}) {
        const ValueLine v = decodeValueLine(line.text, count, board);
        for (int k = 0; k < v.count; ++k)
            if (v.raw[static_cast<std::size_t>(k)].size() > 4) std::abort();
        if (configAccepted(line.text, count, board)) {
            const ConfigLine c = decodeConfigLine(line.text, count);
            for (int i = 0; i < c.count; ++i) {
                const int role = c.role[static_cast<std::size_t>(i)];
                if (role < 0 || role > 4) std::abort();
            }
            if (c.subBoardId < 0 || c.subBoardId > 8) std::abort();
        }
        for (int k = 0; k < v.count; ++k)
            (void)readingFor(k % 6, v.value[static_cast<std::size_t>(k)], count % 2 ? 4095 : 1023);
    }
    return 0;
}
