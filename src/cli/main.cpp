// flowtilec: the headless front end on the core.
#include <cstdio>
#include <cstring>

#include "commands.h"
#include "core/model/version.h"

namespace {

struct Command {
    const char* name;
    int (*run)(int argc, char** argv);
    const char* usage;
};

// One entry per command; each command is implemented in its own file.
constexpr Command kCommands[] = {
    {"list", flowtile::cli::runList, "flowtilec list FILE.Fwt [--ini INI] [--lang en|ja]"},
    {"generate", flowtile::cli::runGenerate,
     "flowtilec generate FILE.Fwt --out DIR [--ini INI] [--lang en|ja]"},
    {"build", flowtile::cli::runBuild, "flowtilec build FILE.Fwt [--ini INI] [--lang en|ja]"},
    {"download", flowtile::cli::runDownload,
     "flowtilec download IMAGE --port PATH [--baud N] [--ini INI] [--lang en|ja] [--board arm|pic] "
     "[--flash-size BYTES] [--pwron-run]"},
    {"ports", flowtile::cli::runPorts,
     "flowtilec ports [--search] [--port P] [--baud N] [--ini INI] [--lang en|ja]"},
    {"monitor", flowtile::cli::runMonitor,
     "flowtilec monitor --port P [--baud N] [--ini INI] [--lang en|ja]"},
    {"simulate", flowtile::cli::runSimulate,
     "flowtilec simulate PROGRAM.Fwt [--world W.ftw] [--until SECONDS] [--speed X|max] "
     "[--trace FILE.csv] [--seed N] [--ini INI] [--lang en|ja]"},
};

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
    for (const Command& c : kCommands) {
        if (std::strcmp(argv[1], c.name) == 0) return c.run(argc - 1, argv + 1);
    }
    if (std::strcmp(argv[1], "--help") != 0 && std::strcmp(argv[1], "-h") != 0) {
        std::fprintf(stderr, "flowtilec: unknown command '%s'\n", argv[1]);
    }
    return usage();
}
