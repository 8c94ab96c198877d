// The I/O set-up dialog and the C code library dialog show their models and
// forward what the user does; the main window's Setup button runs the set-up
// dialog and applies it. With FLOWTILE_SCREENSHOTS set to a folder the
// dialogs are also saved there as PNG, in Japanese and English.
#include <QApplication>
#include <QMenu>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/glyphs.h"
#include "app/main_window.h"
#include "app/qt_text.h"
#include "dialogs/setup_view.h"
#include "ui_fixture.h"

using namespace flowtile;
using namespace flowtile::ui;

namespace {

// Answers the set-up question dialog as scripted and counts it.
class ScriptedUi : public app::UiPort {
public:
    app::Answer answer = app::Answer::Ok;
    std::vector<int> tags;
    std::vector<std::string> boxes;
    app::Answer ask(const std::string& text, const std::string&, app::Icon, app::Buttons) override {
        boxes.push_back(text);
        return app::Answer::Ok;
    }
    app::Answer messageDialog(int tag) override {
        tags.push_back(tag);
        return answer;
    }
};

void answerNextModal(std::function<void(QWidget*)> answer) {
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [answer, poll] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            answer(modal);
        } else {
            QTimer::singleShot(10, *poll);
        }
    };
    QTimer::singleShot(0, *poll);
}

void screenshot(QWidget& w, const QString& name) {
    const QByteArray folder = qgetenv("FLOWTILE_SCREENSHOTS");
    if (folder.isEmpty()) return;
    w.show();
    QApplication::processEvents();
    w.grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + name +
                  QStringLiteral(".png"));
}

QColor boxColour(QLineEdit* e) {
    // The colour is set through the box's style sheet.
    const QString css = e->styleSheet();
    const int at = css.indexOf(QLatin1Char('#'));
    return at < 0 ? QColor() : QColor(css.mid(at, 7));
}

}  // namespace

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
};

void SetupDialogsTest::showsTheConfiguration() {
    QTemporaryDir dir;
    app::AppContext ctx;
    test::startContext(ctx, dir);
    ctx.io.setupComment = "my robot";
    SetupView v(ctx);
    v.prepare();
    QCOMPARE(v.connectorPanel(0)->text(), QStringLiteral("Input"));
    QCOMPARE(v.connectorPanel(9)->text(), QStringLiteral("Output"));
    QCOMPARE(v.nameBox(0)->text(), QStringLiteral("Ball"));
    QCOMPARE(v.nameBox(9)->objectName(), QStringLiteral("edtCN10"));
    QCOMPARE(boxColour(v.nameBox(0)), QColor(0xA6, 0xCA, 0xF0));  // sky blue
    QCOMPARE(boxColour(v.nameBox(9)), QColor(0xC0, 0xDC, 0xC0));  // money green
    QCOMPARE(v.commentBox()->text(), QStringLiteral("my robot"));
    QVERIFY(v.tabs()->isTabVisible(1));
    QVERIFY(!v.advancedPanel()->isVisibleTo(&v));
    QVERIFY(!v.check(dialogs::CkLcd)->isVisibleTo(&v));  // always on for this product
    QVERIFY(!v.check(dialogs::CkQlm417)->isVisibleTo(&v));
    QVERIFY(!v.findChild<QWidget*>(QStringLiteral("grpBoard"))->isVisibleTo(&v));

    ctx.io.setBoard(false);
    SetupView pic(ctx);
    pic.prepare();
    QVERIFY(!pic.tabs()->isTabVisible(1));
    QVERIFY(pic.check(dialogs::CkMcu2620)->isVisibleTo(&pic));
}

void SetupDialogsTest::connectorMenuFollowsThePingChain() {
    QTemporaryDir dir;
    app::AppContext ctx;
    test::startContext(ctx, dir);
    SetupView v(ctx);
    v.prepare();
    auto item = [&](QMenu* m, const char* name) {
        return m->findChild<QAction*>(QString::fromLatin1(name));
    };
    QMenu* m = v.connectorMenu(8);
    QVERIFY(item(m, "ppPingInput")->isVisible());
    QVERIFY(!item(m, "ppPingInput")->isEnabled());
    QVERIFY(!item(m, "ppInput2W")->isVisible());  // ARM board
    QVERIFY(!item(m, "ppServo")->isVisible());

    m = v.connectorMenu(9);
    item(m, "ppPingInput")->trigger();
    QCOMPARE(v.connectorPanel(9)->text(), QStringLiteral("PING-In"));
    QCOMPARE(v.nameBox(9)->text(), QStringLiteral("PING"));
    QCOMPARE(boxColour(v.nameBox(9)), QColor(0xA6, 0xCA, 0xF0));
    QCOMPARE(ctx.io.role[9], model::RolePing);

    m = v.connectorMenu(8);
    QVERIFY(item(m, "ppPingInput")->isEnabled());
    item(m, "ppPingInput")->trigger();
    m = v.connectorMenu(9);
    QVERIFY(!item(m, "ppOutput")->isEnabled());
    QVERIFY(!item(m, "ppInput3W")->isEnabled());
    QVERIFY(item(m, "ppPingInput")->isEnabled());
    QVERIFY(v.connectorMenu(7)->findChild<QAction*>(QStringLiteral("ppServo"))->isVisible());
}

void SetupDialogsTest::checkBoxesAndOkForwardToTheModel() {
    QTemporaryDir dir;
    app::AppContext ctx;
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
    QVERIFY(!v.check(dialogs::CkHmc)->isChecked());
    QTest::mouseClick(v.idBox(), Qt::LeftButton);
    QVERIFY(v.idList()->isEnabled());

    v.nameBox(0)->setFocus();
    v.nameBox(0)->selectAll();
    QTest::keyClicks(v.nameBox(0), QStringLiteral("Eye"));
    QTest::keyClicks(v.commentBox(), QStringLiteral("c1"));
    v.show();
    QVERIFY(QTest::qWaitForWindowActive(&v));
    v.commentBox()->setFocus();
    QTest::keyClick(v.commentBox(), Qt::Key_Return);
    QVERIFY(v.okButton()->hasFocus());  // Enter moves on to OK
    v.graphTitleBox()->setText(QStringLiteral("graph"));
    v.okButton()->click();
    QCOMPARE(v.result(), 1);
    QVERIFY(ctx.io.useDir);
    QVERIFY(!ctx.io.useHmc);
    QVERIFY(ctx.io.advanced);
    QVERIFY(ctx.io.subBoardMode);
    QCOMPARE(ctx.io.setupCellKind, 8);
    QCOMPARE(ctx.io.name[0], std::string("Eye"));
    QCOMPARE(ctx.io.name[14], std::string("Keep"));
    QCOMPARE(ctx.io.setupComment, std::string("c1"));
    QCOMPARE(ctx.io.graphTitle, std::string("graph"));
    QVERIFY(ctx.palette.setupOption);
}

void SetupDialogsTest::cancelAndEscapeRestoreTheBoard() {
    QTemporaryDir dir;
    app::AppContext ctx;
    test::startContext(ctx, dir);
    for (bool escape : {false, true}) {
        SetupView v(ctx);
        v.prepare();
        v.findChild<QRadioButton*>(QStringLiteral("rdoPIC"))->click();
        QVERIFY(!ctx.io.boardArm);
        QVERIFY(!v.tabs()->isTabVisible(1));
        v.connectorMenu(2)->findChild<QAction*>(QStringLiteral("ppOutput"))->trigger();
        if (escape)
            QTest::keyClick(&v, Qt::Key_Escape);
        else
            v.cancelButton()->click();
        QCOMPARE(v.result(), 2);
        QVERIFY(ctx.io.boardArm);
        QCOMPARE(ctx.io.connectorCount, 20);
        QCOMPARE(ctx.io.role[2], model::RoleOutput);  // pop-up changes stay
    }
}

void SetupDialogsTest::defaultSetupAsksThroughTheQuestionDialog() {
    QTemporaryDir dir;
    app::AppContext ctx;
    test::startContext(ctx, dir);
    ScriptedUi ui;
    ctx.ui = &ui;
    SetupView v(ctx);
    v.prepare();
    v.nameBox(0)->setText(QStringLiteral("typed"));
    v.connectorMenu(4)->findChild<QAction*>(QStringLiteral("ppOutput"))->trigger();
    ui.answer = app::Answer::Cancel;
    v.defaultButton()->click();
    QCOMPARE(ui.tags, std::vector<int>{1});
    QCOMPARE(v.connectorPanel(4)->text(), QStringLiteral("Output"));
    ui.answer = app::Answer::Ok;
    v.defaultButton()->click();
    QCOMPARE(v.connectorPanel(4)->text(), QStringLiteral("Input"));
    QCOMPARE(v.nameBox(0)->text(), QStringLiteral("Ball"));
}

void SetupDialogsTest::setupButtonRunsTheDialogAndRefreshesThePalette() {
    QTemporaryDir dir;
    app::AppContext ctx;
    test::startContext(ctx, dir);
    ctx.palette.setupOption = true;
    MainWindow w(ctx);
    w.show();
    w.firstActivation();
    auto* btnSetup = w.findChild<QToolButton*>(QStringLiteral("btnSetup"));
    QVERIFY(btnSetup->isEnabled());
    QVERIFY(!w.paletteButton(paletteIndex("btnOut"))->isVisibleTo(&w));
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
        placed = v->geometry();
        v->connectorMenu(3)->findChild<QAction*>(QStringLiteral("ppOutput"))->trigger();
        v->okButton()->click();
    });
    btnSetup->click();
    QVERIFY(ctx.io.hasOutput);
    QVERIFY(w.paletteButton(paletteIndex("btnOut"))->isVisibleTo(&w));
    QVERIFY(ctx.store.at(0).modified);
    // Right edge at the Setup button, top at the tool bar's bottom, kept on the screen.
    QWidget* pnlTop = w.findChild<QWidget*>(QStringLiteral("pnlTop"));
    const QRect screen = w.screen()->availableGeometry();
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

void SetupDialogsTest::screenshots() {
    if (qEnvironmentVariableIsEmpty("FLOWTILE_SCREENSHOTS")) QSKIP("no screenshot folder");
    QTemporaryDir dir;
    app::AppContext ctx;
    test::startContext(ctx, dir);
    for (int lang : {0, 1}) {
        ctx.settings.LANG_NO_ = lang;
        const QString suffix = lang == 0 ? QStringLiteral("ja") : QStringLiteral("en");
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
        continue;
        screenshot(v, QStringLiteral("setup_advanced_") + suffix);
        v.reject();
    }
}

QTEST_MAIN(SetupDialogsTest)
#include "setup_dialogs_test.moc"
