// CompassWindow (frmCmps): the modal compass monitor, a view over
// tools::CompassMonitor: the dial with its needle (imgScale), the pitch lamps pnlPitch1-9 and roll
// lamps pnlRoll1-9, the data line in the status bar.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <array>

#include "core/tools/compass_monitor.h"

class QFrame;
class QLabel;
class QPushButton;
class QStatusBar;

namespace flowtile::ui {

class CompassDial;

class CompassWindow : public QDialog, private tools::CompassView {
    Q_OBJECT
public:
    CompassWindow(context::AppContext& ctx, serial::Link& link, QWidget* parent = nullptr);
    ~CompassWindow() override;
    tools::CompassMonitor& model() { return model_; }
    // FormShow, the modal run, and the active flag cleared however it closes.
    int run();

private:
    void refresh() override;
    void closeWindow() override { done(QDialog::Accepted); }

    tools::CompassMonitor model_;
    CompassDial* imgScale_ = nullptr;
    std::array<QFrame*, tools::kLamps> pitch_{}, roll_{};
    QPushButton* btnClose_ = nullptr;
    QStatusBar* sBar_ = nullptr;
    QLabel* sBar0_ = nullptr;
    QLabel* sBar1_ = nullptr;
};

}  // namespace flowtile::ui
