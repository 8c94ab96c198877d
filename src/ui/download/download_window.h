// DownloadWindow (frmDownLoad): the modal download window, a view over the
// core's download::DownloadSession. It draws the model, forwards clicks,
// keys, double-clicks and its timer, plays the chime and runs the font and
// communication settings dialogs.
#pragma once

#include <QDialog>
#include <QSoundEffect>
#include <QTimer>

#include "core/download/download_session.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;

namespace flowtile::ui {

class DownloadWindow : public QDialog, private download::DownloadView {
    Q_OBJECT
public:
    DownloadWindow(context::AppContext& ctx, serial::Link& link, QWidget* parent = nullptr);
    ~DownloadWindow() override;
    download::DownloadSession& model() { return model_; }
    // Shows the window modally (FormShow first, FormClose after).
    int run();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    // DownloadView
    void refresh() override;
    void logCleared() override;
    void logAppended(const std::string& text) override;
    void playChime() override;
    void startAutoStartTimer() override { tmAutoStart_.start(); }
    void stopAutoStartTimer() override { tmAutoStart_.stop(); }
    void focusStart() override;
    void focusSend() override;
    void closeWindow(int modalResult) override;
    std::string chooseImage(const std::string& filter) override;
    bool showComSettings() override;
    int chooseFontSize(int current) override;
    void applyForm();

    context::AppContext& ctx_;
    serial::Link& link_;
    download::DownloadSession model_;
    QTimer tmAutoStart_;
    QSoundEffect chime_;
    bool expandedShown_ = false;
    QWidget* pnlTop_;
    QWidget* pnlSend_;
    QWidget* pnlRecv_;
    QPushButton* btnOk_;
    QPushButton* btnOpen_;
    QPushButton* btnCancel_;
    QLabel* lblPname_;
    QLabel* pnlPname_;
    QProgressBar* prgBar_;
    QLabel* lblMsg1_;
    QLabel* lblMsg2_;
    QCheckBox* ckAutoStart_;
    QPushButton* btnSend_;
    QLabel* lblSendText_;
    QComboBox* cmbSend_;
    QPushButton* btnClear_;
    QLabel* pnlPort_;
    QLabel* pnlFont_;
    QCheckBox* ckDispHex_;
    QLineEdit* edtSendTout_;
    QLineEdit* edtAckTout_;
    QPlainTextEdit* memoRecv_;
    QStatusBar* sBar_;
    QLabel* sBar0_;
    QLabel* sBar1_;
};

}  // namespace flowtile::ui
