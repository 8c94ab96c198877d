/*
 * Presents the core's user questions with Qt widgets. ask builds a modal QMessageBox from the
 * core's icon and button choices and maps the pressed button back to an Answer. messageDialog
 * shows the policy question view and then runs the caller's callback so the main window can pick
 * up changed settings. dispatch pumps pending events.
 */
#include "ui/app/qt_ui_port.h"

#include <QCoreApplication>
#include <QMessageBox>

#include "ui/common/qt_text.h"
#include "ui/dialogs/msgbox_view.h"

namespace flowtile::ui {

QtUiPort::QtUiPort(context::AppContext& ctx, QWidget* parent,
                   std::function<void()> afterPolicyDialog)
    : ctx_(ctx), parent_(parent), afterPolicyDialog_(std::move(afterPolicyDialog)) {}

context::Answer QtUiPort::ask(const std::string& text, const std::string& caption,
                              context::Icon icon, context::Buttons buttons) {
    QMessageBox box(parent_);
    box.setObjectName(QStringLiteral("messageBox"));
    box.setText(fromCp(text));
    box.setWindowTitle(fromCp(caption));
    switch (icon) {
        case context::Icon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case context::Icon::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case context::Icon::Question:
            box.setIcon(QMessageBox::Question);
            break;
        case context::Icon::Error:
            box.setIcon(QMessageBox::Critical);
            break;
        case context::Icon::None:
            break;
    }
    switch (buttons) {
        case context::Buttons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case context::Buttons::OkCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        case context::Buttons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        case context::Buttons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
    }
    // Any result other than Ok, Yes or No, including closing the box with Escape, becomes Cancel.
    switch (box.exec()) {
        case QMessageBox::Ok:
            return context::Answer::Ok;
        case QMessageBox::Yes:
            return context::Answer::Yes;
        case QMessageBox::No:
            return context::Answer::No;
        default:
            return context::Answer::Cancel;
    }
}

context::Answer QtUiPort::messageDialog(int tag) {
    MsgBoxView view(ctx_, tag, parent_);
    const int result = view.exec();
    // The callback runs whatever button was pressed, since Update may have written settings before
    // the dialog closed. Only a result of 1 counts as Ok.
    if (afterPolicyDialog_) afterPolicyDialog_();
    return result == 1 ? context::Answer::Ok : context::Answer::Cancel;
}

// Lets long reads and waits in the core keep the interface repainting and responding.
void QtUiPort::dispatch() { QCoreApplication::processEvents(); }

}  // namespace flowtile::ui
