// SetupView (frmSetup): the I/O set-up dialog, a view of dialogs::SetupDialog. Each
// connector has a role panel (click: the role pop-up menu) and a name box;
// CN11-CN20 sit on the second tab, shown for the ARM board only.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <array>

#include "core/dialogs/setup_dialog.h"
#include "ui/dialogs/frame_dialog.h"

namespace flowtile::context {
struct AppContext;
}  // namespace flowtile::context

namespace flowtile::ui {

class SetupView : public FrameDialog {
    Q_OBJECT
public:
    SetupView(context::AppContext& ctx, QWidget* parent = nullptr);

    dialogs::SetupDialog& model() { return model_; }

    // FormShow: fills the model from the live configuration and redraws.
    void prepare();
    // Redraws every control from the model.
    void redraw();

    // The pop-up menu of connector `i`, configured for it (items by object
    // name: ppOutput, ppInput3W, ppInput2W, ppPingInput, ppServo, ppCancel).
    QMenu* connectorMenu(int i);
    // A left click released on connector panel `i`: opens the menu beside it.
    void openConnectorMenu(int i);

    QPushButton* connectorPanel(int i) const { return pnl_[static_cast<size_t>(i)]; }
    QLineEdit* nameBox(int i) const { return edt_[static_cast<size_t>(i)]; }
    QCheckBox* check(dialogs::SetupCheck box) const { return checks_[static_cast<size_t>(box)]; }
    QCheckBox* advancedBox() const { return ckAdv_; }
    QCheckBox* idBox() const { return ckID_; }
    QComboBox* idList() const { return cmbID_; }
    QWidget* advancedPanel() const { return pnlAdv_; }
    QTabWidget* tabs() const { return tabs_; }
    QLineEdit* commentBox() const { return edtCmt_; }
    QLineEdit* graphTitleBox() const { return edtGraphTitle_; }
    QPushButton* defaultButton() const { return btnDef_; }

public slots:
    void done(int result) override;

private:
    void redrawConnector(int i);
    QWidget* makeConnectorPage(int first);

    context::AppContext& ctx_;
    dialogs::SetupDialog model_;
    int menuConnector_ = -1;  // the menu's Tag: the connector it was opened for
    bool closing_ = false;

    std::array<QPushButton*, 20> pnl_{};
    std::array<QLineEdit*, 20> edt_{};
    std::array<QCheckBox*, dialogs::kSetupCheckCount> checks_{};
    QTabWidget* tabs_ = nullptr;
    QCheckBox* ckAdv_ = nullptr;
    QCheckBox* ckID_ = nullptr;
    QComboBox* cmbID_ = nullptr;
    QWidget* pnlAdv_ = nullptr;
    QRadioButton* rdoARM_ = nullptr;
    QRadioButton* rdoPIC_ = nullptr;
    QLineEdit* edtCmt_ = nullptr;
    QLineEdit* edtGraphTitle_ = nullptr;
    QPushButton* btnDef_ = nullptr;
    QMenu* ppCnMenu_ = nullptr;
    std::array<QAction*, dialogs::kSetupMenuItemCount> menuItems_{};
};

// Places the set-up dialog below the main window's tool bar, its right edge at the
// Setup button, and runs it modally: 1 (OK) or 2 (Cancel). On OK the caller
// refreshes the palette or rewrites the C-Code includes.
int runSetupDialog(context::AppContext& ctx, QWidget* mainWindow, const QRect& setupButtonOnScreen);

}  // namespace flowtile::ui
