// Views over the motion dialog models: the two-wheel motor (SpeedView), the
// three-channel motor (Motor3chView), the extra motor (ExMotorView), the servo
// (ServoView) and the six PWM outputs (PwmView). Each loads its model when
// built, forwards every click, key and list choice to it and redraws from it.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <array>
#include <functional>

#include "core/dialogs/motion_dialogs.h"
#include "ui/dialogs/frame_dialog.h"

namespace flowtile::context {
struct AppContext;
}  // namespace flowtile::context

namespace flowtile::ui {

// A value column: the value-source list, a vertical track bar whose top end is
// the largest value, and the four step buttons (+10, +1, -1, -10) beside it.
// `name` is the control-name stem ("L", "R", "Ex", or "" with `index` for the
// PWM outputs).
class ValueColumn : public QWidget {
    Q_OBJECT
public:
    struct Names {
        QString slider, list;
        std::array<QString, 4> steps;  // +10, +1, -1, -10
    };
    ValueColumn(const Names& names, int minimum, int maximum, QWidget* parent);

    QSlider* slider() const { return slider_; }
    QComboBox* list() const { return list_; }
    // Redraw: the value, the list entries and the selected entry.
    void display(int value, const std::vector<std::string>& entries, int entry);

signals:
    void valueMoved(int value);  // track bar moved by mouse or keys
    void stepped(int delta);
    void chosen(int entry);  // the list closed on an entry

private:
    QSlider* slider_;
    QComboBox* list_;
};

// The motor dialogs share the channel columns and the comment row.
class MotorView : public FrameDialog {
    Q_OBJECT
public:
    int run(const QRect& icon) { return runBeside(icon); }
    ValueColumn* column(int channel) const { return columns_[static_cast<size_t>(channel)]; }
    QLineEdit* comment() const { return edtCmt_; }

protected:
    MotorView(context::AppContext& ctx, dialogs::MotorChannels& model, QWidget* parent);
    // A column for a channel of the model, wired to it.
    ValueColumn* addColumn(int channel, const QString& stem);
    // Group box, comment row and buttons around `group`'s contents; OK takes
    // the comment and closes with what `accept` returns.
    void finish(QWidget* group, std::function<int()> accept);
    virtual void redraw();

    context::AppContext& ctx_;
    dialogs::MotorChannels& channels_;
    std::array<ValueColumn*, 3> columns_{};
    QLineEdit* edtCmt_ = nullptr;
};

class SpeedView : public MotorView {
    Q_OBJECT
public:
    SpeedView(context::AppContext& ctx, QWidget* parent = nullptr);
    const dialogs::SpeedDialog& model() const { return model_; }

protected:
    void redraw() override;

private:
    dialogs::SpeedDialog model_;
    QPushButton* btnIcon_ = nullptr;
};

class Motor3chView : public MotorView {
    Q_OBJECT
public:
    Motor3chView(context::AppContext& ctx, QWidget* parent = nullptr);
    const dialogs::Motor3chDialog& model() const { return model_; }

private:
    dialogs::Motor3chDialog model_;
};

class ExMotorView : public MotorView {
    Q_OBJECT
public:
    ExMotorView(context::AppContext& ctx, QWidget* parent = nullptr);
    const dialogs::ExMotorDialog& model() const { return model_; }

private:
    dialogs::ExMotorDialog model_;
};

class ServoView : public FrameDialog {
    Q_OBJECT
public:
    ServoView(context::AppContext& ctx, QWidget* parent = nullptr);
    int run(const QRect& icon) { return runBeside(icon); }
    const dialogs::ServoDialog& model() const { return model_; }

private:
    void redraw();

    context::AppContext& ctx_;
    dialogs::ServoDialog model_;
    QPushButton* btnCN_;
    QLabel* pnlServo_;
    QSlider* tBar_;
    QLineEdit* edtCmt_;
};

class PwmView : public FrameDialog {
    Q_OBJECT
public:
    PwmView(context::AppContext& ctx, QWidget* parent = nullptr);
    int run(const QRect& icon) { return runBeside(icon); }
    const dialogs::PwmDialog& model() const { return model_; }

private:
    void redraw(int output);

    context::AppContext& ctx_;
    dialogs::PwmDialog model_;
    std::array<QCheckBox*, 6> ckModify_{};
    std::array<QCheckBox*, 6> ckRev_{};
    std::array<QWidget*, 6> pnlCont_{};
    std::array<ValueColumn*, 6> columns_{};
    QLineEdit* edtCmt_;
};

}  // namespace flowtile::ui
