// Undo and redo on a 1000-row program: one step undone and redone again,
// for a one-row delete, a 998-row block cut and a 500-row paste; and what the
// history adds to an editing operation (recording its step).
#include <benchmark/benchmark.h>

#include "core/context/app_context.h"
#include "core/context/editor_port.h"
#include "core/editor/editing.h"
#include "core/editor/undo_history.h"

using namespace flowtile;
using namespace flowtile::model;

namespace {

// While { 997 rows } Stop: 1000 rows with comments and captions.
void fill(Program& p) {
    appendRow(p, While, cell::InfiniteLoop);
    for (int i = 0; i < 997; ++i) {
        appendRow(p, i % 3 == 0 ? Wait : Fwd, i % 3 == 0 ? Wait : Fwd);
        p.items.back().val1 = 1000 + i;
        p.items.back().cmt = "row comment";
        p.captions.back() = "Wait 1.0 s  row comment";
    }
    appendRow(p, BlockEnd, cell::EndWhile);
    appendRow(p, Stop, Stop);
}

struct Bench {
    editor::NullEditorPort port;
    context::AppContext ctx;
    editor::Editor ed{ctx, port};
    Bench() {
        ctx.store.openProgram(0);
        fill(ctx.store.at(0));
        ed.deleteConfirmation = false;
    }
};

void undoRedo(benchmark::State& state, Bench& b) {
    for (auto _ : state) {
        b.ed.history.undo(0);
        b.ed.history.redo(0);
        benchmark::DoNotOptimize(b.ctx.store.at(0).count());
    }
    state.counters["rows"] = b.ctx.store.at(0).count();
}

void BM_UndoRedoOneRowDeleted(benchmark::State& state) {
    Bench b;
    b.ed.pmDelClick(0, 500);
    undoRedo(state, b);
}
BENCHMARK(BM_UndoRedoOneRowDeleted)->Unit(benchmark::kMicrosecond);

void BM_UndoRedoBlockCut998(benchmark::State& state) {
    Bench b;
    b.ed.pmCutClick(0, 0);
    undoRedo(state, b);
}
BENCHMARK(BM_UndoRedoBlockCut998)->Unit(benchmark::kMicrosecond);

void BM_UndoRedoPaste500(benchmark::State& state) {
    Bench b;
    for (int r = 0; r < 500; ++r) b.ctx.store.at(0).items.pop_back();
    b.ctx.store.at(0).captions.resize(500);
    b.ctx.store.at(0).highlighted.resize(500);
    appendRow(b.ctx.store.at(0), BlockEnd, cell::EndWhile);
    for (int r = 1; r < 499; ++r) b.ed.pmCopyClick(0, r);
    b.ed.pmPasteClick(0, 250);
    undoRedo(state, b);
}
BENCHMARK(BM_UndoRedoPaste500)->Unit(benchmark::kMicrosecond);

// An edit of one row of 1000 with and without the history around it.
void BM_DeleteOneRowRecorded(benchmark::State& state) {
    Bench b;
    for (auto _ : state) {
        b.ed.pmDelClick(0, 500);
        state.PauseTiming();
        b.ed.history.undo(0);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DeleteOneRowRecorded)->Unit(benchmark::kMicrosecond);

void BM_DeleteOneRowUnrecorded(benchmark::State& state) {
    Bench b;
    for (auto _ : state) {
        Program copy = b.ctx.store.at(0);
        deleteRows(b.ctx.store.at(0), 500, 500);
        state.PauseTiming();
        b.ctx.store.at(0) = copy;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DeleteOneRowUnrecorded)->Unit(benchmark::kMicrosecond);

}  // namespace
