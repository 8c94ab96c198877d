/*
 * A dialog that shows the sensor monitor model and sends the user's actions to it. The constructor
 * builds every widget and connects each one to a model call. The model answers through the view
 * calls: readingsChanged and logAppended only start single-shot timers, so bursts of updates are
 * merged into one refresh() or flushLog(). run() wraps the modal exec() between the model's
 * onActivate() and onClose(). The window's height follows how many connectors are present and
 * whether the log panel is shown.
 */
#include "ui/tools/monitor_window.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QStatusBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/common/glyphs.h"
#include "ui/common/qt_text.h"
#include "ui/common/widget_parts.h"
#include "ui/tools/compass_window.h"
#include "ui/tools/pixy_window.h"

namespace flowtile::ui {

namespace {

// Name field backgrounds; refresh() picks the output colour when the connector's nameColour is
// Output and the input colour otherwise.
constexpr const char* kInputColour = "#a6caf0";   // sky blue
constexpr const char* kOutputColour = "#c0dcc0";  // money green

// Zero-padded two-digit number for object names, e.g. 3 gives "03", so connector 3 gets "pnlCN03"
// and "edtCN03".
QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// Any caption colour other than blue, red or green uses the palette's text colour, so the title
// follows the current theme.
const char* captionColour(tools::CaptionColour c) {
    switch (c) {
        case tools::CaptionColour::Blue:
            return "#0000ff";
        case tools::CaptionColour::Red:
            return "#ff0000";
        case tools::CaptionColour::Green:
            return "#008000";
        default:
            return "palette(window-text)";
    }
}

// An empty result means the button has no picture; refresh() then writes "OUT" on it.
QString outputGlyph(tools::OutputImage image) {
    switch (image) {
        case tools::OutputImage::OutputCommand:
            return QStringLiteral("out");
        case tools::OutputImage::RedLedOff:
            return QStringLiteral("rledoff");
        case tools::OutputImage::RedLedOn:
            return QStringLiteral("rledon");
        default:
            return {};
    }
}

// Style sheets are parsed on every change: apply one only when it differs.
void setStyleOnce(QWidget* w, const QString& style) {
    // The last sheet applied is kept in a dynamic property, so refresh() can call this on every
    // pass at the cost of a string compare.
    if (w->property("appliedStyle").toString() == style) return;
    w->setProperty("appliedStyle", style);
    w->setStyleSheet(style);
}

// Only the three green LEDs use the green glyphs; all others use the red ones.
bool greenLed(tools::Led led) {
    return led == tools::Led::Green || led == tools::Led::Green2 || led == tools::Led::Green3;
}

}  // namespace

SensorMonitorWindow::SensorMonitorWindow(context::AppContext& ctx, serial::Link& link,
                                         tools::Board board, QWidget* parent)
    : QDialog(parent), ctx_(ctx), link_(link), model_(ctx, link, board) {
    // The object name depends on the board, giving the Arm window a name of its own.
    setObjectName(board == tools::Board::Arm ? "frmMoniA" : "frmMoni");
    // The model calls back into this window from now on; the destructor clears it again so no call
    // reaches a destroyed window.
    model_.setView(this);
    // The chime is loaded once from the program folder; playChime() only replays it.
    chime_.setSource(QUrl::fromLocalFile(fromPath(ctx_.programFolder + "chimes.wav")));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // The title panel: the prompt and the board chooser; a double-click shows the log.
    pnlTop_ = named(new QFrame(this), "pnlTop");
    pnlTop_->setFrameShape(QFrame::StyledPanel);
    pnlTop_->setStyleSheet(QStringLiteral("QFrame#pnlTop { background: #fff8dc; }"));
    auto* top = new QHBoxLayout(pnlTop_);
    top->setContentsMargins(10, 6, 10, 6);
    lblTop_ = named(new QLabel(pnlTop_), "lblTop");
    lblTop_->setStyleSheet(QStringLiteral("font-weight: bold; color: #0b3fd0;"));
    cmbID_ = named(new QComboBox(pnlTop_), "cmbID");
    cmbID_->addItem(QStringLiteral("Master"));
    // Index 0 is the master and 1 to 8 the sub boards; this index is sent to boardChosen() and
    // compared with boardChoice in refresh().
    for (int i = 1; i <= 8; ++i) cmbID_->addItem(QStringLiteral("Sub I/O[%1]").arg(i));
    top->addWidget(lblTop_, 1);
    top->addWidget(cmbID_);
    root->addWidget(pnlTop_);
    // The label sits on the panel, so both carry the filter and a double-click on either reaches
    // eventFilter().
    pnlTop_->installEventFilter(this);
    lblTop_->installEventFilter(this);

    pnlBase_ = named(new QWidget(this), "pnlBase");
    auto* base = new QVBoxLayout(pnlBase_);
    base->setContentsMargins(8, 6, 8, 6);
    base->setSpacing(6);
    // buildConnectors() appends its grid to pnlBase_'s vertical layout, so that layout has to
    // exist before this call.
    buildConnectors(pnlBase_);

    // Servos, LEDs and the buttons.
    auto* controls = new QHBoxLayout;
    controls->setSpacing(10);
    // Builds a labelled slider, hands it back through the reference and returns its host, so
    // refresh() can hide the label and slider together.
    auto servo = [&](const char* name, const char* text, QSlider*& slider) {
        auto* host = new QWidget(pnlBase_);
        auto* h = new QHBoxLayout(host);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(new QLabel(QString::fromLatin1(text), host));
        slider = named(new QSlider(Qt::Horizontal, host), QString::fromLatin1(name));
        slider->setRange(0, 100);
        slider->setMinimumWidth(110);
        h->addWidget(slider);
        controls->addWidget(host);
        return host;
    };
    pnlServo7_ = servo("tBarCN7", "CN7", tBarCN7_);
    pnlServo8_ = servo("tBarCN8", "CN8", tBarCN8_);
    auto* ledBox = new QHBoxLayout;
    ledBox->setSpacing(4);
    struct LedSpec {
        tools::Led led;
        const char* name;
        const char* label;
        const char* labelName;
    };
    // Each LED's button, caption and object names; the loop files each button in leds_ under its
    // enum value.
    const LedSpec ledSpecs[] = {{tools::Led::Green, "btnGrn", "GRN", "lblGrn"},
                                {tools::Led::Red1, "btnRed1", "RED1", "lblRed1"},
                                {tools::Led::Green2, "btnGrn2", "GRN2", "lblGrn2"},
                                {tools::Led::Green3, "btnGrn3", "GRN3", "lblGrn3"},
                                {tools::Led::Red2, "btnRed2", "RED2", "lblRed2"}};
    for (const LedSpec& s : ledSpecs) {
        auto* host = new QWidget(pnlBase_);
        auto* v = new QVBoxLayout(host);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        auto* b = named(new QToolButton(host), QString::fromLatin1(s.name));
        b->setIconSize(QSize(36, 24));
        b->setAutoRaise(true);
        auto* l =
            named(new QLabel(QString::fromLatin1(s.label), host), QString::fromLatin1(s.labelName));
        l->setAlignment(Qt::AlignCenter);
        v->addWidget(b, 0, Qt::AlignHCenter);
        v->addWidget(l);
        ledBox->addWidget(host);
        // leds_ is indexed by the Led value, and refresh() reads it the same way for every index
        // below kLedCount.
        leds_[static_cast<std::size_t>(s.led)] = b;
        // The lambda captures a copy of the LED, so each button reports its own LED.
        const tools::Led led = s.led;
        connect(b, &QToolButton::clicked, this, [this, led] { model_.ledClicked(led); });
        if (s.led == tools::Led::Green2) lblGrn2_ = l;
        if (s.led == tools::Led::Green3) lblGrn3_ = l;
        // The Red2 host is named and kept so that refresh() can hide it; it does so on every pass.
        if (s.led == tools::Led::Red2) {
            host->setObjectName(QStringLiteral("pnlRed2"));
            pnlRed2_ = host;
        }
    }
    controls->addLayout(ledBox);
    controls->addStretch(1);
    btnMoniStart_ = named(new QPushButton(pnlBase_), "btnMoniStart");
    btnMoniStart_->setMinimumWidth(130);
    btnDir_ = named(new QPushButton(pnlBase_), "btnDir");
    btnPixy_ = named(new QPushButton(pnlBase_), "btnPixy");
    btnClose_ = named(new QPushButton(pnlBase_), "btnClose");
    for (QPushButton* b : {btnMoniStart_, btnDir_, btnPixy_, btnClose_}) {
        // With no auto-default buttons, pressing Enter in the command line does not click a
        // button. It only raises returnPressed.
        b->setAutoDefault(false);
        controls->addWidget(b);
    }
    base->addLayout(controls);
    root->addWidget(pnlBase_);

    // The log with its command line; hidden until the title panel is double-clicked.
    pnlLog_ = named(new QWidget(this), "pnlLog");
    auto* log = new QVBoxLayout(pnlLog_);
    log->setContentsMargins(8, 0, 8, 4);
    auto* cmd = new QHBoxLayout;
    btnSend_ = named(new QPushButton(QStringLiteral("Send"), pnlLog_), "btnSend");
    edtCmd_ = named(new QLineEdit(pnlLog_), "edtCmd");
    btnClear_ = named(new QPushButton(QStringLiteral("Log Clear"), pnlLog_), "btnClear");
    btnSaveLog_ = named(new QPushButton(QStringLiteral("Log Save..."), pnlLog_), "btnSaveLog");
    for (QPushButton* b : {btnSend_, btnClear_, btnSaveLog_}) b->setAutoDefault(false);
    cmd->addWidget(btnSend_);
    cmd->addWidget(edtCmd_, 1);
    cmd->addWidget(btnClear_);
    cmd->addWidget(btnSaveLog_);
    log->addLayout(cmd);
    memoMonitor_ = named(new QPlainTextEdit(pnlLog_), "memoMonitor");
    memoMonitor_->setReadOnly(true);
    memoMonitor_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memoMonitor_->setFont(QFont(QStringLiteral("Monospace"), 9));
    // The widget keeps at most kMonitorLogShownLines blocks and drops the oldest ones.
    memoMonitor_->setMaximumBlockCount(kMonitorLogShownLines);
    memoMonitor_->setUndoRedoEnabled(false);
    log->addWidget(memoMonitor_, 1);
    root->addWidget(pnlLog_, 1);

    const StatusPanels panels = makeStatusPanels(this, false, 120);
    sBar_ = panels.bar;
    sBar0_ = panels.panel0;
    sBar1_ = panels.panel1;
    root->addWidget(sBar_);

    connect(btnMoniStart_, &QPushButton::clicked, this, [this] { model_.startClicked(); });
    connect(btnDir_, &QPushButton::clicked, this, [this] { model_.dirClicked(); });
    connect(btnPixy_, &QPushButton::clicked, this, [this] { model_.pixyClicked(); });
    connect(btnClose_, &QPushButton::clicked, this, [this] { model_.closeClicked(); });
    // Typed text is not passed on while editing, so Send first copies the edit's text into the
    // model.
    connect(btnSend_, &QPushButton::clicked, this, [this] {
        model_.commandText = toCp(edtCmd_->text());
        model_.sendClicked();
    });
    connect(btnClear_, &QPushButton::clicked, this, [this] { model_.clearClicked(); });
    connect(btnSaveLog_, &QPushButton::clicked, this, &SensorMonitorWindow::saveLogClicked);
    connect(edtCmd_, &QLineEdit::returnPressed, this, [this] { model_.commandEnter(); });
    connect(tBarCN7_, &QSlider::valueChanged, this, [this](int v) { model_.servoChanged(7, v); });
    connect(tBarCN8_, &QSlider::valueChanged, this, [this](int v) { model_.servoChanged(8, v); });
    // activated is emitted only for the user's choice. The setCurrentIndex() call in refresh()
    // therefore does not echo back into boardChosen().
    connect(cmbID_, &QComboBox::activated, this, [this](int index) { model_.boardChosen(index); });

    // A single-shot 50 ms timer: the first readingsChanged starts it and later ones in the same
    // window are merged into one refresh().
    readingsTimer_.setSingleShot(true);
    readingsTimer_.setInterval(50);
    connect(&readingsTimer_, &QTimer::timeout, this, [this] { refresh(); });
    // Log lines are collected in pendingLog_ and written at most once per 100 ms timer run.
    logTimer_.setSingleShot(true);
    logTimer_.setInterval(100);
    connect(&logTimer_, &QTimer::timeout, this, [this] { flushLog(); });
}

SensorMonitorWindow::~SensorMonitorWindow() { model_.setView(nullptr); }

// Creates windowConnectors() group boxes in a five-column grid: index i goes to row i/5, column
// i%5, so index 7 is row 1, column 2, named "pnlCN08".
void SensorMonitorWindow::buildConnectors(QWidget* host) {
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    const int count = model_.windowConnectors();
    for (int i = 0; i < count; ++i) {
        const QString n = two(i + 1);
        Connector& c = cn_[static_cast<std::size_t>(i)];
        c.box = named(new QGroupBox(host), "pnlCN" + n);
        auto* v = new QVBoxLayout(c.box);
        v->setContentsMargins(6, 4, 6, 6);
        v->setSpacing(3);
        c.name = named(new QLineEdit(c.box), "edtCN" + n);
        c.name->setMaxLength(32);
        v->addWidget(c.name);
        auto* row = new QHBoxLayout;
        row->setSpacing(4);
        c.raw = named(new QLabel(c.box), "pnlCN" + n + "bin");
        c.raw->setFrameShape(QFrame::Panel);
        c.raw->setFrameShadow(QFrame::Sunken);
        c.raw->setFixedWidth(44);
        c.raw->setAlignment(Qt::AlignCenter);
        c.raw->setFont(QFont(QStringLiteral("Monospace"), 9));
        c.value = named(new QLabel(c.box), "pnlCN" + n + "Percent");
        c.value->setMinimumWidth(48);
        c.value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        c.value->setStyleSheet(QStringLiteral("font-weight: bold;"));
        c.button = named(new QToolButton(c.box), "btnCN" + n);
        c.button->setIconSize(QSize(36, 24));
        c.button->setFixedSize(42, 28);
        row->addWidget(c.button);
        row->addWidget(c.raw);
        row->addWidget(c.value, 1);
        v->addLayout(row);
        c.bar = named(new QProgressBar(c.box), "prgBarCN" + n);
        c.bar->setRange(0, 100);
        c.bar->setTextVisible(false);
        c.bar->setFixedHeight(10);
        v->addWidget(c.bar);
        grid->addWidget(c.box, i / 5, i % 5);
        connect(c.button, &QToolButton::clicked, this, [this, i] { model_.outputClicked(i); });
        // textEdited fires only for user edits, so refresh() setting the text does not write back
        // into the model.
        connect(c.name, &QLineEdit::textEdited, this, [this, i](const QString& t) {
            model_.connectors[static_cast<std::size_t>(i)].name = toCp(t);
        });
    }
    // Assumes the host already has a QVBoxLayout, as pnlBase_ has from the constructor.
    static_cast<QVBoxLayout*>(host->layout())->addLayout(grid);
}

int SensorMonitorWindow::run() {
    model_.onActivate();
    const int result = exec();
    model_.onClose();
    return result;
}

// The timer is not restarted while it runs, so a steady stream of changes still redraws every 50
// ms instead of waiting for a pause.
void SensorMonitorWindow::readingsChanged() {
    if (!readingsTimer_.isActive()) readingsTimer_.start();
}

void SensorMonitorWindow::refresh() {
    // Stopping the timer cancels a pending redraw when refresh() is called directly.
    readingsTimer_.stop();
    const tools::SensorMonitor& m = model_;
    // Counts the present connectors among those shown; the end of refresh() compares this count
    // with the last one to decide whether to resize.
    const int present = static_cast<int>(
        std::count_if(m.connectors.begin(), m.connectors.begin() + m.windowConnectors(),
                      [](const tools::ConnectorView& c) { return c.present; }));
    setWindowTitle(fromCp(m.caption));
    lblTop_->setText(fromCp(m.titleText));
    // The index is set only when it differs, so the widget is not touched on every pass.
    if (cmbID_->currentIndex() != m.boardChoice) cmbID_->setCurrentIndex(m.boardChoice);
    cmbID_->setVisible(m.boardChoiceVisible);
    for (int i = 0; i < m.windowConnectors(); ++i) {
        const tools::ConnectorView& v = m.connectors[static_cast<std::size_t>(i)];
        Connector& c = cn_[static_cast<std::size_t>(i)];
        c.box->setVisible(v.present);
        c.box->setTitle(fromCp(v.caption));
        setStyleOnce(c.box, QStringLiteral("QGroupBox { font-weight: bold; }"
                                           " QGroupBox::title { color: %1; }")
                                .arg(QLatin1String(captionColour(v.captionColour))));
        c.raw->setText(fromCp(v.raw));
        c.value->setText(fromCp(v.value));
        c.bar->setVisible(v.barVisible);
        // The model's bar value is clamped to the 0 to 100 range of the progress bar.
        c.bar->setValue(std::clamp(v.bar, 0, 100));
        c.button->setVisible(v.buttonVisible);
        const QString glyph = outputGlyph(v.buttonImage);
        // The property is invalid on the first pass, so even an empty glyph is applied once and
        // the button gets its "OUT" text.
        const QVariant drawn = c.button->property("glyph");
        if (!drawn.isValid() || drawn.toString() != glyph) {
            c.button->setProperty("glyph", glyph);
            c.button->setIcon(glyph.isEmpty() ? QIcon() : glyphIcon(glyph, QSize(36, 24)));
            // Without a picture the button still says what it does.
            c.button->setText(glyph.isEmpty() ? QStringLiteral("OUT") : QString());
        }
        const QString name = fromCp(v.name);
        if (c.name->text() != name) c.name->setText(name);
        setStyleOnce(c.name, QStringLiteral("QLineEdit { background: %1; }")
                                 .arg(QLatin1String(v.nameColour == tools::NameColour::Output
                                                        ? kOutputColour
                                                        : kInputColour)));
    }
    pnlServo7_->setVisible(m.servo7Visible);
    pnlServo8_->setVisible(m.servo8Visible);
    // Icons are rebuilt only when a LED's glyph name changes. The glyph is never empty, so the
    // first pass always sets every icon.
    for (int l = 0; l < tools::kLedCount; ++l) {
        const auto led = static_cast<tools::Led>(l);
        const bool on = m.ledOn[static_cast<std::size_t>(l)];
        const QString glyph =
            greenLed(led) ? (on ? "gledon" : "gledoff") : (on ? "rledon" : "rledoff");
        QToolButton* b = leds_[static_cast<std::size_t>(l)];
        if (b->property("glyph").toString() != glyph) {
            b->setProperty("glyph", glyph);
            b->setIcon(glyphIcon(glyph, QSize(36, 24)));
        }
    }
    const bool arm = m.arm();
    // Green2 and Green3 are shown only on the Arm board, and only when the model also marks them
    // visible.
    leds_[static_cast<std::size_t>(tools::Led::Green2)]->parentWidget()->setVisible(
        arm && m.green2Visible);
    leds_[static_cast<std::size_t>(tools::Led::Green3)]->parentWidget()->setVisible(
        arm && m.green3Visible);
    pnlRed2_->setVisible(false);
    btnMoniStart_->setText(fromCp(m.startCaption));
    btnDir_->setText(fromCp(m.dirCaption));
    btnDir_->setEnabled(m.dirEnabled);
    btnPixy_->setText(fromCp(m.pixyCaption));
    btnPixy_->setEnabled(m.pixyEnabled);
    btnClose_->setText(fromCp(m.closeCaption));
    sBar0_->setText(fromCp(m.status0));
    sBar1_->setText(fromCp(m.status1));
    // The edit is cleared when the model's command text is empty and the log panel is hidden.
    if (m.commandText.empty() && !pnlLog_->isVisible()) edtCmd_->clear();
    // Fewer connectors: the window closes up around them.
    if (present != shownConnectors_) {
        shownConnectors_ = present;
        applyHeight();
    }
}

// Drops lines still waiting for the timer as well as those already shown, so a late flush cannot
// bring back cleared text.
void SensorMonitorWindow::logCleared() {
    pendingLog_.clear();
    logTimer_.stop();
    memoMonitor_->clear();
}

// pendingLog_ never holds more than kMonitorLogShownLines entries. When an append passes the cap,
// the oldest surplus entries are erased, because the widget would drop them anyway.
void SensorMonitorWindow::logAppended(const std::string& text) {
    // A hidden log is filled from the model when it is shown.
    if (!model_.logShown) return;
    pendingLog_.append(fromCp(text));
    if (pendingLog_.size() > kMonitorLogShownLines)
        pendingLog_.erase(pendingLog_.begin(),
                          pendingLog_.begin() + (pendingLog_.size() - kMonitorLogShownLines));
    if (!logTimer_.isActive()) logTimer_.start();
}

// All pending lines go in with one append. Scroll positions are read before the append, because
// adding text moves the vertical maximum.
void SensorMonitorWindow::flushLog() {
    logTimer_.stop();
    if (pendingLog_.isEmpty()) return;
    QScrollBar* down = memoMonitor_->verticalScrollBar();
    const bool atEnd = down->value() >= down->maximum();
    QScrollBar* across = memoMonitor_->horizontalScrollBar();
    const int left = across->value();
    memoMonitor_->appendPlainText(pendingLog_.join(QLatin1Char('\n')));
    pendingLog_.clear();
    // The log follows new lines unless the user scrolled up to read; it
    // stays where the user scrolled it sideways.
    if (atEnd) down->setValue(down->maximum());
    across->setValue(left);
}

void SensorMonitorWindow::fillLogFromModel() {
    pendingLog_.clear();
    logTimer_.stop();
    const std::vector<std::string>& lines = model_.logLines();
    const std::size_t first = lines.size() > static_cast<std::size_t>(kMonitorLogShownLines)
                                  ? lines.size() - static_cast<std::size_t>(kMonitorLogShownLines)
                                  : 0;
    QStringList shown;
    for (std::size_t i = first; i < lines.size(); ++i) shown.append(fromCp(lines[i]));
    memoMonitor_->setPlainText(shown.join(QLatin1Char('\n')));
    memoMonitor_->verticalScrollBar()->setValue(memoMonitor_->verticalScrollBar()->maximum());
    // A log opens at the start of its lines, where "CN1=" stands.
    memoMonitor_->horizontalScrollBar()->setValue(0);
}
void SensorMonitorWindow::playChime() { chime_.play(); }
void SensorMonitorWindow::focusClose() { btnClose_->setFocus(); }
void SensorMonitorWindow::focusSend() { btnSend_->setFocus(); }
// Ends exec() with Accepted; run() then returns that result after the model's onClose().
void SensorMonitorWindow::closeWindow() { done(QDialog::Accepted); }

// A nested modal window on the stack; it is destroyed when its run() returns.
void SensorMonitorWindow::showCompass(const std::string& caption) {
    CompassWindow window(ctx_, link_, this);
    window.setWindowTitle(fromCp(caption));
    window.run();
}

void SensorMonitorWindow::showPixy() {
    PixyWindow window(ctx_, link_, this);
    window.setWindowTitle(QStringLiteral("Pixy Monitor"));
    window.run();
}

// Sizes the window to its content: the title panel, the connector panel and the status bar, plus
// the log panel when it is shown.
void SensorMonitorWindow::applyHeight() {
    // Connectors shown or hidden since the last layout count at once.
    pnlBase_->layout()->invalidate();
    pnlBase_->layout()->activate();
    const int compact =
        pnlTop_->sizeHint().height() + pnlBase_->sizeHint().height() + sBar_->sizeHint().height();
    // Without the log the height is fixed: minimum and maximum both equal the compact height.
    if (!model_.logShown) {
        pnlLog_->setVisible(false);
        setMinimumHeight(compact);
        setMaximumHeight(compact);
        resize(width(), compact);
    } else {
        pnlLog_->setVisible(true);
        // With the log, the window starts 300 pixels taller. On the Arm board, when the screen
        // offers at most 768 pixels after removing the frame's height twice, it takes all of that
        // height and moves to the top.
        int h = compact + 300;
        bool toTop = false;
        if (QScreen* s = screen(); s && model_.arm()) {
            // The height of the window frame, such as the title bar: the outer frame height minus
            // the client height.
            const int frame = frameGeometry().height() - geometry().height();
            const int room = s->availableGeometry().height() - 2 * std::max(frame, 0);
            if (room <= 768) {
                h = room;
                toTop = true;
            }
        }
        // The log panel keeps at least 120 pixels, and the user may enlarge the window freely.
        setMinimumHeight(compact + 120);
        setMaximumHeight(QWIDGETSIZE_MAX);
        resize(width(), h);
        if (toTop && screen()) move(x(), screen()->availableGeometry().top());
    }
    // A visible window is centred on its screen, but never placed above the top of the available
    // area, so its title bar stays reachable.
    if (QScreen* s = screen(); s && isVisible()) {
        const QRect area = s->availableGeometry();
        QRect r = frameGeometry();
        r.moveCenter(area.center());
        if (r.top() < area.top()) r.moveTop(area.top());
        move(r.topLeft());
    }
}

// Called when the log is shown or hidden. Showing loads the model's lines, hiding clears the
// widget, and the height is adjusted in both cases.
void SensorMonitorWindow::logToggled(bool shown) {
    if (shown) {
        fillLogFromModel();
    } else {
        logCleared();
    }
    applyHeight();
    // Set again after applyHeight(), since showing and resizing the panel lays its scroll bars out
    // again.
    if (shown) memoMonitor_->horizontalScrollBar()->setValue(0);
}

// Suggests monitor-log.txt in the user folder. An empty path means the dialog was cancelled; a
// failed save shows the path and the reason given by the model.
void SensorMonitorWindow::saveLogClicked() {
    const QString path =
        QFileDialog::getSaveFileName(this, QString(), fromPath(ctx_.userFolder + "monitor-log.txt"),
                                     QStringLiteral("Text (*.txt);;All Files (*)"));
    if (path.isEmpty()) return;
    if (const support::Status saved = model_.saveLog(toPath(path)); !saved) {
        QMessageBox::warning(
            this, QStringLiteral("Error"),
            path + QStringLiteral("\n") + QString::fromLocal8Bit(saved.failure().reason.c_str()));
    }
}

// A double-click on the title panel or its label goes to the model and is consumed here; every
// other event takes the normal route.
bool SensorMonitorWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick &&
        (watched == pnlTop_ || watched == lblTop_)) {
        model_.titleDoubleClicked();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace flowtile::ui
