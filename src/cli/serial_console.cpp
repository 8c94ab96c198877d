#include "serial_console.h"

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace flowtile::cli {

std::uint64_t PollPump::nowMs() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

void PollPump::dispatch(int maxBlockMs, int readHandle) {
    if (maxBlockMs <= 0) return;
    if (readHandle < 0) {
        sleepMs(maxBlockMs);
        return;
    }
    pollfd p{readHandle, POLLIN, 0};
    ::poll(&p, 1, maxBlockMs);
    // A dropped line stays readable: keep the next turns from spinning.
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) sleepMs(1);
}

void PollPump::sleepMs(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SerialConsole::start(const CoreOptions& options) {
    ctx.ui = &ui;
    startCore(ctx, options);
    if (!portOverride.empty()) ctx.settings.portName = portOverride;
    if (baudOverride > 0) ctx.settings.baudRate = baudOverride;
    link = std::make_unique<serial::Link>(ctx, port, pump);
}

int takeSerialOption(int argc, char** argv, int i, SerialConsole& console) {
    const std::string arg = argv[i];
    std::string name = arg, value;
    int used = 1;
    const auto eq = arg.find('=');
    if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
        name = arg.substr(0, eq);
        value = arg.substr(eq + 1);
    }
    if (name != "--port" && name != "--baud") return 0;
    if (eq == std::string::npos) {
        if (i + 1 >= argc) {
            std::fprintf(stderr, "flowtilec: %s needs a value\n", name.c_str());
            return -1;
        }
        value = argv[i + 1];
        used = 2;
    }
    if (value.empty()) {
        std::fprintf(stderr, "flowtilec: %s needs a value\n", name.c_str());
        return -1;
    }
    if (name == "--port") {
        console.portOverride = value;
    } else {
        char* end = nullptr;
        const long baud = std::strtol(value.c_str(), &end, 10);
        if (*end != '\0' || baud <= 0 || baud > 10000000) {
            std::fprintf(stderr, "flowtilec: --baud takes a speed, not '%s'\n", value.c_str());
            return -1;
        }
        console.baudOverride = static_cast<int>(baud);
    }
    return used;
}

}  // namespace flowtile::cli
