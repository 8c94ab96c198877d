// The simulator window ("Flowtile Simulator"): the world from above with the
// robot, the controls (Run, Pause, Step, Step over, Reset, speed), a status
// line (the run's state, simulated time, the real-time factor achieved, how
// far a replayed recording has got), a message line of fixed height, and the
// panels of what the program reads and drives (connectors by the names the
// I/O set-up gives them, with override sliders, variables A-P, LEDs, the
// LCD, motors, servos). It runs a built program through a
// simulation::SimulationRunner and shows the run on the program windows'
// rows through RowMarks: the row lit while paused, stepping or running at
// 2x or slower, a fading heat trail when faster, breakpoints, counters.
#pragma once

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <array>
#include <memory>
#include <vector>

#include "core/simulation/runner.h"

namespace flowtile::simulation {
class WorkFolder;
}

namespace flowtile::ui {

class RowMarks;
class WorldView;

// A program built for the simulator: its child program in its work folder,
// the configuration of the board and I/O set-up, and the rows it has.
struct SimulationBuild {
    std::shared_ptr<simulation::WorkFolder> folder;
    std::string executable;
    simulation::SimulatorConfig config;  // its world: the world to start with
    simulation::ProgramShape shape;
    // The connectors' names (bytes in the file code page; "CN1".. unnamed).
    std::array<std::string, simulation::kMaxConnectors> connectorNames;
};

class SimulatorWindow : public QWidget {
    Q_OBJECT
public:
    SimulatorWindow(int language, RowMarks* marks, QWidget* parent = nullptr);
    ~SimulatorWindow() override;

    // A new build replaces the run (the path so far becomes the ghost).
    void setBuild(SimulationBuild build);
    // The build is on its way: the run stops, the controls wait.
    void showBuilding();
    // Nothing to run: the message (a compile error names its row, lit).
    void showBuildFailure(const QString& message, int slot, int row);
    // The world the next runs use, and the file it came from ("" none).
    void setWorld(const simulation::World& world, const QString& file);
    const QString& worldFile() const { return worldFile_; }
    // Where the sample worlds are (the World menu lists them).
    void setSamplesFolder(const QString& folder);
    void setLanguage(int language);

    simulation::SimulationRunner* runner() const { return runner_.get(); }
    WorldView* worldView() const { return view_; }
    // The message line: what it says is its text whole, even where the
    // line shows only the start of it.
    QLabel* messageLabel() const { return message_; }
    QLabel* stateLabel() const { return lblState_; }
    QLabel* replayLabel() const { return lblReplay_; }
    QAction* runAction() const { return actRun_; }
    QAction* pauseAction() const { return actPause_; }
    QAction* stepAction() const { return actStep_; }
    QAction* stepOverAction() const { return actStepOver_; }
    QAction* resetAction() const { return actReset_; }
    // Speed: a factor of real time, 0 for as fast as possible.
    void setSpeed(double factor);
    double speed() const { return speed_; }
    // Reads the run and draws it (the frame timer calls it at display rate).
    void refresh();
    // Loads a sensor graph recording (.dat) to read in place of the sensors.
    bool loadReplay(const QString& path);
    void clearReplay();
    // Writes the world to a world file.
    bool saveWorld(const QString& path);

signals:
    // The user chose a world file (to remember for the program).
    void worldFileChosen(const QString& path);
    // The window closed.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void buildPanels(QWidget* host);
    void rebuildConnectorPanel();
    void startRunner();
    void applyTexts();
    void refreshButtons(simulation::RunState state);
    void refreshPanels(const simulation::RunSnapshot& s);
    void refreshRows(const simulation::RunSnapshot& s);
    void refreshWorldMenu();
    void openWorldFile(const QString& path);
    QString t(const char* ja, const char* en) const;
    QString sensorName(simulation::SensorKind kind) const;
    QString connectorName(int connector) const;
    QString stateText(simulation::RunState state) const;
    void refreshReplay(const simulation::RunSnapshot& s);
    enum class Tone { Info, Failure };
    void showMessage(const QString& text, Tone tone = Tone::Info);

    int language_;
    RowMarks* marks_;
    SimulationBuild build_;
    bool haveBuild_ = false;
    std::unique_ptr<simulation::SimulationRunner> runner_;
    simulation::World world_;
    QString worldFile_;
    QString samplesFolder_;
    double speed_ = 1;
    std::uint64_t generation_ = 0;
    std::uint64_t holds_ = 0;
    std::vector<std::vector<std::uint32_t>> lastCounts_;
    std::vector<std::vector<float>> heat_;
    QString buildFailure_;
    std::array<std::vector<int>, simulation::kMaxConnectors> replay_;
    bool replaying_ = false;
    QString replayName_;         // the recording's file name
    std::int64_t replayUs_ = 0;  // how long it lasts

    QTimer frame_;
    WorldView* view_ = nullptr;
    QToolButton* btnRun_ = nullptr;
    QToolButton* btnPause_ = nullptr;
    QToolButton* btnStep_ = nullptr;
    QToolButton* btnStepOver_ = nullptr;
    QToolButton* btnReset_ = nullptr;
    QToolButton* btnWorld_ = nullptr;
    QComboBox* cmbSpeed_ = nullptr;
    QLabel* lblSpeed_ = nullptr;
    QLabel* lblTime_ = nullptr;
    QLabel* lblRate_ = nullptr;
    QLabel* lblState_ = nullptr;
    QLabel* lblReplay_ = nullptr;
    QCheckBox* chkCounters_ = nullptr;
    QLabel* message_ = nullptr;
    QAction* actRun_ = nullptr;
    QAction* actPause_ = nullptr;
    QAction* actStep_ = nullptr;
    QAction* actStepOver_ = nullptr;
    QAction* actReset_ = nullptr;
    QMenu* worldMenu_ = nullptr;

    QWidget* connectorBox_ = nullptr;
    struct ConnectorRow {
        int connector = 0;
        QLabel* name = nullptr;
        QLabel* value = nullptr;
        QSlider* slider = nullptr;
        QCheckBox* hold = nullptr;
    };
    std::vector<ConnectorRow> connectors_;
    std::array<QLabel*, simulation::kVars> vars_{};
    std::array<QLabel*, simulation::kLeds> leds_{};
    QLabel* lcd_ = nullptr;
    QLabel* motors_ = nullptr;
    QLabel* servos_ = nullptr;
    QPlainTextEdit* serial_ = nullptr;
    std::vector<std::pair<QWidget*, std::pair<const char*, const char*>>> texts_;
};

}  // namespace flowtile::ui
