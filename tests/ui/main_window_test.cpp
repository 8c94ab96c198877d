// The main window forwards to the core and shows what it holds: palette by
// configuration, language switch, start-up file, inserting a block from the
// palette through the condition chooser.
#include "ui/app/main_window.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "core/document/program_loading.h"
#include "core/model/program_file.h"
#include "ui/common/glyphs.h"
#include "ui/common/qt_text.h"
#include "ui/editor/code_editor.h"
#include "ui/editor/prog_canvas.h"
#include "ui/editor/prog_window.h"
#include "ui/editor/row_geometry.h"
#include "ui_fixture.h"

using namespace flowtile;
using namespace flowtile::ui;
using namespace flowtile::ui::test;

namespace {

// Resolves a palette button by object name through paletteIndex, so checks name the button rather
// than its position.
QToolButton* paletteButton(MainWindow& w, const char* name) {
    return w.paletteButton(paletteIndex(name));
}

// Presses one standard button of the next message box.
void answerNextBox(QMessageBox::StandardButton button, QString* text = nullptr) {
    // The handler acts on the next modal window, so this must be called before the action that
    // shows the box, and the chosen standard button has to be one that box offers.
    answerNextModal([button, text](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        QVERIFY(box);
        // The text is copied before the click, while the box still exists.
        if (text) *text = box->text();
        box->button(button)->click();
    });
}

// Appends one Wait row at the end and marks the slot modified, enough for closing to ask about
// unsaved changes.
void addRow(context::AppContext& ctx, int slot) {
    model::Program& p = ctx.store.at(slot);
    model::createRow(p, p.count(), model::Wait);
    p.items.back().cno = model::cell::Wait;
    ctx.store.setModified(slot, true);
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void paletteFollowsConfiguration();
    void languageSwitchRelabelsEverything();
    void startFileOpensIntoMain();
    void paletteAndCanvasInsertIfBlock();
    void closingAsksAndSavesSettings();
    void programWindowsCloseThroughTheStore();
    void codeStyleSwapsCanvasForText();
    void policyDialogUpdateShowsTheSettingsWrite();
};

// Checks the palette as configuration changes: which buttons show, the column widths, and the
// SubProg and Return states as the current program moves between Main and a sub-program.
void MainWindowTest::paletteFollowsConfiguration() {
    QTemporaryDir dir;
    context::AppContext ctx;
    test::startContext(ctx, dir);
    MainWindow w(ctx);
    w.show();
    w.firstActivation();

    // Basic configuration: two columns; the optional commands hidden.
    QCOMPARE(w.paletteWidget()->width(), 136);
    QVERIFY(!paletteButton(w, "btnCode")->isVisibleTo(&w));
    QVERIFY(!paletteButton(w, "btnOut")->isVisibleTo(&w));
    QVERIFY(!paletteButton(w, "btnServo")->isVisibleTo(&w));
    // The LCD button follows the useLcd flag rather than a fixed visibility.
    QCOMPARE(paletteButton(w, "btnLcd")->isVisibleTo(&w), ctx.io.useLcd);
    QCOMPARE(paletteButton(w, "btnIf")->property("tag").toInt(), 1);
    QCOMPARE(paletteButton(w, "btnIf")->geometry(), QRect(8, 196, 56, 36));
    // The command panel is the palette width plus 16.
    QCOMPARE(w.commandPanel()->width(), 136 + 16);

    // Advanced mode with outputs: the third column and the output command.
    ctx.palette.setupOption = true;
    ctx.io.advanced = true;
    ctx.io.hasOutput = true;
    // The core palette is refreshed first and the window's afterwards, in that order.
    context::refreshPalette(ctx);
    w.refreshPalette();
    // A third column widens the palette from 136 to 200.
    QCOMPARE(w.paletteWidget()->width(), 200);
    QVERIFY(paletteButton(w, "btnCode")->isVisibleTo(&w));
    QVERIFY(paletteButton(w, "btnOut")->isVisibleTo(&w));
    // The Mcb button stays hidden even with advanced outputs turned on.
    QVERIFY(!paletteButton(w, "btnMcb")->isVisibleTo(&w));

    // SubProg only while Main is current, Return only in a sub-program.
    QVERIFY(paletteButton(w, "btnSubProg")->isEnabled());
    QVERIFY(!paletteButton(w, "btnReturn")->isEnabled());
    // Opening sub-program 3 through the store makes it current, as panel 1 reading Sub-3 shows,
    // which swaps the SubProg and Return states; destroying it in the store removes its window
    // with no call on the window.
    ctx.store.openProgram(3);
    QVERIFY(!paletteButton(w, "btnSubProg")->isEnabled());
    QVERIFY(paletteButton(w, "btnReturn")->isEnabled());
    QVERIFY(w.programWindow(3) != nullptr);
    QCOMPARE(w.statusPanel(1)->text(), QStringLiteral("Sub-3"));
    ctx.store.destroyProgram(3);
    QVERIFY(w.programWindow(3) == nullptr);
}

// Starts in Japanese, and first checks that message 1 differs between the languages, without which
// the later comparisons could not tell them apart.
void MainWindowTest::languageSwitchRelabelsEverything() {
    QTemporaryDir dir;
    context::AppContext ctx;
    test::startContext(ctx, dir);
    ctx.settings.language = 0;
    MainWindow w(ctx);
    w.show();

    const auto english = [&](int n) { return fromCp(ctx.lang.msg(1, n)); };
    const auto japanese = [&](int n) { return fromCp(ctx.lang.msg(0, n)); };
    QVERIFY(english(1) != japanese(1));
    QCOMPARE(w.menu(QStringLiteral("mmFile"))->title(), japanese(1));

    // One trigger sets settings.language to 1 and relabels menus, actions, tool buttons, palette
    // tooltips and the mode panel from their message numbers.
    w.action(QStringLiteral("mmEng"))->trigger();
    QCOMPARE(ctx.settings.language, 1);
    QCOMPARE(w.menu(QStringLiteral("mmFile"))->title(), english(1));
    QCOMPARE(w.action(QStringLiteral("mmNew"))->text(), english(2));
    QCOMPARE(w.menu(QStringLiteral("mmOption"))->title(), english(25));
    QCOMPARE(w.findChild<QToolButton*>(QStringLiteral("btnNew"))->text(), english(47));
    QCOMPARE(w.findChild<QToolButton*>(QStringLiteral("btnMonitor"))->text(), english(169));
    QCOMPARE(paletteButton(w, "btnMotor")->toolTip(), english(80));
    QCOMPARE(w.statusPanel(2)->text(), QStringLiteral("Mode : ") + english(17));
    // Fixed captions keep their form text.
    QCOMPARE(w.action(QStringLiteral("mmFlowtile"))->text(), QStringLiteral("Flowtile"));

    w.action(QStringLiteral("mmJpn"))->trigger();
    QCOMPARE(w.menu(QStringLiteral("mmFile"))->title(), japanese(1));
    QCOMPARE(paletteButton(w, "btnMotor")->toolTip(), japanese(80));
}

// Writes a two-row program, Wait 1500 then Fwd, with a scratch context in its own scope, so none
// of its state is shared with the window that opens the file.
void MainWindowTest::startFileOpensIntoMain() {
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/Robot.Fwt");
    {
        context::AppContext scratch;
        test::startContext(scratch, dir);
        scratch.store.openProgram(0);
        model::Program& p = scratch.store.at(0);
        model::createRow(p, 0, model::Wait);
        p.items[0].cno = model::cell::Wait;
        p.items[0].val1 = 1500;
        model::createRow(p, 1, model::Fwd);
        p.items[1].cno = model::Fwd;
        QVERIFY(document::writeProgram(scratch, 0, toPath(file)));
    }
    context::AppContext ctx;
    test::startContext(ctx, dir);
    // A bogus user folder shows that opening the start file replaces it with the file's folder,
    // ending in a slash.
    ctx.userFolder = "/nowhere/";
    MainWindow w(ctx, file);
    w.show();
    w.firstActivation();

    ProgWindow* main = w.programWindow(0);
    QVERIFY(main != nullptr);
    QCOMPARE(ctx.store.at(0).count(), 2);
    // A freshly read file is not modified: panel 1 shows 保存, the caption carries the file name and
    // Save is disabled.
    QVERIFY(!ctx.store.at(0).modified);
    QCOMPARE(fromPath(ctx.userFolder), dir.path() + QStringLiteral("/"));
    QCOMPARE(main->statusPanel(1)->text(), QStringLiteral("保存"));
    QVERIFY(main->captionText().contains(QStringLiteral("Robot")));
    QVERIFY(!w.findChild<QToolButton*>(QStringLiteral("btnSave"))->isEnabled());

    // Dropping the file on a fresh window opens it the same way.
    context::AppContext ctx2;
    test::startContext(ctx2, dir);
    MainWindow w2(ctx2);
    w2.show();
    w2.firstActivation();
    QCOMPARE(ctx2.store.at(0).count(), 0);
    // The drag-enter event must be accepted before the drop is delivered, as in a real drag; the
    // drop then loads the file into Main, unmodified, just as the start file did.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(file)});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w2, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w2, &drop);
    QCOMPARE(ctx2.store.at(0).count(), 2);
    QVERIFY(!ctx2.store.at(0).modified);
}

// One If from the palette must become three rows, If, Else and a BlockEnd with the EndIf cell, and
// cancelling the condition chooser must leave the program as it was.
void MainWindowTest::paletteAndCanvasInsertIfBlock() {
    QTemporaryDir dir;
    context::AppContext ctx;
    test::startContext(ctx, dir);
    MainWindow w(ctx);
    ProgWindow* main = test::showForEditing(w);
    QVERIFY(main);
    ProgCanvas* canvas = main->canvas();

    // Press If on the palette, then click the empty canvas: the condition
    // chooser opens and the LED condition is chosen.
    paletteButton(w, "btnIf")->click();
    QVERIFY(paletteButton(w, "btnIf")->isChecked());
    QStringList offered;
    // The handlers nest: the LED dialog opens from a click inside the chooser, so its handler is
    // registered, with the chooser as second argument, before btnLed is clicked.
    answerNextModal([&](QWidget* dialog) {
        for (auto* b : dialog->findChildren<QPushButton*>()) offered << b->objectName();
        // The LED condition's own dialog follows: accept its defaults.
        answerNextModal(
            [](QWidget* led) { led->findChild<QPushButton*>(QStringLiteral("btnOk"))->click(); },
            dialog);
        dialog->findChild<QPushButton*>(QStringLiteral("btnLed"))->click();
    });
    // With If armed, a click on the empty canvas of an empty program puts the If at row 0.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(300, 200));

    QVERIFY(offered.contains(QStringLiteral("btnSensor")));
    QVERIFY(!offered.contains(QStringLiteral("btnLoop")));  // only a While loops forever
    const model::Program& p = ctx.store.at(0);
    // Accepting the LED dialog's defaults gives the If the GLedOff cell.
    QCOMPARE(p.count(), 3);
    QCOMPARE(p.items[0].sno, int(model::If));
    QCOMPARE(p.items[0].cno, int(model::cell::GLedOff));
    QCOMPARE(p.items[1].sno, int(model::Else));
    QCOMPARE(p.items[2].sno, int(model::BlockEnd));
    QCOMPARE(p.items[2].cno, int(model::cell::EndIf));
    QVERIFY(p.modified);
    // The button unchecks after one insertion, and the new rows mark Main modified, which enables
    // Save.
    QVERIFY(!paletteButton(w, "btnIf")->isChecked());
    QCOMPARE(main->statusPanel(1)->text(), QStringLiteral("変更"));
    QVERIFY(w.findChild<QToolButton*>(QStringLiteral("btnSave"))->isEnabled());

    // Cancelling the chooser of a second If removes its three rows again.
    paletteButton(w, "btnIf")->click();
    answerNextModal([](QWidget* dialog) {
        dialog->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
    });
    // The second click targets row 0's icon; after Cancel the count is still 3 and row 0 is still
    // the first If.
    const QPoint icon = canvas->toWidget(iconRect(0, 0).center());
    QTest::mouseClick(canvas, Qt::LeftButton, {}, icon);
    QCOMPARE(p.count(), 3);
    QCOMPARE(p.items[0].sno, int(model::If));
}

// Unsaved rows make closing ask; the answer decides whether close() returns false or the settings
// are written.
void MainWindowTest::closingAsksAndSavesSettings() {
    QTemporaryDir dir;
    context::AppContext ctx;
    test::startContext(ctx, dir);
    MainWindow w(ctx);
    w.show();
    w.firstActivation();
    addRow(ctx, 0);

    // Cancel at the save question: the window stays, nothing is written.
    QString question;
    answerNextBox(QMessageBox::Cancel, &question);
    QVERIFY(!w.close());
    QVERIFY(w.isVisible());
    QVERIFY(question.endsWith(fromCp(ctx.msg(40))));
    // The settings file did not exist before, so its absence shows Cancel wrote nothing.
    QVERIFY(!QFile::exists(fromPath(ctx.settingsPath)));

    // No: the program is dropped, the settings are saved.
    answerNextBox(QMessageBox::No);
    QVERIFY(w.close());
    QVERIFY(QFile::exists(fromPath(ctx.settingsPath)));
    // After a successful write, both the context's status text and panel 0 read the port name
    // followed by :OK.
    QCOMPARE(ctx.mainStatus0, ctx.settings.portName + ":OK");
    QCOMPARE(w.statusPanel(0)->text(), fromCp(ctx.settings.portName + ":OK"));
    QVERIFY(!ctx.store.isOpen(0));

    // A settings file that cannot be written shows "Ini:NG".
    context::AppContext bad;
    test::startContext(bad, dir);
    // A settings path in a missing folder makes the write fail; with no unsaved rows close() asks
    // nothing and succeeds, leaving Ini:NG in panel 0.
    bad.settingsPath = dir.path().toStdString() + "/missing/folder/flowtile.ini";
    MainWindow w2(bad);
    w2.show();
    w2.firstActivation();
    QVERIFY(w2.close());
    QCOMPARE(w2.statusPanel(0)->text(), QStringLiteral("Ini:NG"));
}

void MainWindowTest::programWindowsCloseThroughTheStore() {
    QTemporaryDir dir;
    context::AppContext ctx;
    test::startContext(ctx, dir);
    MainWindow w(ctx);
    w.show();
    w.firstActivation();
    // Lists only Window-menu actions that carry data, which here are one per open program: Main
    // and each Sub-n.
    const auto entries = [&] {
        QStringList names;
        for (QAction* a : w.menu(QStringLiteral("mmWind"))->actions()) {
            if (a->data().isValid()) names << a->text();
        }
        return names;
    };

    ctx.store.openProgram(2);
    QVERIFY(w.subWindow(2));
    QCOMPARE(entries(), QStringList({QStringLiteral("Main"), QStringLiteral("Sub-2")}));
    addRow(ctx, 2);
    // A program never saved shows [ New ] after its name.
    QCOMPARE(w.programWindow(2)->captionText(), QStringLiteral("Sub-2 [ New ]"));

    // Unsaved changes: declining keeps the window; accepting removes it.
    answerNextBox(QMessageBox::No);
    // No leaves both the store slot and the window; Yes closes the slot, the window goes with it
    // and its menu entry disappears.
    w.subWindow(2)->close();
    QVERIFY(ctx.store.isOpen(2));
    QVERIFY(w.programWindow(2));
    answerNextBox(QMessageBox::Yes);
    w.subWindow(2)->close();
    QVERIFY(!ctx.store.isOpen(2));
    QVERIFY(!w.programWindow(2));
    QCOMPARE(entries(), QStringList({QStringLiteral("Main")}));

    // Main is only minimised; declining the discard question keeps its rows.
    addRow(ctx, 0);
    // Closing Main's window does not close slot 0: after No, its one row remains and the window is
    // minimised.
    answerNextBox(QMessageBox::No);
    w.subWindow(0)->close();
    QVERIFY(ctx.store.isOpen(0));
    QCOMPARE(ctx.store.at(0).count(), 1);
    QVERIFY(w.subWindow(0)->isMinimized());
}

void MainWindowTest::codeStyleSwapsCanvasForText() {
    QTemporaryDir dir;
    context::AppContext ctx;
    test::startContext(ctx, dir);
    MainWindow w(ctx);
    w.show();
    w.firstActivation();
    ProgWindow* main = w.programWindow(0);

    // Code style hides the command palette and the canvas, shows the text memo holding user_main,
    // shows btnCLib and disables the grid action.
    w.action(QStringLiteral("mmCode"))->trigger();
    QVERIFY(ctx.codeStyle());
    QVERIFY(!w.commandPanel()->isVisible());
    QVERIFY(main->memo()->isVisible());
    QVERIFY(!main->canvas()->isVisible());
    QVERIFY(w.findChild<QToolButton*>(QStringLiteral("btnCLib"))->isVisible());
    QVERIFY(!w.action(QStringLiteral("mmGrid"))->isEnabled());
    QVERIFY(main->memo()->toPlainText().contains(QStringLiteral("user_main")));

    // Typing marks Main modified and reaches its lines before a command.
    main->memo()->moveCursor(QTextCursor::End);
    QTest::keyClicks(main->memo(), QStringLiteral("// note"));
    QVERIFY(ctx.store.at(0).modified);
    // Typing sets modified at once, but textLines is only updated by syncTextToCore, so the last
    // line is read after that call.
    main->syncTextToCore();
    QVERIFY(fromCp(ctx.store.at(0).textLines.back()).endsWith(QStringLiteral("// note")));

    // Back to icons: the discard question (message 42) must be answered Yes.
    QString question;
    // After No, code style stays on and mmCode stays checked; the question text is exactly message
    // 42.
    answerNextBox(QMessageBox::No, &question);
    w.action(QStringLiteral("mmFlowtile"))->trigger();
    QCOMPARE(question, fromCp(ctx.msg(42)));
    QVERIFY(ctx.codeStyle());
    QVERIFY(w.action(QStringLiteral("mmCode"))->isChecked());
    answerNextBox(QMessageBox::Yes);
    // After Yes the canvas and palette return and the memo hides.
    w.action(QStringLiteral("mmFlowtile"))->trigger();
    QVERIFY(!ctx.codeStyle());
    QVERIFY(w.commandPanel()->isVisible());
    QVERIFY(main->canvas()->isVisible());
    QVERIFY(!main->memo()->isVisible());
}

// A settings path in a missing folder plus setup policy 2, under which New asks through frmMsgBox.
void MainWindowTest::policyDialogUpdateShowsTheSettingsWrite() {
    QTemporaryDir dir;
    context::AppContext ctx;
    test::startContext(ctx, dir);
    ctx.settingsPath = dir.path().toStdString() + "/missing/folder/flowtile.ini";
    MainWindow w(ctx);
    w.show();
    w.firstActivation();
    ctx.settings.setupPolicy = 2;

    // New asks through the set-up policy dialog; Update stores "no change"
    // and the failed settings write shows in the status bar at once.
    answerNextModal([](QWidget* modal) {
        // Radio button 1 with Update stores policy 0, and Cancel then closes the dialog.
        QCOMPARE(modal->objectName(), QStringLiteral("frmMsgBox"));
        modal->findChild<QRadioButton*>(QStringLiteral("RadioButton1"))->click();
        modal->findChild<QPushButton*>(QStringLiteral("btnUpdate"))->click();
        modal->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
    });
    w.action(QStringLiteral("mmNew"))->trigger();
    QCOMPARE(ctx.settings.setupPolicy, 0);
    // Ini:NG shows while the window is still open, so the Update step itself attempted the
    // settings write.
    QCOMPARE(w.statusPanel(0)->text(), QStringLiteral("Ini:NG"));
}

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
