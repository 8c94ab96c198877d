// What the board runs at a time (boot loader or board program) and what every
// role shares: the options, the line, the log, the flash and the switch between roles.
#pragma once

#include <algorithm>
#include <optional>

#include "flash_image.h"
#include "link.h"
#include "options.h"

namespace vboard {

enum class RoleKind { ArmLoader, ArmLoaderFromApp, PicLoader, BoardProgram };

struct Context {
    const Options& options;
    Link& link;
    EventLog& log;
    FlashImage& flash;
    std::optional<RoleKind> switchTo;  // set by a role; the main loop switches after the byte
    TimePoint busyUntil{};             // erase / program time: no input is read before this

    void busyFor(Clock::duration d, TimePoint now) { busyUntil = std::max(busyUntil, now + d); }
};

class Role {
public:
    virtual ~Role() = default;
    virtual void enter(TimePoint now) = 0;
    virtual void onByte(uint8_t byte, TimePoint now) = 0;
    virtual void tick(TimePoint /*now*/) {}
    virtual std::optional<TimePoint> nextWake() const { return std::nullopt; }
};

}  // namespace vboard
