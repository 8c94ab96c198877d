// flowtilec list: the rows of a program file, one line each.
#include <cstdio>
#include <string>

#include "commands.h"
#include "core/context/app_context.h"
#include "core/support/codepage.h"

namespace flowtile::cli {

int runList(int argc, char** argv) {
    CoreOptions options;
    std::string file;
    if (const auto status = readFileCommandLine("list", kListUsage, argc, argv, options, file))
        return *status;

    context::AppContext ctx;
    ConsoleUi ui;
    startCore(ctx, ui, options);
    if (!openMainOrReport(ctx, file)) return kExitError;
    // Slot 0 of the store holds the program that openMainOrReport has just opened into Main.
    const model::Program& main = ctx.store.at(0);
    for (int r = 0; r < main.count(); ++r) {
        const model::FLOWTILE& row = main.items[static_cast<size_t>(r)];
        // Rows past the end of captions print an empty caption; stored captions are CP932 and are
        // converted to UTF-8 for the terminal.
        const std::string caption =
            r < static_cast<int>(main.captions.size())
                ? support::cp932ToUtf8(main.captions[static_cast<size_t>(r)])
                : std::string();
        // Example: row index 0 with indent 2, sno 3 and cno 14 prints "0001 2 03 14 " and then its
        // caption.
        std::printf("%04d %d %02d %02d %s\n", r + 1, row.indent, row.sno, row.cno, caption.c_str());
    }
    // A failed flush of the listing turns into the error status.
    return std::fflush(stdout) == 0 ? kExitOk : kExitError;
}

}  // namespace flowtile::cli
