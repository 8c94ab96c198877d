/*
 * Reads the command line that the serial commands share and builds their link.
 * readSerialCommandLine offers each argument first to the command's own handler, then to the core
 * options, then to takeSerialOption, which fills portOverride and baudOverride. start has to come
 * after the command line is read, because it copies those overrides into the loaded settings and
 * only then creates the Link over the port and the pump.
 */
#include "serial_console.h"

#include <cstdio>
#include <cstdlib>

namespace flowtile::cli {

void SerialConsole::start(const CoreOptions& options) {
    startCore(ctx, ui, options);
    if (!portOverride.empty()) ctx.settings.portName = portOverride;
    if (baudOverride > 0) ctx.settings.baudRate = baudOverride;
    // The link is created only after the overrides have been written into ctx.settings.
    link = std::make_unique<serial::Link>(ctx, port, pump);
}

std::optional<int> parseBaud(const std::string& value) {
    char* end = nullptr;
    const long baud = std::strtol(value.c_str(), &end, 10);
    // strtol's end pointer must reach the terminator, so "9600x" is refused, and so is any value
    // outside 1 to 10,000,000.
    if (value.empty() || *end != '\0' || baud <= 0 || baud > 10000000) {
        std::fprintf(stderr, "flowtilec: --baud takes a speed, not '%s'\n", value.c_str());
        return std::nullopt;
    }
    return static_cast<int>(baud);
}

int takeSerialOption(int argc, char** argv, int i, SerialConsole& console) {
    std::string name, value;
    const int used = takeNamedOption(argc, argv, i, {"--port", "--baud"}, name, value);
    // 0 (neither --port nor --baud) and -1 (missing or empty value) are passed back unchanged.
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

std::optional<int> readSerialCommandLine(const char* usageLine, int argc, char** argv,
                                         CoreOptions& options, SerialConsole& console,
                                         const OwnOptionHandler& ownOption) {
    for (int i = 1; i < argc; ++i) {
        if (ownOption) {
            // The command's own options are tried before the shared ones.
            const OwnOption own = ownOption(argc, argv, i);
            if (own == OwnOption::Bad) return kExitUsage;
            if (own == OwnOption::Taken) continue;
        }
        int used = takeCoreOption(argc, argv, i, options);
        if (used == 0) used = takeSerialOption(argc, argv, i, console);
        if (used < 0) return usageError(usageLine);
        if (used == 0)
            return usageError(usageLine, std::string("unknown argument '") + argv[i] + "'");
        // Skips the value word when the option and its value were two arguments (used is 2).
        i += used - 1;
    }
    return std::nullopt;
}

}  // namespace flowtile::cli
