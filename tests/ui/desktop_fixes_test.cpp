// Desktop rough spots a new user meets: cascaded windows that keep a working
// size, Enter and Escape in the command dialogs, comment boxes that hold only
// what a row holds, Qt's own texts in Japanese, the sub-program picker, and
// the status panels while a just-placed block's dialog is open.
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "core/context/editor_port.h"
#include "core/model/program_file.h"
#include "ui/app/cascade.h"
#include "ui/app/main_window.h"
#include "ui/app/translations.h"
#include "ui/common/glyphs.h"
#include "ui/common/qt_text.h"
#include "ui/dialogs/data_views.h"
#include "ui/dialogs/flow_views.h"
#include "ui/dialogs/sensor_views.h"
#include "ui/editor/prog_canvas.h"
#include "ui/editor/prog_window.h"
#include "ui/editor/row_geometry.h"
#include "ui_fixture.h"

using namespace flowtile;
using namespace flowtile::ui;
using namespace flowtile::ui::test;

namespace {

// Chooses one item of the next pop-up menu (the editing menu of a row).
void chooseInNextMenu(const QString& item) {
    // The function is held in a shared pointer so the lambda can reschedule itself through the
    // pointer it captures.
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [item, poll] {
        // The menu opens inside the click the caller makes next, so the poll repeats every 10 ms
        // until a pop-up is active.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            QTimer::singleShot(10, *poll);
            return;
        }
        for (QAction* a : menu->actions()) {
            // Items are matched by object name, and a disabled item is never chosen.
            if (a->objectName() == item && a->isEnabled()) {
                menu->setActiveAction(a);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        // With no enabled match the menu is closed so the blocked click can return.
        menu->close();
    };
    // A zero delay runs the first poll once control returns to the event loop, after the caller's
    // click has begun.
    QTimer::singleShot(0, *poll);
}

// The main window in the Flowtile style, shown for editing.
struct Desk {
    QTemporaryDir dir;
    context::AppContext ctx;
    std::unique_ptr<MainWindow> w;
    ProgWindow* main = nullptr;

    explicit Desk(int language = 0) {
        startContext(ctx, dir);
        ctx.settings.codeStyle = false;
        ctx.settings.language = language;
        w = std::make_unique<MainWindow>(ctx, QString());
        // main is null if the editing window could not be shown; every test that uses it checks
        // this first.
        main = showForEditing(*w);
    }
};

}  // namespace

class DesktopFixesTest : public QObject {
    Q_OBJECT
private slots:
    void cascadeKeepsAWorkingSize();
    void enterAcceptsAndEscapeCancelsEveryCommandDialog();
    void boxesHoldOnlyWhatTheFileHolds();
    void qtTextsFollowTheLanguage();
    void subProgramPickerStartsOnTheFile();
    void panelsFollowAJustPlacedBlock();
    void rowShortcutsWorkAfterEveryMenuCommand();
    void mainWindowCascadesTranslatesAndSavesHistoryWithoutAsking();
};

void DesktopFixesTest::cascadeKeepsAWorkingSize() {
    // One, three and thirty windows check that cascading never shrinks a window below two thirds
    // of the viewport, even when many steps are needed.
    for (const int windows : {1, 3, 30}) {
        QMdiArea area;
        area.resize(1000, 700);
        for (int i = 0; i < windows; ++i) {
            auto* w = area.addSubWindow(new QLabel(QStringLiteral("program")));
            w->resize(200, 100);
            w->show();
        }
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        cascadeProgramWindows(&area);
        const QRect space = area.viewport()->rect();
        // StackingOrder lists the windows from bottom to top, which the step checks for three
        // windows rely on.
        const auto list = area.subWindowList(QMdiArea::StackingOrder);
        for (QMdiSubWindow* w : list) {
            QVERIFY2(w->width() >= space.width() * 2 / 3, qPrintable(QString::number(w->width())));
            QVERIFY(w->height() >= space.height() * 2 / 3);
            QVERIFY(space.contains(w->geometry()));
        }
        // A single window fills the viewport exactly.
        if (windows == 1) QCOMPARE(list[0]->geometry(), space);
        if (windows == 3) {
            // Each window one step below and right of the one before.
            QVERIFY(list[1]->x() > list[0]->x());
            QVERIFY(list[2]->y() > list[1]->y());
        }
    }
}

void DesktopFixesTest::enterAcceptsAndEscapeCancelsEveryCommandDialog() {
    QTemporaryDir dir;
    context::AppContext ctx;
    startContext(ctx, dir);
    ctx.settings.language = 1;
    // Enter from a text box, a list and a number box accepts; Escape cancels.
    for (const bool escape : {false, true}) {
        setCommand(ctx, model::For, model::cell::Repeat, 3, 0, 0, "c");
        RepeatView repeat(ctx);
        repeat.show();
        QVERIFY(QTest::qWaitForWindowActive(&repeat));
        QLineEdit* count = child<QLineEdit>(repeat, "edtRepeat");
        count->setFocus();
        QTest::keyClick(count, escape ? Qt::Key_Escape : Qt::Key_Return);
        QCOMPARE(repeat.result(), int(escape ? editor::kDialogCancel : editor::kDialogOk));

        setCommand(ctx, model::Var, model::cell::VarConst, 0, 5);
        VarView var(ctx);
        var.show();
        QVERIFY(QTest::qWaitForWindowActive(&var));
        auto* value = child<QComboBox>(var, "cmbValue");
        value->setFocus();
        // Selecting the old 5 first makes the typed 7 replace it, so OK stores 7 in val2.
        value->lineEdit()->selectAll();
        QTest::keyClicks(value->lineEdit(), QStringLiteral("7"));
        QTest::keyClick(value->lineEdit(), escape ? Qt::Key_Escape : Qt::Key_Return);
        QCOMPARE(var.result(), int(escape ? editor::kDialogCancel : editor::kDialogOk));
        if (!escape) QCOMPARE(ctx.store.editCommand.val2, 7);

        setCommand(ctx, model::Var, model::cell::VarConst, 0, 5);
        VarView list(ctx);
        list.show();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        auto* target = child<QComboBox>(list, "cmbVar1");
        target->setFocus();
        // Return on a closed combo box accepts the dialog just as it does from a text box.
        QTest::keyClick(target, escape ? Qt::Key_Escape : Qt::Key_Return);
        QCOMPARE(list.result(), int(escape ? editor::kDialogCancel : editor::kDialogOk));
    }
}

void DesktopFixesTest::boxesHoldOnlyWhatTheFileHolds() {
    QTemporaryDir dir;
    context::AppContext ctx;
    startContext(ctx, dir);
    setCommand(ctx, model::Var, model::cell::VarConst, 0, 5);
    VarView var(ctx);
    var.show();
    // A typed constant wider than its six-character field cannot be typed.
    QLineEdit* value = child<QComboBox>(var, "cmbValue")->lineEdit();
    value->setFocus();
    value->clear();
    QTest::keyClicks(value, QStringLiteral("12345678"));
    // The field takes six characters, so "12345678" stops at "123456", and the minus sign counts
    // toward the six in "-10000".
    QCOMPARE(value->text(), QStringLiteral("123456"));
    value->clear();
    QTest::keyClicks(value, QStringLiteral("-1000000"));
    QCOMPARE(value->text(), QStringLiteral("-10000"));

    // The comment holds 461 bytes of the file's code page: a Japanese
    // character counts two.
    QLineEdit* comment = child<QLineEdit>(var, "edtCmt");
    comment->setFocus();
    comment->setText(QString(460, QLatin1Char('a')));
    // Moving the cursor to the end without selecting makes insert() append rather than replace.
    comment->end(false);
    // Typed through an input method: inserted, not key by key.
    comment->insert(QStringLiteral("\u3042"));  // two bytes: 462
    // 460 bytes plus the two-byte character would make 462, over the 461 limit, so the insert is
    // refused whole.
    QCOMPARE(comment->text().size(), 460);
    QTest::keyClicks(comment, QStringLiteral("bc"));
    // "b" brings the comment to 461 bytes; "c" would exceed it and is dropped.
    QCOMPARE(toCp(comment->text()).size(), model::kMaxRowTextBytes);
}

void DesktopFixesTest::qtTextsFollowTheLanguage() {
    // Before any Qt translation is loaded, the source text comes back unchanged.
    const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
    QCOMPARE(cancel, QStringLiteral("Cancel"));
    // Language 0 is Japanese; the call fails when Qt's Japanese translation file cannot be found,
    // as the message says.
    QVERIFY2(applyQtTranslations(0), "qtbase_ja.qm is missing (Debian: qt6-translations-l10n)");
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("キャンセル"));
    QVERIFY(QCoreApplication::translate("QFileDialog", "Open") != QStringLiteral("Open"));
    // Language 1 switches Qt's texts back to English.
    QVERIFY(applyQtTranslations(1));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

void DesktopFixesTest::subProgramPickerStartsOnTheFile() {
    QTemporaryDir dir;
    context::AppContext ctx;
    startContext(ctx, dir);
    QFile f(dir.path() + QStringLiteral("/Arm.Fwt"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // A file with only a title line is enough for the picker to start on its path.
    f.write("Title:x\r\n");
    f.close();
    ctx.store.openProgram(0);
    setCommand(ctx, model::SubProg, model::cell::SubProg, 1, 0, 0, "Arm");
    std::vector<editor::FileDialogRequest> asked;
    // The file-dialog callback records each request and returns an empty path.
    SubProgView view(
        ctx,
        [&asked](const editor::FileDialogRequest& r) {
            asked.push_back(r);
            return std::string();
        },
        nullptr);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    child<QPushButton>(view, "btnProg")->click();
    QCOMPARE(asked.size(), size_t{1});
    // The picker's initial path is the program folder plus the sub-program name "Arm" and the
    // ".Fwt" extension.
    QCOMPARE(QString::fromStdString(asked[0].initialPath), dir.path() + QStringLiteral("/Arm.Fwt"));
}

void DesktopFixesTest::panelsFollowAJustPlacedBlock() {
    Desk desk;
    context::AppContext& ctx = desk.ctx;
    MainWindow& w = *desk.w;
    ProgWindow* main = desk.main;
    QVERIFY(main);
    QString position;
    QString saved;
    // While the condition chooser of a new While is open, the panels already
    // count both rows and say the program changed.
    answerNextModal([&](QWidget* chooser) {
        position = main->statusPanel(0)->text();
        saved = main->statusPanel(1)->text();
        // Choosing the loop button closes the chooser so the placement can finish.
        child<QPushButton>(chooser, "btnLoop")->click();
    });
    w.paletteButton(paletteIndex("btnWhile"))->click();
    QTest::mouseClick(main->canvas(), Qt::LeftButton, {},
                      main->canvas()->toWidget(QPoint(300, rowTop(0) + 45)));
    QCOMPARE(ctx.store.at(0).count(), 2);
    // While places two rows, and the panels show both, with the program marked changed, before the
    // chooser has closed.
    QCOMPARE(position, QStringLiteral("P:1/2"));
    QCOMPARE(saved, QStringLiteral("変更"));
}

void DesktopFixesTest::rowShortcutsWorkAfterEveryMenuCommand() {
    Desk desk;
    context::AppContext& ctx = desk.ctx;
    MainWindow& w = *desk.w;
    ProgWindow* main = desk.main;
    QVERIFY(main);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Each Wait is placed below the last row (rowTop of the current count), and the dialog is
    // accepted as it stands.
    for (int i = 0; i < 2; ++i) {
        answerNextModal([](QWidget* d) { child<QPushButton>(d, "btnOk")->click(); });
        w.paletteButton(paletteIndex("btnWait"))->click();
        QTest::mouseClick(
            main->canvas(), Qt::LeftButton, {},
            main->canvas()->toWidget(QPoint(300, rowTop(ctx.store.at(0).count()) + 45)));
    }
    QCOMPARE(ctx.store.at(0).count(), 2);
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    const model::Program& p = ctx.store.at(0);
    auto icon = [&](int row) {
        return main->canvas()->toWidget(
            iconRect(row, p.items[static_cast<size_t>(row)].indent).center());
    };
    // Copy, then Paste from the menu; the keys act at once afterwards.
    chooseInNextMenu(QStringLiteral("pmCopy"));
    QTest::mouseClick(main->canvas(), Qt::LeftButton, {}, icon(0));
    chooseInNextMenu(QStringLiteral("pmPaste"));
    QTest::mouseClick(main->canvas(), Qt::LeftButton, {}, icon(1));
    // Pasting at row 1 inserts the copied Wait, giving three rows.
    QCOMPARE(p.count(), 3);
    // The keys go where the focus is, as a user's do.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QWidget* focus = QApplication::focusWidget();
    QCOMPARE(focus, static_cast<QWidget*>(main->canvas()));
    QTest::keyClick(focus, Qt::Key_V, Qt::ControlModifier);
    // Ctrl+V pastes the copied row again, once per press.
    QCOMPARE(p.count(), 4);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(main->canvas()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(p.count(), 5);
}

void DesktopFixesTest::mainWindowCascadesTranslatesAndSavesHistoryWithoutAsking() {
    Desk desk(1);
    context::AppContext& ctx = desk.ctx;
    MainWindow& w = *desk.w;
    QVERIFY(desk.main);

    // Window -> Cascade with only Main open: most of the area, not a strip.
    w.findChild<QAction*>(QStringLiteral("mmCascade"))->trigger();
    QMdiArea* area = w.workspace();
    QMdiSubWindow* sub = area->subWindowList().first();
    QVERIFY(sub->width() >= area->viewport()->width() * 2 / 3);
    QVERIFY(sub->height() >= area->viewport()->height() * 2 / 3);

    // Japanese mode: Qt's own buttons read Japanese; English again: English.
    w.findChild<QAction*>(QStringLiteral("mmJpn"))->trigger();
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("キャンセル"));
    w.findChild<QAction*>(QStringLiteral("mmEng"))->trigger();
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));

    // History mode: the save dialog does not offer to replace the chosen file.
    ctx.settings.buildSavePolicy = 2;
    // An added row and a modified flag make Save open the file dialog instead of doing nothing.
    model::appendRow(ctx.store.at(0), model::Wait, model::Wait);
    ctx.store.setModified(0, true);
    bool confirms = true;
    answerNextModal([&confirms](QWidget* d) {
        auto* dlg = qobject_cast<QFileDialog*>(d);
        QVERIFY(dlg);
        // The dialog confirms overwriting unless DontConfirmOverwrite is set, so confirms ends
        // false only when the option is on.
        confirms = !dlg->testOption(QFileDialog::DontConfirmOverwrite);
        // Rejecting the dialog ends the save without writing a file.
        dlg->reject();
    });
    w.findChild<QAction*>(QStringLiteral("mmSave"))->trigger();
    QVERIFY(!confirms);
}

QTEST_MAIN(DesktopFixesTest)
#include "desktop_fixes_test.moc"
