// SensorMonitorWindow (frmMoniA on the ARM board, frmMoni on PIC boards): the
// modal sensor monitor, a view over tools::SensorMonitor. It draws the connectors, LEDs, sliders
// and log of the model, forwards clicks, keys and double-clicks, plays the
// chime, opens the compass and camera windows and saves the log as text.
#pragma once

#include <QDialog>
#include <QSoundEffect>
#include <QStringList>
#include <QTimer>
#include <array>

#include "core/tools/sensor_monitor.h"

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QStatusBar;
class QToolButton;

namespace flowtile::ui {

class SensorMonitorWindow : public QDialog, private tools::MonitorView {
    Q_OBJECT
public:
    SensorMonitorWindow(context::AppContext& ctx, serial::Link& link, tools::Board board,
                        QWidget* parent = nullptr);
    ~SensorMonitorWindow() override;
    tools::SensorMonitor& model() { return model_; }
    // Shows the window modally: the opening steps first, the closing sequence after.
    int run();
    // Saves the log to a file chosen in a dialog (btnSaveLog).
    void saveLogClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // MonitorView
    void refresh() override;
    void readingsChanged() override;
    void logCleared() override;
    void logAppended(const std::string& text) override;
    void playChime() override;
    void showCompass(const std::string& caption) override;
    void showPixy() override;
    void focusClose() override;
    void focusSend() override;
    void logToggled(bool shown) override;
    void closeWindow() override;

    struct Connector {
        QGroupBox* box = nullptr;
        QLineEdit* name = nullptr;
        QLabel* raw = nullptr;
        QLabel* value = nullptr;
        QProgressBar* bar = nullptr;
        QToolButton* button = nullptr;
    };
    void buildConnectors(QWidget* host);
    void applyHeight();
    // The log takes received lines in batches, and only while it is shown:
    // a board that sends every few milliseconds costs one append per batch.
    void flushLog();
    void fillLogFromModel();

    context::AppContext& ctx_;
    serial::Link& link_;
    tools::SensorMonitor model_;
    QSoundEffect chime_;
    std::array<Connector, tools::kMonitorConnectors> cn_{};
    QFrame* pnlTop_ = nullptr;
    QLabel* lblTop_ = nullptr;
    QComboBox* cmbID_ = nullptr;
    QWidget* pnlBase_ = nullptr;
    QSlider* tBarCN7_ = nullptr;
    QSlider* tBarCN8_ = nullptr;
    QWidget* pnlServo7_ = nullptr;
    QWidget* pnlServo8_ = nullptr;
    std::array<QToolButton*, tools::kLedCount> leds_{};
    QLabel* lblGrn2_ = nullptr;
    QLabel* lblGrn3_ = nullptr;
    QWidget* pnlRed2_ = nullptr;
    QPushButton* btnMoniStart_ = nullptr;
    QPushButton* btnDir_ = nullptr;
    QPushButton* btnPixy_ = nullptr;
    QPushButton* btnClose_ = nullptr;
    QWidget* pnlLog_ = nullptr;
    QPushButton* btnSend_ = nullptr;
    QLineEdit* edtCmd_ = nullptr;
    QPushButton* btnClear_ = nullptr;
    QPushButton* btnSaveLog_ = nullptr;
    QPlainTextEdit* memoMonitor_ = nullptr;
    QStatusBar* sBar_ = nullptr;
    QLabel* sBar0_ = nullptr;
    QLabel* sBar1_ = nullptr;
    int logShownHeight_ = -1;
    int shownConnectors_ = -1;
    QTimer readingsTimer_;  // value lines drawn together, at most 20 times a second
    QTimer logTimer_;       // received lines appended together, 10 times a second
    QStringList pendingLog_;
};

// Lines the log shows at most; older ones scroll out of it (the model keeps
// its own, which Log Save writes).
inline constexpr int kMonitorLogShownLines = 500;

}  // namespace flowtile::ui
