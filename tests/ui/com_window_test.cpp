// The communication settings window: captions, the hidden line settings,
// the trial open with its restore, and the port search finding the virtual
// board as a new user would use it.
#include "ui/serial/com_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "../integration/vboard_process.h"
#include "core/context/app_context.h"
#include "link_setup.h"
#include "ui/common/qt_text.h"
#include "ui/serial/link_host.h"

using namespace flowtile;

namespace {}  // namespace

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
        auto* port = dialog.findChild<QToolButton*>("btnPort");
        QCOMPARE(port->text(), QString("COM Port"));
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
        dialog.formShow();
        QCOMPARE(dialog.findChild<QPushButton*>("btnOk")->text(), QString::fromUtf8("設定"));
        QVERIFY(!bps->isEnabled());
    }

    void failedTrialOpenRestoresTheSettings() {
        Setup s;
        s.ctx.settings.portName = "/dev/flowtile-old";
        s.host->link().comSetupActive = true;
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
                             "port.\n(No such file or directory)"));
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
            dialog->findChild<QToolButton*>("btnPort")->click();  // the search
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
