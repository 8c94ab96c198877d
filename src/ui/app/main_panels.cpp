// The main window's panels: the tool bar, the command palette with the
// product label and picture, and their layout.
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "ui/app/build_commands.h"
#include "ui/app/main_window.h"
#include "ui/app/simulate_commands.h"
#include "ui/app/workspace.h"
#include "ui/common/glyphs.h"
#include "ui/common/qt_text.h"

namespace flowtile::ui {

void MainWindow::buildToolBar(QWidget* host) {
    host->setObjectName(QStringLiteral("pnlTop"));
    // The bar's height is fixed at 42 pixels, whatever its buttons ask for.
    host->setFixedHeight(42);
    host->setAutoFillBackground(true);
    QPalette pal = host->palette();
    pal.setColor(QPalette::Window, QColor(0xf2, 0xf5, 0xf9));
    host->setPalette(pal);
    host->setStyleSheet(QStringLiteral(
        "QWidget#pnlTop { border-bottom: 1px solid #b9c6d4; }"
        "QToolButton { padding: 2px 6px; border: 1px solid transparent; border-radius: 4px; }"
        "QToolButton:hover { background: #e1ebf7; border-color: #9cb8da; }"
        "QToolButton:pressed { background: #c9dcf3; }"
        "QToolButton:disabled { color: #8d99a6; }"));
    auto* h = new QHBoxLayout(host);
    h->setContentsMargins(6, 3, 6, 3);
    h->setSpacing(2);
    // A button is registered in texts_ only when its message is above 0. Because its parent is the
    // host and not the palette panel, applyLanguage gives it text rather than a tooltip. Buttons
    // with 0 get their text elsewhere, such as CLib below and Simulate in applyHistoryTexts.
    auto tool = [&](const char* name, const char* glyph, int message) {
        auto* b = new QToolButton(host);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(glyphIcon(QString::fromLatin1(glyph), QSize(24, 24)));
        b->setIconSize(QSize(24, 24));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        b->setMinimumWidth(74);
        h->addWidget(b);
        if (message > 0) texts_.emplace_back(b, message);
        return b;
    };
    btnNew_ = tool("btnNew", "tool_new", 47);
    btnOpen_ = tool("btnOpen", "tool_open", 48);
    btnSave_ = tool("btnSave", "tool_save", 49);
    h->addSpacing(10);
    btnBuild_ = tool("btnBuild", "tool_build", 50);
    btnDownLoad_ = tool("btnDownLoad", "tool_download", 51);
    btnMonitor_ = tool("btnMonitor", "tool_monitor", 169);
    btnSimulate_ = tool("btnSimulate", "tool_simulate", 0);
    h->addSpacing(10);
    pnlUserPath_ = new QLabel(host);
    pnlUserPath_->setObjectName(QStringLiteral("pnlUserPath"));
    pnlUserPath_->setStyleSheet(
        QStringLiteral("QLabel { color: #0b3fd0; font-weight: bold; background: #ffffff;"
                       " border: 1px solid #b9c6d4; border-radius: 3px; padding: 2px 8px; }"));
    pnlUserPath_->setMinimumWidth(60);
    // The Ignored horizontal policy stops a long path from widening the window. The stretch factor
    // of 1 gives the label all the space left between the two button groups.
    pnlUserPath_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    h->addWidget(pnlUserPath_, 1);
    h->addSpacing(8);
    btnCLib_ = tool("btnCLib", "tool_clib", 0);
    btnCLib_->setText(QStringLiteral("CLib"));
    btnSetup_ = tool("btnSetup", "tool_setup", 0);
    btnSetup_->setProperty("tag", 8);

    connect(btnNew_, &QToolButton::clicked, this, &MainWindow::newClick);
    connect(btnOpen_, &QToolButton::clicked, this, &MainWindow::openClick);
    connect(btnSave_, &QToolButton::clicked, this, &MainWindow::saveClick);
    connect(btnSetup_, &QToolButton::clicked, this, &MainWindow::setupClick);
    // CLib shows the code library window of the C-Code style, or closes it.
    connect(btnCLib_, &QToolButton::clicked, this, [this] {
        // The program text is synced before the code library opens or closes. The library is
        // placed by the button's screen rectangle.
        syncTextToCore();
        const QRect button(btnCLib_->mapToGlobal(QPoint(0, 0)), btnCLib_->size());
        launcher_.toggleCodeLibrary(button);
    });
    connect(btnBuild_, &QToolButton::clicked, this, [this] { buildCommands().build(); });
    connect(btnDownLoad_, &QToolButton::clicked, this, &MainWindow::downloadClick);
    connect(btnMonitor_, &QToolButton::clicked, this, &MainWindow::monitorClick);
    connect(btnSimulate_, &QToolButton::clicked, this, [this] { simulateCommands().simulate(); });
}

void MainWindow::buildCommandPanel() {
    pnlFunction_ = new QWidget(this);
    pnlFunction_->setObjectName(QStringLiteral("pnlFunction"));
    pnlFunction_->setAutoFillBackground(true);
    QPalette pal = pnlFunction_->palette();
    pal.setColor(QPalette::Window, panelColour());
    pnlFunction_->setPalette(pal);

    pnlButton_ = new QWidget(pnlFunction_);
    pnlButton_->setObjectName(QStringLiteral("pnlButton"));
    pnlButton_->setAutoFillBackground(true);
    pnlButton_->setStyleSheet(QStringLiteral(
        "QWidget#pnlButton { background: #a6caf0; border: 1px solid #7ea6d2; border-radius: 6px; }"
        "QToolButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff,"
        " stop:1 #e8eef6); border: 1px solid #7f9fc4; border-radius: 5px; }"
        "QToolButton:hover { border-color: #1c6fd8; }"
        "QToolButton:checked { background: #ffe9a8; border: 2px solid #e08a00; }"
        "QToolButton:disabled { background: #d7e1ec; border-color: #a9bbcf; }"));
    // Palette buttons are placed by absolute coordinates from kPaletteButtons, not by a layout.
    // palette_[i] keeps the same order as the table, so paletteIndex(name) finds the button.
    for (size_t i = 0; i < kPaletteButtons.size(); ++i) {
        const PaletteButton& def = kPaletteButtons[i];
        auto* b = new QToolButton(pnlButton_);
        b->setObjectName(QString::fromLatin1(def.name));
        b->setProperty("tag", def.tag);
        b->setGeometry(def.left, def.top, kPaletteButtonWidth, kPaletteButtonHeight);
        b->setIcon(glyphIcon(QString::fromLatin1(def.glyph), QSize(45, 30)));
        b->setIconSize(QSize(45, 30));
        b->setCheckable(true);
        b->setFocusPolicy(Qt::NoFocus);
        // Palette buttons show only glyphs: their message becomes a tooltip because their parent
        // is pnlButton_.
        texts_.emplace_back(b, def.hintMessage);
        const int index = static_cast<int>(i);
        // A click first goes to the editor with the button's index and tag, and then
        // paletteChanged runs.
        connect(b, &QToolButton::clicked, this, [this, index, tag = def.tag] {
            editor_->paletteClick(index, tag);
            paletteChanged();
        });
        palette_[i] = b;
    }
    // Buttons that only lend their glyphs to rows: outside the visible width.
    for (const IconSourceButton& def : kIconSourceButtons) {
        // These hidden buttons are not stored in palette_ and are not given texts.
        auto* b = new QToolButton(pnlFunction_);
        b->setObjectName(QString::fromLatin1(def.name));
        b->setProperty("tag", def.tag);
        b->setIcon(glyphIcon(QString::fromLatin1(def.glyph)));
        b->hide();
    }
    lblProduct_ = new QLabel(pnlFunction_);
    lblProduct_->setObjectName(QStringLiteral("lblProduct"));
    // The label is written in the panel colour, so it does not show.
    setLabelColour(panelColour());
    // The window filters the events of both the label and the picture.
    lblProduct_->installEventFilter(this);
    imgProduct_ = new QLabel(pnlFunction_);
    imgProduct_->setObjectName(QStringLiteral("imgProduct"));
    imgProduct_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    imgProduct_->installEventFilter(this);
}

void MainWindow::loadPictures() {
    const QString product = resolveBeside(ctx_.settings.productPicture);
    QPixmap pm;
    if (!product.isEmpty() && QFileInfo::exists(product)) pm.load(product);
    // The picture is kept unscaled in the "source" property, and layoutCommandPanel scales it. A
    // missing file leaves an empty pixmap, which clears the picture.
    imgProduct_->setProperty("source", pm);
    QString wallpaper = resolveBeside(ctx_.settings.wallpaper);
    // A missing or unset wallpaper falls back to the profile's default.
    if (wallpaper.isEmpty() || !QFileInfo::exists(wallpaper)) {
        wallpaper = resolveBeside(context::profileDefaults(ctx_.profile).wallpaper);
    }
    QPixmap wp;
    if (QFileInfo::exists(wallpaper)) wp.load(wallpaper);
    mdi_->setWallpaper(wp);
    // Only the ProfileNimbusK profile gets a logo in the workspace.
    if (ctx_.profile == model::ProfileNimbusK) {
        QPixmap logo(resolveBeside("Logo.png"));
        mdi_->setLogo(logo);
    }
    // The panel is laid out again because the picture's height may have changed.
    layoutCommandPanel();
}

void MainWindow::layoutCommandPanel() {
    // The third column shows when it holds a command (Code or PWM).
    const bool third = ctx_.palette.showCode || ctx_.palette.showMcb;
    // The panel ends at the right edge of btnCode when the third column shows, and at btnTimer
    // otherwise. For example, if btnCode's left is 100 and the button width is 50, the width is
    // 100 + 50 + 8 = 158.
    const auto& edge =
        kPaletteButtons[static_cast<size_t>(paletteIndex(third ? "btnCode" : "btnTimer"))];
    const int width = edge.left + kPaletteButtonWidth + 8;
    // The height is taken from btnBreak, treated as the bottom button, plus an 8 pixel margin.
    const auto& bottom = kPaletteButtons[static_cast<size_t>(paletteIndex("btnBreak"))];
    const int height = bottom.top + kPaletteButtonHeight + 8;
    pnlButton_->setGeometry(8, 8, width, height);
    // The label sits 2 pixels below the button panel and is 16 pixels tall.
    lblProduct_->setGeometry(8, 8 + height + 2, width, 16);
    const QPixmap source = imgProduct_->property("source").value<QPixmap>();
    int picHeight = 0;
    if (!source.isNull()) {
        const qreal dpr = devicePixelRatioF();
        // The picture is scaled in device pixels and then tagged with the ratio, so it shows at
        // the panel width and stays sharp. For example, with a width of 158 and a ratio of 2, a
        // 400×300 source becomes 316×237, shown 158 wide and 118 high.
        QPixmap scaled =
            source.scaledToWidth(static_cast<int>(width * dpr), Qt::SmoothTransformation);
        scaled.setDevicePixelRatio(dpr);
        imgProduct_->setPixmap(scaled);
        picHeight = static_cast<int>(scaled.height() / dpr);
    } else {
        imgProduct_->clear();
    }
    // The picture starts 3 pixels below the label's last row. Its height is 0 when there is no
    // picture.
    imgProduct_->setGeometry(8, lblProduct_->geometry().bottom() + 3, width, picHeight);
    // The fixed width adds the 8 pixel margin on each side of the button panel.
    pnlFunction_->setFixedWidth(width + 16);
}

}  // namespace flowtile::ui
