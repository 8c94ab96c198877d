/*
 * Implements the windowless pump on a monotonic clock, poll(2) and thread sleeps.
 */
#include "core/serial/poll_pump.h"

#include <poll.h>

#include <chrono>
#include <thread>

namespace flowtile::serial {

std::uint64_t PollPump::nowMs() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

void PollPump::dispatch(int maxBlockMs, int readHandle) {
    // A zero or negative block does not wait at all.
    if (maxBlockMs <= 0) return;
    pollfd p{readHandle, POLLIN, 0};
    // With no descriptor, poll is given zero entries and just waits out maxBlockMs.
    const int ready = ::poll(&p, readHandle >= 0 ? 1 : 0, maxBlockMs);
    // A dropped line stays readable: keep the next turns from spinning.
    if (ready > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) sleepMs(maxBlockMs);
}

void PollPump::sleepMs(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace flowtile::serial
