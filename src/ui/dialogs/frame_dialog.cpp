/*
 * Builds the shared frameless shell for the command dialogs. The constructor puts a base panel
 * inside a thin margin. Subclasses fill base_ with their controls and call makeButtonRow.
 * keyPressEvent routes Enter and Escape, and runBeside places the dialog beside a row icon, runs
 * it modally and reduces every result to OK or Cancel. The OK button is created here, but each
 * subclass connects it to its own accept step.
 */
#include "ui/dialogs/frame_dialog.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

#include "core/context/editor_port.h"
#include "ui/common/glyphs.h"
#include "ui/editor/row_geometry.h"

namespace flowtile::ui {

FrameDialog::FrameDialog(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setModal(true);
    // The stylesheet selectors match by object name, so this name and pnlBase below are what make
    // the frame and panel colours apply.
    setObjectName(QStringLiteral("FrameDialog"));
    setStyleSheet(QStringLiteral(
        "QDialog#FrameDialog { background: #1f48d0; }"
        "QFrame#pnlBase { background: #a6caf0; border: 1px solid #ffffff;"
        " border-right-color: #5b7fa8; border-bottom-color: #5b7fa8; }"
        "QGroupBox { font-weight: bold; color: #0b2a6b; border: 1px solid #6d95c4;"
        " border-radius: 4px; margin-top: 10px; padding-top: 6px; background: #bcd8f5; }"
        "QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; }"
        "QPushButton { padding: 3px 12px; }"));
    auto* outer = new QVBoxLayout(this);
    // The 2-pixel margin lets the dialog's own blue background show around the base panel as the
    // frame.
    outer->setContentsMargins(2, 2, 2, 2);
    base_ = new QFrame(this);
    base_->setObjectName(QStringLiteral("pnlBase"));
    outer->addWidget(base_);
}

QWidget* FrameDialog::makeButtonRow(bool withOk) {
    auto* row = new QWidget(base_);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addStretch(1);
    // OK is only created here, not connected. Without it ok_ stays null, and Enter on anything but
    // a button then does nothing.
    if (withOk) {
        ok_ = new QPushButton(QStringLiteral("OK"), row);
        ok_->setObjectName(QStringLiteral("btnOk"));
        // Auto-default is off so that no button takes Enter when it gets focus; keyPressEvent
        // alone decides what Enter presses.
        ok_->setAutoDefault(false);
        h->addWidget(ok_);
    }
    cancel_ = new QPushButton(QStringLiteral("Cancel"), row);
    cancel_->setObjectName(QStringLiteral("btnCancel"));
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, [this] { done(editor::kDialogCancel); });
    h->addWidget(cancel_);
    return row;
}

void FrameDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A focused button is pressed; anywhere else Enter accepts the
        // dialog (a box where Enter has its own job keeps the key). A dialog
        // already closed (by a box that accepted on its own) stays closed.
        if (result() != 0) return;
        if (auto* b = qobject_cast<QPushButton*>(focusWidget())) {
            b->click();
        } else if (ok_ && ok_->isEnabled()) {
            ok_->click();
        }
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        done(editor::kDialogCancel);
        return;
    }
    QDialog::keyPressEvent(event);
}

int FrameDialog::runBeside(const QRect& icon) {
    // adjustSize runs first so that the size handed to dialogPosition is that of the finished
    // layout.
    adjustSize();
    // The screen under the icon's centre is used, else the primary screen; if neither exists, the
    // dialog keeps its current position.
    QScreen* screen = QGuiApplication::screenAt(icon.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) move(dialogPosition(icon, size(), screen->availableGeometry()));
    const int r = exec();
    // Any result other than kDialogOk, such as the 0 that QDialog::reject leaves, is returned as
    // kDialogCancel.
    return r == editor::kDialogOk ? editor::kDialogOk : editor::kDialogCancel;
}

QPushButton* glyphButton(const QString& glyph, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(glyphIcon(glyph, QSize(36, 24)), text, parent);
    // Matches the size requested from glyphIcon on the line above.
    b->setIconSize(QSize(36, 24));
    b->setAutoDefault(false);
    b->setMinimumHeight(34);
    b->setStyleSheet(
        QStringLiteral("text-align: left; padding-left: 6px; font-weight: bold;"
                       " color: #102cc8;"));
    return b;
}

}  // namespace flowtile::ui
