#include "ui/dialogs/dialog_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/context/app_context.h"
#include "ui/app/qt_text.h"
#include "core/dialogs/constants.h"

namespace flowtile::ui {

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
    row->addWidget(lbl);
    row->addSpacing(4);
    row->addWidget(edt, 1);
    v->addLayout(row);
    return edt;
}

QLineEdit* addCommentRow(app::AppContext& ctx, QVBoxLayout* v, QWidget* parent,
                         const std::string& comment, int minimumWidth) {
    return addTextRow(v, parent, fromCp(ctx.msg(flowtile::kMsgComment)), comment, minimumWidth);
}

}  // namespace flowtile::ui
