// The serial link in flowtilec and the options the serial commands share.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "commands.h"
#include "core/context/app_context.h"
#include "core/serial/event_pump.h"
#include "core/serial/link.h"
#include "core/serial/poll_pump.h"
#include "core/serial/posix_port.h"

namespace flowtile::cli {

// The core, a console UI, the POSIX port, the pump and the link, set up alike
// for every serial command.
struct SerialConsole {
    context::AppContext ctx;
    ConsoleUi ui;
    serial::PosixPort port;
    serial::PollPump pump;
    std::unique_ptr<serial::Link> link;

    // Options: the core's, "--port P" (the port name, as typed in the box)
    // and "--baud N". Their values override the settings file for this run.
    std::string portOverride;
    int baudOverride = 0;

    void start(const CoreOptions& options);
};

// The value of --baud: a speed in bit/s; says what is wrong otherwise.
std::optional<int> parseBaud(const std::string& value);

// Takes --port and --baud at argv[i] (see takeCoreOption for the result).
int takeSerialOption(int argc, char** argv, int i, SerialConsole& console);

// The command line of a serial command: the core options, --port and --baud,
// and the command's own options (through ownOption); any other argument is a
// usage error. Returns the status to exit with when the line is wrong (after
// printing why), nothing when it is good.
std::optional<int> readSerialCommandLine(const char* usageLine, int argc, char** argv,
                                         CoreOptions& options, SerialConsole& console,
                                         const OwnOptionHandler& ownOption = {});

}  // namespace flowtile::cli
