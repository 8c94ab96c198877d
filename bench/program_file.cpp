// Reading and writing a 1000-row program file.
#include "core/document/program_loading.h"
#include "core/model/program_file.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "core/context/app_context.h"

using namespace flowtile;

namespace {

// mkdtemp creates a uniquely named folder, and the path ends in "/" so file names can be appended
// directly.
struct Folder {
    std::string path;
    Folder() {
        char pattern[] = "/tmp/flowtile-bench-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        path = made ? std::string(made) + "/" : std::string("/tmp/");
    }
    // The error_code overload reports failure through ec, so the destructor does not throw.
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// A realistic mix of rows: blocks, moves, waits, LEDs and comments.
void fillProgram(context::AppContext& ctx, int rows) {
    ctx.store.openProgram(0);
    model::Program& p = ctx.store.at(0);
    // Each triple is {row kind, second appendRow argument, value}, and the value is stored in both
    // val1 and val2.
    const int pattern[][3] = {
        {model::While, 1, 0},   {model::Fwd, 21, 50},    {model::If, 14, 30},
        {model::Bwd, 22, -50},  {model::Wait, 29, 500},  {model::Else, 0, 0},
        {model::GLedOn, 35, 1}, {model::BlockEnd, 2, 0}, {model::BlockEnd, 3, 0}};
    // The loop stops on the program's row count, not on i, so the nine-entry pattern is cut off
    // wherever the count is reached. For example, with rows = 10 the entries 0 to 8 are used and
    // then entry 0 again.
    for (int i = 0; p.count() < rows; ++i) {
        const auto& k = pattern[i % 9];
        model::appendRow(p, k[0], k[1]);
        model::FLOWTILE& r = p.items.back();
        r.val1 = k[2];
        r.val2 = k[2];
        // Icon-only kinds get no comment. The others get a numbered one, for example "row comment
        // 1" when i = 1.
        if (!model::isIconOnly(k[0])) r.cmt = "row comment " + std::to_string(i);
    }
}

// Each iteration rewrites the same file. A failed write marks the run skipped, but the loop
// carries on.
void BM_WriteProgram(benchmark::State& state) {
    Folder dir;
    context::AppContext ctx;
    fillProgram(ctx, static_cast<int>(state.range(0)));
    const std::string file = dir.path + "Bench.Fwt";
    for (auto _ : state) {
        if (!document::writeProgram(ctx, 0, file)) state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_WriteProgram)->Arg(1000)->Unit(benchmark::kMillisecond);

// The file is written once, outside the timed loop, and each iteration reads it back into program
// 0.
void BM_ReadProgram(benchmark::State& state) {
    Folder dir;
    context::AppContext ctx;
    fillProgram(ctx, static_cast<int>(state.range(0)));
    const std::string file = dir.path + "Bench.Fwt";
    if (!document::writeProgram(ctx, 0, file)) state.SkipWithError("write failed");
    for (auto _ : state) {
        if (!document::readProgram(ctx, 0, file)) state.SkipWithError("read failed");
    }
    // The rows counter shows the row count left by the last read.
    state.counters["rows"] = ctx.store.at(0).count();
}
BENCHMARK(BM_ReadProgram)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
