// Flowtile's own texts that the windows are given in one language: the
// clock window, the program window's 変更 / 保存 and the language editor's
// title show English renderings in the English interface and keep their
// Japanese in the Japanese one; "Setup", "DownLoad" and "User Program" read
// in Japanese in the Japanese interface. Rows on screen speak the language switched to at
// once. With FLOWTILE_SHOTS set to a folder, each window is also saved
// there in both languages.
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

#include "core/document/captions.h"
#include "core/model/program_store.h"
#include "link_setup.h"
#include "ui/app/build_commands.h"
#include "ui/build/build_window.h"
#include "ui/common/qt_text.h"
#include "ui/download/download_window.h"
#include "ui/editor/prog_window.h"
#include "ui/language/language_window.h"
#include "ui/tools/clock_window.h"

using namespace flowtile;

namespace {

// Only language 1 maps to the English suffix; 0, and any other value, maps to Japanese, so the two
// loop passes save one window under two names, such as clock_texts_ja and clock_texts_en.
QString suffix(int language) {
    return language == 1 ? QStringLiteral("_en") : QStringLiteral("_ja");
}

void shoot(QWidget* w, const QString& name) { ui::test::shoot(w, name); }

}  // namespace

class LanguageTextsTest : public QObject {
    Q_OBJECT
private slots:
    void windowsInBothLanguages();
    void rowsFollowTheLanguageSwitch();
};

// Each pass builds a fresh LinkSetup with the language set before any window exists, so every
// window takes its texts in that language from construction, and nothing from the Japanese pass
// carries into the English one.
void LanguageTextsTest::windowsInBothLanguages() {
    struct Expected {
        const char* clockCaption;
        const char* clockSet;
        const char* clockGet;
        const char* modified;
        const char* editorCaption;
        const char* setup;
        const char* setupHint;
        const char* downLoad;
        const char* userProgram;
    };
    // The initialisers follow the field order of Expected; in Japanese the clock caption and the
    // set button carry the same text.
    const Expected japanese{
        "時刻設定", "時刻設定",     "時刻取得",          "変更", "二カ国語メッセージリスト", "設定",
        "I/O設定",  "ダウンロード", "ユーザープログラム"};
    const Expected english{
        "Clock Setting", "Set Time",  "Get Time", "Modified",    "Bilingual Message List",
        "Setup",         "I/O Setup", "DownLoad", "User Program"};
    for (int language : {0, 1}) {
        const Expected& e = language == 1 ? english : japanese;
        ui::test::LinkSetup s(language);

        ui::ClockWindow clock(s.ctx, s.link());
        QCOMPARE(clock.windowTitle(), QString::fromUtf8(e.clockCaption));
        QCOMPARE(ui::test::child<QPushButton>(clock, "btnTimeSet")->text(),
                 QString::fromUtf8(e.clockSet));
        QCOMPARE(ui::test::child<QPushButton>(clock, "btnTimeGet")->text(),
                 QString::fromUtf8(e.clockGet));
        clock.model().onActivate();
        shoot(&clock, QStringLiteral("clock_texts") + suffix(language));

        ui::DownloadWindow download(s.ctx, s.link());
        QString userProgram;
        // The download window runs modally, so the handler is registered before run(); it accepts
        // any DownloadWindow, copies the label text and closes the dialog, which lets run()
        // return.
        ui::test::whenModal<ui::DownloadWindow>(
            [](ui::DownloadWindow*) { return true; },
            [&](ui::DownloadWindow* d) {
                userProgram = ui::test::child<QLabel>(d, "lblPname")->text();
                shoot(d, QStringLiteral("download_texts") + suffix(language));
                d->close();
            });
        download.run();
        // The label text is compared only after run() returns, since it was read inside the
        // handler while the dialog was still open.
        QCOMPARE(userProgram, QString::fromUtf8(e.userProgram));

        ui::LanguageWindow editor(s.ctx);
        QCOMPARE(editor.windowTitle(), QString::fromUtf8(e.editorCaption));

        ui::MainWindow main(s.ctx);
        ui::ProgWindow* w = ui::test::showForEditing(main);
        QVERIFY(w);
        auto* setup = ui::test::child<QToolButton>(main, "btnSetup");
        QCOMPARE(setup->text(), QString::fromUtf8(e.setup));
        QCOMPARE(setup->toolTip(), QString::fromUtf8(e.setupHint));
        // One Wait row of 1500 with its caption refreshed and slot 0 marked modified gives the
        // status bar a change to report, so panel 1 shows the modified word under test.
        model::Program& p = s.ctx.store.at(0);
        model::appendRow(p, model::Wait, model::cell::Wait);
        p.items[0].val1 = 1500;
        document::refreshCaption(s.ctx, 0, 0);
        s.ctx.store.setModified(0, true);
        // The status is refreshed by hand after setModified, so the panel is read with the new
        // state.
        w->refreshStatus();
        QCOMPARE(w->statusPanel(1)->text(), QString::fromUtf8(e.modified));
        shoot(&main, QStringLiteral("main_texts") + suffix(language));

        // The build window belongs to the main window's build commands; it is shown only for the
        // check and the shot, then hidden again.
        ui::BuildWindow* build = main.buildCommands().buildWindow();
        build->show();
        QCOMPARE(build->downLoadBox()->text(), QString::fromUtf8(e.downLoad));
        shoot(build, QStringLiteral("build_texts") + suffix(language));
        build->hide();
    }
}

// Starts in Japanese with one Wait row in Main and one in sub-program 2, then switches to English
// and back through the menu actions.
void LanguageTextsTest::rowsFollowTheLanguageSwitch() {
    ui::test::LinkSetup s(0);
    ui::MainWindow main(s.ctx);
    ui::ProgWindow* w = ui::test::showForEditing(main);
    QVERIFY(w);
    model::Program& p = s.ctx.store.at(0);
    model::appendRow(p, model::Wait, model::cell::Wait);
    p.items[0].val1 = 1500;
    document::refreshCaption(s.ctx, 0, 0);
    s.ctx.store.setModified(0, true);
    // A sub-program's rows too, each computed as its own program.
    s.ctx.store.openProgram(2);
    model::appendRow(s.ctx.store.at(2), model::Wait, model::cell::Wait);
    s.ctx.store.at(2).items[0].val1 = 500;
    document::refreshCaption(s.ctx, 2, 0);
    // The Japanese caption is copied, not referenced, so the round trip can be compared after the
    // caption has been rebuilt twice.
    const std::string japaneseCaption = p.captions[0];
    QVERIFY(ui::fromCp(japaneseCaption).contains(ui::fromCp(s.ctx.lang.msg(0, 126))));

    // Recorded because the switch rebuilds the captions of more than one program, yet must leave
    // the current program as it was.
    const int current = s.ctx.store.currentProgram;
    main.action(QStringLiteral("mmEng"))->trigger();
    // A val1 of 1500 reads as 1.5 in the caption, followed by English message 126; the Japanese
    // caption checked above held Japanese message 126 instead.
    QCOMPARE(ui::fromCp(p.captions[0]),
             QStringLiteral("Wait: 1.5 ") + ui::fromCp(s.ctx.lang.msg(1, 126)));
    // Sub-program 2 is rebuilt too: its 500 reads 0.5, although Main's window is the one shown for
    // editing.
    QVERIFY(ui::fromCp(s.ctx.store.at(2).captions[0]).startsWith(QStringLiteral("Wait: 0.5 ")));
    QCOMPARE(w->statusPanel(1)->text(), QStringLiteral("Modified"));
    QCOMPARE(s.ctx.store.currentProgram, current);
    shoot(&main, QStringLiteral("rows_switched_en"));

    main.action(QStringLiteral("mmJpn"))->trigger();
    // Switching back yields exactly the bytes first built, so a caption depends only on the
    // language and its row.
    QCOMPARE(p.captions[0], japaneseCaption);
    QCOMPARE(w->statusPanel(1)->text(), QStringLiteral("変更"));
}

QTEST_MAIN(LanguageTextsTest)
#include "language_texts_test.moc"
