// The channel to the child that runs the user program: the same layout as
// the kit's kit/host/q_sim.h, which the child is compiled with. The HELLO
// message carries the version, so a kit and a simulator that disagree stop
// at once instead of misreading each other.
#pragma once

#include <cstdint>

namespace flowtile::simulation::protocol {

inline constexpr std::uint32_t kMagic = 0x4654534Du;
inline constexpr std::int32_t kVersion = 1;
inline constexpr int kChannelFd = 3;
inline constexpr int kPageFd = 4;
inline constexpr int kPageSize = 4096;
inline constexpr int kText = 64;
inline constexpr int kConnectors = 20;
inline constexpr int kVars = 16;
inline constexpr std::uint32_t kAsk = 0x100u;

enum Op : std::uint32_t {
    Hello = kAsk | 1u,    // a = version, b = connector count, c = full scale
    Sync = kAsk | 2u,
    Call = kAsk | 3u,     // text = the call's name
    Idle = kAsk | 4u,
    Ad = kAsk | 5u,       // a = connector (0-based)
    Ping = kAsk | 6u,     // a = connector
    Dir = kAsk | 7u,      // a = axis
    SubRead = kAsk | 8u,  // a = board, b = what, c = index
    Motor = 0x11u,        // a = channel, b = speed
    Pwm = 0x12u,          // text = six duty bytes
    Led = 0x13u,          // a = LED, b = on
    Lat = 0x14u,          // a = connector, b = level
    Servo = 0x15u,        // a = connector, b = microseconds
    Lcd = 0x16u,          // a = line, text = 16 characters
    Tx = 0x17u,           // b = byte count, text = the bytes
    SubWrite = 0x18u,     // a = board, b = variable, c = value
    End = 0x19u,
    Exit = 0x1Au,         // a = status
    Forbidden = 0x1Bu,    // a = system call number
};

struct Request {
    std::uint32_t op;
    std::uint32_t rows;
    std::int32_t a, b, c;
    std::int32_t vars[kVars];
    char text[kText];
};

struct Reply {
    std::uint64_t nowUs;
    std::int32_t value;
    std::uint32_t budget;
    std::int32_t ad[kConnectors];
};

struct Page {
    std::uint32_t magic;
    std::int32_t slot;
    std::int32_t row;
};

static_assert(sizeof(Request) == 4 * 5 + 4 * kVars + kText, "Request as q_sim.h lays it out");
static_assert(sizeof(Reply) == 8 + 4 + 4 + 4 * kConnectors, "Reply as q_sim.h lays it out");

// Exit statuses of the child itself (kit/host/q_sim_child.h).
inline constexpr int kExitLost = 70;
inline constexpr int kExitSetup = 71;

}  // namespace flowtile::simulation::protocol
