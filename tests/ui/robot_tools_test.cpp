// The robot tool windows with live data from the virtual board, in both
// languages: the sensor monitor (its connectors by role, the log, the compass
// and camera windows it opens), the clock window, and the main window's
// commands that open them. With FLOWTILE_SHOTS set to a folder each
// window is saved as a picture.
#include "ui/tools/robot_tools.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolButton>
#include <QtTest>
#include <functional>

#include "../integration/vboard_process.h"
#include "core/tools/tool_texts.h"
#include "link_setup.h"
#include "ui/common/qt_text.h"
#include "ui/serial/link_host.h"
#include "ui/tools/clock_window.h"
#include "ui/tools/compass_window.h"
#include "ui/tools/monitor_window.h"
#include "ui/tools/pixy_window.h"

using namespace flowtile;

namespace {

// Passes the window and picture name to the fixture's shoot helper; whether a file is written
// depends on FLOWTILE_SHOTS as described above.
void screenshot(QWidget* w, const QString& name) { ui::test::shoot(w, name); }

}  // namespace

// The scenarios are plain private methods taking a language, and the slots at the end call each
// one once per language. QtTest only runs the functions listed under private slots.
class RobotToolsTest : public QObject {
    Q_OBJECT

    using Setup = ui::test::LinkSetup;

    // Language 1 maps to "_en" and every other value to "_ja".
    static QString suffix(int language) { return language == 1 ? "_en" : "_ja"; }

    void armMonitor(int language) {
        Setup s(language);
        // A separate virtual-board process that streams sensor data and compass and camera lines
        // at the given intervals. Its path then becomes the port name the link opens.
        VboardProcess board({"--board", "Vantor", "--roles", "01341111111111111120", "--stream-ms",
                             "60", "--compass-ms", "100", "--pixy-ms", "100"});
        QVERIFY(board.started());
        s.ctx.settings.portName = board.path();
        s.ctx.io.setBoard(true);
        // Turning on useDir and usePixy is what gives the monitor its compass and camera buttons
        // used below.
        s.ctx.io.useDir = true;
        s.ctx.io.usePixy = true;
        s.ctx.io.name[0] = "Lamp";
        // Connector names are stored by index, so name[1] is the one the CN2 field shows.
        s.ctx.io.name[1] = "Light";
        s.ctx.io.hasOutput = false;  // output buttons without a picture say "OUT"
        // The link must be open before the monitor is built on it; every scenario closes it with
        // comOpen's counterpart comClose at its end.
        QVERIFY(s.link().comOpen(true));

        ui::SensorMonitorWindow w(s.ctx, s.link(), tools::Board::Arm);
        QCOMPARE(w.objectName(), QString("frmMoniA"));
        auto& m = w.model();
        // onActivate is called by hand before show, as the window's owner would call it.
        m.onActivate();
        w.resize(980, 10);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QString("Sensor Monitor"));
        QCOMPARE(ui::test::child<QPushButton>(w, "btnMoniStart")->text(),
                 ui::fromCp(s.ctx.msg(146)));
        // The log panel stays hidden until the title is double-clicked.
        QVERIFY(!ui::test::child<QWidget>(w, "pnlLog")->isVisible());

        QTest::mouseClick(ui::test::child<QPushButton>(w, "btnMoniStart"), Qt::LeftButton);
        // Waits up to 20 s until monitoring is on, role[0] holds 0 as read from the board,
        // connector 3 has a value and LED 0 is on. Only then do the role-based titles and buttons
        // below reflect the board.
        QTRY_VERIFY_WITH_TIMEOUT(
            m.monitoring && s.ctx.io.role[0] == 0 && !m.connectors[2].value.empty() && m.ledOn[0],
            20000);
        QCOMPARE(ui::test::child<QGroupBox>(w, "pnlCN01")->title(), QString("CN1 Output"));
        QVERIFY(ui::test::child<QToolButton>(w, "btnCN01")->isVisible());
        // While the board streams the title says so and the button says it stops.
        auto* start = ui::test::child<QPushButton>(w, "btnMoniStart");
        QCOMPARE(ui::test::child<QLabel>(w, "lblTop")->text(),
                 ui::fromCp(tools::monitoringText(language)));
        QCOMPARE(start->text(), ui::fromCp(tools::stopMonitorCaption(language)));
        // Output connectors without a picture still name their button.
        for (const char* out : {"btnCN01", "btnCN20"}) {
            auto* b = ui::test::child<QToolButton>(w, out);
            QVERIFY2(b->isVisible() && b->icon().isNull() && b->text() == "OUT", out);
        }
        // An output connector gets no progress bar; CN3 shows its value with a cm unit.
        QVERIFY(!ui::test::child<QProgressBar>(w, "prgBarCN01")->isVisible());
        QVERIFY(ui::test::child<QLabel>(w, "pnlCN03Percent")->text().endsWith("cm"));
        QCOMPARE(ui::test::child<QLineEdit>(w, "edtCN02")->text(), QString("Light"));
        QVERIFY(ui::test::child<QWidget>(w, "btnGrn2")->isVisible());
        QVERIFY(!ui::test::child<QWidget>(w, "pnlRed2")->isVisible());
        QVERIFY(!ui::test::child<QWidget>(w, "tBarCN7")->isVisible());

        // The output button switches CN1; the value panel follows the board.
        QTest::mouseClick(ui::test::child<QToolButton>(w, "btnCN01"), Qt::LeftButton);
        // The HIGH text has to come back from the board's stream, so the check polls for up to 10
        // s.
        QTRY_COMPARE_WITH_TIMEOUT(ui::test::child<QLabel>(w, "pnlCN01Percent")->text(),
                                  QString("HIGH"), 10000);
        screenshot(&w, "monitor_arm" + suffix(language));

        // The title panel's double-click shows the log with what the board sent.
        QTest::mouseDClick(ui::test::child<QWidget>(w, "lblTop"), Qt::LeftButton);
        QVERIFY(ui::test::child<QWidget>(w, "pnlLog")->isVisible());
        auto* memo = ui::test::child<QPlainTextEdit>(w, "memoMonitor");
        // The log fills from the board's stream, so lines naming CN1 show up after a short wait.
        QTRY_VERIFY(memo->toPlainText().contains("CN1="));
        // It opens at the start of its lines, and grows in batches.
        QCOMPARE(memo->horizontalScrollBar()->value(), 0);
        // A second, larger count shows the log keeps adding lines, and the bound shows it keeps at
        // most kMonitorLogShownLines of them.
        const int before = memo->blockCount();
        QTRY_VERIFY(memo->blockCount() > before);
        QVERIFY(memo->blockCount() <= ui::kMonitorLogShownLines);
        screenshot(&w, "monitor_arm_log" + suffix(language));

        // The compass and camera windows, with the board's lines.
        ui::test::whenModal<ui::CompassWindow>(
            [](ui::CompassWindow* c) { return c->model().needleMoved; },
            [&](ui::CompassWindow* c) {
                QTest::qWait(300);
                screenshot(c, "compass" + suffix(language));
                QTest::mouseClick(ui::test::child<QPushButton>(c, "btnClose"), Qt::LeftButton);
            });
        QTest::mouseClick(ui::test::child<QPushButton>(w, "btnDir"), Qt::LeftButton);
        ui::test::whenModal<ui::PixyWindow>(
            [](ui::PixyWindow* p) { return !p->model().rectangles().empty(); },
            [&](ui::PixyWindow* p) {
                QCOMPARE(p->windowTitle(), QString("Pixy Monitor"));
                screenshot(p, "pixy" + suffix(language));
                QTest::mouseClick(ui::test::child<QPushButton>(p, "btnClose"), Qt::LeftButton);
            });
        QTest::mouseClick(ui::test::child<QPushButton>(w, "btnPixy"), Qt::LeftButton);
        // Monitoring survives both modal windows and is still running when they close.
        QVERIFY(m.monitoring);
        // Back from them the board still streams, and the button still stops it.
        QCOMPARE(start->text(), ui::fromCp(tools::stopMonitorCaption(language)));
        // A second click stops monitoring, and both the button and the title return to their idle
        // messages.
        QTest::mouseClick(start, Qt::LeftButton);
        QCOMPARE(start->text(), ui::fromCp(s.ctx.msg(146)));
        QCOMPARE(ui::test::child<QLabel>(w, "lblTop")->text(), ui::fromCp(s.ctx.msg(145)));

        QTest::mouseClick(ui::test::child<QPushButton>(w, "btnClose"), Qt::LeftButton);
        QVERIFY(!w.isVisible());
        // Closing the window only hides it; onClose then moves the model to Closed. The empty
        // boxes list shows no message box came up during the whole run.
        m.onClose();
        QVERIFY(m.state == tools::WindowState::Closed);
        s.link().comClose();
        QVERIFY(s.ui.boxes.empty());
    }

    void picMonitor(int language) {
        Setup s(language);
        VboardProcess board({"--board", "KS5X", "--roles", "1123411100", "--stream-ms", "60"});
        QVERIFY(board.started());
        s.ctx.settings.portName = board.path();
        // false selects the PIC board. Its window is built without CN11, so findChild returns null
        // for that panel.
        s.ctx.io.setBoard(false);
        QVERIFY(s.link().comOpen(true));
        ui::SensorMonitorWindow w(s.ctx, s.link(), tools::Board::Pic);
        QCOMPARE(w.objectName(), QString("frmMoni"));
        w.model().onActivate();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.findChild<QWidget*>("pnlCN11") == nullptr);
        QTest::mouseClick(ui::test::child<QPushButton>(w, "btnMoniStart"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(
            w.model().monitoring && s.ctx.io.role[2] == 2 && !w.model().connectors[0].raw.empty(),
            20000);
        // After streaming, CN3 reports role 2 and the group title shows it as a two-wire input.
        // The compass button stays disabled here because useDir was never set.
        QCOMPARE(ui::test::child<QGroupBox>(w, "pnlCN03")->title(), QString("CN3 Input  2-Wire"));
        QVERIFY(!ui::test::child<QWidget>(w, "btnGrn2")->isVisible());
        QVERIFY(ui::test::child<QWidget>(w, "tBarCN8")->isVisible() == false);
        QVERIFY(!ui::test::child<QPushButton>(w, "btnDir")->isEnabled());
        screenshot(&w, "monitor_pic" + suffix(language));
        w.close();
        w.model().onClose();
        s.link().comClose();
    }

    // A board with ten connectors on the ARM monitor, after a session with
    // twenty: the window shows only the ten it has.
    void tenConnectorBoardOnTheArmMonitor() {
        Setup s(1);
        VboardProcess board({"--board", "Nimbus", "--connectors", "10", "--roles", "1111111111",
                             "--stream-ms", "60"});
        QVERIFY(board.started());
        s.ctx.settings.portName = board.path();
        s.ctx.io.setBoard(true);
        // Leaves the roles as a twenty-connector board would have left them, with CN15 as an
        // output, before this ten-connector board connects.
        s.ctx.io.role.fill(model::RoleInput);
        s.ctx.io.role[14] = model::RoleOutput;  // from the board before
        QVERIFY(s.link().comOpen(true));
        ui::SensorMonitorWindow w(s.ctx, s.link(), tools::Board::Arm);
        w.model().onActivate();
        w.resize(980, 10);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Before monitoring starts, the window still builds CN15 from the old roles.
        QCOMPARE(ui::test::child<QGroupBox>(w, "pnlCN15")->title(), QString("CN15 Output"));
        QTest::mouseClick(ui::test::child<QPushButton>(w, "btnMoniStart"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(w.model().monitoring && !w.model().connectors[9].raw.empty(),
                                 20000);
        // Once the board has streamed all ten connectors, groups 11 to 20 are hidden and group 10
        // stays visible with its binary panel filled.
        QTRY_VERIFY(!ui::test::child<QGroupBox>(w, "pnlCN11")->isVisible());
        for (int n = 11; n <= 20; ++n) {
            const QString name = QString("pnlCN%1").arg(n);
            QVERIFY2(!w.findChild<QGroupBox*>(name)->isVisible(), qPrintable(name));
        }
        QVERIFY(ui::test::child<QGroupBox>(w, "pnlCN10")->isVisible());
        QTRY_VERIFY(!ui::test::child<QLabel>(w, "pnlCN10bin")->text().isEmpty());
        screenshot(&w, "monitor_arm_ten_connectors_en");
        w.close();
        w.model().onClose();
        s.link().comClose();
    }

    // The board goes away while the compass window is open: the compass and
    // the monitor close (nothing stays on screen as if live), the box says why.
    void unpluggedBoardClosesCompassAndMonitor(int language) {
        Setup s(language);
        // Held in a unique_ptr so the compass action can destroy the process, and so the port,
        // while the compass window is still modal.
        auto board = std::make_unique<VboardProcess>(std::vector<std::string>{
            "--board", "Vantor", "--stream-ms", "60", "--compass-ms", "60"});
        QVERIFY(board->started());
        s.ctx.settings.portName = board->path();
        s.ctx.io.setBoard(true);
        s.ctx.io.useDir = true;
        QVERIFY(s.link().comOpen(true));
        ui::SensorMonitorWindow w(s.ctx, s.link(), tools::Board::Arm);
        auto& m = w.model();
        m.onActivate();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::mouseClick(ui::test::child<QPushButton>(w, "btnMoniStart"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m.monitoring, 20000);
        bool compassShown = false;
        ui::test::whenModal<ui::CompassWindow>(
            [](ui::CompassWindow* c) { return c->model().needleMoved; },
            [&](ui::CompassWindow*) {
                compassShown = true;
                board.reset();  // the cable comes out
            });
        QTest::mouseClick(ui::test::child<QPushButton>(w, "btnDir"), Qt::LeftButton);
        // compassShown proves the action ran. The rest shows that losing the board closed the
        // compass and the monitor, raised exactly one message box, and set the status to COM:OFF.
        QVERIFY(compassShown);
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
        QVERIFY(!w.isVisible());
        QCOMPARE(m.state, tools::WindowState::Closed);
        QCOMPARE(s.ui.boxes.size(), std::size_t{1});
        QCOMPARE(s.ctx.mainStatus0, std::string("COM:OFF"));
        m.onClose();
        s.link().comClose();
    }

    void clock(int language) {
        Setup s(language);
        VboardProcess board({"--board", "Vantor"});
        QVERIFY(board.started());
        s.ctx.settings.portName = board.path();
        s.ctx.io.setBoard(true);
        QVERIFY(s.link().comOpen(true));
        ui::ClockWindow w(s.ctx, s.link());
        w.model().onActivate();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* year = ui::test::child<QLineEdit>(w, "edtYear");
        // On open the year field shows the current year, before anything has been read from the
        // board.
        QCOMPARE(year->text(), QString::number(QDate::currentDate().year()));
        QCOMPARE(ui::test::child<QPushButton>(w, "btnClose")->text(), ui::fromCp(s.ctx.msg(64)));
        auto* day = ui::test::child<QLineEdit>(w, "edtDay");
        day->clear();
        // Only the digit survives from "x1-", so the day field drops letters and the dash.
        QTest::keyClicks(day, "x1-");
        QCOMPARE(day->text(), QString("1"));
        // The board's clock, read into the fields.
        for (QLineEdit* e : w.findChildren<QLineEdit*>()) e->clear();
        for (int f = 0; f < tools::kClockFields; ++f)
            w.model().fields[static_cast<std::size_t>(f)].clear();
        QTest::mouseClick(ui::test::child<QPushButton>(w, "btnTimeGet"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!year->text().isEmpty(), 10000);
        QCOMPARE(year->text().size(), 4);
        screenshot(&w, "clock" + suffix(language));
        w.close();
        w.model().onClose();
        s.link().comClose();
    }

private slots:
    void armMonitorEnglish() { armMonitor(1); }
    void armMonitorJapanese() { armMonitor(0); }
    void picMonitorEnglish() { picMonitor(1); }
    void picMonitorJapanese() { picMonitor(0); }
    void tenConnectors() { tenConnectorBoardOnTheArmMonitor(); }
    void unpluggedEnglish() { unpluggedBoardClosesCompassAndMonitor(1); }
    void unpluggedJapanese() { unpluggedBoardClosesCompassAndMonitor(0); }
    void clockEnglish() { clock(1); }
    void clockJapanese() { clock(0); }

    void commandsOpenNothingWithoutAPort() {
        Setup s(1);
        // A port path that does not exist: both commands return 0 and leave the link closed.
        s.ctx.settings.portName = "/dev/flowtile-no-such-port";
        QCOMPARE(ui::openSensorMonitor(s.ctx, s.link(), nullptr), 0);
        QCOMPARE(ui::openClockSetting(s.ctx, s.link(), nullptr), 0);
        QVERIFY(!s.link().opened());
    }

    void mainWindowCommandsAreEnabled() {
        // No board or port here, yet the menu commands and the toolbar button start out enabled.
        context::AppContext ctx;
        QTemporaryDir dir;
        ui::test::startContext(ctx, dir);
        ui::MainWindow w(ctx);
        QVERIFY(w.action("mmMonitor")->isEnabled());
        QVERIFY(w.action("mmTimeSet")->isEnabled());
        QVERIFY(w.findChild<QToolButton*>("btnMonitor")->isEnabled());
    }
};

// QTEST_MAIN runs the private slots in order. The .moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(RobotToolsTest)
#include "robot_tools_test.moc"
