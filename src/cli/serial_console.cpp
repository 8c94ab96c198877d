#include "serial_console.h"

#include <cstdio>
#include <cstdlib>

namespace flowtile::cli {

void SerialConsole::start(const CoreOptions& options) {
    ctx.ui = &ui;
    startCore(ctx, options);
    if (!portOverride.empty()) ctx.settings.portName = portOverride;
    if (baudOverride > 0) ctx.settings.baudRate = baudOverride;
    link = std::make_unique<serial::Link>(ctx, port, pump);
}

std::optional<int> parseBaud(const std::string& value) {
    char* end = nullptr;
    const long baud = std::strtol(value.c_str(), &end, 10);
    if (value.empty() || *end != '\0' || baud <= 0 || baud > 10000000) {
        std::fprintf(stderr, "flowtilec: --baud takes a speed, not '%s'\n", value.c_str());
        return std::nullopt;
    }
    return static_cast<int>(baud);
}

int takeSerialOption(int argc, char** argv, int i, SerialConsole& console) {
    std::string name, value;
    const int used = takeNamedOption(argc, argv, i, {"--port", "--baud"}, name, value);
    if (used <= 0) return used;
    if (name == "--port") {
        console.portOverride = value;
    } else {
        const std::optional<int> baud = parseBaud(value);
        if (!baud) return -1;
        console.baudOverride = *baud;
    }
    return used;
}

}  // namespace flowtile::cli
