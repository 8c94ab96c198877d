// The download window as a user meets it, against the virtual board's ARM
// board running its program: the window shown after a build, Start, the
// progress, the completion box and the image in the board's flash; and
// Cancel pressed during the transfer. With FLOWTILE_SHOTS set to a
// folder the window is saved as a picture, ready and transferring, in both
// languages.
#include "ui/download/download_window.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>
#include <fstream>
#include <iterator>
#include <random>

#include "../integration/vboard_process.h"
#include "core/download/failure_texts.h"
#include "link_setup.h"
#include "ui/common/qt_text.h"
#include "ui/download/download_commands.h"

using namespace flowtile;

namespace {

std::string randomImage(std::size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(rng() & 0xFF);
    return bytes;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool sawBox(const serial::testing::RecordingUi& ui, const std::string& text) {
    for (const auto& box : ui.boxes)
        if (box.text == text) return true;
    return false;
}

}  // namespace

class DownloadWindowTest : public QObject {
    Q_OBJECT

    struct Setup : ui::test::LinkSetup {
        std::string image;
        Setup(int language, std::size_t imageSize) : LinkSetup(language) {
            ctx.io.boardArm = true;
            image = randomImage(imageSize, static_cast<unsigned>(imageSize));
            std::ofstream(path("Robot.bin"), std::ios::binary) << image;
        }
        std::string path(const char* name) const { return dir.path().toStdString() + "/" + name; }
    };

    static QString suffix(int language) { return language == 1 ? "_en" : "_ja"; }

    void downloadAfterBuild(int language) {
        Setup s(language, 6 * 1024);
        VboardProcess board({"--arm-app", "--baud", "115200", "--flash", s.path("flash.bin")});
        QVERIFY(board.started());
        s.ctx.settings.portName = board.path();

        bool sawProgress = false;
        ui::test::whenModal<ui::DownloadWindow>(
            [](ui::DownloadWindow*) { return true; },
            [&](ui::DownloadWindow* w) {
                ui::test::shoot(w, "download_ready" + suffix(language));
                auto* start = w->findChild<QPushButton*>("btnOk");
                QVERIFY(start && start->isEnabled());
                // While the transfer runs the window keeps drawing: the bar
                // moves and the buttons are off.
                ui::test::whenModal<ui::DownloadWindow>(
                    [](ui::DownloadWindow* t) {
                        auto* bar = t->findChild<QProgressBar*>("prgBar");
                        return bar && bar->isVisible() && bar->value() > bar->maximum() / 3;
                    },
                    [&](ui::DownloadWindow* t) {
                        sawProgress = !t->findChild<QPushButton*>("btnOk")->isEnabled();
                        ui::test::shoot(t, "download_transfer" + suffix(language));
                    });
                start->click();
            });
        // Behind the "completed" box the window says it finished and what
        // its counter meant, not "do not switch the robot off".
        QString finishedPrompt, finishedStatus;
        s.ui.onAsk = [&](const serial::testing::Box& box) {
            if (box.text != s.ctx.msg(73)) return;
            auto* w = qobject_cast<ui::DownloadWindow*>(QApplication::activeModalWidget());
            if (!w) return;
            finishedPrompt = w->findChild<QLabel*>("lblMsg2")->text();
            const auto labels = w->findChild<QStatusBar*>("sBar")->findChildren<QLabel*>();
            for (QLabel* l : labels) finishedStatus += l->text() + "|";
            ui::test::shoot(w, "download_finished" + suffix(language));
        };
        const int result =
            ui::runDownloadAfterBuild(s.ctx, s.host->link(), nullptr, s.path("Robot.bin"), false);
        QCOMPARE(result, 1);
        QVERIFY(sawProgress);
        QCOMPARE(finishedPrompt, ui::fromCp(s.ctx.msg(70)));
        QVERIFY2(finishedStatus.contains(ui::fromCp(download::downloadFinishedStatus(language))),
                 qPrintable(finishedStatus));
        QVERIFY2(finishedStatus.contains("(0x1C00)"), qPrintable(finishedStatus));
        QVERIFY(sawBox(s.ui, s.ctx.msg(73)));
        QVERIFY(!s.host->link().opened());
        QVERIFY(readFile(s.path("flash.bin")).substr(0x2800, s.image.size()) == s.image);
    }

    // A board whose flash write fails: the window ends with the failure box
    // naming the address and the robot's status, in the window's language,
    // and the red "stopped" prompt.
    void flashWriteFails(int language) {
        Setup s(language, 2 * 1024);
        VboardProcess board({"--arm-loader", "--baud", "115200", "--turnaround-ms", "1",
                             "--split-replies", "--flash-fail", "2", "--flash",
                             s.path("flash.bin")});
        QVERIFY(board.started());
        s.ctx.settings.portName = board.path();
        QString message;
        ui::test::whenModal<ui::DownloadWindow>(
            [](ui::DownloadWindow*) { return true; },
            [&](ui::DownloadWindow* w) {
                ui::test::whenModal<ui::DownloadWindow>(
                    [&](ui::DownloadWindow* u) {
                        return !s.ui.boxes.empty() &&
                               !u->findChild<QProgressBar*>("prgBar")->isVisible();
                    },
                    [&](ui::DownloadWindow* u) {
                        message = u->findChild<QLabel*>("lblMsg2")->text();
                        ui::test::shoot(u, "download_failed" + suffix(language));
                        u->findChild<QPushButton*>("btnCancel")->click();
                    });
                w->findChild<QPushButton*>("btnOk")->click();
            });
        const int result =
            ui::runDownloadAfterBuild(s.ctx, s.host->link(), nullptr, s.path("Robot.bin"), false);
        QCOMPARE(result, 2);
        const std::string cause = download::downloadCauseText(
            language, download::DownloadCause::FlashWriteFailed, "0x000028F0");
        QVERIFY2(sawBox(s.ui, cause),
                 s.ui.boxes.empty() ? "no box" : s.ui.boxes.back().text.c_str());
        QCOMPARE(message, ui::fromCp(s.ctx.msg(71)));
        QVERIFY(readFile(s.path("flash.bin")).substr(0x2800, s.image.size()) != s.image);
    }

private slots:
    void flashWriteFailsInEnglish() { flashWriteFails(1); }
    void flashWriteFailsInJapanese() { flashWriteFails(0); }
    void downloadAfterBuildInEnglish() { downloadAfterBuild(1); }
    void downloadAfterBuildInJapanese() { downloadAfterBuild(0); }

    // Cancel during the transfer: the transfer stops at the next packet, the
    // box says it was cancelled, and the window stays for another try.
    void cancelDuringTheTransfer() {
        Setup s(1, 32 * 1024);
        VboardProcess board({"--arm-app", "--baud", "115200", "--turnaround-ms", "16", "--flash",
                             s.path("flash.bin")});
        QVERIFY(board.started());
        s.ctx.settings.portName = board.path();

        QString message;
        ui::test::whenModal<ui::DownloadWindow>(
            [](ui::DownloadWindow*) { return true; },
            [&](ui::DownloadWindow* w) {
                ui::test::whenModal<ui::DownloadWindow>(
                    [](ui::DownloadWindow* t) {
                        auto* bar = t->findChild<QProgressBar*>("prgBar");
                        return bar && bar->isVisible() && bar->value() > 0;
                    },
                    [&](ui::DownloadWindow* t) {
                        t->findChild<QPushButton*>("btnCancel")->click();
                        // Once the transfer has given up, close the window.
                        ui::test::whenModal<ui::DownloadWindow>(
                            [&](ui::DownloadWindow* u) {
                                return !u->findChild<QProgressBar*>("prgBar")->isVisible();
                            },
                            [&](ui::DownloadWindow* u) {
                                message = u->findChild<QLabel*>("lblMsg2")->text();
                                u->findChild<QPushButton*>("btnCancel")->click();
                            });
                    });
                w->findChild<QPushButton*>("btnOk")->click();
            });
        const int result =
            ui::runDownloadAfterBuild(s.ctx, s.host->link(), nullptr, s.path("Robot.bin"), false);
        QCOMPARE(result, 2);
        QVERIFY(sawBox(s.ui, s.ctx.msg(74)));
        QCOMPARE(message, ui::fromCp(s.ctx.msg(71)));
        QVERIFY(!s.host->link().opened());
    }
};

QTEST_MAIN(DownloadWindowTest)
#include "download_window_test.moc"
