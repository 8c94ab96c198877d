// The channel to the child that runs the user program: the same layout as
// the kit's kit/host/q_sim.h, which the child is compiled with. The HELLO
// message carries the version, so a kit and a simulator that disagree stop
// at once instead of misreading each other.
#pragma once

#include <cstddef>
#include <cstdint>

namespace flowtile::simulation::protocol {

inline constexpr std::uint32_t kMagic = 0x4654534Du;
inline constexpr std::int32_t kVersion = 4;
inline constexpr int kChannelFd = 3;
inline constexpr int kPageFd = 4;
inline constexpr int kPageSize = 512 * 1024;
inline constexpr int kText = 64;
inline constexpr int kConnectors = 20;
inline constexpr int kVars = 16;
inline constexpr int kSlots = 30;
inline constexpr int kRows = 1024;
inline constexpr std::uint32_t kAsk = 0x100u;

enum Op : std::uint32_t {
    Hello = kAsk | 1u,      // a = version, b = connector count, c = full scale
    Sync = kAsk | 2u,       // the time budget is spent
    Idle = kAsk | 4u,       // waiting: on to the next millisecond
    Ad = kAsk | 5u,         // a = connector (0-based)
    Ping = kAsk | 6u,       // a = connector
    Dir = kAsk | 7u,        // a = axis
    SubRead = kAsk | 8u,    // a = board, b = what, c = index
    Tx = kAsk | 9u,         // b = byte count, text = the bytes
    SubWrite = kAsk | 10u,  // a = board, b = variable, c = value
    RowStop = kAsk | 11u,   // a = slot, b = row: the gate holds the child before the row
    End = 0x19u,            // user_main returned (the last message)
    Exit = 0x1Au,           // a = status
    Forbidden = 0x1Bu,      // a = system call number
    NoStack = 0x1Du,        // the program ran out of stack; a = the signal
    // From our own code in the forked child, before the program runs: the
    // filter is in place; a = the descriptor of its listener (-1: none).
    SandboxReady = 0x1Cu,
};

struct Request {
    std::uint32_t op;
    std::uint32_t spentUs;  // simulated time the child's work cost since its last message
    std::int32_t a, b, c;
    std::int32_t vars[kVars];
    char text[kText];
};

struct Reply {
    std::uint64_t nowUs;
    std::int32_t value;
    std::uint32_t budgetUs;  // time the child may spend before its next message
    std::uint32_t rowUs;     // prices of a row, a library call, an LCD write
    std::uint32_t callUs;
    std::uint32_t lcdUs;
    std::uint32_t spare;
    std::int32_t ad[kConnectors];
};

// Written by the child, read by the simulator while the child waits (or is
// gone); the gate and breakpoints written by the simulator, the counters
// readable at any time (a count read while the child runs may be one behind).
struct Page {
    std::uint32_t magic;
    std::int32_t slot;
    std::int32_t row;
    std::int32_t motor[3];
    std::uint8_t pwm[8];
    std::uint8_t led[8];
    std::uint8_t lat[kConnectors];
    std::uint16_t servo[kConnectors];
    char lcd[2][16];
    // Written by the simulator: where the row markers stop (Gate).
    std::int32_t gate;
    std::int32_t gateSlot;
    std::int32_t breaks;  // breakpoints set
    std::uint8_t brk[kSlots][kRows];
    // Written by the child's markers and calls (and by the simulator while
    // the child waits): runs and simulated microseconds per row.
    std::uint32_t count[kSlots][kRows];
    std::uint32_t spent[kSlots][kRows];
    // The mailbox: the child's request (counted in reqSeq) and our reply
    // (rep_seq: the request it answers); each side says when it sleeps.
    std::uint32_t reqSeq;
    std::uint32_t repSeq;
    std::uint32_t simAsleep;
    std::uint32_t childAsleep;
    Request req;
    Reply rep;
};

enum Gate : std::int32_t {
    GateRun = 0,   // stop only at breakpoints
    GateRow = 1,   // stop at the next row
    GateSlot = 2,  // stop at the next row of gateSlot
};

static_assert(sizeof(Request) == 4 * 5 + 4 * kVars + kText, "Request as q_sim.h lays it out");
static_assert(sizeof(Reply) == 8 + 4 * 6 + 4 * kConnectors, "Reply as q_sim.h lays it out");
static_assert(offsetof(Page, gate) == 4 * 6 + 8 + 8 + kConnectors + 2 * kConnectors + 32,
              "Page as q_sim.h lays it out");
static_assert(sizeof(Page) <= static_cast<std::size_t>(kPageSize), "the page holds the counters");
static_assert(offsetof(Page, req) == offsetof(Page, spent) + 4 * kSlots * kRows + 16 &&
                  offsetof(Page, rep) % 8 == 0,
              "the mailbox as q_sim.h lays it out");

// Exit statuses of the child itself (kit/host/q_sim_child.h).
inline constexpr int kExitLost = 70;
inline constexpr int kExitSetup = 71;

}  // namespace flowtile::simulation::protocol
