// flowtilec: the headless front end on the core.
#include <cstdio>
#include <cstring>

#include "commands.h"
#include "core/model/version.h"

namespace {

// One row of the command table: the name matched against argv[1], the function that runs the
// command, and the line shown by usage() and by --help.
struct Command {
    const char* name;
    int (*run)(int argc, char** argv);
    const char* usage;
};

using namespace flowtile::cli;

// One entry per command; each command is implemented in its own file.
constexpr Command kCommands[] = {
    {"list", runList, kListUsage},
    {"generate", runGenerate, kGenerateUsage},
    {"build", runBuild, kBuildUsage},
    {"download", runDownload, kDownloadUsage},
    {"ports", runPorts, kPortsUsage},
    {"monitor", runMonitor, kMonitorUsage},
    {"simulate", runSimulate, kSimulateUsage},
#ifdef FLOWTILE_CLI_PRINT
    {"print", runPrint, kPrintUsage},
#endif
};

// Lists the usage of every entry in kCommands on standard error and returns the usage status; the
// print entry is there only when FLOWTILE_CLI_PRINT is defined.
int usage() {
    std::fprintf(stderr, "usage:\n");
    for (const Command& c : kCommands) std::fprintf(stderr, "  %s\n", c.usage);
    std::fprintf(stderr, "  flowtilec --version\n");
    return flowtile::cli::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("flowtilec %s\n", FLOWTILE_VERSION);
        return flowtile::cli::kExitOk;
    }
    // The first entry whose name equals argv[1] handles the run; a --help or -h anywhere after the
    // command wins over all other arguments.
    for (const Command& c : kCommands) {
        if (std::strcmp(argv[1], c.name) != 0) continue;
        // Every command takes --help: its usage, on standard output.
        for (int i = 2; i < argc; ++i) {
            if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
                std::printf("usage: %s\n", c.usage);
                return flowtile::cli::kExitOk;
            }
        }
        // Shifting by one makes argv[0] the command name, so each command's parser starts at index
        // 1.
        return c.run(argc - 1, argv + 1);
    }
    // A bare --help or -h gets the usage list without the unknown-command line, but still returns
    // the usage status.
    if (std::strcmp(argv[1], "--help") != 0 && std::strcmp(argv[1], "-h") != 0) {
        std::fprintf(stderr, "flowtilec: unknown command '%s'\n", argv[1]);
    }
    return usage();
}
