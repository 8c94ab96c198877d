// Widget pieces the command dialogs share: the base panel's layout, the
// comment row below the group, the entry point that shows a view beside its
// row's icon.
#pragma once

#include <QRect>
#include <QString>
#include <QValidator>
#include <cstddef>
#include <functional>
#include <string>

class QLineEdit;
class QVBoxLayout;
class QWidget;

namespace flowtile::context {
struct AppContext;
}  // namespace flowtile::context

namespace flowtile::ui {

// Refuses an edit whose text would take more bytes in the file code page
// (CP932) than `budget()` allows at that moment: a row line of the program
// file holds so much text, and a Japanese character takes two bytes.
class ByteLimitValidator : public QValidator {
public:
    ByteLimitValidator(std::function<std::size_t()> budget, QObject* parent);
    State validate(QString& input, int& pos) const override;

private:
    std::function<std::size_t()> budget_;
};

// Refuses a typed whole number outside minimum ... maximum; text that is no
// number (a source's name in an editable list) is left alone.
class FieldNumberValidator : public QValidator {
public:
    FieldNumberValidator(int minimum, int maximum, QObject* parent);
    State validate(QString& input, int& pos) const override;

private:
    int minimum_;
    int maximum_;
};

// Limits `edit` to `bytes` bytes in the file code page.
void limitBytes(QLineEdit* edit, std::size_t bytes);

// Limits `edit` to what a row's comment holds in the program file.
void limitToRowText(QLineEdit* edit);

// The vertical layout of a dialog's base panel, 8 pixels in from its edges;
// spacing < 0 keeps the style's spacing.
QVBoxLayout* baseLayout(QWidget* base, int spacing = -1);

// Label and edit of a text row (lblCmt, edtCmt) appended to `v`; the edit
// starts with `text` (file code page), takes the rest of the width and holds
// at most what a row's comment holds.
QLineEdit* addTextRow(QVBoxLayout* v, QWidget* parent, const QString& label,
                      const std::string& text, int minimumWidth);

// The comment row every command dialog ends with, captioned in the current
// language.
QLineEdit* addCommentRow(context::AppContext& ctx, QVBoxLayout* v, QWidget* parent,
                         const std::string& comment, int minimumWidth);

// Shows a command dialog view beside the row's icon and returns how it
// closed (kDialogOk / kDialogCancel).
template <class View>
int runView(context::AppContext& ctx, const QRect& icon, QWidget* parent) {
    View view(ctx, parent);
    return view.run(icon);
}

}  // namespace flowtile::ui
