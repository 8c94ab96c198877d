/*
 * Implements the widget pieces the command dialogs share: a byte-limit validator, a whole-number
 * range validator, and the base and comment row layouts. Byte counts are taken after converting
 * with toCp, so every limit is in file code-page bytes, not in characters.
 */
#include "ui/dialogs/dialog_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/context/app_context.h"
#include "core/dialogs/constants.h"
#include "core/model/program_file.h"
#include "ui/common/qt_text.h"

namespace flowtile::ui {

ByteLimitValidator::ByteLimitValidator(std::function<std::size_t()> budget, QObject* parent)
    : QValidator(parent), budget_(std::move(budget)) {}

QValidator::State ByteLimitValidator::validate(QString& input, int& /*pos*/) const {
    // budget_ is called on each validation, so a budget that changes applies from the next
    // keystroke. A text over the limit is Invalid outright and never Intermediate.
    return toCp(input).size() <= budget_() ? Acceptable : Invalid;
}

FieldNumberValidator::FieldNumberValidator(int minimum, int maximum, QObject* parent)
    : QValidator(parent), minimum_(minimum), maximum_(maximum) {}

QValidator::State FieldNumberValidator::validate(QString& input, int& /*pos*/) const {
    // The text is trimmed, then an optional sign is skipped. For example, "-" or "" is
    // Intermediate, "+5" is checked as 5, and "A1" passes as a name.
    const QString t = input.trimmed();
    int i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) ++i;
    if (i == t.size()) return Intermediate;  // a sign alone, or nothing yet
    for (int k = i; k < t.size(); ++k) {
        // Any non-digit after the sign makes the whole text pass as a name, so "12a" is Acceptable
        // here as well.
        if (!t[k].isDigit()) return Acceptable;  // a name, not a number
    }
    bool ok = false;
    // A digit string too long for toLongLong fails the conversion and is Invalid, like a value
    // outside the range.
    const qlonglong v = t.toLongLong(&ok);
    return ok && v >= minimum_ && v <= maximum_ ? Acceptable : Invalid;
}

void limitBytes(QLineEdit* edit, std::size_t bytes) {
    // The validator is parented to the edit, so it is deleted along with the edit; its budget
    // stays fixed at `bytes`.
    edit->setValidator(new ByteLimitValidator([bytes] { return bytes; }, edit));
}

void limitToRowText(QLineEdit* edit) { limitBytes(edit, model::kMaxRowTextBytes); }

QVBoxLayout* baseLayout(QWidget* base, int spacing) {
    auto* v = new QVBoxLayout(base);
    v->setContentsMargins(8, 8, 8, 8);
    if (spacing >= 0) v->setSpacing(spacing);
    return v;
}

QLineEdit* addTextRow(QVBoxLayout* v, QWidget* parent, const QString& label,
                      const std::string& text, int minimumWidth) {
    auto* row = new QHBoxLayout;
    auto* lbl = new QLabel(label, parent);
    lbl->setObjectName(QStringLiteral("lblCmt"));
    auto* edt = new QLineEdit(fromCp(text), parent);
    edt->setObjectName(QStringLiteral("edtCmt"));
    edt->setMinimumWidth(minimumWidth);
    limitToRowText(edt);
    row->addWidget(lbl);
    row->addSpacing(4);
    row->addWidget(edt, 1);
    v->addLayout(row);
    return edt;
}

QLineEdit* addCommentRow(context::AppContext& ctx, QVBoxLayout* v, QWidget* parent,
                         const std::string& comment, int minimumWidth) {
    return addTextRow(v, parent, fromCp(ctx.msg(flowtile::kMsgComment)), comment, minimumWidth);
}

}  // namespace flowtile::ui
