// The motion dialog views show their models' state and forward every action;
// placing and editing motion rows through the editor runs them for real.
// With FLOWTILE_SHOTS set to a folder, every dialog is also saved there as a
// picture in both languages.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "core/codegen/statements.h"
#include "core/context/editor_port.h"
#include "core/editor/editing.h"
#include "ui/app/main_window.h"
#include "ui/common/glyphs.h"
#include "ui/common/qt_text.h"
#include "ui/dialogs/command_dialogs.h"
#include "ui/dialogs/motion_views.h"
#include "ui/editor/prog_canvas.h"
#include "ui/editor/prog_window.h"
#include "ui/editor/row_geometry.h"
#include "ui_fixture.h"

using namespace flowtile;
using namespace flowtile::ui;
using namespace flowtile::ui::test;

namespace {

// Sends a real left click to the named child, so the widget reacts through its normal clicked
// handling and not through a direct slot call.
void click(QWidget& w, const char* name) {
    QTest::mouseClick(child<QWidget>(w, name), Qt::LeftButton);
}

// Chooses a list entry the way closing the list on it does.
void choose(QWidget& w, const char* name, int entry) { pick(child<QComboBox>(w, name), entry); }

// Gives each test its own application context with program 0 open, so no edits carry over between
// tests. dir is declared before ctx, so the temporary folder is built first and removed only after
// the context is gone.
struct Context {
    QTemporaryDir dir;
    context::AppContext ctx;
    Context() {
        test::startContext(ctx, dir);
        ctx.store.openProgram(0);
    }
    // The shared edit record. c.edit fills it before a view is built, the views read their
    // starting state from it, and Ok writes the result back into it.
    model::EditCommand& ec() { return ctx.store.editCommand; }
    // Passes sno as both of setCommand's first two numbers, so the record starts as a row of that
    // kind with the three given values and comment.
    void edit(int sno, int v1, int v2, int v3, const char* cmt = "") {
        setCommand(ctx, sno, sno, v1, v2, v3, cmt);
    }
};

// Runs `dialog` and, once it is up, `act` on the modal dialog.
int runWith(const std::function<int()>& dialog, const std::function<void(QWidget&)>& act) {
    // A zero-delay single shot runs on the first pass of an event loop, which here is the dialog's
    // own modal loop started by dialog(). That lets act find the dialog as the active modal
    // widget. If nothing is modal, qFatal stops the run instead of letting it hang.
    QTimer::singleShot(0, [act] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) qFatal("no dialog up");
        act(*w);
    });
    // Blocks until act closes the dialog, then hands back the dialog's result code to the caller.
    return dialog();
}

// Runs the motion dialogs for the editor; the test scripts each run.
class ScriptedPort : public editor::NullEditorPort {
public:
    explicit ScriptedPort(context::AppContext& ctx) : ctx_(ctx) {}
    // The script for the next dialog the editor opens. Tests replace it before each insertCommand
    // or editRow call.
    std::function<void(QWidget&)> act;
    // Maps the editor's request kind to the matching dialog runner and runs it under the current
    // script. Any other kind returns kDialogCancel without opening a window.
    int runDialog(editor::DialogRequest& req) override {
        // The same fixed rectangle is passed to every runner as the icon area.
        const QRect icon(100, 100, 60, 40);
        return runWith(
            [&]() -> int {
                switch (req.kind) {
                    case editor::DialogKind::Speed:
                        return runSpeedDialog(ctx_, icon, nullptr);
                    case editor::DialogKind::Motor3ch:
                        return runMotor3chDialog(ctx_, icon, nullptr);
                    case editor::DialogKind::ExMotor:
                        return runExMotorDialog(ctx_, icon, nullptr);
                    case editor::DialogKind::Servo:
                        return runServoDialog(ctx_, icon, nullptr);
                    case editor::DialogKind::Pwm:
                        return runPwmDialog(ctx_, icon, nullptr);
                    default:
                        return editor::kDialogCancel;
                }
            },
            act);
    }

private:
    // Held by reference, so the port must not outlive the Context it was built from.
    context::AppContext& ctx_;
};

// Renders one row to code through statementLines at level 0 and joins the lines, each ending in a
// newline. Comparing these strings shows whether an edit changed the generated code. For example,
// a servo row at CN7 and 10 % renders as "cn7_servo(700);\n".
std::string statement(const context::AppContext& ctx, const model::FLOWTILE& r) {
    codegen::TextLines lines;
    codegen::statementLines(ctx, r, 0, lines);
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
}

}  // namespace

class MotionDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void speedViewShowsAndForwards();
    void threeChannelAndExtraMotorViews();
    void servoViewTogglesConnectorAndSteps();
    void pwmViewModifyPanelsAndCodes();
    void editorPlacesAndEditsMotionRows();
    void mainWindowPlacesAndEditsAMotorRow();
    void screenshots();
};

void MotionDialogsTest::speedViewShowsAndForwards() {
    Context c;
    // Forward row at 30 on both wheels with comment "go"; the view must open showing exactly these
    // values.
    c.edit(model::Fwd, 30, 30, 0, "go");
    SpeedView v(c.ctx);
    v.show();
    // Waits for activation because the focus checks that follow only hold once the window is
    // active.
    QVERIFY(QTest::qWaitForWindowActive(&v));
    auto* left = child<QSlider>(v, "tBarLSpeed");
    QCOMPARE(left->value(), 30);
    QVERIFY(left->hasFocus());
    // Entry 0 of each speed list shows the current constant. The list has 17 entries; the later
    // tests show entry 1 as A in the caption.
    QCOMPARE(child<QComboBox>(v, "cmbRSpeed")->itemText(0), QStringLiteral("R:  30%"));
    QCOMPARE(child<QComboBox>(v, "cmbRSpeed")->count(), 17);
    QCOMPARE(v.comment()->text(), QStringLiteral("go"));

    // Step buttons, keys and the icon act on the model and redraw.
    click(v, "btnRdown10");
    // Stepping the right wheel from 30 to 20 makes the speeds unequal, so the kind becomes a right
    // turn while the view is still open.
    QCOMPARE(child<QSlider>(v, "tBarRSpeed")->value(), 20);
    QCOMPARE(v.model().kind(), int(model::FrTurn));
    QVERIFY(child<QSlider>(v, "tBarRSpeed")->hasFocus());
    left->setFocus();
    QTest::keyClick(left, Qt::Key_Up);  // the top end is forward
    QCOMPARE(v.model().channel(dialogs::LeftChannel).speed(), 31);
    QCOMPARE(child<QComboBox>(v, "cmbLSpeed")->itemText(0), QStringLiteral("L:  31%"));
    // With both wheels at 0 and the left slider focused, the icon turns the row into a spin. It
    // writes LSpin into the edit record at once, before Ok is pressed.
    left->setValue(0);
    child<QSlider>(v, "tBarRSpeed")->setValue(0);
    left->setFocus();
    click(v, "btnIcon");  // stopped, left focused: spin left at 50
    QCOMPARE(left->value(), -50);
    QCOMPARE(child<QSlider>(v, "tBarRSpeed")->value(), 50);
    QCOMPARE(c.ec().sno, int(model::LSpin));

    // Choosing a list entry other than 0 makes the row a generic Motor and moves focus to Ok.
    choose(v, "cmbRSpeed", 2);
    QCOMPARE(v.model().kind(), int(model::Motor));
    QVERIFY(v.okButton()->hasFocus());
    v.comment()->setText(QStringLiteral("コメント"));
    click(v, "btnOk");
    QCOMPARE(v.result(), editor::kDialogOk);
    // Ok writes left -50 to val1, right 50 to val2, and the chosen list entry 2 to val3. The
    // comment travels through the record's code page and back, which fromCp checks with non-ASCII
    // text.
    QCOMPARE(c.ec().val1, -50);
    QCOMPARE(c.ec().val2, 50);
    QCOMPARE(c.ec().val3, 2);
    QCOMPARE(c.ec().cno, int(model::Motor));
    QCOMPARE(fromCp(c.ec().cmt), QStringLiteral("コメント"));
}

void MotionDialogsTest::threeChannelAndExtraMotorViews() {
    Context c;
    // The test expects val1 -3503 to open with the left slider at -35 and the left list at entry
    // 3, val2 4000 to show the right list at 40 %, and the extra motor list to show C.
    c.edit(model::Motor3ch, -3503, 4000, 3, "");
    {
        Motor3chView v(c.ctx);
        v.show();
        QCOMPARE(child<QSlider>(v, "tBarLSpeed")->value(), -35);
        QCOMPARE(child<QComboBox>(v, "cmbLSpeed")->currentIndex(), 3);
        QCOMPARE(child<QComboBox>(v, "cmbExSpeed")->currentText(), QStringLiteral("C"));
        QCOMPARE(child<QComboBox>(v, "cmbRSpeed")->currentText(), QStringLiteral("R:  40%"));
        // After the step the left wheel is at -25, and Ok writes val1 back as -2500, val2
        // unchanged and val3 as -100.
        click(v, "btnLup10");  // a step returns the left list to the constant
        QCOMPARE(child<QComboBox>(v, "cmbLSpeed")->currentText(), QStringLiteral("L: -25%"));
        QCOMPARE(c.ec().sno, int(model::LSpin3ch));
        click(v, "btnExdown1");
        click(v, "btnOk");
        QCOMPARE(v.result(), editor::kDialogOk);
        QCOMPARE(c.ec().val1, -2500);
        QCOMPARE(c.ec().val2, 4000);
        QCOMPARE(c.ec().val3, -100);
        QCOMPARE(c.ec().cno, int(model::LSpin3ch));
    }
    // New ExMotor row with val1 0, so the Cancel check below can see whether anything was written.
    c.edit(model::ExMotor, 0, 7, 8, "x");
    ExMotorView v(c.ctx);
    v.show();
    QCOMPARE(child<QComboBox>(v, "cmbExSpeed")->itemText(0), QStringLiteral("EX:   0%"));
    choose(v, "cmbExSpeed", 16);
    click(v, "btnCancel");
    QCOMPARE(v.result(), editor::kDialogCancel);
    QCOMPARE(c.ec().val1, 0);  // nothing written on Cancel
    // A second view on the same record, used to show that Ok, unlike Cancel, stores entry 16 in
    // val1 and keeps val2 at 7.
    ExMotorView again(c.ctx);
    choose(again, "cmbExSpeed", 16);
    click(again, "btnOk");
    QCOMPARE(c.ec().val1, 16);
    QCOMPARE(c.ec().val2, 7);
    QCOMPARE(c.ec().cno, int(model::ExMotor));
}

void MotionDialogsTest::servoViewTogglesConnectorAndSteps() {
    Context c;
    // Marks CN7 and CN8 (indices 6 and 7) as servos, so the connector button has two choices to
    // toggle between.
    c.ctx.io.role[6] = c.ctx.io.role[7] = model::RoleServo;
    c.edit(model::Servo, 0, 0, 0);
    ServoView v(c.ctx);
    v.show();
    QVERIFY(QTest::qWaitForWindowActive(&v));
    QVERIFY(v.okButton()->hasFocus());
    QCOMPARE(child<QPushButton>(v, "btnCN")->text(), QStringLiteral("CN7"));
    QCOMPARE(child<QLabel>(v, "pnlServo")->text(), QStringLiteral("   0%"));
    click(v, "btnCN");
    QCOMPARE(child<QPushButton>(v, "btnCN")->text(), QStringLiteral("CN8"));
    click(v, "btnUp101");
    click(v, "btnUp11");
    QCOMPARE(child<QLabel>(v, "pnlServo")->text(), QStringLiteral("  11%"));
    QVERIFY(child<QSlider>(v, "tBar")->hasFocus());
    child<QSlider>(v, "tBar")->setValue(64);
    QCOMPARE(child<QLabel>(v, "pnlServo")->text(), QStringLiteral("  64%"));
    click(v, "btnOk");
    // CN8 at 64 % is written as 80064. Later in the editor test, CN7 at 10 % comes back as 70010.
    QCOMPARE(c.ec().val1, 80064);
    QCOMPARE(c.ec().cno, int(model::Servo));
}

void MotionDialogsTest::pwmViewModifyPanelsAndCodes() {
    Context c;
    // Each value holds two outputs, one in the upper three digits and one in the lower three. The
    // test expects 999 in output 1's place to show its modify box unticked, output 3's Rev box
    // ticked, output 4 at 50 and output 5's list on A.
    c.edit(model::Pwm, 999000, 200050, 400999, "");
    PwmView v(c.ctx);
    v.show();
    QVERIFY(!child<QCheckBox>(v, "ckModify1")->isChecked());
    QVERIFY(!child<QWidget>(v, "pnlCont1")->isVisible());
    QVERIFY(child<QWidget>(v, "pnlCont2")->isVisible());
    QVERIFY(child<QCheckBox>(v, "ckRev3")->isChecked());
    QCOMPARE(child<QSlider>(v, "tBar4")->value(), 50);
    QCOMPARE(child<QComboBox>(v, "cmbSpeed5")->currentText(), QStringLiteral("A"));

    click(v, "ckModify1");
    QVERIFY(child<QWidget>(v, "pnlCont1")->isVisible());
    click(v, "btnUp101");  // output 1: 50 + 10
    QCOMPARE(child<QComboBox>(v, "cmbSpeed1")->currentText(), QStringLiteral("  60%"));
    click(v, "ckModify2");
    QVERIFY(!child<QWidget>(v, "pnlCont2")->isVisible());
    click(v, "btnDown13");  // output 3: Rev/Brk with duty 0 goes nowhere below 0
    click(v, "ckRev4");
    choose(v, "cmbSpeed6", 0);
    click(v, "btnOk");
    QCOMPARE(v.result(), editor::kDialogOk);
    // Output 1, now modified at 60, gives 060 in val1's upper digits. Unticking output 2 puts 999
    // in the lower digits. Ticking Rev on output 4 turns 050 into 250 in val2. val3 comes back as
    // it went in.
    QCOMPARE(c.ec().val1, 60999);
    QCOMPARE(c.ec().val2, 200250);
    QCOMPARE(c.ec().val3, 400999);
}

void MotionDialogsTest::editorPlacesAndEditsMotionRows() {
    Context c;
    ScriptedPort port(c.ctx);
    // The editor opens every motion dialog through port, so each editor call below runs the real
    // dialog under the script set just before it.
    editor::Editor ed(c.ctx, port);
    // A live reference to program 0, so each check reads the rows as the editor has just left
    // them.
    const model::Program& p = c.ctx.store.at(0);

    // Place btnMotor: it opens at 50 % on both wheels; make it a left spin.
    port.act = [](QWidget& w) {
        QCOMPARE(child<QSlider>(w, "tBarLSpeed")->value(), 50);
        child<QSlider>(w, "tBarLSpeed")->setValue(-30);
        child<QSlider>(w, "tBarRSpeed")->setValue(30);
        click(w, "btnOk");
    };
    // Placing a Fwd row opens the speed dialog; setting -30 and 30 there turns the new row into a
    // left spin.
    QVERIFY(ed.insertCommand(0, 0, model::Fwd));
    QCOMPARE(p.items[0].sno, int(model::LSpin));
    QCOMPARE(QString::fromStdString(p.captions[0]), QStringLiteral("L: -30%  R:  30%"));
    const std::string spin = statement(c.ctx, p.items[0]);

    // Editing and cancelling leaves the row as it was.
    port.act = [](QWidget& w) {
        child<QSlider>(w, "tBarLSpeed")->setValue(80);
        click(w, "btnCancel");
    };
    // editRow returns false on Cancel, and both the row kind and its generated code stay as they
    // were.
    QVERIFY(!ed.editRow(0, 0));
    QCOMPARE(p.items[0].sno, int(model::LSpin));
    QCOMPARE(statement(c.ctx, p.items[0]), spin);

    // Re-edit: variable A on the left wheel.
    port.act = [](QWidget& w) {
        // Entry 1 of the left list shows as A in the caption and changes the row to Motor with
        // different generated code.
        choose(w, "cmbLSpeed", 1);
        click(w, "btnOk");
    };
    QVERIFY(ed.editRow(0, 0));
    QCOMPARE(p.items[0].sno, int(model::Motor));
    QCOMPARE(QString::fromStdString(p.captions[0]), QStringLiteral("L: A%    R:  30%"));
    QVERIFY(statement(c.ctx, p.items[0]) != spin);

    // A new three-channel row cancelled goes again; a new servo row is kept.
    port.act = [](QWidget& w) { click(w, "btnCancel"); };
    // Cancelling the dialog for a new row removes the row again, so the count stays at 1.
    QVERIFY(!ed.insertCommand(0, 1, model::Fwd3ch));
    QCOMPARE(p.count(), 1);
    // CN7 must be a servo before the servo dialog can offer it as a connector.
    c.ctx.io.role[6] = model::RoleServo;
    port.act = [](QWidget& w) {
        click(w, "btnUp101");
        click(w, "btnOk");
    };
    QVERIFY(ed.insertCommand(0, 1, model::Servo));
    QCOMPARE(p.items[1].val1, 70010);
    QCOMPARE(QString::fromStdString(p.captions[1]), QStringLiteral("CN7:  10%"));
    QCOMPARE(QString::fromStdString(statement(c.ctx, p.items[1])),
             QStringLiteral("cn7_servo(700);\n"));

    // A new PWM row opens with every output modified at duty 0.
    port.act = [](QWidget& w) {
        // A new PWM row opens with every output modified at duty 0. Unticking output 2 gives val1
        // 999 and shows *** in that output's place in the caption.
        click(w, "ckModify2");
        click(w, "btnOk");
    };
    QVERIFY(ed.insertCommand(0, 2, model::Pwm));
    QCOMPARE(p.items[2].val1, 999);
    QCOMPARE(p.items[2].val3, 0);
    QCOMPARE(QString::fromStdString(p.captions[2]),
             QStringLiteral("   000   ***   000   000   000   000"));
}

void MotionDialogsTest::mainWindowPlacesAndEditsAMotorRow() {
    Context c;
    MainWindow w(c.ctx);
    // Shows the main window and returns its program window, or null; the QVERIFY below stops the
    // test on null.
    ProgWindow* main = test::showForEditing(w);
    QVERIFY(main);
    ProgCanvas* canvas = main->canvas();
    const model::Program& p = c.ctx.store.at(0);

    // btnMotor, then a click on the empty canvas: the speed dialog opens
    // beside the new row at 50 % and the icon follows the speeds.
    w.paletteButton(paletteIndex("btnMotor"))->click();
    // The handler is set before the canvas click because that click opens a modal dialog and does
    // not return until the dialog closes.
    answerNextModal([&](QWidget* m) {
        QWidget& d = *m;
        QCOMPARE(child<QSlider>(d, "tBarRSpeed")->value(), 50);
        click(d, "btnRdown10");
        click(d, "btnRdown10");
        child<QLineEdit>(d, "edtCmt")->setText(QStringLiteral("slow"));
        click(d, "btnOk");
    });
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(300, 200));
    QCOMPARE(p.count(), 1);
    QCOMPARE(p.items[0].sno, int(model::FrTurn));
    // Two steps of 10 take the right wheel from 50 to 30, which makes the row a right turn; the
    // comment appears after // in the caption.
    QCOMPARE(QString::fromStdString(p.captions[0]), QStringLiteral("L:  50%  R:  30%  //slow"));
    QCOMPARE(QString::fromLatin1(rowGlyph(p.items[0].sno, p.items[0].cno)),
             QStringLiteral("frturn"));

    // A click on the caption edits the row; Cancel keeps it.
    const QPoint caption = canvas->toWidget(captionRect(0, 0, 100).center());
    answerNextModal([](QWidget* m) {
        QWidget& d = *m;
        QCOMPARE(child<QSlider>(d, "tBarRSpeed")->value(), 30);
        click(d, "btnLdown10");
        click(d, "btnCancel");
    });
    QTest::mouseClick(canvas, Qt::LeftButton, {}, caption);
    // Cancel leaves the left wheel at 50 despite the step made in the dialog.
    QCOMPARE(p.items[0].val1, 50);
    QCOMPARE(p.items[0].sno, int(model::FrTurn));
}

void MotionDialogsTest::screenshots() {
    const QByteArray folder = qgetenv("FLOWTILE_SHOTS");
    // Skipped unless the variable names a folder; mkpath creates the folder if it does not exist
    // yet.
    if (folder.isEmpty()) QSKIP("FLOWTILE_SHOTS not set");
    QDir().mkpath(QString::fromLocal8Bit(folder));
    Context c;
    // Both servo connectors are set so the servo picture shows a real connector choice.
    c.ctx.io.role[6] = c.ctx.io.role[7] = model::RoleServo;
    // Language 0 saves pictures with the _ja suffix and language 1 with _en, each taken from a
    // fresh view.
    for (int lang = 0; lang < 2; ++lang) {
        c.ctx.settings.language = lang;
        const QString suffix = lang == 0 ? QStringLiteral("_ja.png") : QStringLiteral("_en.png");
        // adjustSize before the grab sizes each picture to the dialog's own layout, and waiting
        // until the window is exposed makes sure it has been painted.
        auto save = [&](QWidget& w, const char* name) {
            w.show();
            w.adjustSize();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QVERIFY(w.grab().save(QString::fromLocal8Bit(folder) + "/" + name + suffix));
        };
        c.edit(model::Fwd, 50, 30, 0, lang == 0 ? "\x91\x4f\x90\x69" : "forward");
        {
            SpeedView v(c.ctx);
            save(v, "speed");
        }
        c.edit(model::Motor3ch, -3503, 4000, 3);
        {
            Motor3chView v(c.ctx);
            save(v, "motor3ch");
        }
        c.edit(model::ExMotor, -10016, 0, 0);
        {
            ExMotorView v(c.ctx);
            save(v, "exmotor");
        }
        c.edit(model::Servo, 80064, 0, 0);
        {
            ServoView v(c.ctx);
            save(v, "servo");
        }
        c.edit(model::Pwm, 999050, 200415, 100999);
        {
            PwmView v(c.ctx);
            save(v, "pwm");
        }
    }
}

// QTEST_MAIN builds the application and runs the private slots in order. The .moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(MotionDialogsTest)
#include "motion_dialogs_test.moc"
