// Runs the link's waits (which dispatch and poll the port) until `condition`
// holds, or `ms` milliseconds have passed; false on time-out.
#pragma once

#include <cstdint>

#include "core/serial/link.h"

template <class F>
bool waitOnLink(flowtile::serial::Link& link, F condition, int ms = 15000) {
    const auto end = link.nowMs() + static_cast<std::uint64_t>(ms);
    while (!condition()) {
        if (link.nowMs() > end) return false;
        link.waitMs(20);
    }
    return true;
}
