// Code generation from a fuzzed program and fuzzed settings: the input is a
// settings file and a program file separated by a line "----"; generation
// finishes in bounded time and memory whatever they hold.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/codegen/statements.h"
#include "core/context/app_context.h"
#include "core/document/program_loading.h"
#include "fuzz_files.h"

using namespace flowtile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t cut = input.find("\n----\n");
    const std::string settings = cut == std::string::npos ? std::string() : input.substr(0, cut);
    const std::string program = cut == std::string::npos ? input : input.substr(cut + 6);
    const std::string ini = fuzz::writeScratch(
        "gen.ini", reinterpret_cast<const uint8_t*>(settings.data()), settings.size());
    const std::string file = fuzz::writeScratch(
        "gen.Fwt", reinterpret_cast<const uint8_t*>(program.data()), program.size());
    context::AppContext ctx;
    context::loadSettings(ctx.settings, ctx.io, ctx.profile, fuzz::scratchFolder(), ini);
    ctx.userFolder = fuzz::scratchFolder();
    ctx.store.openProgram(0);
    if (!document::readProgram(ctx, 0, file)) return 0;
    ctx.buildRunning = true;
    codegen::TextLines out;
    codegen::generateFunction(ctx, out, 0, true);
    size_t bytes = 0;
    for (const auto& line : out) bytes += line.size();
    if (bytes > 64u * 1024 * 1024) std::abort();  // a program of 1000 rows never needs this much
    return 0;
}
