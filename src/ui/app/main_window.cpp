#include "ui/app/main_window.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/app/glyphs.h"
#include "core/app/open_program.h"
#include "core/context/program_window.h"
#include "ui/app/qt_text.h"
// Window -> Cascade that keeps a working size; Qt's own texts in the chosen language.
#include "ui/app/cascade.h"
#include "ui/app/translations.h"
#include "ui/dialogs/code_view.h"
#include "ui/dialogs/command_dialogs.h"
#include "ui/dialogs/flow_views.h"
#include "ui/dialogs/msgbox_view.h"
#include "ui/dialogs/setup_view.h"
#include "ui/editor/code_editor.h"
#include "ui/editor/prog_canvas.h"
#include "ui/editor/prog_window.h"

namespace flowtile::ui {

// The frame's background: the wallpaper picture over the workspace, and the
// product logo at the bottom right in the profile that has one.
class Workspace : public QMdiArea {
public:
    explicit Workspace(QWidget* parent) : QMdiArea(parent) {
        setObjectName(QStringLiteral("imgTarvo"));
    }
    void setWallpaper(const QPixmap& pm) {
        wallpaper_ = pm;
        scaled_ = QPixmap();
        viewport()->update();
    }
    void setLogo(const QPixmap& pm) {
        logo_ = pm;
        viewport()->update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(viewport());
        const QRect r = viewport()->rect();
        p.fillRect(r, QColor(0x3a, 0x4a, 0x5c));
        if (!wallpaper_.isNull()) {
            if (scaled_.isNull() || scaledFor_ != r.size()) {
                scaled_ = wallpaper_.scaled(r.size(), Qt::KeepAspectRatioByExpanding,
                                            Qt::SmoothTransformation);
                scaledFor_ = r.size();
            }
            p.drawPixmap((r.width() - scaled_.width()) / 2, (r.height() - scaled_.height()) / 2,
                         scaled_);
        }
        if (!logo_.isNull()) {
            p.drawPixmap(r.width() - logo_.width() - 8, r.height() - logo_.height() - 8, logo_);
        }
    }

private:
    QPixmap wallpaper_;
    QPixmap scaled_;
    QSize scaledFor_;
    QPixmap logo_;
};

namespace {

QString resolveBeside(const app::AppContext& ctx, const std::string& name) {
    if (name.empty()) return {};
    const QString n = fromPath(name);
    if (QFileInfo(n).isAbsolute()) return n;
    return fromPath(ctx.programFolder) + n;
}

const QColor kPanelColour(0xdd, 0xe6, 0xf0);

}  // namespace

MainWindow::MainWindow(app::AppContext& ctx, const QString& startFile, QWidget* parent)
    : QMainWindow(parent), ctx_(ctx), startFile_(startFile) {
    setObjectName(QStringLiteral("frmMain"));
    editor_ = std::make_unique<editor::Editor>(ctx_, *this);
    files_ = std::make_unique<app::FileCommands>(*editor_);
    previousUi_ = ctx_.ui;
    ctx_.ui = this;
    ctx_.store.observer = this;

    setWindowTitle(QString::fromLatin1(model::kApplicationTitle) + QStringLiteral("  [ ") +
                   QString::fromLatin1(model::kVersionText) + QStringLiteral(" ]"));
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect g = s->availableGeometry();
        resize(g.width() - 40, g.height() - 80);
        move(g.left() + 20, g.top() + 40);
    }
    setAcceptDrops(true);

    auto* central = new QWidget(this);
    auto* v = new QVBoxLayout(central);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    pnlTop_ = new QWidget(central);
    buildToolBar(pnlTop_);
    v->addWidget(pnlTop_);
    auto* body = new QWidget(central);
    auto* h = new QHBoxLayout(body);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    mdi_ = new Workspace(body);
    mdi_->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    h->addWidget(mdi_, 1);
    buildCommandPanel();
    pnlFunction_->setParent(body);
    h->addWidget(pnlFunction_);
    v->addWidget(body, 1);
    setCentralWidget(central);

    auto* bar = statusBar();
    bar->setObjectName(QStringLiteral("sBar"));
    const int widths[3] = {60, 50, 50};
    for (int i = 0; i < 3; ++i) {
        status_[i] = new QLabel(bar);
        status_[i]->setMinimumWidth(widths[i]);
        status_[i]->setObjectName(QStringLiteral("sBarPanel%1").arg(i));
        bar->addWidget(status_[i], i == 2 ? 1 : 0);
    }
    status_[0]->setText(fromCp(ctx_.mainStatus0));

    buildMenus();
    connect(mdi_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        if (!sub || closing_) return;
        for (int s = 0; s < model::kProgramSlots; ++s) {
            if (subs_[static_cast<size_t>(s)] == sub) {
                if (ctx_.store.currentProgram != s)
                    ctx_.store.setCurrent(s);
                else
                    currentChanged(s);
                break;
            }
        }
    });

    // Creation: product label and picture, wallpaper, logo, options.
    lblProduct_->setText(fromCp(ctx_.profileLabel));
    loadPictures();
    files_->refreshBuildMode();
    app::refreshPalette(ctx_);
    refreshPalette();
    applyLanguage();
    refreshUserPath();
}

MainWindow::~MainWindow() {
    if (ctx_.store.observer == this) ctx_.store.observer = nullptr;
    if (ctx_.ui == this) ctx_.ui = previousUi_;
    if (cursorOverridden_) QGuiApplication::restoreOverrideCursor();
}

QMdiArea* MainWindow::workspace() const { return mdi_; }
ProgWindow* MainWindow::programWindow(int slot) const {
    return slot >= 0 && slot < model::kProgramSlots ? windows_[static_cast<size_t>(slot)] : nullptr;
}
QMdiSubWindow* MainWindow::subWindow(int slot) const {
    return slot >= 0 && slot < model::kProgramSlots ? subs_[static_cast<size_t>(slot)] : nullptr;
}
QAction* MainWindow::action(const QString& name) const { return actions_.value(name); }
QMenu* MainWindow::menu(const QString& name) const { return menus_.value(name); }

// ---- construction ------------------------------------------------------------------------

void MainWindow::buildToolBar(QWidget* host) {
    host->setObjectName(QStringLiteral("pnlTop"));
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
    h->addSpacing(10);
    pnlUserPath_ = new QLabel(host);
    pnlUserPath_->setObjectName(QStringLiteral("pnlUserPath"));
    pnlUserPath_->setStyleSheet(
        QStringLiteral("QLabel { color: #0b3fd0; font-weight: bold; background: #ffffff;"
                       " border: 1px solid #b9c6d4; border-radius: 3px; padding: 2px 8px; }"));
    pnlUserPath_->setMinimumWidth(60);
    pnlUserPath_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    h->addWidget(pnlUserPath_, 1);
    h->addSpacing(8);
    btnCLib_ = tool("btnCLib", "tool_clib", 0);
    btnCLib_->setText(QStringLiteral("CLib"));
    btnSetup_ = tool("btnSetup", "tool_setup", 0);
    btnSetup_->setText(QStringLiteral("Setup"));
    btnSetup_->setToolTip(QStringLiteral("I/O Setup"));
    btnSetup_->setProperty("tag", 8);

    connect(btnNew_, &QToolButton::clicked, this, &MainWindow::newClick);
    connect(btnOpen_, &QToolButton::clicked, this, &MainWindow::openClick);
    connect(btnSave_, &QToolButton::clicked, this, &MainWindow::saveClick);
    connect(btnSetup_, &QToolButton::clicked, this, &MainWindow::setupClick);
    // CLib shows the code library window of the C-Code style, or closes it.
    connect(btnCLib_, &QToolButton::clicked, this, [this] {
        syncTextToCore();
        const QRect button(btnCLib_->mapToGlobal(QPoint(0, 0)), btnCLib_->size());
        toggleCodeLibraryWindow(ctx_, this, button,
                                [this] { return programWindow(ctx_.store.currentProgram); });
    });
    // Build, download and the robot tools come with their own windows.
    for (QToolButton* b : {btnBuild_, btnDownLoad_, btnMonitor_}) {
        b->setEnabled(false);
    }
}

void MainWindow::buildCommandPanel() {
    pnlFunction_ = new QWidget(this);
    pnlFunction_->setObjectName(QStringLiteral("pnlFunction"));
    pnlFunction_->setAutoFillBackground(true);
    QPalette pal = pnlFunction_->palette();
    pal.setColor(QPalette::Window, kPanelColour);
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
        texts_.emplace_back(b, def.hintMessage);
        const int index = static_cast<int>(i);
        connect(b, &QToolButton::clicked, this, [this, index, tag = def.tag] {
            editor_->paletteClick(index, tag);
            paletteChanged();
        });
        palette_[i] = b;
    }
    // Buttons that only lend their glyphs to rows: outside the visible width.
    for (const IconSourceButton& def : kIconSourceButtons) {
        auto* b = new QToolButton(pnlFunction_);
        b->setObjectName(QString::fromLatin1(def.name));
        b->setProperty("tag", def.tag);
        b->setIcon(glyphIcon(QString::fromLatin1(def.glyph)));
        b->hide();
    }
    lblProduct_ = new QLabel(pnlFunction_);
    lblProduct_->setObjectName(QStringLiteral("lblProduct"));
    // The label is written in the panel colour, so it does not show.
    setLabelColour(kPanelColour);
    lblProduct_->installEventFilter(this);
    imgProduct_ = new QLabel(pnlFunction_);
    imgProduct_->setObjectName(QStringLiteral("imgProduct"));
    imgProduct_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    imgProduct_->installEventFilter(this);
}

QAction* MainWindow::addItem(QMenu* menu, const char* name, int message, const QString& fixed) {
    QAction* a = menu->addAction(fixed);
    a->setObjectName(QString::fromLatin1(name));
    actions_.insert(a->objectName(), a);
    if (message > 0) texts_.emplace_back(a, message);
    return a;
}

QMenu* MainWindow::addMenu(QMenu* parentMenu, const char* name, int message, const QString& fixed) {
    QMenu* m = parentMenu ? parentMenu->addMenu(fixed) : menuBar()->addMenu(fixed);
    m->setObjectName(QString::fromLatin1(name));
    m->menuAction()->setObjectName(QString::fromLatin1(name));
    menus_.insert(m->objectName(), m);
    actions_.insert(m->objectName(), m->menuAction());
    if (message > 0) texts_.emplace_back(m, message);
    return m;
}

void MainWindow::buildMenus() {
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    // File
    QMenu* file = addMenu(nullptr, "mmFile", 1);
    QAction* a = addItem(file, "mmNew", 2);
    a->setShortcut(QKeySequence::New);
    connect(a, &QAction::triggered, this, &MainWindow::newClick);
    a = addItem(file, "mmOpen", 3);
    a->setShortcut(QKeySequence::Open);
    connect(a, &QAction::triggered, this, &MainWindow::openClick);
    a = addItem(file, "mmSave", 4);
    a->setShortcut(QKeySequence::Save);
    connect(a, &QAction::triggered, this, &MainWindow::saveClick);
    addItem(file, "mmPrint", 5)->setEnabled(false);
    file->addSeparator();
    a = addItem(file, "mmQuit", 6);
    connect(a, &QAction::triggered, this, &QWidget::close);

    // Project
    QMenu* project = addMenu(nullptr, "mmProject", 8);
    QMenu* style = addMenu(project, "mmEditStyle", 9);
    styleGroup_ = new QActionGroup(this);
    a = addItem(style, "mmFlowtile", 0, QStringLiteral("Flowtile"));
    a->setCheckable(true);
    a->setActionGroup(styleGroup_);
    connect(a, &QAction::triggered, this, &MainWindow::styleFlowtileClick);
    a = addItem(style, "mmCode", 0, QStringLiteral("C-Code"));
    a->setCheckable(true);
    a->setActionGroup(styleGroup_);
    connect(a, &QAction::triggered, this, &MainWindow::styleCodeClick);
    project->addSeparator();
    addItem(project, "mmBuild", 10)->setEnabled(false);
    addItem(project, "mmDownLoad", 11)->setEnabled(false);
    addItem(project, "mmCom", 12)->setEnabled(false);
    project->addSeparator();
    QMenu* buildPath = addMenu(project, "mmBuildPath", 13);
    a = addItem(buildPath, "mmBuildPathName", 0,
                fromPath(model::folderPart(ctx_.settings.batchFile)));
    a->setEnabled(false);
    QMenu* job = addMenu(project, "mmBuildJob", 15);
    auto* jobGroup = new QActionGroup(this);
    const char* jobNames[3] = {"mmBuildOverWrite", "mmBuildConfirm", "mmBuildHistory"};
    for (int m = 0; m < 3; ++m) {
        a = addItem(job, jobNames[m], 16 + m);
        a->setCheckable(true);
        a->setActionGroup(jobGroup);
        a->setChecked(ctx_.settings.buildSavePolicy == m);
        connect(a, &QAction::triggered, this, [this, m] { buildJobClick(m); });
    }

    // Window
    windowMenu_ = addMenu(nullptr, "mmWind", 20);
    a = addItem(windowMenu_, "mmVertical", 21);
    connect(a, &QAction::triggered, this, [this] { tileWindows(true); });
    a = addItem(windowMenu_, "mmHorizontal", 22);
    connect(a, &QAction::triggered, this, [this] { tileWindows(false); });
    a = addItem(windowMenu_, "mmCascade", 23);
    connect(a, &QAction::triggered, this, &MainWindow::cascadeWindows);
    windowMenu_->addSeparator();

    // Option
    QMenu* option = addMenu(nullptr, "mmOption", 25);
    addItem(option, "mmMonitor", 26)->setEnabled(false);
    addItem(option, "mmGraph", 149)->setEnabled(false);
    option->addSeparator();
    a = addItem(option, "mmGrid", 27);
    a->setCheckable(true);
    connect(a, &QAction::toggled, this, [this](bool on) {
        for (ProgWindow* w : windows_) {
            if (w) w->setGrid(on);
        }
    });
    a = addItem(option, "mmLineNo", 28);
    a->setCheckable(true);
    a->setChecked(true);
    connect(a, &QAction::toggled, this, [this](bool on) {
        for (ProgWindow* w : windows_) {
            if (w) w->setLineNumbers(on);
        }
    });
    a = addItem(option, "mmDelQuery", 29);
    a->setCheckable(true);
    a->setChecked(true);
    connect(a, &QAction::toggled, this, [this](bool on) { editor_->deleteConfirmation = on; });
    a = addItem(option, "mmFuncPnl", 170);
    a->setCheckable(true);
    a->setChecked(ctx_.settings.functionPanel == 4);
    connect(a, &QAction::triggered, this, &MainWindow::funcPnlClick);
    funcPnlClick(ctx_.settings.functionPanel == 4);
    a = addItem(option, "mmSetupButton", 30);
    a->setCheckable(true);
    a->setChecked(ctx_.palette.setupOption);
    connect(a, &QAction::triggered, this, &MainWindow::setupButtonOptionClick);
    addItem(option, "mmTimeSet", 150)->setEnabled(false);
    option->addSeparator();
    auto* langGroup = new QActionGroup(this);
    a = addItem(option, "mmJpn", 31);
    a->setCheckable(true);
    a->setActionGroup(langGroup);
    a->setChecked(ctx_.language() == 0);
    connect(a, &QAction::triggered, this, &MainWindow::languageClick);
    a = addItem(option, "mmEng", 0, QStringLiteral("English (&E)"));
    a->setCheckable(true);
    a->setActionGroup(langGroup);
    a->setChecked(ctx_.language() == 1);
    connect(a, &QAction::triggered, this, &MainWindow::languageClick);
    addItem(option, "mmLangEdit", 32)->setVisible(false);
    for (const char* look : {"mmProductImage", "mmWallpaper", "mmWsColor"}) {
        const QString text = look == std::string("mmProductImage") ? QStringLiteral("ProductImage")
                             : look == std::string("mmWallpaper")
                                 ? QStringLiteral("Wallpaper")
                                 : QStringLiteral("WorkspaceColor");
        addItem(option, look, 0, text)->setVisible(false);
    }
    connect(action(QStringLiteral("mmProductImage")), &QAction::triggered, this,
            [this] { chooseLookPicture(false); });
    connect(action(QStringLiteral("mmWallpaper")), &QAction::triggered, this,
            [this] { chooseLookPicture(true); });
    connect(action(QStringLiteral("mmWsColor")), &QAction::triggered, this,
            &MainWindow::chooseWorkspaceColour);
}

void MainWindow::loadPictures() {
    const QString product = resolveBeside(ctx_, ctx_.settings.productPicture);
    QPixmap pm;
    if (!product.isEmpty() && QFileInfo::exists(product)) pm.load(product);
    imgProduct_->setProperty("source", pm);
    QString wallpaper = resolveBeside(ctx_, ctx_.settings.wallpaper);
    if (wallpaper.isEmpty() || !QFileInfo::exists(wallpaper)) {
        wallpaper = resolveBeside(ctx_, app::profileDefaults(ctx_.profile).wallpaper);
    }
    QPixmap wp;
    if (QFileInfo::exists(wallpaper)) wp.load(wallpaper);
    mdi_->setWallpaper(wp);
    if (ctx_.profile == model::ProfileNimbusK) {
        QPixmap logo(resolveBeside(ctx_, "Logo.png"));
        mdi_->setLogo(logo);
    }
    layoutCommandPanel();
}

void MainWindow::layoutCommandPanel() {
    // The third column shows when it holds a command (Code or PWM).
    const bool third = ctx_.palette.showCode || ctx_.palette.showMcb;
    const auto& edge =
        kPaletteButtons[static_cast<size_t>(paletteIndex(third ? "btnCode" : "btnTimer"))];
    const int width = edge.left + kPaletteButtonWidth + 8;
    const auto& bottom = kPaletteButtons[static_cast<size_t>(paletteIndex("btnBreak"))];
    const int height = bottom.top + kPaletteButtonHeight + 8;
    pnlButton_->setGeometry(8, 8, width, height);
    lblProduct_->setGeometry(8, 8 + height + 2, width, 16);
    const QPixmap source = imgProduct_->property("source").value<QPixmap>();
    int picHeight = 0;
    if (!source.isNull()) {
        const qreal dpr = devicePixelRatioF();
        QPixmap scaled =
            source.scaledToWidth(static_cast<int>(width * dpr), Qt::SmoothTransformation);
        scaled.setDevicePixelRatio(dpr);
        imgProduct_->setPixmap(scaled);
        picHeight = static_cast<int>(scaled.height() / dpr);
    } else {
        imgProduct_->clear();
    }
    imgProduct_->setGeometry(8, lblProduct_->geometry().bottom() + 3, width, picHeight);
    pnlFunction_->setFixedWidth(width + 16);
}

// ---- first activation and closing --------------------------------------------------------------

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!activated_) QTimer::singleShot(0, this, &MainWindow::firstActivation);
}

void MainWindow::firstActivation() {
    if (activated_) return;
    activated_ = true;
    ctx_.store.programOpen.fill(false);
    ctx_.store.openProgram(0);
    const std::string start =
        startFile_.isEmpty() ? std::string() : toPath(QFileInfo(startFile_).absoluteFilePath());
    if (app::startInCodeStyle(ctx_, start)) {
        action(QStringLiteral("mmEditStyle"))->setVisible(true);
        files_->switchToCode();
        action(QStringLiteral("mmCode"))->setChecked(true);
    } else {
        action(QStringLiteral("mmEditStyle"))
            ->setVisible(ctx_.io.advanced || ctx_.palette.setupOption);
        files_->switchToFlowtile();
        action(QStringLiteral("mmFlowtile"))->setChecked(true);
    }
    applyStyleToViews();
    if (!startFile_.isEmpty()) {
        // The program named on the command line, opened into Main after the
        // style is set (the style switch starts from an empty Main).
        editor_->clearClipboard();
        ctx_.store.setCurrent(0);
        ctx_.store.at(0).scrollV = ctx_.store.at(0).scrollH = 0;
        if (ctx_.codeStyle())
            files_->openFile(start);
        else
            app::openIntoMain(ctx_, start);
        ctx_.store.setModified(0, false);
    }
    refreshPalette();
    refreshAllViews();
    if (QMdiSubWindow* sub = subWindow(0)) {
        sub->show();
        mdi_->setActiveSubWindow(sub);
    }
    setWindowState(windowState() | Qt::WindowMaximized);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!activated_) {
        event->accept();
        return;
    }
    syncTextToCore();
    if (!files_->closeQuery()) {
        event->ignore();
        refreshAllViews();
        return;
    }
    hide();
    const bool saved = app::saveSettings(ctx_.settings, ctx_.io, ctx_.settingsPath);
    ctx_.mainStatus0 = saved ? ctx_.settings.portName + ":OK" : "Ini:NG";
    status_[0]->setText(fromCp(ctx_.mainStatus0));
    editor_->clearClipboard();
    closePrograms();
    event->accept();
}

void MainWindow::closePrograms() {
    closing_ = true;
    for (int s = model::kProgramSlots - 1; s >= 1; --s) {
        if (!ctx_.store.isOpen(s)) continue;
        ctx_.store.at(s).modified = false;
        ctx_.store.destroyProgram(s);
    }
    if (ctx_.store.isOpen(0)) {
        ctx_.store.clearProgram(0);
        ctx_.store.destroyProgram(0);
    }
    closing_ = false;
}

// ---- drag and drop ----------------------------------------------------------------------------

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty() && urls.first().isLocalFile() &&
        urls.first().toLocalFile().endsWith(QStringLiteral(".fwt"), Qt::CaseInsensitive)) {
        event->acceptProposedAction();
    }
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile()) return;
    event->acceptProposedAction();
    openDroppedFile(urls.first().toLocalFile());
}

void MainWindow::openDroppedFile(const QString& path) {
    if (ctx_.codeStyle()) return;
    syncTextToCore();
    // The programs are cleared only once the dropped file has been read.
    if (!files_->askDiscard(flowtile::kMsgDiscardChanges)) return;
    files_->openFile(toPath(QFileInfo(path).absoluteFilePath()));
    refreshPalette();
    refreshUserPath();
    refreshAllViews();
}

// ---- commands ---------------------------------------------------------------------------------

void MainWindow::newClick() {
    syncTextToCore();
    files_->newProgram();
    refreshPalette();
    refreshAllViews();
}

void MainWindow::openClick() {
    syncTextToCore();
    files_->open();
    refreshPalette();
    refreshUserPath();
    refreshAllViews();
}

void MainWindow::saveClick() {
    syncTextToCore();
    files_->save();
    refreshUserPath();
    refreshAllViews();
}

void MainWindow::styleFlowtileClick() {
    syncTextToCore();
    if (files_->switchToFlowtile()) {
        closeCodeLibraryWindow(this);
        applyStyleToViews();
    }
    action(ctx_.codeStyle() ? QStringLiteral("mmCode") : QStringLiteral("mmFlowtile"))
        ->setChecked(true);
    refreshPalette();
    refreshAllViews();
}

void MainWindow::styleCodeClick() {
    syncTextToCore();
    if (files_->switchToCode()) {
        showProgramWindow(0);
        applyStyleToViews();
    }
    action(ctx_.codeStyle() ? QStringLiteral("mmCode") : QStringLiteral("mmFlowtile"))
        ->setChecked(true);
    refreshPalette();
    refreshAllViews();
}

void MainWindow::applyStyleToViews() {
    const bool code = ctx_.codeStyle();
    for (const char* name : {"mmGrid", "mmLineNo", "mmDelQuery", "mmSetupButton"}) {
        action(QString::fromLatin1(name))->setEnabled(!code);
    }
    if (code) action(QStringLiteral("mmSetupButton"))->setChecked(true);
    pnlFunction_->setVisible(!code);
    if (ProgWindow* w = programWindow(0)) w->setCodeStyle(code);
}

void MainWindow::setupButtonOptionClick(bool on) {
    ctx_.palette.setupOption = on;
    app::refreshPalette(ctx_);
    refreshPalette();
    if (on) setupClick();
}

void MainWindow::setupClick() {
    const QRect button(btnSetup_->mapToGlobal(QPoint(0, 0)), btnSetup_->size());
    if (runSetupDialog(ctx_, this, button) != editor::kDialogOk) return;
    syncTextToCore();
    files_->setupAccepted();
    refreshPalette();
    refreshAllViews();
}

void MainWindow::funcPnlClick(bool right) {
    ctx_.settings.functionPanel = right ? 4 : 3;
    if (auto* h = qobject_cast<QHBoxLayout*>(
            pnlFunction_->parentWidget() ? pnlFunction_->parentWidget()->layout() : nullptr)) {
        h->removeWidget(pnlFunction_);
        h->insertWidget(right ? 1 : 0, pnlFunction_);
    }
}

void MainWindow::languageClick() {
    files_->setLanguage(action(QStringLiteral("mmEng"))->isChecked() ? 1 : 0);
    applyLanguage();
}

void MainWindow::buildJobClick(int mode) {
    files_->setBuildJob(mode);
    status_[2]->setText(fromCp(files_->buildModeText));
}

void MainWindow::applyLanguage() {
    applyQtTranslations(ctx_.language());
    for (const auto& [object, message] : texts_) {
        const QString text = fromCp(ctx_.msg(message));
        if (auto* m = qobject_cast<QMenu*>(object))
            m->setTitle(text);
        else if (auto* a = qobject_cast<QAction*>(object))
            a->setText(text);
        else if (auto* b = qobject_cast<QToolButton*>(object)) {
            if (b->parentWidget() == pnlButton_)
                b->setToolTip(text);
            else
                b->setText(text);
        }
    }
    files_->refreshBuildMode();
    status_[2]->setText(fromCp(files_->buildModeText));
}

void MainWindow::tileWindows(bool sideBySide) {
    showProgramWindow(0);
    QList<QMdiSubWindow*> list;
    for (QMdiSubWindow* sub : mdi_->subWindowList(QMdiArea::CreationOrder)) {
        if (sub->isVisible() && !sub->isMinimized()) {
            sub->showNormal();
            list << sub;
        }
    }
    if (list.isEmpty()) return;
    const QRect r = mdi_->viewport()->rect();
    const int n = static_cast<int>(list.size());
    for (int i = 0; i < n; ++i) {
        if (sideBySide) {
            const int w = r.width() / n;
            list[i]->setGeometry(i * w, 0, w, r.height());
        } else {
            const int h = r.height() / n;
            list[i]->setGeometry(0, i * h, r.width(), h);
        }
    }
}

// ---- look settings ------------------------------------------------------------------------------

void MainWindow::setLabelColour(const QColor& colour) {
    labelColour_ = colour;
    lblProduct_->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(colour.name()));
}

void MainWindow::lookPictureDoubleClick() {
    // The picture switches the label between hidden (panel colour) and red;
    // hiding it again also hides the wallpaper and colour items.
    if (labelColour_ == kPanelColour) {
        setLabelColour(Qt::red);
    } else {
        setLabelColour(kPanelColour);
        action(QStringLiteral("mmWallpaper"))->setVisible(false);
        action(QStringLiteral("mmWsColor"))->setVisible(false);
    }
}

void MainWindow::lookLabelDoubleClick() {
    const bool show = !action(QStringLiteral("mmProductImage"))->isVisible();
    for (const char* name : {"mmProductImage", "mmWallpaper", "mmWsColor"}) {
        action(QString::fromLatin1(name))->setVisible(show);
    }
    setLabelColour(show ? QColor(Qt::blue) : QColor(Qt::red));
}

void MainWindow::chooseLookPicture(bool wallpaper) {
    std::string& setting = wallpaper ? ctx_.settings.wallpaper : ctx_.settings.productPicture;
    QFileDialog dlg(this);
    dlg.setObjectName(QStringLiteral("dlgPictureOpen"));
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setNameFilter(QStringLiteral("Pictures (*.jpg *.jpeg *.png *.bmp);;All Files (*)"));
    dlg.setDirectory(fromPath(ctx_.programFolder));
    if (!setting.empty()) dlg.selectFile(resolveBeside(ctx_, setting));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
    QString chosen = dlg.selectedFiles().first();
    // Pictures beside the program are kept by name, so the folder can move.
    const QString folder = fromPath(ctx_.programFolder);
    if (chosen.startsWith(folder)) chosen = chosen.mid(folder.size());
    setting = toPath(chosen);
    loadPictures();
}

void MainWindow::chooseWorkspaceColour() {
    const QColor c = QColorDialog::getColor(fromBgr(ctx_.settings.workspaceColour), this);
    if (!c.isValid()) return;
    ctx_.settings.workspaceColour = toBgr(c);
    for (ProgWindow* w : windows_) {
        if (w) w->canvas()->update();
    }
}

void MainWindow::cascadeWindows() {
    showProgramWindow(0);
    cascadeProgramWindows(mdi_);
}

// ---- refreshes --------------------------------------------------------------------------------

void MainWindow::refreshPalette() {
    const app::PaletteState& p = ctx_.palette;
    const bool code = ctx_.codeStyle();
    auto show = [this](const char* name, bool on) {
        palette_[static_cast<size_t>(paletteIndex(name))]->setVisible(on);
    };
    show("btnLcd", p.showLcd);
    show("btnMcb", p.showMcb);
    show("btnOut", p.showOut);
    show("btnServo", p.showServo);
    show("btnCode", p.showCode);
    btnSetup_->setVisible(p.setupOption || code);
    btnCLib_->setVisible(code);
    if (QAction* style = action(QStringLiteral("mmEditStyle"))) {
        style->setVisible(p.setupOption || code);
    }
    if (QAction* opt = action(QStringLiteral("mmSetupButton")))
        opt->setChecked(p.setupOption || code);
    layoutCommandPanel();
    refreshUserPath();
}

void MainWindow::refreshUserPath() { pnlUserPath_->setText(fromPath(ctx_.userFolder)); }

void MainWindow::refreshSaveButton() {
    const int slot = ctx_.store.currentProgram;
    bool enabled = ctx_.store.isOpen(slot) && ctx_.store.at(slot).modified;
    if (slot == 0) {
        for (int s = 1; s < model::kProgramSlots; ++s) {
            enabled |= ctx_.store.isOpen(s) && ctx_.store.at(s).modified;
        }
    }
    btnSave_->setEnabled(enabled);
}

void MainWindow::refreshMainStatus() {
    const int slot = ctx_.store.currentProgram;
    status_[1]->setText(slot == 0 ? QStringLiteral("Main") : QStringLiteral("Sub-%1").arg(slot));
    refreshSaveButton();
}

void MainWindow::refreshAllViews() {
    for (int s = 0; s < model::kProgramSlots; ++s) {
        ProgWindow* w = windows_[static_cast<size_t>(s)];
        if (!w) continue;
        if (s == 0 && ctx_.codeStyle()) w->loadTextFromCore();
        w->refreshRows();
        w->refreshStatus();
    }
    refreshMainStatus();
}

void MainWindow::syncTextToCore() {
    if (ProgWindow* w = programWindow(0)) w->syncTextToCore();
}

// ---- model::StoreObserver -------------------------------------------------------------------

void MainWindow::programOpened(int slot) {
    if (windows_[static_cast<size_t>(slot)]) return;
    auto* w = new ProgWindow(ctx_, *editor_, slot);
    w->setGrid(action(QStringLiteral("mmGrid"))->isChecked());
    w->setLineNumbers(action(QStringLiteral("mmLineNo"))->isChecked());
    QMdiSubWindow* sub = mdi_->addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    sub->setWindowIcon(glyphIcon(slot == 0 ? QStringLiteral("if") : QStringLiteral("subprog")));
    sub->installEventFilter(this);
    windows_[static_cast<size_t>(slot)] = w;
    subs_[static_cast<size_t>(slot)] = sub;
    // Size: a tenth short of the free width, an eighth short of the height.
    const int left = slot == 0 ? 0 : 24 * ((slot - 1) % 10) + 24;
    const int top = slot == 0 ? 0 : 24 * ((slot - 1) % 10) + 24;
    const int x = mdi_->viewport()->width() - left;
    const int y = mdi_->viewport()->height();
    sub->setGeometry(left, top, std::max(300, x - x / 10), std::max(200, y - y / 8 - top));
    connect(w, &ProgWindow::statusRefreshed, this, [this](int) { refreshMainStatus(); });
    w->refreshStatus();

    QAction* entry = windowMenu_->addAction(slot == 0 ? QStringLiteral("Main")
                                                      : QStringLiteral("Sub-%1").arg(slot));
    entry->setData(slot);
    connect(entry, &QAction::triggered, this, [this, slot] { showProgramWindow(slot); });
    windowEntries_[static_cast<size_t>(slot)] = entry;
    if (activated_) {
        sub->show();
        mdi_->setActiveSubWindow(sub);
    }
}

void MainWindow::programClosed(int slot) {
    const size_t s = static_cast<size_t>(slot);
    if (QAction* entry = windowEntries_[s]) {
        windowMenu_->removeAction(entry);
        entry->deleteLater();
        windowEntries_[s] = nullptr;
    }
    if (QMdiSubWindow* sub = subs_[s]) {
        sub->removeEventFilter(this);
        mdi_->removeSubWindow(sub);
        sub->deleteLater();
    }
    subs_[s] = nullptr;
    windows_[s] = nullptr;
}

void MainWindow::rowsChanged(int slot) {
    if (ProgWindow* w = programWindow(slot)) {
        if (slot == 0 && ctx_.codeStyle()) w->loadTextFromCore();
        w->refreshRows();
    }
}

void MainWindow::statusChanged(int slot) {
    if (ProgWindow* w = programWindow(slot)) w->refreshStatus();
    refreshMainStatus();
}

void MainWindow::currentChanged(int slot) {
    palette_[static_cast<size_t>(paletteIndex("btnSubProg"))]->setEnabled(slot == 0);
    palette_[static_cast<size_t>(paletteIndex("btnReturn"))]->setEnabled(slot != 0);
    refreshMainStatus();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == imgProduct_) lookPictureDoubleClick();
        if (watched == lblProduct_) lookLabelDoubleClick();
    }
    if (event->type() == QEvent::Close && !closing_) {
        for (int s = 0; s < model::kProgramSlots; ++s) {
            QMdiSubWindow* sub = subs_[static_cast<size_t>(s)];
            if (sub != watched) continue;
            event->ignore();
            if (s == 0) {
                // Main is never destroyed: it is minimised, after offering to
                // start a new program.
                syncTextToCore();
                if (files_->confirmDiscard(flowtile::kMsgDiscardChanges)) {
                    if (!ctx_.codeStyle()) files_->clearAllPrograms();
                    files_->startNewProgram();
                    refreshPalette();
                    refreshAllViews();
                }
                sub->showMinimized();
            } else {
                app::closeProgramWindow(ctx_, s);
            }
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- editor::EditorPort -------------------------------------------------------------------------

int MainWindow::runDialog(editor::DialogRequest& request) {
    ProgWindow* w = programWindow(request.slot);
    const QRect icon =
        w ? w->iconScreenRect(request.row) : QRect(mapToGlobal(QPoint(100, 100)), QSize(80, 30));
    switch (request.kind) {
        case editor::DialogKind::Condition: {
            ConditionView view(ctx_, this);
            return view.run(icon);
        }
        case editor::DialogKind::Repeat: {
            RepeatView view(ctx_, this);
            return view.run(icon);
        }
        case editor::DialogKind::SubProg: {
            SubProgView view(
                ctx_, [this](const editor::FileDialogRequest& r) { return chooseOpenFile(r); },
                this);
            return view.run(icon, request);
        }
        case editor::DialogKind::Speed: return runSpeedDialog(ctx_, icon, this);
        case editor::DialogKind::Motor3ch: return runMotor3chDialog(ctx_, icon, this);
        case editor::DialogKind::ExMotor: return runExMotorDialog(ctx_, icon, this);
        case editor::DialogKind::Servo: return runServoDialog(ctx_, icon, this);
        case editor::DialogKind::Pwm: return runPwmDialog(ctx_, icon, this);
        case editor::DialogKind::Timer: return runTimerDialog(ctx_, icon, this);
        case editor::DialogKind::Var: return runVarDialog(ctx_, icon, this);
        case editor::DialogKind::Sensor: return runSensorDialog(ctx_, icon, this);
        case editor::DialogKind::Dir: return runDirDialog(ctx_, icon, this);
        case editor::DialogKind::Out: return runOutDialog(ctx_, icon, this);
        case editor::DialogKind::Led: return runLedDialog(ctx_, icon, this);
        case editor::DialogKind::Lcd: return runLcdDialog(ctx_, icon, this);
        case editor::DialogKind::Code: return runCodeDialog(ctx_, icon, this);
    }
    return editor::kDialogOk;
}

QString MainWindow::qtFilter(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString text = parts[i];
        text.replace(QStringLiteral("(*.*)"), QStringLiteral("(*)"));
        out << text;
    }
    return out.join(QStringLiteral(";;"));
}

static QString initialSelection(const editor::FileDialogRequest& r) {
    const QString folder = fromPath(r.folder);
    const QString name = fromPath(r.initialPath);
    if (name.isEmpty()) return folder;
    if (QFileInfo(name).isAbsolute()) return name;
    return folder + name;
}

std::string MainWindow::chooseOpenFile(const editor::FileDialogRequest& request) {
    QFileDialog dlg(this);
    dlg.setObjectName(QStringLiteral("dlgOpen"));
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setNameFilter(qtFilter(request.filter));
    if (!request.folder.empty()) dlg.setDirectory(fromPath(request.folder));
    const QString start = initialSelection(request);
    if (!request.initialPath.empty()) dlg.selectFile(start);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    return toPath(dlg.selectedFiles().first());
}

std::string MainWindow::chooseSaveFile(const editor::FileDialogRequest& request) {
    QFileDialog dlg(this);
    dlg.setObjectName(QStringLiteral("dlgSave"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setNameFilter(qtFilter(request.filter));
    dlg.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    dlg.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    if (!request.folder.empty()) dlg.setDirectory(fromPath(request.folder));
    if (!request.initialPath.empty()) dlg.selectFile(initialSelection(request));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    return toPath(dlg.selectedFiles().first());
}

void MainWindow::openEditMenu(int slot, int row) {
    if (ProgWindow* w = programWindow(slot)) w->openEditMenu(row);
}

void MainWindow::scrollToRow(int slot, int row) {
    if (ProgWindow* w = programWindow(slot)) w->scrollToRow(row);
}

void MainWindow::showProgramWindow(int slot) {
    QMdiSubWindow* sub = subWindow(slot);
    if (!sub) return;
    if (sub->isMinimized() || sub->isMaximized()) sub->showNormal();
    sub->show();
    mdi_->setActiveSubWindow(sub);
}

void MainWindow::setCursor(editor::Cursor cursor) {
    if (cursorOverridden_) {
        QGuiApplication::restoreOverrideCursor();
        cursorOverridden_ = false;
    }
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (cursor) {
        case editor::Cursor::Default:
            return;
        case editor::Cursor::Drag:
            shape = Qt::DragCopyCursor;
            break;
        case editor::Cursor::MultiDrag:
            shape = Qt::DragMoveCursor;
            break;
        case editor::Cursor::HourGlass:
            shape = Qt::WaitCursor;
            break;
    }
    QGuiApplication::setOverrideCursor(QCursor(shape));
    cursorOverridden_ = true;
}

void MainWindow::paletteChanged() {
    const model::EditCommand& ec = ctx_.store.editCommand;
    for (size_t i = 0; i < palette_.size(); ++i) {
        palette_[i]->setChecked(ec.paletteButtonDown &&
                                ec.selectedPaletteButton == static_cast<int>(i));
    }
}

void MainWindow::setMainEnabled(bool enabled) { setEnabled(enabled); }

// ---- app::UiPort -----------------------------------------------------------------------------

app::Answer MainWindow::ask(const std::string& text, const std::string& caption, app::Icon icon,
                            app::Buttons buttons) {
    QMessageBox box(this);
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

app::Answer MainWindow::messageDialog(int tag) {
    MsgBoxView view(ctx_, tag, this);
    const int result = view.exec();
    // Its Update button may have stored a new policy and written the
    // settings: show the outcome ("Ini:NG") and the build save mode.
    status_[0]->setText(fromCp(ctx_.mainStatus0));
    const char* jobNames[3] = {"mmBuildOverWrite", "mmBuildConfirm", "mmBuildHistory"};
    for (int m = 0; m < 3; ++m) {
        if (QAction* a = action(QString::fromLatin1(jobNames[m])))
            a->setChecked(ctx_.settings.buildSavePolicy == m);
    }
    files_->refreshBuildMode();
    status_[2]->setText(fromCp(files_->buildModeText));
    return result == 1 ? app::Answer::Ok : app::Answer::Cancel;
}

void MainWindow::dispatch() { QCoreApplication::processEvents(); }

}  // namespace flowtile::ui
