/*
 * Builds the views of the condition, repeat and sub-program command dialogs over their models.
 * ConditionView builds its buttons in run from the model's button list and closes with the model's
 * choice as soon as one is clicked. RepeatView and SubProgView build in their constructors and
 * read their edits only when OK is clicked. SubProgView asks a caller-supplied chooser for a path
 * and hands it to the model, which may refuse it. Its run copies the edit tickbox into the
 * editor's request after the dialog closes.
 */
#include "ui/dialogs/flow_views.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/context/app_context.h"
#include "core/dialogs/constants.h"
#include "ui/common/glyphs.h"
#include "ui/common/qt_text.h"
#include "ui/dialogs/dialog_widgets.h"

namespace flowtile::ui {

// ---- ConditionView -------------------------------------------------------------------

ConditionView::ConditionView(context::AppContext& ctx, QWidget* parent)
    : FrameDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("FrameDialog"));
    setProperty("dialogName", QStringLiteral("frmCondition"));
}

int ConditionView::run(const QRect& icon) {
    model_.load(ctx_);
    auto* v = baseLayout(base_);
    auto* group = new QGroupBox(fromCp(ctx_.msg(flowtile::kMsgConditionGroup)), base_);
    group->setObjectName(QStringLiteral("pnlCondition"));
    auto* gv = new QVBoxLayout(group);
    gv->setSpacing(4);
    // The names follow the order of ConditionDialog::kButtonValues. Each kind's order is found by
    // a linear search of that table.
    static const char* names[8] = {"btnLoop", "btnLed",  "btnSensor", "btnTimer",
                                   "btnVar",  "btnCode", "btnOut",    "btnDir"};
    QPushButton* focus = nullptr;
    for (size_t i = 0; i < model_.buttons.size(); ++i) {
        const int kind = model_.buttons[i];
        int order = 0;
        while (order < 8 && dialogs::ConditionDialog::kButtonValues[order] != kind) ++order;
        auto* b = glyphButton(QString::fromLatin1(conditionGlyph(kind)),
                              fromCp(ctx_.msg(flowtile::kMsgConditionFirst + order)), group);
        // A kind not in the table gets order 8, the name btnBall and the caption
        // kMsgConditionFirst + 8.
        b->setObjectName(QString::fromLatin1(order < 8 ? names[order] : "btnBall"));
        b->setMinimumWidth(170);
        // The model's choice becomes the dialog's result, so one click on a button closes the
        // dialog.
        connect(b, &QPushButton::clicked, this, [this, kind] { done(model_.choose(ctx_, kind)); });
        gv->addWidget(b);
        // model_.focused is a position in model_.buttons, so that button takes the focus.
        if (static_cast<int>(i) == model_.focused) focus = b;
    }
    v->addWidget(group);
    v->addWidget(makeButtonRow(false));
    if (focus) focus->setFocus();
    return runBeside(icon);
}

// ---- RepeatView ----------------------------------------------------------------------

RepeatView::RepeatView(context::AppContext& ctx, QWidget* parent) : FrameDialog(parent), ctx_(ctx) {
    model_.load(ctx_);
    auto* v = baseLayout(base_);
    auto* group = new QGroupBox(fromCp(ctx_.msg(flowtile::kMsgRepeat)), base_);
    group->setObjectName(QStringLiteral("pnlRepeat"));
    auto* g = new QGridLayout(group);
    auto* icon = new QLabel(group);
    icon->setPixmap(glyphPixmap(QStringLiteral("for"), QSize(48, 32), devicePixelRatioF()));
    g->addWidget(icon, 0, 0);
    edtRepeat_ = new QLineEdit(QString::number(model_.count), group);
    edtRepeat_->setObjectName(QStringLiteral("edtRepeat"));
    edtRepeat_->setMaximumWidth(70);
    edtRepeat_->setAlignment(Qt::AlignRight);
    g->addWidget(edtRepeat_, 0, 1);
    // The up-down beside the count.
    auto* ud = new QWidget(group);
    auto* udl = new QVBoxLayout(ud);
    udl->setContentsMargins(0, 0, 0, 0);
    udl->setSpacing(0);
    for (int step : {1, -1}) {
        auto* b = new QToolButton(ud);
        b->setArrowType(step > 0 ? Qt::UpArrow : Qt::DownArrow);
        b->setObjectName(step > 0 ? QStringLiteral("udRepeatUp") : QStringLiteral("udRepeatDown"));
        b->setFixedSize(18, 13);
        b->setAutoRepeat(true);
        connect(b, &QToolButton::clicked, this, [this, step] {
            // A text that is not a number counts as 0. The sum is clamped to 0 to 100, so "100"
            // plus one stays 100 and "abc" minus one becomes 0.
            int n = dialogs::parseIntOrZero(toCp(edtRepeat_->text())) + step;
            n = n < 0 ? 0 : (n > 100 ? 100 : n);
            edtRepeat_->setText(QString::number(n));
        });
        udl->addWidget(b);
    }
    g->addWidget(ud, 0, 2);
    auto* unit = new QLabel(fromCp(ctx_.msg(flowtile::kMsgTimes)), group);
    unit->setObjectName(QStringLiteral("lblRepeat"));
    g->addWidget(unit, 0, 3);
    g->setColumnStretch(4, 1);
    v->addWidget(group);

    edtCmt_ = addCommentRow(ctx_, v, base_, model_.comment, 200);
    v->addWidget(makeButtonRow());
    connect(ok_, &QPushButton::clicked, this, [this] {
        model_.comment = toCp(edtCmt_->text());
        // The count edit has no validator, so whatever is typed reaches accept as text.
        done(model_.accept(ctx_, toCp(edtRepeat_->text())));
    });
}

int RepeatView::run(const QRect& icon) {
    ok_->setFocus();
    return runBeside(icon);
}

// ---- SubProgView ---------------------------------------------------------------------

SubProgView::SubProgView(context::AppContext& ctx, FileChooser chooseFile, QWidget* parent)
    : FrameDialog(parent), ctx_(ctx), chooseFile_(std::move(chooseFile)) {
    // The model is loaded first, because the mode, the name, the tickbox and the comment below all
    // come from it.
    model_.load(ctx_);
    auto* v = baseLayout(base_);
    auto* group = new QGroupBox(QStringLiteral("Sub-Program"), base_);
    group->setObjectName(QStringLiteral("gbProg"));
    auto* g = new QGridLayout(group);
    btnProg_ = new QPushButton(group);
    btnProg_->setObjectName(QStringLiteral("btnProg"));
    btnProg_->setIcon(
        glyphIcon(model_.callMode ? QStringLiteral("subprog") : QStringLiteral("return")));
    btnProg_->setIconSize(QSize(48, 32));
    btnProg_->setFixedSize(64, 44);
    btnProg_->setAutoDefault(false);
    g->addWidget(btnProg_, 0, 0, 2, 1);

    lblFname_ = new QLabel(QStringLiteral("File Name"), group);
    pnlFname_ = new QLabel(fromCp(model_.name), group);
    pnlFname_->setObjectName(QStringLiteral("pnlFname"));
    pnlFname_->setFrameShape(QFrame::StyledPanel);
    pnlFname_->setFrameShadow(QFrame::Sunken);
    pnlFname_->setMinimumWidth(180);
    pnlFname_->setStyleSheet(QStringLiteral("background: white; padding: 2px; font-weight: bold;"));
    ckEdit_ = new QCheckBox(fromCp(ctx_.msg(flowtile::kMsgOpenToEdit)), group);
    ckEdit_->setObjectName(QStringLiteral("ckEdit"));
    ckEdit_->setChecked(model_.editTicked);
    lblCmt_ = new QLabel(fromCp(ctx_.msg(flowtile::kMsgComment)), group);
    lblCmt_->setObjectName(QStringLiteral("lblCmt"));
    edtCmt_ = new QLineEdit(fromCp(model_.comment), group);
    edtCmt_->setObjectName(QStringLiteral("edtCmt"));
    edtCmt_->setMinimumWidth(180);
    limitToRowText(edtCmt_);
    // callMode decides which row is laid out: the file name with the edit tickbox, or the comment.
    // The other widgets are only hidden, so OK still reads both ckEdit_ and edtCmt_.
    if (model_.callMode) {
        g->addWidget(lblFname_, 0, 1);
        g->addWidget(pnlFname_, 0, 2);
        g->addWidget(ckEdit_, 1, 2);
        lblCmt_->hide();
        edtCmt_->hide();
        connect(btnProg_, &QPushButton::clicked, this, &SubProgView::pickFile);
        // The name box looks like a field, so clicking it picks the file too.
        pnlFname_->setCursor(Qt::PointingHandCursor);
        pnlFname_->installEventFilter(this);
    } else {
        g->addWidget(lblCmt_, 0, 1);
        g->addWidget(edtCmt_, 0, 2);
        lblFname_->hide();
        pnlFname_->hide();
        ckEdit_->hide();
    }
    v->addWidget(group);
    v->addWidget(makeButtonRow());
    connect(ok_, &QPushButton::clicked, this, [this] {
        model_.editTicked = ckEdit_->isChecked();
        model_.comment = toCp(edtCmt_->text());
        // When the model refuses, the message is shown and the dialog stays open; only an accepted
        // model closes it with OK.
        if (auto refusal = model_.accept(ctx_)) {
            dialogs::showRefusal(ctx_, *refusal);
            return;
        }
        done(editor::kDialogOk);
    });
}

// Only a left-button release on the name box picks a file; every other event goes on to
// FrameDialog.
bool SubProgView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pnlFname_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        pickFile();
        return true;
    }
    return FrameDialog::eventFilter(watched, event);
}

void SubProgView::pickFile() {
    editor::FileDialogRequest req;
    req.folder = model_.initialFolder(ctx_);
    req.initialPath = model_.initialFile(ctx_);
    req.filter = dialogs::SubProgDialog::fileFilter(ctx_);
    // The default extension follows the current style: "c" in the C-Code style, "Fwt" otherwise.
    req.defaultExtension = ctx_.codeStyle() ? "c" : "Fwt";
    const std::string path = chooseFile_ ? chooseFile_(req) : std::string();
    // With no chooser, or when the chooser is cancelled, the path is empty and nothing changes.
    if (path.empty()) return;
    if (auto refusal = model_.pickFile(ctx_, path)) dialogs::showRefusal(ctx_, *refusal);
    // The name box is refreshed from the model even after a refusal, so it shows whatever name the
    // model kept.
    pnlFname_->setText(fromCp(model_.name));
}

int SubProgView::run(const QRect& icon, editor::DialogRequest& request) {
    ok_->setFocus();
    const int r = runBeside(icon);
    // The tickbox is read after runBeside returns, so its state reaches the request whether OK or
    // Cancel closed the dialog.
    request.editTicked = ckEdit_->isChecked();
    return r;
}

}  // namespace flowtile::ui
