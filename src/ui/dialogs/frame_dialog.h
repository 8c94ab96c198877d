// The look every command dialog shares: no title bar or border, a 2-pixel
// blue frame around a sky-blue bevelled base panel; Enter accepts (OK)
// whatever has focus, except that Enter on a button presses that button;
// Escape cancels.
#pragma once

#include <QDialog>
#include <QFrame>
#include <QPushButton>

namespace flowtile::ui {

class FrameDialog : public QDialog {
    Q_OBJECT
public:
    explicit FrameDialog(QWidget* parent = nullptr);

    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

    // Places the dialog for the screen rectangle of a row's icon and runs it
    // modally: kDialogOk (1) or kDialogCancel (2).
    int runBeside(const QRect& iconOnScreen);

protected:
    // OK and Cancel in a row at the bottom of the base panel.
    QWidget* makeButtonRow(bool withOk = true);
    void keyPressEvent(QKeyEvent* event) override;

    QFrame* base_;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// A push button with a command glyph, as the dialogs show them.
QPushButton* glyphButton(const QString& glyph, const QString& text, QWidget* parent);

}  // namespace flowtile::ui
