// The build window as a user meets it through the Build command: a kit that
// succeeds, fails, cannot start or never ends; the error list leading to the
// row; the build folder chooser; a printed page where the numbers say.
#include "ui/build/build_window.h"

#include <signal.h>
#include <unistd.h>

#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QtTest>
#include <filesystem>

#include "../unit/fake_process.h"
#include "core/codegen/build_runner.h"
#include "core/document/program_loading.h"
#include "core/support/text_file.h"
#include "ui/app/build_commands.h"
#include "ui/app/qt_ui_port.h"
#include "ui/common/qt_text.h"
#include "ui/editor/code_editor.h"
#include "ui/editor/prog_canvas.h"
#include "ui/editor/prog_window.h"
#include "ui/print/print_view.h"
#include "ui_fixture.h"

using namespace flowtile;
using namespace flowtile::ui;

namespace {

// One message box as the code under test asked for it, kept in the order asked so tests can
// compare it with numbered messages.
struct Box {
    std::string text;
    std::string caption;
};

// Message boxes recorded instead of shown; the event pump is the real one.
class RecordingUi : public context::UiPort {
public:
    std::vector<Box> boxes;
    // Runs after every event pump; the build calls dispatch while it waits on the kit, so tests
    // use this hook to act mid-run, such as closing the window or pressing Escape.
    std::function<void()> onDispatch;
    // Always answers Ok without showing anything, so each question in the build path takes its OK
    // branch.
    context::Answer ask(const std::string& text, const std::string& caption, context::Icon,
                        context::Buttons) override {
        boxes.push_back({text, caption});
        return context::Answer::Ok;
    }
    // Real events are processed first so timers, repaints and the test's queued clicks happen
    // before the hook looks at the window.
    void dispatch() override {
        QCoreApplication::processEvents();
        if (onDispatch) onDispatch();
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> t;
        for (const auto& b : boxes) t.push_back(b.text);
        return t;
    }
};

bool write(const std::string& path, const std::string& bytes) {
    return support::writeFileAtomic(path, bytes).ok();
}

// A missing or unreadable file reads as an empty string, so comparing against an absent file fails
// the comparison instead of throwing.
std::string read(const std::string& path) {
    const auto b = support::readFileBytes(path);
    return b ? *b : std::string();
}

// True once `pid` is gone or only a zombie, within a generous time.
bool processEnds(pid_t pid) {
    // 500 tries with a 10 ms wait each give about five seconds; kill with signal 0 fails once the
    // pid is gone, and " Z " in /proc/<pid>/stat marks a zombie not yet reaped by its parent.
    for (int i = 0; i < 500; ++i) {
        if (::kill(pid, 0) != 0 ||
            read("/proc/" + std::to_string(pid) + "/stat").find(" Z ") != std::string::npos)
            return true;
        QTest::qWait(10);
    }
    return false;
}

// The application with a saved Main program (a forward row), an ARM build
// folder, and message boxes recorded.
struct Scene {
    // The whole scene lives in this temporary folder, which is removed when the Scene goes out of
    // scope.
    QTemporaryDir dir;
    context::AppContext ctx;
    RecordingUi ui;
    std::unique_ptr<MainWindow> main;
    BuildCommands* commands = nullptr;
    std::string folder;
    std::string buildFolder;
    std::vector<int> handedOver;  // result flags given to the download

    // With no launcher the main window's own build commands run the kit for real; a given launcher
    // replaces them so the kit's start and end can be faked.
    explicit Scene(support::ProcessLauncher* launcher = nullptr) {
        test::startContext(ctx, dir);
        folder = dir.path().toStdString() + "/";
        // Keeps the trailing slash, which the status panel text is compared against.
        buildFolder = folder + "Build/ARM/Build_V2.0.0/";
        std::filesystem::create_directories(buildFolder);
        ctx.settings.batchFile = buildFolder + "BuildPath_cltm4c1233.Bat";
        // The path file holds only a PATH line; the script a test wants run goes into
        // cltm4c1233.Bat through batch().
        write(ctx.settings.batchFile, "PATH=/usr/bin:/bin:$PATH\n");
        // Row programs rather than text; the code-style test switches over through the mmCode
        // action.
        ctx.settings.codeStyle = false;
        main = std::make_unique<MainWindow>(ctx);
        test::showForEditing(*main);
        // Installed only after the window is shown, so only boxes raised by the tests' own actions
        // are recorded.
        ctx.ui = &ui;
        if (launcher) main->setBuildCommands(new BuildCommands(*main, launcher));
        commands = &main->buildCommands();
        // Records the flag instead of starting a download, so tests can check whether and with
        // which flag the hand-over happened.
        commands->downloadHandOver = [this](int flag) { handedOver.push_back(flag); };
        model::Program& p = ctx.store.at(0);
        model::appendRow(p, model::Fwd, model::Fwd);
        p.items[0].val1 = 50;
        p.items[0].val2 = 50;
        // Saved as Robot.Fwt, so a good build is expected to leave Robot.bin and Robot.c beside
        // it.
        document::writeProgram(ctx, 0, folder + "Robot.Fwt");
        // Cleared so the build does not treat the program as unsaved.
        ctx.store.setModified(0, false);
    }
    BuildWindow* window() const { return commands->buildWindow(); }
    void batch(const std::string& script) { write(buildFolder + "cltm4c1233.Bat", script); }
    // Runs the Build command; `during` runs in the shown window before
    // anything is clicked, `after` once the run came back with the window
    // still open (then Cancel closes it).
    void build(const std::function<void(BuildWindow*)>& during,
               const std::function<void(BuildWindow*)>& after = {}) {
        // Queued with the window as context, this runs from the event loop that commands->build()
        // enters while the window is up; clicking OK runs the build inside the click, and a window
        // still visible afterwards means the run did not close it.
        QTimer::singleShot(0, window(), [this, during, after] {
            BuildWindow* w = window();
            if (during) during(w);
            w->okButton()->click();
            if (w->isVisible()) {
                if (after) after(w);
                if (w->isVisible()) w->cancelButton()->click();
            }
        });
        // Returns only after the queued lambda has let the window close.
        commands->build();
    }
};

}  // namespace

class BuildWindowTest : public QObject {
    Q_OBJECT
private slots:
    void successCopiesBesideTheProgramAndHandsOver();
    void failureListsErrorsAndLeadsToTheRow();
    void codeStyleErrorBringsTheLineForward();
    void historyChosenInTheQuestionActsWithoutApply();
    void missingBuildFolderOffersTheChooser();
    void processThatCannotStart();
    void hangingKitEndsWhenTheWindowCloses();
    void neverEndingKitStoppedByEscape();
    void printedPageWhereTheNumbersSay();
};

void BuildWindowTest::successCopiesBesideTheProgramAndHandsOver() {
    Scene s;
    // The script runs in the build folder: it exits with 3 unless the generated User.c and
    // Q_Type.h are there, then writes IMAGE as the kit's output image.
    s.batch("test -f User.c && test -f Q_Type.h || exit 3\nprintf IMAGE > User.bin\n");
    QString status0, status1, okText, cancelText;
    bool downLoad = false, pwrOnVisible = true, errVisible = true;
    // Captured before OK is clicked, i.e. the window as first shown.
    s.build([&](BuildWindow* w) {
        status0 = w->statusPanel(0)->text();
        status1 = w->statusPanel(1)->text();
        okText = w->okButton()->text();
        cancelText = w->cancelButton()->text();
        downLoad = w->downLoadBox()->isChecked();
        pwrOnVisible = w->pwrOnRunBox()->isVisible();
        errVisible = w->errorList()->isVisible();
    });
    QCOMPARE(status0, QStringLiteral("TM4C1233"));
    QCOMPARE(status1, QString::fromStdString(s.buildFolder));
    QCOMPARE(okText, fromCp(s.ctx.msg(53)));
    QCOMPARE(cancelText, fromCp(s.ctx.msg(54)));
    QVERIFY(downLoad);
    QVERIFY(!pwrOnVisible);
    QVERIFY(!errVisible);
    QCOMPARE(s.ui.boxes.size(), size_t(1));
    QCOMPARE(s.ui.boxes[0].caption, std::string("Complete!"));
    QCOMPARE(s.ui.boxes[0].text, s.ctx.msg(58));
    QCOMPARE(read(s.folder + "Robot.bin"), std::string("IMAGE"));
    QCOMPARE(read(s.folder + "Robot.c"), read(s.buildFolder + "User.c"));
    // OK with the download box ticked: the download gets flag 1, then it is reset.
    QCOMPARE(s.handedOver, std::vector<int>{1});
    QCOMPARE(s.window()->resultFlag(), 0);
    QVERIFY(s.window()->buildText()->toPlainText().contains(QStringLiteral("user_main")));

    // Without the download box: Cancel becomes message 55 and closes with OK,
    // but no download follows.
    QString cancelAfter;
    // A second build on the same scene; with the box unticked the window stays open, so after()
    // can read the renamed Cancel button.
    s.build([](BuildWindow* w) { w->downLoadBox()->setChecked(false); },
            [&](BuildWindow* w) { cancelAfter = w->cancelButton()->text(); });
    QCOMPARE(cancelAfter, fromCp(s.ctx.msg(55)));
    // Still the single flag from the first build: the second run handed nothing over.
    QCOMPARE(s.handedOver.size(), size_t(1));
}

void BuildWindowTest::failureListsErrorsAndLeadsToTheRow() {
    Scene s;
    // Sub-1 "Leg" with two rows, called from Main's second row.
    s.ctx.store.openProgram(1);
    model::appendRow(s.ctx.store.at(1), model::Stop, model::Stop);
    model::appendRow(s.ctx.store.at(1), model::Bwd, model::Bwd);
    s.ctx.store.at(1).items[1].val1 = -40;
    s.ctx.store.at(1).items[1].val2 = -40;
    document::writeProgram(s.ctx, 1, s.folder + "Leg.Fwt");
    s.ctx.store.destroyProgram(1);
    s.ctx.store.setCurrent(0);
    model::Program& mainProgram = s.ctx.store.at(0);
    model::appendRow(mainProgram, model::SubProg, model::cell::SubProg);
    mainProgram.items[1].val1 = 1;
    mainProgram.items[1].cmt = "Leg";
    // Marked modified so the build first saves Main with its new call row.
    s.ctx.store.setModified(0, true);  // saved before the build
    s.batch(
        "n=$(grep -n 'motor(-40' User.c | cut -d: -f1)\n"
        "m=$(grep -n 'motor(50' User.c | cut -d: -f1)\n"
        "echo \"Error: User.c:$n: 'x' undeclared\"\n"
        "echo \"Error: User.c:$m: 'y' undeclared\"\n"
        "echo 'Error: User.c:1: in an include'\n"
        "echo 'Error: build failed'\n"
        "exit 1\n");
    QString clickStatus0, clickStatus1, errText;
    bool downLoadAfter = true, errVisible = false;
    int subRow = -1, mainRow = -1;
    bool subOpen = false;
    s.build({}, [&](BuildWindow* w) {
        QPlainTextEdit* memo = w->errorList();
        errVisible = memo->isVisible();
        errText = memo->toPlainText();
        downLoadAfter = w->downLoadBox()->isChecked();
        // A point 4 pixels right of the start of a given line, inside that line's text, for mouse
        // clicks on the error list.
        auto linePoint = [memo](int line) {
            const QTextBlock block = memo->document()->findBlockByNumber(line);
            return memo->cursorRect(QTextCursor(block)).center() + QPoint(4, 0);
        };
        // One click: the caret position and the line rule in the status bar.
        QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, linePoint(0));
        clickStatus0 = w->statusPanel(0)->text();
        clickStatus1 = w->statusPanel(1)->text();
        // A double click on the first line opens Sub-1 and selects its row 1.
        QTest::mouseDClick(memo->viewport(), Qt::LeftButton, {}, linePoint(0));
        subOpen = s.ctx.store.isOpen(1);
        if (ProgWindow* pw = s.main->programWindow(1)) subRow = pw->canvas()->selectedRow();
        // The second line: Main's row 0. The include line leads nowhere.
        w->errorListDoubleClick(1);
        if (ProgWindow* pw = s.main->programWindow(0)) mainRow = pw->canvas()->selectedRow();
        w->errorListDoubleClick(2);
    });
    QVERIFY(s.ui.boxes.size() == 1);
    QCOMPARE(s.ui.boxes[0].text, s.ctx.msg(59));
    QCOMPARE(s.ui.boxes[0].caption, std::string("Warning!"));
    QVERIFY(errVisible);
    QVERIFY(errText.contains(QStringLiteral("'x' undeclared")));
    QVERIFY(!downLoadAfter);
    QVERIFY(clickStatus0.startsWith(QStringLiteral("     1:")));
    QVERIFY(!clickStatus1.isEmpty());
    QVERIFY(subOpen);
    QCOMPARE(subRow, 1);
    QCOMPARE(mainRow, 0);
    QVERIFY(s.handedOver.empty());
    // A failed build copies no image beside the program.
    QVERIFY(!QFile::exists(QString::fromStdString(s.folder + "Robot.bin")));
}

void BuildWindowTest::codeStyleErrorBringsTheLineForward() {
    Scene s;
    s.main->action(QStringLiteral("mmCode"))->trigger();
    QVERIFY(s.ctx.codeStyle());
    const std::string file = s.folder + "Hello.c";
    write(file,
          "#include \"Q_Main.h\"\r\nvoid user_main(void)\r\n{\r\n    wait_ms(10);\r\n"
          "    motor(1 2);\r\n}\r\n");
    s.main->openRecentClick(fromPath(file));
    ProgWindow* text = s.main->programWindow(0);
    CodeEditor* memo = text->memo();
    QVERIFY(memo->toPlainText().contains(QStringLiteral("motor(1 2)")));
    s.batch("echo \"Error: User.c:5: expected ')'\"\nexit 1\n");
    QString clickStatus1;
    bool closed = false;
    s.build({}, [&](BuildWindow* w) {
        // One click: the line the compiler names, as the text editor counts it.
        w->errorListClick(0, 3);
        clickStatus1 = w->statusPanel(1)->text();
        ui::test::shoot(w, QStringLiteral("build_code_error"));
        // The double click: the build window steps aside for the text.
        w->errorListDoubleClick(0);
        closed = !w->isVisible();
    });
    QCOMPARE(clickStatus1, QStringLiteral("5"));
    QVERIFY(closed);
    QCOMPARE(memo->textCursor().selectedText(), QStringLiteral("    motor(1 2);"));
    QCOMPARE(memo->textCursor().blockNumber(), 4);
    QCOMPARE(memo->litLine(), 4);
    QCOMPARE(memo->extraSelections().size(), qsizetype(1));
    QCOMPARE(text->statusPanel(0)->text(), QStringLiteral("     5:  1"));
    QTRY_VERIFY(memo->hasFocus());
    ui::test::shoot(s.main.get(), QStringLiteral("code_error_line"));
    // The light goes out once the caret leaves the line.
    memo->moveCursor(QTextCursor::Start);
    QCOMPARE(memo->litLine(), -1);
    QVERIFY(memo->extraSelections().isEmpty());
}

void BuildWindowTest::historyChosenInTheQuestionActsWithoutApply() {
    // The save policy "confirm": the question before the build; the user
    // ticks History and answers Yes without pressing Apply.
    for (int language : {0, 1}) {
        Scene s;
        s.ctx.settings.language = language;
        s.ctx.settings.buildSavePolicy = 1;
        // val1 20 appears as "000020" in the saved file, which identifies the history copy.
        s.ctx.store.at(0).items[0].val1 = 20;
        s.ctx.store.setModified(0, true);
        const std::string before = read(s.folder + "Robot.Fwt");
        QString yesText, noText;
        test::answerNextModal([&](QWidget* modal) {
            QCOMPARE(modal->objectName(), QStringLiteral("frmMsgBox"));
            yesText = modal->findChild<QPushButton*>(QStringLiteral("btnOk"))->text();
            noText = modal->findChild<QPushButton*>(QStringLiteral("btnCancel"))->text();
            modal->findChild<QRadioButton*>(QStringLiteral("RadioButton3"))->click();
            test::shoot(modal, QStringLiteral("save_question_") +
                                   (language == 1 ? QStringLiteral("en") : QStringLiteral("ja")));
            modal->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
        });
        // The real question dialog replaces the recording port only for saveBeforeBuild; the
        // recording port is put back before any assertion.
        QtUiPort questions(s.ctx, s.main.get());  // the real question dialog
        s.ctx.ui = &questions;
        const bool saved = s.main->fileCommands().saveBeforeBuild();
        s.ctx.ui = &s.ui;
        QVERIFY(saved);
        QCOMPARE(yesText, language == 1 ? QStringLiteral("Yes") : QStringLiteral("はい"));
        QCOMPARE(noText, language == 1 ? QStringLiteral("No") : QStringLiteral("いいえ"));
        // The program stays as it was; the save went to a history copy.
        QCOMPARE(read(s.folder + "Robot.Fwt"), before);
        // History copies are named after the program with a running number, here the first one,
        // #001.
        const QStringList copies =
            QDir(fromPath(s.folder)).entryList({QStringLiteral("Robot_#001-*.Fwt")});
        QCOMPARE(copies.size(), qsizetype(1));
        QVERIFY(read(s.folder + toPath(copies[0])).find("000020") != std::string::npos);
        QCOMPARE(s.ctx.settings.buildSavePolicy, 2);  // and the policy shown stays
        QVERIFY(!s.ctx.store.at(0).modified);
    }
}

void BuildWindowTest::missingBuildFolderOffersTheChooser() {
    Scene s;
    // A path file in a folder that does not exist, so the build must offer the chooser.
    s.ctx.settings.batchFile = s.folder + "gone/BuildPath.Bat";
    std::string offered;
    // Stands in for the file chooser: records the path it is offered and answers with the real
    // path file.
    s.window()->askBatchFile = [&](const std::string& initial) {
        offered = initial;
        return s.buildFolder + "BuildPath_cltm4c1233.Bat";
    };
    bool stillOpen = false;
    s.build({}, [&](BuildWindow* w) { stillOpen = w->isVisible(); });
    QVERIFY(stillOpen);
    QCOMPARE(s.ui.boxes.size(), size_t(1));
    QCOMPARE(s.ui.boxes[0].text, s.ctx.msg(57));
    QCOMPARE(s.ui.boxes[0].caption, s.ctx.msg(43));
    // The chooser is offered the default path under the program's Build/ARM/Build_V2.0.0 folder,
    // not the missing one.
    QCOMPARE(offered, s.folder + "Build/ARM/Build_V2.0.0/BuildPath_cltm4c1233.Bat");
    QCOMPARE(s.ctx.settings.batchFile, s.buildFolder + "BuildPath_cltm4c1233.Bat");
    QCOMPARE(s.main->action(QStringLiteral("mmBuildPathName"))->text(),
             QString::fromStdString(s.buildFolder));
    QVERIFY(s.main->action(QStringLiteral("mmBuildPathName"))->isEnabled());
}

void BuildWindowTest::processThatCannotStart() {
    testing::FakeLauncher launcher;
    // The fake launcher reports a failed start: the process box comes first, then the failure
    // message 59.
    launcher.failStart = true;
    Scene s(&launcher);
    s.batch("");
    s.build({});
    QCOMPARE(s.ui.texts(), (std::vector<std::string>{"Prosess Error!", s.ctx.msg(59)}));
    QVERIFY(s.handedOver.empty());
}

void BuildWindowTest::hangingKitEndsWhenTheWindowCloses() {
    Scene s;
    const std::string pidFile = s.buildFolder + "kit.pid";
    // The kit starts a background sleep, writes that child's pid then its own, and renames the
    // file so kit.pid appears only with both lines present; then it sleeps itself.
    s.batch("sleep 300 &\necho $! > kit.tmp\necho $$ >> kit.tmp\nmv kit.tmp kit.pid\nsleep 300\n");
    int progress = 0;
    bool closed = false;
    int ticks = 0;
    // Ticks only while the event loop runs, so a positive count shows the build did not block it.
    QTimer ticker;  // the event loop keeps running during the build
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(5);
    s.ui.onDispatch = [&] {
        progress = std::max(progress, s.window()->progressBar()->value());
        // Closes once, only after the progress bar has moved and both pids are on disk, so the
        // close hits a running kit and its child.
        if (!closed && progress >= 5 && QFile::exists(QString::fromStdString(pidFile))) {
            closed = true;
            s.window()->close();  // the title bar's close
        }
    };
    s.build({});
    QVERIFY(closed);
    QVERIFY(!s.window()->isVisible());
    QVERIFY(progress >= 5);
    QVERIFY(ticks > 0);
    QCOMPARE(s.ui.texts(), std::vector<std::string>{s.ctx.msg(59)});
    QVERIFY(s.handedOver.empty());
    const std::string pids = read(pidFile);
    const auto nl = pids.find('\n');
    QVERIFY(nl != std::string::npos);
    // Closing the window must end both the kit and the process it started, not only the kit.
    QVERIFY(processEnds(std::stoi(pids.substr(0, nl))));   // what the kit started
    QVERIFY(processEnds(std::stoi(pids.substr(nl + 1))));  // the kit itself
}

void BuildWindowTest::neverEndingKitStoppedByEscape() {
    testing::FakeLauncher launcher;
    // 1 << 30 is 1073741824 slices, so the fake kit never ends by itself within the test.
    launcher.slices = 1 << 30;
    Scene s(&launcher);
    s.batch("");
    int dispatches = 0;
    s.ui.onDispatch = [&] {
        // Escape on the 50th pump, well into the run, stops the kit; the launcher then records
        // that it was killed.
        if (++dispatches == 50) QTest::keyClick(s.window(), Qt::Key_Escape);
    };
    bool buttonsDuring = true;
    s.build([&](BuildWindow* w) {
        // Queued from inside the OK click's run, this fires during the build and sees whether
        // either button can be pressed.
        QTimer::singleShot(0, w, [&, w] {
            buttonsDuring = w->okButton()->isEnabled() || w->cancelButton()->isEnabled();
        });
    });
    QVERIFY(launcher.killed);
    QVERIFY(!buttonsDuring);
    QVERIFY(!s.window()->isVisible());
    QCOMPARE(s.ui.texts(), std::vector<std::string>{s.ctx.msg(59)});
}

void BuildWindowTest::printedPageWhereTheNumbersSay() {
    Scene s;
    model::Program& p = s.ctx.store.at(0);
    model::appendRow(p, model::Else, model::Else);
    p.items[1].indent = 2;
    for (int dpi : {96, 300}) {
        // 8.27 by 11.69 inches: at 96 dpi 793 by 1122 pixels, at 300 dpi 2481 by 3507.
        QImage page(dpi * 827 / 100, dpi * 1169 / 100, QImage::Format_RGB32);  // A4
        // 96 / 0.0254 is about 3779.5, rounded to 3780 dots per meter, so fonts measured on the
        // page match the dpi.
        page.setDotsPerMeterX(qRound(dpi / 0.0254));
        page.setDotsPerMeterY(qRound(dpi / 0.0254));
        page.fill(Qt::white);
        PrintSource source;
        source.slot = 0;
        const editor::PrintJob job =
            layoutListing(s.ctx, source, page, printHeading(s.ctx, source));
        // The frame's line thickness is dpi / 150 with at least 1: 1 at 96 dpi, 2 at 300 dpi.
        QCOMPARE(job.frame.t, dpi / 150 < 1 ? 1 : dpi / 150);
        QPainter painter(&page);
        paintPage(painter, job, 0);
        painter.end();
        if (!qEnvironmentVariableIsEmpty("FLOWTILE_SHOTS"))
            page.save(qEnvironmentVariable("FLOWTILE_SHOTS") +
                      QStringLiteral("/print_page_%1.png").arg(dpi));
        const editor::PageFrame& f = job.frame;
        // True when any pixel in the inclusive rectangle is darker than mid gray.
        auto dark = [&](const QRect& area) {
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    if (qGray(page.pixel(x, y)) < 128) return true;
            return false;
        };
        // The line height of the print font measured on the page itself, so rectangles scale with
        // the dpi.
        const int ch = QFontMetrics(QFont(printFont(), &page), &page).height();
        // Header text at (x0, y0 - 2 ch), nothing above it.
        QVERIFY(dark(QRect(f.x0, f.headerY, ch * 4, ch)));
        // Ends 3 pixels above the header row, leaving room for anti-aliased edges.
        QVERIFY(!dark(QRect(f.x0, f.headerY - ch, ch * 4, ch - 2)));
        // The row box: its outline on the numbers, white inside the frame.
        QCOMPARE(job.pages[0].rows.size(), size_t(2));
        const editor::PrintedRow& r = job.pages[0].rows[0];
        const int midY = (r.box.top + r.box.bottom) / 2;
        // The outline is t pixels thick: dark at left and left + t - 1, light at left + t + 1
        // inside and 2 pixels outside.
        QVERIFY(qGray(page.pixel(r.box.left, midY)) < 128);
        QVERIFY(qGray(page.pixel(r.box.left + f.t - 1, midY)) < 128);
        QVERIFY(qGray(page.pixel(r.box.left + f.t + 1, midY)) > 128);
        QVERIFY(qGray(page.pixel(r.box.left - 2, midY)) > 128);
        QVERIFY(qGray(page.pixel(r.box.right - 1, midY)) < 128);
        QVERIFY(qGray(page.pixel((r.box.left + r.box.right) / 2, r.box.top)) < 128);
        QVERIFY(r.hasCaption);
        QVERIFY(qGray(page.pixel(r.captionBox.right - 1, midY)) < 128);
        // The Else row at depth 2 has no caption box.
        const editor::PrintedRow& e = job.pages[0].rows[1];
        QVERIFY(!e.hasCaption);
        // Starting 4 line widths right of the Else box and kept 2 pixels from its top and bottom,
        // the strip must stay white.
        QVERIFY(
            !dark(QRect(e.box.right + 4 * f.t, e.box.top + 2, 20, e.box.bottom - e.box.top - 4)));
        // The footer "Page:1" ends 10 pixels before x1 at y1 + ch.
        QVERIFY(dark(QRect(f.rightEnd - ch * 2, f.footerY, ch * 2, ch)));
        // Nothing is printed in the 8 pixels right of the footer's end.
        QVERIFY(!dark(QRect(f.rightEnd + 1, f.footerY, 8, ch)));
    }
}

// Creates the application and runs the private slots in declaration order.
QTEST_MAIN(BuildWindowTest)
#include "build_window_test.moc"
