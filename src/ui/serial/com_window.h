// ComSettingsWindow (TfrmCom): the communication settings window. The port
// (and, after a double click on the background, the other line settings),
// the port search, and OK as a trial open that leaves the port open with the
// new settings. The port list holds this computer's serial devices
// (serial/port_list.h); a line below the field says what the named port is,
// or, when this computer has no such port, which ports it has.
#pragma once

#include <QDialog>
#include <functional>
#include <vector>

#include "core/context/app_context.h"
#include "core/serial/link.h"
#include "core/serial/port_list.h"
#include "core/serial/port_search.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace flowtile::ui {

class ComSettingsWindow : public QDialog, private serial::SearchView {
    Q_OBJECT
public:
    ComSettingsWindow(context::AppContext& ctx, serial::Link& link, QWidget* parent = nullptr);

    // Called by the double click that reveals the line settings (the main
    // window shows its language-editor menu item).
    std::function<void()> revealLanguageEditor;
    // Where the port list looks for devices (tests give a fake tree).
    serial::DeviceRoots deviceRoots;

    void onShow();
    void btnOkClick();
    void btnCancelClick();
    void btnPortClick();
    void formDblClick();

protected:
    void showEvent(QShowEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void setProgress(int position, int maximum) override;
    void showPort(const std::string& portName) override;
    void addOpenedPort(const std::string& portName) override;
    void setLineSettingsEnabled(bool on);
    // The port list from this computer's devices (and the port named in the field).
    void fillPortList(const std::string& typedPort);
    // The line below the port field, for the port it names now.
    void showPortInfo();

    context::AppContext& ctx_;
    serial::Link& link_;
    std::vector<serial::SerialDevice> devices_;
    bool searching_ = false;
    QGroupBox* pnlCom_;
    QLabel* lblPort_;
    QPushButton* btnPort_;
    QComboBox* cmbPort_;
    QLabel* lblPortInfo_;
    QLabel* lblBps_;
    QComboBox* cmbBps_;
    QCheckBox* ckRTS_;
    QGroupBox* pnlSend_;
    QLabel* lblSendHead_;
    QComboBox* cmbSendHead_;
    QLabel* lblSendDlmt_;
    QComboBox* cmbSendDlmt_;
    QGroupBox* pnlRecv_;
    QLabel* lblRecvDlmt_;
    QComboBox* cmbRecvDlmt_;
    QLabel* lblRecvTout_;
    QLineEdit* edtRecvTout_;
    QWidget* pnlPrgBar_;
    QProgressBar* prgBar_;
    QPushButton* btnOk_;
    QPushButton* btnCancel_;
};

// The main window's communication settings command (mmCom): shows ComSettingsWindow
// modally with ComSetupActive set; on OK saves the settings (status panel 0
// becomes PortName + ":OK", or "Ini:NG"), waits 1000 ms and closes the port.
// Returns true on OK. The caller refreshes status panel 0 from ctx.mainStatus0.
bool runComSettings(context::AppContext& ctx, serial::Link& link, QWidget* parent,
                    const std::function<void()>& revealLanguageEditor = {});

}  // namespace flowtile::ui
