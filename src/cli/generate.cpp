// flowtilec generate: the type header and User.c a build would write, into a folder.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "commands.h"
#include "core/codegen/assembly.h"
#include "core/codegen/build_target.h"
#include "core/context/app_context.h"

namespace flowtile::cli {

int runGenerate(int argc, char** argv) {
    CoreOptions options;
    std::string file;
    std::string out;
    // Both "--out DIR" and "--out=DIR" are accepted. For example, "--out=gen" gives substr(6) =
    // "gen", while "--out=" or "--out" followed by an empty argument leaves out empty and is a
    // usage error.
    const auto takeOut = [&](int count, char** args, int& i) {
        const std::string arg = args[i];
        if (arg != "--out" && arg.rfind("--out=", 0) != 0) return OwnOption::NotMine;
        if (arg == "--out") {
            if (i + 1 >= count) {
                usageError(kGenerateUsage, "--out needs a folder");
                return OwnOption::Bad;
            }
            out = args[++i];
        } else {
            out = arg.substr(6);
        }
        if (out.empty()) {
            usageError(kGenerateUsage, "--out needs a folder");
            return OwnOption::Bad;
        }
        return OwnOption::Taken;
    };
    if (const auto status =
            readFileCommandLine("generate", kGenerateUsage, argc, argv, options, file, takeOut))
        return *status;
    // readFileCommandLine accepts a line without --out, so the required folder is checked here.
    if (out.empty()) return usageError(kGenerateUsage, "generate needs --out DIR");

    context::AppContext ctx;
    ConsoleUi ui;
    startCore(ctx, ui, options);
    if (!openMainOrReport(ctx, file)) return kExitError;

    std::error_code ec;
    // A folder that already exists is not an error. Any other failure is reported with the
    // system's message and no file is written.
    std::filesystem::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "flowtilec generate: %s: %s\n", out.c_str(), ec.message().c_str());
        return kExitError;
    }
    // The target of the configuration, built in DIR instead of the kit's folder.
    codegen::BuildTarget target = codegen::chooseTarget(ctx);
    // The folder ends in '/' so that file names can be appended directly: "gen" becomes "gen/",
    // and "gen/" stays as it is.
    target.buildFolder = out.back() == '/' ? out : out + "/";
    codegen::TextLines memoBuild;
    const support::Expected<std::string> written = codegen::assembleUserC(ctx, target, memoBuild);
    if (!written) {
        std::fprintf(stderr, "flowtilec generate: %s\n", failureText(written.failure()).c_str());
        return kExitError;
    }
    // Two lines give the paths of the two files, e.g. "gen/" followed by the header name, then
    // "gen/User.c".
    std::printf("%s%s\n%sUser.c\n", target.buildFolder.c_str(), target.headerName.c_str(),
                target.buildFolder.c_str());
    // A failed flush, such as a closed pipe, turns into kExitError even though the files were
    // written.
    return std::fflush(stdout) == 0 ? kExitOk : kExitError;
}

}  // namespace flowtile::cli
