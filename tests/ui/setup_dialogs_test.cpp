// The I/O set-up dialog and the C code library dialog show their models and
// forward what the user does; the main window's Setup button runs the set-up
// dialog and applies it. With FLOWTILE_SHOTS set to a folder the
// dialogs are also saved there as PNG, in Japanese and English.
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <functional>

#include "core/codegen/statements.h"
#include "core/document/captions.h"
#include "core/editor/editing.h"
#include "ui/app/main_window.h"
#include "ui/common/glyphs.h"
#include "ui/common/qt_text.h"
#include "ui/dialogs/code_view.h"
#include "ui/dialogs/setup_view.h"
#include "ui/editor/code_editor.h"
#include "ui/editor/prog_window.h"
#include "ui_fixture.h"

using namespace flowtile;
using namespace flowtile::ui;
using namespace flowtile::ui::test;

namespace {

// Answers the set-up question dialog as scripted and counts it.
class ScriptedUi : public context::UiPort {
public:
    // answer is what messageDialog returns, so a test sets it before a click; tags logs each
    // messageDialog tag, boxes logs the text of each ask, and ask always answers Ok.
    context::Answer answer = context::Answer::Ok;
    std::vector<int> tags;
    std::vector<std::string> boxes;
    context::Answer ask(const std::string& text, const std::string&, context::Icon,
                        context::Buttons) override {
        boxes.push_back(text);
        return context::Answer::Ok;
    }
    context::Answer messageDialog(int tag) override {
        tags.push_back(tag);
        return answer;
    }
};

// Thin wrapper so every shot in this file goes through test::shoot under one name.
void screenshot(QWidget& w, const QString& name) { test::shoot(&w, name); }

// Reads the first "#" in the style sheet and the six hex digits after it; for "#A6CAF0" that is
// QColor(0xA6, 0xCA, 0xF0), and with no "#" it gives an invalid QColor.
QColor boxColour(QLineEdit* e) {
    // The colour is set through the box's style sheet.
    const QString css = e->styleSheet();
    const int at = css.indexOf(QLatin1Char('#'));
    return at < 0 ? QColor() : QColor(css.mid(at, 7));
}

// A small library beside the executable: two functions, a define with a
// "(" in its code, a variable.
void writeLibrary(const QTemporaryDir& dir, const char* name = "C-CodeLibA.Txt") {
    QFile f(dir.filePath(QString::fromLatin1(name)));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(
        "// library\r\n"
        "void wait_ms(unsigned int ms);\t// wait\r\n"
        "void led(int n, int on);\t\t// LED on or off\r\n"
        "#define SQR(x)\t((x)*(x))\t// square\r\n"
        "const unsigned int clock_hz;\t// clock\r\n");
}

}  // namespace

// Each slot starts its own AppContext in a fresh temporary folder, so I/O roles, board choice and
// the edit command start from the same defaults every time.
class SetupDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void showsTheConfiguration();
    void connectorMenuFollowsThePingChain();
    void checkBoxesAndOkForwardToTheModel();
    void cancelAndEscapeRestoreTheBoard();
    void defaultSetupAsksThroughTheQuestionDialog();
    void setupButtonRunsTheDialogAndRefreshesThePalette();
    void screenshots();
    void codeDialogSplitsSelectsAndInserts();
    void codeDialogMissingLibrary();
    void codeLibraryWindowInsertsIntoTheText();
    void libraryColumnWidthsByTab();
    void codeRowFromThePaletteEditedAndCancelled();
};

// With the default board, connector 0 is an input named "Ball" and connector 9 an output; input
// name boxes are sky blue and output boxes money green.
void SetupDialogsTest::showsTheConfiguration() {
    QTemporaryDir dir;
    context::AppContext ctx;
    test::startContext(ctx, dir);
    ctx.io.setupComment = "my robot";
    SetupView v(ctx);
    // The widgets are read only after prepare(), which fills them from ctx.
    v.prepare();
    QCOMPARE(v.connectorPanel(0)->text(), QStringLiteral("Input"));
    QCOMPARE(v.connectorPanel(9)->text(), QStringLiteral("Output"));
    QCOMPARE(v.nameBox(0)->text(), QStringLiteral("Ball"));
    // Name-box object names count from one, so index 9 is "edtCN10".
    QCOMPARE(v.nameBox(9)->objectName(), QStringLiteral("edtCN10"));
    QCOMPARE(boxColour(v.nameBox(0)), QColor(0xA6, 0xCA, 0xF0));  // sky blue
    QCOMPARE(boxColour(v.nameBox(9)), QColor(0xC0, 0xDC, 0xC0));  // money green
    QCOMPARE(v.commentBox()->text(), QStringLiteral("my robot"));
    QVERIFY(v.tabs()->isTabVisible(1));
    QVERIFY(!v.advancedPanel()->isVisibleTo(&v));
    QVERIFY(!v.check(dialogs::CkLcd)->isVisibleTo(&v));  // always on for this product
    QVERIFY(!v.check(dialogs::CkQlm417)->isVisibleTo(&v));
    QVERIFY(!v.findChild<QWidget*>(QStringLiteral("grpBoard"))->isVisibleTo(&v));

    // After setBoard(false) the second tab is hidden and the CkMcu2620 box shows instead.
    ctx.io.setBoard(false);
    SetupView pic(ctx);
    pic.prepare();
    QVERIFY(!pic.tabs()->isTabVisible(1));
    QVERIFY(pic.check(dialogs::CkMcu2620)->isVisibleTo(&pic));
}

// The PING items of the connector menus depend on the neighbouring connector, so the test walks
// connectors 8 and 9 in order and checks which items can be chosen each time.
void SetupDialogsTest::connectorMenuFollowsThePingChain() {
    QTemporaryDir dir;
    context::AppContext ctx;
    test::startContext(ctx, dir);
    SetupView v(ctx);
    v.prepare();
    auto item = [&](QMenu* m, const char* name) {
        return m->findChild<QAction*>(QString::fromLatin1(name));
    };
    QMenu* m = v.connectorMenu(8);
    // While connector 9 is not PING, connector 8 shows the PING item but keeps it disabled.
    QVERIFY(item(m, "ppPingInput")->isVisible());
    QVERIFY(!item(m, "ppPingInput")->isEnabled());
    QVERIFY(!item(m, "ppInput2W")->isVisible());  // ARM board
    QVERIFY(!item(m, "ppServo")->isVisible());

    m = v.connectorMenu(9);
    item(m, "ppPingInput")->trigger();
    // Choosing PING-In takes effect at once: the panel text, the default name "PING", the input
    // colour and ctx.io.role[9] all change before any OK.
    QCOMPARE(v.connectorPanel(9)->text(), QStringLiteral("PING-In"));
    QCOMPARE(v.nameBox(9)->text(), QStringLiteral("PING"));
    QCOMPARE(boxColour(v.nameBox(9)), QColor(0xA6, 0xCA, 0xF0));
    QCOMPARE(ctx.io.role[9], model::RolePing);

    // With connector 9 now PING, connector 8 may become PING too.
    m = v.connectorMenu(8);
    QVERIFY(item(m, "ppPingInput")->isEnabled());
    item(m, "ppPingInput")->trigger();
    m = v.connectorMenu(9);
    // With connector 8 PING, connector 9 can no longer switch to Output or Input3W; only PING
    // stays enabled for it.
    QVERIFY(!item(m, "ppOutput")->isEnabled());
    QVERIFY(!item(m, "ppInput3W")->isEnabled());
    QVERIFY(item(m, "ppPingInput")->isEnabled());
    QVERIFY(v.connectorMenu(7)->findChild<QAction*>(QStringLiteral("ppServo"))->isVisible());
}

void SetupDialogsTest::checkBoxesAndOkForwardToTheModel() {
    QTemporaryDir dir;
    context::AppContext ctx;
    test::startContext(ctx, dir);
    ctx.io.setBoard(false);
    ctx.io.name[14] = "Keep";
    SetupView v(ctx);
    v.prepare();
    QTest::mouseClick(v.advancedBox(), Qt::LeftButton);
    QVERIFY(v.advancedPanel()->isVisibleTo(&v));
    QTest::mouseClick(v.check(dialogs::CkHmc), Qt::LeftButton);
    QTest::mouseClick(v.check(dialogs::CkDir), Qt::LeftButton);
    QVERIFY(v.check(dialogs::CkDir)->isChecked());
    // After clicking Hmc and then Dir, Dir is checked and Hmc is not.
    QVERIFY(!v.check(dialogs::CkHmc)->isChecked());
    QTest::mouseClick(v.idBox(), Qt::LeftButton);
    // Checking the ID box enables the ID list; after OK this shows up as ctx.io.subBoardMode.
    QVERIFY(v.idList()->isEnabled());

    v.nameBox(0)->setFocus();
    v.nameBox(0)->selectAll();
    QTest::keyClicks(v.nameBox(0), QStringLiteral("Eye"));
    QTest::keyClicks(v.commentBox(), QStringLiteral("c1"));
    v.show();
    // The dialog must be shown and active so that the Return key reaches it and accepts it.
    QVERIFY(QTest::qWaitForWindowActive(&v));
    v.graphTitleBox()->setText(QStringLiteral("graph"));
    v.commentBox()->setFocus();
    QTest::keyClick(v.commentBox(), Qt::Key_Return);  // Enter accepts
    // result 1 means accepted; the cancel path below gives 2.
    QCOMPARE(v.result(), 1);
    QVERIFY(ctx.io.useDir);
    QVERIFY(!ctx.io.useHmc);
    QVERIFY(ctx.io.advanced);
    QVERIFY(ctx.io.subBoardMode);
    QCOMPARE(ctx.io.setupCellKind, 8);
    QCOMPARE(ctx.io.name[0], std::string("Eye"));
    // A name that was not touched in the dialog keeps its stored value.
    QCOMPARE(ctx.io.name[14], std::string("Keep"));
    QCOMPARE(ctx.io.setupComment, std::string("c1"));
    QCOMPARE(ctx.io.graphTitle, std::string("graph"));
    QVERIFY(ctx.palette.setupOption);
}

// Cancel and Escape are run in turn; each switches to the PIC board and changes connector 2 before
// closing.
void SetupDialogsTest::cancelAndEscapeRestoreTheBoard() {
    QTemporaryDir dir;
    context::AppContext ctx;
    test::startContext(ctx, dir);
    for (bool escape : {false, true}) {
        SetupView v(ctx);
        v.prepare();
        v.findChild<QRadioButton*>(QStringLiteral("rdoPIC"))->click();
        // The board radio writes ctx.io.boardArm at once, which is why closing without OK has to
        // put it back.
        QVERIFY(!ctx.io.boardArm);
        QVERIFY(!v.tabs()->isTabVisible(1));
        v.connectorMenu(2)->findChild<QAction*>(QStringLiteral("ppOutput"))->trigger();
        if (escape)
            QTest::keyClick(&v, Qt::Key_Escape);
        else
            v.cancelButton()->click();
        QCOMPARE(v.result(), 2);
        // Closing restores the ARM board and its 20 connectors, but the role chosen from the
        // pop-up menu is kept.
        QVERIFY(ctx.io.boardArm);
        QCOMPARE(ctx.io.connectorCount, 20);
        QCOMPARE(ctx.io.role[2], model::RoleOutput);  // pop-up changes stay
    }
}

// The Default button asks through messageDialog with tag 1: Cancel leaves connector 4 as Output,
// Ok resets it to Input and puts back the default name over the typed one.
void SetupDialogsTest::defaultSetupAsksThroughTheQuestionDialog() {
    QTemporaryDir dir;
    context::AppContext ctx;
    test::startContext(ctx, dir);
    ScriptedUi ui;
    ctx.ui = &ui;
    SetupView v(ctx);
    v.prepare();
    v.nameBox(0)->setText(QStringLiteral("typed"));
    v.connectorMenu(4)->findChild<QAction*>(QStringLiteral("ppOutput"))->trigger();
    ui.answer = context::Answer::Cancel;
    v.defaultButton()->click();
    QCOMPARE(ui.tags, std::vector<int>{1});
    QCOMPARE(v.connectorPanel(4)->text(), QStringLiteral("Output"));
    ui.answer = context::Answer::Ok;
    v.defaultButton()->click();
    QCOMPARE(v.connectorPanel(4)->text(), QStringLiteral("Input"));
    QCOMPARE(v.nameBox(0)->text(), QStringLiteral("Ball"));
}

// The Setup button runs the set-up dialog as a modal, applies it only on OK, and places it next to
// the button; switching the Setup option on also opens it.
void SetupDialogsTest::setupButtonRunsTheDialogAndRefreshesThePalette() {
    QTemporaryDir dir;
    context::AppContext ctx;
    test::startContext(ctx, dir);
    ctx.palette.setupOption = true;
    MainWindow w(ctx);
    w.show();
    w.firstActivation();
    auto* btnSetup = w.findChild<QToolButton*>(QStringLiteral("btnSetup"));
    QVERIFY(btnSetup->isEnabled());
    QVERIFY(!w.paletteButton(paletteIndex("btnOut"))->isVisibleTo(&w));
    // The modified flag is cleared first so the checks below see only what the Setup dialog does.
    ctx.store.setModified(0, false);

    // Cancel: nothing is refreshed or marked.
    answerNextModal([](QWidget* m) {
        auto* v = qobject_cast<SetupView*>(m);
        QVERIFY(v);
        v->cancelButton()->click();
    });
    btnSetup->click();
    QVERIFY(!ctx.store.at(0).modified);

    QRect placed;
    answerNextModal([&placed](QWidget* m) {
        auto* v = qobject_cast<SetupView*>(m);
        QVERIFY(v);
        // The geometry is read inside the handler, while the dialog is still on screen.
        placed = v->geometry();
        v->connectorMenu(3)->findChild<QAction*>(QStringLiteral("ppOutput"))->trigger();
        v->okButton()->click();
    });
    btnSetup->click();
    // Turning connector 3 into an output sets hasOutput, shows the palette's Out button and marks
    // program 0 modified.
    QVERIFY(ctx.io.hasOutput);
    QVERIFY(w.paletteButton(paletteIndex("btnOut"))->isVisibleTo(&w));
    QVERIFY(ctx.store.at(0).modified);
    // Right edge at the Setup button, top at the tool bar's bottom, kept on the screen.
    QWidget* pnlTop = w.findChild<QWidget*>(QStringLiteral("pnlTop"));
    const QRect screen = w.screen()->availableGeometry();
    // The expected position comes from setupDialogPosition given the tool bar's bottom, the
    // button's left edge, the dialog size and the screen's right and bottom edges plus one.
    const dialogs::SetupPlacement expected =
        dialogs::setupDialogPosition(pnlTop->mapToGlobal(QPoint(0, pnlTop->height())).y(),
                                     btnSetup->mapToGlobal(QPoint(0, 0)).x(), placed.width(),
                                     placed.height(), screen.right() + 1, screen.bottom() + 1);
    QCOMPARE(placed.topLeft(), QPoint(expected.left, expected.top));

    // Switching the Setup option on opens the dialog.
    QAction* option = w.action(QStringLiteral("mmSetupButton"));
    option->trigger();  // off
    QVERIFY(!btnSetup->isVisibleTo(&w));
    bool opened = false;
    answerNextModal([&opened](QWidget* m) {
        opened = qobject_cast<SetupView*>(m) != nullptr;
        if (auto* v = qobject_cast<SetupView*>(m)) v->cancelButton()->click();
    });
    option->trigger();  // on
    QVERIFY(opened);
    QVERIFY(btnSetup->isVisibleTo(&w));
}

// Skipped unless FLOWTILE_SHOTS is set; for language 0 (ja) and 1 (en) it shoots the set-up dialog
// plain, advanced and on its second tab, the code library dialog, and a PIC set-up.
void SetupDialogsTest::screenshots() {
    if (qEnvironmentVariableIsEmpty("FLOWTILE_SHOTS")) QSKIP("no screenshot folder");
    QTemporaryDir dir;
    context::AppContext ctx;
    test::startContext(ctx, dir);
    for (int lang : {0, 1}) {
        ctx.settings.language = lang;
        const QString suffix = lang == 0 ? QStringLiteral("ja") : QStringLiteral("en");
        // advanced is cleared and the setup encoded again, so each pass starts from the plain
        // dialog.
        ctx.io.advanced = false;
        ctx.io.encodeSetup();
        SetupView v(ctx);
        v.prepare();
        screenshot(v, QStringLiteral("setup_plain_") + suffix);
        v.advancedBox()->click();
        v.connectorMenu(9)->findChild<QAction*>(QStringLiteral("ppPingInput"))->trigger();
        screenshot(v, QStringLiteral("setup_advanced_") + suffix);
        v.tabs()->setCurrentIndex(1);
        screenshot(v, QStringLiteral("setup_tab2_") + suffix);
        v.reject();

        ctx.store.editCommand.sno = model::Code;
        ctx.store.editCommand.cmt = "wait_ms(500);  \t// half a second";
        // The code dialog reads its library from the source tree's data folder; programFolder is
        // put back to the temporary folder right after.
        ctx.programFolder = std::string(FLOWTILE_SOURCE_DIR) + "/data/";
        CodeLibraryView code(ctx);
        code.resize(604, 304);
        code.prepare();
        screenshot(code, QStringLiteral("code_") + suffix);
        code.reject();
        ctx.programFolder = dir.path().toStdString() + "/";

        // A PIC product: ten connectors, the LCD box, two-wire inputs.
        ctx.profile = model::ProfilePelta;
        ctx.io.setBoard(false);
        SetupView pic(ctx);
        pic.prepare();
        pic.advancedBox()->click();
        pic.connectorMenu(2)->findChild<QAction*>(QStringLiteral("ppInput2W"))->trigger();
        screenshot(pic, QStringLiteral("setup_pic_") + suffix);
        pic.reject();
        ctx.profile = model::ProfileVantor;
        ctx.io.setBoard(true);
        continue;
        screenshot(v, QStringLiteral("setup_advanced_") + suffix);
        v.reject();
    }
}

// The comment "led(1, 0);  \t// blink" is split at the tab and "//" into the code and the comment
// boxes, and the dialog opens on the function tab with the led row selected.
void SetupDialogsTest::codeDialogSplitsSelectsAndInserts() {
    QTemporaryDir dir;
    context::AppContext ctx;
    test::startContext(ctx, dir);
    writeLibrary(dir);
    ScriptedUi ui;
    ctx.ui = &ui;
    model::EditCommand& ec = ctx.store.editCommand;
    ec.sno = model::Code;
    ec.cmt = "led(1, 0);  \t// blink";
    CodeLibraryView v(ctx);
    v.resize(604, 304);
    v.prepare();
    QVERIFY(ui.boxes.empty());
    QCOMPARE(v.codeBox()->text(), QStringLiteral("led(1, 0);"));
    QCOMPARE(v.commentBox()->text(), QStringLiteral("blink"));
    QCOMPARE(v.tabs()->currentIndex(), int(codegen::TabFunc));
    QTableWidget* func = v.grid(codegen::TabFunc);
    QCOMPARE(func->rowCount(), 2);
    QCOMPARE(func->currentRow(), 1);
    // Column 0 numbers the rows right-aligned, and column 2 holds the declaration without the
    // "void " it starts with.
    QCOMPARE(func->item(0, 0)->text(), QStringLiteral("  1"));
    QCOMPARE(func->item(0, 2)->text(), QStringLiteral("void wait_ms(unsigned int ms);").mid(5));
    // Cells a narrow column cuts show their whole text as a tip.
    for (int c = 1; c < 5; ++c) QCOMPARE(func->item(0, c)->toolTip(), func->item(0, c)->text());
    QVERIFY(!func->item(0, 4)->toolTip().isEmpty());
    QVERIFY(func->isColumnHidden(3));
    QCOMPARE(v.grid(codegen::TabDef)->rowCount(), 1);
    // The variable tab's type column keeps only "const unsigned" of "const unsigned int
    // clock_hz;".
    QCOMPARE(v.grid(codegen::TabVar)->item(0, 1)->text(), QStringLiteral("const unsigned"));

    // The button inserts at the caret with blanked parameters; the caret follows.
    func->setCurrentCell(0, 2);
    v.codeBox()->setCursorPosition(0);
    v.insertButton()->click();
    // Insert blanks each parameter to spaces of the same length: "unsigned int ms" is 15
    // characters, so 15 spaces; for led, "int n" and " int on" give 5 and 7 spaces.
    const QString waitCall =
        QStringLiteral("wait_ms(") + QString(15, QLatin1Char(' ')) + QStringLiteral(");");
    QCOMPARE(v.codeBox()->text(), waitCall + QStringLiteral("led(1, 0);"));
    // The caret ends right after the inserted call, so a second insert goes in behind the first.
    QCOMPARE(v.codeBox()->cursorPosition(), waitCall.size());
    // Enter in a grid and a double click insert as well.
    QTest::keyClick(func, Qt::Key_Return);
    QCOMPARE(v.codeBox()->text(), waitCall + waitCall + QStringLiteral("led(1, 0);"));
    v.clearButton()->click();
    QCOMPARE(v.codeBox()->text(), QString());
    emit func->cellDoubleClicked(1, 2);
    QCOMPARE(v.codeBox()->text(), QStringLiteral("led(     ,       );"));

    v.commentBox()->setText(QStringLiteral("on"));
    v.okButton()->click();
    QCOMPARE(v.result(), 1);
    // OK joins code and comment as code + "  \t// " + comment, the same form it was split from.
    QCOMPARE(ec.cmt, std::string("led(     ,       );  \t// on"));

    // A condition drops the ";"; an empty comment stores the code alone;
    // a define is found on its own tab with Value shown.
    ec.sno = model::If;
    ec.cmt = "SQR";
    CodeLibraryView cond(ctx);
    cond.resize(604, 304);
    cond.prepare();
    QCOMPARE(cond.tabs()->currentIndex(), int(codegen::TabDef));
    QVERIFY(!cond.grid(codegen::TabDef)->isColumnHidden(3));
    cond.tabs()->setCurrentIndex(codegen::TabFunc);
    cond.grid(codegen::TabFunc)->setCurrentCell(1, 2);
    cond.codeBox()->clear();
    cond.insertButton()->click();
    // For a condition the inserted call has no trailing ";", and with an empty comment OK stores
    // the code alone.
    QCOMPARE(cond.codeBox()->text(), QStringLiteral("led(     ,       )"));
    cond.okButton()->click();
    QCOMPARE(ec.cmt, std::string("led(     ,       )"));
}

// Without writeLibrary the dialog reports "Can't Open C-CodeLib.Txt" once through ask, shows empty
// grids and leaves the code untouched.
void SetupDialogsTest::codeDialogMissingLibrary() {
    QTemporaryDir dir;
    context::AppContext ctx;
    test::startContext(ctx, dir);
    ScriptedUi ui;
    ctx.ui = &ui;
    ctx.store.editCommand.cmt = "x = 1;";
    CodeLibraryView v(ctx);
    v.prepare();
    QCOMPARE(ui.boxes, std::vector<std::string>{"Can't Open C-CodeLib.Txt"});
    QCOMPARE(v.grid(codegen::TabFunc)->rowCount(), 0);
    // With no row selected, Insert changes nothing and OK stores the code as it was.
    v.insertButton()->click();  // nothing selected: nothing inserted
    QCOMPARE(v.codeBox()->text(), QStringLiteral("x = 1;"));
    v.okButton()->click();
    QCOMPARE(ctx.store.editCommand.cmt, std::string("x = 1;"));
}

// In code style the btnCLib button opens a non-modal, stay-on-top library window whose Insert
// writes into the program text at the caret.
void SetupDialogsTest::codeLibraryWindowInsertsIntoTheText() {
    QTemporaryDir dir;
    context::AppContext ctx;
    test::startContext(ctx, dir);
    writeLibrary(dir);
    MainWindow w(ctx);
    w.show();
    w.firstActivation();
    w.action(QStringLiteral("mmCode"))->trigger();
    QVERIFY(ctx.codeStyle());
    auto* btnCLib = w.findChild<QToolButton*>(QStringLiteral("btnCLib"));
    QVERIFY(btnCLib->isVisibleTo(&w));
    QVERIFY(btnCLib->isEnabled());

    btnCLib->click();
    CodeLibraryView* lib = codeLibraryWindow(&w);
    QVERIFY(lib);
    QVERIFY(lib->isVisible());
    QVERIFY(!lib->isModal());
    QVERIFY(lib->windowFlags() & Qt::WindowStaysOnTopHint);
    // In this mode the window has no OK and no code box; its Cancel is labelled "Close".
    QVERIFY(!lib->okButton()->isVisibleTo(lib));
    QVERIFY(!lib->codeBox()->isVisibleTo(lib));
    QVERIFY(lib->insertButton()->isVisibleTo(lib));
    QCOMPARE(lib->cancelButton()->text(), QStringLiteral("Close"));
    QCOMPARE(lib->width(), 604);

    CodeEditor* memo = w.programWindow(0)->memo();
    const int line = 10;  // the body line of user_main
    QTextCursor c(memo->document()->findBlockByNumber(line));
    c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 4);
    memo->setTextCursor(c);
    const QString before = memo->document()->findBlockByNumber(line).text();
    lib->grid(codegen::TabFunc)->setCurrentCell(1, 2);
    lib->insertButton()->click();
    QCOMPARE(memo->document()->findBlockByNumber(line).text(),
             before.left(4) + QStringLiteral("led(     ,       );") + before.mid(4));
    QCOMPARE(memo->textCursor().blockNumber(), line);
    QCOMPARE(memo->textCursor().positionInBlock(), 4);
    // The inserted text also reaches the stored program line, and program 0 is marked modified.
    QCOMPARE(QString::fromStdString(ctx.store.at(0).textLines[line]),
             memo->document()->findBlockByNumber(line).text());
    QVERIFY(ctx.store.at(0).modified);

    // The button toggles the window, and reopening shows the same window, not a new one.
    btnCLib->click();
    QVERIFY(!lib->isVisible());
    btnCLib->click();
    QVERIFY(lib->isVisible());
    QCOMPARE(codeLibraryWindow(&w), lib);  // one window, reused
    ctx.store.setModified(0, false);
    // Leaving code style hides the library window.
    w.action(QStringLiteral("mmFlowtile"))->trigger();
    QVERIFY(!ctx.codeStyle());
    QVERIFY(!lib->isVisible());
}

// The widths always add up to the given width minus 32: columns 0 and 1 are 32 and 120, and the
// last column takes what is left, e.g. 600 - 32 - 452 = 116.
void SetupDialogsTest::libraryColumnWidthsByTab() {
    using W = std::array<int, 5>;
    QCOMPARE(libraryColumnWidths(600, codegen::TabFunc, true), (W{32, 120, 200, 100, 116}));
    // With the flag false, column 3 is 0 on the function and variable tabs but 100 on the define
    // tab.
    QCOMPARE(libraryColumnWidths(584, codegen::TabFunc, false), (W{32, 120, 200, 0, 200}));
    QCOMPARE(libraryColumnWidths(584, codegen::TabVar, false), (W{32, 120, 200, 0, 200}));
    QCOMPARE(libraryColumnWidths(484, codegen::TabDef, false), (W{32, 120, 100, 100, 100}));
}

void SetupDialogsTest::codeRowFromThePaletteEditedAndCancelled() {
    QTemporaryDir dir;
    context::AppContext ctx;
    test::startContext(ctx, dir);
    writeLibrary(dir);
    MainWindow w(ctx);
    w.show();
    w.firstActivation();
    // The palette option and advanced mode are set and then both the context's and the window's
    // palette are refreshed, so that btnCode shows.
    ctx.palette.setupOption = true;
    ctx.io.advanced = true;
    context::refreshPalette(ctx);
    w.refreshPalette();
    QToolButton* btnCode = w.paletteButton(paletteIndex("btnCode"));
    QVERIFY(btnCode->isVisibleTo(&w));

    // Placed from the palette: the dialog opens on an empty code; OK keeps the row.
    btnCode->click();
    // A placed Code row opens the dialog with an empty code box and the first function row
    // selected; the inserted call is then replaced by typed text before OK.
    answerNextModal([](QWidget* m) {
        auto* v = qobject_cast<CodeLibraryView*>(m);
        QVERIFY(v);
        QCOMPARE(v->codeBox()->text(), QString());
        QCOMPARE(v->grid(codegen::TabFunc)->currentRow(), 0);  // wait_ms
        v->insertButton()->click();
        v->codeBox()->setText(QStringLiteral("x = 1;"));
        v->commentBox()->setText(QStringLiteral("one"));
        v->okButton()->click();
    });
    // This click places the armed palette item and opens the dialog answered above.
    w.editor().canvasClick(0);
    const model::Program& p = ctx.store.at(0);
    QCOMPARE(p.count(), 1);
    QCOMPARE(p.items[0].sno, int(model::Code));
    QCOMPARE(p.items[0].cmt, std::string("x = 1;  \t// one"));
    QVERIFY(document::caption(ctx, p.items[0]).find("x = 1;") != std::string::npos);
    codegen::TextLines lines;
    // The Code row produces one C line, equal to its stored text.
    codegen::statementLines(ctx, p.items[0], 0, lines);
    QCOMPARE(lines.size(), size_t(1));
    QCOMPARE(lines[0], std::string("x = 1;  \t// one"));

    // Re-edited and cancelled: the row stays as it was.
    answerNextModal([](QWidget* m) {
        auto* v = qobject_cast<CodeLibraryView*>(m);
        QVERIFY(v);
        QCOMPARE(v->codeBox()->text(), QStringLiteral("x = 1;"));
        QCOMPARE(v->commentBox()->text(), QStringLiteral("one"));
        v->codeBox()->setText(QStringLiteral("y = 2;"));
        v->cancelButton()->click();
    });
    // editRow returns false when its dialog is cancelled, and the row keeps its earlier text.
    QVERIFY(!w.editor().editRow(0, 0));  // cancelled
    QCOMPARE(p.count(), 1);
    QCOMPARE(p.items[0].cmt, std::string("x = 1;  \t// one"));

    // A second placement cancelled removes its row again.
    btnCode->click();
    // Cancelling the dialog of a fresh placement removes the new row, so the count stays at 1.
    answerNextModal([](QWidget* m) {
        if (auto* v = qobject_cast<CodeLibraryView*>(m)) v->cancelButton()->click();
    });
    w.editor().canvasClick(0);
    QCOMPARE(p.count(), 1);
}

QTEST_MAIN(SetupDialogsTest)
#include "setup_dialogs_test.moc"
