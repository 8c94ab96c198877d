/*
 * Builds the views of the timer and variable command dialogs. Each constructor loads its model
 * from the context, lays the widgets out from the model's lists and visibility flags, and connects
 * every button, slider and list to a model method followed by redraw(), which copies the model's
 * state back into the widgets. TimerView raises redrawing_ around redraw so that the slider's own
 * valueChanged is not sent back to the model. OK copies the comment into the model and closes with
 * the model's accept result. The entry points build a view on the stack and run it beside the
 * row's icon.
 */
#include "ui/dialogs/data_views.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/context/app_context.h"
#include "core/context/editor_port.h"
#include "core/model/program_file.h"
#include "ui/common/glyphs.h"
#include "ui/common/qt_text.h"
#include "ui/dialogs/command_dialogs.h"
#include "ui/dialogs/dialog_widgets.h"

namespace flowtile::ui {

namespace {

// Entries are added in the model's order, so a list index is the model's entry index. Each one is
// converted from the file code page, and AdjustToContents widens the box to its longest entry.
QComboBox* makeList(const std::vector<std::string>& entries, const char* name, QWidget* parent) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    c->setMaxVisibleItems(20);
    for (const std::string& e : entries) c->addItem(fromCp(e));
    return c;
}

// Auto-repeat keeps stepping while the button is held. With autoDefault off, a focused step button
// does not take Enter from the dialog.
QPushButton* stepButton(const char* text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(QString::fromLatin1(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setAutoRepeat(true);
    b->setFixedWidth(40);
    b->setStyleSheet(QStringLiteral("padding: 3px 2px;"));
    return b;
}

}  // namespace

// ---- TimerView -----------------------------------------------------------------------

TimerView::TimerView(context::AppContext& ctx, QWidget* parent) : FrameDialog(parent), ctx_(ctx) {
    setProperty("dialogName", QStringLiteral("frmTimer"));
    layout()->setSizeConstraint(QLayout::SetFixedSize);  // hiding the track narrows the dialog
    // The model must be loaded first, because every list, range, caption and visibility below is
    // read from it.
    model_.load(ctx_);
    using Mode = dialogs::TimerDialog::Mode;

    auto* v = baseLayout(base_);
    auto* group = new QGroupBox(fromCp(ctx_.msg(model_.groupMessage())), base_);
    group->setObjectName(QStringLiteral("pnlTimer"));
    auto* g = new QVBoxLayout(group);

    auto* top = new QHBoxLayout;
    btnIcon_ = new QPushButton(group);
    btnIcon_->setObjectName(QStringLiteral("btnIcon"));
    // The Wait mode shows the wait glyph and every other mode shows the timer glyph; the glyph is
    // chosen once here and not changed by redraw.
    btnIcon_->setIcon(
        glyphIcon(model_.mode == Mode::Wait ? QStringLiteral("wait") : QStringLiteral("timer")));
    btnIcon_->setIconSize(QSize(48, 32));
    btnIcon_->setFixedSize(64, 44);
    btnIcon_->setAutoDefault(false);
    top->addWidget(btnIcon_);
    top->addSpacing(6);

    cmbTimer_ = makeList(model_.timerList, "cmbTimer", group);
    btnIsUpper_ = new QPushButton(group);
    btnIsUpper_->setObjectName(QStringLiteral("btnIsUpper"));
    btnIsUpper_->setAutoDefault(false);
    btnIsUpper_->setFixedWidth(40);
    btnIsUpper_->setStyleSheet(QStringLiteral("padding: 3px 2px; font-weight: bold;"));
    cmbVar_ = makeList(model_.valueList, "cmbVar", group);
    cmbVar_->setMinimumContentsLength(9);
    top->addWidget(cmbTimer_);
    top->addWidget(btnIsUpper_);
    top->addWidget(cmbVar_);
    top->addStretch(1);
    // These three visibilities are set only here; redraw re-checks only the track's visibility.
    cmbTimer_->setVisible(model_.showsTimerList());
    btnIsUpper_->setVisible(model_.showsComparison());
    cmbVar_->setVisible(model_.showsValueList());
    g->addLayout(top);

    pnlTrack_ = new QWidget(group);
    pnlTrack_->setObjectName(QStringLiteral("pnlTrack"));
    auto* t = new QHBoxLayout(pnlTrack_);
    t->setContentsMargins(0, 0, 0, 0);
    t->setSpacing(2);
    auto* b1000Down = stepButton("<<-", "btn1000mDown", pnlTrack_);
    auto* b100Down = stepButton("<-", "btn100mDown", pnlTrack_);
    auto* b100Up = stepButton("->", "btn100mUp", pnlTrack_);
    auto* b1000Up = stepButton("->>", "btn1000mUp", pnlTrack_);
    tBar_ = new QSlider(Qt::Horizontal, pnlTrack_);
    tBar_->setObjectName(QStringLiteral("tBar"));
    // The slider works in the model's own time units between its minimum and maximum, with page
    // steps and ticks every 50 units.
    tBar_->setRange(model_.time.minimum, model_.time.maximum);
    tBar_->setPageStep(50);
    tBar_->setTickInterval(50);
    tBar_->setTickPosition(QSlider::TicksBelow);
    tBar_->setMinimumWidth(260);
    t->addWidget(b1000Down);
    t->addWidget(b100Down);
    t->addWidget(tBar_, 1);
    t->addWidget(b100Up);
    t->addWidget(b1000Up);
    pnlTrack_->setVisible(model_.showsTrack());
    g->addWidget(pnlTrack_);
    v->addWidget(group);

    edtCmt_ = addCommentRow(ctx_, v, base_, model_.comment, 200);
    v->addWidget(makeButtonRow());

    // Each button is paired with the delta it passes to model_.step. The icon button steps the
    // time as well, by kIconStep.
    const std::pair<QPushButton*, int> steps[] = {
        {b1000Down, dialogs::TimerDialog::kStepBigDown},
        {b100Down, dialogs::TimerDialog::kStepDown},
        {b100Up, dialogs::TimerDialog::kStepUp},
        {b1000Up, dialogs::TimerDialog::kStepBigUp},
        {btnIcon_, dialogs::TimerDialog::kIconStep},
    };
    for (auto [button, delta] : steps) {
        // The model clamps or rounds the time, and redraw then moves the slider to the result.
        // Focus goes back to OK so that Enter accepts.
        connect(button, &QPushButton::clicked, this, [this, delta] {
            model_.step(ctx_, delta);
            afterTimeChange();
            ok_->setFocus();
        });
    }
    // redraw's setValue emits valueChanged as well. Without the redrawing_ check, the model would
    // get its own position back and redraw would run again from inside itself.
    connect(tBar_, &QSlider::valueChanged, this, [this](int position) {
        if (redrawing_) return;
        model_.setPosition(ctx_, position);
        afterTimeChange();
    });
    // activated is emitted only for a user's choice, not for redraw's setCurrentIndex, so these
    // list handlers need no guard.
    connect(cmbTimer_, &QComboBox::activated, this, [this](int index) {
        model_.chooseTimer(index);
        redraw();
        ok_->setFocus();
    });
    connect(btnIsUpper_, &QPushButton::clicked, this, [this] {
        model_.toggleComparison();
        redraw();
    });
    connect(cmbVar_, &QComboBox::activated, this, [this](int index) {
        model_.chooseValue(index);
        redraw();
        ok_->setFocus();
    });
    connect(ok_, &QPushButton::clicked, this, [this] {
        // The comment is read from the edit only at OK, so Cancel leaves the model's comment
        // untouched.
        model_.comment = toCp(edtCmt_->text());
        done(model_.accept(ctx_));
    });
    // The first redraw puts the loaded selections, the comparison caption and the slider position
    // into the widgets.
    redraw();
}

void TimerView::afterTimeChange() { redraw(); }

// Each redraw rewrites the selections and the position from the model. Of the value list, only
// entry 0 gets its text re-read from model_.valueList; the other entries keep the text they were
// built with.
void TimerView::redraw() {
    redrawing_ = true;
    cmbTimer_->setCurrentIndex(model_.timer);
    btnIsUpper_->setText(QString::fromLatin1(model_.comparisonText()));
    cmbVar_->setItemText(0, fromCp(model_.valueList[0]));
    cmbVar_->setCurrentIndex(model_.valueEntry);
    tBar_->setValue(model_.time.position);
    const bool track = model_.showsTrack();
    // The track is shown or hidden only when the model's answer differs from its current state.
    if (pnlTrack_->isVisibleTo(this) != track) {
        pnlTrack_->setVisible(track);
        // Narrow or widen to what is shown now, innermost layout first.
        for (QWidget* w = pnlTrack_->parentWidget(); w; w = w->parentWidget()) {
            // Each layout from the track's parent outwards is activated at once, so the fixed-size
            // constraint resizes the dialog now and not on a later event. The loop stops at the
            // dialog, so outer widgets are not touched.
            if (w->layout()) w->layout()->activate();
            if (w == this) break;
        }
    }
    redrawing_ = false;
}

int TimerView::run(const QRect& icon) {
    // Focus goes to OK before the dialog is shown, so Enter accepts the loaded values unchanged.
    ok_->setFocus();
    return runBeside(icon);
}

// ---- VarView ---------------------------------------------------------------------------

VarView::VarView(context::AppContext& ctx, QWidget* parent) : FrameDialog(parent), ctx_(ctx) {
    setProperty("dialogName", QStringLiteral("frmVar"));
    // A fixed size lets the dialog follow the board buttons as they are shown or hidden.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    model_.load(ctx_);

    auto* v = baseLayout(base_);
    auto* group = new QGroupBox(fromCp(ctx_.msg(flowtile::kMsgVariableCommand)), base_);
    group->setObjectName(QStringLiteral("pnlVar"));
    auto* g = new QGridLayout(group);
    g->setHorizontalSpacing(4);

    // The headings go in grid row 0 above columns 1, 4, 5 and 6. The board-button columns 0 and 3
    // and the first operator's column 2 have no heading.
    auto label = [&](int message, const char* name, int column) {
        auto* l = new QLabel(fromCp(ctx_.msg(message)), group);
        l->setObjectName(QString::fromLatin1(name));
        g->addWidget(l, 0, column);
        return l;
    };
    label(flowtile::kMsgVariable, "lblVar1", 1);
    label(flowtile::kMsgVariable, "lblVar2", 4);
    label(flowtile::kMsgOperator, "lblOpe2", 5);
    QLabel* lblValue = label(flowtile::kMsgValue, "lblValue", 6);
    lblValue->setToolTip(QString::fromUtf8(
        "\xe3\x82\xbb\xe3\x83\xb3\xe3\x82\xb5\xe3\x83\xbc\xe3\x81\xa8\xe6\xaf\x94\xe8\xbc\x83"
        "\xe3\x81\x99\xe3\x82\x8b\xe5\xa0\xb4\xe5\x90\x88\xe3\x81\xaf\xef\xbc\x91\xef\xbc\x90"
        "\xef\xbc\x8e\xef\xbc\x92\xef\xbc\x93\xe5\x80\x8d\xe3\x81\x97\xe3\x81\xa6\xe4\xb8\x8b"
        "\xe3\x81\x95\xe3\x81\x84\xe3\x80\x82"));

    // A flat, bold button whose disabled look is greyed; redraw sets its caption, visibility and
    // enabled state.
    auto boardButton = [&](const char* name) {
        auto* b = new QPushButton(group);
        b->setObjectName(QString::fromLatin1(name));
        b->setFlat(true);
        b->setAutoDefault(false);
        b->setStyleSheet(
            QStringLiteral("QPushButton { padding: 3px 4px; color: #102cc8; font-weight: bold; }"
                           "QPushButton:disabled { color: #7f93b5; }"));
        return b;
    };
    btnID1_ = boardButton("btnID1");
    btnID2_ = boardButton("btnID2");
    cmbVar1_ = makeList(model_.targetList, "cmbVar1", group);
    cmbOpe1_ = makeList(model_.op1List, "cmbOpe1", group);
    cmbVar2_ = makeList(model_.operandList, "cmbVar2", group);
    cmbOpe2_ = makeList(model_.op2List, "cmbOpe2", group);
    cmbValue_ = makeList(model_.valueList, "cmbValue", group);
    // With an editable list, a constant can be typed as well as a named source chosen from the
    // list.
    cmbValue_->setEditable(true);
    // A typed constant is one six-character field of the program file; the
    // names of the sources pass as they are.
    cmbValue_->lineEdit()->setValidator(
        new FieldNumberValidator(model::kMinFieldValue, model::kMaxFieldValue, cmbValue_));
    // NoInsert keeps typed constants out of the list. With no completer, typing is not completed
    // into a source's name.
    cmbValue_->setInsertPolicy(QComboBox::NoInsert);
    cmbValue_->setCompleter(nullptr);
    cmbValue_->setMinimumContentsLength(7);
    g->addWidget(btnID1_, 1, 0);
    g->addWidget(cmbVar1_, 1, 1);
    g->addWidget(cmbOpe1_, 1, 2);
    g->addWidget(btnID2_, 1, 3);
    g->addWidget(cmbVar2_, 1, 4);
    g->addWidget(cmbOpe2_, 1, 5);
    g->addWidget(cmbValue_, 1, 6);

    pnlExpression_ = new QLabel(group);
    pnlExpression_->setObjectName(QStringLiteral("pnlExpression"));
    pnlExpression_->setFrameShape(QFrame::StyledPanel);
    pnlExpression_->setFrameShadow(QFrame::Sunken);
    pnlExpression_->setMinimumHeight(28);
    pnlExpression_->setAlignment(Qt::AlignCenter);
    pnlExpression_->setStyleSheet(
        QStringLiteral("background: white; padding: 2px 6px; font-weight: bold;"
                       " color: #102cc8;"));
    // The expression preview spans all seven columns of grid row 2.
    g->addWidget(pnlExpression_, 2, 0, 1, 7);
    v->addWidget(group);

    // One menu serves both board buttons. askBoard stores in the "asker" property which button
    // opened it, and the chosen entry passes that number to chooseBoard.
    ppIdMenu_ = new QMenu(this);
    ppIdMenu_->setObjectName(QStringLiteral("ppIdMenu"));
    // Entries 0 to kBoardCount - 1 are added in order, so the board number given to chooseBoard is
    // the entry's position.
    for (int board = 0; board < model::kBoardCount; ++board) {
        QAction* a = ppIdMenu_->addAction(QString::fromStdString(model::boardMenuEntry(board)));
        connect(a, &QAction::triggered, this, [this, board] {
            model_.chooseBoard(ctx_, ppIdMenu_->property("asker").toInt(), board);
            redraw();
        });
    }
    ppIdMenu_->addSeparator();
    ppIdMenu_->addAction(QStringLiteral("Cancel"));  // does nothing

    edtCmt_ = addCommentRow(ctx_, v, base_, model_.comment, 200);
    v->addWidget(makeButtonRow());

    // Wires a list's activated signal to one of the model's choose methods through a
    // member-function pointer, so all five lists share the same redraw and focus steps.
    auto forward = [this](QComboBox* list,
                          void (dialogs::VarDialog::*choose)(const context::AppContext&, int)) {
        connect(list, &QComboBox::activated, this, [this, choose](int index) {
            (model_.*choose)(ctx_, index);
            redraw();
            ok_->setFocus();  // closing a list moves on to OK
        });
    };
    forward(cmbVar1_, &dialogs::VarDialog::chooseTarget);
    forward(cmbOpe1_, &dialogs::VarDialog::chooseOp1);
    forward(cmbVar2_, &dialogs::VarDialog::chooseOperand);
    forward(cmbOpe2_, &dialogs::VarDialog::chooseOp2);
    forward(cmbValue_, &dialogs::VarDialog::chooseValue);
    connect(cmbValue_->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        // typing_ stays true through redraw, so the text being typed and its caret are left alone
        // while the preview and the other widgets follow the model.
        typing_ = true;
        model_.typeValue(ctx_, toCp(text));
        redraw();
        typing_ = false;
    });
    // Once typing ends, a redraw without typing_ replaces the edit's text with the model's entry
    // or value text.
    connect(cmbValue_->lineEdit(), &QLineEdit::editingFinished, this, [this] { redraw(); });
    // The list keeps Enter to itself: Enter in the value accepts the dialog.
    connect(cmbValue_->lineEdit(), &QLineEdit::returnPressed, this, [this] { ok_->click(); });
    connect(btnID1_, &QPushButton::clicked, this, [this] { askBoard(1); });
    connect(btnID2_, &QPushButton::clicked, this, [this] { askBoard(2); });
    connect(ok_, &QPushButton::clicked, this, [this] {
        model_.comment = toCp(edtCmt_->text());
        done(model_.accept(ctx_));
    });
    redraw();
}

// The menu opens 16 pixels to the right of the asking button's left edge and 16 pixels below its
// bottom edge.
void VarView::askBoard(int button) {
    QPushButton* b = button == 1 ? btnID1_ : btnID2_;
    ppIdMenu_->setProperty("asker", button);
    ppIdMenu_->popup(b->mapToGlobal(QPoint(16, b->height() + 16)));
}

void VarView::redraw() {
    redrawing_ = true;
    cmbVar1_->setCurrentIndex(model_.target);
    cmbOpe1_->setCurrentIndex(model_.op1);
    cmbVar2_->setCurrentIndex(model_.operandEntry);
    cmbOpe2_->setCurrentIndex(model_.op2);
    if (!typing_) {
        // Only entries from 1 upwards are selected by index. A valueEntry of 0 or less clears the
        // selection and shows the model's valueText in the edit instead.
        if (model_.valueEntry >= 1) {
            cmbValue_->setCurrentIndex(model_.valueEntry);
        } else {
            cmbValue_->setCurrentIndex(-1);
            cmbValue_->setEditText(fromCp(model_.valueText));
        }
    }
    // Each redraw sets the captions, visibility and enabled state of the board buttons from the
    // model, so a board or operand choice can show, hide or grey them.
    btnID1_->setVisible(model_.boardsShown);
    btnID1_->setEnabled(model_.boards.enabled1);
    btnID1_->setText(QString::fromStdString(model::boardButtonCaption(model_.boards.id1)));
    btnID2_->setVisible(model_.board2Shown);
    btnID2_->setEnabled(model_.boards.enabled2);
    btnID2_->setText(QString::fromStdString(model::boardButtonCaption(model_.boards.id2)));
    // The preview is rebuilt from the model on every redraw, including one after each typed
    // character.
    pnlExpression_->setText(fromCp(model_.preview(ctx_)));
    redrawing_ = false;
}

int VarView::run(const QRect& icon) {
    ok_->setFocus();
    return runBeside(icon);
}

// ---- entry points ----------------------------------------------------------------------

int runTimerDialog(context::AppContext& ctx, const QRect& icon, QWidget* parent) {
    // Each call builds a new view, so the model is loaded again from editCommand every time the
    // dialog opens.
    return runView<TimerView>(ctx, icon, parent);
}

int runVarDialog(context::AppContext& ctx, const QRect& icon, QWidget* parent) {
    return runView<VarView>(ctx, icon, parent);
}

}  // namespace flowtile::ui
