// Opening a 977-row program into its editor window and painting it,
// offscreen: the file read, the caption refresh and one full paint of the
// visible rows into an image.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "core/context/app_context.h"
#include "core/app/open_program.h"
#include "core/document/captions.h"
#include "core/editor/editing.h"
#include "ui/editor/prog_window.h"
#include "core/document/program_loading.h"
#include "core/model/program_file.h"
#include "peak_memory.h"

using namespace flowtile;

namespace {

// Function-local statics keep argc and argv alive as long as the QApplication, which holds on to
// them; every call returns the same application.
QApplication& application() {
    static int argc = 1;
    static char name[] = "bench_ui_editor";
    static char* argv[] = {name, nullptr};
    // The platform is chosen when the QApplication is built, so it must be set first; a
    // QT_QPA_PLATFORM already in the environment is left alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// Members are destroyed in reverse order, so the window goes before the editor it was given, and
// the temporary folder goes last; keep that order when adding members.
struct Scene {
    QTemporaryDir dir;
    context::AppContext ctx;
    editor::NullEditorPort port;
    std::unique_ptr<editor::Editor> editor;
    std::unique_ptr<ui::ProgWindow> window;
    std::string path;

    Scene() {
        application();
        const std::string folder = dir.path().toStdString() + "/";
        // The settings file lives in the temporary folder, not in a real user folder.
        context::startApplication(ctx, folder + "flowtile", folder + "flowtile.ini");
        // The language files of the source tree, beside this folder.
        const std::string data = model::folderPart(__FILE__) + "../data/";
        // The language files are found relative to this source file through __FILE__, so the
        // benchmark needs the source tree present wherever it runs.
        ctx.lang.LangFile[0] = data + "Japanese.Txt";
        ctx.lang.LangFile[1] = data + "English.Txt";
        ctx.lang.loadLanguage(0);
        ctx.lang.loadLanguage(1);
        ctx.settings.dataFolder = folder;
        ctx.userFolder = folder;
        editor = std::make_unique<editor::Editor>(ctx, port);
        ctx.store.openProgram(0);

        // 977 rows: blocks of a While with an If inside, motor moves, waits,
        // LEDs and variables, nested a few levels deep.
        model::Program& p = ctx.store.at(0);
        // Appends at the end: r is the row count before createRow, so the first call fills row 0;
        // cno is set again after creation.
        auto add = [&](int sno, int cno, int v1 = 0, int v2 = 0, const char* cmt = "") {
            const int r = p.count();
            model::createRow(p, r, sno, cno);
            model::FLOWTILE& rec = p.items[static_cast<size_t>(r)];
            rec.cno = cno;
            rec.val1 = v1;
            rec.val2 = v2;
            rec.cmt = cmt;
        };
        // Each pass adds 11 rows, one per add: 87 passes reach 957, still under 965, so an 88th
        // gives 968, and the next loop pads with 9 Wait rows to 977.
        while (p.count() < 977 - 12) {
            add(model::While, model::cell::InfiniteLoop, 0, 0, "loop");
            add(model::If, model::cell::Sensor, 50, 20, "bumped?");
            add(model::Bwd, model::Bwd, -50, -50, "back off");
            add(model::Wait, model::cell::Wait, 500);
            add(model::Else, 0);
            add(model::Fwd, model::Fwd, 60, 60, "cruise");
            add(model::GLedOn, model::GLedOn, 0, 1, "ready");
            add(model::Var, model::cell::VarConst, 20, 1);
            add(model::BlockEnd, model::cell::EndIf);
            add(model::Wait, model::cell::Wait, 100);
            add(model::BlockEnd, model::cell::EndWhile);
        }
        while (p.count() < 977) add(model::Wait, model::cell::Wait, 1000);
        // The program goes to disk so that each timed open reads a real file.
        path = folder + "Big.Fwt";
        document::writeProgram(ctx, 0, path);

        // The window shows slot 0; processEvents lets the show and resize settle before any
        // timing.
        window = std::make_unique<ui::ProgWindow>(ctx, *editor, 0);
        window->resize(1200, 800);
        window->show();
        QCoreApplication::processEvents();
    }

    void paint(QImage& img) {
        QPainter painter(&img);
        window->render(&painter);
    }
};

// Built on first use and shared by every benchmark in the process, so a scroll position or open
// slot left by one benchmark is seen by the next.
Scene& scene() {
    static Scene s;
    return s;
}

}  // namespace

static void BM_OpenAndPaint977Rows(benchmark::State& state) {
    Scene& s = scene();
    QImage img(s.window->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Each iteration rereads the file into slot 0, then refreshes rows and status before
        // painting, so all three are timed together.
        app::openIntoMain(s.ctx, s.path);
        s.window->refreshRows();
        s.window->refreshStatus();
        s.paint(img);
        benchmark::DoNotOptimize(img.constBits());
    }
    state.counters["rows"] = s.ctx.store.at(0).count();
}
BENCHMARK(BM_OpenAndPaint977Rows)->Unit(benchmark::kMillisecond);

static void BM_Paint977RowsScrolled(benchmark::State& state) {
    Scene& s = scene();
    // Opened and scrolled once, outside the loop, so only the paint is timed.
    app::openIntoMain(s.ctx, s.path);
    s.window->scrollTo(480, 0);
    QImage img(s.window->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        s.paint(img);
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(BM_Paint977RowsScrolled)->Unit(benchmark::kMillisecond);

// Peak memory of a full session: all 30 programs (Main and Sub-1 ... Sub-29)
// open with 977 rows each, every one in its own painted editor window. Run
// alone (--benchmark_filter), since the figure is the process's high-water mark.
static void BM_ThirtyProgramWindowsPeakMemory(benchmark::State& state) {
    Scene& s = scene();
    // Kept outside the loop so every window stays alive until the peak is read; with one
    // iteration, slots 1 up to kProgramSlots-1 are filled once.
    std::vector<std::unique_ptr<ui::ProgWindow>> windows;
    for (auto _ : state) {
        for (int slot = 1; slot < model::kProgramSlots; ++slot) {
            if (!s.ctx.store.isOpen(slot)) s.ctx.store.openProgram(slot);
            // Each slot gets the same 977-row file.
            document::readProgram(s.ctx, slot, s.path);
            auto w = std::make_unique<ui::ProgWindow>(s.ctx, *s.editor, slot);
            w->resize(1200, 800);
            w->show();
            windows.push_back(std::move(w));
        }
        QCoreApplication::processEvents();
        QImage img(s.window->size(), QImage::Format_ARGB32_Premultiplied);
        for (auto& w : windows) {
            // One painter per window, ended before the next starts on the same image, since an
            // image takes one active painter at a time.
            QPainter painter(&img);
            w->render(&painter);
        }
    }
    // Read while all windows are still open; they are destroyed only when the function returns.
    state.counters["peak_rss_mib"] = peakResidentMiB();
}
BENCHMARK(BM_ThirtyProgramWindowsPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
