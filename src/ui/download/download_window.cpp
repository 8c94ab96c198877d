/*
 * Builds the modal download window over a DownloadSession model and keeps the two in step. The
 * constructor lays out a top panel (start, open and cancel buttons, progress bar, two message
 * lines, AutoStart), a send row, a receive row, a log and a status bar, then routes each control's
 * signal to a model method. The model drives the window back through the DownloadView overrides:
 * refresh, the log calls, chime, timer, file, font and port dialogs, and closeWindow. run()
 * brackets exec() with onShow and onClose, and refresh ends in applyForm, which shows or hides the
 * expanded rows and sizes the window.
 */
#include "ui/download/download_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QUrl>
#include <QVBoxLayout>

#include "ui/common/qt_text.h"
#include "ui/common/widget_parts.h"
#include "ui/serial/com_window.h"

namespace flowtile::ui {

namespace {

// Turns a message colour from the model into a label style sheet. Red and Blue get their colour;
// any other value falls to the default text colour. All three cases are bold.
QString colourStyle(download::LabelColour c) {
    switch (c) {
        case download::LabelColour::Red:
            return "color: red; font-weight: bold;";
        case download::LabelColour::Blue:
            return "color: blue; font-weight: bold;";
        default:
            return "font-weight: bold;";
    }
}

}  // namespace

// model_ is built after ctx_ and link_ because the header declares it after them. setView(this)
// lets the model call back into this window, and the destructor clears it again.
DownloadWindow::DownloadWindow(context::AppContext& ctx, serial::Link& link, QWidget* parent)
    : QDialog(parent), ctx_(ctx), link_(link), model_(ctx, link) {
    setObjectName("frmDownLoad");
    model_.setView(this);
    tmAutoStart_.setObjectName("tmAutoStart");
    // Single-shot, 500 ms. The model arms and stops it through startAutoStartTimer and
    // stopAutoStartTimer, and its timeout goes to autoStartTimer.
    tmAutoStart_.setInterval(500);
    tmAutoStart_.setSingleShot(true);
    connect(&tmAutoStart_, &QTimer::timeout, this, [this] { model_.autoStartTimer(); });
    // The file name is appended straight onto programFolder with no separator added.
    chime_.setSource(QUrl::fromLocalFile(fromPath(ctx_.programFolder + "chimes.wav")));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    pnlTop_ = named(new QWidget(this), "pnlTop");
    auto* top = new QVBoxLayout(pnlTop_);
    auto* row1 = new QHBoxLayout;
    btnOk_ = named(new QPushButton(pnlTop_), "btnOk");
    lblPname_ = named(new QLabel(pnlTop_), "lblPname");
    pnlPname_ = named(new QLabel(pnlTop_), "pnlPname");
    pnlPname_->setFrameShape(QFrame::Panel);
    pnlPname_->setFrameShadow(QFrame::Sunken);
    pnlPname_->setMinimumWidth(200);
    btnOpen_ = named(new QPushButton(pnlTop_), "btnOpen");
    row1->addWidget(btnOk_);
    row1->addWidget(lblPname_);
    row1->addWidget(pnlPname_, 1);
    row1->addWidget(btnOpen_);
    top->addLayout(row1);
    prgBar_ = named(new QProgressBar(pnlTop_), "prgBar");
    prgBar_->setTextVisible(false);
    lblMsg1_ = named(new QLabel(pnlTop_), "lblMsg1");
    top->addWidget(prgBar_);
    top->addWidget(lblMsg1_);
    auto* row2 = new QHBoxLayout;
    lblMsg2_ = named(new QLabel(pnlTop_), "lblMsg2");
    lblMsg2_->setWordWrap(true);
    // Room for two lines: the longer prompts wrap in the compact window,
    // whose height is fixed from the panels' size.
    lblMsg2_->setMinimumHeight(2 * lblMsg2_->fontMetrics().lineSpacing() + 2);
    ckAutoStart_ = named(new QCheckBox("AutoStart", pnlTop_), "ckAutoStart");
    btnCancel_ = named(new QPushButton(pnlTop_), "btnCancel");
    row2->addWidget(lblMsg2_, 1);
    row2->addWidget(ckAutoStart_);
    row2->addWidget(btnCancel_);
    top->addLayout(row2);
    root->addWidget(pnlTop_);

    pnlSend_ = named(new QWidget(this), "pnlSend");
    auto* send = new QHBoxLayout(pnlSend_);
    btnSend_ = named(new QPushButton("Send", pnlSend_), "btnSend");
    lblSendText_ = named(new QLabel("Text", pnlSend_), "lblSendText");
    cmbSend_ = named(new QComboBox(pnlSend_), "cmbSend");
    cmbSend_->setEditable(true);
    // Enter never adds the typed text to the list. The list comes only from the model's
    // sendHistory, through refresh.
    cmbSend_->setInsertPolicy(QComboBox::NoInsert);
    send->addWidget(btnSend_);
    send->addWidget(lblSendText_);
    send->addWidget(cmbSend_, 1);
    root->addWidget(pnlSend_);

    pnlRecv_ = named(new QWidget(this), "pnlRecv");
    auto* recv = new QHBoxLayout(pnlRecv_);
    btnClear_ = named(new QPushButton("Monitor Clear", pnlRecv_), "btnClear");
    pnlPort_ = named(new QLabel(pnlRecv_), "pnlPort");
    pnlFont_ = named(new QLabel(pnlRecv_), "pnlFont");
    for (QLabel* l : {pnlPort_, pnlFont_}) {
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
    }
    ckDispHex_ = named(new QCheckBox("Hex Disp", pnlRecv_), "ckDispHex");
    edtSendTout_ = named(new QLineEdit(pnlRecv_), "edtSendTout");
    edtAckTout_ = named(new QLineEdit(pnlRecv_), "edtAckTout");
    edtSendTout_->setMaximumWidth(60);
    edtAckTout_->setMaximumWidth(60);
    recv->addWidget(btnClear_);
    recv->addWidget(pnlPort_);
    recv->addWidget(pnlFont_);
    recv->addWidget(ckDispHex_);
    recv->addWidget(named(new QLabel("SendTout", pnlRecv_), "lblSendTout"));
    recv->addWidget(edtSendTout_);
    recv->addWidget(named(new QLabel("AckTout", pnlRecv_), "lblAckTout"));
    recv->addWidget(edtAckTout_);
    recv->addStretch(1);
    root->addWidget(pnlRecv_);

    memoRecv_ = named(new QPlainTextEdit(this), "memoRecv");
    memoRecv_->setReadOnly(true);
    // A block count of 0 means no limit, so the log keeps every line received.
    memoRecv_->setMaximumBlockCount(0);
    root->addWidget(memoRecv_, 1);

    const StatusPanels panels = makeStatusPanels(this, false, 80, true);
    sBar_ = panels.bar;
    sBar0_ = panels.panel0;
    sBar1_ = panels.panel1;
    root->addWidget(sBar_);

    // These widgets pass their events to eventFilter below, which handles their double-clicks. The
    // send box is watched for Return and Enter.
    for (QWidget* w : {static_cast<QWidget*>(sBar_), static_cast<QWidget*>(sBar0_),
                       static_cast<QWidget*>(sBar1_), static_cast<QWidget*>(lblSendText_),
                       static_cast<QWidget*>(pnlPort_), static_cast<QWidget*>(pnlFont_)})
        w->installEventFilter(this);
    cmbSend_->installEventFilter(this);

    connect(btnOk_, &QPushButton::clicked, this, [this] { model_.startClicked(); });
    connect(btnCancel_, &QPushButton::clicked, this, [this] { model_.cancelClicked(); });
    connect(btnOpen_, &QPushButton::clicked, this, [this] { model_.changeFileClicked(); });
    // The model does not read the combo itself, so its text is copied in before each send.
    connect(btnSend_, &QPushButton::clicked, this, [this] {
        model_.sendText = toCp(cmbSend_->currentText());
        model_.sendClicked();
    });
    connect(btnClear_, &QPushButton::clicked, this, [this] { model_.clearClicked(); });
    connect(ckAutoStart_, &QCheckBox::toggled, this,
            [this](bool on) { model_.autoStartChecked = on; });
    connect(ckDispHex_, &QCheckBox::toggled, this, [this](bool on) { model_.setHexDisplay(on); });
    // textEdited fires only on user typing and not on setText, so refresh writing these boxes does
    // not echo back into the model.
    connect(edtSendTout_, &QLineEdit::textEdited, this,
            [this](const QString& t) { model_.sendTimeoutText = t.toStdString(); });
    connect(edtAckTout_, &QLineEdit::textEdited, this,
            [this](const QString& t) { model_.ackTimeoutText = t.toStdString(); });
}

DownloadWindow::~DownloadWindow() { model_.setView(nullptr); }

int DownloadWindow::run() {
    model_.onShow();
    const int result = exec();
    model_.onClose();
    return result;
}

// The visibility of the expanded rows follows the model on every call. The size changes only when
// the expanded state differs from the one last applied, or when the window is not yet shown, so
// the first show always sizes it.
void DownloadWindow::applyForm() {
    const bool expanded = model_.expanded;
    pnlSend_->setVisible(expanded);
    pnlRecv_->setVisible(expanded);
    memoRecv_->setVisible(expanded);
    if (expanded != expandedShown_ || !isVisible()) {
        expandedShown_ = expanded;
        if (expanded) {
            // Lifts the fixed height that compact mode set, then makes the window at least 400
            // pixels tall.
            setMinimumHeight(0);
            setMaximumHeight(QWIDGETSIZE_MAX);
            resize(width(), std::max(400, height()));
        } else {
            adjustSize();
            // In compact mode the height is locked to the top panel plus the status bar, so the
            // window cannot be resized taller.
            setFixedHeight(pnlTop_->sizeHint().height() + sBar_->sizeHint().height());
        }
    }
}

void DownloadWindow::refresh() {
    const download::DownloadSession& m = model_;
    setWindowTitle(fromCp(m.caption));
    lblPname_->setText(fromCp(m.programLabel));
    pnlPname_->setText(fromPath(m.imageName));
    btnOk_->setText(fromCp(m.startCaption));
    btnOk_->setEnabled(m.startEnabled);
    btnOpen_->setText(fromCp(m.openCaption));
    btnOpen_->setEnabled(m.openEnabled);
    btnCancel_->setText(fromCp(m.cancelCaption));
    prgBar_->setVisible(m.progressVisible);
    // The maximum is at least 1, because Qt draws a busy indicator when minimum and maximum are
    // both 0. The value is held inside 0..progressMax. For example, a position of 150 with a
    // maximum of 100 shows a full bar.
    prgBar_->setMaximum(static_cast<int>(std::max(1L, m.progressMax)));
    prgBar_->setValue(static_cast<int>(std::clamp(m.progressPosition, 0L, m.progressMax)));
    lblMsg1_->setVisible(m.msg1.visible);
    lblMsg1_->setText(fromCp(m.msg1.text));
    lblMsg1_->setStyleSheet(colourStyle(m.msg1.colour));
    lblMsg2_->setVisible(m.msg2.visible);
    lblMsg2_->setText(fromCp(m.msg2.text));
    lblMsg2_->setStyleSheet(colourStyle(m.msg2.colour));
    ckAutoStart_->setVisible(m.autoStartVisible);
    ckAutoStart_->setEnabled(m.autoStartEnabled);
    ckAutoStart_->setChecked(m.autoStartChecked);
    lblSendText_->setText(m.binaryMode ? "Binary" : "Text");
    lblSendText_->setStyleSheet(m.binaryMode ? "color: red;" : "");
    // The list is rebuilt only when its length differs from sendHistory, for example when a fourth
    // entry joins three. The text being typed is saved first and put back afterwards.
    if (cmbSend_->count() != static_cast<int>(m.sendHistory.size())) {
        const QString text = cmbSend_->currentText();
        cmbSend_->clear();
        for (const std::string& entry : m.sendHistory) cmbSend_->addItem(fromCp(entry));
        cmbSend_->setCurrentText(text);
    }
    // An empty sendText clears the edit text only while the window is compact.
    if (m.sendText.empty() && !m.expanded) cmbSend_->setCurrentText({});
    pnlPort_->setText(fromCp(m.portText));
    pnlFont_->setText(fromCp(m.fontText));
    ckDispHex_->setChecked(m.hexDisplay);
    // Compares before setText because setText moves the cursor, which would disturb typing that is
    // in progress.
    if (edtSendTout_->text().toStdString() != m.sendTimeoutText)
        edtSendTout_->setText(QString::fromStdString(m.sendTimeoutText));
    if (edtAckTout_->text().toStdString() != m.ackTimeoutText)
        edtAckTout_->setText(QString::fromStdString(m.ackTimeoutText));
    QFont font = memoRecv_->font();
    // The log font is replaced only when the model's size differs, which leaves the family chosen
    // in the font dialog alone.
    if (font.pointSize() != m.fontSize) {
        font.setPointSize(m.fontSize);
        memoRecv_->setFont(font);
    }
    sBar0_->setText(fromCp(m.status0));
    sBar1_->setText(fromCp(m.status1));
    applyForm();
}

void DownloadWindow::logCleared() { memoRecv_->clear(); }
void DownloadWindow::logAppended(const std::string& text) {
    memoRecv_->appendPlainText(fromCp(text));
}
void DownloadWindow::playChime() { chime_.play(); }
void DownloadWindow::focusStart() { btnOk_->setFocus(); }
void DownloadWindow::focusSend() { btnSend_->setFocus(); }

// The timer stops first so that a pending auto-start cannot fire after the dialog has ended with
// modalResult.
void DownloadWindow::closeWindow(int modalResult) {
    tmAutoStart_.stop();
    done(modalResult);
}

// Returns an empty string when the dialog is cancelled. Otherwise it returns the chosen path,
// converted by toPath.
std::string DownloadWindow::chooseImage(const std::string& filter) {
    const QString path = QFileDialog::getOpenFileName(this, {}, fromPath(ctx_.userFolder),
                                                      qtFilters(filter).join(";;"));
    return path.isEmpty() ? std::string() : toPath(path);
}

// Returns whether the settings dialog was accepted. The port is reopened only on OK.
bool DownloadWindow::showComSettings() {
    const bool ok = runComSettings(ctx_, link_, this);
    // The window goes on talking to the board with the new settings.
    if (ok) link_.comOpen(true);
    return ok;
}

// Returns 0 on cancel. Otherwise the whole chosen font goes to the log and its point size is
// returned. The dialog opens at the current family, set to the `current` size.
int DownloadWindow::chooseFontSize(int current) {
    bool ok = false;
    QFont font = memoRecv_->font();
    font.setPointSize(current);
    const QFont chosen = QFontDialog::getFont(&ok, font, this);
    if (!ok) return 0;
    memoRecv_->setFont(chosen);
    return chosen.pointSize();
}

// Each handled event returns true so that it goes no further. A double-click on the bar or on
// either of its labels makes the same model call. Every other event falls through to QDialog.
bool DownloadWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == sBar_ || watched == sBar0_ || watched == sBar1_) {
            model_.statusBarDoubleClicked();
            return true;
        }
        if (watched == lblSendText_) {
            model_.sendModeDoubleClicked();
            return true;
        }
        if (watched == pnlFont_) {
            model_.fontPanelDoubleClicked();
            return true;
        }
        if (watched == pnlPort_) {
            model_.portPanelDoubleClicked();
            return true;
        }
    }
    if (watched == cmbSend_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Return and Enter both send the typed text in the same way as the Send button. Because
        // the key is consumed, the combo's own Enter handling does not run.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            model_.sendText = toCp(cmbSend_->currentText());
            model_.sendEnter();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void DownloadWindow::reject() {
    // Escape and the close box act as the cancel button: a running transfer
    // is only asked to stop.
    if (model_.progressVisible) {
        model_.cancelClicked();
        return;
    }
    QDialog::reject();
}

void DownloadWindow::closeEvent(QCloseEvent* event) {
    // While the progress bar is visible the close is ignored and the window stays open. The model
    // is only told to cancel.
    if (model_.progressVisible) {
        model_.cancelClicked();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

}  // namespace flowtile::ui
