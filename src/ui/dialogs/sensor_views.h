// Views over the sensor, direction, output, LED and LCD dialog models
// (SensorView, DirView, OutView, LedView, LcdView). Each reads its model at
// show, forwards every click and change to it and redraws from it.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSlider>

#include "core/dialogs/dir_dialog.h"
#include "core/dialogs/lcd_dialog.h"
#include "core/dialogs/led_dialog.h"
#include "core/dialogs/out_dialog.h"
#include "core/dialogs/sensor_dialog.h"
#include "ui/dialogs/frame_dialog.h"

namespace flowtile::context {
// Forward declaration; the views keep only a reference to the context.
struct AppContext;
}  // namespace flowtile::context

namespace flowtile::ui {

// The touch sensor glyphs of the old touch condition: 0 left, 1 right, 2 centre.
QPixmap touchGlyph(int touch, QSize size, qreal devicePixelRatio);

// Sensor condition dialog. The widget members only show model_; every change goes through the
// model and refresh redraws from it.
class SensorView : public FrameDialog {
    Q_OBJECT
public:
    SensorView(context::AppContext& ctx, QWidget* parent = nullptr);
    int run(const QRect& icon);
    // Read access for callers after the dialog has run.
    const dialogs::SensorDialog& model() const { return model_; }
    // Exposes the board-ID popup, which is otherwise opened only by the ID buttons.
    QMenu* boardMenu() const { return ppIdMenu_; }

private:
    void refresh();
    void openBoardMenu(int button);

    context::AppContext& ctx_;
    dialogs::SensorDialog model_;
    QPushButton* btnSensor_;
    // Groups the connector and value controls that touch mode hides.
    QWidget* sensorRow_;
    QPushButton* btnID1_;
    QPushButton* btnID2_;
    QComboBox* cmbSens_;
    QLabel* lblSensSym_;
    QPushButton* btnIsUpper_;
    QComboBox* cmbVar_;
    QLabel* lblVarSym_;
    QWidget* pnlTrack_;
    QSlider* tBar_;
    // Shared by both ID buttons; the menu's "button" property tells them apart.
    QMenu* ppIdMenu_;
    QLineEdit* edtCmt_;
};

class DirView : public FrameDialog {
    Q_OBJECT
public:
    DirView(context::AppContext& ctx, QWidget* parent = nullptr);
    int run(const QRect& icon);
    const dialogs::DirDialog& model() const { return model_; }

private:
    void refresh();

    context::AppContext& ctx_;
    dialogs::DirDialog model_;
    QWidget* axisRow_;
    // Indexed by the model's axis number, 0..2.
    QRadioButton* rbAxis_[3];
    QSlider* tBarJudge_;
    QSlider* tBarLimit_;
    QComboBox* cmbJudge_;
    QComboBox* cmbLimit_;
    QLineEdit* edtCmt_;
};

class OutView : public FrameDialog {
    Q_OBJECT
public:
    OutView(context::AppContext& ctx, QWidget* parent = nullptr);
    int run(const QRect& icon);
    const dialogs::OutDialog& model() const { return model_; }

private:
    void refresh();

    context::AppContext& ctx_;
    dialogs::OutDialog model_;
    QComboBox* cmbOutCn_;
    QLabel* lblOutSym_;
    QRadioButton* rbOn_;
    QRadioButton* rbOff_;
    QLineEdit* edtCmt_;
};

class LedView : public FrameDialog {
    Q_OBJECT
public:
    LedView(context::AppContext& ctx, QWidget* parent = nullptr);
    int run(const QRect& icon);
    const dialogs::LedDialog& model() const { return model_; }

private:
    void refresh();

    context::AppContext& ctx_;
    dialogs::LedDialog model_;
    QPushButton* btnIcon_;
    QLabel* pnlLedName_;
    QRadioButton* rbOn_;
    QRadioButton* rbOff_;
    QLineEdit* edtCmt_;
};

class LcdView : public FrameDialog {
    Q_OBJECT
public:
    LcdView(context::AppContext& ctx, QWidget* parent = nullptr);
    int run(const QRect& icon);
    const dialogs::LcdDialog& model() const { return model_; }

private:
    void refresh();

    context::AppContext& ctx_;
    dialogs::LcdDialog model_;
    QComboBox* cmbLineNo_;
    QComboBox* cmbForm_;
    // Four data lists; only the first shownDataLists() of them are visible.
    QComboBox* cmbDat_[4];
    QLabel* lblDat_[4];
    QLineEdit* edtCmt_;
};

}  // namespace flowtile::ui
