#include "ui/app/qt_ui_port.h"

#include <QCoreApplication>
#include <QMessageBox>

#include "ui/common/qt_text.h"
#include "ui/dialogs/msgbox_view.h"

namespace flowtile::ui {

QtUiPort::QtUiPort(app::AppContext& ctx, QWidget* parent, std::function<void()> afterPolicyDialog)
    : ctx_(ctx), parent_(parent), afterPolicyDialog_(std::move(afterPolicyDialog)) {}

app::Answer QtUiPort::ask(const std::string& text, const std::string& caption, app::Icon icon,
                          app::Buttons buttons) {
    QMessageBox box(parent_);
    box.setObjectName(QStringLiteral("messageBox"));
    box.setText(fromCp(text));
    box.setWindowTitle(fromCp(caption));
    switch (icon) {
        case app::Icon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case app::Icon::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case app::Icon::Question:
            box.setIcon(QMessageBox::Question);
            break;
        case app::Icon::Error:
            box.setIcon(QMessageBox::Critical);
            break;
        case app::Icon::None:
            break;
    }
    switch (buttons) {
        case app::Buttons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case app::Buttons::OkCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        case app::Buttons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        case app::Buttons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
    }
    switch (box.exec()) {
        case QMessageBox::Ok:
            return app::Answer::Ok;
        case QMessageBox::Yes:
            return app::Answer::Yes;
        case QMessageBox::No:
            return app::Answer::No;
        default:
            return app::Answer::Cancel;
    }
}

app::Answer QtUiPort::messageDialog(int tag) {
    MsgBoxView view(ctx_, tag, parent_);
    const int result = view.exec();
    if (afterPolicyDialog_) afterPolicyDialog_();
    return result == 1 ? app::Answer::Ok : app::Answer::Cancel;
}

void QtUiPort::dispatch() { QCoreApplication::processEvents(); }

}  // namespace flowtile::ui
