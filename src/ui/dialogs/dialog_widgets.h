// Widget pieces the command dialogs share: the base panel's layout, the
// comment row below the group, the entry point that shows a view beside its
// row's icon.
#pragma once

#include <QRect>
#include <QString>
#include <string>

class QLineEdit;
class QVBoxLayout;
class QWidget;

namespace flowtile::app {
struct AppContext;
}

namespace flowtile::ui {

// The vertical layout of a dialog's base panel, 8 pixels in from its edges;
// spacing < 0 keeps the style's spacing.
QVBoxLayout* baseLayout(QWidget* base, int spacing = -1);

// Label and edit of a text row (lblCmt, edtCmt) appended to `v`; the edit
// starts with `text` (file code page) and takes the rest of the width.
QLineEdit* addTextRow(QVBoxLayout* v, QWidget* parent, const QString& label,
                      const std::string& text, int minimumWidth);

// The comment row every command dialog ends with, captioned in the current
// language.
QLineEdit* addCommentRow(app::AppContext& ctx, QVBoxLayout* v, QWidget* parent,
                         const std::string& comment, int minimumWidth);

// Shows a command dialog view beside the row's icon and returns how it
// closed (kDialogOk / kDialogCancel).
template <class View>
int runView(app::AppContext& ctx, const QRect& icon, QWidget* parent) {
    View view(ctx, parent);
    return view.run(icon);
}

}  // namespace flowtile::ui
