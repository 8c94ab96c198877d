// PixyWindow (frmPixy): the modal Pixy camera monitor, a view over tools::PixyMonitor:
// the picture imgGraph with the rulers imgLeft, imgTop, imgRight, imgBottom,
// the legend imgNo1-8, the block list labelData and the threshold.
#pragma once

#include <QDialog>

#include "core/tools/pixy_monitor.h"

class QLabel;
class QPushButton;
class QSpinBox;
class QWidget;

namespace flowtile::ui {

class PixyGraph;

class PixyWindow : public QDialog, private tools::PixyView {
    Q_OBJECT
public:
    PixyWindow(context::AppContext& ctx, serial::Link& link, QWidget* parent = nullptr);
    ~PixyWindow() override;
    tools::PixyMonitor& model() { return model_; }
    // FormActivate, FormShow, the modal run; the active flag is cleared however it closes.
    int run();

private:
    void refresh() override;
    void closeWindow() override { done(QDialog::Accepted); }

    tools::PixyMonitor model_;
    PixyGraph* imgGraph_ = nullptr;
    QLabel* labelData_ = nullptr;
    QWidget* pnlThreshold_ = nullptr;
    QSpinBox* spinEditThreshold_ = nullptr;
    QPushButton* btnClose_ = nullptr;
};

}  // namespace flowtile::ui
