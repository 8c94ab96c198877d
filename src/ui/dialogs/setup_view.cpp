/*
 * Builds the I/O setup dialog over a SetupDialog model created from the context. It holds two tab
 * pages of ten connector rows, option boxes, an advanced panel, a hidden board-kind group, comment
 * and graph-title edits, and Default Setup. Each user action calls a model method, then redraw()
 * copies the model's flags, captions, names and colours back into the widgets; a connector menu
 * choice redraws only that connector. runSetupDialog builds the view, calls prepare() (model show,
 * then redraw), places it and runs it modally. OK writes the texts and all 20 names into the
 * model; other closes go through done(), which cancels the model.
 */
#include "ui/dialogs/setup_view.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include "core/context/app_context.h"
#include "core/context/editor_port.h"
#include "core/dialogs/constants.h"
#include "core/model/program_file.h"
#include "ui/common/qt_text.h"
#include "ui/dialogs/dialog_widgets.h"

namespace flowtile::ui {

using dialogs::SetupCheck;

namespace {

// Object names indexed by SetupCheck, in the same order as the model's check arrays.
constexpr std::array<const char*, dialogs::kSetupCheckCount> kCheckNames{
    "ckDir",    "ckMcb",        "ckLcd",   "ckHmc",   "ckBno",   "ckPixy",   "ckScf",
    "ckQLM417", "ckS1105902DT", "ckNB102", "ckNB103", "ckNB109", "ckMCU2620"};
constexpr std::array<const char*, dialogs::kSetupMenuItemCount> kMenuNames{
    "ppOutput", "ppInput3W", "ppInput2W", "ppPingInput", "ppServo"};

// Zero-pads to two digits: index 0 gives "CN01", index 19 gives "CN20".
QString cnName(int i) { return QStringLiteral("CN%1").arg(i + 1, 2, 10, QLatin1Char('0')); }

}  // namespace

SetupView::SetupView(context::AppContext& ctx, QWidget* parent)
    : FrameDialog(parent), ctx_(ctx), model_(ctx) {
    setObjectName(QStringLiteral("frmSetup"));
    setWindowTitle(QStringLiteral("I/O Setup"));
    // The frame's look is keyed to the FrameDialog object name.
    setStyleSheet(
        styleSheet().replace(QStringLiteral("QDialog#FrameDialog"),
                             QStringLiteral("QDialog#frmSetup")) +
        QStringLiteral("QPushButton[role=\"connector\"] { background: #f4f7fb; border: 1px solid "
                       "#6d8fb8; border-radius: 3px; padding: 2px 6px; font-weight: bold;"
                       " color: #0b2a6b; text-align: center; }"
                       "QPushButton[role=\"connector\"]:hover { background: #ffffff; }"
                       "QTabWidget::pane { border: 1px solid #6d95c4; background: #bcd8f5; }"
                       "QTabBar::tab { padding: 3px 14px; }"));

    auto* v = new QVBoxLayout(base_);
    v->setContentsMargins(8, 8, 8, 8);
    v->setSpacing(6);

    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    tabs_ = new QTabWidget(base_);
    tabs_->setObjectName(QStringLiteral("pgCn"));
    // The first page holds connectors 0..9, the second 10..19.
    tabs_->addTab(makeConnectorPage(0), QStringLiteral("CN1-10"));
    tabs_->addTab(makeConnectorPage(10), QStringLiteral("CN11-20"));
    top->addWidget(tabs_, 1);

    // The options: ckAdv, Pixy and the MCU kind outside the advanced panel.
    auto* right = new QVBoxLayout;
    right->setSpacing(4);
    // Stores each box in checks_ at its SetupCheck index. The calls below create all 13 boxes, one
    // per index, which redraw relies on.
    auto makeCheck = [this](SetupCheck box, QWidget* parent) {
        auto* c = new QCheckBox(QString::fromLatin1(dialogs::kSetupCheckCaptions[box]), parent);
        c->setObjectName(QString::fromLatin1(kCheckNames[box]));
        checks_[static_cast<size_t>(box)] = c;
        connect(c, &QCheckBox::clicked, this, [this, box](bool on) {
            model_.setCheck(box, on);
            redraw();
        });
        return c;
    };
    ckAdv_ = new QCheckBox(QStringLiteral("Advanced Mode"), base_);
    ckAdv_->setObjectName(QStringLiteral("ckAdv"));
    ckAdv_->setStyleSheet(QStringLiteral("font-weight: bold; color: #0b2a6b;"));
    // Each click goes to the model, and redraw shows whatever other flags the model changed.
    connect(ckAdv_, &QCheckBox::clicked, this, [this](bool on) {
        model_.advancedClick(on);
        redraw();
    });
    right->addWidget(ckAdv_);
    right->addWidget(makeCheck(dialogs::CkPixy, base_));
    right->addWidget(makeCheck(dialogs::CkMcu2620, base_));

    auto* adv = new QGroupBox(QStringLiteral("Option"), base_);
    adv->setObjectName(QStringLiteral("pnlAdv"));
    pnlAdv_ = adv;
    auto* ag = new QGridLayout(adv);
    ag->setHorizontalSpacing(12);
    ag->setVerticalSpacing(3);
    // Two columns; the colour modules without boxes of their own go last.
    const SetupCheck layout[][2] = {
        {dialogs::CkDir, dialogs::CkMcb},      {dialogs::CkHmc, dialogs::CkScf},
        {dialogs::CkBno, dialogs::CkLcd},      {dialogs::CkNb102, dialogs::CkNb103},
        {dialogs::CkNb109, dialogs::CkQlm417},
    };
    int row = 0;
    for (const auto& pair : layout) {
        ag->addWidget(makeCheck(pair[0], adv), row, 0);
        ag->addWidget(makeCheck(pair[1], adv), row, 1);
        ++row;
    }
    // The S11059 box takes a row of its own, and the ID row goes below it.
    ag->addWidget(makeCheck(dialogs::CkS11059, adv), row++, 0);
    ckID_ = new QCheckBox(QStringLiteral("I2C I/O ID Setup"), adv);
    ckID_->setObjectName(QStringLiteral("ckID"));
    connect(ckID_, &QCheckBox::clicked, this, [this](bool on) {
        model_.idClick(on);
        redraw();
    });
    ag->addWidget(ckID_, row, 0);
    cmbID_ = new QComboBox(adv);
    cmbID_->setObjectName(QStringLiteral("cmbID"));
    // Nine board items, 0..8; the list index is passed unchanged to idChosen.
    for (int b = 0; b < 9; ++b) cmbID_->addItem(QString::fromStdString(dialogs::setupBoardItem(b)));
    connect(cmbID_, &QComboBox::activated, this, [this](int item) {
        model_.idChosen(item);
        redraw();
    });
    ag->addWidget(cmbID_, row, 1);
    // Switching the advanced mode must not make the dialog jump.
    QSizePolicy keep = adv->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    adv->setSizePolicy(keep);
    right->addWidget(adv);

    // The board kind: its group is never shown, the buttons still follow the model.
    auto* board = new QGroupBox(base_);
    board->setObjectName(QStringLiteral("grpBoard"));
    auto* bl = new QHBoxLayout(board);
    rdoARM_ = new QRadioButton(QStringLiteral("ARM"), board);
    rdoARM_->setObjectName(QStringLiteral("rdoARM"));
    rdoPIC_ = new QRadioButton(QStringLiteral("PIC"), board);
    rdoPIC_->setObjectName(QStringLiteral("rdoPIC"));
    bl->addWidget(rdoARM_);
    bl->addWidget(rdoPIC_);
    connect(rdoARM_, &QRadioButton::clicked, this, [this] {
        model_.boardClick(true);
        redraw();
    });
    connect(rdoPIC_, &QRadioButton::clicked, this, [this] {
        model_.boardClick(false);
        redraw();
    });
    board->hide();
    right->addStretch(1);
    top->addLayout(right);
    v->addLayout(top, 1);

    // Comment and graph title stretch to the panel's right edge.
    auto* texts = new QGridLayout;
    texts->setHorizontalSpacing(4);
    auto* lblCmt = new QLabel(fromCp(ctx_.msg(flowtile::kMsgComment)), base_);
    lblCmt->setObjectName(QStringLiteral("lblCmt"));
    edtCmt_ = new QLineEdit(base_);
    edtCmt_->setObjectName(QStringLiteral("edtCmt"));
    edtCmt_->setAttribute(Qt::WA_InputMethodEnabled, true);
    // The comment is limited to what fits on one row of text.
    limitToRowText(edtCmt_);
    auto* lblGraph = new QLabel(fromCp(ctx_.msg(flowtile::kMsgGraphTitle)), base_);
    lblGraph->setObjectName(QStringLiteral("lblGraphTitle"));
    edtGraphTitle_ = new QLineEdit(base_);
    edtGraphTitle_->setObjectName(QStringLiteral("edtGraphTitle"));
    texts->addWidget(lblCmt, 0, 0);
    texts->addWidget(edtCmt_, 0, 1);
    texts->addWidget(lblGraph, 1, 0);
    texts->addWidget(edtGraphTitle_, 1, 1);
    texts->setColumnStretch(1, 1);
    v->addLayout(texts);
    connect(edtCmt_, &QLineEdit::textEdited, this,
            [this](const QString& t) { model_.comment = toCp(t); });
    connect(edtGraphTitle_, &QLineEdit::textEdited, this,
            [this](const QString& t) { model_.graphTitle = toCp(t); });

    auto* bottom = new QHBoxLayout;
    btnDef_ = new QPushButton(QStringLiteral("Default Setup"), base_);
    btnDef_->setObjectName(QStringLiteral("btnDef"));
    btnDef_->setAutoDefault(false);
    // defaultSetup reports whether it changed anything; only then is the dialog redrawn.
    connect(btnDef_, &QPushButton::clicked, this, [this] {
        if (model_.defaultSetup()) redraw();
    });
    bottom->addWidget(btnDef_);
    bottom->addWidget(makeButtonRow(), 1);
    v->addLayout(bottom);
    // Texts and all 20 names are read again at OK. closing_ is set before QDialog::done, which is
    // called directly so the overridden done does not cancel the model.
    connect(ok_, &QPushButton::clicked, this, [this] {
        model_.comment = toCp(edtCmt_->text());
        model_.graphTitle = toCp(edtGraphTitle_->text());
        for (int i = 0; i < 20; ++i)
            model_.setNameText(i, toCp(edt_[static_cast<size_t>(i)]->text()));
        closing_ = true;
        QDialog::done(model_.accept());
    });

    ppCnMenu_ = new QMenu(this);
    ppCnMenu_->setObjectName(QStringLiteral("ppCnMenu"));
    // menuConnector_ is set by connectorMenu before the menu opens; below 0 no connector is chosen
    // and the item is ignored.
    for (int item = 0; item < dialogs::kSetupMenuItemCount; ++item) {
        QAction* a = ppCnMenu_->addAction(QString::fromLatin1(dialogs::kSetupMenuCaptions[item]));
        a->setObjectName(QString::fromLatin1(kMenuNames[item]));
        connect(a, &QAction::triggered, this, [this, item] {
            if (menuConnector_ < 0) return;
            model_.chooseMenuItem(menuConnector_, item);
            redrawConnector(menuConnector_);
        });
        menuItems_[static_cast<size_t>(item)] = a;
    }
    ppCnMenu_->addSeparator();
    // The Cancel entry has no slot and only closes the menu.
    ppCnMenu_->addAction(QString::fromLatin1(dialogs::kSetupMenuCancel))
        ->setObjectName(QStringLiteral("ppCancel"));
}

QWidget* SetupView::makeConnectorPage(int first) {
    auto* page = new QWidget(tabs_);
    auto* g = new QGridLayout(page);
    g->setContentsMargins(8, 8, 8, 8);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(4);
    for (int k = 0; k < 10; ++k) {
        const int i = first + k;
        // The row label is unpadded ("CN1"), while object names use the padded form from cnName.
        auto* lbl = new QLabel(QStringLiteral("CN%1").arg(i + 1), page);
        lbl->setStyleSheet(QStringLiteral("font-weight: bold; color: #0b2a6b;"));
        auto* pnl = new QPushButton(page);
        pnl->setObjectName(QStringLiteral("pnl") + cnName(i));
        pnl->setProperty("role", QStringLiteral("connector"));
        pnl->setProperty("tag", i);
        pnl->setAutoDefault(false);
        // The "role" property selects the connector style; NoFocus keeps clicks on these buttons
        // from taking keyboard focus.
        pnl->setFocusPolicy(Qt::NoFocus);
        pnl->setFixedWidth(84);
        connect(pnl, &QPushButton::clicked, this, [this, i] { openConnectorMenu(i); });
        auto* edt = new QLineEdit(page);
        edt->setObjectName(QStringLiteral("edt") + cnName(i));
        edt->setProperty("tag", i);
        edt->setMinimumWidth(130);
        // "CNnn:" and the name make one line of the program file.
        limitBytes(edt, model::kMaxFileLineBytes - 5);
        connect(edt, &QLineEdit::textEdited, this,
                [this, i](const QString& t) { model_.setNameText(i, toCp(t)); });
        pnl_[static_cast<size_t>(i)] = pnl;
        edt_[static_cast<size_t>(i)] = edt;
        g->addWidget(lbl, k, 0);
        g->addWidget(pnl, k, 1);
        g->addWidget(edt, k, 2);
    }
    g->setColumnStretch(2, 1);
    // The stretch in row 10 keeps the ten rows packed at the top.
    g->setRowStretch(10, 1);
    return page;
}

// The model must be shown before redraw reads its flags; focus then goes to OK.
void SetupView::prepare() {
    model_.show();
    redraw();
    ok_->setFocus();
}

// Sets the caption and, only if different, the name text so the cursor is kept. The background
// comes from the model's BGR colour value.
void SetupView::redrawConnector(int i) {
    const auto k = static_cast<size_t>(i);
    pnl_[k]->setText(QString::fromStdString(model_.panelCaption[k]));
    const QString text = fromCp(model_.nameBox[k]);
    if (edt_[k]->text() != text) edt_[k]->setText(text);
    edt_[k]->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; }").arg(fromBgr(model_.nameColour[k]).name()));
}

// Copies every check's state and visibility, the option and ID controls, the board radios, the
// texts and each connector from the model.
void SetupView::redraw() {
    for (int b = 0; b < dialogs::kSetupCheckCount; ++b) {
        const auto k = static_cast<size_t>(b);
        checks_[k]->setChecked(model_.checked[k]);
        checks_[k]->setVisible(model_.checkVisible[k]);
    }
    ckAdv_->setChecked(model_.advancedChecked);
    ckAdv_->setEnabled(model_.advancedEnabled);
    pnlAdv_->setVisible(model_.advancedPanelVisible);
    ckID_->setChecked(model_.idChecked);
    cmbID_->setEnabled(model_.idEnabled);
    cmbID_->setCurrentIndex(model_.idItem);
    rdoARM_->setChecked(model_.armChecked);
    rdoPIC_->setChecked(!model_.armChecked);
    tabs_->setTabVisible(1, model_.secondTabVisible);
    // When the second page is hidden, the first is made current so a hidden page is never the one
    // shown.
    if (!model_.secondTabVisible) tabs_->setCurrentIndex(0);
    if (edtCmt_->text() != fromCp(model_.comment)) edtCmt_->setText(fromCp(model_.comment));
    if (edtGraphTitle_->text() != fromCp(model_.graphTitle))
        edtGraphTitle_->setText(fromCp(model_.graphTitle));
    for (int i = 0; i < 20; ++i) redrawConnector(i);
}

// Records the connector for the actions' slots, then sets each item's visibility and enabled state
// from the model's menu state for that connector.
QMenu* SetupView::connectorMenu(int i) {
    menuConnector_ = i;
    const dialogs::SetupMenuState m = model_.menuFor(i);
    for (int item = 0; item < dialogs::kSetupMenuItemCount; ++item) {
        const auto k = static_cast<size_t>(item);
        menuItems_[k]->setVisible(m.visible[k]);
        menuItems_[k]->setEnabled(m.enabled[k]);
    }
    return ppCnMenu_;
}

void SetupView::openConnectorMenu(int i) {
    QMenu* menu = connectorMenu(i);
    QPushButton* pnl = pnl_[static_cast<size_t>(i)];
    // Runs the menu modally at the connector button's top-right corner.
    menu->exec(pnl->mapToGlobal(QPoint(pnl->width(), 0)));
}

// Cancel, Escape and window close all end here. closing_ makes the model's cancel run at most once
// and never after OK. Any result other than OK becomes kDialogCancel.
void SetupView::done(int result) {
    // Cancel, Escape or closing the window all restore the board kind.
    if (!closing_ && result != editor::kDialogOk) model_.cancel();
    closing_ = true;
    QDialog::done(result == editor::kDialogOk ? editor::kDialogOk : editor::kDialogCancel);
}

int runSetupDialog(context::AppContext& ctx, QWidget* mainWindow,
                   const QRect& setupButtonOnScreen) {
    SetupView view(ctx, mainWindow);
    view.prepare();
    view.adjustSize();
    // Below the setup button by default, or below the main window's pnlTop when that child exists.
    int toolBarBottom = setupButtonOnScreen.bottom() + 1;
    if (mainWindow) {
        if (auto* top = mainWindow->findChild<QWidget*>(QStringLiteral("pnlTop")))
            toolBarBottom = top->mapToGlobal(QPoint(0, top->height())).y();
    }
    // Uses the screen under the button's centre, falling back to the primary screen.
    QScreen* screen = QGuiApplication::screenAt(setupButtonOnScreen.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect geo = screen->availableGeometry();
        // Passes the available area's right and bottom edges (x plus width, y plus height) with
        // the dialog's size to get its position.
        const dialogs::SetupPlacement p = dialogs::setupDialogPosition(
            toolBarBottom, setupButtonOnScreen.left(), view.width(), view.height(),
            geo.x() + geo.width(), geo.y() + geo.height());
        view.move(p.left, p.top);
    }
    const int r = view.exec();
    // Any exec result other than OK is reported as cancel.
    return r == editor::kDialogOk ? editor::kDialogOk : editor::kDialogCancel;
}

}  // namespace flowtile::ui
