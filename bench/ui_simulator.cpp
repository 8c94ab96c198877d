// The simulator window with the sample line follower (offscreen): the time
// a frame of the world view takes (reading the run, drawing the world and
// the robot) while the robot drives at 100x real time, and the delay from a
// breakpoint holding the run to its row lit in the program's rows.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "core/app/open_program.h"
#include "core/context/app_context.h"
#include "core/simulation/session.h"
#include "core/simulation/world_file.h"
#include "core/support/process.h"
#include "ui/common/row_marks.h"
#include "ui/simulation/simulator_window.h"
#include "ui/simulation/world_view.h"

using namespace flowtile;

namespace {

const std::string kSamples = std::string(FLOWTILE_SOURCE_DIR) + "/data/Simulation/";
const std::string kKit = std::string(FLOWTILE_SOURCE_DIR) + "/kit/";

QApplication& application() {
    static int argc = 1;
    static char name[] = "bench_ui_simulator";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// Seconds on the steady clock; only differences mean anything, and the breakpoint delay subtracts
// the run's heldAtS from it, which holds only if that stamp comes from the same clock.
double nowS() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The line ring in a shown simulator window, built and ready.
struct Scene {
    // A non-empty error means the scene is unusable and window stays null. The marks are declared
    // before the window so the window, which holds a pointer to them, is destroyed first.
    QTemporaryDir dir;
    context::AppContext ctx;
    ui::RowMarks marks;
    std::unique_ptr<ui::SimulatorWindow> window;
    std::string error;

    Scene() {
        application();
        context::startApplication(ctx, std::string(FLOWTILE_PORTABLE_DIR) + "/flowtile",
                                  dir.path().toStdString() + "/flowtile.ini");
        ctx.settings.codeStyle = false;
        auto world = simulation::readWorldFile(kSamples + "line-ring.ftw");
        if (!world || !app::openIntoMain(ctx, kSamples + "LineRing.Fwt", false)) {
            error = "the line ring sample cannot be read";
            return;
        }
        // Shared with the build handed to the window, so the compiled program's folder lives as
        // long as the build does.
        auto folder = std::make_shared<simulation::WorkFolder>();
        auto prepared =
            simulation::prepareRun(ctx, kKit, folder->path(), support::systemProcessLauncher());
        if (!prepared) {
            error = prepared.failure().reason;
            return;
        }
        window = std::make_unique<ui::SimulatorWindow>(1, &marks);
        window->resize(1100, 720);
        window->show();
        // The world and the build are both set before processEvents, so the window is ready to run
        // when the constructor returns.
        window->setWorld(*world, QString());
        ui::SimulationBuild build;
        build.folder = folder;
        build.executable = prepared->executable;
        build.config = simulation::simulatorConfig(ctx, *world);
        build.shape = simulation::programShape(ctx);
        window->setBuild(std::move(build));
        QCoreApplication::processEvents();
    }
};

void BM_WorldViewFrameAt100x(benchmark::State& state) {
    // Each benchmark builds its own scene, so it compiles and starts afresh.
    Scene s;
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    std::vector<double> frames, paint;
    for (auto _ : state) {
        s.window->setSpeed(100);
        s.window->runAction()->trigger();
        QElapsedTimer clock;
        clock.start();
        // Ten seconds of display at 60 frames a second: each frame reads the
        // run and repaints the world view at once.
        while (clock.elapsed() < 10000) {
            const auto t0 = std::chrono::steady_clock::now();
            // frames covers refresh plus repaint, measured from t0; paint covers only the repaint,
            // measured from t1.
            s.window->refresh();
            const auto t1 = std::chrono::steady_clock::now();
            s.window->worldView()->repaint();
            paint.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t1)
                    .count());
            frames.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count());
            QCoreApplication::processEvents();
            const auto spent = std::chrono::steady_clock::now() - t0;
            // Pads each frame to about 16 ms, for instance 4 ms spent gives a 12 ms sleep. A frame
            // over 16 ms gives a negative duration, and sleep_for then returns at once.
            std::this_thread::sleep_for(std::chrono::milliseconds(16) - spent);
        }
        s.window->pauseAction()->trigger();
    }
    std::sort(frames.begin(), frames.end());
    // Percentiles are taken by index in the sorted list: with 600 frames, p95 is element 570 and
    // the median is element 300.
    state.counters["p95_ms"] = frames[frames.size() * 95 / 100];
    state.counters["median_ms"] = frames[frames.size() / 2];
    std::sort(paint.begin(), paint.end());
    state.counters["paint_p95_ms"] = paint[paint.size() * 95 / 100];
    state.counters["frames"] = static_cast<double>(frames.size());
    // Read after pausing, so it gives how far the run got in the ten seconds.
    state.counters["simulated_s"] = static_cast<double>(s.window->runner()->snapshot().nowUs) / 1e6;
}
BENCHMARK(BM_WorldViewFrameAt100x)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BreakpointToLitRow(benchmark::State& state) {
    Scene s;
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    constexpr int kRow = 2;  // the If row of the loop
    s.window->setSpeed(0);
    s.marks.setBreakpoint(0, kRow, true);
    std::vector<double> delays;
    double litAt = 0;
    // Only a lighting of the breakpoint row stamps the time; other rows lit on the way are
    // ignored.
    QObject::connect(&s.marks, &ui::RowMarks::litMoved, [&](int, int row) {
        if (row == kRow) litAt = nowS();
    });
    for (auto _ : state) {
        for (int i = 0; i < 50; ++i) {
            // Clearing the lit row and litAt, and noting the hold count before Run, makes each
            // pass prove a new hold and a new lighting.
            s.marks.setLit(-1, -1);
            litAt = 0;
            const auto holds = s.window->runner()->snapshot().holds;
            s.window->runAction()->trigger();
            const double deadline = nowS() + 5;
            while (litAt == 0 && nowS() < deadline)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            const auto snap = s.window->runner()->snapshot();
            if (litAt == 0 || snap.holds <= holds) {
                state.SkipWithError("the breakpoint's row was not lit");
                return;
            }
            // The delay is in milliseconds, for instance a row lit 0.012 s after the hold gives
            // 12.
            delays.push_back((litAt - snap.heldAtS) * 1000);
        }
    }
    std::sort(delays.begin(), delays.end());
    // With 50 samples the median is element 25.
    state.counters["median_ms"] = delays[delays.size() / 2];
    state.counters["max_ms"] = delays.back();
}
BENCHMARK(BM_BreakpointToLitRow)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
