// Undo in the real main window: Ctrl+Z after a Delete brings the row back on
// the canvas, Ctrl+Y deletes it again; a right click on a row opens its
// editing menu, which offers Undo; the keyboard moves the selected row and
// keeps it in view; in the C-Code style Ctrl+Z is the text editor's; the
// recent-files menu opens a saved program.
#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "core/document/captions.h"
#include "core/document/program_loading.h"
#include "ui/app/main_window.h"
#include "ui/common/qt_text.h"
#include "ui/editor/code_editor.h"
#include "ui/editor/prog_canvas.h"
#include "ui/editor/prog_window.h"
#include "ui/editor/row_geometry.h"
#include "ui_fixture.h"

using namespace flowtile;
using namespace flowtile::ui;

namespace {

// Members are built in the order declared and destroyed in reverse. The window therefore goes
// before the context it was built on, and the scratch folder goes last.
struct Session {
    QTemporaryDir dir;
    context::AppContext ctx;
    std::unique_ptr<MainWindow> w;
    // This is the program window from showForEditing. The helpers below use it without checking,
    // so a window that never showed makes them fail.
    ProgWindow* main = nullptr;

    // Main holds `rows` Wait rows of 100, 200, ... ms, saved (not modified).
    explicit Session(int rows) {
        test::startContext(ctx, dir);
        // Language 0 is the Japanese file loaded by startContext, so the status panels read the
        // Japanese texts the tests compare.
        ctx.settings.language = 0;
        w = std::make_unique<MainWindow>(ctx);
        main = test::showForEditing(*w);
        w->activateWindow();
        model::Program& p = ctx.store.at(0);
        for (int r = 0; r < rows; ++r) {
            // Rows go straight into the store, each with its caption refreshed. Row r waits 100 ×
            // (r + 1) ms, so row 2 holds 300.
            model::appendRow(p, model::Wait, model::Wait);
            p.items.back().val1 = 100 * (r + 1);
            document::refreshCaption(ctx, 0, r);
        }
        // Marking the program saved lets an Undo back to this state be checked as unmodified. The
        // rows were added behind the view's back, so it is told about them afterwards.
        ctx.store.setModified(0, false);
        ctx.store.notifyRows(0);
        // With no confirmation, Delete removes a row at once instead of waiting on a modal box.
        w->setDeleteConfirmation(false);
    }
    ProgCanvas* canvas() const { return main->canvas(); }
    // Returns the centre of a row's icon in canvas widget coordinates, placed by the row's indent
    // in the model. The row must exist.
    QPoint icon(int row) const {
        const model::Program& p = ctx.store.at(0);
        return canvas()->toWidget(iconRect(row, p.items[static_cast<size_t>(row)].indent).center());
    }
    void key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(canvas(), static_cast<Qt::Key>(key), mods);
    }
};

// The next pop-up menu: its item names (enabled ones marked with '+'), then
// the item `choose` is chosen, or the menu closed.
void inNextMenu(QStringList* seen, const QString& choose = {}) {
    // The menu's name is recorded first, then each non-separator item. When no item has the name
    // `choose`, nullptr is returned and the fixture closes the menu. Call this before the click
    // that opens the menu, because the poll runs from a timer while the menu is open.
    test::inNextMenu([seen, choose](QMenu* menu) {
        *seen << menu->objectName();
        QAction* chosen = nullptr;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator()) continue;
            *seen << (a->isEnabled() ? QStringLiteral("+") : QString()) + a->objectName();
            if (a->objectName() == choose) chosen = a;
        }
        return chosen;
    });
}

}  // namespace

class UndoViewTest : public QObject {
    Q_OBJECT
private slots:
    void ctrlZAfterDeleteShowsTheRowAgain();
    void rightClickOpensTheEditingMenu();
    void keysMoveTheSelectionAndKeepItInView();
    void codeStyleUndoIsTheTextEditors();
    void recentFilesMenuOpensASavedProgram();
};

void UndoViewTest::ctrlZAfterDeleteShowsTheRowAgain() {
    Session s(6);
    QVERIFY(QTest::qWaitForWindowActive(s.w.get()));
    model::Program& p = s.ctx.store.at(0);
    const std::vector<model::FLOWTILE> before = p.items;
    s.canvas()->setFocus();
    // Three presses end on row 2, so the first press selects row 0.
    s.key(Qt::Key_Down);
    s.key(Qt::Key_Down);
    s.key(Qt::Key_Down);
    QCOMPARE(s.canvas()->selectedRow(), 2);
    s.key(Qt::Key_Delete);
    QCOMPARE(p.count(), 5);
    QCOMPARE(s.main->statusPanel(1)->text(), QStringLiteral("変更"));
    // The canvas is grabbed with five rows, to compare with the picture after Undo.
    const QImage deleted = s.canvas()->grab().toImage();

    s.key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(p.count(), 6);
    QVERIFY(p.items == before);
    QCOMPARE(s.canvas()->selectedRow(), 2);
    // The selection is shown one-based: row 2 of six reads 3/6.
    QCOMPARE(s.main->statusPanel(0)->text(), QStringLiteral("P:3/6"));
    // Undo returns to the saved state, so the status reads saved again and Save is disabled.
    QCOMPARE(s.main->statusPanel(1)->text(), QStringLiteral("保存"));
    QVERIFY(!s.w->findChild<QToolButton*>(QStringLiteral("btnSave"))->isEnabled());
    // The canvas draws the sixth row again.
    const QImage restored = s.canvas()->grab().toImage();
    QVERIFY(restored != deleted);
    const QPoint sixth = s.icon(5);
    // With five rows nothing was drawn at the sixth icon, so that pixel must change.
    QVERIFY(restored.pixel(sixth) != deleted.pixel(sixth));
    // The history held a single step, so after Undo only Redo is left.
    QVERIFY(!s.w->action(QStringLiteral("mmUndo"))->isEnabled());
    QVERIFY(s.w->action(QStringLiteral("mmRedo"))->isEnabled());

    s.key(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(p.count(), 5);
    // Row 2 now holds the former fourth row (400), which shows that the 300 row was deleted again.
    QCOMPARE(p.items[2].val1, 400);
    QCOMPARE(s.main->statusPanel(1)->text(), QStringLiteral("変更"));
    s.key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);  // nothing more to redo
    QCOMPARE(p.count(), 5);
    // The menu action works on the same history as the keys.
    s.w->action(QStringLiteral("mmUndo"))->trigger();
    QCOMPARE(p.count(), 6);
}

void UndoViewTest::rightClickOpensTheEditingMenu() {
    Session s(3);
    model::Program& p = s.ctx.store.at(0);
    QStringList seen;
    // The menu's exec blocks the click, so the poll that reads the menu must be queued before it.
    inNextMenu(&seen);
    QTest::mouseClick(s.canvas(), Qt::RightButton, {}, s.icon(1));
    // The clipboard is empty and there is no history yet, so Condition, Paste, Undo and Redo are
    // disabled.
    const QStringList expected{QStringLiteral("ppEditMenu"), QStringLiteral("pmCnd"),
                               QStringLiteral("+pmCut"),     QStringLiteral("+pmCopy"),
                               QStringLiteral("pmPaste"),    QStringLiteral("+pmDel"),
                               QStringLiteral("+pmErase"),   QStringLiteral("+pmCancel"),
                               QStringLiteral("pmUndo"),     QStringLiteral("pmRedo")};
    QCOMPARE(seen, expected);
    // A right click also selects the row under it.
    QCOMPARE(s.canvas()->selectedRow(), 1);

    // Delete from the menu of a right click on the caption, then Undo from it.
    seen.clear();
    inNextMenu(&seen, QStringLiteral("pmDel"));
    // Row 2's caption, not its icon, is clicked, and the menu still acts on that row.
    const QPoint caption = s.canvas()->toWidget(captionRect(2, 0, 0).center());
    QTest::mouseClick(s.canvas(), Qt::RightButton, {}, caption);
    QCOMPARE(p.count(), 2);
    seen.clear();
    inNextMenu(&seen, QStringLiteral("pmUndo"));
    QTest::mouseClick(s.canvas(), Qt::RightButton, {}, s.icon(0));
    QVERIFY(seen.contains(QStringLiteral("+pmUndo")));
    // Undo from the menu brings back row 2 (300), and the program is back to its saved, unmodified
    // state.
    QCOMPARE(p.count(), 3);
    QCOMPARE(p.items[2].val1, 300);
    QVERIFY(!p.modified);
}

void UndoViewTest::keysMoveTheSelectionAndKeepItInView() {
    // Three hundred rows are more than one page, so scrolling can be checked.
    Session s(300);
    ProgCanvas* c = s.canvas();
    QScrollBar* bar = s.main->verticalBar();
    c->setFocus();
    const int page = s.main->visibleRows();
    QVERIFY(page > 3);
    // A row counts as shown when it lies in the page starting at the scroll bar's value.
    auto shown = [&](int row) { return row >= bar->value() && row < bar->value() + page; };

    s.key(Qt::Key_End);
    QCOMPARE(c->selectedRow(), 299);
    QVERIFY(shown(299));
    QCOMPARE(s.main->statusPanel(0)->text(), QStringLiteral("P:300/300"));
    s.key(Qt::Key_Up);
    QCOMPARE(c->selectedRow(), 298);
    s.key(Qt::Key_PageUp);
    // Page Up moves the selection by the number of visible rows and scrolls it into view.
    QCOMPARE(c->selectedRow(), 298 - page);
    QVERIFY(shown(298 - page));
    s.key(Qt::Key_Home);
    QCOMPARE(c->selectedRow(), 0);
    QCOMPARE(bar->value(), 0);
    // From row 0, Page Down lands on row `page` and the Down presses then reach 2 × page.
    s.key(Qt::Key_PageDown);
    QCOMPARE(c->selectedRow(), page);
    QVERIFY(shown(page));
    for (int i = 0; i < page; ++i) s.key(Qt::Key_Down);
    QCOMPARE(c->selectedRow(), 2 * page);
    QVERIFY(shown(2 * page));

    // Enter opens the selected row's dialog.
    bool opened = false;
    // The row's dialog is modal and blocks the key press, so the answer is queued first. Closing
    // without accepting leaves the rows unchanged.
    test::answerNextModal([&opened](QWidget* dialog) {
        opened = true;
        dialog->close();
    });
    s.key(Qt::Key_Return);
    QVERIFY(opened);
    QCOMPARE(s.ctx.store.at(0).count(), 300);
}

void UndoViewTest::codeStyleUndoIsTheTextEditors() {
    Session s(0);
    QVERIFY(QTest::qWaitForWindowActive(s.w.get()));
    // Session(0) leaves Main empty, so the switch to the C-Code style needs no question.
    s.w->action(QStringLiteral("mmCode"))->trigger();
    QVERIFY(s.ctx.codeStyle());
    CodeEditor* memo = s.w->programWindow(0)->memo();
    memo->setFocus();
    const QString start = memo->toPlainText();
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, QStringLiteral("x"));
    QVERIFY(memo->toPlainText() != start);
    // In the editor, Ctrl+Z undoes the typed character instead of a row edit.
    QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(memo->toPlainText(), start);
    // The Edit menu reaches the same history.
    s.w->action(QStringLiteral("mmRedo"))->trigger();
    QCOMPARE(memo->toPlainText(), start + QStringLiteral("x"));
}

void UndoViewTest::recentFilesMenuOpensASavedProgram() {
    Session s(2);
    const std::string file = s.dir.path().toStdString() + "/Robot.Fwt";
    // Main with its two rows is written to Robot.Fwt, so the recent entry names a real file.
    QVERIFY(document::writeProgram(s.ctx, 0, file));
    // The entry added last comes first in the menu, so main.c is item 1 and Robot.Fwt item 2.
    s.w->fileCommands().recent.add(file);
    s.w->fileCommands().recent.add(s.dir.path().toStdString() + "/main.c");
    QMenu* recent = s.w->menu(QStringLiteral("mmRecent"));
    // Emitting aboutToShow rebuilds the items without opening the menu.
    emit recent->aboutToShow();
    QAction* first = recent->findChild<QAction*>(QStringLiteral("mmRecent1"));
    QAction* second = recent->findChild<QAction*>(QStringLiteral("mmRecent2"));
    QVERIFY(first && second);
    QVERIFY(first->text().contains(QStringLiteral("main.c")));
    QVERIFY(!first->isEnabled());  // a C text in the Flowtile style
    QVERIFY(second->isEnabled());

    // Main is cleared, so a count of two proves that the file was read.
    s.ctx.store.clearProgram(0);
    second->trigger();
    QCOMPARE(s.ctx.store.at(0).count(), 2);
    QCOMPARE(s.ctx.store.at(0).filePath, file);
    // After being opened, Robot.Fwt moves to the top of the list.
    emit recent->aboutToShow();
    QVERIFY(recent->findChild<QAction*>(QStringLiteral("mmRecent1"))
                ->text()
                .contains(QStringLiteral("Robot.Fwt")));
}

QTEST_MAIN(UndoViewTest)
#include "undo_view_test.moc"
