// The timer and variable dialog views show their models and forward the
// user's actions; placed from the palette they fill the row, its caption and
// its C statement.
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "core/codegen/statements.h"
#include "core/document/captions.h"
#include "ui/app/main_window.h"
#include "ui/common/glyphs.h"
#include "ui/common/qt_text.h"
#include "ui/dialogs/data_views.h"
#include "ui/editor/prog_canvas.h"
#include "ui/editor/prog_window.h"
#include "ui/editor/row_geometry.h"
#include "ui_fixture.h"

using namespace flowtile;
using namespace flowtile::ui;
using namespace flowtile::ui::test;

// Qt Test runs each private slot below as its own test function, in declaration order, through
// QTEST_MAIN at the end of the file.
class DataDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void timerWaitStepsAndVariable();
    void timerConditionAndStart();
    void varViewForwardsAndPreviews();
    void varBoardButtonsInMasterMode();
    void pictures();
    void placedFromThePalette();
};

// A stored val1 of 59500 shows as slider 595 and "59.5 sec", so the slider counts tenths of a
// second and val1 milliseconds (595 × 100 = 59500).
void DataDialogsTest::timerWaitStepsAndVariable() {
    QTemporaryDir dir;
    context::AppContext ctx;
    test::startContext(ctx, dir);
    // Language 1 is the setting whose texts ("sec", "Variable A") the comparisons below expect.
    ctx.settings.language = 1;
    setCommand(ctx, model::Wait, model::cell::Wait, 59500, 0);
    TimerView view(ctx);
    view.show();

    QCOMPARE(child<QGroupBox>(&view, "pnlTimer")->title(), fromCp(ctx.msg(81)));
    QVERIFY(!child<QComboBox>(&view, "cmbTimer")->isVisible());
    QVERIFY(!child<QPushButton>(&view, "btnIsUpper")->isVisible());
    auto* cmbVar = child<QComboBox>(&view, "cmbVar");
    auto* tBar = child<QSlider>(&view, "tBar");
    // Entry 0 is the time text and entry 1 "Variable A", so the variable list starts at index 1.
    QCOMPARE(cmbVar->count(), 17);
    QCOMPARE(cmbVar->itemText(0), QStringLiteral("59.5 sec"));
    QCOMPARE(cmbVar->itemText(1), QStringLiteral("Variable A"));
    QCOMPARE(tBar->value(), 595);

    // "->>" at 59.5 s stops at 60.0 s and moves the focus to OK.
    child<QPushButton>(&view, "btn1000mUp")->click();
    // 600 tenths is the 60.0 s stop, so the full one-second step from 595 is cut to five tenths.
    QCOMPARE(tBar->value(), 600);
    QCOMPARE(cmbVar->itemText(0), QStringLiteral("60.0 sec"));
    QCOMPARE(view.focusWidget(), view.okButton());
    // Moving the track bar itself.
    tBar->setValue(123);
    QCOMPARE(cmbVar->itemText(0), QStringLiteral("12.3 sec"));
    child<QPushButton>(&view, "btn100mDown")->click();
    // The model's time position follows the slider, 123 − 1 = 122 tenths.
    QCOMPARE(view.model().time.position, 122);

    // A variable hides the track panel and narrows the dialog; the icon
    // brings the time back with one second more.
    auto* pnlTrack = child<QWidget>(&view, "pnlTrack");
    const int wide = view.width();
    pick(cmbVar, 4);
    QApplication::processEvents();
    QVERIFY(!pnlTrack->isVisible());
    QVERIFY(view.width() < wide);
    child<QPushButton>(&view, "btnIcon")->click();
    QVERIFY(pnlTrack->isVisible());
    QCOMPARE(cmbVar->currentIndex(), 0);
    // The icon restores the last time plus one second: 122 + 10 = 132 tenths.
    QCOMPARE(tBar->value(), 132);
    // Picking the variable again makes OK store the variable choice while val1 keeps the time.
    pick(cmbVar, 4);

    child<QLineEdit>(&view, "edtCmt")->setText(QStringLiteral("pause"));
    view.okButton()->click();
    QCOMPARE(view.result(), int(editor::kDialogOk));
    const model::EditCommand& ec = ctx.store.editCommand;
    // val1 keeps the restored time in milliseconds (132 × 100 = 13200); val2 records the variable
    // picked at index 4 as 400.
    QCOMPARE(ec.val1, 13200);
    QCOMPARE(ec.val2, 400);
    QCOMPARE(ec.cmt, std::string("pause"));
}

// Conditions and timer starts use the same view; the asserts show val2 packing the timer list
// index in its ten-thousands and the comparison code in its units.
void DataDialogsTest::timerConditionAndStart() {
    QTemporaryDir dir;
    context::AppContext ctx;
    test::startContext(ctx, dir);
    ctx.settings.language = 1;

    // A condition stored with comparison code 2 shows ">".
    setCommand(ctx, model::If, model::cell::Timer, 2000, 10002);
    {
        TimerView view(ctx);
        view.show();
        QCOMPARE(child<QGroupBox>(&view, "pnlTimer")->title(), fromCp(ctx.msg(108)));
        auto* cmbTimer = child<QComboBox>(&view, "cmbTimer");
        auto* upper = child<QPushButton>(&view, "btnIsUpper");
        QVERIFY(cmbTimer->isVisible());
        QCOMPARE(cmbTimer->currentText(), QStringLiteral("Timer2"));
        QCOMPARE(upper->text(), QStringLiteral(">"));
        upper->click();
        QCOMPARE(upper->text(), QStringLiteral("<"));
        pick(cmbTimer, 3);
        view.okButton()->click();
        QCOMPARE(ctx.store.editCommand.val1, 2000);
        // 10002 showed list index 1 ("Timer2") with code 2 (">"); after "<" and index 3 it stores
        // 3 × 10000 + 0 = 30000, so "<" is code 0, and val1 stays 2000.
        QCOMPARE(ctx.store.editCommand.val2, 30000);
    }

    // A timer start shows only the timer list; Cancel writes nothing.
    setCommand(ctx, model::Timer, model::cell::Timer, 1000, 0);
    TimerView view(ctx);
    view.show();
    QVERIFY(child<QComboBox>(&view, "cmbTimer")->isVisible());
    QVERIFY(!child<QComboBox>(&view, "cmbVar")->isVisible());
    QVERIFY(!child<QWidget>(&view, "pnlTrack")->isVisible());
    pick(child<QComboBox>(&view, "cmbTimer"), 1);
    view.cancelButton()->click();
    QCOMPARE(view.result(), int(editor::kDialogCancel));
    // Picking a timer and then cancelling leaves the edit command exactly as set before the dialog
    // opened.
    QCOMPARE(ctx.store.editCommand.val1, 1000);
    QCOMPARE(ctx.store.editCommand.val2, 0);
}

void DataDialogsTest::varViewForwardsAndPreviews() {
    QTemporaryDir dir;
    context::AppContext ctx;
    test::startContext(ctx, dir);
    ctx.settings.language = 1;
    // With a board set and only the HMC direction source on, entry 31 of the operand list reads
    // "Dir(HMC)" and entry 32 "CN11".
    ctx.io.setBoard(true);
    ctx.io.useDir = ctx.io.useBno = false;
    ctx.io.useHmc = true;
    setCommand(ctx, model::Var, model::cell::VarConst, 0, 0);
    VarView view(ctx);
    view.show();

    auto* cmbVar1 = child<QComboBox>(&view, "cmbVar1");
    auto* cmbVar2 = child<QComboBox>(&view, "cmbVar2");
    auto* cmbOpe2 = child<QComboBox>(&view, "cmbOpe2");
    auto* cmbValue = child<QComboBox>(&view, "cmbValue");
    auto* preview = child<QLabel>(&view, "pnlExpression");
    QCOMPARE(child<QGroupBox>(&view, "pnlVar")->title(), fromCp(ctx.msg(85)));
    QCOMPARE(cmbVar2->itemText(0), fromCp(ctx.msg(131)));
    QCOMPARE(cmbVar2->itemText(31), QStringLiteral("Dir(HMC)"));
    QCOMPARE(cmbVar2->itemText(32), QStringLiteral("CN11"));
    // The I/O id buttons stay hidden here because sub-board mode is not switched on.
    QVERIFY(!child<QPushButton>(&view, "btnID1")->isVisible());
    QCOMPARE(preview->text(), QStringLiteral("A = 0"));

    // C = CN11 * 3: typed text follows into the preview.
    pick(cmbVar1, 2);
    pick(cmbVar2, 32);
    QCOMPARE(preview->text(), QStringLiteral("C = CN11"));
    // Choosing an operand source clears the value box until a number is typed.
    QCOMPARE(cmbValue->currentText(), QString());
    pick(cmbOpe2, 3);
    cmbValue->lineEdit()->setFocus();
    QTest::keyClicks(cmbValue->lineEdit(), QStringLiteral("3"));
    QCOMPARE(preview->text(), QStringLiteral("C = CN11 * 3"));
    // Typing something that is no number counts 0 (rewritten when typing ends).
    cmbValue->lineEdit()->setText(QString());
    QTest::keyClicks(cmbValue->lineEdit(), QStringLiteral("x"));
    QCOMPARE(preview->text(), QStringLiteral("C = CN11 * 0"));
    QCOMPARE(cmbValue->currentText(), QStringLiteral("x"));
    // Emitting the signal directly does what leaving the box would: the non-number text is
    // replaced by "0".
    emit cmbValue->lineEdit()->editingFinished();
    QCOMPARE(cmbValue->currentText(), QStringLiteral("0"));
    // Typing after the rewritten "0" gives "03", which still counts as 3.
    QTest::keyClicks(cmbValue->lineEdit(), QStringLiteral("3"));  // "03"
    // Enter in the value accepts the dialog.
    QTest::keyClick(cmbValue->lineEdit(), Qt::Key_Return);
    QCOMPARE(view.result(), int(editor::kDialogOk));
    const model::EditCommand& ec = ctx.store.editCommand;
    QCOMPARE(ec.cno, int(model::cell::VarConst));
    // Target C (index 2) sits in the ten-thousands, CN11 (list index 32) is stored as code 34 in
    // the tens, and the operator picked at index 3 is in the units; val2 holds the constant 3.
    QCOMPARE(ec.val1, 2 * 10000 + 34 * 10 + 3);
    QCOMPARE(ec.val2, 3);

    // Reopened as a condition with a chosen source: "=" shows as "==".
    setCommand(ctx, model::While, model::cell::VarSource, 10000 + 0 * 1000, 2);
    VarView again(ctx);
    again.show();
    QCOMPARE(child<QComboBox>(&again, "cmbOpe1")->currentText(), QStringLiteral("=="));
    QCOMPARE(child<QComboBox>(&again, "cmbValue")->currentText(), QStringLiteral("Timer2"));
    QCOMPARE(child<QLabel>(&again, "pnlExpression")->text(), QStringLiteral("B == Timer2"));
    pick(child<QComboBox>(&again, "cmbValue"), 32);  // CN11
    again.okButton()->click();
    // ec still refers to the store's edit command, which the second dialog has just rewritten.
    QCOMPARE(ec.cno, int(model::cell::VarSource));
    QCOMPARE(ec.val1, 11000);
    // Picking CN11 turns val1 from 10000 into 11000 and stores the same CN11 code 34 in val2 that
    // the constant form used.
    QCOMPARE(ec.val2, 34);
}

// Sub-board mode with id 0 shows both I/O id buttons and prefixes each side of the expression with
// its I/O number.
void DataDialogsTest::varBoardButtonsInMasterMode() {
    QTemporaryDir dir;
    context::AppContext ctx;
    test::startContext(ctx, dir);
    ctx.io.subBoardMode = true;
    ctx.io.subBoardId = 0;
    setCommand(ctx, model::Var, model::cell::VarConst, 20 + 1, 1);
    VarView view(ctx);
    view.show();
    auto* id1 = child<QPushButton>(&view, "btnID1");
    auto* id2 = child<QPushButton>(&view, "btnID2");
    QVERIFY(id1->isVisible());
    QVERIFY(id2->isVisible());
    QCOMPARE(id1->text(), QStringLiteral("I/O[0]"));
    QCOMPARE(child<QLabel>(&view, "pnlExpression")->text(),
             QStringLiteral("I/O[0]:A = I/O[0]:B + 1"));

    // Button 1 asks the menu; choosing I/O [2] sets it and disables button 2.
    auto* menu = child<QMenu>(&view, "ppIdMenu");
    id1->click();
    QVERIFY(menu->isVisible());
    // The menu opens 16 px right of the button's left edge and 16 px below it.
    QCOMPARE(menu->pos(), id1->mapToGlobal(QPoint(16, id1->height() + 16)));
    const QList<QAction*> actions = menu->actions();
    QCOMPARE(actions.size(), 11);
    // Entry 2 reads "I/O [2]", matching its index; "Cancel" is the last of the 11 entries.
    QCOMPARE(actions[2]->text(), QStringLiteral("I/O [2]"));
    QCOMPARE(actions[10]->text(), QStringLiteral("Cancel"));
    actions[2]->trigger();
    // trigger() runs the action without the menu's own click handling, so the menu is hidden by
    // hand.
    menu->hide();
    QCOMPARE(id1->text(), QStringLiteral("I/O[2]"));
    QVERIFY(!id2->isEnabled());
    QCOMPARE(child<QLabel>(&view, "pnlExpression")->text(),
             QStringLiteral("I/O[2]:A = I/O[0]:B + 1"));

    // Without an operand an assignment hides button 2.
    pick(child<QComboBox>(&view, "cmbVar2"), 0);
    QVERIFY(!id2->isVisible());
    view.okButton()->click();
    // The I/O id 2 chosen for the target is stored in val3 as 200000.
    QCOMPARE(ctx.store.editCommand.val3, 200000);
}

// Each dialog state is saved as a picture in both languages, and every control that cutControls
// reports as cut off is gathered into one failure message.
void DataDialogsTest::pictures() {
    QTemporaryDir dir;
    context::AppContext ctx;
    test::startContext(ctx, dir);
    QString cut;  // what the pictures would show cut off, in both languages
    for (int lang : {0, 1}) {
        ctx.settings.language = lang;
        const QString suffix = lang == 0 ? QStringLiteral("_ja") : QStringLiteral("_en");
        ctx.io.subBoardMode = false;
        setCommand(ctx, model::Wait, model::cell::Wait, 1000, 0);
        {
            TimerView v(ctx);
            shoot(&v, "timer_wait" + suffix);
            // Choosing a variable narrows the wait dialog, so this state is photographed and
            // checked separately.
            pick(child<QComboBox>(&v, "cmbVar"), 1);
            shoot(&v, "timer_wait_var" + suffix);
            const QString c = cutControls(&v);
            if (!c.isEmpty()) cut += "timer_wait_var" + suffix + ": " + c;
        }
        setCommand(ctx, model::If, model::cell::Timer, 2500, 10001);
        cut += shootView<TimerView>(ctx, "timer_cond" + suffix);
        setCommand(ctx, model::Timer, model::cell::Timer, 0, 20000);
        cut += shootView<TimerView>(ctx, "timer_start" + suffix);
        setCommand(ctx, model::Var, model::cell::VarConst, 20 + 1, 1);
        cut += shootView<VarView>(ctx, "var_assign" + suffix);
        ctx.io.subBoardMode = true;
        ctx.io.subBoardId = 0;
        setCommand(ctx, model::If, model::cell::VarSource, 1000 + 19 * 10 + 3, 6, 110000);
        cut += shootView<VarView>(ctx, "var_cond_master" + suffix);
    }
    // The test fails only after both languages are photographed, listing every cut-off control at
    // once.
    QVERIFY2(cut.isEmpty(), qPrintable(cut));
}

// Placing Wait and Var from the palette, editing, cancelling and re-editing:
// the row, its caption and its C statement follow the dialogs.
void DataDialogsTest::placedFromThePalette() {
    QTemporaryDir dir;
    context::AppContext ctx;
    test::startContext(ctx, dir);
    ctx.settings.language = 1;
    MainWindow w(ctx);
    ProgWindow* main = test::showForEditing(w);
    QVERIFY(main);
    ProgCanvas* canvas = main->canvas();
    const model::Program& p = ctx.store.at(0);
    // The lambda reads the program by reference, so each call sees the rows as edited so far.
    auto statement = [&](int row) {
        return firstStatementLine(ctx, p.items[static_cast<size_t>(row)]);
    };

    // A new Wait opens at 1.0 s; "->" twice and OK.
    w.paletteButton(paletteIndex("btnWait"))->click();
    double shownSeconds = 0;
    // The answer is registered before the click because the modal dialog blocks inside that click
    // until it closes.
    answerNextModal([&](QWidget* d) {
        shownSeconds = child<QSlider>(d, "tBar")->value() / 10.0;
        child<QPushButton>(d, "btn100mUp")->click();
        child<QPushButton>(d, "btn100mUp")->click();
        child<QPushButton>(d, "btnOk")->click();
    });
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(300, 200));
    QCOMPARE(shownSeconds, 1.0);
    QCOMPARE(p.count(), 1);
    QCOMPARE(p.items[0].cno, int(model::cell::Wait));
    // 1.0 s plus two 0.1 s steps gives 1.2 s, stored as 1200 ms and emitted as wait_ms(1200).
    QCOMPARE(p.items[0].val1, 1200);
    QCOMPARE(document::caption(ctx, p.items[0]), std::string("Wait: 1.2 sec"));
    QCOMPARE(statement(0), std::string("wait_ms(1200);"));

    // A new Var: C = A - 7, then OK.
    w.paletteButton(paletteIndex("btnVar"))->click();
    answerNextModal([&](QWidget* d) {
        // Target index 2 is C, operand index 1 is A and operator index 2 is "-", giving "C = A -
        // 7".
        pick(child<QComboBox>(d, "cmbVar1"), 2);
        pick(child<QComboBox>(d, "cmbVar2"), 1);
        pick(child<QComboBox>(d, "cmbOpe2"), 2);
        child<QComboBox>(d, "cmbValue")->lineEdit()->setFocus();
        QTest::keyClicks(child<QComboBox>(d, "cmbValue")->lineEdit(), QStringLiteral("7"));
        child<QPushButton>(d, "btnOk")->click();
    });
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(300, 300));
    QCOMPARE(p.count(), 2);
    QCOMPARE(p.items[1].cno, int(model::cell::VarConst));
    QCOMPARE(document::caption(ctx, p.items[1]), std::string("C = A - 7"));
    QCOMPARE(statement(1), std::string("gV[VAR_C] = gV[VAR_A] - 7;"));

    // Re-editing and cancelling leaves the row as it was.
    answerNextModal([&](QWidget* d) {
        pick(child<QComboBox>(d, "cmbVar1"), 5);
        child<QPushButton>(d, "btnCancel")->click();
    });
    // Clicking the centre of row 1's caption reopens that row's dialog for editing.
    QTest::mouseClick(canvas, Qt::LeftButton, {},
                      canvas->toWidget(captionRect(1, 0, canvas->captionTextWidth(1)).center()));
    QCOMPARE(p.count(), 2);
    QCOMPARE(document::caption(ctx, p.items[1]), std::string("C = A - 7"));

    // Re-editing with a source value: the row becomes VarSource.
    answerNextModal([&](QWidget* d) {
        QCOMPARE(child<QLabel>(d, "pnlExpression")->text(), QStringLiteral("C = A - 7"));
        // Picking a list entry instead of a typed number changes the row from VarConst to
        // VarSource.
        pick(child<QComboBox>(d, "cmbValue"), 1);  // Timer1
        child<QPushButton>(d, "btnOk")->click();
    });
    QTest::mouseClick(canvas, Qt::LeftButton, {},
                      canvas->toWidget(captionRect(1, 0, canvas->captionTextWidth(1)).center()));
    QCOMPARE(p.items[1].cno, int(model::cell::VarSource));
    QCOMPARE(document::caption(ctx, p.items[1]), std::string("C = A - Timer1"));
    // The timer operand is emitted as a get_timer call instead of a constant.
    QCOMPARE(statement(1), std::string("gV[VAR_C] = gV[VAR_A] - get_timer(T1);"));
}

QTEST_MAIN(DataDialogsTest)
#include "data_dialogs_test.moc"
