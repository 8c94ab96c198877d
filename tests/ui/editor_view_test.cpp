// The program window draws what the store holds at the row geometry and maps
// clicks back to rows; the C-Code editor's Tab and Enter rules.
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "core/editor/editing.h"
#include "ui/common/qt_text.h"
#include "ui/editor/code_editor.h"
#include "ui/editor/prog_canvas.h"
#include "ui/editor/prog_window.h"
#include "ui/editor/row_geometry.h"
#include "ui_fixture.h"

using namespace flowtile;
using namespace flowtile::ui;

// Qt Test runs each private slot as one test function. rowGeometry_data feeds rowGeometry one row
// at a time, and every other slot builds its own window or editor.
class EditorViewTest : public QObject {
    Q_OBJECT
private slots:
    void rowGeometry_data();
    void rowGeometry();
    void clicksMapToRows();
    void paintsCaptionOfRow();
    void dialogStaysOnDesktop();
    void rowShortcutsActOnClickedRow();
    void codeEditorTabAndEnter();
};

// Each row pairs a caption's text width with the button width it must get. 227 pixels still fit in
// the 240 minimum, while 228 already needs 280. 300 and 308 fall on either side of the step from
// 320 to 360, so widths grow in 40-pixel steps.
void EditorViewTest::rowGeometry_data() {
    QTest::addColumn<int>("textWidth");
    QTest::addColumn<int>("buttonWidth");
    QTest::newRow("short") << 100 << 240;
    QTest::newRow("just fits") << 227 << 240;
    QTest::newRow("one step") << 228 << 280;
    QTest::newRow("300 px") << 300 << 320;
    QTest::newRow("two steps") << 308 << 360;
}

void EditorViewTest::rowGeometry() {
    QFETCH(int, textWidth);
    QFETCH(int, buttonWidth);
    QCOMPARE(captionButtonWidth(textWidth), buttonWidth);
    // Depth 3: icon at 154, caption at 234; row 999 still on the canvas.
    QCOMPARE(iconRect(0, 3).left(), 154);
    // The caption starts 80 pixels right of the icon at the same depth, and does so for every
    // width in the table.
    QCOMPARE(captionRect(0, 3, textWidth).left(), 234);
    // Row 999's top is 29978 and its bottom stays under kCanvasHeight, so a program of 1000 rows
    // fits on the canvas.
    QCOMPARE(iconRect(999, 0).top(), 29978);
    QVERIFY(iconRect(999, 0).bottom() < kCanvasHeight);
    QCOMPARE(lineLabelPos(2), QPoint(4, 78));
}

namespace {
// Fills slot 0 of a started context with `rows` Wait rows captioned "Wait 0", "Wait 1" and so on.
// Members are built in declaration order, so dir, ctx and port exist before editor is built from
// them.
struct Fixture {
    QTemporaryDir dir;
    context::AppContext ctx;
    editor::NullEditorPort port;
    editor::Editor editor{ctx, port};
    Fixture(int rows) {
        test::startContext(ctx, dir);
        ctx.store.openProgram(0);
        model::Program& p = ctx.store.at(0);
        for (int r = 0; r < rows; ++r) {
            model::createRow(p, r, model::Wait);
            p.items[static_cast<size_t>(r)].cno = model::cell::Wait;
            p.captions[static_cast<size_t>(r)] = "Wait " + std::to_string(r);
        }
    }
};
}  // namespace

void EditorViewTest::clicksMapToRows() {
    Fixture f(1000);
    model::Program& p = f.ctx.store.at(0);
    // At depth 2, row 5's icon and caption sit further right than at depth 0. The None case for
    // iconRect(5, 0) relies on this.
    p.items[5].indent = 2;
    ProgWindow w(f.ctx, f.editor, 0);
    w.resize(800, 500);
    w.show();
    ProgCanvas* c = w.canvas();

    QSignalSpy icon(c, &ProgCanvas::iconClicked);
    QSignalSpy caption(c, &ProgCanvas::captionClicked);
    QSignalSpy canvas(c, &ProgCanvas::canvasClicked);
    struct Case {
        QPoint canvasPoint;
        ProgCanvas::Part part;
        int row;
    };
    const Case cases[] = {
        {iconRect(5, 2).center(), ProgCanvas::Part::Icon, 5},
        {iconRect(5, 2).topLeft(), ProgCanvas::Part::Icon, 5},
        {captionRect(5, 2, 0).center(), ProgCanvas::Part::Caption, 5},
        {iconRect(5, 0).center(), ProgCanvas::Part::None, -1},  // left of a deep row
        {QPoint(600, rowTop(7) + 10), ProgCanvas::Part::None, -1},
        {QPoint(40, 4), ProgCanvas::Part::None, -1},
    };
    for (const Case& k : cases) {
        const ProgCanvas::Hit hit = c->hitTest(c->toWidget(k.canvasPoint));
        QCOMPARE(hit.part, k.part);
        QCOMPARE(hit.row, k.row);
    }
    // Three real clicks, one per part. Each must raise only its own signal, once, and the icon and
    // caption signals carry the clicked row.
    QTest::mouseClick(c, Qt::LeftButton, {}, c->toWidget(iconRect(5, 2).center()));
    QTest::mouseClick(c, Qt::LeftButton, {}, c->toWidget(captionRect(1, 0, 0).center()));
    QTest::mouseClick(c, Qt::LeftButton, {}, c->toWidget(QPoint(700, rowTop(3))));
    QCOMPARE(icon.count(), 1);
    QCOMPARE(icon.at(0).at(0).toInt(), 5);
    QCOMPARE(caption.count(), 1);
    QCOMPARE(caption.at(0).at(0).toInt(), 1);
    QCOMPARE(canvas.count(), 1);

    // Scrolled to the end: the last row is reachable at its place.
    w.verticalBar()->setValue(kMaxVerticalPosition);
    // At the maximum scroll position row 990 is at the top of the view. The same value is written
    // into the program's scrollV.
    QCOMPARE(c->verticalPosition(), 990);
    const ProgCanvas::Hit last = c->hitTest(c->toWidget(iconRect(999, 0).center()));
    QCOMPARE(last.row, 999);
    QVERIFY(c->toWidget(iconRect(999, 0).topLeft()).y() < c->height());
    QCOMPARE(f.ctx.store.at(0).scrollV, 990);
}

void EditorViewTest::paintsCaptionOfRow() {
    Fixture f(3);
    model::Program& p = f.ctx.store.at(0);
    p.captions[1] = "XXXXXXXXXXXX";
    p.captions[2] = "";
    ProgWindow w(f.ctx, f.editor, 0);
    w.resize(700, 300);
    w.show();
    ProgCanvas* c = w.canvas();
    const QImage img = c->grab().toImage();
    // Count caption-blue pixels inside a row's caption button.
    auto inkIn = [&](int row) {
        // A 200 by 30 box from the caption's top-left, in widget coordinates. It is taken at depth
        // 0, because every fixture row is at depth 0.
        const QRect r = QRect(c->toWidget(captionRect(row, 0, 0).topLeft()), QSize(200, 30));
        int ink = 0;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor px = img.pixelColor(x, y);
                // Only pixels with blue above 150 and low red and green count. Row 2's empty
                // caption must therefore yield none.
                if (px.blue() > 150 && px.red() < 110 && px.green() < 120) ++ink;
            }
        }
        return ink;
    };
    QVERIFY(inkIn(1) > 30);
    QCOMPARE(inkIn(2), 0);

    // The line labels go with the line-number option.
    const QRect label(c->toWidget(lineLabelPos(1)), QSize(28, 12));
    auto darkIn = [&](const QImage& im) {
        int n = 0;
        for (int y = label.top(); y <= label.bottom(); ++y)
            for (int x = label.left(); x <= label.right(); ++x)
                if (qGray(im.pixel(x, y)) < 80) ++n;
        return n;
    };
    QVERIFY(darkIn(img) > 10);
    w.setLineNumbers(false);
    QCOMPARE(darkIn(c->grab().toImage()), 0);
}

void EditorViewTest::dialogStaysOnDesktop() {
    // The icon ends at x 180, so the dialog goes 12 pixels past it (192), at the row's bottom
    // (230). A 200-high dialog at 930 would reach 1130, so it is lifted to 760 and ends at 960. At
    // 1492 a 300-wide dialog would end at 1792, so it moves to 1300 and ends at 1600.
    const QRect desktop(0, 0, 1600, 1000);
    // Beside the icon, below the row.
    QCOMPARE(dialogPosition(QRect(100, 200, 80, 30), QSize(300, 200), desktop), QPoint(192, 230));
    // Near the bottom: pulled up to 40 pixels above the screen's end.
    QCOMPARE(dialogPosition(QRect(100, 900, 80, 30), QSize(300, 200), desktop), QPoint(192, 760));
    // Near the right edge: flush with it.
    QCOMPARE(dialogPosition(QRect(1400, 200, 80, 30), QSize(300, 200), desktop), QPoint(1300, 230));
}

void EditorViewTest::rowShortcutsActOnClickedRow() {
    Fixture f(4);  // every question is answered Yes
    model::Program& p = f.ctx.store.at(0);
    p.items[2].val1 = 777;
    ProgWindow w(f.ctx, f.editor, 0);
    w.resize(700, 300);
    w.show();
    ProgCanvas* c = w.canvas();
    c->setFocus();

    // Nothing clicked yet: Delete does nothing.
    QTest::keyClick(c, Qt::Key_Delete);
    QCOMPARE(p.count(), 4);

    QTest::mouseClick(c, Qt::LeftButton, {}, c->toWidget(iconRect(2, 0).center()));
    QCOMPARE(c->selectedRow(), 2);
    // Ctrl+C copies the selected row into the store's clipboard. Ctrl+V inserts one copy next to
    // it, so rows 2 and 3 both carry 777.
    QTest::keyClick(c, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(f.ctx.store.clipboard.size(), size_t(1));
    QTest::keyClick(c, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(p.count(), 5);
    QCOMPARE(p.items[2].val1, 777);
    QCOMPARE(p.items[3].val1, 777);
    QVERIFY(p.modified);

    // Deleting row 0 moves every later row up by one, so the first 777 row is now at index 1.
    // Status panel 1 then shows the modified text.
    QTest::mouseClick(c, Qt::LeftButton, {}, c->toWidget(iconRect(0, 0).center()));
    QTest::keyClick(c, Qt::Key_Delete);
    QCOMPARE(p.count(), 4);
    QCOMPARE(p.items[1].val1, 777);
    QCOMPARE(w.statusPanel(1)->text(), QStringLiteral("変更"));
}

void EditorViewTest::codeEditorTabAndEnter() {
    // tabBlanks gives the blanks one Tab inserts at a column for a tab width: 4 at column 0, 3 at
    // column 1 and 5 at column 3.
    QCOMPARE(tabBlanks(0, 4), 4);
    QCOMPARE(tabBlanks(3, 4), 5);
    QCOMPARE(tabBlanks(1, 4), 3);

    CodeEditor e;
    e.setTabWidthBlanks(4);
    e.show();
    QTest::keyClick(&e, Qt::Key_Tab);
    QCOMPARE(e.toPlainText(), QStringLiteral("    "));
    QTest::keyClicks(&e, QStringLiteral("x=1;"));
    QTest::keyClick(&e, Qt::Key_Return);
    QTest::keyClicks(&e, QStringLiteral("y"));
    QCOMPARE(e.toPlainText(), QStringLiteral("    x=1;\n    y"));
    QCOMPARE(e.caretText(), QStringLiteral("     2:  6"));
}

QTEST_MAIN(EditorViewTest)
#include "editor_view_test.moc"
