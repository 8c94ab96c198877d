/*
 * Builds the modal clock-setting dialog as a view over tools::ClockSetting: six line edits from
 * year to second, separators between them, and set, get and close buttons. Each edit copies its
 * text into the model's fields as the user types. The model calls back through the ClockView
 * interface (refresh, focusField, focusClose), and the constructor and destructor register and
 * clear the window as its view. run wraps the modal loop in onActivate and onClose, and a key
 * filter on every edit drops typed characters the model rejects.
 */
#include "ui/tools/clock_window.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "core/context/own_texts.h"
#include "ui/common/qt_text.h"

namespace flowtile::ui {

ClockWindow::ClockWindow(context::AppContext& ctx, serial::Link& link, QWidget* parent)
    : QDialog(parent), model_(ctx, link) {
    setObjectName(QStringLiteral("frmTimeSet"));
    // The model reaches the window through this pointer from here on; the destructor sets it back
    // to null before the window's members are destroyed.
    model_.setView(this);
    const int language = ctx.language();
    setWindowTitle(fromCp(context::ownText(context::OwnText::ClockCaption, language)));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(14, 14, 14, 10);
    root->setSpacing(12);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    const char* names[] = {"edtYear", "edtMonth", "edtDay", "edtHour", "edtMin", "edtSec"};
    // An empty separator adds no label: after the day field a 14-pixel gap splits the date from
    // the time, and after the second field nothing follows.
    const char* separators[] = {"/", "/", "", ":", ":", ""};
    // Paste and drop go through the same rule as typing.
    auto* validator =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), this);
    QFont big = font();
    big.setPointSize(big.pointSize() + 3);
    for (int f = 0; f < tools::kClockFields; ++f) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(names[f]));
        // The year takes four characters and is 64 pixels wide; each of the other five fields
        // takes two characters and is 40 pixels wide.
        e->setMaxLength(f == tools::kYear ? 4 : 2);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The six edits share one validator, owned by the dialog, so it lives as long as the edits
        // do.
        e->setValidator(validator);
        e->setFont(big);
        e->setFixedWidth(f == tools::kYear ? 64 : 40);
        // Routes the edit's key presses through eventFilter below before the edit sees them.
        e->installEventFilter(this);
        fields_[static_cast<std::size_t>(f)] = e;
        row->addWidget(e);
        if (*separators[f]) {
            auto* s = new QLabel(QLatin1String(separators[f]), this);
            s->setFont(big);
            row->addWidget(s);
        } else if (f == tools::kDay) {
            row->addSpacing(14);
        }
        // textEdited fires only on user edits, not on setText, so refresh writing the model's text
        // back into a field never loops back into the model.
        connect(e, &QLineEdit::textEdited, this, [this, f](const QString& t) {
            model_.fields[static_cast<std::size_t>(f)] = t.toStdString();
        });
    }
    row->addStretch(1);
    root->addLayout(row);
    auto* buttons = new QHBoxLayout;
    btnTimeSet_ =
        new QPushButton(fromCp(context::ownText(context::OwnText::ClockSet, language)), this);
    btnTimeSet_->setObjectName(QStringLiteral("btnTimeSet"));
    btnTimeGet_ =
        new QPushButton(fromCp(context::ownText(context::OwnText::ClockGet, language)), this);
    btnTimeGet_->setObjectName(QStringLiteral("btnTimeGet"));
    btnClose_ = new QPushButton(this);
    btnClose_->setObjectName(QStringLiteral("btnClose"));
    for (QPushButton* b : {btnTimeSet_, btnTimeGet_, btnClose_}) {
        // With auto-default off, pressing Return in a field presses none of the three buttons.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    root->addLayout(buttons);
    // The dialog takes its layout's size hint and cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnTimeSet_, &QPushButton::clicked, this, [this] { model_.setClicked(); });
    connect(btnTimeGet_, &QPushButton::clicked, this, [this] { model_.getClicked(); });
    connect(btnClose_, &QPushButton::clicked, this, [this] { accept(); });
}

ClockWindow::~ClockWindow() { model_.setView(nullptr); }

// onActivate runs before the dialog shows, and onClose runs after exec returns however the dialog
// closed; exec's result is passed back.
int ClockWindow::run() {
    model_.onActivate();
    const int result = exec();
    model_.onClose();
    return result;
}

void ClockWindow::refresh() {
    btnClose_->setText(fromCp(model_.closeCaption));
    for (int f = 0; f < tools::kClockFields; ++f) {
        const QString text = QString::fromStdString(model_.fields[static_cast<std::size_t>(f)]);
        QLineEdit* e = fields_[static_cast<std::size_t>(f)];
        // A field is only written when its text differs, because setText moves the cursor to the
        // end and clears the selection of a field being typed in.
        if (e->text() != text) e->setText(text);
    }
}

void ClockWindow::focusField(tools::ClockField field) {
    QLineEdit* e = fields_[static_cast<std::size_t>(field)];
    e->setFocus();
    e->selectAll();
}

void ClockWindow::focusClose() { btnClose_->setFocus(); }

bool ClockWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Typed characters other than digits, "." and Backspace are dropped;
        // keys without text (arrows, Tab, Delete) keep their usual work.
        if (text.size() == 1 && text[0].unicode() >= 0x20 && text[0].unicode() != 0x7F &&
            !tools::ClockSetting::keyAccepted(
                static_cast<char>(text[0].unicode() < 0x80 ? text[0].unicode() : 0)))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace flowtile::ui
