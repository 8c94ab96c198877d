/*
 * Drives the simulator window for the current program. simulate() creates or raises the window,
 * loads the world remembered for the program, then writes the simulation source into a fresh work
 * folder. It then compiles that source on a std::thread. Each Simulate gets a number from builds_,
 * and the thread posts its result back with invokeMethod; built() drops any result that is not the
 * latest. Finished compile threads are joined at the next Simulate and the rest in the destructor.
 * keyActions gives the main window shortcuts that forward to the simulator window's actions when
 * they are pressed.
 */
#include "ui/app/simulate_commands.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <memory>
#include <thread>

#include "core/context/settings.h"
#include "core/simulation/child_build.h"
#include "core/simulation/sample_worlds.h"
#include "core/simulation/session.h"
#include "core/simulation/world_file.h"
#include "core/support/ini_file.h"
#include "ui/app/main_window.h"
#include "ui/common/qt_text.h"
#include "ui/common/row_marks.h"
#include "ui/editor/prog_window.h"
#include "ui/simulation/simulator_window.h"
#include "ui/simulation/world_view.h"

namespace flowtile::ui {

namespace {
constexpr const char* kWorldSection = "SIMWORLD";
}

SimulateCommands::SimulateCommands(MainWindow& main, RowMarks& marks)
    : QObject(&main), main_(main), marks_(marks) {}

// Every outstanding compile is joined before the members go, so no thread posts to a destroyed
// object. window_ is a QPointer, so it is already null if WA_DeleteOnClose removed the window.
SimulateCommands::~SimulateCommands() {
    for (Compile& c : compiles_) c.thread.join();  // their answers go with this object
    if (window_) delete window_.data();
}

SimulatorWindow* SimulateCommands::window() const { return window_.data(); }

QString SimulateCommands::programPath() const {
    const context::AppContext& ctx = main_.context();
    // Only program slot 0 is simulated. With no program open the path is empty, and an empty path
    // is never looked up or remembered.
    return ctx.store.isOpen(0) ? fromPath(ctx.store.at(0).filePath) : QString();
}

QString SimulateCommands::samplesFolder() const {
    return fromPath(main_.context().programFolder) + QStringLiteral("Simulation");
}

QString SimulateCommands::rememberedWorld(const QString& program) const {
    return fromPath(rememberedEntry(program).value_or(std::string()));
}

std::optional<std::string> SimulateCommands::rememberedEntry(const QString& program) const {
    if (program.isEmpty()) return std::nullopt;
    support::IniDocument ini;
    // A settings file that fails to load reads as no entry.
    if (!ini.load(main_.context().settingsPath)) return std::nullopt;
    return ini.find(kWorldSection, toPath(program));
}

void SimulateCommands::rememberWorld(const QString& program, const QString& world) {
    if (program.isEmpty()) return;
    // The world is only a convenience: a settings file that cannot be read is
    // left as it is.
    static_cast<void>(
        context::editSettingsFile(main_.context().settingsPath, [&](support::IniDocument& ini) {
            ini.set(kWorldSection, toPath(program), toPath(world));
        }));
}

void SimulateCommands::createWindow() {
    // The window has no parent and deletes itself on close; window_ then becomes null, and the
    // next simulate() builds a new one.
    window_ = new SimulatorWindow(main_.context().language(), &marks_);
    window_->setAttribute(Qt::WA_DeleteOnClose);
    window_->setSamplesFolder(samplesFolder());
    // worldProgram_ is read when the signal fires, so the choice is stored for the program whose
    // world is shown at that moment.
    connect(window_, &SimulatorWindow::worldFileChosen, this,
            [this](const QString& world) { rememberWorld(worldProgram_, world); });
    // Beside the main window where the screen has room, else over its right part.
    const QRect frame = main_.frameGeometry();
    const QScreen* screen = main_.screen() ? main_.screen() : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1600, 1000);
    // Example: a room of 1920 by 1040 from the origin and a main frame ending at x=1200 give width
    // min(1000, 1280)=1000 and left 1201. Since 2201 exceeds 1919, left becomes max(0, 919)=919.
    const int width = std::min(1000, room.width() * 2 / 3);
    int left = frame.right() + 1;
    if (left + width > room.right()) left = std::max(room.left(), room.right() - width);
    window_->setGeometry(left, std::max(room.top(), frame.top()), width,
                         std::min(room.height() - 40, 720));
}

void SimulateCommands::loadWorldFor(const QString& program, bool fresh) {
    // A fresh window always loads, since it starts with no world.
    if (program == worldProgram_ && !fresh) return;  // the window keeps what the user chose
    worldProgram_ = program;
    // The world last used for the program; the first time, its sample's.
    const std::string world =
        simulation::worldToOpen(toPath(program), rememberedEntry(program), toPath(samplesFolder()));
    // An empty path or an unreadable world file falls back to the default world, shown with no
    // file name.
    if (!world.empty()) {
        if (auto read = simulation::readWorldFile(world)) {
            window_->setWorld(*read, fromPath(world));
            return;
        }
    }
    window_->setWorld(simulation::defaultWorld(), QString());
}

QList<QAction*> SimulateCommands::keyActions(MainWindow& main) {
    using Pick = QAction* (SimulatorWindow::*)() const;
    struct Key {
        const char* name;
        QKeySequence key;
        Pick action;
    };
    const Key keys[] = {
        {"mmSimRun", QKeySequence(Qt::Key_F5), &SimulatorWindow::runAction},
        {"mmSimPause", QKeySequence(Qt::Key_F6), &SimulatorWindow::pauseAction},
        {"mmSimStepOver", QKeySequence(Qt::Key_F10), &SimulatorWindow::stepOverAction},
        {"mmSimStep", QKeySequence(Qt::Key_F11), &SimulatorWindow::stepAction},
        {"mmSimReset", QKeySequence(Qt::SHIFT | Qt::Key_F5), &SimulatorWindow::resetAction},
    };
    QList<QAction*> actions;
    for (const Key& k : keys) {
        auto* a = new QAction(&main);
        a->setObjectName(QString::fromLatin1(k.name));
        a->setShortcut(k.key);
        a->setShortcutContext(Qt::WindowShortcut);
        const Pick pick = k.action;
        const bool run = pick == &SimulatorWindow::runAction;
        // The action is a child of main, so the captured reference to main lasts as long as the
        // connection.
        QObject::connect(a, &QAction::triggered, &main, [&main, pick, run] {
            SimulateCommands& commands = main.simulateCommands();
            // With no simulator window, only F5 does something: it simulates and runs once built.
            if (!commands.window()) {
                if (run) commands.simulate(true);
                return;
            }
            QAction* target = (commands.window()->*pick)();
            // A disabled action is not triggered, so a key does nothing where the window's own
            // command would not work.
            if (target->isEnabled()) target->trigger();
        });
        actions << a;
    }
    return actions;
}

void SimulateCommands::simulate(bool runWhenBuilt) {
    context::AppContext& ctx = main_.context();
    // Pushes the editor's text into the core model first, so the source written below matches what
    // is on screen.
    if (ProgWindow* w = main_.programWindow(0)) w->syncTextToCore();
    const bool fresh = window_.isNull();
    if (fresh) createWindow();
    window_->setLanguage(ctx.language());
    loadWorldFor(programPath(), fresh);
    window_->show();
    window_->raise();
    window_->activateWindow();

    // User.c is written here, from the program as it stands; the compiler
    // runs on a thread of its own, so the windows go on drawing meanwhile.
    auto folder = std::make_shared<simulation::WorkFolder>();
    // A work folder that could not be made is reported like a failure to write the source.
    auto source = folder->ok() ? simulation::writeSimulationSource(ctx, folder->path())
                               : support::Expected<simulation::SimulationSource>(
                                     support::Failure{{}, 0, 0, "no work folder"});
    if (!source) {
        // -1, -1: the failure names no row.
        window_->showBuildFailure(fromCp(source.failure().reason), -1, -1);
        return;
    }
    SimulationBuild build;
    build.folder = folder;
    build.config = simulation::simulatorConfig(ctx, window_->worldView()->world());
    build.shape = simulation::programShape(ctx);
    build.connectorNames = simulation::connectorNames(ctx.io);
    // This number travels with the compile; built() compares it against builds_ to drop older
    // results.
    const int number = ++builds_;
    building_ = true;
    runWhenBuilt_ = runWhenBuilt;
    window_->showBuilding();
    // A Simulate during a compile does not wait for it: its result is dropped.
    std::erase_if(compiles_, [](Compile& c) {
        // Only threads whose done flag is set are joined here, so this never blocks on a running
        // compile.
        if (!c.done->load()) return false;
        c.thread.join();
        return true;
    });
    auto done = std::make_shared<std::atomic<bool>>(false);
    // build and source are moved into the thread, and the kit folder and language are copied, so
    // the thread reads no GUI-thread state except through `this` in the posted call.
    std::thread compiler([this, number, done, build = std::move(build), source = std::move(*source),
                          kit = simulation::simulationKitFolder(ctx),
                          language = ctx.language()]() mutable {
        auto executable = std::make_shared<support::Expected<std::string>>(
            simulation::compileChild(source, kit, language, support::systemProcessLauncher()));
        // The line map leads a compile error to its row.
        int slot = -1, row = -1;
        if (!*executable) {
            // The compiler's error line indexes the line map; lines that do not come from a
            // program row leave slot and row at -1.
            const codegen::LineOrigin origin = source.lineMap.at(executable->failure().line);
            if (origin.isRow()) {
                slot = origin.slot;
                row = origin.row;
            }
        }
        auto result = std::make_shared<SimulationBuild>(std::move(build));
        // This object outlives the thread (its destructor joins it).
        QMetaObject::invokeMethod(this, [this, number, executable, result, slot, row] {
            built(number, *executable, std::move(*result), slot, row);
        });
        // Set after the result is posted, so a thread marked done has nothing left to do and can
        // be joined without waiting.
        done->store(true);
    });
    compiles_.push_back({std::move(compiler), std::move(done)});
}

void SimulateCommands::built(int number, const support::Expected<std::string>& executable,
                             SimulationBuild build, int slot, int row) {
    // The result is also dropped when the simulator window was closed in the meantime.
    if (number != builds_ || !window_) return;  // a later Simulate replaced it
    building_ = false;
    if (!executable) {
        window_->showBuildFailure(fromCp(executable.failure().reason), slot, row);
        return;
    }
    build.executable = *executable;
    window_->setBuild(std::move(build));
    // Set by the F5 that opened the window, so the run starts as soon as the build is in place.
    if (runWhenBuilt_) window_->runAction()->trigger();
}

// False before the first Simulate and after the latest build has arrived.
bool SimulateCommands::building() const { return builds_ > 0 && building_; }

}  // namespace flowtile::ui
