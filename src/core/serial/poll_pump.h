// An event pump without windows: dispatching is waiting on the port's
// descriptor with poll(2), or sleeping. Used by flowtilec, the benchmarks and
// the integration tests; the desktop app has its Qt pump.
#pragma once

#include "core/serial/event_pump.h"

namespace flowtile::serial {

class PollPump : public EventPump {
public:
    std::uint64_t nowMs() override;
    void dispatch(int maxBlockMs, int readHandle) override;
    void sleepMs(int ms) override;
};

}  // namespace flowtile::serial
