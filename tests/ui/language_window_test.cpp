// The language editor window: the grid, its menus, the closing rule, and the
// main window's menu item that opens it.
#include "ui/language/language_window.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>

#include "ui/common/qt_text.h"
#include "ui_fixture.h"

using namespace flowtile;
using namespace flowtile::ui;

namespace {

std::string fileBytes(const std::string& path) {
    QFile f(fromPath(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<none>");
}

}  // namespace

class LanguageWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Filled afresh by init before every test slot, so edits and saves in one slot never reach the
    // next.
    context::AppContext ctx;

    // Both language files copied into the scratch folder, so saves stay there.
    void startWithOwnLanguageFiles() {
        test::startContext(ctx, dir);
        // Index 0 is the Japanese file and 1 the English one; each is copied from the path the
        // started context gave, made owner read-write so the save tests can write it, and the
        // context is pointed at the copy.
        for (int i = 0; i < 2; ++i) {
            const std::string path =
                dir.path().toStdString() + (i == 0 ? "/Japanese.Txt" : "/English.Txt");
            // Removed first because QFile::copy does not overwrite an existing file.
            QFile::remove(fromPath(path));
            QFile::copy(fromPath(ctx.lang.LangFile[static_cast<size_t>(i)]), fromPath(path));
            QFile(fromPath(path)).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            ctx.lang.LangFile[static_cast<size_t>(i)] = path;
        }
    }

private slots:
    void init() { startWithOwnLanguageFiles(); }

    void gridShowsBothLanguages() {
        LanguageWindow w(ctx);
        QCOMPARE(w.objectName(), QStringLiteral("frmLanguage"));
        QCOMPARE(w.windowTitle(), QStringLiteral("二カ国語メッセージリスト"));
        QTableWidget* grid = test::child<QTableWidget>(w, "sGrid");
        // At least 656 x 500, with all three columns in view and "No." whole.
        QVERIFY(w.width() >= 656);
        QCOMPARE(w.height(), 500);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // A horizontal scroll-bar maximum of 0 means the three columns fit without scrolling; it
        // is checked only once the window is exposed and laid out.
        QCOMPARE(grid->horizontalScrollBar()->maximum(), 0);
        QVERIFY(grid->columnWidth(0) >= grid->horizontalHeader()->sectionSizeHint(0));
        // Column 0 must fit its header and the widest number shown, 199, with 4 pixels to spare.
        QVERIFY(grid->columnWidth(0) >=
                grid->fontMetrics().horizontalAdvance(QStringLiteral("199")) + 4);
        QCOMPARE(grid->rowCount(), 199);  // rows 1..199 below the title row
        QCOMPARE(grid->columnCount(), 3);
        QCOMPARE(grid->horizontalHeaderItem(0)->text(), QStringLiteral("No."));
        QCOMPARE(grid->horizontalHeaderItem(1)->text(), QStringLiteral("日本語"));
        QCOMPARE(grid->horizontalHeaderItem(2)->text(), QStringLiteral("English"));
        QCOMPARE(grid->columnWidth(1), 300);
        // Grid row r holds message r + 1: row 0 is 001 and row 198 is 199, with language 0 in
        // column 1 and language 1 in column 2.
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("001"));
        QCOMPARE(grid->item(198, 0)->text(), QStringLiteral("199"));
        QCOMPARE(grid->item(0, 1)->text(), fromCp(ctx.lang.msg(0, 1)));
        QCOMPARE(grid->item(0, 2)->text(), fromCp(ctx.lang.msg(1, 1)));
        QVERIFY(grid->item(0, 2)->flags() & Qt::ItemIsEditable);
        QVERIFY(!(grid->item(0, 0)->flags() & Qt::ItemIsEditable));
        for (const char* name : {"mmOpen", "mmSave", "mmQuit"})
            QVERIFY(w.findChild<QAction*>(QString::fromLatin1(name)));
        test::shoot(&w, QStringLiteral("frmLanguage"));
    }

    void editsTakeEffectOnCloseWithoutSaving() {
        const std::string before = fileBytes(ctx.lang.LangFile[1]);
        LanguageWindow w(ctx);
        w.grid()->item(4, 2)->setText(QStringLiteral("Edited five"));
        w.grid()->item(5, 1)->setText(QStringLiteral("二行\n目"));
        QCOMPARE(w.grid()->item(5, 1)->text(), QStringLiteral("二行 目"));  // as the file keeps it
        QVERIFY(ctx.lang.msg(1, 5) != "Edited five");
        // Quit applies the grid to the message table: row 4 becomes English message 5 and row 5
        // Japanese message 6, while the English file's bytes stay as they were before the window
        // opened.
        w.quitAction()->trigger();
        QCOMPARE(fromCp(ctx.lang.msg(1, 5)), QStringLiteral("Edited five"));
        QCOMPARE(fromCp(ctx.lang.msg(0, 6)), QStringLiteral("二行 目"));
        QCOMPARE(fileBytes(ctx.lang.LangFile[1]), before);
    }

    void saveWritesBothAndNamesAFileItCannotWrite() {
        const std::string japanese = ctx.lang.LangFile[0];
        // A path in a missing folder makes only the Japanese save fail: exactly one failure names
        // that path, while the English file is still written, with row 2 saved as [003] and a CRLF
        // ending.
        ctx.lang.LangFile[0] = dir.path().toStdString() + "/no/such/folder/Japanese.Txt";
        LanguageWindow w(ctx);
        QStringList shown;
        // Answers yes only to save confirmations, so the save goes ahead.
        w.confirmFile = [](bool save, const QString&) { return save; };
        w.showFailure = [&shown](const QString& text) { shown << text; };
        w.grid()->item(2, 2)->setText(QStringLiteral("Three"));
        w.saveAction()->trigger();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].contains(QStringLiteral("no/such/folder/Japanese.Txt")));
        QVERIFY(fileBytes(ctx.lang.LangFile[1]).find("[003]:Three\r\n") != std::string::npos);

        // Open (confirmed) reloads both from their files; the unreadable one is named.
        ctx.lang.LangFile[0] = japanese;
        // With the readable Japanese path restored, Open shows no failure and the unsaved "Not
        // saved" edit gives way to the text saved above.
        w.confirmFile = [](bool, const QString&) { return true; };
        w.grid()->item(2, 2)->setText(QStringLiteral("Not saved"));
        shown.clear();
        w.openAction()->trigger();
        QVERIFY(shown.isEmpty());
        QCOMPARE(w.grid()->item(2, 2)->text(), QStringLiteral("Three"));
        w.close();
    }

    // The item starts hidden and is shown here by hand; the handler edits message 1, the File
    // menu's title, then quits, after which the item hides again and the menu shows the edited
    // text at once.
    void mainMenuItemRunsTheEditorThenHidesItself() {
        MainWindow w(ctx);
        QAction* item = w.action(QStringLiteral("mmLangEdit"));
        QVERIFY(!item->isVisible());
        item->setVisible(true);  // revealed from the communication settings window
        test::answerNextModal([](QWidget* modal) {
            auto* editor = qobject_cast<LanguageWindow*>(modal);
            if (!editor) qFatal("not the language editor");
            editor->grid()->item(0, 1)->setText(QStringLiteral("ファイル!"));  // message 1: mmFile
            editor->quitAction()->trigger();
        });
        item->trigger();
        QVERIFY(!item->isVisible());
        QCOMPARE(w.menu(QStringLiteral("mmFile"))->title(), QStringLiteral("ファイル!"));
        w.close();
    }
};

QTEST_MAIN(LanguageWindowTest)
#include "language_window_test.moc"
