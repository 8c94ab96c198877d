// The canvas of a program window: draws the visible rows of one program
// (line labels, icon buttons, caption buttons, grid) and maps clicks to rows.
// No widget per row: only the rows inside the view are painted.
#pragma once

#include <QFont>
#include <QWidget>

namespace flowtile::context {
struct AppContext;
}  // namespace flowtile::context

namespace flowtile::ui {

class RowMarks;

class ProgCanvas : public QWidget {
    Q_OBJECT
public:
    enum class Part { None, Icon, Caption };
    struct Hit {
        Part part = Part::None;
        int row = -1;
    };

    ProgCanvas(context::AppContext& ctx, int slot, QWidget* parent = nullptr);

    void setScroll(int vertical, int horizontal);
    int verticalPosition() const { return vpos_; }
    void setGrid(bool on);
    void setLineNumbers(bool on);
    bool grid() const { return grid_; }
    void setSelectedRow(int row);
    int selectedRow() const { return selected_; }

    // The run's marks on the rows (lit row, heat, breakpoints, counters);
    // a click in a row's margin (its line number) toggles its breakpoint.
    void setRowMarks(RowMarks* marks);
    RowMarks* rowMarks() const { return marks_; }
    // The row whose margin is under a point of the widget (-1: none).
    int marginRow(const QPoint& pos) const;

    // The row part under a point of the widget.
    Hit hitTest(const QPoint& pos) const;
    // A point of the canvas (row geometry) in widget coordinates.
    QPoint toWidget(const QPoint& canvasPoint) const;
    // Text width that sizes the caption button of a row.
    int captionTextWidth(int row) const;

signals:
    void canvasClicked();
    void iconClicked(int row);
    void captionClicked(int row);
    // A right click on a row's icon or caption.
    void menuRequested(int row);
    // Up, Down, Home, End, Page Up, Page Down (an editor::RowMove) and Enter.
    void moveKey(int move);
    void enterKey();
    // Delete, Ctrl+X, Ctrl+C, Ctrl+V while the canvas has the focus.
    void deleteKey();
    void cutKey();
    void copyKey();
    void pasteKey();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void drawButton(QPainter& p, const QRect& r, bool down) const;
    void drawMarks(QPainter& p, int row, const QRect& icon, int rowRight) const;

    context::AppContext& ctx_;
    int slot_;
    int vpos_ = 0;
    int hpos_ = 0;
    bool grid_ = false;
    bool lineNumbers_ = true;
    int selected_ = -1;
    QFont buttonFont_;
    QFont labelFont_;
    RowMarks* marks_ = nullptr;
};

}  // namespace flowtile::ui
