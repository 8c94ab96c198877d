// Editing a full program: pasting 500 copied rows into the middle of a
// 500-row program (reaching the 1000-row limit) and cutting a 998-row block.
#include "core/editor/editing.h"

#include <benchmark/benchmark.h>

#include "core/context/app_context.h"
#include "core/context/editor_port.h"

using namespace flowtile;
using namespace flowtile::model;

namespace {

// Every third row (i % 3 == 0) is a Wait and the rest are Fwd, so rows 0, 3 and 6 are Wait. Every
// row gets val1 = 1000 and the same comment.
void fill(Program& p, int rows) {
    for (int i = 0; i < rows; ++i) {
        appendRow(p, i % 3 == 0 ? Wait : Fwd, i % 3 == 0 ? Wait : Fwd);
        p.items.back().val1 = 1000;
        p.items.back().cmt = "row comment";
    }
}

// The context is rebuilt on each iteration while timing is paused, so every paste starts from the
// same 500-row program with 500 rows copied.
void BM_PasteHalfIntoHalfFullProgram(benchmark::State& state) {
    editor::NullEditorPort port;
    for (auto _ : state) {
        state.PauseTiming();
        context::AppContext ctx;
        ctx.store.openProgram(0);
        fill(ctx.store.at(0), 500);
        editor::Editor ed(ctx, port);
        ed.pmCopyClick(0, 0);
        for (int r = 1; r < 500; ++r) ed.pmCopyClick(0, r);
        state.ResumeTiming();
        // The paste lands at row 250, in the middle, and 500 rows pasted into 500 gives 1000.
        benchmark::DoNotOptimize(ed.pmPasteClick(0, 250));
    }
}
BENCHMARK(BM_PasteHalfIntoHalfFullProgram)->Unit(benchmark::kMillisecond);

// The program holds 1000 rows: a While at row 0, 997 filler rows, its EndWhile and a closing Stop.
// The cut is made at row 0, the While.
void BM_CutLargeBlock(benchmark::State& state) {
    editor::NullEditorPort port;
    for (auto _ : state) {
        state.PauseTiming();
        context::AppContext ctx;
        ctx.store.openProgram(0);
        Program& p = ctx.store.at(0);
        appendRow(p, While, cell::InfiniteLoop);
        fill(p, 997);
        appendRow(p, BlockEnd, cell::EndWhile);
        appendRow(p, Stop, Stop);
        editor::Editor ed(ctx, port);
        state.ResumeTiming();
        ed.pmCutClick(0, 0);
        // Reading the row count after the cut keeps the cut's result observed.
        benchmark::DoNotOptimize(p.count());
    }
}
BENCHMARK(BM_CutLargeBlock)->Unit(benchmark::kMillisecond);

}  // namespace
