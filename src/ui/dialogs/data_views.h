// Views over the timer dialog (TimerView: Wait, Timer start, timer
// condition) and the variable dialog (VarView). Each reads its model when
// built, forwards every click and change to it and redraws from it.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>

#include "core/dialogs/timer_dialog.h"
#include "core/dialogs/var_dialog.h"
#include "ui/dialogs/frame_dialog.h"

namespace flowtile::context {
struct AppContext;
}  // namespace flowtile::context

namespace flowtile::ui {

class TimerView : public FrameDialog {
    Q_OBJECT
public:
    TimerView(context::AppContext& ctx, QWidget* parent = nullptr);
    int run(const QRect& icon);
    const dialogs::TimerDialog& model() const { return model_; }

private:
    void redraw();
    void afterTimeChange();

    context::AppContext& ctx_;
    dialogs::TimerDialog model_;
    QPushButton* btnIcon_;
    QComboBox* cmbTimer_;
    QPushButton* btnIsUpper_;
    QComboBox* cmbVar_;
    QWidget* pnlTrack_;
    QSlider* tBar_;
    QLineEdit* edtCmt_;
    bool redrawing_ = false;
};

class VarView : public FrameDialog {
    Q_OBJECT
public:
    VarView(context::AppContext& ctx, QWidget* parent = nullptr);
    int run(const QRect& icon);
    const dialogs::VarDialog& model() const { return model_; }

private:
    void redraw();
    void askBoard(int button);

    context::AppContext& ctx_;
    dialogs::VarDialog model_;
    QComboBox* cmbVar1_;
    QComboBox* cmbOpe1_;
    QComboBox* cmbVar2_;
    QComboBox* cmbOpe2_;
    QComboBox* cmbValue_;
    QLabel* pnlExpression_;
    QPushButton* btnID1_;
    QPushButton* btnID2_;
    QMenu* ppIdMenu_;
    QLineEdit* edtCmt_;
    bool redrawing_ = false;
    bool typing_ = false;  // the value text being typed is not rewritten under the caret
};

}  // namespace flowtile::ui
