// Any line as a "#Pixy" line: at most ten blocks are kept, the list and the
// rectangles are built for each; nothing is read past the line.
#include <cstdlib>

#include "core/tools/pixy_monitor.h"
#include "tool_lines_common.h"

using namespace flowtile::tools;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ExactLine line(data, size);
    const PixyFrame f = decodePixyLine(line.text);
    if (f.count < 0 || f.count > kPixyFrameBlocks) std::abort();
    (void)pixyBlockList(f);
    for (int i = 0; i < f.count; ++i) (void)pixyRect(f.blocks[static_cast<std::size_t>(i)]);
    return 0;
}
