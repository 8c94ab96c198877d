// flowtilec build: the whole build with the configured compiler kit.
#include <cstdio>
#include <string>

#include "commands.h"
#include "core/codegen/build_runner.h"
#include "core/context/app_context.h"
#include "core/support/codepage.h"
#include "core/support/process.h"

namespace flowtile::cli {

namespace {

// The build's message boxes on standard output, "<caption>: <text>" in UTF-8.
class BuildConsoleUi : public context::UiPort {
public:
    // Each message goes to standard output, with the caption and text converted from CP932 to
    // UTF-8; an empty caption prints the text alone. A Yes/No or Yes/No/Cancel question is
    // answered Yes and any other is answered OK, so the build never waits for input.
    context::Answer ask(const std::string& text, const std::string& caption, context::Icon,
                        context::Buttons buttons) override {
        if (caption.empty())
            std::printf("%s\n", support::cp932ToUtf8(text).c_str());
        else
            std::printf("%s: %s\n", support::cp932ToUtf8(caption).c_str(),
                        support::cp932ToUtf8(text).c_str());
        // Standard output may be a pipe with full buffering, so each message is flushed to appear
        // at once.
        std::fflush(stdout);
        return (buttons == context::Buttons::YesNo || buttons == context::Buttons::YesNoCancel)
                   ? context::Answer::Yes
                   : context::Answer::Ok;
    }
};

}  // namespace

// A bad command line returns its status straight away. Otherwise the program must open as an icon
// program with rows before BuildRunner runs, and only a Success outcome yields kExitOk.
int runBuild(int argc, char** argv) {
    CoreOptions options;
    std::string file;
    if (const auto status = readFileCommandLine("build", kBuildUsage, argc, argv, options, file))
        return *status;

    context::AppContext ctx;
    BuildConsoleUi ui;
    startCore(ctx, ui, options);
    if (!openIconProgramOrReport(ctx, file, "build", "build")) return kExitError;

    codegen::BuildRunner runner(ctx, support::systemProcessLauncher());
    runner.sleepMs = nullptr;  // no progress bar to fill
    runner.show();
    const codegen::RunOutcome outcome = runner.run();
    if (outcome == codegen::RunOutcome::Success) return kExitOk;
    // On failure the runner's error lines go to standard output in UTF-8, after any messages the
    // build has already printed.
    for (const auto& line : runner.view.errorLines)
        std::printf("%s\n", support::cp932ToUtf8(line).c_str());
    std::fflush(stdout);
    return kExitError;
}

}  // namespace flowtile::cli
