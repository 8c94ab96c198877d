// flowtilec build: the whole build with the configured compiler kit.
#include <cstdio>
#include <string>

#include "app/app_context.h"
#include "app/codepage.h"
#include "app/open_program.h"
#include "app/process.h"
#include "codegen/build_runner.h"
#include "commands.h"

namespace flowtile::cli {

namespace {

constexpr const char* kUsage = "flowtilec build FILE.Fwt [--ini INI] [--lang en|ja]";

// The build's message boxes on standard output, "<caption>: <text>" in UTF-8.
class BuildConsoleUi : public app::UiPort {
public:
    app::Answer ask(const std::string& text, const std::string& caption, app::Icon,
                    app::Buttons buttons) override {
        if (caption.empty())
            std::printf("%s\n", app::cp932ToUtf8(text).c_str());
        else
            std::printf("%s: %s\n", app::cp932ToUtf8(caption).c_str(),
                        app::cp932ToUtf8(text).c_str());
        std::fflush(stdout);
        return (buttons == app::Buttons::YesNo || buttons == app::Buttons::YesNoCancel)
                   ? app::Answer::Yes
                   : app::Answer::Ok;
    }
};

}  // namespace

int runBuild(int argc, char** argv) {
    CoreOptions options;
    std::string file;
    for (int i = 1; i < argc; ++i) {
        const int used = takeCoreOption(argc, argv, i, options);
        if (used < 0) return usageError(kUsage);
        if (used > 0) {
            i += used - 1;
            continue;
        }
        const std::string arg = argv[i];
        if (arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "flowtilec build: unknown option '%s'\n", arg.c_str());
            return kExitError;
        }
        if (!file.empty()) return usageError(kUsage, "build takes one file");
        file = arg;
    }
    if (file.empty()) return usageError(kUsage, "build needs a program file");

    app::AppContext ctx;
    BuildConsoleUi ui;
    ctx.ui = &ui;
    startCore(ctx, options);
    ctx.settings.EdtStyle = false;  // a program file is an icon program
    if (!app::openIntoMain(ctx, file)) {
        std::fprintf(stderr, "%s\n", app::cp932ToUtf8(ctx.store.at(0).statusText).c_str());
        return kExitError;
    }
    if (ctx.store.at(0).count() == 0) {
        std::fprintf(stderr, "flowtilec build: %s has no rows to build\n", file.c_str());
        return kExitError;
    }

    codegen::BuildRunner runner(ctx, app::systemProcessLauncher());
    runner.sleepMs = nullptr;  // no progress bar to fill
    runner.show();
    const codegen::RunOutcome outcome = runner.run();
    if (outcome == codegen::RunOutcome::Success) return kExitOk;
    for (const auto& line : runner.view.errorLines)
        std::printf("%s\n", app::cp932ToUtf8(line).c_str());
    std::fflush(stdout);
    return kExitError;
}

}  // namespace flowtile::cli
