// The communication settings window: captions, the hidden line settings,
// the trial open with its restore, the port list over a fake computer with
// the port the settings name missing, a search that finds nothing, and the
// port search finding the virtual board as a new user would use it. With
// FLOWTILE_SHOTS set to a folder the window is saved there as PNG in
// both languages.
#include "ui/serial/com_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "../integration/vboard_process.h"
#include "core/context/app_context.h"
#include "core/serial/texts.h"
#include "core/support/codepage.h"
#include "link_setup.h"
#include "serial/fake_devices.h"
#include "ui/common/qt_text.h"
#include "ui/serial/link_host.h"

using namespace flowtile;

namespace {

QString suffix(int language) { return language == 1 ? "_en" : "_ja"; }

// Boxes recorded and answered as RecordingUi does, with a look at the window
// while each box would be up.
struct WatchingUi : serial::testing::RecordingUi {
    std::function<void(const std::string&)> onBox;
    context::Answer ask(const std::string& text, const std::string& caption, context::Icon icon,
                        context::Buttons buttons) override {
        if (onBox) onBox(text);
        return RecordingUi::ask(text, caption, icon, buttons);
    }
};

}  // namespace

class ComWindowTest : public QObject {
    Q_OBJECT

    // Boxes answered Yes (the search's questions).
    struct Setup : ui::test::LinkSetup {
        Setup() : LinkSetup(1, context::Answer::Yes) {}
    };

private slots:
    void captionsAndHiddenLineSettings() {
        Setup s;
        ui::ComSettingsWindow dialog(s.ctx, s.host->link());
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QString("COMPORT SETUP"));
        // The field's label and, beside the field, a real button saying what it does.
        QCOMPARE(dialog.findChild<QLabel*>("lblPort")->text(), QString("COM Port"));
        auto* port = dialog.findChild<QPushButton*>("btnPort");
        QVERIFY(port);
        QVERIFY(!port->isFlat());
        QCOMPARE(port->text(), QString("Search Ports..."));
        QCOMPARE(port->toolTip(), QString("Comport Search"));
        QCOMPARE(dialog.findChild<QGroupBox*>("pnlRecv")->title(), QString("Recv. Condition"));
        auto* bps = dialog.findChild<QComboBox*>("cmbBps");
        QCOMPARE(bps->currentText(), QString("115200"));
        QVERIFY(!bps->isEnabled());
        QVERIFY(!dialog.findChild<QLineEdit*>("edtRecvTout")->isEnabled());
        QVERIFY(dialog.findChild<QCheckBox*>("ckRTS")->isEnabled());
        bool revealed = false;
        dialog.revealLanguageEditor = [&] { revealed = true; };
        QTest::mouseDClick(&dialog, Qt::LeftButton);
        QVERIFY(bps->isEnabled());
        QVERIFY(revealed);

        s.ctx.settings.language = 0;
        dialog.onShow();
        QCOMPARE(dialog.findChild<QPushButton*>("btnOk")->text(), QString::fromUtf8("設定"));
        QCOMPARE(port->text(), QString::fromUtf8("ﾎﾟｰﾄ検索..."));
        QCOMPARE(dialog.findChild<QLabel*>("lblPort")->text(), QString::fromUtf8("接続ﾎﾟｰﾄ"));
        QVERIFY(!bps->isEnabled());
    }

    void failedTrialOpenRestoresTheSettings() {
        Setup s;
        s.ctx.settings.portName = "/dev/flowtile-old";
        s.host->link().comSetupActive = true;
        s.host->link().detectPorts = [] { return std::vector<serial::SerialDevice>{}; };
        ui::ComSettingsWindow dialog(s.ctx, s.host->link());
        dialog.show();
        dialog.findChild<QComboBox*>("cmbPort")->setEditText("/dev/flowtile-no-such-port");
        dialog.findChild<QPushButton*>("btnOk")->click();
        QVERIFY(dialog.isVisible());
        QCOMPARE(s.ctx.settings.portName, std::string("/dev/flowtile-old"));
        QCOMPARE(dialog.findChild<QComboBox*>("cmbPort")->currentText(),
                 QString("/dev/flowtile-old"));
        QCOMPARE(s.ui.boxes.size(), size_t(1));
        QCOMPARE(s.ui.boxes[0].text,
                 std::string("Can't connect to /dev/flowtile-no-such-port. Please select another "
                             "port.\n(No such file or directory)\nNo serial port was found: "
                             "connect the robot's USB cable, or type the virtual board's "
                             "terminal (/dev/pts/N)."));
    }

    // The Linux default COM1 names no port here: the line below the field
    // says so and offers the detected ports, which the list holds with their
    // descriptions; picking one puts its stable name into the field.
    void missingPortOffersTheDetectedPorts() {
        serial::testing::FakeDeviceTree computer;
        const std::string ftdi =
            computer.dev("serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0");
        for (const int language : {1, 0}) {
            Setup s;
            s.ctx.settings.language = language;
            ui::ComSettingsWindow dialog(s.ctx, s.host->link());
            dialog.deviceRoots = computer.roots();
            dialog.show();
            auto* port = dialog.findChild<QComboBox*>("cmbPort");
            auto* info = dialog.findChild<QLabel*>("lblPortInfo");
            QCOMPARE(port->currentText(), QString("COM1"));  // the settings' name stays
            QVERIFY(info->isVisible());
            const QString offer = info->text();
            QVERIFY2(offer.startsWith(QString::fromStdString(
                         support::cp932ToUtf8(serial::portMissingText(language, "COM1")))),
                     qPrintable(offer));
            QVERIFY2(offer.contains(ui::fromPath(computer.dev("ttyUSB0")) +
                                    " (FTDI FT232R USB UART)\n    " + ui::fromPath(ftdi)),
                     qPrintable(offer));
            QVERIFY(offer.contains(ui::fromPath(computer.dev("ttyS0"))));
            QCOMPARE(port->count(), 6);
            QCOMPARE(port->itemText(0),
                     ui::fromPath(computer.dev("ttyUSB0")) + " (FTDI FT232R USB UART)");
            QCOMPARE(port->itemData(0).toString(), ui::fromPath(ftdi));
            QCOMPARE(port->itemText(1), ui::fromPath(computer.dev("ttyUSB1")) + " (USB 1a86:7523)");
            QCOMPARE(port->itemData(1).toString(), ui::fromPath(computer.dev("ttyUSB1")));
            ui::test::shoot(&dialog, "com_missing_port" + suffix(language));

            ui::test::pick(port, 0);
            QCOMPARE(port->currentText(), ui::fromPath(ftdi));
            QCOMPARE(info->text(),
                     ui::fromPath(computer.dev("ttyUSB0")) + " (FTDI FT232R USB UART)");
            ui::test::shoot(&dialog, "com_port_picked" + suffix(language));
            // A typed terminal is named as such; a name left empty needs no line.
            port->setEditText(ui::fromPath(computer.dev("pts/3")));
            QCOMPARE(info->text(), ui::fromPath(computer.dev("pts/3")) +
                                       (language == 1 ? QString(" (pseudo-terminal)")
                                                      : QString::fromUtf8(" (疑似端末)")));
            port->setEditText("");
            QVERIFY(info->isHidden());
        }
    }

    // A search that finds no board leaves the field as the user left it and
    // the settings as they were; the bar is full when the report shows.
    void failedSearchLeavesTheFieldAsItWas() {
        serial::testing::FakeDeviceTree computer;
        for (const int language : {1, 0}) {
            Setup s;
            WatchingUi ui;
            s.ctx.ui = &ui;
            s.ctx.settings.language = language;
            s.ctx.settings.portName = "COM1";
            ui::ComSettingsWindow dialog(s.ctx, s.host->link());
            dialog.deviceRoots = computer.roots();
            dialog.show();
            auto* port = dialog.findChild<QComboBox*>("cmbPort");
            auto* bar = dialog.findChild<QProgressBar*>("prgBar");
            port->setEditText(ui::fromPath(computer.dev("ttyUSB9")));
            int shownAtReport = -1;
            ui.onBox = [&](const std::string& text) {
                if (text != serial::searchNotFoundText(language)) return;
                shownAtReport = bar->value() == bar->maximum() && bar->isVisible() ? 100 : 0;
                ui::test::shoot(&dialog, "com_search_done" + suffix(language));
            };
            dialog.findChild<QPushButton*>("btnPort")->click();
            QCOMPARE(shownAtReport, 100);
            QCOMPARE(ui.boxes.back().text, serial::searchNotFoundText(language));
            QCOMPARE(port->currentText(), ui::fromPath(computer.dev("ttyUSB9")));
            QCOMPARE(s.ctx.settings.portName, std::string("COM1"));
            QCOMPARE(port->count(), 6);  // the list keeps every device
        }
    }

    // A new user: start the virtual board, open the settings, search, OK.
    void searchFindsTheVirtualBoardAndOkOpensIt() {
        VboardProcess board({"--board", "Vantor"});
        QVERIFY(board.started());
        Setup s;
        s.ctx.settings.portName = "/dev/flowtile-old";
        bool ok = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<ui::ComSettingsWindow*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->findChild<QComboBox*>("cmbPort")->setEditText(ui::fromPath(board.path()));
            dialog->findChild<QPushButton*>("btnPort")->click();  // the search
            QCOMPARE(dialog->findChild<QComboBox*>("cmbPort")->currentText(),
                     ui::fromPath(board.path()));
            dialog->findChild<QPushButton*>("btnOk")->click();
        });
        ok = ui::runComSettings(s.ctx, s.host->link(), nullptr);
        QVERIFY(ok);
        QVERIFY(s.ui.boxes.size() >= 2);
        QCOMPARE(s.ui.boxes[0].caption, std::string("Comport Search"));
        QCOMPARE(s.ui.boxes.back().text, "A connection has been found on " + board.path());
        QCOMPARE(s.ctx.settings.portName, board.path());
        QCOMPARE(s.ctx.mainStatus0, board.path() + ":OK");
        QVERIFY(!s.host->link().opened());  // closed after the save and the pause
        QVERIFY(!s.host->link().comSetupActive);
        QFile ini(QString::fromStdString(s.ctx.settingsPath));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QVERIFY(ini.readAll().contains(QByteArray::fromStdString("PortName=" + board.path())));
    }
};

QTEST_MAIN(ComWindowTest)
#include "com_window_test.moc"
