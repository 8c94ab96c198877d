// The ARM boot-loader download against a loader in the test process: the
// sequence of packets, log lines and progress, the start sequence from the
// application, NAKs, the status acknowledgement, cancel, silence, refusals.
#include "core/download/arm_transfer.h"

#include <gtest/gtest.h>

#include "download_fixture.h"

namespace flowtile::download {
namespace {

using testing::FakeArmLoader;
using testing::patternImage;

// Every byte written to the port goes to the fake loader, and the loader's answer is returned as
// what the port reads. TestBody is overridden empty so the fixture can also be built as a plain
// object, as the ArmCancel test does.
struct ArmFixture : testing::DownloadFixture {
    void TestBody() override {}
    FakeArmLoader loader;
    ArmFixture() {
        attach([this](const std::string& bytes) { return loader.onBytes(bytes); });
    }
    // Copies size bytes of the fake flash starting at kArmAppStart, where the image is written.
    std::string flashAt(std::size_t size) const {
        return std::string(loader.flash.begin() + kArmAppStart,
                           loader.flash.begin() + kArmAppStart + static_cast<long>(size));
    }
    // Where the flash first differs from the image (-1: it holds the image).
    long flashDiffers(const std::string& image) const {
        const std::string flash = flashAt(image.size());
        for (std::size_t i = 0; i < image.size(); ++i)
            if (flash[i] != image[i]) return static_cast<long>(i);
        return -1;
    }
};

// A 1500-byte image is sent in two passes. The first sends all 1500 bytes as six 240-byte packets
// plus one of 60. The second rewrites the first kilobyte as four 240-byte packets plus one of 64.
// Each packet is preceded by a status exchange, and the reset comes last.
TEST_F(ArmFixture, BoardInItsLoaderGetsBothPassesAndTheReset) {
    const std::string image = patternImage(1500);
    writeFile("User.bin", image);
    showAndStart();

    EXPECT_EQ(window.outcome, DownloadOutcome::Succeeded);
    EXPECT_EQ(flashDiffers(image), -1);
    // clang-format off
    const std::vector<std::string> expected = {
        "ping",   "ping",     "download 10240 1500",
        "status", "data 240", "status", "data 240", "status", "data 240", "status", "data 240",
        "status", "data 240", "status", "data 240", "status", "data 60",  "status",
        "download 10240 1024",
        "status", "data 240", "status", "data 240", "status", "data 240", "status", "data 240",
        "status", "data 64",  "status", "reset"};
    // clang-format on
    EXPECT_EQ(loader.events, expected);
    // syncLost would be set if the loader saw the packet exchange fall out of step.
    EXPECT_FALSE(loader.syncLost);

    const auto& log = logLines();
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[0], "DownLoad : Ping Send start!");
    EXPECT_EQ(log[1], "DownLoad : ACK Recv.");
    EXPECT_EQ(log[2], "DownLoad : Ping Send start!");
    EXPECT_EQ(log[3], "DownLoad : Ping Send comp.");
    // Remain counts down from 2524, which is 1500 + 1024: 240 per packet, then 60 to reach 1024,
    // then down through 64 to 0.
    std::vector<std::string> remains;
    for (const auto& l : log)
        if (l.rfind("DownLoad : Data Send.", 0) == 0) remains.push_back(l.substr(l.find("Remain")));
    const std::vector<std::string> expectedRemains = {
        "Remain : 2284)", "Remain : 2044)", "Remain : 1804)", "Remain : 1564)",
        "Remain : 1324)", "Remain : 1084)", "Remain : 1024)", "Remain : 784)",
        "Remain : 544)",  "Remain : 304)",  "Remain : 64)",   "Remain : 0)"};
    EXPECT_EQ(remains, expectedRemains);
    EXPECT_TRUE(logHas("DownLoad : DL Start Send comp. (TotalSize : 1500)"));
    EXPECT_TRUE(logHas("DownLoad : Last 1024byte DL data send start!"));
    EXPECT_EQ(log.back(), "DownLoad : Reset Send.");
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].caption, "Information");
    EXPECT_EQ(ui.boxes[0].icon, context::Icon::Information);
    EXPECT_EQ(view.closedWith, 1);  // compact form closes with OK
    EXPECT_EQ(window.state, DownloadState::Idle);
}

TEST_F(ArmFixture, ThePacketsOnTheWire) {
    writeFile("User.bin", patternImage(1500));
    showAndStart();
    const std::string& w = port.written;
    // The download command for 1500 bytes at 0x2800.
    const std::string command("\x0b\x2a\x21\x00\x00\x28\x00\x00\x00\x05\xdc", 11);
    EXPECT_NE(w.find(command), std::string::npos);
    // The first data packet carries only erased bytes: the first kilobyte goes last.
    const std::string firstData = std::string("\xf3\x34\x24") + std::string(240, '\xff');
    EXPECT_NE(w.find(firstData), std::string::npos);
    // The last status is acknowledged before the reset packet.
    const std::string tail = std::string("\xcc\x03\x25\x25");
    EXPECT_EQ(w.substr(w.size() - 4), tail);
}

// The view records progressMax the first time the bar is visible with a position above zero.
// Worked: 1500 + 5584 = 7084, and 7084 / 46 = 154, so the maximum is 7084 + 154 * 3 = 7546. After
// the download the bar is hidden again.
TEST_F(ArmFixture, ProgressBarArithmetic) {
    writeFile("User.bin", patternImage(1500));
    long maxSeen = 0;
    struct View : testing::RecordingView {
        DownloadSession* w = nullptr;
        long* maxSeen = nullptr;
        void refresh() override {
            if (w->progressVisible && w->progressPosition > 0 && *maxSeen == 0)
                *maxSeen = w->progressMax;
        }
    } v;
    v.w = &window;
    v.maxSeen = &maxSeen;
    window.setView(&v);
    window.onShow();
    window.startClicked();
    window.autoStartTimer();
    EXPECT_EQ(maxSeen, (1500 + 5584) + ((1500 + 5584) / 46) * 3);
    EXPECT_FALSE(window.progressVisible);
}

// With the board running its application, the port is closed once and reopened for the loader,
// giving two opens. The start sequence's own log lines appear instead of the plain ping ACK.
TEST_F(ArmFixture, BoardInItsApplicationGoesThroughTheStartSequence) {
    loader.application = true;
    const std::string image = patternImage(3 * 1024);
    writeFile("User.bin", image);
    showAndStart();
    EXPECT_EQ(window.outcome, DownloadOutcome::Succeeded);
    EXPECT_EQ(flashDiffers(image), -1);
    EXPECT_EQ(port.closes, 1);  // closed and reopened once
    EXPECT_EQ(port.opened.size(), 2u);
    for (const char* line : {"DownLoad : Ping(0x55,0x55) Start!", "DownLoad : DL Start Send start!",
                             "DownLoad : Start!", "DownLoad : Ping Send comp."})
        EXPECT_TRUE(logHas(line)) << line;
    EXPECT_FALSE(logHas("DownLoad : ACK Recv."));
}

// A silent board gets three pings that each time out and one auto-baud ping that also times out.
// The download then ends with an error box, a disabled Start button and a red second message, and
// the view is closed with 0.
TEST_F(ArmFixture, SilentBoardEndsWithItsLogLinesAndTheFailureBox) {
    loader.silent = true;
    writeFile("User.bin", patternImage(2000));
    showAndStart();
    const std::vector<std::string> expected = {"DownLoad : Ping Send start!",
                                               "Ack Tout!",
                                               "Ack Tout!",
                                               "Ack Tout!",
                                               "DownLoad : Ping(0x55,0x55) Start!",
                                               "Ack Tout!",
                                               "DownLoad : Ping(0x55,0x55) Timeout"};
    EXPECT_EQ(logLines(), expected);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].caption, "Error");
    EXPECT_EQ(ui.boxes[0].icon, context::Icon::Error);
    EXPECT_EQ(window.outcome, DownloadOutcome::Failed);
    EXPECT_FALSE(window.startEnabled);
    EXPECT_EQ(window.msg2.colour, LabelColour::Red);
    EXPECT_EQ(view.closedWith, 0);
}

// Two faults of the loader protocol as first written: the status packet must
// be acknowledged before every packet (also RESET and a repeated
// GET_STATUS), and a NAKed packet must be sent again, not passed.
TEST_F(ArmFixture, RepeatedStatusQuestionIsAcknowledgedFirst) {
    // The loader answers status queries from this script in order. The 0x44 forces the status to
    // be asked again, and that repeated query must be acknowledged without losing sync.
    loader.statusScript = {0x40, 0x40, 0x44};  // the second data packet's first answer is 44
    const std::string image = patternImage(1200);
    writeFile("User.bin", image);
    showAndStart();
    EXPECT_FALSE(loader.syncLost);
    EXPECT_TRUE(logHas("COMMAND_STATUS status result[44]"));
    EXPECT_EQ(window.outcome, DownloadOutcome::Succeeded);
    EXPECT_EQ(flashDiffers(image), -1);
    EXPECT_EQ(loader.events.back(), "reset");
}

TEST_F(ArmFixture, NakedPacketsAreSentAgain) {
    // A fresh loader is assigned on each round so flash, counters and the NAK pattern start clean.
    // Only the periodic NAKs differ between rounds.
    for (int every : {2, 3, 5}) {
        SCOPED_TRACE(every);
        FakeArmLoader fresh;
        fresh.nakEvery = every;
        loader = fresh;
        ui.boxes.clear();
        const std::string image = patternImage(3000);
        writeFile("User.bin", image);
        showAndStart();
        EXPECT_EQ(window.outcome, DownloadOutcome::Succeeded);
        EXPECT_EQ(flashDiffers(image), -1);
    }
}

TEST_F(ArmFixture, APacketNakedEveryTimeFailsTheDownload) {
    // Good packets 1, 2 pings, 3 download, 4 status; 5 the first data packet, 6..8 its resends.
    loader.nakPackets = {5, 6, 7, 8};
    writeFile("User.bin", patternImage(2000));
    showAndStart();
    EXPECT_EQ(window.outcome, DownloadOutcome::Failed);
    EXPECT_TRUE(logHas("DownLoad Error : Packet data Send."));
    // After the first data packet and its three resends are all NAKed, the download stops without
    // the loader counting any data packet.
    EXPECT_EQ(loader.sendDataPackets(), 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].caption, "Error");
}

TEST_F(ArmFixture, StatusOtherThanSuccessIsAskedAgainForTenSeconds) {
    loader.stickyStatus = 0x44;
    writeFile("User.bin", patternImage(1500));
    const std::uint64_t start = pump.now;
    showAndStart();
    EXPECT_TRUE(logHas("COMMAND_STATUS status result[44]"));
    EXPECT_TRUE(logHas("DownLoad Error : DL Start Command Send."));
    EXPECT_EQ(window.outcome, DownloadOutcome::Failed);
    // pump.now is the test clock in milliseconds. A status stuck on 0x44 is asked again until at
    // least ten seconds have passed before the download fails.
    EXPECT_GE(pump.now - start, 10000u);
    EXPECT_FALSE(loader.syncLost);
}

// A failed flash write or a refused address must never pass for success,
// however the driver splits the status reply across reads.
TEST_F(ArmFixture, AFailedStatusSplitAcrossReadsIsAFailureWithItsCause) {
    struct Case {
        const char* name;
        std::uint8_t status;
        const char* cause;
    } cases[] = {
        {"flash write failed", 0x44, "could not write its flash memory at 0x00002800"},
        {"address refused", 0x43, "refused the flash address 0x00002800-0x000031DB"},
        {"another status", 0x41, "answered with status 0x41"},
    };
    // Each status reply is delivered 1 to 5 bytes per read. The 2524-byte image spans 0x2800 up to
    // 0x2800 + 2523 = 0x31DB, which is the range named in the address-refused cause.
    for (std::size_t perPoll : {1u, 2u, 3u, 4u, 5u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", bytes a poll: " + std::to_string(perPoll));
            loader = FakeArmLoader();
            loader.stickyStatus = c.status;
            port.bytesPerPoll = perPoll;
            ui.boxes.clear();
            writeFile("User.bin", patternImage(2524));
            showAndStart();
            EXPECT_EQ(window.outcome, DownloadOutcome::Failed);
            ASSERT_EQ(ui.boxes.size(), 1u);
            EXPECT_EQ(ui.boxes[0].caption, "Error");
            EXPECT_NE(ui.boxes[0].text.find(c.cause), std::string::npos) << ui.boxes[0].text;
            // Not a cable problem: the box does not send the user to the cable.
            EXPECT_EQ(ui.boxes[0].text.find("cable"), std::string::npos) << ui.boxes[0].text;
            EXPECT_FALSE(loader.syncLost);
        }
    }
}

TEST_F(ArmFixture, AFlashWriteFailingMidTransferIsNamedWithItsAddress) {
    loader.failDataPacket = 3;  // at 0x2800 + 2 * 240
    port.bytesPerPoll = 2;
    const std::string image = patternImage(3000);
    writeFile("User.bin", image);
    showAndStart();
    EXPECT_EQ(window.outcome, DownloadOutcome::Failed);
    EXPECT_NE(flashDiffers(image), -1);
    ASSERT_EQ(ui.boxes.size(), 1u);
    // 0x2800 + 480 = 0x29E0, the start of the third data packet, is named together with its
    // status.
    EXPECT_NE(ui.boxes[0].text.find("flash memory at 0x000029E0 (status 0x44)"), std::string::npos)
        << ui.boxes[0].text;
    EXPECT_TRUE(logHas("DownLoad Error : Packet data Send."));
}

// A stuck status would repeat the same line many times. Repeats are collapsed into a "... repeated
// N times" line, so the log stays under 20 lines and still begins with the first ping.
TEST_F(ArmFixture, RepeatedStatusLinesCollapseAndTheTransferLogIsKept) {
    loader.stickyStatus = 0x44;
    writeFile("User.bin", patternImage(1500));
    showAndStart();
    const auto& log = logLines();
    EXPECT_LT(log.size(), 20u);
    bool counted = false;
    for (std::size_t i = 0; i + 1 < log.size(); ++i)
        counted |= log[i] == "COMMAND_STATUS status result[44]" &&
                   log[i + 1].rfind("... repeated ", 0) == 0 &&
                   log[i + 1].find(" times") != std::string::npos;
    EXPECT_TRUE(counted);
    EXPECT_EQ(log.front(), "DownLoad : Ping Send start!");
}

// However a download ends, the loader's last status packet is acknowledged:
// a strict loader would take the next session's first byte as that ACK.
TEST_F(ArmFixture, TheNextDownloadWorksAfterAFailureOrACancel) {
    const std::string image = patternImage(2000);
    writeFile("User.bin", image);
    loader.stickyStatus = 0x44;
    showAndStart();
    ASSERT_EQ(window.outcome, DownloadOutcome::Failed);
    // The last byte written after a failure is the ACK to the loader's final status packet.
    EXPECT_EQ(port.written.back(), '\xCC');

    loader.stickyStatus = 0;
    struct CancelOnce : testing::RecordingView {
        DownloadSession* w = nullptr;
        FakeArmLoader* l = nullptr;
        bool done = false;
        void refresh() override {
            // Cancels once, after two data packets, while the bar shows. This is the second way a
            // session can end before the ACK check repeats.
            if (!done && l->sendDataPackets() == 2 && w->progressVisible) {
                done = true;
                w->cancelClicked();
            }
        }
    } cancel;
    cancel.w = &window;
    cancel.l = &loader;
    window.setView(&cancel);
    window.onShow();
    window.startClicked();
    window.autoStartTimer();
    ASSERT_EQ(window.outcome, DownloadOutcome::Cancelled);
    EXPECT_EQ(port.written.back(), '\xCC');

    // The third session, with the normal view, must succeed on the same loader without sync loss.
    window.setView(&view);
    showAndStart();
    EXPECT_EQ(window.outcome, DownloadOutcome::Succeeded);
    EXPECT_EQ(flashDiffers(image), -1);
    EXPECT_FALSE(loader.syncLost);
}

TEST_F(ArmFixture, CancelStopsAfterThePacketInFlight) {
    writeFile("User.bin", patternImage(20 * 1024));
    int packetsAtCancel = -1;
    // Press cancel while the fifth data packet's status is awaited.
    struct View : testing::RecordingView {
        DownloadSession* w;
        FakeArmLoader* l;
        int* at;
        void refresh() override {
            // Cancel is pressed when the loader has counted five data packets. No further packet
            // follows, the box is an Information caption with a warning icon, and no reset is
            // sent.
            if (*at < 0 && l->sendDataPackets() == 5 && w->progressVisible) {
                *at = 5;
                w->cancelClicked();
            }
        }
    } v;
    v.w = &window;
    v.l = &loader;
    v.at = &packetsAtCancel;
    window.setView(&v);
    window.onShow();
    window.startClicked();
    window.autoStartTimer();
    EXPECT_EQ(packetsAtCancel, 5);
    EXPECT_EQ(loader.sendDataPackets(), 5);
    EXPECT_EQ(window.outcome, DownloadOutcome::Cancelled);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].caption, "Information");
    EXPECT_EQ(ui.boxes[0].icon, context::Icon::Warning);
    EXPECT_NE(loader.events.back(), "reset");
}

// A cancel pressed before the auto start fires wins: nothing is sent.
TEST_F(ArmFixture, CancelBeforeTheAutoStartWins) {
    writeFile("User.bin", patternImage(2000));
    window.onShow();
    window.startClicked();
    ASSERT_TRUE(view.timerRunning);
    // The cancel comes between startClicked and the timer firing, so the timer finds the session
    // cancelled and nothing reaches the port.
    window.cancelClicked();  // 0.15 s after Start: the bar already shows
    window.autoStartTimer();
    EXPECT_EQ(window.outcome, DownloadOutcome::Cancelled);
    EXPECT_TRUE(loader.events.empty());
    EXPECT_TRUE(port.written.empty());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].caption, "Information");
}

// In every phase a cancel acts within 100 ms, however long the wait it
// falls into would have been.
TEST(ArmCancel, ActsWithinATenthOfASecondInEveryPhase) {
    struct Case {
        const char* phase;
        std::function<void(FakeArmLoader&)> setUp;
    } cases[] = {
        {"probe pings of a silent board", [](FakeArmLoader& l) { l.silent = true; }},
        {"auto-baud of a board whose program does not answer",
         [](FakeArmLoader& l) {
             l.application = true;
             l.silent = true;
         }},
        {"status asked again for ten seconds", [](FakeArmLoader& l) { l.stickyStatus = 0x44; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        // Each case needs its own fixture because it is a plain TEST. A cancel is scheduled 1500
        // ms into the run, and the run must end within 100 ms of it.
        ArmFixture f;
        f.writeFile("User.bin", patternImage(3000));
        c.setUp(f.loader);
        const std::uint64_t cancelAt = f.pump.now + 1500;
        f.pump.at(cancelAt, [&f] { f.window.cancelClicked(); });
        f.showAndStart();
        EXPECT_EQ(f.window.outcome, DownloadOutcome::Cancelled);
        EXPECT_LE(f.pump.now, cancelAt + 100);
    }
}

// The pause while the board's program hands over to its loader (the port
// closed) ends on a cancel too.
TEST_F(ArmFixture, CancelDuringTheHandOverPause) {
    writeFile("User.bin", patternImage(3000));
    loader.application = true;
    std::uint64_t cancelAt = 0;
    // Wraps the loader's answer to spot the one-byte hand-over request sent while the application
    // runs. The cancel is scheduled 200 ms after it, inside the pause with the port closed.
    port.devices["/dev/ttyUSB0"].answer = [this, &cancelAt](const std::string& bytes) {
        const bool handOver = loader.application && bytes == std::string(1, '\x21');
        std::string out = loader.onBytes(bytes);
        if (handOver && cancelAt == 0) {
            cancelAt = pump.now + 200;
            pump.at(cancelAt, [this] { window.cancelClicked(); });
        }
        return out;
    };
    showAndStart();
    ASSERT_NE(cancelAt, 0u);
    EXPECT_EQ(window.outcome, DownloadOutcome::Cancelled);
    EXPECT_LE(pump.now, cancelAt + 100);
    EXPECT_EQ(loader.sendDataPackets(), 0);
}

// The RESET that starts the new program is awaited: one the board refuses
// leaves it in its loader, and the box says what is true then.
TEST_F(ArmFixture, AnUnconfirmedResetIsNoPlainSuccess) {
    const std::string image = patternImage(1500);
    writeFile("User.bin", image);
    // The board refuses the reset after a complete, verified write. The outcome is Failed with a
    // box that asks for a power cycle, and the "Reset Send." line is never logged.
    loader.refuseReset = true;
    showAndStart();
    EXPECT_EQ(flashDiffers(image), -1);
    EXPECT_EQ(window.outcome, DownloadOutcome::Failed);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text,
              "The program was written and verified, but the robot did not confirm the restart: "
              "switch the robot off and on to start the new program.");
    EXPECT_TRUE(logHas("DownLoad Error : Reset not confirmed."));
    EXPECT_FALSE(logHas("DownLoad : Reset Send."));
}

// A 300-byte image is padded with 724 erased 0xFF bytes to 1024. events[2] is the download command
// that follows the two pings.
TEST_F(ArmFixture, ShortImageIsPaddedToOneKilobyte) {
    const std::string image = patternImage(300);
    writeFile("User.bin", image);
    showAndStart();
    EXPECT_EQ(window.outcome, DownloadOutcome::Succeeded);
    EXPECT_EQ(loader.events[2], "download 10240 1024");
    EXPECT_EQ(flashDiffers(image + std::string(724, '\xff')), -1);
}

TEST_F(ArmFixture, ImageLargerThanTheFlashIsRefusedBeforeAnythingIsSent) {
    // The flash from 0x2800 to 0x10000 holds 65536 - 10240 = 55296 bytes. One byte more is refused
    // before anything is written, while exactly 55296 bytes download.
    writeFile("User.bin", patternImage(0x10000 - 0x2800 + 1));
    showAndStart();
    EXPECT_EQ(port.written, "");
    EXPECT_EQ(window.outcome, DownloadOutcome::Failed);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(ui.boxes[0].text.find("too large"), std::string::npos);
    // The largest image that fits goes.
    ui.boxes.clear();
    const std::string image = patternImage(0x10000 - 0x2800);
    writeFile("User.bin", image);
    showAndStart();
    EXPECT_EQ(window.outcome, DownloadOutcome::Succeeded);
    EXPECT_EQ(flashDiffers(image), -1);
}

// The file is checked before the board is asked anything.
TEST_F(ArmFixture, MissingImageFailsBeforeAnythingIsSent) {
    // The file is looked up in imageFolder under imageName, and its full path appears in the error
    // text.
    window.imageFolder = folder;
    window.imageName = "none.bin";
    showAndStart();
    EXPECT_EQ(window.outcome, DownloadOutcome::Failed);
    EXPECT_TRUE(loader.events.empty());
    EXPECT_TRUE(port.written.empty());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "The program file " + folder + "/none.bin cannot be opened.");
}

TEST_F(ArmFixture, EmptyImageIsNamedAsEmpty) {
    writeFile("User.bin", "");
    showAndStart();
    EXPECT_EQ(window.outcome, DownloadOutcome::Failed);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(ui.boxes[0].text.find("User.bin is empty"), std::string::npos);
}

TEST_F(ArmFixture, PingsNakedEveryTimeAreNamedAsNaksNotAsATimeOut) {
    // The three pings are all NAKed rather than unanswered. The box therefore names the NAK, and
    // the ping timeout line is never logged.
    loader.nakPackets = {1, 2, 3};
    writeFile("User.bin", patternImage(1500));
    showAndStart();
    EXPECT_EQ(window.outcome, DownloadOutcome::Failed);
    EXPECT_FALSE(logHas("DownLoad : Ping(0x55,0x55) Timeout"));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(ui.boxes[0].text.find("NAK"), std::string::npos) << ui.boxes[0].text;
}

}  // namespace
}  // namespace flowtile::download
