// The simulator window as a user drives it from the main window: Simulate
// builds the program, Run then Pause lights the row, Step goes one row (by
// the window's button and by F11 in the main window), a breakpoint set in a
// row's margin holds the run there, a slider changes what the program
// reads, a stuck program and a row that does not compile are named and lit.
// The status line says Paused, a replay says how far it has got, the
// connectors carry the program's own names, the row run last stays lit after
// the end, no message moves the field, and a sample program meets its world.
// With FLOWTILE_SHOTS set to a folder the window is saved there as
// PNG in both languages.
#include "ui/simulation/simulator_window.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSlider>
#include <QToolButton>
#include <QtTest>

#include "core/document/program_loading.h"
#include "core/simulation/child_build.h"
#include "core/simulation/world_file.h"
#include "core/support/process.h"
#include "core/tools/graph_files.h"
#include "ui/app/simulate_commands.h"
#include "ui/common/qt_text.h"
#include "ui/common/row_marks.h"
#include "ui/editor/prog_canvas.h"
#include "ui/editor/prog_window.h"
#include "ui/editor/row_geometry.h"
#include "ui/simulation/world_view.h"
#include "ui_fixture.h"

using namespace flowtile;
using namespace flowtile::ui;

namespace {

// Drives the simulator through a Scene that builds a MainWindow over a temporary folder, appends
// the given rows to program slot 0 and saves them, so that Simulate has a program file to build.
// Each test triggers Simulate, waits until SimulateCommands is no longer building, then acts
// through the window's buttons, actions, sliders and the program canvas. Results are read from the
// runner's snapshot, polled with QTRY macros because the run moves on by itself, and from labels
// and row marks, which refresh() brings up to date, so tests call refresh() before reading them.
// init skips every test when neither tcc nor gcc is found. kWaitMs bounds each wait on the run at
// ten seconds; builds get thirty.
constexpr int kWaitMs = 10000;

// The main window over a saved Main program of `rows`, with the portable
// folder's compiler kit, in the language given.
struct Scene {
    // Declared first so it is destroyed last, after main and ctx, which still refer to the folder
    // the context was started in.
    QTemporaryDir dir;
    context::AppContext ctx;
    // Created in the constructor once ctx is set up; declared after ctx, so it is destroyed before
    // the context it was given.
    std::unique_ptr<MainWindow> main;

    Scene(const std::vector<model::FLOWTILE>& rows, int language = 1,
          const char* file = "Robot.Fwt") {
        test::startContext(ctx, dir);
        // Points the compiler kit at the portable folder given at build time.
        ctx.kitBase = std::string(FLOWTILE_PORTABLE_DIR) + "/";
        ctx.settings.language = language;
        ctx.settings.codeStyle = false;
        main = std::make_unique<MainWindow>(ctx);
        test::showForEditing(*main);
        model::Program& p = ctx.store.at(0);
        // Each row is appended by its sno and cno; only val1, val2, val3 and the comment are
        // copied over, so any other field is whatever appendRow gave it.
        for (const auto& r : rows) {
            model::appendRow(p, r.sno, r.cno);
            model::FLOWTILE& b = p.items.back();
            b.val1 = r.val1;
            b.val2 = r.val2;
            b.val3 = r.val3;
            b.cmt = r.cmt;
        }
        // The program is saved under `file` in the temporary folder and then marked unmodified, so
        // the store holds the program as it stands on disk.
        document::writeProgram(ctx, 0, dir.path().toStdString() + "/" + file);
        ctx.store.setModified(0, false);
        // Tells the main window that slot 0's rows changed, so the canvas holds the new rows
        // before any test clicks on them.
        main->rowsChanged(0);
    }
    ~Scene() {
        // Closes any simulator window still open, so it goes before the main window and the
        // context it uses are destroyed.
        if (SimulatorWindow* w = window()) w->close();
    }
    // Simulate, and the build it starts done.
    SimulatorWindow* simulate() {
        SimulateCommands& commands = main->simulateCommands();
        commands.simulate();
        // qFatal ends the whole test run, not just this test, if the build is still going after 30
        // s.
        if (!QTest::qWaitFor([&] { return !commands.building(); }, 30000)) qFatal("no build");
        return window();
    }
    // Null while no simulator window is open; the sample-world test waits for exactly that after
    // closing it.
    SimulatorWindow* window() const { return main->simulateCommands().window(); }
    RowMarks& marks() { return main->rowMarks(); }
    // Needs a runner, so it is only valid after a build that succeeded; a failed compile leaves
    // runner() null.
    simulation::RunSnapshot snapshot() const { return window()->runner()->snapshot(); }
    // A click on a button as the window shows it now (a frame has passed).
    void click(const char* name) {
        // Refreshing first brings the buttons' enabled states up to date with the run, so the
        // click reaches a button as the user would see it.
        window()->refresh();
        QTest::mouseClick(test::child<QToolButton>(window(), name), Qt::LeftButton);
    }
};

// Every field that is not given is zero, including the second and sixth fields of the FLOWTILE.
model::FLOWTILE row(int sno, int cno, int v1 = 0, int v2 = 0, std::string cmt = {}) {
    return model::FLOWTILE{sno, 0, cno, v1, v2, 0, std::move(cmt)};
}
// A Code row carries its C text in the comment field; the tests' code rows read and write gV and
// gAD in it.
model::FLOWTILE code(std::string text) {
    return row(model::Code, model::cell::Code, 0, 0, std::move(text));
}

// Main: forward, then for ever: A counts, a wait of 1 ms.
std::vector<model::FLOWTILE> countingLoop() {
    // Rows 0 to 4 are forward, the endless loop, the counting code, the wait and the loop's end;
    // stepping past row 4 comes back to row 1.
    return {row(model::Fwd, model::Fwd, 30, 30), row(model::While, model::cell::InfiniteLoop),
            code("gV[VAR_A]++;"), row(model::Wait, model::Wait, 1),
            row(model::BlockEnd, model::cell::EndWhile)};
}

bool haveCompiler() {
    // An empty path from findProgram means that compiler is not on the search path.
    return !support::findProgram("tcc").empty() || !support::findProgram("gcc").empty();
}

}  // namespace

class SimulatorWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        // Runs before every test, so each one is skipped on a machine with no C compiler.
        if (!haveCompiler()) QSKIP("no tcc or gcc for the simulator's child");
    }

    void aSimulateDuringACompileDoesNotWaitForIt() {
        // A row whose compile takes seconds (2^24 terms to expand) ...
        std::vector<model::FLOWTILE> slow = {code("#define E0 1")};
        // E1 is E0+E0, E2 is E1+E1, and so on, so E24 expands to 2^24 copies of 1 and takes the
        // compiler seconds to parse.
        for (int i = 1; i <= 24; ++i)
            slow.push_back(code("#define E" + std::to_string(i) + " (E" + std::to_string(i - 1) +
                                "+E" + std::to_string(i - 1) + ")"));
        slow.push_back(code("gV[VAR_A] = E24 != 0;"));
        Scene s(slow);
        SimulateCommands& commands = s.main->simulateCommands();
        commands.simulate();
        // The first build is still going when the program below is replaced.
        QVERIFY(commands.building());
        // ... then the program is changed and simulated again at once: the
        // window's thread does not wait for the first compile, whose result
        // is dropped when it comes.
        model::Program& p = s.ctx.store.at(0);
        // The slow rows are replaced in the store directly by one row that sets B to 7, so the
        // second build compiles in a moment.
        p.items.clear();
        model::appendRow(p, model::Code, model::cell::Code);
        p.items.back().cmt = "gV[VAR_B] = 7;";
        QElapsedTimer second;
        second.start();
        commands.simulate();
        // The second Simulate has to return in under a second, well before the slow compile could
        // have finished.
        QVERIFY2(second.elapsed() < 1000, "the second Simulate waited for the first compile");
        QTRY_VERIFY_WITH_TIMEOUT(!commands.building(), 30000);
        QVERIFY(s.window()->runner());
        s.window()->runAction()->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(s.snapshot().state, simulation::RunState::Ended, kWaitMs);
        // B being 7 shows that the runner came from the second build and not from the slow one.
        QCOMPARE(s.snapshot().sample.vars[1], 7);
    }

    void simulateOpensTheWindowReadyAtTimeZero() {
        Scene s(countingLoop());
        // The window is there at once, saying it builds; then ready.
        s.main->simulateCommands().simulate();
        QVERIFY(s.window());
        QVERIFY(s.main->simulateCommands().building());
        QCOMPARE(s.window()->messageLabel()->text(), QStringLiteral("Building..."));
        // Run stays disabled until there is a runner to run.
        QVERIFY(!s.window()->runAction()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!s.main->simulateCommands().building(), 30000);
        SimulatorWindow* w = s.window();
        QVERIFY(w->messageLabel()->text().isEmpty());
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Flowtile Simulator"));
        QVERIFY(w->runner());
        QCOMPARE(s.snapshot().state, simulation::RunState::Ready);
        QVERIFY(w->runAction()->isEnabled());
        // Pause is disabled while Ready, since nothing is running yet.
        QVERIFY(!w->pauseAction()->isEnabled());
        // Ctrl+R is the menu's key.
        QCOMPARE(s.main->action(QStringLiteral("mmSimulate"))->shortcut(),
                 QKeySequence(Qt::CTRL | Qt::Key_R));
    }

    void f5InTheProgramWindowSimulatesAndRuns() {
        Scene s(countingLoop());
        // With the canvas focused, F5 goes through the main window and both simulates and starts
        // the run without any further click.
        s.main->programWindow(0)->canvas()->setFocus();
        QTest::keyClick(s.main.get(), Qt::Key_F5);
        QVERIFY(s.window());
        // runner() is checked first so snapshot() is never called while there is no runner; 10000
        // us is 10 ms of simulated time.
        QTRY_VERIFY_WITH_TIMEOUT(s.window()->runner() && s.snapshot().nowUs > 10000, 30000);
        QCOMPARE(s.snapshot().state, simulation::RunState::Running);
    }

    void runThenPauseLightsARowAndSaysPaused() {
        Scene s(countingLoop());
        SimulatorWindow* w = s.simulate();
        w->refresh();
        QCOMPARE(w->stateLabel()->text(), QStringLiteral("Ready"));
        w->setSpeed(1);
        s.click("btnSimRun");
        // nowUs counts simulated microseconds, so this waits for 0.1 s of run.
        QTRY_VERIFY_WITH_TIMEOUT(s.snapshot().nowUs > 100000, kWaitMs);
        w->refresh();
        QCOMPARE(w->stateLabel()->text(), QStringLiteral("Running"));
        s.click("btnSimPause");
        QTRY_COMPARE_WITH_TIMEOUT(s.snapshot().state, simulation::RunState::Paused, kWaitMs);
        w->refresh();
        QCOMPARE(w->stateLabel()->text(), QStringLiteral("Paused"));
        // Language 0 is Japanese and 1 English here; the same Paused state is checked under both.
        w->setLanguage(0);
        w->refresh();
        QCOMPARE(w->stateLabel()->text(), QStringLiteral("一時停止中"));
        w->setLanguage(1);
        // Slot 0 is the Main program; the lit row has to be inside the loop, rows 1 to 4, since
        // forward row 0 runs only once.
        QCOMPARE(s.marks().litSlot(), 0);
        QVERIFY2(s.marks().litRow() >= 1 && s.marks().litRow() <= 4,
                 qPrintable(QString::number(s.marks().litRow())));
        QCOMPARE(s.marks().litRow(), s.snapshot().row);
        // It stays paused: time stands.
        const auto at = s.snapshot().nowUs;
        QTest::qWait(100);
        QCOMPARE(s.snapshot().nowUs, at);
        QVERIFY(w->runAction()->isEnabled());
    }

    void stepAdvancesOneRowByButtonAndByF11InTheProgramWindow() {
        Scene s(countingLoop());
        SimulatorWindow* w = s.simulate();
        // After step i the lit row is expected[i]: forward 0, loop 1, code 2, wait 3, end 4, then
        // back to the loop at 1.
        const int expected[] = {0, 1, 2, 3, 4, 1};
        for (size_t i = 0; i < std::size(expected); ++i) {
            // The first three steps are made with the window's button, the last three with F11
            // from the program window.
            if (i < 3) {
                s.click("btnSimStep");
            } else {
                ProgWindow* program = s.main->programWindow(0);
                program->canvas()->setFocus();
                QTest::keyClick(s.main.get(), Qt::Key_F11);
            }
            // holds counts the stops the run has made, so after i+1 steps it equals i+1.
            QTRY_VERIFY_WITH_TIMEOUT(s.snapshot().holds == i + 1, kWaitMs);
            w->refresh();
            QCOMPARE(s.marks().litSlot(), 0);
            QCOMPARE(s.marks().litRow(), expected[i]);
        }
        // Six steps passed the code row only once, so A was counted once.
        QCOMPARE(s.snapshot().sample.vars[0], 1);
    }

    void aBreakpointSetInTheMarginStopsTheRunAtItsRow() {
        Scene s(countingLoop());
        SimulatorWindow* w = s.simulate();
        w->setSpeed(0);
        ProgCanvas* canvas = s.main->programWindow(0)->canvas();
        // x = 12 is inside the row margin; y = rowTop(3) + 12 lands in row 3, the wait, and the
        // click sets its breakpoint.
        QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(12, rowTop(3) + 12));
        QVERIFY(s.marks().breakpoint(0, 3));
        s.click("btnSimRun");
        QTRY_COMPARE_WITH_TIMEOUT(s.snapshot().state, simulation::RunState::Paused, kWaitMs);
        w->refresh();
        QCOMPARE(s.marks().litRow(), 3);
        // The code row has run once on the way to the wait, so A is 1 at the first stop.
        QCOMPARE(s.snapshot().sample.vars[0], 1);
        QVERIFY(w->messageLabel()->text().contains(QStringLiteral("breakpoint")));
        // Run goes on to the same row again; a second click clears it.
        s.click("btnSimRun");
        // The second hold is at the same row after one more pass round the loop, with A at 2.
        QTRY_VERIFY_WITH_TIMEOUT(s.snapshot().holds == 2, kWaitMs);
        QCOMPARE(s.snapshot().sample.vars[0], 2);
        QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(12, rowTop(3) + 12));
        QVERIFY(!s.marks().breakpoint(0, 3));
        s.click("btnSimRun");
        // With the breakpoint cleared the loop runs on past 50 counts, and holds stays at 2.
        QTRY_VERIFY_WITH_TIMEOUT(s.snapshot().sample.vars[0] > 50, kWaitMs);
        QCOMPARE(s.snapshot().holds, 2u);
    }

    void aSliderChangesWhatTheProgramReads() {
        // The program prints one line, then copies connector 1's reading into A once every
        // millisecond.
        Scene s({code("printf(\"hello %d\\n\", 42);"), row(model::While, model::cell::InfiniteLoop),
                 code("gV[VAR_A] = gAD[CN1];"), row(model::Wait, model::Wait, 1),
                 row(model::BlockEnd, model::cell::EndWhile)});
        SimulatorWindow* w = s.simulate();
        simulation::World world = simulation::defaultWorld();
        // A floor sensor on connector 1, mounted at (70, 0) on the robot, gives gAD[CN1] a value
        // from the field.
        simulation::SensorMount floor;
        floor.connector = 1;
        floor.kind = simulation::SensorKind::Floor;
        floor.at = {70, 0};
        world.robot.sensors.push_back(floor);
        w->setWorld(world, QString());
        w->setSpeed(0);
        s.click("btnSimRun");
        // The default world's floor under this sensor reads above 3000.
        QTRY_VERIFY_WITH_TIMEOUT(s.snapshot().sample.vars[0] > 3000, kWaitMs);  // bright floor
        auto* slider = test::child<QSlider>(w, "sldSimCn1");
        // Moving the slider ticks its connector's checkbox, and the program then reads the
        // slider's value in place of the sensor.
        slider->setValue(1000);
        QVERIFY(test::child<QCheckBox>(w, "chkSimCn1")->isChecked());
        QTRY_COMPARE_WITH_TIMEOUT(s.snapshot().sample.vars[0], 1000, kWaitMs);
        w->refresh();
        QCOMPARE(test::child<QLabel>(w, "lblSimVarA")->text().simplified(),
                 QStringLiteral("A 1000"));
        // Unticked, the floor is read again.
        test::child<QCheckBox>(w, "chkSimCn1")->setChecked(false);
        QTRY_VERIFY_WITH_TIMEOUT(s.snapshot().sample.vars[0] > 3000, kWaitMs);
        // What the program printed is in the serial panel.
        QCOMPARE(test::child<QPlainTextEdit>(w, "txtSimSerial")->toPlainText(),
                 QStringLiteral("hello 42\n"));
    }

    void aStuckProgramIsStoppedWithItsRowNamedAndLit() {
        // Row 2 loops for ever without waiting, so simulated time cannot move on while it runs.
        Scene s({row(model::Fwd, model::Fwd, 30, 30), code("for (;;) {}")});
        SimulatorWindow* w = s.simulate();
        s.click("btnSimRun");
        QTRY_COMPARE_WITH_TIMEOUT(s.snapshot().state, simulation::RunState::Ended, kWaitMs);
        w->refresh();
        // The message counts rows from 1, row 2, while litRow counts from 0, row 1, for the same
        // row.
        QCOMPARE(w->messageLabel()->text(),
                 QStringLiteral("row 2 of Main made no progress for 1 s of real time (a loop that "
                                "never ends?)."));
        QCOMPARE(s.marks().litSlot(), 0);
        QCOMPARE(s.marks().litRow(), 1);
        // Step is disabled once the run has ended.
        QVERIFY(!w->stepAction()->isEnabled());
        // Reset starts it again; so does Run.
        s.click("btnSimReset");
        // Reset puts the run back to Ready at simulated time 0.
        QTRY_COMPARE_WITH_TIMEOUT(s.snapshot().state, simulation::RunState::Ready, kWaitMs);
        QCOMPARE(s.snapshot().nowUs, 0);
        s.click("btnSimRun");
        QTRY_COMPARE_WITH_TIMEOUT(s.snapshot().state, simulation::RunState::Ended, kWaitMs);
        // generation is kept from the ended run; Run after the end starts a new run, and the
        // generation changes.
        const auto ended = s.snapshot().generation;
        s.click("btnSimRun");
        QTRY_VERIFY_WITH_TIMEOUT(s.snapshot().generation != ended, kWaitMs);
    }

    void aRowThatDoesNotCompileIsNamedAndLit() {
        // Row 2 fails to compile, so the build leaves no runner, names the row in the message and
        // lights it.
        Scene s({row(model::Fwd, model::Fwd, 30, 30), code("this is not C;")});
        SimulatorWindow* w = s.simulate();
        QVERIFY(!w->runner());
        QVERIFY2(w->messageLabel()->text().startsWith(QStringLiteral("row 2 of Main")),
                 qPrintable(w->messageLabel()->text()));
        QCOMPARE(s.marks().litRow(), 1);
        QVERIFY(!w->runAction()->isEnabled());
    }

    void theWorldEditorDrawsTapesWallsAndLightsAndSavesThem() {
        Scene s(countingLoop());
        SimulatorWindow* w = s.simulate();
        w->setWorld(simulation::defaultWorld(), QString());
        WorldView* view = w->worldView();
        // A fixed view size, with fit(), gives a fixed mapping from field to view for the clicks
        // below.
        view->resize(600, 600);
        view->fit();
        // Turns field coordinates into view pixels; toPoint() rounds them, which is why values
        // read back are compared with a small tolerance.
        const auto at = [view](double x, double y) { return view->toView({x, y}).toPoint(); };
        // Three clicks make the tape's three points; the double-click on the last point ends the
        // tape without adding a fourth, as the count of three shows.
        view->setTool(WorldView::Tool::Tape);
        QTest::mouseClick(view, Qt::LeftButton, {}, at(300, 300));
        QTest::mouseClick(view, Qt::LeftButton, {}, at(900, 300));
        QTest::mouseClick(view, Qt::LeftButton, {}, at(900, 900));
        QTest::mouseDClick(view, Qt::LeftButton, {}, at(900, 900));
        // Two clicks 600 apart make one wall, stored as a block; its saved length is checked
        // against 610 within 3.
        view->setTool(WorldView::Tool::Wall);
        QTest::mouseClick(view, Qt::LeftButton, {}, at(200, 1200));
        QTest::mouseClick(view, Qt::LeftButton, {}, at(800, 1200));
        // One click places one light.
        view->setTool(WorldView::Tool::Light);
        QTest::mouseClick(view, Qt::LeftButton, {}, at(1500, 1500));
        QCOMPARE(view->world().tapes.size(), size_t(1));
        QCOMPARE(view->world().tapes[0].points.size(), size_t(3));
        QCOMPARE(view->world().blocks.size(), size_t(1));
        QCOMPARE(view->world().lights.size(), size_t(1));
        const QString path = s.dir.path() + QStringLiteral("/drawn.ftw");
        // The world drawn is saved to a file and read back through readWorldFile, to check what
        // was written and not just what the view holds.
        QVERIFY(w->saveWorld(path));
        const auto read = simulation::readWorldFile(toPath(path));
        QVERIFY2(read.ok(), read ? "" : read.failure().text().c_str());
        QCOMPARE(read->tapes.size(), size_t(1));
        // The tape's middle point was clicked at x = 900 and is allowed 2 of rounding.
        QVERIFY(std::abs(read->tapes[0].points[1].x - 900) < 2);
        QCOMPARE(read->blocks.size(), size_t(1));
        QVERIFY(std::abs(read->blocks[0].length - 610) < 3);
        QCOMPARE(read->lights.size(), size_t(1));
        // The window names the saved file as its world.
        QCOMPARE(w->worldFile(), path);
    }

    void aRecordingReplaysInPlaceOfTheSensorsAndTheLastPathStaysAsAGhost() {
        Scene s({row(model::While, model::cell::InfiniteLoop), code("gV[VAR_A] = gAD[CN1];"),
                 row(model::Fwd, model::Fwd, 40, 40), row(model::Wait, model::Wait, 1),
                 row(model::BlockEnd, model::cell::EndWhile)});
        // A second of CN1 rising 0, 100, 200, ... every 100 ms.
        tools::SampleBuffer buffer;
        for (int i = 0; i < 10; ++i) {
            tools::GraphTime t{2026, 12, 14, 10, 0, 0, static_cast<std::uint16_t>(i * 100)};
            tools::GraphValues v;
            v.fill(tools::kNoValue);
            v[0] = static_cast<std::int16_t>(i * 100);
            buffer.append(t, v);
        }
        const QString dat = s.dir.path() + QStringLiteral("/run.dat");
        QVERIFY(tools::saveDatFile(toPath(dat), buffer).ok());
        SimulatorWindow* w = s.simulate();
        // The replay label is hidden until a recording is loaded.
        QVERIFY(!w->replayLabel()->isVisible());
        QVERIFY(w->loadReplay(dat));
        QVERIFY(w->replayLabel()->isVisible());
        // The replay's length, 0.9 s, is the time of its last sample.
        QCOMPARE(w->replayLabel()->text(), QStringLiteral("Replaying run.dat: 0.0 s of 0.9 s"));
        w->setSpeed(0);
        s.click("btnSimRun");
        // Runs for 0.45 s of simulated time, halfway through the recording.
        QTRY_VERIFY_WITH_TIMEOUT(s.snapshot().nowUs > 450000, kWaitMs);
        s.click("btnSimPause");
        QTRY_COMPARE_WITH_TIMEOUT(s.snapshot().state, simulation::RunState::Paused, kWaitMs);
        const auto snap = s.snapshot();
        w->refresh();
        // How far the replay has got, in either language; past its end it says so.
        const QString at = QString::number(static_cast<double>(snap.nowUs) / 1e6, 'f', 1);
        // Until 0.9 s the label gives how far the replay has got, for example "0.5 s of 0.9 s";
        // past it, the label says the replay ended and its last values hold.
        const QString expectedText =
            snap.nowUs < 900000 ? QStringLiteral("Replaying run.dat: %1 s of 0.9 s").arg(at)
                                : QStringLiteral(
                                      "Replayed run.dat: it ended at 0.9 s (its last "
                                      "values hold)");
        QCOMPARE(w->replayLabel()->text(), expectedText);
        w->setLanguage(0);
        w->refresh();
        QVERIFY2(w->replayLabel()->text().startsWith(QStringLiteral("記録 run.dat ")),
                 qPrintable(w->replayLabel()->text()));
        w->setLanguage(1);
        s.click("btnSimRun");
        // A second of simulated time is past the recording's end.
        QTRY_VERIFY_WITH_TIMEOUT(s.snapshot().nowUs > 1000000, kWaitMs);
        w->refresh();
        QCOMPARE(w->replayLabel()->text(),
                 QStringLiteral("Replayed run.dat: it ended at 0.9 s (its last values hold)"));
        s.click("btnSimPause");
        QTRY_COMPARE_WITH_TIMEOUT(s.snapshot().state, simulation::RunState::Paused, kWaitMs);
        // Held at its last value after its last sample.
        const int expected = std::min(900, static_cast<int>(snap.nowUs / 100000) * 100);
        QVERIFY2(
            std::abs(snap.sample.vars[0] - expected) <= 100,
            qPrintable(QStringLiteral("%1 at %2 us").arg(snap.sample.vars[0]).arg(snap.nowUs)));
        // An edit and Simulate again: the path driven stays as the ghost.
        w->refresh();
        // The path is read after a refresh, so it holds the points driven up to the pause.
        const size_t driven = w->worldView()->path().size();
        QVERIFY(driven > 5);
        // Simulating again keeps the old path as the ghost, and the new path starts over with at
        // most one point.
        s.simulate();
        QCOMPARE(w->worldView()->ghost().size(), driven);
        QVERIFY(w->worldView()->path().size() <= 1);
    }

    void theConnectorsCarryTheProgramsOwnNames() {
        Scene s(countingLoop());
        // name[0] is connector 1, name[1] connector 2, and so on.
        s.ctx.io.name.fill(std::string());
        s.ctx.io.name[0] = "L-Line";
        s.ctx.io.name[1] = "R-Line";
        // Connector 4 is given only spaces, so it is shown as CN4 with its sensor kind.
        s.ctx.io.name[3] = "  ";  // a name of spaces is none
        SimulatorWindow* w = s.simulate();
        simulation::World world = simulation::defaultWorld();
        // Floor sensors on connectors 1, 2 and 4; connector 3 has none, so it shows its number
        // alone.
        for (int cn : {1, 2, 4}) {
            simulation::SensorMount floor;
            floor.connector = cn;
            floor.kind = simulation::SensorKind::Floor;
            floor.at = {70, cn == 1 ? 15.0 : cn == 2 ? -15.0 : 0.0};
            world.robot.sensors.push_back(floor);
        }
        w->setWorld(world, QString());
        const auto name = [w](int cn) {
            return test::child<QLabel>(w, qPrintable(QStringLiteral("lblSimCnName%1").arg(cn)))
                ->text();
        };
        struct Case {
            int language;
            int connector;
            const char* shown;
        };
        // Each case gives a language, a connector and the label expected: the program's name if it
        // has one, else CNn, followed by the sensor kind in that language when a sensor is
        // mounted.
        const Case cases[] = {
            {1, 1, "L-Line (floor)"}, {1, 2, "R-Line (floor)"}, {1, 3, "CN3"},
            {1, 4, "CN4 (floor)"},    {0, 1, "L-Line (床)"},    {0, 3, "CN3"},
        };
        for (const Case& c : cases) {
            w->setLanguage(c.language);
            QCOMPARE(name(c.connector), QString::fromUtf8(c.shown));
        }
        // The connector's number is its tooltip.
        QCOMPARE(test::child<QLabel>(w, "lblSimCnName1")->toolTip(), QStringLiteral("CN1"));
    }

    void theRobotsConnectorLabelsDoNotOverlap() {
        Scene s(countingLoop());
        s.ctx.io.name.fill(std::string());
        s.ctx.io.name[0] = "L-Line";
        s.ctx.io.name[1] = "R-Line";
        s.ctx.io.name[2] = "Centre";
        s.ctx.io.name[4] = "RightFront";
        SimulatorWindow* w = s.simulate();
        // Five sensors a few millimetres apart at the nose, as a line
        // follower's row of floor sensors: too close for every label to lie
        // nearest its own point, but none covers another or a point.
        simulation::World crowded = simulation::defaultWorld();
        // Five floor sensors 6 mm apart across the nose, from y = -12 to +12.
        for (int i = 0; i < 5; ++i) {
            simulation::SensorMount floor;
            floor.connector = i + 1;
            floor.kind = simulation::SensorKind::Floor;
            floor.at = {70, -12.0 + 6.0 * i};
            crowded.robot.sensors.push_back(floor);
        }
        // The maze's robot: four sensors spread over the body, each label
        // nearest its own point.
        const auto maze =
            simulation::readWorldFile(FLOWTILE_SOURCE_DIR "/data/Simulation/maze.ftw");
        QVERIFY(maze.ok());
        // The flag says whether each label must also lie nearer its own sensor than any other
        // sensor; it is only asked of the maze robot, whose sensors are spread apart.
        const std::pair<const simulation::World*, bool> worlds[] = {{&crowded, false},
                                                                    {&*maze, true}};
        WorldView* view = w->worldView();
        for (const auto& [world, nearestOwn] : worlds) {
            w->setWorld(*world, QString());
            const auto& sensors = world->robot.sensors;
            // Three headings, including one that is not a right angle, so labels are checked as
            // the robot turns.
            for (double heading : {0.0, 90.0, 217.0}) {
                simulation::Pose pose = world->robot.start;
                pose.headingDeg = heading;
                view->setRobot(pose);
                const std::vector<QRectF> rects = view->connectorLabelRects();
                QCOMPARE(rects.size(), sensors.size());
                const auto where = [&](size_t i) {
                    return QStringLiteral("label %1 at %2 deg, %3 sensors")
                        .arg(i)
                        .arg(heading)
                        .arg(sensors.size());
                };
                // Distance from a point to the nearest point of a rectangle, zero when the point
                // is inside.
                const auto gap = [](QPointF p, const QRectF& r) {
                    return QLineF(p, QPointF(std::clamp(p.x(), r.left(), r.right()),
                                             std::clamp(p.y(), r.top(), r.bottom())))
                        .length();
                };
                for (size_t i = 0; i < rects.size(); ++i) {
                    const QPointF mount = view->toView(simulation::toField(pose, sensors[i].at));
                    // Each label must lie within 60 view pixels of its own sensor.
                    QVERIFY2(gap(mount, rects[i]) < 60, qPrintable(where(i)));
                    for (size_t j = 0; j < rects.size(); ++j) {
                        const QPointF other =
                            view->toView(simulation::toField(pose, sensors[j].at));
                        // No label covers any sensor point, its own included, since j == i is only
                        // skipped after this check.
                        QVERIFY2(!rects[i].contains(other), qPrintable(where(i)));
                        if (j == i) continue;
                        // No two labels overlap.
                        QVERIFY2(!rects[i].intersects(rects[j]), qPrintable(where(i)));
                        if (nearestOwn)
                            QVERIFY2(gap(mount, rects[i]) < gap(other, rects[i]),
                                     qPrintable(where(i)));
                    }
                }
            }
        }
    }

    void theRowRunLastStaysLitAfterTheEnd() {
        // Main ends after its third row, however fast it ran.
        Scene s({row(model::Fwd, model::Fwd, 30, 30), row(model::Wait, model::Wait, 5),
                 code("gV[VAR_A] = 7;")});
        SimulatorWindow* w = s.simulate();
        // The end is checked at speed 0 and at speed 1, so how fast the run goes does not change
        // which row stays lit.
        for (double speed : {0.0, 1.0}) {
            w->setSpeed(speed);
            s.click("btnSimRun");
            QTRY_COMPARE_WITH_TIMEOUT(s.snapshot().state, simulation::RunState::Ended, kWaitMs);
            QCOMPARE(s.snapshot().sample.vars[0], 7);
            // Three refreshes let several frames pass after the end, and the row must still be
            // lit.
            for (int frame = 0; frame < 3; ++frame) w->refresh();
            QCOMPARE(s.marks().litSlot(), 0);
            QCOMPARE(s.marks().litRow(), 2);
            QCOMPARE(w->stateLabel()->text(), QStringLiteral("Ended"));
            QCOMPARE(w->messageLabel()->text(), QStringLiteral("the program ended"));
        }
    }

    void noMessageMovesTheField() {
        Scene s(countingLoop());
        SimulatorWindow* w = s.simulate();
        // The window size is fixed, then events are processed, so the field and the message line
        // have their sizes before any message is shown.
        w->resize(900, 600);
        QCoreApplication::processEvents();
        const QSize field = w->worldView()->size();
        const int line = w->messageLabel()->height();
        QVERIFY(line > 0);
        QString lines;
        // Twelve lines of long text, one 3000-character line, an empty message and a short one are
        // each shown in turn.
        for (int i = 1; i <= 12; ++i)
            lines += QStringLiteral(
                         "line %1 of a long message from the compiler, naming a file "
                         "and a column and what it expected there\n")
                         .arg(i);
        const QString oneLong = QStringLiteral("x").repeated(3000);
        for (const QString& text : {lines, oneLong, QString(), QStringLiteral("short")}) {
            // Each message is shown as a build failure with -1 for both of the other arguments.
            w->showBuildFailure(text, -1, -1);
            QCoreApplication::processEvents();
            // The field's size, the message line's height and the window's width stay as they were
            // for every message.
            QCOMPARE(w->worldView()->size(), field);
            QCOMPARE(w->messageLabel()->height(), line);
            QVERIFY(w->width() <= 900);
            // The message is there whole; what the line cannot show is its tooltip.
            QCOMPARE(w->messageLabel()->text(), text);
            // The tooltip repeats the message only when it is over 100 characters: here the twelve
            // lines and the long line, not the empty or the short message.
            const bool cut = text.size() > 100;
            QCOMPARE(w->messageLabel()->toolTip(), cut ? text : QString());
        }
    }

    void aSampleProgramMeetsItsWorldTheFirstTime() {
        for (int language : {1, 0}) {
            // The program is saved as LineRing.Fwt, and line-ring.ftw is copied into a Simulation
            // folder beside it; the first Simulate opens that world.
            Scene s(countingLoop(), language, "LineRing.Fwt");
            const QString samples = s.dir.path() + QStringLiteral("/Simulation");
            QVERIFY(QDir().mkpath(samples));
            QVERIFY(
                QFile::copy(QStringLiteral(FLOWTILE_SOURCE_DIR "/data/Simulation/line-ring.ftw"),
                            samples + QStringLiteral("/line-ring.ftw")));
            SimulatorWindow* w = s.simulate();
            QCOMPARE(w->worldFile(), samples + QStringLiteral("/line-ring.ftw"));
            QCOMPARE(w->worldView()->world().robot.sensors.size(), size_t(2));
            // The empty field chosen is remembered: the sample's world no longer opens.
            QMetaObject::invokeMethod(w, "worldFileChosen", Q_ARG(QString, QString()));
            w->close();
            // Waits until the closed window is gone, so the next Simulate opens a new window.
            QTRY_VERIFY(!s.window());
            w = s.simulate();
            // The second Simulate opens no world file, and the robot has no sensors.
            QCOMPARE(w->worldFile(), QString());
            QVERIFY(w->worldView()->world().robot.sensors.empty());
        }
    }

    void theRunIsShotInBothLanguages() {
        // Skipped unless FLOWTILE_SHOTS is set.
        if (qEnvironmentVariableIsEmpty("FLOWTILE_SHOTS")) QSKIP("no screenshot folder");
        for (int language : {1, 0}) {
            Scene s(countingLoop(), language);
            SimulatorWindow* w = s.simulate();
            w->setWorld(simulation::defaultWorld(), QString());
            w->setSpeed(0);
            s.click("btnSimRun");
            // Two seconds of simulated time pass before the pause, so the shot shows the robot on
            // its way.
            QTRY_VERIFY_WITH_TIMEOUT(s.snapshot().nowUs > 2000000, kWaitMs);
            s.click("btnSimPause");
            QTRY_COMPARE_WITH_TIMEOUT(s.snapshot().state, simulation::RunState::Paused, kWaitMs);
            w->refresh();
            // Files are named _en for language 1 and _ja for language 0.
            const QString suffix = language == 1 ? QStringLiteral("_en") : QStringLiteral("_ja");
            test::shoot(w, QStringLiteral("simulator") + suffix);
            // The main window is shot as well, with the row lit at the pause.
            test::shoot(s.main.get(), QStringLiteral("simulator_rows") + suffix);
        }
    }
};

// Builds the test program's main, which creates the application object and runs every private slot
// of the test class.
QTEST_MAIN(SimulatorWindowTest)
#include "simulator_window_test.moc"
