// The event pump and clock the serial waits run on. A wait dispatches pending
// window events (so the window stays alive and its buttons work) and lets the
// receive side's poll step run, until its reply or its time has come.
//
// Implemented by QtEventPump (ui/serial/qt_event_pump.h: Qt events) for the
// desktop app, by the poll(2) pump of flowtilec (src/cli/serial_console.h) and
// by the fake pump with a fake clock of the unit tests
// (tests/unit/serial/fake_pump.h).
#pragma once

#include <cstdint>

namespace flowtile::serial {

class EventPump {
public:
    virtual ~EventPump() = default;
    // Monotonic milliseconds.
    virtual std::uint64_t nowMs() = 0;
    // Handles the pending window events once, then blocks at most `maxBlockMs`
    // for the next event or for `readHandle` (a descriptor, -1: none) to
    // become readable, returning as soon as either comes. Never longer than
    // a few tens of milliseconds: callers pass small values.
    virtual void dispatch(int maxBlockMs, int readHandle) = 0;
    // Sleeps without handling events (the download's port reopen pause).
    virtual void sleepMs(int ms) = 0;
};

}  // namespace flowtile::serial
