// flowtilec ports: the system's serial ports; with --search, the port search
// of the communication settings window over them (and over --port).
#include <cstdio>
#include <cstring>

#include "core/serial/port_list.h"
#include "core/serial/port_search.h"
#include "core/serial/texts.h"
#include "core/support/codepage.h"
#include "serial_console.h"

namespace flowtile::cli {

namespace {

// Progress on standard error, one line per port tried.
class ConsoleSearch : public serial::SearchView {
public:
    void setProgress(int, int) override {}
    void showPort(const std::string& portName) override { current_ = portName; }
    void addOpenedPort(const std::string& portName) override {
        std::fprintf(stderr, "trying %s\n", portName.c_str());
    }
    void portSkipped(const std::string& portName, const std::string& reason) override {
        std::fprintf(stderr, "skipping %s: %s\n", portName.c_str(), reason.c_str());
    }

private:
    std::string current_;
};

}  // namespace

int runPorts(int argc, char** argv) {
    CoreOptions options;
    SerialConsole console;
    bool search = false;
    const auto takeSearch = [&search](int, char** args, int& i) {
        if (std::strcmp(args[i], "--search") != 0) return OwnOption::NotMine;
        search = true;
        return OwnOption::Taken;
    };
    if (const auto status =
            readSerialCommandLine(kPortsUsage, argc, argv, options, console, takeSearch))
        return *status;
    if (!search) {
        // One device a line: the name the settings keep (the stable name when
        // there is one), then the device and what it is, tab-separated.
        for (const serial::SerialDevice& d : serial::listSerialDevices(console.portOverride)) {
            std::string line = d.portName();
            if (!d.stableName.empty()) line += "\t" + d.device;
            if (!d.description.empty()) line += "\t" + d.description;
            std::printf("%s\n", line.c_str());
        }
        if (!console.portOverride.empty() && !serial::serialPortExists(console.portOverride))
            std::fprintf(stderr, "flowtilec ports: %s does not exist\n",
                         console.portOverride.c_str());
        return std::fflush(stdout) == 0 ? kExitOk : kExitError;
    }

    console.start(options);
    serial::Link& link = *console.link;
    const int language = console.ctx.language();
    // As in the communication settings window: board answers count.
    link.comSetupActive = true;
    ConsoleSearch view;
    const serial::SearchResult result =
        serial::searchPorts(link, serial::searchCandidates(console.portOverride), &view);
    link.comSetupActive = false;
    if (!result.found) {
        std::fprintf(stderr, "%s\n",
                     support::cp932ToUtf8(serial::searchNotFoundText(language)).c_str());
        return kExitError;
    }
    std::fprintf(stderr, "%s\n",
                 support::cp932ToUtf8(serial::searchFoundText(language, result.portName)).c_str());
    std::printf("%s\n", result.portName.c_str());
    return std::fflush(stdout) == 0 ? kExitOk : kExitError;
}

}  // namespace flowtile::cli
