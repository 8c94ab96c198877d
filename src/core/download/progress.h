// What a transfer reports while it runs: how far it is, of how much, and in
// which phase. The session's bar, flowtilec's progress line and the tests
// read the same figures.
#pragma once

#include <optional>
#include <string>

#include "core/support/status.h"

namespace flowtile::download {

enum class TransferPhase {
    Probe,          // asking whether the loader is there
    StartSequence,  // taking the board from its program into the loader
    Connect,        // the loader answers
    Image,          // sending the image (the ARM board's two passes, the PIC records)
    Reset,          // the board restarts into the new program
};

struct Progress {
    long done = 0;
    long total = 0;
    TransferPhase phase = TransferPhase::Probe;
    bool shown = true;  // false once the transfer is over: the bar goes away
};

class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void progress(const Progress& p) = 0;
};

// How a transfer that did not fail ended.
struct TransferResult {
    bool cancelled = false;
};

}  // namespace flowtile::download
