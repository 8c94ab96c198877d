/*
 * Builds the motion command dialogs on top of their models. ValueColumn joins a value list, a
 * track bar and four step buttons, and it only emits signals; the owning view updates the model
 * and then redraws from it. MotorView wires one column per channel of a MotorChannels model, and
 * the three motor views choose which channels get a column. ServoView and PwmView wire their own
 * models directly. Every view loads its model in its constructor. On OK it copies the comment text
 * into the model and closes with the model's accept result. Each redraw blocks signals so that
 * pushing model values back into the widgets never calls the model again.
 */
#include "ui/dialogs/motion_views.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "core/context/app_context.h"
#include "core/dialogs/constants.h"
#include "ui/common/glyphs.h"
#include "ui/common/qt_text.h"
#include "ui/dialogs/command_dialogs.h"
#include "ui/dialogs/dialog_widgets.h"

namespace flowtile::ui {

using dialogs::ExtraChannel;
using dialogs::LeftChannel;
using dialogs::RightChannel;

namespace {

// Value texts are right-aligned in a fixed number of characters, so they are
// shown in a fixed-pitch font.
QFont valueFont() {
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setBold(true);
    return f;
}

QPushButton* stepButton(const QString& text, const QString& name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    // NoFocus keeps the focus on the track bar while a step button is clicked; SpeedView's icon
    // button reads that focus to pick a channel.
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedSize(34, 24);
    b->setStyleSheet(QStringLiteral("padding: 0px; font-size: 8pt;"));
    return b;
}

ValueColumn::Names motorNames(const QString& stem) {
    ValueColumn::Names n;
    // For example, stem "L" gives tBarLSpeed, cmbLSpeed and btnLup10, btnLup1, btnLdown1,
    // btnLdown10, in the +10, +1, -1, -10 order that Names expects.
    n.slider = QStringLiteral("tBar%1Speed").arg(stem);
    n.list = QStringLiteral("cmb%1Speed").arg(stem);
    n.steps = {QStringLiteral("btn%1up10").arg(stem), QStringLiteral("btn%1up1").arg(stem),
               QStringLiteral("btn%1down1").arg(stem), QStringLiteral("btn%1down10").arg(stem)};
    return n;
}

}  // namespace

// ---- ValueColumn -----------------------------------------------------------------------

ValueColumn::ValueColumn(const Names& names, int minimum, int maximum, QWidget* parent)
    : QWidget(parent) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    list_ = new QComboBox(this);
    list_->setObjectName(names.list);
    list_->setEditable(false);
    list_->setFont(valueFont());
    // Eight characters wide, matching the fixed-pitch value texts; PwmView narrows this to five.
    list_->setMinimumContentsLength(8);
    list_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list_->setMaxVisibleItems(17);
    v->addWidget(list_);

    auto* h = new QHBoxLayout;
    h->setSpacing(4);
    slider_ = new QSlider(Qt::Vertical, this);
    slider_->setObjectName(names.slider);
    slider_->setRange(minimum, maximum);
    // One tenth of the range: 20 for the motors' -100..100 and 10 for PWM's 0..100, used for both
    // page steps and ticks.
    const int page = (maximum - minimum) / 10;
    slider_->setPageStep(page);
    slider_->setTickInterval(page);
    slider_->setTickPosition(QSlider::TicksBothSides);
    slider_->setMinimumHeight(170);
    h->addStretch(1);
    h->addWidget(slider_);
    auto* steps = new QVBoxLayout;
    steps->setSpacing(2);
    // The glyphs and deltas run in the same order as Names::steps, so index i names, labels and
    // wires the same button.
    static const char* glyphs[4] = {"\u25B2\u25B2", "\u25B2", "\u25BC", "\u25BC\u25BC"};
    static const int deltas[4] = {10, 1, -1, -10};
    for (int i = 0; i < 4; ++i) {
        // A stretch before the third button pushes the two down buttons apart from the two up
        // buttons.
        if (i == 2) steps->addStretch(1);
        auto* b =
            stepButton(QString::fromUtf8(glyphs[i]), names.steps[static_cast<size_t>(i)], this);
        b->setToolTip(deltas[i] > 0 ? QStringLiteral("+%1").arg(deltas[i])
                                    : QString::number(deltas[i]));
        const int delta = deltas[i];
        connect(b, &QPushButton::clicked, this, [this, delta] {
            // The column does not move its own slider; the owner applies the delta to the model
            // and redraws, and the focus then goes back to the track bar.
            emit stepped(delta);
            slider_->setFocus();
        });
        steps->addWidget(b);
    }
    h->addLayout(steps);
    h->addStretch(1);
    v->addLayout(h);

    // valueChanged fires for mouse and key moves. It would also fire for programmatic setValue,
    // which is why display blocks it.
    connect(slider_, &QSlider::valueChanged, this, &ValueColumn::valueMoved);
    // activated is emitted only for a choice made by the user, not by setCurrentIndex in display.
    connect(list_, &QComboBox::activated, this, &ValueColumn::chosen);
}

// Pushes model state into the widgets with both widgets' signals blocked, so nothing is sent back
// to the model.
void ValueColumn::display(int value, const std::vector<std::string>& entries, int entry) {
    const QSignalBlocker blockSlider(slider_);
    const QSignalBlocker blockList(list_);
    slider_->setValue(value);
    // When the entry count changes, the list is rebuilt. Otherwise only entry 0 is retitled, and
    // the other entries keep their text.
    if (list_->count() != static_cast<int>(entries.size())) {
        list_->clear();
        for (const std::string& e : entries) list_->addItem(fromCp(e));
    } else {
        list_->setItemText(0, fromCp(entries.front()));
    }
    list_->setCurrentIndex(entry);
}

// ---- the motor dialogs ------------------------------------------------------------------

MotorView::MotorView(context::AppContext& ctx, dialogs::MotorChannels& model, QWidget* parent)
    : FrameDialog(parent), ctx_(ctx), channels_(model) {}

// channel indexes both columns_ (three slots) and the model's channels. Each handler changes the
// model and then redraws every column, since one change may show up in several values.
ValueColumn* MotorView::addColumn(int channel, const QString& stem) {
    auto* c = new ValueColumn(motorNames(stem), -100, 100, base_);
    columns_[static_cast<size_t>(channel)] = c;
    connect(c, &ValueColumn::valueMoved, this, [this, channel](int speed) {
        channels_.setSpeed(channel, speed);
        redraw();
    });
    connect(c, &ValueColumn::stepped, this, [this, channel](int delta) {
        channels_.step(channel, delta);
        redraw();
    });
    connect(c, &ValueColumn::chosen, this, [this, channel](int entry) {
        channels_.choose(channel, entry);
        redraw();
        // After a list choice the focus goes to OK. ok_ exists by then, because finish builds the
        // button row before the dialog can be shown.
        ok_->setFocus();
    });
    return c;
}

// Called last in each motor view's constructor, after the model is loaded and all columns are
// added. The redraw here fills the columns with their first values.
void MotorView::finish(QWidget* group, std::function<int()> accept) {
    QVBoxLayout* v = baseLayout(base_, 8);
    v->addWidget(group);
    edtCmt_ = addCommentRow(ctx_, v, base_, channels_.comment, 160);
    v->addWidget(makeButtonRow());
    // The comment is read only on OK; Cancel leaves the model's comment as loaded.
    connect(ok_, &QPushButton::clicked, this, [this, accept = std::move(accept)] {
        channels_.comment = toCp(edtCmt_->text());
        done(accept());
    });
    redraw();
    // The first present channel's track bar has the focus at show.
    for (ValueColumn* c : columns_) {
        if (c) {
            c->slider()->setFocus();
            break;
        }
    }
}

void MotorView::redraw() {
    for (int c = 0; c < 3; ++c) {
        // A channel without a column is skipped; ExMotorView, for example, fills only
        // ExtraChannel.
        if (ValueColumn* col = columns_[static_cast<size_t>(c)]) {
            const dialogs::SpeedChannel& ch = channels_.channel(c);
            col->display(ch.speed(), ch.sourceList(), ch.entry);
        }
    }
}

static QGroupBox* motorGroup(const QString& title, const QString& name, QWidget* parent) {
    auto* g = new QGroupBox(title, parent);
    g->setObjectName(name);
    return g;
}

SpeedView::SpeedView(context::AppContext& ctx, QWidget* parent) : MotorView(ctx, model_, parent) {
    setProperty("dialogName", QStringLiteral("frmSpeed"));
    // The model is loaded before any column is built; columns only read it later, in redraw.
    model_.load(ctx_);
    auto* group =
        motorGroup(fromCp(ctx_.msg(flowtile::kMsgMotor)), QStringLiteral("gbMotor"), base_);
    auto* h = new QHBoxLayout(group);
    h->setSpacing(10);
    h->addWidget(addColumn(LeftChannel, QStringLiteral("L")));
    btnIcon_ = new QPushButton(group);
    btnIcon_->setObjectName(QStringLiteral("btnIcon"));
    // The icon tells the model whether the left track bar has the focus, so clicking it must not
    // take the focus away.
    btnIcon_->setFocusPolicy(Qt::NoFocus);  // the icon acts on the focused track bar
    btnIcon_->setAutoDefault(false);
    btnIcon_->setIconSize(QSize(48, 32));
    btnIcon_->setFixedSize(64, 44);
    h->addWidget(btnIcon_, 0, Qt::AlignVCenter);
    h->addWidget(addColumn(RightChannel, QStringLiteral("R")));
    // btnIcon_ has to exist before finish, since finish's redraw runs during this constructor and
    // dispatches to SpeedView::redraw, which sets its icon.
    connect(btnIcon_, &QPushButton::clicked, this, [this] {
        model_.iconClick(column(LeftChannel)->slider()->hasFocus());
        redraw();
    });
    finish(group, [this] { return model_.accept(ctx_); });
}

void SpeedView::redraw() {
    MotorView::redraw();
    const int kind = model_.kind();
    // The icon is refreshed on every redraw, so it follows any change the model makes to kind.
    btnIcon_->setIcon(glyphIcon(QString::fromLatin1(rowGlyph(kind, kind))));
}

Motor3chView::Motor3chView(context::AppContext& ctx, QWidget* parent)
    : MotorView(ctx, model_, parent) {
    setProperty("dialogName", QStringLiteral("frm3chMotor"));
    model_.load(ctx_);
    auto* group =
        motorGroup(fromCp(ctx_.msg(flowtile::kMsgMotor3ch)), QStringLiteral("gb3chMotor"), base_);
    auto* h = new QHBoxLayout(group);
    h->setSpacing(10);
    // The layout order is left, extra, right, whatever the channel index values are.
    h->addWidget(addColumn(LeftChannel, QStringLiteral("L")));
    h->addWidget(addColumn(ExtraChannel, QStringLiteral("Ex")));
    h->addWidget(addColumn(RightChannel, QStringLiteral("R")));
    finish(group, [this] { return model_.accept(ctx_); });
}

ExMotorView::ExMotorView(context::AppContext& ctx, QWidget* parent)
    : MotorView(ctx, model_, parent) {
    setProperty("dialogName", QStringLiteral("frmExMotor"));
    model_.load(ctx_);
    auto* group =
        motorGroup(fromCp(ctx_.msg(flowtile::kMsgExtraMotor)), QStringLiteral("gbExMotor"), base_);
    auto* h = new QHBoxLayout(group);
    h->setSpacing(10);
    auto* icon = new QLabel(group);
    // A fixed picture, unlike SpeedView's icon, which changes with the model.
    icon->setPixmap(glyphPixmap(QStringLiteral("exmotor"), QSize(48, 32), devicePixelRatioF()));
    h->addWidget(icon, 0, Qt::AlignVCenter);
    h->addWidget(addColumn(ExtraChannel, QStringLiteral("Ex")));
    finish(group, [this] { return model_.accept(ctx_); });
}

// ---- ServoView ---------------------------------------------------------------------------

ServoView::ServoView(context::AppContext& ctx, QWidget* parent) : FrameDialog(parent), ctx_(ctx) {
    setProperty("dialogName", QStringLiteral("frmServo"));
    model_.load(ctx_);
    // The grid has two rows. The top row holds the icon in column 0, the connector button in
    // columns 1–2 and the value panel in columns 4–5. The bottom row holds <<, < in columns 0–1,
    // the track bar in columns 2–3 and >, >> in columns 4–5.
    QVBoxLayout* v = baseLayout(base_, 8);
    auto* group = new QGroupBox(QStringLiteral("Servo"), base_);
    group->setObjectName(QStringLiteral("gbServo"));
    auto* g = new QGridLayout(group);
    g->setHorizontalSpacing(6);
    auto* icon = new QLabel(group);
    icon->setPixmap(glyphPixmap(QStringLiteral("servo"), QSize(48, 32), devicePixelRatioF()));
    g->addWidget(icon, 0, 0);
    btnCN_ = new QPushButton(group);
    btnCN_->setObjectName(QStringLiteral("btnCN"));
    btnCN_->setAutoDefault(false);
    btnCN_->setMinimumWidth(72);
    g->addWidget(btnCN_, 0, 1, 1, 2);
    pnlServo_ = new QLabel(group);
    pnlServo_->setObjectName(QStringLiteral("pnlServo"));
    pnlServo_->setFont(valueFont());
    pnlServo_->setFrameShape(QFrame::StyledPanel);
    pnlServo_->setFrameShadow(QFrame::Sunken);
    pnlServo_->setAlignment(Qt::AlignCenter);
    pnlServo_->setMinimumWidth(72);
    pnlServo_->setStyleSheet(QStringLiteral("background: white; padding: 3px;"));
    g->addWidget(pnlServo_, 0, 4, 1, 2);

    struct Step {
        const char* text;
        const char* name;
        int delta;
        int column;
    };
    static const Step steps[4] = {{"<<", "btnDown101", -10, 0},
                                  {"<", "btnDown11", -1, 1},
                                  {">", "btnUp11", 1, 4},
                                  {">>", "btnUp101", 10, 5}};
    tBar_ = new QSlider(Qt::Horizontal, group);
    tBar_->setObjectName(QStringLiteral("tBar"));
    // The range is 0..100 with a step of 10 per page and per tick.
    tBar_->setRange(0, 100);
    tBar_->setPageStep(10);
    tBar_->setTickInterval(10);
    tBar_->setTickPosition(QSlider::TicksBelow);
    tBar_->setMinimumWidth(220);
    g->addWidget(tBar_, 1, 2, 1, 2);
    for (const Step& s : steps) {
        auto* b = stepButton(QString::fromLatin1(s.text), QString::fromLatin1(s.name), group);
        const int delta = s.delta;
        connect(b, &QPushButton::clicked, this, [this, delta] {
            model_.step(delta);
            redraw();
            // The focus returns to the bar, so that keys keep moving the servo after a step click.
            tBar_->setFocus();
        });
        g->addWidget(b, 1, s.column, Qt::AlignCenter);
    }
    v->addWidget(group);
    edtCmt_ = addCommentRow(ctx_, v, base_, model_.comment, 160);
    v->addWidget(makeButtonRow());

    // Each bar move goes to the model, and the redraw then puts the model's position back on the
    // bar with signals blocked.
    connect(tBar_, &QSlider::valueChanged, this, [this](int p) {
        model_.setPosition(p);
        redraw();
    });
    connect(btnCN_, &QPushButton::clicked, this, [this] {
        // Clicking the connector hands ctx_.io to the model; the redraw then shows the new caption
        // and value text.
        model_.clickConnector(ctx_.io);
        redraw();
    });
    connect(ok_, &QPushButton::clicked, this, [this] {
        model_.comment = toCp(edtCmt_->text());
        done(model_.accept(ctx_));
    });
    redraw();
    // The focus starts on OK, so Enter accepts at once.
    ok_->setFocus();
}

void ServoView::redraw() {
    const QSignalBlocker block(tBar_);
    // The bar shows model_.bar.position, not the raw slider value, so the model has the final say
    // on what is shown.
    tBar_->setValue(model_.bar.position);
    btnCN_->setText(fromCp(model_.connectorCaption()));
    pnlServo_->setText(fromCp(model_.valueText()));
}

// ---- PwmView -----------------------------------------------------------------------------

PwmView::PwmView(context::AppContext& ctx, QWidget* parent) : FrameDialog(parent), ctx_(ctx) {
    setProperty("dialogName", QStringLiteral("frmPwm"));
    model_.load(ctx_);
    QVBoxLayout* v = baseLayout(base_, 8);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    // One group per output. k is the same index as size_t for the std::array members, and n is the
    // 1-based label and name suffix.
    for (int i = 0; i < dialogs::PwmDialog::kOutputs; ++i) {
        const size_t k = static_cast<size_t>(i);
        const QString n = QString::number(i + 1);
        auto* group = new QGroupBox(QStringLiteral("PWM OUT %1").arg(n), base_);
        group->setObjectName(QStringLiteral("gbPwm%1").arg(n));
        auto* gv = new QVBoxLayout(group);
        gv->setSpacing(6);
        ckModify_[k] = new QCheckBox(QStringLiteral("Modify"), group);
        ckModify_[k]->setObjectName(QStringLiteral("ckModify%1").arg(n));
        gv->addWidget(ckModify_[k]);
        pnlCont_[k] = new QWidget(group);
        pnlCont_[k]->setObjectName(QStringLiteral("pnlCont%1").arg(n));
        QSizePolicy keep = pnlCont_[k]->sizePolicy();
        keep.setRetainSizeWhenHidden(true);  // a cleared output leaves its place empty
        pnlCont_[k]->setSizePolicy(keep);
        auto* pv = new QVBoxLayout(pnlCont_[k]);
        pv->setContentsMargins(0, 0, 0, 0);
        pv->setSpacing(6);
        ValueColumn::Names names;
        names.slider = QStringLiteral("tBar%1").arg(n);
        names.list = QStringLiteral("cmbSpeed%1").arg(n);
        // For example, output 1 gives btnUp101, btnUp11, btnDown11, btnDown101.
        names.steps = {QStringLiteral("btnUp10%1").arg(n), QStringLiteral("btnUp1%1").arg(n),
                       QStringLiteral("btnDown1%1").arg(n), QStringLiteral("btnDown10%1").arg(n)};
        columns_[k] = new ValueColumn(names, 0, 100, pnlCont_[k]);
        // A narrower list than the motor columns, since six outputs sit side by side.
        columns_[k]->list()->setMinimumContentsLength(5);
        pv->addWidget(columns_[k]);
        ckRev_[k] = new QCheckBox(QStringLiteral("Rev/Brk"), pnlCont_[k]);
        ckRev_[k]->setObjectName(QStringLiteral("ckRev%1").arg(n));
        pv->addWidget(ckRev_[k]);
        gv->addWidget(pnlCont_[k]);
        row->addWidget(group);

        connect(ckModify_[k], &QCheckBox::toggled, this, [this, k](bool on) {
            model_.outputs[k].modify = on;
            // The model flag and the panel change together. Hiding the panel keeps its space
            // because of retainSizeWhenHidden above.
            pnlCont_[k]->setVisible(on);
        });
        connect(ckRev_[k], &QCheckBox::toggled, this,
                [this, k](bool on) { model_.outputs[k].reverse = on; });
        connect(columns_[k], &ValueColumn::valueMoved, this, [this, i, k](int duty) {
            model_.outputs[k].setDuty(duty);
            // Only this output's widgets are redrawn; the other outputs are not touched.
            redraw(i);
        });
        connect(columns_[k], &ValueColumn::stepped, this, [this, i, k](int delta) {
            model_.outputs[k].step(delta);
            redraw(i);
        });
        connect(columns_[k], &ValueColumn::chosen, this, [this, i, k](int entry) {
            model_.outputs[k].choose(entry);
            redraw(i);
            ok_->setFocus();
        });
    }
    v->addLayout(row);
    edtCmt_ = addCommentRow(ctx_, v, base_, model_.comment, 160);
    v->addWidget(makeButtonRow());
    connect(ok_, &QPushButton::clicked, this, [this] {
        model_.comment = toCp(edtCmt_->text());
        done(model_.accept(ctx_));
    });
    // The first redraw of each output sets the checkboxes, the panel visibility and the column
    // from the loaded model.
    for (int i = 0; i < dialogs::PwmDialog::kOutputs; ++i) redraw(i);
    ok_->setFocus();
}

void PwmView::redraw(int i) {
    const size_t k = static_cast<size_t>(i);
    const dialogs::PwmOutput& o = model_.outputs[k];
    // Both checkboxes are blocked, so that setChecked does not feed back through their toggled
    // handlers.
    const QSignalBlocker b1(ckModify_[k]);
    const QSignalBlocker b2(ckRev_[k]);
    ckModify_[k]->setChecked(o.modify);
    ckRev_[k]->setChecked(o.reverse);
    pnlCont_[k]->setVisible(o.modify);
    columns_[k]->display(o.duty(), o.sourceList(), o.entry);
}

// ---- entry points ------------------------------------------------------------------------

int runSpeedDialog(context::AppContext& ctx, const QRect& icon, QWidget* parent) {
    // The five entry points differ only in the view type passed to runView.
    return runView<SpeedView>(ctx, icon, parent);
}

int runMotor3chDialog(context::AppContext& ctx, const QRect& icon, QWidget* parent) {
    return runView<Motor3chView>(ctx, icon, parent);
}

int runExMotorDialog(context::AppContext& ctx, const QRect& icon, QWidget* parent) {
    return runView<ExMotorView>(ctx, icon, parent);
}

int runServoDialog(context::AppContext& ctx, const QRect& icon, QWidget* parent) {
    return runView<ServoView>(ctx, icon, parent);
}

int runPwmDialog(context::AppContext& ctx, const QRect& icon, QWidget* parent) {
    return runView<PwmView>(ctx, icon, parent);
}

}  // namespace flowtile::ui
