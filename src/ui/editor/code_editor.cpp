/*
 * Provides a plain-text editor that inserts blanks for Tab, copies the previous line's leading
 * blanks on Enter, and reports its caret as a line:column string through caretMoved after key and
 * mouse releases. showLine selects a line and lights it; the light lives in litLine_ and an extra
 * selection. unlightWhenLeft runs on every caret move and drops both once the caret is on another
 * line.
 */
#include "ui/editor/code_editor.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextEdit>

namespace flowtile::ui {

// Width 4, column 1: 4 - (2 % 4) + 1 = 3 blanks, putting the caret at column 4. A width of zero or
// less is taken as 1.
int tabBlanks(int column, int width) {
    if (width <= 0) width = 1;
    return width - ((column + 1) % width) + 1;
}

CodeEditor::CodeEditor(QWidget* parent) : QPlainTextEdit(parent) {
    QFont f;
    f.setFamilies({QStringLiteral("MS Mincho"), QStringLiteral("Noto Sans Mono CJK JP"),
                   QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Monospace")});
    f.setStyleHint(QFont::TypeWriter);
    f.setPixelSize(13);
    setFont(f);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    // Keeps Tab inside the editor so keyPressEvent can turn it into blanks instead of moving the
    // focus.
    setTabChangesFocus(false);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::white);
    setPalette(pal);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &CodeEditor::unlightWhenLeft);
}

bool CodeEditor::showLine(int line) {
    const QTextBlock block = document()->findBlockByNumber(line);
    if (!block.isValid()) return false;
    QTextCursor c(block);
    c.movePosition(QTextCursor::EndOfBlock);
    // The anchor is at the block's end and the caret at its start, so the whole line is selected
    // with the caret first.
    c.setPosition(block.position(), QTextCursor::KeepAnchor);
    // Set before setTextCursor, whose cursorPositionChanged runs unlightWhenLeft; because the
    // caret is already on litLine_ there, the new light survives.
    litLine_ = line;
    setTextCursor(c);
    // The light stays when the focus goes elsewhere, as a selection does not.
    QTextEdit::ExtraSelection lit;
    lit.cursor = QTextCursor(block);
    lit.format.setBackground(QColor(255, 226, 140));
    lit.format.setProperty(QTextFormat::FullWidthSelection, true);
    setExtraSelections({lit});
    centerCursor();
    emit caretMoved(caretText());
    return true;
}

void CodeEditor::unlightWhenLeft() {
    if (litLine_ < 0 || textCursor().blockNumber() == litLine_) return;
    litLine_ = -1;
    setExtraSelections({});
}

QString CodeEditor::caretText() const {
    const QTextCursor c = textCursor();
    return QString::asprintf("%6d:%3d", c.blockNumber() + 1, c.positionInBlock() + 1);
}

void CodeEditor::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Tab && event->modifiers() == Qt::NoModifier) {
        const int column = textCursor().positionInBlock();
        insertPlainText(QString(tabBlanks(column, tabWidth_), QLatin1Char(' ')));
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The new line starts with as many blanks as the line above.
        QPlainTextEdit::keyPressEvent(event);
        QTextCursor c = textCursor();
        const QTextBlock above = c.block().previous();
        if (above.isValid()) {
            const QString text = above.text();
            int blanks = 0;
            while (blanks < text.size() && text.at(blanks) == QLatin1Char(' ')) ++blanks;
            if (blanks > 0) {
                c.movePosition(QTextCursor::StartOfBlock);
                c.insertText(QString(blanks, QLatin1Char(' ')));
                setTextCursor(c);
            }
        }
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CodeEditor::keyReleaseEvent(QKeyEvent* event) {
    QPlainTextEdit::keyReleaseEvent(event);
    emit caretMoved(caretText());
}

void CodeEditor::mouseReleaseEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseReleaseEvent(event);
    emit caretMoved(caretText());
}

}  // namespace flowtile::ui
