// What a new user does in the first minutes, driven through the real main
// window: place commands from the palette, move a block with the editing
// menu, save, quit, start again with the file; switch the language; write a
// C text in the C-Code style, save it and open it again.
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <map>

#include "ui/app/main_window.h"
#include "ui/common/glyphs.h"
#include "ui/common/qt_text.h"
#include "ui/editor/code_editor.h"
#include "ui/editor/prog_canvas.h"
#include "ui/editor/prog_window.h"
#include "ui/editor/row_geometry.h"
#include "ui_fixture.h"

using namespace flowtile;
using namespace flowtile::ui;

namespace {

// Runs `answer` on the next modal dialog that shows up (other than `after`).
void answerNextModal(std::function<void(QWidget*)> answer, QWidget* after = nullptr) {
    auto poll = std::make_shared<std::function<void()>>();
    QPointer<QWidget> previous(after);
    *poll = [answer, poll, previous, after] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && (after == nullptr || previous.isNull() || modal != after)) {
            answer(modal);
        } else {
            QTimer::singleShot(10, *poll);
        }
    };
    QTimer::singleShot(0, *poll);
}

// Chooses one item of the next pop-up menu (the editing menu of a row).
void chooseInNextMenu(const QString& item, QStringList* enabled = nullptr) {
    test::inNextMenu([item, enabled](QMenu* menu) {
        QAction* chosen = nullptr;
        for (QAction* a : menu->actions()) {
            if (enabled && a->isEnabled() && !a->isSeparator()) *enabled << a->text();
            if (!item.isEmpty() && a->objectName() == item) chosen = a;
        }
        return chosen;
    });
}

template <typename T>
T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    if (!c) qWarning("no child %s in %s", name, qPrintable(w->objectName()));
    return c;
}

void clickOk(QWidget* dialog) { child<QPushButton>(dialog, "btnOk")->click(); }

// Answers the next file dialog with `path`.
void answerFileDialog(const QString& path) {
    answerNextModal([path](QWidget* w) {
        auto* dlg = qobject_cast<QFileDialog*>(w);
        QVERIFY(dlg);
        dlg->selectFile(path);
        QMetaObject::invokeMethod(dlg, "accept");
    });
}

QToolButton* palette(MainWindow& w, const char* name) {
    return w.paletteButton(paletteIndex(name));
}

// Everything a user sees of a row: kind, depth, values, caption and glyph.
QStringList rowsOf(const context::AppContext& ctx, int slot) {
    const model::Program& p = ctx.store.at(slot);
    QStringList out;
    for (int r = 0; r < p.count(); ++r) {
        const model::FLOWTILE& f = p.items[static_cast<size_t>(r)];
        out << QStringLiteral("%1 d%2 c%3 %4/%5/%6 [%7] %8 {%9}")
                   .arg(f.sno)
                   .arg(f.indent)
                   .arg(f.cno)
                   .arg(f.val1)
                   .arg(f.val2)
                   .arg(f.val3)
                   .arg(fromCp(f.cmt))
                   .arg(QString::fromLatin1(rowGlyph(f.sno, f.cno)))
                   .arg(fromCp(p.captions[static_cast<size_t>(r)]));
    }
    return out;
}

struct Session {
    QTemporaryDir& dir;
    context::AppContext ctx;
    std::unique_ptr<MainWindow> w;

    Session(QTemporaryDir& d, bool codeStyleSaved, const QString& startFile = {}) : dir(d) {
        test::startContext(ctx, dir);
        ctx.settings.language = 0;
        ctx.settings.codeStyle = codeStyleSaved;
        w = std::make_unique<MainWindow>(ctx, startFile);
        w->resize(1200, 800);
        w->show();
        w->firstActivation();
        w->activateWindow();
    }
    ProgCanvas* canvas() const { return w->programWindow(0)->canvas(); }
    QPoint icon(int row) const {
        const model::Program& p = ctx.store.at(0);
        return canvas()->toWidget(iconRect(row, p.items[static_cast<size_t>(row)].indent).center());
    }
    QPoint below() const {
        return canvas()->toWidget(QPoint(300, rowTop(ctx.store.at(0).count()) + 45));
    }
    // Presses a palette button, then clicks `where` on the canvas.
    void place(const char* button, QPoint where) {
        palette(*w, button)->click();
        QTest::mouseClick(canvas(), Qt::LeftButton, {}, where);
    }
};

}  // namespace

class EnduserScenarioTest : public QObject {
    Q_OBJECT
private slots:
    void placeMoveSaveQuitAndReopen();
    void languageSwitchRelabelsWhatTheUserSees();
    void codeStyleTextSavedAndOpenedAgain();
};

void EnduserScenarioTest::placeMoveSaveQuitAndReopen() {
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/Robot.Fwt");
    QStringList before;
    QImage pictureBefore;
    {
        Session a(dir, false);
        QVERIFY(QTest::qWaitForWindowActive(a.w.get()));
        const model::Program& p = a.ctx.store.at(0);

        // Fwd at its default speeds.
        answerNextModal(clickOk);
        a.place("btnMotor", a.below());
        // If with a sensor condition: the chooser, then the sensor dialog.
        answerNextModal([](QWidget* chooser) {
            answerNextModal(clickOk, chooser);
            child<QPushButton>(chooser, "btnSensor")->click();
        });
        a.place("btnIf", a.below());
        // For, five times.
        answerNextModal([](QWidget* d) {
            child<QLineEdit>(d, "edtRepeat")->setText(QStringLiteral("5"));
            clickOk(d);
        });
        a.place("btnFor", a.below());
        // While looping forever, then a Wait placed on its closing row.
        answerNextModal([](QWidget* chooser) { child<QPushButton>(chooser, "btnLoop")->click(); });
        a.place("btnWhile", a.below());
        QCOMPARE(p.count(), 8);
        answerNextModal(clickOk);
        a.place("btnWait", a.icon(7));
        QCOMPARE(p.count(), 9);
        QCOMPARE(p.items[7].sno, int(model::Wait));
        QCOMPARE(p.items[7].indent, 1);
        QCOMPARE(p.items[4].val1, 5);

        // Cut the While block from its icon's menu, paste it before the If.
        chooseInNextMenu(QStringLiteral("pmCut"));
        QTest::mouseClick(a.canvas(), Qt::LeftButton, {}, a.icon(6));
        QCOMPARE(p.count(), 6);
        QStringList offered;
        chooseInNextMenu(QStringLiteral("pmPaste"), &offered);
        QTest::mouseClick(a.canvas(), Qt::LeftButton, {}, a.icon(1));
        QVERIFY(offered.contains(fromCp(a.ctx.msg(117))));
        QCOMPARE(p.count(), 9);
        const int expected[][3] = {
            // sno, depth, cno
            {model::Fwd, 0, model::Fwd},
            {model::While, 0, model::cell::InfiniteLoop},
            {model::Wait, 1, model::cell::Wait},
            {model::BlockEnd, 0, model::cell::EndWhile},
            {model::If, 0, model::cell::Sensor},
            {model::Else, 0, 0},
            {model::BlockEnd, 0, model::cell::EndIf},
            {model::For, 0, model::cell::Repeat},
            {model::BlockEnd, 0, model::cell::EndFor},
        };
        for (int r = 0; r < 9; ++r) {
            const model::FLOWTILE& f = p.items[static_cast<size_t>(r)];
            QCOMPARE(f.sno, expected[r][0]);
            QCOMPARE(f.indent, expected[r][1]);
            QCOMPARE(f.cno, expected[r][2]);
        }
        QVERIFY(p.modified);

        // Ctrl+S asks for a name the first time.
        answerFileDialog(file);
        // (The offscreen platform gives the activation back to no window
        // after a pop-up menu; a window manager would.)
        a.w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(a.w.get()));
        QTest::keyClick(a.w.get(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(QFile::exists(file));
        QVERIFY(!p.modified);
        QCOMPARE(a.w->programWindow(0)->captionText(), QStringLiteral("Main - [ Robot ]"));
        before = rowsOf(a.ctx, 0);
        a.canvas()->setSelectedRow(-1);
        pictureBefore = a.canvas()->grab().toImage();
        // Nothing unsaved: quitting asks nothing.
        QVERIFY(a.w->close());
    }

    // Started again with the file, although the last run ended in the C-Code
    // style: the program comes back as it was, drawn the same.
    Session b(dir, true, file);
    const model::Program& p = b.ctx.store.at(0);
    QVERIFY(!b.ctx.codeStyle());
    QVERIFY(b.canvas()->isVisible());
    QVERIFY(!p.modified);
    QCOMPARE(rowsOf(b.ctx, 0), before);
    QCOMPARE(b.w->programWindow(0)->captionText(), QStringLiteral("Main - [ Robot ]"));
    const QImage pictureAfter = b.canvas()->grab().toImage();
    const QRect rows(0, 0, std::min(pictureBefore.width(), pictureAfter.width()),
                     std::min(pictureBefore.height(), pictureAfter.height()));
    QVERIFY(rows.height() > rowTop(9));
    QCOMPARE(pictureAfter.copy(rows), pictureBefore.copy(rows));
}

void EnduserScenarioTest::languageSwitchRelabelsWhatTheUserSees() {
    QTemporaryDir dir;
    Session a(dir, false);
    // Japanese text -> message number, for every numbered message.
    std::map<QString, int> number;
    for (int n = 1; n <= 200; ++n) {
        const QString ja = fromCp(a.ctx.lang.msg(0, n));
        if (!ja.isEmpty() && ja != fromCp(a.ctx.lang.msg(1, n))) number.emplace(ja, n);
    }
    // Every text on the menus, the tool bar and the palette hints.
    struct Label {
        QObject* object;
        QString text;
    };
    auto labels = [&] {
        std::vector<Label> out;
        std::function<void(QMenu*)> walk = [&](QMenu* m) {
            out.push_back({m, m->title()});
            for (QAction* act : m->actions()) {
                if (act->menu())
                    walk(act->menu());
                else if (!act->isSeparator())
                    out.push_back({act, act->text()});
            }
        };
        for (QAction* top : a.w->menuBar()->actions()) walk(top->menu());
        for (QToolButton* b : a.w->findChildren<QToolButton*>()) {
            out.push_back({b, b->text()});
            out.push_back({b, b->toolTip()});
        }
        return out;
    };
    const std::vector<Label> japanese = labels();

    a.w->action(QStringLiteral("mmEng"))->trigger();
    const std::vector<Label> english = labels();
    QCOMPARE(english.size(), japanese.size());
    int relabelled = 0;
    for (size_t i = 0; i < japanese.size(); ++i) {
        const auto n = number.find(japanese[i].text);
        if (n == number.end()) continue;
        QCOMPARE(english[i].text, fromCp(a.ctx.lang.msg(1, n->second)));
        ++relabelled;
    }
    // Some thirty menus and items, six tool buttons and 21 palette hints.
    QVERIFY2(relabelled >= 50, qPrintable(QString::number(relabelled)));
    QCOMPARE(a.w->statusPanel(2)->text(), QStringLiteral("Mode : ") + fromCp(a.ctx.msg(17)));

    // The editing menu of a row opens in the new language too.
    answerNextModal(clickOk);
    a.place("btnWait", a.below());
    QStringList offered;
    chooseInNextMenu(QString(), &offered);
    QTest::mouseClick(a.canvas(), Qt::LeftButton, {}, a.icon(0));
    QVERIFY(offered.contains(fromCp(a.ctx.lang.msg(1, 115))));
    QVERIFY(!offered.contains(fromCp(a.ctx.lang.msg(0, 115))));

    // And back.
    a.w->action(QStringLiteral("mmJpn"))->trigger();
    const std::vector<Label> again = labels();
    for (size_t i = 0; i < japanese.size(); ++i) QCOMPARE(again[i].text, japanese[i].text);
}

void EnduserScenarioTest::codeStyleTextSavedAndOpenedAgain() {
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/Hello.c");
    QString typed;
    {
        Session a(dir, false);
        QVERIFY(QTest::qWaitForWindowActive(a.w.get()));
        a.w->action(QStringLiteral("mmCode"))->trigger();
        QVERIFY(a.ctx.codeStyle());
        CodeEditor* memo = a.w->programWindow(0)->memo();
        QVERIFY(memo->isVisible());

        // After "    ;" of the template: Enter keeps the indentation, Tab
        // steps to the next indentation column.
        QVERIFY(memo->find(QStringLiteral(";")));
        memo->moveCursor(QTextCursor::EndOfLine);
        QTest::keyClick(memo, Qt::Key_Return);
        QTest::keyClicks(memo, QStringLiteral("if (1) {"));
        QTest::keyClick(memo, Qt::Key_Return);
        QTest::keyClick(memo, Qt::Key_Tab);
        QTest::keyClicks(memo, QStringLiteral("motor(50, 50);"));
        QVERIFY(memo->toPlainText().contains(
            QStringLiteral("    ;\n    if (1) {\n        motor(50, 50);\n")));
        QVERIFY(a.ctx.store.at(0).modified);
        typed = memo->toPlainText();

        answerFileDialog(file);
        QTest::keyClick(a.w.get(), Qt::Key_S, Qt::ControlModifier);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.contains("    if (1) {\r\n        motor(50, 50);\r\n"));
        QVERIFY(!a.ctx.store.at(0).modified);
        QCOMPARE(a.w->programWindow(0)->captionText(), QStringLiteral("Main - [ Hello.c ]"));

        // New gives the template back; Open brings the saved text.
        a.w->findChild<QToolButton*>(QStringLiteral("btnNew"))->click();
        QVERIFY(memo->toPlainText() != typed);
        answerFileDialog(file);
        a.w->findChild<QToolButton*>(QStringLiteral("btnOpen"))->click();
        QCOMPARE(memo->toPlainText(), typed);
        QVERIFY(!a.ctx.store.at(0).modified);
        QVERIFY(a.w->close());
    }

    // A C text named at start-up opens as text even when the last run ended
    // in the Flowtile style.
    Session b(dir, false, file);
    QVERIFY(b.ctx.codeStyle());
    QCOMPARE(b.w->programWindow(0)->memo()->toPlainText(), typed);
    QVERIFY(!b.ctx.store.at(0).modified);
}

QTEST_MAIN(EnduserScenarioTest)
#include "enduser_scenario_test.moc"
