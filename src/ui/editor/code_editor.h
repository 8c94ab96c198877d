// The text editor of the C-Code style: blanks instead of tabs, kept
// indentation on Enter, and the caret position for the status bar.
#pragma once

#include <QPlainTextEdit>

namespace flowtile::ui {

// Blanks the Tab key inserts at 0-based caret column `column` with
// indentation width `width`.
int tabBlanks(int column, int width);

class CodeEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CodeEditor(QWidget* parent = nullptr);

    void setTabWidthBlanks(int width) { tabWidth_ = width > 0 ? width : 1; }
    // "%6d:%3d" of the caret's line and column (1-based).
    QString caretText() const;
    // Line `line` (0-based) selected whole with the caret at its start,
    // lit until the caret leaves it, centred, and its place reported.
    // False when the text has no such line.
    bool showLine(int line);
    int litLine() const { return litLine_; }  // -1: none

signals:
    void caretMoved(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; }

private:
    void unlightWhenLeft();

    int tabWidth_ = 4;
    int litLine_ = -1;
};

}  // namespace flowtile::ui
