// MsgBoxView (frmMsgBox): the question of the save policy before a build (tag 0) and of
// the set-up policy of New and Open (tag 1), with the radio buttons that
// change the policy.
#pragma once

#include <QDialog>
#include <QPushButton>
#include <QRadioButton>

#include "core/dialogs/msgbox_dialog.h"

namespace flowtile::context {
struct AppContext;
}  // namespace flowtile::context

namespace flowtile::ui {

class MsgBoxView : public QDialog {
    Q_OBJECT
public:
    MsgBoxView(context::AppContext& ctx, int tag, QWidget* parent = nullptr);

private:
    context::AppContext& ctx_;
    dialogs::MsgBoxDialog model_;
    QRadioButton* radios_[3];
    QPushButton* update_;
};

}  // namespace flowtile::ui
