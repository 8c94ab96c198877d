/*
 * Builds the Qt dialogs for sensor, direction, output, LED and LCD tiles on top of their dialog
 * models. Each constructor loads its model from the AppContext, lays out the widgets and fills the
 * lists. It then connects each widget so that a user action calls a model method followed by
 * refresh(). refresh() writes the model back into the widgets with signals blocked, so the write
 * does not come back as a new user action. OK copies the edited text into the model and closes
 * with the model's accept result; for Out and Lcd a refusal is shown instead and the dialog stays
 * open.
 */
#include "ui/dialogs/sensor_views.h"

#include <QButtonGroup>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <array>
#include <tuple>
#include <utility>

#include "core/context/app_context.h"
#include "core/context/editor_port.h"
#include "core/dialogs/constants.h"
#include "core/model/command.h"
#include "ui/common/glyphs.h"
#include "ui/common/qt_text.h"
#include "ui/dialogs/command_dialogs.h"
#include "ui/dialogs/dialog_widgets.h"

namespace flowtile::ui {

namespace {

// Size of the glyph on icon buttons, and the logical size at which touchGlyph is drawn for the
// sensor button.
constexpr QSize kGlyphSize(48, 32);

// Creates a captioned group box owned by parent and tags it with the given object name.
QGroupBox* makeGroup(const QString& title, const char* name, QWidget* parent) {
    auto* g = new QGroupBox(title, parent);
    g->setObjectName(QString::fromLatin1(name));
    return g;
}

// The icon button of a dialog: a command glyph that the user clicks to step
// through the choices.
QPushButton* iconButton(const char* name, QWidget* parent) {
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIconSize(kGlyphSize);
    // 64x44 leaves 8 px on each side of the 48 px glyph width and 6 px above and below its 32 px
    // height.
    b->setFixedSize(64, 44);
    // Without this, a focused button in a QDialog would become the default and take the Enter key
    // away from OK.
    b->setAutoDefault(false);
    return b;
}

// Narrow fixed-width button for step and board-ID actions, 34 px unless given a width. It is not
// auto-default, so Enter still reaches OK, and the tight padding lets short captions such as "<<-"
// fit.
QPushButton* smallButton(const QString& text, const char* name, QWidget* parent, int width = 34) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setFixedWidth(width);
    b->setStyleSheet(QStringLiteral("padding: 2px 2px;"));
    return b;
}

// The user-name labels below a list (connector names): sunken, white.
QLabel* nameLabel(const char* name, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setMinimumHeight(20);
    l->setStyleSheet(QStringLiteral("color: #102cc8; font-weight: bold; padding: 0 2px;"));
    return l;
}

// Replaces the list's items with the converted strings. The blocker stops clear() and addItem()
// from emitting index-change signals while the list is rebuilt.
void fillCombo(QComboBox* c, const std::vector<std::string>& items) {
    const QSignalBlocker block(c);
    c->clear();
    for (const std::string& s : items) c->addItem(fromCp(s));
}

// Writes only when the text differs, because QLineEdit::setText moves the cursor to the end and
// clears the undo history of an edit the user may be typing in.
void setText(QLineEdit* e, const std::string& text) {
    const QString t = fromCp(text);
    if (e->text() != t) e->setText(t);
}

// The on and off radio buttons (rbOn, rbOff) of an output or LED, one
// exclusive pair stacked in column 2 of the group's grid; `names` are the
// off and on captions.
std::pair<QRadioButton*, QRadioButton*> addOnOff(QObject* owner, QGridLayout* g, QWidget* group,
                                                 const std::array<const char*, 2>& names) {
    // A QButtonGroup is exclusive by default, so checking one button unchecks the other. The group
    // is owned by owner, so it lives as long as the dialog.
    auto* pair = new QButtonGroup(owner);
    auto* on = new QRadioButton(QString::fromLatin1(names[1]), group);
    on->setObjectName(QStringLiteral("rbOn"));
    auto* off = new QRadioButton(QString::fromLatin1(names[0]), group);
    off->setObjectName(QStringLiteral("rbOff"));
    pair->addButton(on);
    pair->addButton(off);
    // On sits in row 0 above off in row 1; the stretch in column 3 keeps the pair packed to the
    // left.
    g->addWidget(on, 0, 2);
    g->addWidget(off, 1, 2);
    g->setColumnStretch(3, 1);
    return {on, off};
}

// Maps an LED kind to its glyph name. Every kind other than the three listed, GLedOff included,
// gets "gledoff".
const char* ledGlyph(int kind) {
    switch (kind) {
        case model::cell::GLedOn:
            return "gledon";
        case model::cell::RLedOff:
            return "rledoff";
        case model::cell::RLedOn:
            return "rledon";
        default:
            return "gledoff";
    }
}

}  // namespace

// Draws into a buffer of size times dpr pixels tagged with that ratio, so painting uses logical
// coordinates and stays sharp. For example, 48x32 at dpr 2 gives a 96x64 pixmap.
QPixmap touchGlyph(int touch, QSize size, qreal dpr) {
    QPixmap pm(size * dpr);
    pm.fill(Qt::transparent);
    pm.setDevicePixelRatio(dpr);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width(), h = size.height();
    const QRectF body(1, 1, w - 2, h - 2);
    p.setPen(QPen(QColor(0xb9, 0x84, 0x00), 1));
    p.setBrush(QColor(0xe0, 0xa1, 0x00));
    p.drawRoundedRect(body, 6, 6);
    // The bumper on the touched side, and the side's letter.
    const qreal bw = w * 0.30;
    // With w 48 the bumper is 14.4 wide. touch 0 puts it at x 5, touch 1 at 48-5-14.4 = 28.6, and
    // any other value centres it at (48-14.4)/2 = 16.8.
    const qreal bx = touch == 0 ? 5 : (touch == 1 ? w - 5 - bw : (w - bw) / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(bx, 4, bw, 5), 2, 2);
    QFont f = p.font();
    f.setBold(true);
    // The letter is 55% of the height: 32 gives 17 px after truncation.
    f.setPixelSize(static_cast<int>(h * 0.55));
    p.setFont(f);
    p.setPen(Qt::white);
    static const char* letters[3] = {"L", "R", "C"};
    // The text box starts at y 9, just below the bumper, which spans y 4 to 9. A touch value
    // outside 0..2 draws letter index 0.
    p.drawText(QRectF(0, 9, w, h - 10), Qt::AlignCenter,
               QString::fromLatin1(letters[touch >= 0 && touch < 3 ? touch : 0]));
    return pm;
}

// ---- SensorView ----------------------------------------------------------------------

SensorView::SensorView(context::AppContext& ctx, QWidget* parent) : FrameDialog(parent), ctx_(ctx) {
    // Loading the model first matters because addCommentRow below takes its initial text from
    // model_.comment.
    setProperty("dialogName", QStringLiteral("frmSensor"));
    model_.load(ctx_);
    auto* v = baseLayout(base_, 6);
    auto* group = makeGroup(fromCp(ctx_.msg(flowtile::kMsgSensor)), "pnlSensor", base_);
    auto* gv = new QVBoxLayout(group);
    auto* top = new QHBoxLayout;
    gv->addLayout(top);
    btnSensor_ = iconButton("btnSensor", group);
    top->addWidget(btnSensor_, 0, Qt::AlignTop);

    // The connector and value controls sit in one widget, so refresh can hide them all at once in
    // touch mode.
    sensorRow_ = new QWidget(group);
    auto* g = new QGridLayout(sensorRow_);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(4);
    g->setVerticalSpacing(2);
    btnID1_ = smallButton(QString(), "btnID1", sensorRow_, 52);
    cmbSens_ = new QComboBox(sensorRow_);
    cmbSens_->setObjectName(QStringLiteral("cmbSens"));
    cmbSens_->setMinimumWidth(70);
    lblSensSym_ = nameLabel("lblSensSym", sensorRow_);
    btnIsUpper_ = smallButton(QString(), "btnIsUpper", sensorRow_, 40);
    btnIsUpper_->setStyleSheet(QStringLiteral("font-weight: bold; padding: 2px 2px;"));
    btnID2_ = smallButton(QString(), "btnID2", sensorRow_, 52);
    cmbVar_ = new QComboBox(sensorRow_);
    cmbVar_->setObjectName(QStringLiteral("cmbVar"));
    cmbVar_->setMinimumWidth(110);
    lblVarSym_ = nameLabel("lblVarSym", sensorRow_);
    // Row 0 holds the buttons and lists; row 1 holds the name labels under the two lists; column 5
    // absorbs spare width.
    g->addWidget(btnID1_, 0, 0);
    g->addWidget(cmbSens_, 0, 1);
    g->addWidget(lblSensSym_, 1, 1);
    g->addWidget(btnIsUpper_, 0, 2);
    g->addWidget(btnID2_, 0, 3);
    g->addWidget(cmbVar_, 0, 4);
    g->addWidget(lblVarSym_, 1, 4);
    g->setColumnStretch(5, 1);
    top->addWidget(sensorRow_, 1);
    top->addStretch(0);

    // Threshold track: a 0..100 slider flanked by two step buttons on each side.
    pnlTrack_ = new QWidget(group);
    pnlTrack_->setObjectName(QStringLiteral("pnlTrack"));
    auto* th = new QHBoxLayout(pnlTrack_);
    th->setContentsMargins(0, 0, 0, 0);
    th->setSpacing(2);
    tBar_ = new QSlider(Qt::Horizontal, pnlTrack_);
    tBar_->setObjectName(QStringLiteral("tBar"));
    tBar_->setRange(0, 100);
    tBar_->setPageStep(10);
    tBar_->setTickInterval(10);
    tBar_->setTickPosition(QSlider::TicksBelow);
    tBar_->setMinimumWidth(200);
    struct Step {
        const char* text;
        const char* name;
        int delta;
    };
    // The down steps go left of the slider and the up steps right: -10, -1, slider, +1, +10.
    const Step down[2] = {{"<<-", "btn10Down", -10}, {"<-", "btn1Down", -1}};
    const Step up[2] = {{"->", "btn1Up", 1}, {"->>", "btn10Up", 10}};
    auto addStep = [&](const Step& s) {
        auto* b = smallButton(QString::fromLatin1(s.text), s.name, pnlTrack_);
        // The delta is captured by value because the Step arrays are locals that are gone once the
        // constructor returns. Focus goes back to OK so Enter confirms after a step.
        connect(b, &QPushButton::clicked, this, [this, d = s.delta] {
            model_.stepThreshold(d);
            refresh();
            ok_->setFocus();
        });
        th->addWidget(b);
    };
    for (const Step& s : down) addStep(s);
    th->addWidget(tBar_, 1);
    for (const Step& s : up) addStep(s);
    gv->addWidget(pnlTrack_);
    v->addWidget(group);

    edtCmt_ = addCommentRow(ctx_, v, base_, model_.comment, 180);
    v->addWidget(makeButtonRow());

    // One entry per board. The "button" property, set by openBoardMenu, tells each action whether
    // ID 1 or ID 2 opened the menu. The Cancel entry has no slot, so picking it only closes the
    // menu.
    ppIdMenu_ = new QMenu(this);
    ppIdMenu_->setObjectName(QStringLiteral("ppIdMenu"));
    for (int b = 0; b < model::kBoardCount; ++b) {
        QAction* a = ppIdMenu_->addAction(QString::fromStdString(model::boardMenuEntry(b)));
        connect(a, &QAction::triggered, this, [this, b] {
            model_.chooseBoard(ppIdMenu_->property("button").toInt(), b);
            refresh();
        });
    }
    ppIdMenu_->addSeparator();
    ppIdMenu_->addAction(QStringLiteral("Cancel"));

    // The lists are built at show, in the current language.
    fillCombo(cmbSens_, model_.connectorList(ctx_));
    fillCombo(cmbVar_, model_.valueList(ctx_));

    // In touch mode a click steps to the next touch side; otherwise it only redraws.
    connect(btnSensor_, &QPushButton::clicked, this, [this] {
        if (model_.touchMode) model_.cycleTouch();
        refresh();
    });
    // activated fires only on user choice, not on the setCurrentIndex calls in refresh.
    connect(cmbSens_, &QComboBox::activated, this, [this](int i) {
        model_.chooseConnector(ctx_, i);
        refresh();
        ok_->setFocus();
    });
    connect(cmbVar_, &QComboBox::activated, this, [this](int i) {
        model_.chooseValue(ctx_, i);
        refresh();
        ok_->setFocus();
    });
    connect(btnIsUpper_, &QPushButton::clicked, this, [this] {
        model_.cycleComparison();
        refresh();
    });
    // valueChanged also fires for setValue, which is why refresh blocks tBar_ before setting it.
    // Without that, setThreshold and refresh would call each other.
    connect(tBar_, &QSlider::valueChanged, this, [this](int value) {
        model_.setThreshold(value);
        refresh();
    });
    connect(btnID1_, &QPushButton::clicked, this, [this] { openBoardMenu(1); });
    connect(btnID2_, &QPushButton::clicked, this, [this] { openBoardMenu(2); });
    // textEdited fires only on typing, not on setText, so the model follows the user without echo
    // from refresh.
    connect(edtCmt_, &QLineEdit::textEdited, this,
            [this](const QString& t) { model_.comment = toCp(t); });
    // The comment is read once more at OK, and the value from model_.accept becomes the dialog's
    // result code.
    connect(ok_, &QPushButton::clicked, this, [this] {
        model_.comment = toCp(edtCmt_->text());
        done(model_.accept(ctx_));
    });
    refresh();
}

// Stores which ID button (1 or 2) opened the menu, then pops it up without blocking, 16 px right
// of the button's left edge and 16 px below its bottom.
void SensorView::openBoardMenu(int button) {
    QPushButton* b = button == 1 ? btnID1_ : btnID2_;
    ppIdMenu_->setProperty("button", button);
    ppIdMenu_->popup(b->mapToGlobal(QPoint(16, b->height() + 16)));
}

// Touch mode shows a touch glyph drawn at the current pixel ratio and hides the sensor row and the
// track. Outside touch mode the track shows only when the model allows it.
void SensorView::refresh() {
    const bool touch = model_.touchMode;
    btnSensor_->setIcon(touch ? QIcon(touchGlyph(model_.touch, kGlyphSize, devicePixelRatioF()))
                              : glyphIcon(QStringLiteral("sensor")));
    sensorRow_->setVisible(!touch);
    pnlTrack_->setVisible(!touch && model_.trackVisible());
    {
        // Blocks the lists and the slider while their state is set from the model, so setValue
        // does not call setThreshold again.
        const QSignalBlocker b1(cmbSens_), b2(cmbVar_), b3(tBar_);
        cmbSens_->setCurrentIndex(model_.connector);
        // Item 0 of the value list shows the current threshold text and is rewritten on each
        // redraw.
        cmbVar_->setItemText(0, fromCp(model_.thresholdText(ctx_)));
        cmbVar_->setCurrentIndex(model_.valueEntry);
        tBar_->setValue(model_.threshold.position);
    }
    lblSensSym_->setText(fromCp(model_.sensorName));
    lblVarSym_->setText(fromCp(model_.valueName(ctx_)));
    btnIsUpper_->setText(QString::fromLatin1(model_.comparisonText()));
    btnID1_->setVisible(model_.board1Visible());
    btnID2_->setVisible(model_.board2Visible());
    btnID1_->setText(QString::fromStdString(model::boardButtonCaption(model_.boards.id1)));
    btnID2_->setText(QString::fromStdString(model::boardButtonCaption(model_.boards.id2)));
    setText(edtCmt_, model_.comment);
    // The dialog's width follows what is shown.
    base_->layout()->activate();
    // Both layouts are activated before adjustSize so the size hint already counts the widgets
    // just shown or hidden.
    layout()->activate();
    adjustSize();
}

// Focuses OK and returns the result of showing the dialog beside the icon's rectangle.
int SensorView::run(const QRect& icon) {
    ok_->setFocus();
    return runBeside(icon);
}

// ---- DirView -------------------------------------------------------------------------

DirView::DirView(context::AppContext& ctx, QWidget* parent) : FrameDialog(parent), ctx_(ctx) {
    // Loaded before the widgets are built: the group caption, hmc flag and comment are all read
    // from the model below.
    setProperty("dialogName", QStringLiteral("frmDir"));
    model_.load(ctx_);
    auto* v = baseLayout(base_, 6);
    auto* group = makeGroup(fromCp(model_.groupCaption(ctx_)), "pnlDir", base_);
    auto* gv = new QVBoxLayout(group);

    axisRow_ = new QWidget(group);
    auto* ah = new QHBoxLayout(axisRow_);
    ah->setContentsMargins(0, 0, 0, 0);
    // Button ids 0..2 match the rbAxis_ indices and the model's axis number; idClicked fires only
    // on user clicks.
    auto* axes = new QButtonGroup(this);
    static const char* axisNames[3] = {"rbDir", "rbPitch", "rbRoll"};
    for (int a = 0; a < 3; ++a) {
        rbAxis_[a] = new QRadioButton(QString::fromLatin1(model::axisNames[static_cast<size_t>(a)]),
                                      axisRow_);
        rbAxis_[a]->setObjectName(QString::fromLatin1(axisNames[a]));
        axes->addButton(rbAxis_[a], a);
        ah->addWidget(rbAxis_[a]);
    }
    ah->addStretch(1);
    connect(axes, &QButtonGroup::idClicked, this, [this](int a) { model_.setAxis(a); });
    gv->addWidget(axisRow_);
    // The axis choice is hidden when the model's hmc flag is set.
    axisRow_->setVisible(!model_.hmc);

    // One column per value: label, vertical bar with its four steps, list.
    struct Column {
        int labelMessage;
        const char* label;
        const char* bar;
        const char* list;
        int maximum, tick;
        const char* stepNames[4];
        int steps[4];
    };
    // Column 0 is the angle (ticks every 30, steps ±30 and ±1); column 1 is the tolerance (ticks
    // every 10, steps ±10 and ±1).
    const Column cols[2] = {
        {flowtile::kMsgAngle,
         "lblJudge",
         "tBarJudge",
         "cmbJudge",
         dialogs::DirDialog::kMaxAngle,
         30,
         {"btnUp30Deg", "btnUp01Deg", "btnDown01Deg", "btnDown30Deg"},
         {30, 1, -1, -30}},
        {flowtile::kMsgTolerance,
         "lblLimit",
         "tBarLimit",
         "cmbLimit",
         dialogs::DirDialog::kMaxTolerance,
         10,
         {"btnUp10Limit", "btnUp01Limit", "btnDown01Limit", "btnDown10Limit"},
         {10, 1, -1, -10}},
    };
    auto* colsRow = new QHBoxLayout;
    colsRow->setSpacing(16);
    for (int c = 0; c < 2; ++c) {
        const Column& col = cols[c];
        auto* g = new QGridLayout;
        g->setHorizontalSpacing(4);
        g->setVerticalSpacing(2);
        auto* lbl = new QLabel(fromCp(ctx_.msg(col.labelMessage)), group);
        lbl->setObjectName(QString::fromLatin1(col.label));
        g->addWidget(lbl, 0, 0, 1, 2);
        auto* bar = new QSlider(Qt::Vertical, group);
        bar->setObjectName(QString::fromLatin1(col.bar));
        bar->setRange(0, col.maximum);
        bar->setPageStep(10);
        bar->setTickInterval(col.tick);
        bar->setTickPosition(QSlider::TicksBothSides);
        // Position 0 at the top: the largest value is uppermost, and the
        // up key raises the value.
        bar->setInvertedAppearance(true);
        bar->setInvertedControls(true);
        bar->setMinimumHeight(150);
        // The slider spans grid rows 1..4 beside the four step buttons; the list goes below in row
        // 5.
        g->addWidget(bar, 1, 0, 4, 1);
        for (int s = 0; s < 4; ++s) {
            const int step = col.steps[s];
            // Captions come out as "+30", "+1", "-1" and "-30"; QString::number already supplies
            // the minus sign.
            const QString text =
                (step > 0 ? QStringLiteral("+") : QString()) + QString::number(step);
            auto* b = smallButton(text, col.stepNames[s], group, 44);
            g->addWidget(b, 1 + s, 1);
            // c picks the column, 0 for angle and 1 for tolerance, so one lambda serves both
            // columns.
            connect(b, &QPushButton::clicked, this, [this, c, step] {
                if (c == 0)
                    model_.stepAngle(step);
                else
                    model_.stepTolerance(step);
                refresh();
                ok_->setFocus();
            });
        }
        auto* list = new QComboBox(group);
        list->setObjectName(QString::fromLatin1(col.list));
        list->setMinimumWidth(110);
        g->addWidget(list, 5, 0, 1, 2);
        colsRow->addLayout(g);
        if (c == 0) {
            tBarJudge_ = bar;
            cmbJudge_ = list;
        } else {
            tBarLimit_ = bar;
            cmbLimit_ = list;
        }
        // Programmatic setValue also emits valueChanged, so refresh blocks both sliders before
        // writing their positions.
        connect(bar, &QSlider::valueChanged, this, [this, c](int pos) {
            if (c == 0)
                model_.setAnglePosition(pos);
            else
                model_.setTolerancePosition(pos);
            refresh();
        });
        connect(list, &QComboBox::activated, this, [this, c](int i) {
            if (c == 0)
                model_.chooseAngleEntry(i);
            else
                model_.chooseToleranceEntry(i);
            refresh();
            ok_->setFocus();
        });
    }
    colsRow->addStretch(1);
    gv->addLayout(colsRow);
    v->addWidget(group);

    edtCmt_ = addCommentRow(ctx_, v, base_, model_.comment, 180);
    v->addWidget(makeButtonRow());
    // The lists must be filled before the first refresh, which rewrites item 0 and selects entries
    // by index.
    fillCombo(cmbJudge_, model_.angleList(ctx_));
    fillCombo(cmbLimit_, model_.toleranceList(ctx_));
    connect(ok_, &QPushButton::clicked, this, [this] {
        model_.comment = toCp(edtCmt_->text());
        done(model_.accept(ctx_));
    });
    refresh();
}

// Checking the axis button unchecks the others through the exclusive group; model_.axis indexes
// rbAxis_, so it must stay within 0..2.
void DirView::refresh() {
    rbAxis_[model_.axis]->setChecked(true);
    const QSignalBlocker b1(tBarJudge_), b2(tBarLimit_), b3(cmbJudge_), b4(cmbLimit_);
    tBarJudge_->setValue(model_.angleBar.position);
    tBarLimit_->setValue(model_.toleranceBar.position);
    // Item 0 of each list shows the current value as text and is refreshed each time.
    cmbJudge_->setItemText(0, QString::fromStdString(model_.angleText()));
    cmbLimit_->setItemText(0, QString::fromStdString(model_.toleranceText()));
    cmbJudge_->setCurrentIndex(model_.angleEntry);
    cmbLimit_->setCurrentIndex(model_.toleranceEntry);
}

int DirView::run(const QRect& icon) {
    ok_->setFocus();
    return runBeside(icon);
}

// ---- OutView -------------------------------------------------------------------------

OutView::OutView(context::AppContext& ctx, QWidget* parent) : FrameDialog(parent), ctx_(ctx) {
    setProperty("dialogName", QStringLiteral("frmOutCn"));
    model_.load(ctx_);
    auto* v = baseLayout(base_, 6);
    // The caption is a fixed string, not a localised message.
    auto* group = makeGroup(QStringLiteral("Output CN"), "pnlOut", base_);
    auto* g = new QGridLayout(group);
    g->setHorizontalSpacing(8);
    auto* btnIcon = iconButton("btnIcon", group);
    btnIcon->setIcon(glyphIcon(QStringLiteral("out")));
    g->addWidget(btnIcon, 0, 0, 2, 1, Qt::AlignTop);
    cmbOutCn_ = new QComboBox(group);
    cmbOutCn_->setObjectName(QStringLiteral("cmbOutCn"));
    cmbOutCn_->setMinimumWidth(80);
    g->addWidget(cmbOutCn_, 0, 1);
    lblOutSym_ = nameLabel("lblOutSym", group);
    lblOutSym_->setMinimumWidth(80);
    g->addWidget(lblOutSym_, 1, 1);
    // Output states use lowHighNames for their off and on captions.
    std::tie(rbOn_, rbOff_) = addOnOff(this, g, group, model::lowHighNames);
    v->addWidget(group);
    edtCmt_ = addCommentRow(ctx_, v, base_, model_.comment, 180);
    v->addWidget(makeButtonRow());
    fillCombo(cmbOutCn_, model_.entries());

    // The icon steps to the next output entry.
    connect(btnIcon, &QPushButton::clicked, this, [this] {
        model_.next();
        refresh();
    });
    connect(cmbOutCn_, &QComboBox::activated, this, [this](int i) {
        model_.choose(i);
        refresh();
        ok_->setFocus();
    });
    // Only rbOn_ is connected: turning rbOff_ on turns rbOn_ off through the exclusive group. The
    // setChecked in refresh also emits this, passing back the value the model already holds.
    connect(rbOn_, &QRadioButton::toggled, this, [this](bool on) { model_.setHigh(on); });
    connect(ok_, &QPushButton::clicked, this, [this] {
        model_.comment = toCp(edtCmt_->text());
        // accept returns a refusal when the settings cannot be taken. The refusal is shown and the
        // dialog stays open; otherwise the dialog closes with OK.
        if (auto refusal = model_.accept(ctx_)) {
            dialogs::showRefusal(ctx_, *refusal);
            return;
        }
        done(editor::kDialogOk);
    });
    refresh();
}

// Only the entry list is blocked; label and radio state are written straight from the model.
void OutView::refresh() {
    {
        const QSignalBlocker b(cmbOutCn_);
        cmbOutCn_->setCurrentIndex(model_.selected);
    }
    lblOutSym_->setText(fromCp(model_.outName(ctx_)));
    (model_.high ? rbOn_ : rbOff_)->setChecked(true);
}

int OutView::run(const QRect& icon) {
    ok_->setFocus();
    return runBeside(icon);
}

// ---- LedView -------------------------------------------------------------------------

LedView::LedView(context::AppContext& ctx, QWidget* parent) : FrameDialog(parent), ctx_(ctx) {
    setProperty("dialogName", QStringLiteral("frmLed"));
    model_.load(ctx_);
    auto* v = baseLayout(base_, 6);
    auto* group = makeGroup(fromCp(ctx_.msg(flowtile::kMsgLed)), "pnlLed", base_);
    auto* g = new QGridLayout(group);
    g->setHorizontalSpacing(8);
    btnIcon_ = iconButton("btnIcon", group);
    g->addWidget(btnIcon_, 0, 0, 2, 1, Qt::AlignTop);
    pnlLedName_ = new QLabel(group);
    pnlLedName_->setObjectName(QStringLiteral("pnlLedName"));
    pnlLedName_->setAlignment(Qt::AlignCenter);
    pnlLedName_->setFixedSize(84, 26);
    g->addWidget(pnlLedName_, 0, 1, 2, 1, Qt::AlignVCenter);
    std::tie(rbOn_, rbOff_) = addOnOff(this, g, group, model::offOnNames);
    v->addWidget(group);
    edtCmt_ = addCommentRow(ctx_, v, base_, model_.comment, 180);
    v->addWidget(makeButtonRow());

    connect(btnIcon_, &QPushButton::clicked, this, [this] {
        // Steps the LED using the I/O configuration held in the context.
        model_.next(ctx_.io);
        refresh();
    });
    // Toggling calls refresh because colour and glyph may change with the on state.
    connect(rbOn_, &QRadioButton::toggled, this, [this](bool on) {
        model_.setOn(on);
        refresh();
    });
    connect(ok_, &QPushButton::clicked, this, [this] {
        model_.comment = toCp(edtCmt_->text());
        done(model_.accept(ctx_));
    });
    refresh();
}

// The name panel is green on black or red on black depending on the model's colour for the current
// I/O setup.
void LedView::refresh() {
    const bool green = model_.green(ctx_.io);
    pnlLedName_->setText(QString::fromStdString(model_.displayName(ctx_.io)));
    pnlLedName_->setStyleSheet(green ? QStringLiteral("background: black; color: rgb(0, 255, 0);"
                                                      " font-weight: bold;")
                                     : QStringLiteral("background: black; color: rgb(255, 0, 0);"
                                                      " font-weight: bold;"));
    btnIcon_->setIcon(glyphIcon(QString::fromLatin1(ledGlyph(model_.kind(ctx_.io)))));
    // Blocking rbOn_ keeps checking either button from re-entering the toggled slot, since only
    // rbOn_ is connected.
    const QSignalBlocker b(rbOn_);
    (model_.on ? rbOn_ : rbOff_)->setChecked(true);
}

int LedView::run(const QRect& icon) {
    ok_->setFocus();
    return runBeside(icon);
}

// ---- LcdView -------------------------------------------------------------------------

LcdView::LcdView(context::AppContext& ctx, QWidget* parent) : FrameDialog(parent), ctx_(ctx) {
    setProperty("dialogName", QStringLiteral("frmLcd"));
    model_.load(ctx_);
    auto* v = baseLayout(base_, 6);
    auto* group = makeGroup(fromCp(ctx_.msg(flowtile::kMsgLcd)), "pnlLcd", base_);
    auto* g = new QGridLayout(group);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(2);
    // Puts a label in row 0 over a list in row 1 of the given column. The label name replaces the
    // three-letter prefix, so "cmbLineNo" gives "lblLineNo".
    auto addList = [&](int col, const QString& label, const char* name) {
        auto* l = new QLabel(label, group);
        l->setObjectName(QStringLiteral("lbl") + QString::fromLatin1(name).mid(3));
        auto* c = new QComboBox(group);
        c->setObjectName(QString::fromLatin1(name));
        g->addWidget(l, 0, col);
        g->addWidget(c, 1, col);
        return std::make_pair(l, c);
    };
    cmbLineNo_ = addList(0, QStringLiteral("LineNo"), "cmbLineNo").second;
    cmbForm_ = addList(1, QStringLiteral("Format"), "cmbForm").second;
    static const char* dataNames[4] = {"cmbDat1", "cmbDat2", "cmbDat3", "cmbDat4"};
    for (int i = 0; i < 4; ++i) {
        // The data lists take columns 2..5 with captions "Data1" to "Data4".
        auto [l, c] = addList(2 + i, QStringLiteral("Data%1").arg(i + 1), dataNames[i]);
        lblDat_[i] = l;
        cmbDat_[i] = c;
        c->setMinimumWidth(64);
        connect(c, &QComboBox::activated, this, [this, i](int entry) {
            model_.chooseData(i, entry);
            refresh();
            ok_->setFocus();
        });
    }
    v->addWidget(group);
    // The text to display: no input method forced, one LCD line long.
    edtCmt_ = addTextRow(v, base_, QStringLiteral("Text"), model_.text, 180);
    // The entry is capped at the model's character limit.
    edtCmt_->setMaxLength(dialogs::LcdDialog::kMaxTextChars);
    // Fixed pitch and wide enough for a whole line, as the LCD shows it.
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(edtCmt_->font().pointSizeF());
    edtCmt_->setFont(mono);
    // Width of 16 ideographic spaces (U+3000, full width) plus 16 px of margin.
    edtCmt_->setMinimumWidth(QFontMetrics(mono).horizontalAdvance(QString(16, QChar(0x3000))) + 16);
    v->addWidget(makeButtonRow());

    // Line entries "1" and "2" map to model line indices 0 and 1.
    fillCombo(cmbLineNo_, {"1", "2"});
    fillCombo(cmbForm_, std::vector<std::string>(dialogs::LcdDialog::kFormatNames.begin(),
                                                 dialogs::LcdDialog::kFormatNames.end()));
    // One data list, built from the I/O configuration, fills all four lists.
    const auto data = dialogs::LcdDialog::dataList(ctx_.io);
    for (QComboBox* c : cmbDat_) fillCombo(c, data);

    connect(cmbLineNo_, &QComboBox::activated, this, [this](int i) {
        model_.chooseLine(i);
        ok_->setFocus();
    });
    // refresh follows a format change to re-read how many data lists to show.
    connect(cmbForm_, &QComboBox::activated, this, [this](int f) {
        model_.chooseFormat(f);
        refresh();
        ok_->setFocus();
    });
    connect(ok_, &QPushButton::clicked, this, [this] {
        model_.text = toCp(edtCmt_->text());
        if (auto refusal = model_.accept(ctx_)) {
            dialogs::showRefusal(ctx_, *refusal);
            return;
        }
        done(editor::kDialogOk);
    });
    refresh();
}

// Shows the first shownDataLists() lists with their labels. For example, 2 shows Data1 and Data2
// and hides Data3 and Data4.
void LcdView::refresh() {
    const QSignalBlocker b1(cmbLineNo_), b2(cmbForm_);
    cmbLineNo_->setCurrentIndex(model_.line);
    cmbForm_->setCurrentIndex(model_.format);
    const int shown = model_.shownDataLists();
    for (int i = 0; i < 4; ++i) {
        const QSignalBlocker b(cmbDat_[i]);
        cmbDat_[i]->setCurrentIndex(model_.data[static_cast<size_t>(i)]);
        cmbDat_[i]->setVisible(i < shown);
        lblDat_[i]->setVisible(i < shown);
    }
    // One list width less for each hidden list.
    base_->layout()->activate();
    layout()->activate();
    adjustSize();
}

int LcdView::run(const QRect& icon) {
    ok_->setFocus();
    return runBeside(icon);
}

// ---- entry points ----------------------------------------------------------------------

int runSensorDialog(context::AppContext& ctx, const QRect& icon, QWidget* parent) {
    // Each entry point hands its view type to runView with the icon rectangle and parent.
    return runView<SensorView>(ctx, icon, parent);
}

int runDirDialog(context::AppContext& ctx, const QRect& icon, QWidget* parent) {
    return runView<DirView>(ctx, icon, parent);
}

int runOutDialog(context::AppContext& ctx, const QRect& icon, QWidget* parent) {
    return runView<OutView>(ctx, icon, parent);
}

int runLedDialog(context::AppContext& ctx, const QRect& icon, QWidget* parent) {
    return runView<LedView>(ctx, icon, parent);
}

int runLcdDialog(context::AppContext& ctx, const QRect& icon, QWidget* parent) {
    return runView<LcdView>(ctx, icon, parent);
}

}  // namespace flowtile::ui
