// flowtilec generate: the type header and User.c a build would write, into a folder.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/app_context.h"
#include "app/codepage.h"
#include "app/open_program.h"
#include "codegen/assembly.h"
#include "codegen/build_target.h"
#include "commands.h"

namespace flowtile::cli {

namespace {
constexpr const char* kUsage = "flowtilec generate FILE.Fwt --out DIR [--ini INI] [--lang en|ja]";
}

int runGenerate(int argc, char** argv) {
    CoreOptions options;
    std::string file;
    std::string out;
    for (int i = 1; i < argc; ++i) {
        const int used = takeCoreOption(argc, argv, i, options);
        if (used < 0) return usageError(kUsage);
        if (used > 0) {
            i += used - 1;
            continue;
        }
        const std::string arg = argv[i];
        if (arg == "--out" || arg.rfind("--out=", 0) == 0) {
            if (arg == "--out") {
                if (i + 1 >= argc) return usageError(kUsage, "--out needs a folder");
                out = argv[++i];
            } else {
                out = arg.substr(6);
            }
            if (out.empty()) return usageError(kUsage, "--out needs a folder");
            continue;
        }
        if (arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "flowtilec generate: unknown option '%s'\n", arg.c_str());
            return kExitError;
        }
        if (!file.empty()) return usageError(kUsage, "generate takes one file");
        file = arg;
    }
    if (file.empty()) return usageError(kUsage, "generate needs a program file");
    if (out.empty()) return usageError(kUsage, "generate needs --out DIR");

    app::AppContext ctx;
    ConsoleUi ui;
    ctx.ui = &ui;
    startCore(ctx, options);
    if (!app::openIntoMain(ctx, file)) {
        std::fprintf(stderr, "%s\n", app::cp932ToUtf8(ctx.store.at(0).statusText).c_str());
        return kExitError;
    }

    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "flowtilec generate: %s: %s\n", out.c_str(), ec.message().c_str());
        return kExitError;
    }
    // The target of the configuration, built in DIR instead of the kit's folder.
    codegen::BuildTarget target = codegen::chooseTarget(ctx);
    target.buildFolder = out.back() == '/' ? out : out + "/";
    codegen::TextLines memoBuild;
    const codegen::AssemblyResult r = codegen::assembleUserC(ctx, target, memoBuild);
    if (!r.ok) {
        std::fprintf(stderr, "flowtilec generate: %s\n", r.error.c_str());
        return kExitError;
    }
    std::printf("%s%s\n%sUser.c\n", target.buildFolder.c_str(), target.headerName.c_str(),
                target.buildFolder.c_str());
    return std::fflush(stdout) == 0 ? kExitOk : kExitError;
}

}  // namespace flowtile::cli
