/*
 * Edits the serial settings in a fixed-size dialog and tests them by opening the port before
 * accepting. onShow sets every caption in the current language, loads the fields from ctx.settings
 * and disables the speed, head, delimiter and timeout fields; a double click on the form enables
 * them again. OK writes the fields into the settings and keeps them only when the link opens;
 * otherwise it restores a snapshot and reloads the fields. The port search refills devices_, hands
 * the candidates and the dialog itself to searchPorts, and reports the result through ctx.ui.
 * runComSettings marks the link as in setup while the dialog runs, and saves and closes after
 * acceptance.
 */
#include "ui/serial/com_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/context/message_ids.h"
#include "core/serial/com_settings.h"
#include "core/serial/texts.h"
#include "ui/common/qt_text.h"
#include "ui/common/widget_parts.h"

namespace flowtile::ui {

namespace {

// Every combo box of the dialog is named, filled and set either editable or bound to its list.
QComboBox* combo(const char* name, const QStringList& items, bool editable) {
    auto* box = named(new QComboBox, name);
    box->addItems(items);
    box->setEditable(editable);
    return box;
}

// Both delimiter boxes share this list.
const QStringList kDelimiters{"NONE", "ETX", "CR", "LF", "CRLF"};

}  // namespace

ComSettingsWindow::ComSettingsWindow(context::AppContext& ctx, serial::Link& link, QWidget* parent)
    : QDialog(parent), ctx_(ctx), link_(link) {
    setObjectName("TfrmCom");
    pnlCom_ = named(new QGroupBox("Download"), "pnlCom");
    lblPort_ = named(new QLabel, "lblPort");
    // A button that looks like one, captioned with what it does.
    btnPort_ = named(new QPushButton, "btnPort");
    btnPort_->setToolTip("Comport Search");
    btnPort_->setAutoDefault(false);
    // The port box is editable, so a port that is not listed can be typed. fillPortList gives each
    // listed item the port name as its data.
    cmbPort_ = combo("cmbPort", {}, true);
    cmbPort_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The box's width is sized for 30 characters rather than for its longest item.
    cmbPort_->setMinimumContentsLength(30);
    lblPort_->setBuddy(cmbPort_);
    lblPortInfo_ = named(new QLabel, "lblPortInfo");
    // Its lines are the texts' own (no word wrap: the fixed-size window then
    // knows its height at once).
    lblPortInfo_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblPortInfo_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblBps_ = named(new QLabel, "lblBps");
    QStringList speeds;
    for (const char* s :
         {"1200", "2400", "4800", "9600", "19200", "38400", "56000", "76800", "115200"})
        speeds << s;
    cmbBps_ = combo("cmbBps", speeds, true);
    ckRTS_ = named(new QCheckBox("RTS Control"), "ckRTS");
    auto* comGrid = new QGridLayout(pnlCom_);
    comGrid->addWidget(lblPort_, 0, 0);
    comGrid->addWidget(cmbPort_, 0, 1);
    comGrid->addWidget(btnPort_, 0, 2);
    comGrid->addWidget(lblPortInfo_, 1, 1, 1, 2);
    comGrid->addWidget(lblBps_, 2, 0);
    comGrid->addWidget(cmbBps_, 2, 1);
    comGrid->addWidget(ckRTS_, 3, 1);

    pnlSend_ = named(new QGroupBox, "pnlSend");
    lblSendHead_ = named(new QLabel, "lblSendHead");
    cmbSendHead_ = combo("cmbSendHead", {"NONE", "STX", "SOH"}, false);
    lblSendDlmt_ = named(new QLabel, "lblSendDlmt");
    cmbSendDlmt_ = combo("cmbSendDlmt", kDelimiters, false);
    auto* sendGrid = new QGridLayout(pnlSend_);
    sendGrid->addWidget(lblSendHead_, 0, 0);
    sendGrid->addWidget(cmbSendHead_, 0, 1);
    sendGrid->addWidget(lblSendDlmt_, 1, 0);
    sendGrid->addWidget(cmbSendDlmt_, 1, 1);

    pnlRecv_ = named(new QGroupBox, "pnlRecv");
    lblRecvDlmt_ = named(new QLabel, "lblRecvDlmt");
    cmbRecvDlmt_ = combo("cmbRecvDlmt", kDelimiters, false);
    lblRecvTout_ = named(new QLabel, "lblRecvTout");
    edtRecvTout_ = named(new QLineEdit, "edtRecvTout");
    auto* recvGrid = new QGridLayout(pnlRecv_);
    recvGrid->addWidget(lblRecvDlmt_, 0, 0);
    recvGrid->addWidget(cmbRecvDlmt_, 0, 1);
    recvGrid->addWidget(lblRecvTout_, 1, 0);
    recvGrid->addWidget(edtRecvTout_, 1, 1);
    recvGrid->addWidget(new QLabel("mS"), 1, 2);

    pnlPrgBar_ = named(new QWidget, "pnlPrgBar");
    prgBar_ = named(new QProgressBar, "prgBar");
    auto* barLayout = new QHBoxLayout(pnlPrgBar_);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->addWidget(prgBar_);

    btnOk_ = named(new QPushButton, "btnOk");
    btnCancel_ = named(new QPushButton, "btnCancel");
    btnOk_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk_);
    buttons->addWidget(btnCancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pnlCom_);
    layout->addWidget(pnlPrgBar_);
    layout->addWidget(pnlSend_);
    layout->addWidget(pnlRecv_);
    layout->addLayout(buttons);
    // With SetFixedSize the dialog always takes its layout's size and cannot be resized;
    // showPortInfo re-activates the layout for this reason.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnOk_, &QPushButton::clicked, this, &ComSettingsWindow::btnOkClick);
    connect(btnCancel_, &QPushButton::clicked, this, &ComSettingsWindow::btnCancelClick);
    connect(btnPort_, &QPushButton::clicked, this, &ComSettingsWindow::btnPortClick);
    // A listed device puts the name the settings keep into the field.
    connect(cmbPort_, &QComboBox::activated, this, [this](int index) {
        const QString name = cmbPort_->itemData(index).toString();
        if (!name.isEmpty()) cmbPort_->setEditText(name);
    });
    // Every change to the field, whether typed or set by code, refreshes the info line, except
    // during a search, when showPortInfo returns at once.
    connect(cmbPort_, &QComboBox::editTextChanged, this, [this] { showPortInfo(); });
}

void ComSettingsWindow::showEvent(QShowEvent* event) {
    // onShow runs before the base show, so captions and fields are set before the window appears.
    onShow();
    QDialog::showEvent(event);
}

void ComSettingsWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    formDblClick();
    QDialog::mouseDoubleClickEvent(event);
}

void ComSettingsWindow::setLineSettingsEnabled(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{cmbBps_, cmbSendHead_, cmbSendDlmt_,
                                                      cmbRecvDlmt_, edtRecvTout_})
        w->setEnabled(on);
}

void ComSettingsWindow::onShow() {
    using serial::ComCaption;
    const int lang = ctx_.language();
    const auto caption = [lang](ComCaption c) { return fromCp(serial::comCaption(lang, c)); };
    setWindowTitle(caption(ComCaption::Window));
    lblPort_->setText(caption(ComCaption::PortButton));
    btnPort_->setText(caption(ComCaption::SearchButton));
    lblBps_->setText(caption(ComCaption::BaudLabel));
    pnlSend_->setTitle(caption(ComCaption::SendGroup));
    lblSendHead_->setText(caption(ComCaption::SendHeadLabel));
    lblSendDlmt_->setText(caption(ComCaption::SendDelimiterLabel));
    pnlRecv_->setTitle(caption(ComCaption::ReceiveGroup));
    lblRecvDlmt_->setText(caption(ComCaption::ReceiveDelimiterLabel));
    lblRecvTout_->setText(caption(ComCaption::ReceiveTimeoutLabel));
    btnOk_->setText(caption(ComCaption::OkButton));
    btnCancel_->setText(caption(ComCaption::CancelButton));

    const context::AppSettings& s = ctx_.settings;
    // The device list is read only on the first show, while the box is still empty; later shows
    // keep it, and the search button rereads it.
    if (cmbPort_->count() == 0) fillPortList(s.portName);
    cmbPort_->setEditText(fromPath(s.portName));
    showPortInfo();
    cmbBps_->setEditText(QString::number(s.baudRate));
    ckRTS_->setChecked(s.rtsControl);
    cmbSendHead_->setCurrentText(fromCp(s.sendHead));
    cmbSendDlmt_->setCurrentText(fromCp(s.sendDelimiter));
    cmbRecvDlmt_->setCurrentText(fromCp(s.receiveDelimiter));
    edtRecvTout_->setText(QString::number(s.receiveTimeout));
    // Each show starts with the line settings locked. This includes the onShow call after a failed
    // OK.
    setLineSettingsEnabled(false);
    // The progress bar is visible only while a search runs.
    pnlPrgBar_->hide();
}

void ComSettingsWindow::formDblClick() {
    cmbPort_->setEnabled(true);
    setLineSettingsEnabled(true);
    // An empty callback is skipped.
    if (revealLanguageEditor) revealLanguageEditor();
}

void ComSettingsWindow::btnOkClick() {
    context::AppSettings& s = ctx_.settings;
    // The snapshot is taken before any field is written, so a failed open can restore every
    // setting.
    const serial::ComRecord saved = serial::snapshot(s);
    s.portName = toPath(cmbPort_->currentText().trimmed());
    bool ok = false;
    const int baud = cmbBps_->currentText().trimmed().toInt(&ok);
    if (ok) s.baudRate = baud;  // a speed that is no number keeps the old one
    s.rtsControl = ckRTS_->isChecked();
    s.sendHead = toCp(cmbSendHead_->currentText());
    s.sendDelimiter = toCp(cmbSendDlmt_->currentText());
    s.receiveDelimiter = toCp(cmbRecvDlmt_->currentText());
    const int timeout = edtRecvTout_->text().trimmed().toInt(&ok);
    // An empty or non-numeric timeout becomes 100 instead of keeping the old value.
    s.receiveTimeout = ok ? timeout : 100;
    // The port is opened with the new settings, and only success closes the dialog. On failure the
    // old settings return and onShow reloads the fields, which locks the line settings again.
    if (link_.comOpen(true)) {
        accept();
        return;
    }
    serial::restore(s, saved);
    onShow();
}

void ComSettingsWindow::btnCancelClick() {
    // The owner window is found through the parent; with no parent, nothing is restored.
    if (QWidget* main = parentWidget() ? parentWidget()->window() : nullptr;
        main && main->isMinimized())
        main->showNormal();
    reject();
}

void ComSettingsWindow::btnPortClick() {
    const std::string question = ctx_.msg(kMsgSearchConnect) + ctx_.msg(kMsgSearchQuestion);
    // Any answer other than Yes cancels the search.
    if (ctx_.ui->ask(question, serial::kSearchCaption, context::Icon::Warning,
                     context::Buttons::YesNo) != context::Answer::Yes)
        return;
    const QString typedText = cmbPort_->currentText();
    const std::string typed = toPath(typedText.trimmed());
    // Devices plugged in since the window opened are tried too.
    fillPortList(typed);
    // Refilling clears the box, so the typed text is put back.
    cmbPort_->setEditText(typedText);
    prgBar_->setRange(0, 100);
    prgBar_->setValue(0);
    pnlPrgBar_->show();
    btnPort_->setEnabled(false);
    // searching_ keeps showPortInfo from reacting to field changes made during the search. The
    // call below returns only when the search is over, and the button stays disabled until then.
    searching_ = true;
    const serial::SearchResult result =
        serial::searchPorts(link_, serial::searchCandidates(typed, devices_, deviceRoots), this);
    searching_ = false;
    btnPort_->setEnabled(true);
    // A search that found nothing leaves the field as the user left it.
    if (!result.found) cmbPort_->setEditText(typedText);
    showPortInfo();
    const int lang = ctx_.language();
    if (result.found) {
        ctx_.ui->ask(serial::searchFoundText(lang, result.portName), serial::searchFoundCaption(),
                     context::Icon::None, context::Buttons::Ok);
    } else {
        // Ports another program holds are named with it: closing that program is the remedy.
        std::string text = serial::searchNotFoundText(lang);
        // Each busy port is added on its own line under the not-found text.
        for (const std::string& line : result.busy) text += "\n" + line;
        ctx_.ui->ask(text, serial::searchNotFoundCaption(), context::Icon::None,
                     context::Buttons::Ok);
    }
    pnlPrgBar_->hide();
}

// Range and value are set together, so the maximum may change from one call to the next.
void ComSettingsWindow::setProgress(int position, int maximum) {
    prgBar_->setRange(0, maximum);
    prgBar_->setValue(position);
}

void ComSettingsWindow::showPort(const std::string& portName) {
    cmbPort_->setEditText(fromPath(portName));
}

void ComSettingsWindow::addOpenedPort(const std::string& portName) {
    // Every listed device is in the list already; a port typed in the field
    // that opened joins it.
    if (cmbPort_->findData(fromPath(portName)) < 0)
        cmbPort_->addItem(fromPath(portName), fromPath(portName));
    cmbPort_->setEditText(fromPath(portName));
}

void ComSettingsWindow::fillPortList(const std::string& typedPort) {
    // devices_ is replaced as a whole; showPortInfo and the search both look devices up in it.
    devices_ = serial::listSerialDevices(typedPort, deviceRoots);
    cmbPort_->clear();
    for (const serial::SerialDevice& d : devices_) {
        // Texts in the code page (a Japanese word for a pseudo-terminal), names as paths.
        cmbPort_->addItem(fromCp(serial::deviceListText(ctx_.language(), d)),
                          fromPath(d.portName()));
        // A device with a stable name shows it as the item's tooltip.
        if (!d.stableName.empty())
            cmbPort_->setItemData(cmbPort_->count() - 1, fromPath(d.stableName), Qt::ToolTipRole);
    }
}

void ComSettingsWindow::showPortInfo() {
    if (searching_) return;
    const int lang = ctx_.language();
    const std::string name = toPath(cmbPort_->currentText().trimmed());
    std::string info;
    if (name.empty()) {
        // Nothing named, nothing to say.
    } else if (const serial::SerialDevice* d =
                   serial::findSerialDevice(devices_, name, deviceRoots)) {
        info = serial::deviceListText(lang, *d);
        // The stable name appears on a second line only when it differs from the name in the
        // field, so typing the stable name itself shows no second line.
        if (!d->stableName.empty() && d->stableName != name) info += "\n" + d->stableName;
    } else if (!serial::serialPortExists(name, deviceRoots)) {
        // The settings' port is not on this computer: offer the ones that are.
        info =
            serial::portMissingText(lang, name) + "\n" + serial::detectedPortsText(lang, devices_);
    } else {
        // A port that exists but is no listed device: a typed pseudo-terminal.
        serial::SerialDevice typed;
        typed.device = name;
        typed.named = true;
        // A description is shown only when it adds something to the bare name; otherwise the info
        // stays empty and the label is hidden below.
        if (serial::deviceListText(lang, typed) != name) info = serial::deviceListText(lang, typed);
    }
    lblPortInfo_->setText(fromCp(info));
    lblPortInfo_->setVisible(!info.empty());
    // The window keeps to its contents as the line grows and shrinks.
    layout()->activate();
}

bool runComSettings(context::AppContext& ctx, serial::Link& link, QWidget* parent,
                    const std::function<void()>& revealLanguageEditor) {
    // comSetupActive is set before the dialog exists and cleared after both outcomes.
    link.comSetupActive = true;
    ComSettingsWindow dialog(ctx, link, parent);
    dialog.revealLanguageEditor = revealLanguageEditor;
    const bool ok = dialog.exec() == QDialog::Accepted;
    if (ok) {
        context::saveSettings(ctx);
        // After acceptance the port is still open from the OK test. The settings are saved first,
        // and the link is closed after a 1000 ms wait.
        link.waitMs(1000);
        link.comClose();
    }
    link.comSetupActive = false;
    return ok;
}

}  // namespace flowtile::ui
