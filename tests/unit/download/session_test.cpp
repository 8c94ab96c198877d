// The download window's model: the ready step and auto start, the terminal
// form, cancel, the send line's history and the time-out fields.
#include <gtest/gtest.h>

#include "core/download/download_session.h"
#include "core/support/codepage.h"
#include "download_fixture.h"

namespace flowtile::download {
namespace {

// Every byte the window writes goes to the fake ARM loader, which answers as a board would. The
// 1100-byte pattern image written as User.bin gives a start something to send.
struct WindowFixture : testing::DownloadFixture {
    testing::FakeArmLoader loader;
    WindowFixture() {
        attach([this](const std::string& bytes) { return loader.onBytes(bytes); });
        // 1100 bytes is more than one KiB, which is what makes the counter in the terminal-form
        // test come out as 1100 + 1024 = 2124.
        writeFile("User.bin", testing::patternImage(1100));
    }
};

// In the compact form, Start only chimes and arms the auto-start timer. The transfer itself runs
// when the timer callback fires, so the port stays empty until then.
TEST_F(WindowFixture, StartChimesPromptsAndStartsAfterTheTimer) {
    window.onShow();
    EXPECT_EQ(window.state, DownloadState::Idle);
    EXPECT_TRUE(window.msg1.visible);
    EXPECT_FALSE(window.autoStartVisible);  // ARM board
    // The port text is the device name and the bit rate joined by a two-byte separator, with no
    // space on either side.
    EXPECT_EQ(window.portText,
              "/dev/ttyUSB0\x81\x46"
              "115200bps");
    window.startClicked();
    // The order is checked as well as the contents: the chime comes before the timer.
    EXPECT_EQ(view.calls, (std::vector<std::string>{"chime", "timer"}));
    EXPECT_EQ(window.msg2.colour, LabelColour::Blue);
    EXPECT_FALSE(window.msg1.visible);
    EXPECT_TRUE(port.written.empty());  // nothing before the timer
    window.autoStartTimer();
    EXPECT_EQ(window.outcome, DownloadOutcome::Succeeded);
    // The compact form closes after the box; until then it says it finished,
    // not "do not switch off".
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(window.msg2.text, ctx.msg(70));
    EXPECT_FALSE(window.msg1.visible);
    EXPECT_EQ(window.status0, "Finished");
}

// The count comes from the hex suffix: 0x20F0 = 8432. Language 1 gives English and language 0
// gives CP932-encoded Japanese. The second argument picks between bytes sent and last address, and
// an empty suffix gives an empty detail.
TEST(DownloadTexts, FinishedCounterInBothLanguages) {
    EXPECT_EQ(downloadFinishedDetail(1, true, " 0x20F0"), "8432 bytes sent (0x20F0)");
    EXPECT_EQ(downloadFinishedDetail(0, true, " 0x20F0"),
              "8432" + support::utf8ToCp932(" バイト転送 (") + "0x20F0)");
    EXPECT_EQ(downloadFinishedDetail(1, false, " 0x0100"), "Last address 0x0100");
    EXPECT_EQ(downloadFinishedDetail(0, false, " 0x0100"),
              support::utf8ToCp932("最終アドレス ") + "0x0100");
    EXPECT_EQ(downloadFinishedDetail(1, true, ""), "");
    EXPECT_EQ(downloadFinishedStatus(0), support::utf8ToCp932("転送完了"));
}

TEST_F(WindowFixture, TerminalFormWithoutAutoStartNeedsASecondStart) {
    window.onShow();
    // Double-clicking the status bar toggles the terminal form, and the auto-start box is enabled
    // only in that form.
    window.statusBarDoubleClicked();
    EXPECT_TRUE(window.expanded);
    EXPECT_TRUE(window.autoStartEnabled);
    window.setAutoStart(false);
    // With auto start off, the first Start only moves the state to Transfer, with no timer and
    // nothing written. The second Start does the sending.
    window.startClicked();
    EXPECT_EQ(window.state, DownloadState::Transfer);
    EXPECT_FALSE(view.timerRunning);
    EXPECT_TRUE(port.written.empty());
    window.startClicked();
    EXPECT_EQ(window.outcome, DownloadOutcome::Succeeded);
    // The terminal form stays open: Close caption, message 70, and the
    // counter explained.
    EXPECT_EQ(view.closedWith, 0);
    EXPECT_EQ(window.msg2.text, ctx.msg(70));
    EXPECT_EQ(window.msg2.colour, LabelColour::Blue);
    EXPECT_EQ(window.status0, "Finished");
    // 1100 image bytes plus the first 1024 sent again gives 2124 = 0x084C.
    EXPECT_EQ(window.status1, "2124 bytes sent (0x084C)");  // the first KiB goes twice
    EXPECT_FALSE(window.startEnabled);
    // Collapsing the form leaves auto start checked but disabled, so the compact form always
    // starts on the timer.
    window.statusBarDoubleClicked();
    EXPECT_FALSE(window.expanded);
    EXPECT_TRUE(window.autoStartChecked);
    EXPECT_FALSE(window.autoStartEnabled);
}

// While the progress bar is visible, Cancel only sets `cancelRequest` and the window stays open.
// Otherwise it closes the window with result 2.
TEST_F(WindowFixture, CancelClosesWhenIdleAndOnlyAsksDuringATransfer) {
    window.onShow();
    window.progressVisible = true;
    window.cancelClicked();
    EXPECT_TRUE(window.cancelRequest);
    EXPECT_EQ(view.closedWith, 0);
    window.progressVisible = false;
    window.cancelClicked();
    EXPECT_EQ(view.closedWith, 2);
}

// A text that is already in the history is not added again: two sends of "S0:1" leave one entry.
// Each clicked send writes the text followed by a carriage return.
TEST_F(WindowFixture, SendLineKeepsOneEntryPerText) {
    window.onShow();
    window.sendText = "S0:1";
    window.sendClicked();
    window.sendClicked();
    window.sendText = "Ver";
    window.sendEnter();
    EXPECT_EQ(window.sendHistory, (std::vector<std::string>{"S0:1", "Ver"}));
    EXPECT_EQ(port.written, "S0:1\rS0:1\r");
}

// An emptied field ("") and a non-numeric one ("12x") both fall back to 100. Closing the window
// writes both time-outs into the settings and sets the state to Closed.
TEST_F(WindowFixture, EmptiedTimeOutFieldsGiveOneHundred) {
    window.onShow();
    EXPECT_EQ(window.ackTimeoutText, "1000");
    window.ackTimeoutText = "";
    window.sendTimeoutText = "12x";
    EXPECT_EQ(window.ackTimeoutValue(), 100);
    window.onClose();
    EXPECT_EQ(ctx.settings.ackTimeout, 100);
    EXPECT_EQ(ctx.settings.sendTimeout, 100);
    EXPECT_EQ(window.state, DownloadState::Closed);
}

TEST_F(WindowFixture, BinaryModeShowsReceivedLinesAsHex) {
    window.onShow();
    // The double-click switches the log to binary mode. The received "OK" then shows as the hex
    // codes of O and K, and the line ending is not listed.
    window.sendModeDoubleClicked();
    port.receive("OK\r\n");
    // The pump is advanced and the link serviced so that the queued received bytes reach the
    // window's log.
    pump.advance(200);
    link.service();
    EXPECT_EQ(window.logLines().back(), " 4Fh 4Bh");
}

TEST_F(WindowFixture, LostLineClosesTheWindow) {
    window.onShow();
    // An I/O error flag on the port makes the next service close the window with result 2 and
    // close the link.
    port.errors = serial::kErrIoe;
    pump.advance(200);
    link.service();
    EXPECT_EQ(view.closedWith, 2);
    EXPECT_EQ(window.state, DownloadState::Closed);
    EXPECT_FALSE(link.opened());
}

}  // namespace
}  // namespace flowtile::download
