/*
 * Builds the delete-confirmation box over its model. The constructor loads the model for the tag
 * and shows the model's message, three radio choices and an apply button. Yes runs the model's yes
 * step and closes with 1; No closes with 2 without touching the model. Unlike the command dialogs,
 * it is a plain QDialog with a title bar.
 */
#include "ui/dialogs/msgbox_view.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include "core/context/app_context.h"
#include "core/context/own_texts.h"
#include "ui/common/qt_text.h"

namespace flowtile::ui {

MsgBoxView::MsgBoxView(context::AppContext& ctx, int tag, QWidget* parent)
    : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("frmMsgBox"));
    model_.load(ctx_, tag);
    setWindowTitle(fromCp(ctx_.msg(flowtile::kMsgDeleteCaption)));
    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    top->addWidget(icon, 0, Qt::AlignTop);
    // All visible texts come from message ids held by the model, looked up in ctx_; Yes and No
    // come from ownText for the current language.
    auto* lblMsg = new QLabel(fromCp(ctx_.msg(model_.message)), this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setWordWrap(true);
    lblMsg->setMinimumWidth(280);
    top->addWidget(lblMsg, 1);
    v->addLayout(top);

    auto* group = new QGroupBox(fromCp(ctx_.msg(model_.groupMessage)), this);
    group->setObjectName(QStringLiteral("pnlMsg"));
    auto* gv = new QVBoxLayout(group);
    for (int i = 0; i < 3; ++i) {
        radios_[i] =
            new QRadioButton(fromCp(ctx_.msg(model_.radioMessages[static_cast<size_t>(i)])), group);
        radios_[i]->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        // The initial tick is set before toggled is connected, so building the box never calls
        // model_.tick.
        radios_[i]->setChecked(i == model_.ticked);
        gv->addWidget(radios_[i]);
        connect(radios_[i], &QRadioButton::toggled, this, [this, i](bool on) {
            // toggled also fires for the radio being unticked; only the newly ticked one is passed
            // to the model.
            if (!on) return;
            model_.tick(i);
            update_->setEnabled(model_.updateEnabled);
        });
    }
    update_ = new QPushButton(fromCp(ctx_.msg(flowtile::kMsgApplyChoice)), group);
    update_->setObjectName(QStringLiteral("btnUpdate"));
    // The apply button's enabled state is read from model_.updateEnabled at start, after each tick
    // and after each update.
    update_->setEnabled(model_.updateEnabled);
    update_->setAutoDefault(false);
    connect(update_, &QPushButton::clicked, this, [this] {
        model_.update(ctx_);
        update_->setEnabled(model_.updateEnabled);
    });
    gv->addWidget(update_, 0, Qt::AlignRight);
    v->addWidget(group);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* yes = new QPushButton(
        fromCp(context::ownText(context::OwnText::YesButton, ctx_.language())), this);
    yes->setObjectName(QStringLiteral("btnOk"));
    // Yes is the default button, so Enter presses it.
    yes->setDefault(true);
    auto* no = new QPushButton(
        fromCp(context::ownText(context::OwnText::NoButton, ctx_.language())), this);
    no->setObjectName(QStringLiteral("btnCancel"));
    connect(yes, &QPushButton::clicked, this, [this] {
        model_.yes(ctx_);
        // 1 and 2 match the OK and Cancel codes that runBeside returns.
        done(1);
    });
    connect(no, &QPushButton::clicked, this, [this] { done(2); });
    buttons->addWidget(yes);
    buttons->addWidget(no);
    v->addLayout(buttons);
}

}  // namespace flowtile::ui
