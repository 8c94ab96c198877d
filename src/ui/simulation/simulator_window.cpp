/*
 * Runs a compiled program in a simulated world and shows the run as it goes. The window keeps a
 * world and, once setBuild has given it a build, a SimulationRunner made from the build's config
 * plus that world. A 16 ms frame timer, and each state change the runner reports, call refresh,
 * which takes one snapshot and updates the world view, the status line, the side panels, the
 * editor's row marks and the message line from it. Any new runner gets the window's speed, every
 * breakpoint, the connector overrides still ticked and any loaded recording. Between runs,
 * generation_, holds_, lastCounts_ and heat_ carry state from one frame to the next.
 */
#include "ui/simulation/simulator_window.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QMetaObject>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QTextLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/model/io_config.h"
#include "core/simulation/replay.h"
#include "core/simulation/session.h"
#include "core/simulation/world_file.h"
#include "core/support/text_file.h"
#include "core/tools/graph_files.h"
#include "ui/common/qt_text.h"
#include "ui/common/row_marks.h"
#include "ui/simulation/world_view.h"

namespace flowtile::ui {

using simulation::RunSnapshot;
using simulation::RunState;

namespace {
// Period of the frame timer that calls refresh, about 62 frames a second.
constexpr int kFrameMs = 16;
constexpr double kSlowSpeed = 2;  // up to this the running row is lit; faster, the heat trail
// A row's heat is multiplied by this each frame once its counter stops moving, and is zeroed below
// 0.02, so a row fades out in 20 frames (0.82^20 is about 0.019), roughly 320 ms.
constexpr float kHeatFade = 0.82f;
// The speed factors offered in the combo box; the closing 0 is listed as "Max". Index 3, the 1x
// entry, is the one selected at start.
const double kSpeeds[] = {0.1, 0.25, 0.5, 1, 2, 5, 10, 20, 50, 100, 0};
// Names and colours are indexed in parallel by LED number, so each array needs at least
// simulation::kLeds entries.
const char* const kLedNames[] = {"GRN", "RED1", "RED2", "RED3", "GRN2", "GRN3"};
const char* const kLedColours[] = {"#20c040", "#e02020", "#e02020",
                                   "#e02020", "#20c040", "#20c040"};
// Style sheets that showMessage picks by tone: Tone::Failure gets the bold red one, every other
// tone the blue one.
const char* const kInfoStyle = "color:#204080;";
const char* const kFailureStyle = "color:#b00000; font-weight:bold;";

// The message line: as high as two lines of text whatever it says, and no
// wider than the window gives it, so no message moves the field. A message
// that does not fit ends in "..." and the whole of it is the tooltip.
class MessageLine : public QLabel {
public:
    // Sets both the height reserved for the line and the most lines it draws.
    static constexpr int kLines = 2;

    explicit MessageLine(QWidget* parent) : QLabel(parent) {
        // An ignored horizontal policy keeps a long text from widening the layout; the fixed
        // vertical policy holds the height that reserve sets.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        reserve();
    }
    void say(const QString& text) {
        if (text == this->text()) return;  // the frame timer says the same again
        setText(text);
        // Whether the text is cut depends on the new text, so the tooltip is worked out again.
        updateTip();
        update();
    }

protected:
    void changeEvent(QEvent* event) override {
        QLabel::changeEvent(event);
        // A new font or style changes the line spacing, so the reserved height is recomputed.
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) reserve();
    }
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        // A new width can cut a text that fitted before, or let a cut one fit, so the tooltip
        // follows the width.
        updateTip();
    }
    // Draws the lines itself instead of letting QLabel paint, so the two-line cap and the "..."
    // apply; each line gets a band one lineSpacing high, starting at the top of the contents.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(palette().color(foregroundRole()));
        p.setFont(font());
        const QRect r = contentsRect();
        const int step = fontMetrics().lineSpacing();
        int y = r.top();
        for (const QString& line : shownLines(r.width(), nullptr)) {
            p.drawText(QRect(r.left(), y, r.width(), step), Qt::AlignLeft | Qt::AlignVCenter, line);
            y += step;
        }
    }

private:
    void reserve() {
        const QMargins m = contentsMargins();
        // The height is two line spacings plus the margins plus 2 px of slack; with a line spacing
        // of 17 and no margins it is 36 px.
        setFixedHeight(kLines * fontMetrics().lineSpacing() + m.top() + m.bottom() + 2);
    }
    void updateTip() {
        bool cut = false;
        shownLines(contentsRect().width(), &cut);
        // The tooltip carries the full text only while something is dropped or elided, and is
        // cleared otherwise.
        setToolTip(cut ? text() : QString());
    }
    // The text broken into the lines drawn: at most kLines, the last cut
    // short with "..." when more follows.
    QStringList shownLines(int width, bool* cut) const {
        // Trailing newlines are removed first so that "text\n" does not count as an empty last
        // line; an empty text or a zero width gives no lines.
        QStringList lines;
        const QFontMetrics fm(font());
        QString all = text();
        while (all.endsWith(QLatin1Char('\n'))) all.chop(1);
        if (all.isEmpty() || width <= 0) return lines;
        // Each newline-separated paragraph is wrapped by QTextLayout at the given width. A
        // paragraph that yields no line, such as an empty one between two newlines, still takes
        // one line.
        for (const QString& paragraph : all.split(QLatin1Char('\n'))) {
            QTextLayout layout(paragraph, font());
            layout.beginLayout();
            bool any = false;
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                lines << paragraph.mid(line.textStart(), line.textLength());
                any = true;
            }
            layout.endLayout();
            if (!any) lines << QString();
        }
        bool shortened = lines.size() > kLines;
        if (shortened) {
            QString rest = lines.mid(kLines - 1).join(QLatin1Char(' ')).simplified();
            lines = lines.mid(0, kLines - 1);
            lines << rest + QStringLiteral(" ...");  // "..." even where the rest would fit
        }
        // Each line is elided to the width, and any elision also counts as a cut for the tooltip.
        for (QString& line : lines) {
            const QString fitted = fm.elidedText(line, Qt::ElideRight, width);
            shortened = shortened || fitted != line;
            line = fitted;
        }
        // cut may be null, as it is when painting; only updateTip asks for it.
        if (cut) *cut = shortened;
        return lines;
    }
};
}  // namespace

// The window starts with the default world and no build, so there is no runner and refresh only
// clears the state label until setBuild is called.
SimulatorWindow::SimulatorWindow(int language, RowMarks* marks, QWidget* parent)
    : QWidget(parent, Qt::Window), language_(language), marks_(marks) {
    setObjectName(QStringLiteral("frmSimulator"));
    setWindowTitle(QStringLiteral("Flowtile Simulator"));
    world_ = simulation::defaultWorld();
    buildControls();
    frame_.setInterval(kFrameMs);
    connect(&frame_, &QTimer::timeout, this, &SimulatorWindow::refresh);
    // The frame timer runs from construction on, whether or not there is a run.
    frame_.start();
    if (marks_) {
        // A breakpoint toggled in the editor goes to the current runner at once; a runner made
        // later is given every breakpoint in startRunner.
        connect(marks_, &RowMarks::breakpointChanged, this, [this](int slot, int row, bool on) {
            if (runner_) runner_->setBreakpoint(slot, row, on);
        });
    }
    // Needs the buttons and actions that buildControls made.
    applyTexts();
    resize(1100, 720);
}

SimulatorWindow::~SimulatorWindow() {
    // The frame refresh stops first, then the run ends, then its marks in the editor are cleared.
    frame_.stop();
    runner_.reset();
    if (marks_) marks_->clearRun();
}

QString SimulatorWindow::t(const char* ja, const char* en) const {
    // Language 0 picks the first text, any other value the second; both are read as UTF-8.
    return QString::fromUtf8(language_ == 0 ? ja : en);
}

// A kind that no case covers gives an empty name.
QString SimulatorWindow::sensorName(simulation::SensorKind kind) const {
    using K = simulation::SensorKind;
    switch (kind) {
        case K::Floor:
            return t("床", "floor");
        case K::Distance:
            return t("距離", "distance");
        case K::Ping:
            return t("超音波", "ping");
        case K::Light:
            return t("光", "light");
        case K::Touch:
            return t("タッチ", "touch");
        case K::Direction:
            return t("方位", "direction");
        case K::Switch:
            return t("スイッチ", "switch");
        case K::Potentiometer:
            return t("ボリューム", "potentiometer");
    }
    return {};
}

QString SimulatorWindow::connectorName(int connector) const {
    // The build's own connector name is used only while a build is present and the connector is in
    // 1..kMaxConnectors; otherwise, for example, connector 3 is shown as "CN3".
    if (haveBuild_ && connector >= 1 && connector <= simulation::kMaxConnectors)
        return fromCp(build_.connectorNames[static_cast<size_t>(connector - 1)]);
    return QStringLiteral("CN%1").arg(connector);
}

QString SimulatorWindow::stateText(RunState state) const {
    switch (state) {
        case RunState::Ready:
            return t("実行前", "Ready");
        case RunState::Running:
            return t("実行中", "Running");
        case RunState::Paused:
            return t("一時停止中", "Paused");
        case RunState::Ended:
            return t("終了", "Ended");
    }
    return {};
}

void SimulatorWindow::showMessage(const QString& text, Tone tone) {
    const QString style = QString::fromLatin1(tone == Tone::Failure ? kFailureStyle : kInfoStyle);
    // The style sheet is set only when the tone changes, so the frame timer does not restyle the
    // line on every frame.
    if (message_->styleSheet() != style) message_->setStyleSheet(style);
    // message_ is created as a MessageLine in buildControls, which is what makes this cast hold.
    static_cast<MessageLine*>(message_)->say(text);
}

void SimulatorWindow::buildControls() {
    // Lays the window out from top to bottom: the tool bar, the status line, the message line,
    // then a splitter with the world view and the scrolled panels.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    auto* bar = new QHBoxLayout;
    outer->addLayout(bar);

    // Window-wide shortcuts work from any child widget of this window. Adding each action to the
    // window is what makes its key active.
    const auto makeAction = [this](const char* name, QKeySequence key, auto slot) {
        auto* a = new QAction(this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, slot);
        addAction(a);
        return a;
    };
    actRun_ = makeAction("actSimRun", QKeySequence(Qt::Key_F5), [this] {
        // Without a runner (no build yet, a build in progress or a failed build) the action does
        // nothing.
        if (!runner_) return;
        // After the end, Run starts the program again.
        if (runner_->snapshot().state == RunState::Ended) runner_->reset();
        // The chosen speed is applied again before every run.
        runner_->setSpeed(speed_);
        runner_->run();
    });
    actPause_ = makeAction("actSimPause", QKeySequence(Qt::Key_F6), [this] {
        if (runner_) runner_->pause();
    });
    actStepOver_ = makeAction("actSimStepOver", QKeySequence(Qt::Key_F10), [this] {
        if (runner_) runner_->stepOver();
    });
    actStep_ = makeAction("actSimStep", QKeySequence(Qt::Key_F11), [this] {
        if (runner_) runner_->step();
    });
    actReset_ = makeAction("actSimReset", QKeySequence(Qt::SHIFT | Qt::Key_F5), [this] {
        if (runner_) runner_->reset();
    });

    // Buttons only trigger their actions, so the keys and buttons share one path; refreshButtons
    // enables both sides together.
    const auto makeButton = [this, bar](const char* name, QAction* action) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setMinimumWidth(56);
        b->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);  // never cut its text
        connect(b, &QToolButton::clicked, action, &QAction::trigger);
        bar->addWidget(b);
        return b;
    };
    btnRun_ = makeButton("btnSimRun", actRun_);
    btnPause_ = makeButton("btnSimPause", actPause_);
    btnStep_ = makeButton("btnSimStep", actStep_);
    btnStepOver_ = makeButton("btnSimStepOver", actStepOver_);
    btnReset_ = makeButton("btnSimReset", actReset_);
    bar->addSpacing(12);
    lblSpeed_ = new QLabel(this);
    bar->addWidget(lblSpeed_);
    cmbSpeed_ = new QComboBox(this);
    cmbSpeed_->setObjectName(QStringLiteral("cmbSimSpeed"));
    for (double s : kSpeeds)
        cmbSpeed_->addItem(s > 0 ? QStringLiteral("%1x").arg(s) : QStringLiteral("Max"), s);
    cmbSpeed_->setCurrentIndex(3);
    // activated fires only on a user's choice, not on setCurrentIndex, so setSpeed selecting an
    // entry does not call itself again.
    connect(cmbSpeed_, &QComboBox::activated, this,
            [this](int i) { setSpeed(cmbSpeed_->itemData(i).toDouble()); });
    bar->addWidget(cmbSpeed_);
    bar->addStretch(1);
    chkCounters_ = new QCheckBox(this);
    chkCounters_->setObjectName(QStringLiteral("chkSimCounters"));
    // Only shows or hides the counters; refreshRows writes their texts only while they are shown.
    connect(chkCounters_, &QCheckBox::toggled, this, [this](bool on) {
        if (marks_) marks_->setCountersShown(on);
    });
    bar->addWidget(chkCounters_);
    btnWorld_ = new QToolButton(this);
    btnWorld_->setObjectName(QStringLiteral("btnSimWorld"));
    // The menu opens at once on a click and is rebuilt each time it is about to show, so the
    // sample list and the replay items are current.
    btnWorld_->setPopupMode(QToolButton::InstantPopup);
    worldMenu_ = new QMenu(btnWorld_);
    worldMenu_->setObjectName(QStringLiteral("mnuSimWorld"));
    btnWorld_->setMenu(worldMenu_);
    connect(worldMenu_, &QMenu::aboutToShow, this, &SimulatorWindow::refreshWorldMenu);
    bar->addWidget(btnWorld_);

    // The status line: the run's state, its time and pace, a replay's progress.
    auto* status = new QHBoxLayout;
    outer->addLayout(status);
    lblState_ = new QLabel(this);
    lblState_->setObjectName(QStringLiteral("lblSimState"));
    lblState_->setMinimumWidth(90);
    lblState_->setStyleSheet(QStringLiteral("font-weight:bold;"));
    status->addWidget(lblState_);
    lblTime_ = new QLabel(this);
    lblTime_->setObjectName(QStringLiteral("lblSimTime"));
    lblTime_->setMinimumWidth(110);
    status->addWidget(lblTime_);
    lblRate_ = new QLabel(this);
    lblRate_->setObjectName(QStringLiteral("lblSimRate"));
    lblRate_->setMinimumWidth(90);
    status->addWidget(lblRate_);
    // Hidden until a recording is loaded. The ignored width keeps a long file name from widening
    // the window.
    lblReplay_ = new QLabel(this);
    lblReplay_->setObjectName(QStringLiteral("lblSimReplay"));
    lblReplay_->setStyleSheet(QStringLiteral("color:#805000;"));
    lblReplay_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lblReplay_->hide();
    status->addWidget(lblReplay_, 10);
    status->addStretch(1);

    message_ = new MessageLine(this);
    message_->setObjectName(QStringLiteral("lblSimMessage"));
    outer->addWidget(message_);

    auto* split = new QSplitter(Qt::Horizontal, this);
    view_ = new WorldView(split);
    // Placing the robot only moves its start pose and resets the current run; no new runner is
    // made.
    connect(view_, &WorldView::robotPlaced, this, [this](const simulation::Pose& pose) {
        world_.robot.start = pose;
        if (runner_) runner_->reset(pose);
    });
    // An edit takes the view's world but keeps the start pose held in world_, then makes a new
    // runner, since the world is part of its config; without a build startRunner does nothing.
    connect(view_, &WorldView::worldEdited, this, [this] {
        const simulation::Pose start = world_.robot.start;
        world_ = view_->world();
        world_.robot.start = start;
        startRunner();
    });
    auto* scroll = new QScrollArea(split);
    scroll->setWidgetResizable(true);
    auto* panel = new QWidget(scroll);
    buildPanels(panel);
    scroll->setWidget(panel);
    split->addWidget(view_);
    split->addWidget(scroll);
    scroll->setMinimumWidth(380);
    // The world view takes three parts of any extra width, the panels one part.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    outer->addWidget(split, 1);
}

void SimulatorWindow::buildPanels(QWidget* host) {
    auto* col = new QVBoxLayout(host);
    // Each group box is recorded with its two titles so that applyTexts can retitle it when the
    // language changes.
    const auto group = [this, col](const char* name, const char* ja, const char* en) {
        auto* g = new QGroupBox(this);
        g->setObjectName(QString::fromLatin1(name));
        texts_.push_back({g, {ja, en}});
        col->addWidget(g);
        return g;
    };
    QGroupBox* cn = group("grpSimConnectors", "コネクタ", "Connectors");
    connectorBox_ = cn;
    // The grid starts empty; rebuildConnectorPanel fills it once a build gives it connectors.
    new QGridLayout(cn);

    QGroupBox* vars = group("grpSimVariables", "変数", "Variables");
    auto* vg = new QGridLayout(vars);
    const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Variables are named A, B and so on, four to a row; variable index 5 (F) goes to row 1,
    // column 1.
    for (int i = 0; i < simulation::kVars; ++i) {
        auto* l = new QLabel(vars);
        l->setObjectName(QStringLiteral("lblSimVar%1").arg(QChar('A' + i)));
        l->setFont(mono);
        vg->addWidget(l, i / 4, i % 4);
        vars_[static_cast<size_t>(i)] = l;
    }

    QGroupBox* leds = group("grpSimLeds", "LED", "LEDs");
    auto* lg = new QHBoxLayout(leds);
    // Each LED is a label named after it; refreshPanels colours it while the LED is on.
    for (int i = 0; i < simulation::kLeds; ++i) {
        auto* l = new QLabel(QString::fromLatin1(kLedNames[i]), leds);
        l->setAlignment(Qt::AlignCenter);
        l->setMinimumWidth(36);
        lg->addWidget(l);
        leds_[static_cast<size_t>(i)] = l;
    }

    QGroupBox* lcd = group("grpSimLcd", "LCD", "LCD");
    auto* dl = new QVBoxLayout(lcd);
    lcd_ = new QLabel(lcd);
    lcd_->setObjectName(QStringLiteral("lblSimLcd"));
    lcd_->setFont(mono);
    lcd_->setStyleSheet(QStringLiteral(
        "background:#9fc36a; color:#10200a; padding:4px; border:2px solid #4a5d32;"));
    dl->addWidget(lcd_);

    QGroupBox* drive = group("grpSimDrive", "モーター・サーボ", "Motors and servos");
    auto* ml = new QVBoxLayout(drive);
    motors_ = new QLabel(drive);
    motors_->setObjectName(QStringLiteral("lblSimMotors"));
    motors_->setFont(mono);
    servos_ = new QLabel(drive);
    servos_->setObjectName(QStringLiteral("lblSimServos"));
    servos_->setFont(mono);
    servos_->setWordWrap(true);
    ml->addWidget(motors_);
    ml->addWidget(servos_);

    QGroupBox* serial = group("grpSimSerial", "シリアル出力", "Serial output");
    auto* sl = new QVBoxLayout(serial);
    serial_ = new QPlainTextEdit(serial);
    serial_->setObjectName(QStringLiteral("txtSimSerial"));
    serial_->setReadOnly(true);
    serial_->setFont(mono);
    serial_->setMaximumHeight(110);
    serial_->setPlaceholderText(t("printf などで送った文字", "What the program sends (printf)"));
    sl->addWidget(serial_);
    col->addStretch(1);
}

// Deletes the previous rows' widgets, which also takes them out of the grid, then adds one row per
// connector from 1 to connectorCount. Output and servo rows have no slider or hold box, and
// deleting their null pointers is harmless. Without a build the panel stays empty.
void SimulatorWindow::rebuildConnectorPanel() {
    auto* grid = static_cast<QGridLayout*>(connectorBox_->layout());
    for (auto& r : connectors_) {
        delete r.name;
        delete r.value;
        delete r.slider;
        delete r.hold;
    }
    connectors_.clear();
    if (!haveBuild_) return;
    const auto& c = build_.config;
    // The top of an ordinary input's slider range; a ping connector's slider runs to 3000 instead.
    const int full = model::analogFullScale(c.arm);
    for (int cn = 1; cn <= c.connectorCount; ++cn) {
        const int role = c.roles[static_cast<size_t>(cn - 1)];
        // The program's own name for the connector, what is on it beside.
        QString kind;
        // The last sensor placed on the connector names its kind. An output or servo role
        // overrides that, and a ping role names it only when no sensor already did.
        for (const auto& s : world_.robot.sensors)
            if (s.connector == cn) kind = sensorName(s.kind);
        if (role == model::RoleOutput) kind = t("出力", "output");
        if (role == model::RoleServo) kind = t("サーボ", "servo");
        if (role == model::RolePing && kind.isEmpty())
            kind = sensorName(simulation::SensorKind::Ping);
        ConnectorRow r;
        r.connector = cn;
        const QString name = connectorName(cn);
        // Reads, for example, "name (floor)"; the tooltip always gives the CN number.
        r.name = new QLabel(kind.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, kind),
                            connectorBox_);
        r.name->setObjectName(QStringLiteral("lblSimCnName%1").arg(cn));
        r.name->setToolTip(QStringLiteral("CN%1").arg(cn));
        r.value = new QLabel(connectorBox_);
        r.value->setObjectName(QStringLiteral("lblSimCn%1").arg(cn));
        r.value->setMinimumWidth(40);
        r.value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Only input connectors get a slider and a hold box, so only they can be overridden.
        const bool input = role != model::RoleOutput && role != model::RoleServo;
        if (input) {
            r.slider = new QSlider(Qt::Horizontal, connectorBox_);
            r.slider->setObjectName(QStringLiteral("sldSimCn%1").arg(cn));
            r.slider->setRange(0, role == model::RolePing ? 3000 : full);
            r.slider->setMinimumWidth(90);
            r.hold = new QCheckBox(connectorBox_);
            r.hold->setObjectName(QStringLiteral("chkSimCn%1").arg(cn));
            r.hold->setToolTip(t("チェック中はスライダーの値を読みます",
                                 "While ticked the program reads the slider's value"));
            QSlider* slider = r.slider;
            QCheckBox* hold = r.hold;
            // Moving the slider ticks the hold box with its signals blocked, so the toggled
            // handler sends no second override; the slider's value then overrides the connector.
            connect(slider, &QSlider::valueChanged, this, [this, cn, hold](int v) {
                if (!hold->isChecked()) {
                    const QSignalBlocker block(hold);
                    hold->setChecked(true);
                }
                if (runner_) runner_->setOverride(cn, v);
            });
            // Ticking the box overrides the connector with the slider's current value. Unticking
            // sends nullopt, so the program reads the simulated value again.
            connect(hold, &QCheckBox::toggled, this, [this, cn, slider](bool on) {
                if (runner_)
                    runner_->setOverride(cn,
                                         on ? std::optional<int>(slider->value()) : std::nullopt);
            });
        }
        // The row is the count of rows added so far, so rows stay dense even when connectors are
        // skipped.
        const int row = static_cast<int>(connectors_.size());
        grid->addWidget(r.name, row, 0);
        grid->addWidget(r.value, row, 1);
        if (r.slider) grid->addWidget(r.slider, row, 2);
        if (r.hold) grid->addWidget(r.hold, row, 3);
        connectors_.push_back(r);
    }
}

void SimulatorWindow::applyTexts() {
    // A button is at least 56 px wide, or its text's advance plus 20 px if that is wider. Its
    // tooltip adds the action's key in native form, for example "Run (F5)".
    const auto label = [this](QToolButton* b, QAction* a, const char* ja, const char* en) {
        b->setText(t(ja, en));
        // Wide enough for the text in either language's font.
        b->setMinimumWidth(std::max(56, b->fontMetrics().horizontalAdvance(b->text()) + 20));
        b->setToolTip(t(ja, en) + QStringLiteral(" (") +
                      a->shortcut().toString(QKeySequence::NativeText) + QLatin1Char(')'));
    };
    label(btnRun_, actRun_, "実行", "Run");
    label(btnPause_, actPause_, "一時停止", "Pause");
    label(btnStep_, actStep_, "1行実行", "Step");
    label(btnStepOver_, actStepOver_, "関数ごと実行", "Step over");
    label(btnReset_, actReset_, "リセット", "Reset");
    lblSpeed_->setText(t("速さ", "Speed"));
    chkCounters_->setText(t("行カウンタ", "Row counters"));
    btnWorld_->setText(t("ワールド", "World"));
    // Only the group boxes recorded by buildPanels are retitled here.
    for (auto& [w, text] : texts_) {
        if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(t(text.first, text.second));
    }
    const QString tip = t("ロボットをドラッグ: スタート位置 (右ボタン: 向き)。ホイール: 拡大縮小。",
                          "Drag the robot: its start (right button: its heading). Wheel: zoom.");
    view_->setToolTip(tip);
}

void SimulatorWindow::setLanguage(int language) {
    language_ = language;
    applyTexts();
    // The connector rows build their kind texts and tooltips in the current language, so they are
    // made again.
    rebuildConnectorPanel();
}

void SimulatorWindow::setSamplesFolder(const QString& folder) { samplesFolder_ = folder; }

void SimulatorWindow::setWorld(const simulation::World& world, const QString& file) {
    world_ = world;
    worldFile_ = file;
    // The connector rows show which sensor sits on each connector, and that comes from the world.
    rebuildConnectorPanel();  // the sensors' kinds
    view_->setWorld(world_);
    // Fits the new world into the view and drops the old run's path.
    view_->fit();
    view_->setPath({});
    if (haveBuild_) startRunner();
}

void SimulatorWindow::setBuild(SimulationBuild build) {
    // The path of the run before the edit stays as a faint ghost.
    if (haveBuild_ && view_->path().size() > 1) view_->setGhost(view_->path());
    build_ = std::move(build);
    haveBuild_ = true;
    buildFailure_.clear();
    std::array<QString, simulation::kMaxConnectors> names;
    // The view gets a name for each of the kMaxConnectors connectors: the build's own name, or
    // "CN<n>".
    for (int cn = 1; cn <= simulation::kMaxConnectors; ++cn)
        names[static_cast<size_t>(cn - 1)] = connectorName(cn);
    view_->setConnectorNames(names);
    // The panel is rebuilt before the runner starts, so the new runner reads the new, unticked
    // hold boxes and carries no earlier override.
    rebuildConnectorPanel();
    startRunner();
}

void SimulatorWindow::showBuilding() {
    // There is no runner while the build runs, so refreshButtons(Ended) disables every action.
    runner_.reset();
    showMessage(t("ビルド中...", "Building..."));
    refreshButtons(RunState::Ended);
}

void SimulatorWindow::showBuildFailure(const QString& text, int slot, int row) {
    runner_.reset();
    // Clearing haveBuild_ stops world edits and setWorld from starting a runner for the failed
    // build.
    haveBuild_ = false;
    buildFailure_ = text;
    showMessage(text, Tone::Failure);
    if (marks_) {
        // The run's marks are cleared and the row the failure names is lit.
        marks_->clearRun();
        marks_->setLit(slot, row);
    }
    refreshButtons(RunState::Ended);
}

// Makes a fresh runner from the build's config with the current world in place of the config's
// own. It then passes on the speed, every breakpoint in every slot, each ticked override and any
// recording.
void SimulatorWindow::startRunner() {
    if (!haveBuild_) return;
    runner_.reset();
    if (marks_) marks_->clearRun();
    simulation::SimulatorConfig config = build_.config;
    config.world = world_;
    runner_ = std::make_unique<simulation::SimulationRunner>(std::move(config), build_.executable,
                                                             build_.folder->path(), build_.shape);
    // The runner's state change is posted as a queued call, so refresh runs from this window's
    // event loop and not inside the runner's callback.
    runner_->onStateChange = [this] {
        QMetaObject::invokeMethod(this, &SimulatorWindow::refresh, Qt::QueuedConnection);
    };
    runner_->setSpeed(speed_);
    if (marks_) {
        for (int slot = 0; slot < RowMarks::kSlots; ++slot)
            for (int row : marks_->breakpoints(slot)) runner_->setBreakpoint(slot, row, true);
    }
    for (const auto& r : connectors_) {
        if (r.hold && r.hold->isChecked()) runner_->setOverride(r.connector, r.slider->value());
    }
    if (replaying_) runner_->setReplay(replay_, simulation::kSampleMs);
    // Zeroing the generation and clearing the counts and heat means the first refresh of the new
    // run starts with no trace of the old one.
    generation_ = 0;
    holds_ = 0;
    lastCounts_.clear();
    heat_.clear();
    view_->setPath({});
    showMessage({});
    refresh();
}

void SimulatorWindow::setSpeed(double factor) {
    speed_ = factor;
    // Selects the combo entry whose factor is exactly equal; a factor that is not listed leaves
    // the combo as it was.
    for (int i = 0; i < cmbSpeed_->count(); ++i) {
        if (cmbSpeed_->itemData(i).toDouble() == factor) cmbSpeed_->setCurrentIndex(i);
    }
    if (runner_) runner_->setSpeed(factor);
}

// For example, Paused enables Run, Step, Step over and Reset but not Pause, while Ended leaves
// only Run and Reset. With no runner every action is disabled.
void SimulatorWindow::refreshButtons(RunState state) {
    const bool have = runner_ != nullptr;
    const bool running = state == RunState::Running;
    const bool ended = state == RunState::Ended;
    actRun_->setEnabled(have && !running);
    actPause_->setEnabled(have && running);
    actStep_->setEnabled(have && !ended);
    actStepOver_->setEnabled(have && !ended);
    actReset_->setEnabled(have);
    btnRun_->setEnabled(actRun_->isEnabled());
    btnPause_->setEnabled(actPause_->isEnabled());
    btnStep_->setEnabled(actStep_->isEnabled());
    btnStepOver_->setEnabled(actStepOver_->isEnabled());
    btnReset_->setEnabled(actReset_->isEnabled());
}

// Called on each frame and after each state change the runner reports. It reads one snapshot, so
// every part of the window shows the same moment.
void SimulatorWindow::refresh() {
    if (!runner_) {
        refreshButtons(RunState::Ended);
        lblState_->clear();
        return;
    }
    const RunSnapshot s = runner_->snapshot();
    // A new generation means the run started over, so the old path, counts, heat and row marks are
    // dropped.
    if (s.generation != generation_) {
        generation_ = s.generation;
        view_->setPath({});
        lastCounts_.clear();
        heat_.clear();
        if (marks_) marks_->clearRun();
    }
    view_->setRobot(s.sample.pose);
    // Asks only for the points after those the view already has, so each frame appends just the
    // new stretch of path.
    view_->appendPath(runner_->pathSince(s.generation, view_->path().size()));
    lblTime_->setText(QStringLiteral("%1 s").arg(static_cast<double>(s.nowUs) / 1e6, 0, 'f', 3));
    lblRate_->setText(s.state == RunState::Running
                          ? QStringLiteral("x%1").arg(s.realTimeFactor, 0, 'f', 2)
                          : QString());
    refreshButtons(s.state);
    refreshPanels(s);
    refreshRows(s);
    lblState_->setText(stateText(s.state));
    refreshReplay(s);
    // An ended run shows its outcome, in red when it failed. A breakpoint notice is shown once for
    // each new hold, since holds_ changes with it. Running or Ready clears the line, and any other
    // pause leaves it as it was.
    if (s.state == RunState::Ended) {
        showMessage(fromCp(s.outcome.text), s.outcome.failed() ? Tone::Failure : Tone::Info);
    } else if (s.state == RunState::Paused && s.heldAtRow && marks_ &&
               marks_->breakpoint(s.slot, s.row) && s.holds != holds_) {
        showMessage(t("ブレークポイントで停止しました。", "Paused at a breakpoint."));
    } else if (s.state == RunState::Running || s.state == RunState::Ready) {
        showMessage({});
    }
    holds_ = s.holds;
}

void SimulatorWindow::refreshPanels(const RunSnapshot& s) {
    const auto& c = build_.config;
    for (auto& r : connectors_) {
        // Connector numbers start at 1 and the sample's array at 0.
        const int v = s.sample.connector[static_cast<size_t>(r.connector - 1)];
        r.value->setText(QString::number(v));
        // A slider follows the simulated value only while it is not held and not being dragged.
        // Blocking its signals keeps this setValue from ticking the hold box.
        if (r.slider && !r.hold->isChecked() && !r.slider->isSliderDown()) {
            const QSignalBlocker block(r.slider);
            r.slider->setValue(v);
        }
    }
    // Each variable shows as its letter and a value right-aligned in six places, for example "A
    // 5".
    for (int i = 0; i < simulation::kVars; ++i)
        vars_[static_cast<size_t>(i)]->setText(QStringLiteral("%1 %2")
                                                   .arg(QChar('A' + i))
                                                   .arg(s.sample.vars[static_cast<size_t>(i)], 6));
    for (int i = 0; i < simulation::kLeds; ++i) {
        const bool on = s.sample.led[static_cast<size_t>(i)] != 0;
        QLabel* led = leds_[static_cast<size_t>(i)];
        // The style sheet changes only when the LED turns on or off. The property is unset on the
        // first frame, so every LED is styled once.
        if (led->property("on").isValid() && led->property("on").toBool() == on) continue;
        led->setProperty("on", on);
        led->setStyleSheet(
            on ? QStringLiteral("background:%1; color:white; border-radius:4px;")
                     .arg(QString::fromLatin1(kLedColours[i]))
               : QStringLiteral("background:#d8d8d8; color:#707070; border-radius:4px;"));
    }
    const auto line = [](const std::string& l) {
        QString q = fromCp(l);
        // Pads or cuts each LCD line to 16 characters, so both lines stay the same width.
        return q.leftJustified(16, QLatin1Char(' '), true);
    };
    lcd_->setText(line(s.lcd[0]) + QLatin1Char('\n') + line(s.lcd[1]));
    motors_->setText(t("モーター", "Motors") + QStringLiteral("  L %1  R %2  X %3")
                                                   .arg(s.sample.motor[0], 4)
                                                   .arg(s.sample.motor[1], 4)
                                                   .arg(s.sample.motor[2], 4));
    QStringList servos;
    // Lists each servo-role connector's value in microseconds, for example "name 1500us".
    for (int cn = 1; cn <= c.connectorCount; ++cn) {
        if (c.roles[static_cast<size_t>(cn - 1)] == model::RoleServo)
            servos << QStringLiteral("%1 %2us")
                          .arg(connectorName(cn))
                          .arg(s.sample.connector[static_cast<size_t>(cn - 1)]);
    }
    const QString serial = fromCp(s.serialTail);
    // The serial text is replaced only when it changed, and the view then scrolls to its end.
    if (serial != serial_->toPlainText()) {
        serial_->setPlainText(serial);
        serial_->moveCursor(QTextCursor::End);
    }
    servos_->setText(servos.isEmpty() ? t("サーボなし", "No servos")
                                      : t("サーボ", "Servos") + QStringLiteral("  ") +
                                            servos.join(QStringLiteral(", ")));
}

void SimulatorWindow::refreshRows(const RunSnapshot& s) {
    if (!marks_) return;
    // Speed 0, the Max entry, counts as fast.
    const bool slow = speed_ > 0 && speed_ <= kSlowSpeed;
    // After the end the row run last stays lit, however the run ended.
    const bool lit = s.state == RunState::Paused || s.state == RunState::Ended ||
                     (s.state == RunState::Running && slow);
    // The heat: rows whose counters moved since the last frame glow, then
    // fade - at every speed, since even at 1x a loop runs many rows a frame
    // (and the row the run stands at when a frame is drawn may be the same
    // one each time, the loop's rows costing a whole millisecond together).
    const bool running = s.state == RunState::Running;
    // The heat and the previous counts follow the snapshot's slot and row counts, with new rows
    // starting cold and at zero.
    heat_.resize(s.counts.size());
    lastCounts_.resize(s.counts.size());
    for (size_t slot = 0; slot < s.counts.size(); ++slot) {
        const auto& now = s.counts[slot];
        auto& before = lastCounts_[slot];
        auto& heat = heat_[slot];
        heat.resize(now.size(), 0.0f);
        before.resize(now.size(), 0);
        bool any = false;
        for (size_t r = 0; r < now.size(); ++r) {
            // A row whose count changed while running is set to 1; any other row fades, for
            // example 1, then 0.82, then 0.67, until it drops below 0.02 and is zeroed.
            heat[r] = now[r] != before[r] && running ? 1.0f : heat[r] * kHeatFade;
            if (heat[r] < 0.02f) heat[r] = 0;
            any = any || heat[r] > 0;
        }
        before = now;
        if (any || !heat.empty()) marks_->setHeat(static_cast<int>(slot), heat);
    }
    // (-1, -1) lights no row.
    if (lit)
        marks_->setLit(s.slot, s.row);
    else
        marks_->setLit(-1, -1);
    // Each row that has run shows its count and its share of the time spent in every slot
    // together; 120 runs taking 2500 of 10000 us read "120x  25.0%". A row never run gets an empty
    // text.
    if (marks_->countersShown()) {
        std::uint64_t total = 0;
        for (const auto& slot : s.spentUs)
            for (std::uint32_t us : slot) total += us;
        for (size_t slot = 0; slot < s.counts.size(); ++slot) {
            std::vector<QString> texts(s.counts[slot].size());
            for (size_t r = 0; r < texts.size(); ++r) {
                if (s.counts[slot][r] == 0) continue;
                const double share = total ? 100.0 * static_cast<double>(s.spentUs[slot][r]) /
                                                 static_cast<double>(total)
                                           : 0;
                texts[r] = QStringLiteral("%1x  %2%").arg(s.counts[slot][r]).arg(share, 0, 'f', 1);
            }
            marks_->setCounterTexts(static_cast<int>(slot), std::move(texts));
        }
    }
}

// Builds the menu again on every opening from the current state: file items, samples, the edit
// tools and the replay items.
void SimulatorWindow::refreshWorldMenu() {
    worldMenu_->clear();
    QAction* open = worldMenu_->addAction(t("ワールドを開く...", "Open world..."));
    open->setObjectName(QStringLiteral("actSimOpenWorld"));
    connect(open, &QAction::triggered, this, [this] {
        // The dialog opens in the current world file's folder, or in the samples folder while no
        // file is set.
        const QString path = QFileDialog::getOpenFileName(
            this, t("ワールドを開く", "Open world"),
            worldFile_.isEmpty() ? samplesFolder_ : QFileInfo(worldFile_).path(),
            t("ワールド (*.ftw)", "Worlds (*.ftw)"));
        if (!path.isEmpty()) openWorldFile(path);
    });
    QMenu* samples = worldMenu_->addMenu(t("サンプル", "Samples"));
    samples->setObjectName(QStringLiteral("mnuSimSamples"));
    const QDir dir(samplesFolder_);
    // Lists the samples folder's .ftw files by name; the submenu is disabled when there are none.
    for (const QString& name : dir.entryList({QStringLiteral("*.ftw")}, QDir::Files, QDir::Name)) {
        QAction* a = samples->addAction(name);
        const QString path = dir.filePath(name);
        connect(a, &QAction::triggered, this, [this, path] { openWorldFile(path); });
    }
    samples->setEnabled(!samples->isEmpty());
    QAction* empty = worldMenu_->addAction(t("空のフィールド", "Empty field"));
    connect(empty, &QAction::triggered, this, [this] {
        // The default world with no file name, and listeners are told the file is now empty.
        setWorld(simulation::defaultWorld(), QString());
        emit worldFileChosen(QString());
    });
    QAction* save = worldMenu_->addAction(t("ワールドを保存...", "Save world..."));
    save->setObjectName(QStringLiteral("actSimSaveWorld"));
    connect(save, &QAction::triggered, this, [this] {
        const QString path =
            QFileDialog::getSaveFileName(this, t("ワールドを保存", "Save world"), worldFile_,
                                         t("ワールド (*.ftw)", "Worlds (*.ftw)"));
        // The chosen file is reported only when writing it succeeded.
        if (!path.isEmpty() && saveWorld(path)) emit worldFileChosen(worldFile_);
    });
    worldMenu_->addSeparator();
    // The group makes the tool items exclusive; each item starts checked when it is the view's
    // current tool.
    auto* tools = new QActionGroup(worldMenu_);
    const auto tool = [this, tools](const QString& text, WorldView::Tool which) {
        QAction* a = worldMenu_->addAction(text);
        a->setCheckable(true);
        a->setActionGroup(tools);
        a->setChecked(view_->tool() == which);
        connect(a, &QAction::triggered, this, [this, which] { view_->setTool(which); });
    };
    tool(t("編集しない", "No editing"), WorldView::Tool::None);
    tool(t("テープを引く (ダブルクリックで終わり)", "Draw a tape line (double click ends it)"),
         WorldView::Tool::Tape);
    tool(t("壁を引く", "Draw a wall"), WorldView::Tool::Wall);
    tool(t("ライトを置く", "Place a light"), WorldView::Tool::Light);
    worldMenu_->addSeparator();
    QAction* replay = worldMenu_->addAction(
        t("センサーグラフの記録を再生...", "Replay a sensor graph recording..."));
    replay->setObjectName(QStringLiteral("actSimReplay"));
    connect(replay, &QAction::triggered, this, [this] {
        const QString path = QFileDialog::getOpenFileName(
            this, t("センサーグラフの記録", "Sensor graph recording"), QString(),
            t("センサーグラフ (*.dat)", "Sensor graph (*.dat)"));
        if (!path.isEmpty()) loadReplay(path);
    });
    // The stop item is offered only while a recording is being replayed.
    if (replaying_) {
        QAction* stop = worldMenu_->addAction(t("再生をやめる", "Stop the replay"));
        connect(stop, &QAction::triggered, this, &SimulatorWindow::clearReplay);
    }
}

void SimulatorWindow::openWorldFile(const QString& path) {
    // On a read failure its text is shown in red and the world stays as it was.
    auto read = simulation::readWorldFile(toPath(path));
    if (!read) {
        showMessage(QString::fromStdString(read.failure().text()), Tone::Failure);
        return;
    }
    setWorld(*read, path);
    emit worldFileChosen(path);
}

bool SimulatorWindow::saveWorld(const QString& path) {
    // Saves the world as edited in the view, but with the start pose from world_, which is where
    // robot placement stores it.
    simulation::World w = view_->world();
    w.robot.start = world_.robot.start;
    // On a write failure the message is shown and worldFile_ is left unchanged.
    const auto saved = support::writeFileAtomic(toPath(path), simulation::worldFileText(w));
    if (!saved) {
        showMessage(QString::fromStdString(saved.failure().text()), Tone::Failure);
        return false;
    }
    worldFile_ = path;
    return true;
}

bool SimulatorWindow::loadReplay(const QString& path) {
    // Shows the reason in red and gives false, leaving any earlier recording in place.
    const auto refuse = [this](const std::string& reason) {
        showMessage(fromCp(reason), Tone::Failure);
        return false;
    };
    tools::SampleBuffer buffer;
    const tools::LoadResult loaded = tools::loadDatFile(toPath(path), buffer);
    if (!loaded.status) return refuse(loaded.status.failure().reason);
    // The core resamples the recording to the simulator's steps, refusing
    // one too long or out of order (a damaged file's times can span years).
    std::vector<simulation::RecordedSample> samples;
    samples.reserve(buffer.size());
    for (const auto& s : buffer.samples()) {
        simulation::RecordedSample& r = samples.emplace_back();
        r.ms = s.ms;
        // Copies as many channels as both sides hold; extra recorded channels are dropped and
        // missing ones keep their default.
        std::copy_n(s.values.begin(), std::min(s.values.size(), r.values.size()), r.values.begin());
    }
    auto tracks = simulation::replayTracks(samples, language_);
    if (!tracks) return refuse(tracks.failure().reason);
    replay_ = std::move(*tracks);
    replaying_ = true;
    // The runner is reset so the run starts over reading the new recording.
    if (runner_) {
        runner_->setReplay(replay_, simulation::kSampleMs);
        runner_->reset();
    }
    // How long the recording lasts: its longest track's steps.
    size_t longest = 0;
    for (const auto& track : replay_) longest = std::max(longest, track.size());
    // The length is (steps - 1) sample periods in microseconds; 501 steps of 10 ms would give 500
    // x 10 x 1000 = 5 000 000 us. A single step gives 0.
    replayUs_ =
        longest > 1 ? static_cast<std::int64_t>(longest - 1) * simulation::kSampleMs * 1000 : 0;
    replayName_ = QFileInfo(path).fileName();
    showMessage({});
    refresh();
    return true;
}

void SimulatorWindow::clearReplay() {
    // An empty recording is handed to the runner, which is reset so the run starts over without
    // it.
    replay_ = {};
    replaying_ = false;
    replayName_.clear();
    if (runner_) {
        runner_->setReplay(replay_, simulation::kSampleMs);
        runner_->reset();
    }
    lblReplay_->hide();
    showMessage({});
}

void SimulatorWindow::refreshReplay(const RunSnapshot& s) {
    // The label shows only while a recording is loaded.
    lblReplay_->setVisible(replaying_);
    if (!replaying_) return;
    const auto seconds = [](std::int64_t us) {
        return QString::number(static_cast<double>(us) / 1e6, 'f', 1);
    };
    // Past its end the recording's last values go on being read.
    const QString text = s.nowUs < replayUs_
                             ? t("記録 %1 を再生中: %2 秒 / %3 秒", "Replaying %1: %2 s of %3 s")
                                   .arg(replayName_, seconds(s.nowUs), seconds(replayUs_))
                             : t("記録 %1 の再生は %2 秒で終わりました (最後の値のまま)",
                                 "Replayed %1: it ended at %2 s (its last values hold)")
                                   .arg(replayName_, seconds(replayUs_));
    lblReplay_->setText(text);
    // The tooltip repeats the text, since the label can be narrower than its text.
    lblReplay_->setToolTip(text);
}

void SimulatorWindow::closeEvent(QCloseEvent* event) {
    // Ends the run and clears its row marks before telling listeners the window closed.
    runner_.reset();
    if (marks_) marks_->clearRun();
    emit closed();
    QWidget::closeEvent(event);
}

}  // namespace flowtile::ui
