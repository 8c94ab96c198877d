/*
 * Sends each serial line to one hook of the tool route that takes it. In each take() the tests run
 * in a fixed order, the first match decides, and a line that matches none is dropped.
 */
#include "core/tools/tool_routes.h"

#include "core/model/io_config.h"

namespace flowtile::tools {

void MonitorRoute::take(const serial::ReceivedLine& line) {
    const auto start = [&] {
        // The large settings need both the ARM board and a "HVD" or "Vantor" word; any other
        // banner starts with the small ones.
        const bool big = arm_ && (line.has("HVD") || line.has("Vantor"));
        onBoardStart(model::analogFullScale(big), big ? 20 : 10);
    };
    // The first word that matches decides; a loader's banner is no start.
    if (line.startsWith("CN1=")) {
        onValueLine(line.plain);
    } else if (line.has("KS5X")) {
        // A "KS5X" line that also holds "Loader2620" is dropped here and never reaches the later
        // tests.
        if (!line.has("Loader2620")) start();
    } else if (line.has("Nimbus") || (arm_ && (line.has("HVD") || line.has("Vantor"))) ||
               line.has("Lumora")) {
        start();
    } else if (line.has("Pelta")) {
        if (!line.has("Loader2620")) start();
    } else if (line.has("io[0]=")) {
        onConfigLine(line.plain);
    }
}

void GraphRoute::take(const serial::ReceivedLine& line) {
    // Waiting lets banners through below but keeps samples out until recording begins.
    const bool recordingNow = record == RecordState::Recording;
    if (line.startsWith("CN1=")) {
        if (recordingNow && !wireless()) onSample(line.plain);
    } else if (line.has("AD")) {
        if (recordingNow && wireless()) onSample(line.plain);
    } else if (line.has("HVD") || line.has("Vantor")) {
        if (record != RecordState::Idle) onBoardStart();
    }
}

void ClockRoute::take(const serial::ReceivedLine& line) {
    // Tested first, so a line holding both words goes to the read reply.
    if (line.has("Tg")) {
        onReadReply(line.plain);
    } else if (line.has("Ts")) {
        onSetReply(line.plain);
    }
}

}  // namespace flowtile::tools
