// Project > Simulate (Ctrl+R, the tool bar's Simulate): builds the current
// program for the simulator and shows it in the simulator window, beside the
// program windows, with the world last used for the program (remembered in
// the settings file, section [SIMWORLD], by program file) or, the first time
// a sample program is simulated, the sample world it was written for. The
// run's keys (F5, F6, F10, F11, Shift+F5) work in the main window too; the
// rows of the program windows show the run through the main window's
// RowMarks.
#pragma once

#include <QAction>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/support/process.h"
#include "core/support/status.h"
#include "ui/simulation/simulator_window.h"

namespace flowtile::ui {

class MainWindow;
class RowMarks;

class SimulateCommands : public QObject {
    Q_OBJECT
public:
    SimulateCommands(MainWindow& main, RowMarks& marks);
    ~SimulateCommands() override;

    // Opens (or brings forward) the simulator window and builds the program
    // for it; the compiler runs on a thread of its own (building() until it
    // is done), then the window gets the build or the compile error.
    // With `runWhenBuilt` (F5 with no simulator window) the run starts then.
    void simulate(bool runWhenBuilt = false);
    bool building() const;
    // The run's keys for the main window: each works the simulator window's
    // command (F5 with no simulator window simulates and runs).
    static QList<QAction*> keyActions(MainWindow& main);
    SimulatorWindow* window() const;
    // The world file remembered for the program at `programPath` ("" none).
    QString rememberedWorld(const QString& programPath) const;
    void rememberWorld(const QString& programPath, const QString& worldPath);
    // The sample worlds: Simulation/ beside the program.
    QString samplesFolder() const;

private:
    // The [SIMWORLD] entry for the program, if it has one ("" the empty field).
    std::optional<std::string> rememberedEntry(const QString& programPath) const;
    void createWindow();
    void loadWorldFor(const QString& programPath, bool fresh);
    void built(int number, const support::Expected<std::string>& executable, SimulationBuild build,
               int slot, int row);
    QString programPath() const;

    MainWindow& main_;
    RowMarks& marks_;
    QPointer<SimulatorWindow> window_;
    QString worldProgram_;  // the program whose world the window shows
    int builds_ = 0;        // Simulate commands so far: only the last one's build counts
    bool building_ = false;
    bool runWhenBuilt_ = false;
    // The compiles started and not yet joined: a Simulate during a compile
    // never waits for it (its result is dropped when it comes); the finished
    // ones are joined at the next Simulate, the rest when this object goes.
    struct Compile {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<Compile> compiles_;
};

}  // namespace flowtile::ui
