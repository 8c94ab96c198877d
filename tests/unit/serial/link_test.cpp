// The link over a scripted port and a fake clock: open settings, sent bytes,
// open failures, waits, error masks, the lost line, routing and the search.
#include "core/serial/link.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "core/serial/com_settings.h"
#include "core/serial/port_search.h"
#include "core/serial/texts.h"
#include "core/support/codepage.h"
#include "fakes.h"

namespace flowtile::serial {
namespace {

using testing::FailingPort;
using testing::FakeDevice;
using testing::FakeMonitor;
using testing::FakePort;
using testing::FakePump;
using testing::FakeWindow;
using testing::RecordingUi;

// Members are built in declaration order, so ctx, port and pump exist before the link that holds
// them, and the link before the two registrations. They are destroyed in reverse, so the
// registrations go first.
struct LinkFixture : ::testing::Test {
    context::AppContext ctx;
    RecordingUi ui;
    FakePort port;
    FakePump pump;
    Link link{ctx, port, pump};
    FakeWindow download;
    FakeMonitor monitor;
    RouteRegistration downloadRoute{link, &download};
    RouteRegistration monitorRoute{link, &monitor};

    // Language 1 gives the English texts the tests compare. The named port is scripted in
    // `port.devices` with a default FakeDevice, so a plain comOpen succeeds.
    LinkFixture() {
        ctx.ui = &ui;
        ctx.settings.language = 1;
        ctx.settings.portName = "/dev/ttyUSB0";
        port.devices["/dev/ttyUSB0"] = FakeDevice{};
    }
    // Runs the poll step now (time moves on by a tick so a paced poll is due).
    void poll() {
        pump.advance(200);
        link.service();
    }
};

// ---- open settings and sent bytes ------------------------------------------------------

struct OpenCase {
    // Stored settings on the left, the expected PortConfig on the right.
    int baud, byteSize, stopBits;
    const char* parity;
    bool rts;
    int lineBaud, dataBits, lineStopBits;
    Parity lineParity;
};

// Row by row: 14400 and 0 become 9600; a byte size of 5 or 6 becomes 7; stop bits of 0 become 2
// and of 3 become 2; "MARK" and lowercase "even" give no parity; the RTS flag passes through; and
// each row gets a queue of 8192. Bare names gain "/dev/", and delimiter names match only in upper
// case.
TEST(ComSettings, OpenSettingsMapping) {
    const OpenCase cases[] = {
        {115200, 8, 1, "NONE", false, 115200, 8, 1, Parity::None},
        {14400, 8, 1, "NONE", false, 9600, 8, 1, Parity::None},
        {56000, 7, 2, "ODD", true, 56000, 7, 2, Parity::Odd},
        {76800, 5, 0, "EVEN", false, 76800, 7, 2, Parity::Even},
        {1200, 6, 1, "MARK", false, 1200, 7, 1, Parity::None},
        {0, 8, 3, "even", false, 9600, 8, 2, Parity::None},
    };
    for (const OpenCase& c : cases) {
        context::AppSettings s;
        s.baudRate = c.baud;
        s.byteSize = c.byteSize;
        s.stopBits = c.stopBits;
        s.parity = c.parity;
        s.rtsControl = c.rts;
        const PortConfig config = portConfigFor(s);
        SCOPED_TRACE(c.baud);
        EXPECT_EQ(config.baudRate, c.lineBaud);
        EXPECT_EQ(config.dataBits, c.dataBits);
        EXPECT_EQ(config.stopBits, c.lineStopBits);
        EXPECT_EQ(config.parity, c.lineParity);
        EXPECT_EQ(config.rtsEnable, c.rts);
        EXPECT_EQ(config.queueSize, 8192);
    }
    EXPECT_EQ(devicePath("ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(devicePath("/dev/pts/3"), "/dev/pts/3");
    EXPECT_EQ(receiveDelimiterKind("ETX"), 1);
    EXPECT_EQ(receiveDelimiterKind("CRLF"), 4);
    EXPECT_EQ(receiveDelimiterKind("crlf"), 0);
}

// All 4 x 6 head and delimiter pairs. "ACK" as a head and the unknown "X" delimiter add no bytes.
// The written bytes are cleared before each send, so only that send is compared.
TEST_F(LinkFixture, SendLineFramesEveryHeadAndDelimiter) {
    const std::pair<const char*, std::string> heads[] = {
        {"NONE", ""}, {"STX", "\x02"}, {"SOH", "\x01"}, {"ACK", ""}};
    const std::pair<const char*, std::string> delimiters[] = {
        {"NONE", ""}, {"ETX", "\x03"}, {"CR", "\r"}, {"LF", "\n"}, {"CRLF", "\r\n"}, {"X", ""}};
    // FakePort::write refuses while closed, so the port must be open.
    ASSERT_TRUE(link.comOpen());
    for (const auto& [head, headBytes] : heads) {
        for (const auto& [delimiter, delimiterBytes] : delimiters) {
            ctx.settings.sendHead = head;
            ctx.settings.sendDelimiter = delimiter;
            port.written.clear();
            EXPECT_TRUE(link.sendLine("S0:1"));
            EXPECT_EQ(port.written, headBytes + "S0:1" + delimiterBytes)
                << head << " " << delimiter;
        }
    }
}

// The fake reports `errors` once and then clears them. A send that sees them writes nothing and
// shows one box. A bare comWrite refuses without a box, and the next one passes because that first
// look cleared the error.
TEST_F(LinkFixture, LineErrorsRefuseTheSend) {
    ASSERT_TRUE(link.comOpen());
    port.errors = kErrFrame;
    EXPECT_FALSE(link.sendLine("Ver"));
    EXPECT_EQ(port.written, "");
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Send ClearCommError dwErrorMask != 0");
    port.errors = kErrBreak;
    EXPECT_FALSE(link.comWrite("y"));
    EXPECT_TRUE(link.comWrite("y"));  // the error state was cleared by the look
    EXPECT_EQ(port.written, "y");
}

// CTS is released 300 ms later by a scheduled action. With the download window listening, the hold
// is logged there once, and the wait dispatches in steps of at most 10 ms until the line goes out.
TEST_F(LinkFixture, CtsHoldIsLoggedAndWaitedOut) {
    ctx.settings.rtsControl = true;
    ASSERT_TRUE(link.comOpen());
    download.tag = 1;
    port.ctsHold = true;
    pump.at(pump.now + 300, [&] { port.ctsHold = false; });
    EXPECT_TRUE(link.sendLine("Ver"));
    EXPECT_EQ(download.memo.lines, std::vector<std::string>{"CTS Hold"});
    EXPECT_EQ(port.written, "Ver\r");
    EXPECT_LE(pump.longestBlock, 10);
}

// ---- open and close ------------------------------------------------------------------

TEST_F(LinkFixture, OpenFailureBoxes) {
    // /dev/ttyUSB9 is not scripted, so the open fails with "no such device". With boxes off, none
    // is shown, yet a stop is requested and the status panel reads NG.
    ctx.settings.portName = "/dev/ttyUSB9";
    link.showOpenErrors = false;
    EXPECT_FALSE(link.comOpen());
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_TRUE(link.stopRequest());
    EXPECT_EQ(ctx.mainStatus0, "/dev/ttyUSB9:NG");  // the status panel says so too

    // Three more failures: the plain box, the one shown while COM setup is active, and the
    // language 0 box.
    link.showOpenErrors = true;
    EXPECT_FALSE(link.comOpen());
    link.comSetupActive = true;
    EXPECT_FALSE(link.comOpen());
    ctx.settings.language = 0;
    EXPECT_FALSE(link.comOpen());
    ASSERT_EQ(ui.boxes.size(), 3u);
    // The specified text, then the system's reason on a line of its own.
    EXPECT_EQ(ui.boxes[0].text,
              "Can't connect to /dev/ttyUSB9. Please check the cable.\n(no such device)");
    EXPECT_EQ(ui.boxes[0].caption, "Warning!");
    EXPECT_EQ(ui.boxes[0].icon, context::Icon::Warning);
    EXPECT_EQ(ui.boxes[1].text,
              "Can't connect to /dev/ttyUSB9. Please select another port.\n(no such device)");
    // The language 0 text is kept in CP932, so it is converted before comparing.
    EXPECT_EQ(support::cp932ToUtf8(ui.boxes[2].text),
              "/dev/ttyUSB9 は使用出来ません\n接続ポートを変えて下さい\n(no such device)");
    EXPECT_FALSE(link.opened());
}

// A device the user may not open: the box says what gives access here.
TEST_F(LinkFixture, PermissionDeniedSaysWhatGivesAccess) {
    // The port's open fails with the system's text for EACCES. A second link on it shares the
    // context and clock. The box carries the help text for the language, and whether the serial
    // rule is installed decides which help is given.
    FailingPort denied(std::strerror(EACCES));
    Link deniedLink{ctx, denied, pump};
    for (int language : {1, 0}) {
        ctx.settings.language = language;
        ui.boxes.clear();
        EXPECT_FALSE(deniedLink.comOpen());
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_NE(ui.boxes[0].text.find(permissionHelpText(language, serialRuleInstalled())),
                  std::string::npos)
            << ui.boxes[0].text;
    }
    // Without the rule, the help names the rules file; with it, the "dialout" group.
    EXPECT_NE(permissionHelpText(1, false).find("60-flowtile-serial.rules"), std::string::npos);
    EXPECT_NE(permissionHelpText(1, true).find("dialout"), std::string::npos);
}

// A port this computer does not have (the default COM1): the box offers the
// ports it has, or says how to get one.
TEST_F(LinkFixture, AMissingPortOffersTheDetectedPorts) {
    // ENOENT is the failure that lists ports. `detectPorts` captures `detected` by reference, so
    // clearing it below makes the second open find none.
    FailingPort missing(std::strerror(ENOENT));
    Link missingLink{ctx, missing, pump};
    SerialDevice usb{"/dev/ttyUSB0", "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0",
                     "FTDI FT232R USB UART", false};
    SerialDevice uart;
    uart.device = "/dev/ttyS0";
    std::vector<SerialDevice> detected{usb, uart};
    missingLink.detectPorts = [&detected] { return detected; };
    ctx.settings.portName = "COM1";
    EXPECT_FALSE(missingLink.comOpen());
    detected.clear();
    ctx.settings.language = 0;
    EXPECT_FALSE(missingLink.comOpen());
    ASSERT_EQ(ui.boxes.size(), 2u);
    // A port with a description shows it in brackets, with its by-id path on an indented line. A
    // port with only a device path shows that path alone.
    EXPECT_EQ(ui.boxes[0].text,
              "Can't connect to COM1. Please check the cable.\n(No such file or directory)\n"
              "Serial ports on this computer:\n"
              "/dev/ttyUSB0 (FTDI FT232R USB UART)\n"
              "    /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0\n"
              "/dev/ttyS0");
    EXPECT_NE(support::cp932ToUtf8(ui.boxes[1].text).find("シリアルポートが見つかりません"),
              std::string::npos);
    // Another failure offers nothing.
    ui.boxes.clear();
    // The fixture's link fails with "no such device", not ENOENT, so no list is added.
    ctx.settings.portName = "/dev/ttyUSB9";
    EXPECT_FALSE(link.comOpen());
    EXPECT_EQ(ui.boxes.at(0).text.find("Serial ports"), std::string::npos);
}

// Closing an unopened port never reaches the port. Opening while open closes first, so the count
// is 1. Neither open nor close writes any bytes.
TEST_F(LinkFixture, CloseOnClosedPortDoesNothingAndReopenWorks) {
    link.comClose();
    EXPECT_EQ(port.closes, 0);
    ASSERT_TRUE(link.comOpen());
    EXPECT_TRUE(link.opened());
    EXPECT_TRUE(link.receiverRunning());
    ASSERT_TRUE(link.comOpen());  // closes first
    EXPECT_EQ(port.closes, 1);
    link.comClose();
    EXPECT_EQ(port.closes, 2);
    EXPECT_FALSE(link.receiverRunning());
    EXPECT_EQ(port.written, "");
}

// ---- waits ---------------------------------------------------------------------------

TEST_F(LinkFixture, WaitReplyReturnsAtOnceWhenSeen) {
    // With the reply already seen, the wait returns without dispatching once.
    link.reply().replySeen = true;
    EXPECT_TRUE(link.waitReply(1000));
    EXPECT_EQ(pump.dispatches, 0);
}

// With no answer, the wait ends just past 1000 ms, at most 11 ms over. Blocks of at most 10 ms
// mean at least 100 dispatches, so the UI keeps being served.
TEST_F(LinkFixture, WaitReplyTimesOutKeepingTheWindowAlive) {
    ASSERT_TRUE(link.comOpen());
    const auto start = pump.now;
    EXPECT_FALSE(link.waitReply(1000));
    EXPECT_GT(pump.now - start, 1000u);
    EXPECT_LE(pump.now - start, 1011u);
    EXPECT_LE(pump.longestBlock, 10);
    EXPECT_GE(pump.dispatches, 100);
}

// Transferring, so the zero plus ACK delivered 300 ms later is taken as the reply by the poll
// steps the wait runs. It returns within 40 ms of arrival.
TEST_F(LinkFixture, WaitReplySeesTheAckThePollStepReads) {
    ASSERT_TRUE(link.comOpen());
    download.tag = 2;
    pump.at(pump.now + 300, [&] { port.receive(std::string("\0\xCC", 2)); });
    const auto start = pump.now;
    EXPECT_TRUE(link.waitReply(1000));
    EXPECT_EQ(link.reply().replyByte, 0xCC);
    EXPECT_LT(pump.now - start, 340u);
}

// A zero wait dispatches nothing. 250 ms ends between 250 and 260, in steps of at most 10 ms.
TEST_F(LinkFixture, WaitMsDispatchesInSmallSteps) {
    link.waitMs(0);
    EXPECT_EQ(pump.dispatches, 0);
    const auto start = pump.now;
    link.waitMs(250);
    EXPECT_GE(pump.now - start, 250u);
    EXPECT_LE(pump.now - start, 260u);
    EXPECT_LE(pump.longestBlock, 10);
}

// While the monitor is idle, the poll interval is 100 ms, so 1000 ms of waiting makes at most 11
// reads and still delivers the line. With the monitor closed, it drops to 20 ms.
TEST_F(LinkFixture, ArmReceiverPacesWhileAToolIsIdle) {
    ASSERT_TRUE(link.comOpen());
    monitor.tag = 1;
    EXPECT_EQ(link.pollIntervalMs(), 100);
    const int before = port.reads;
    port.receive("CN1=0512\r\n");
    link.waitMs(1000);
    EXPECT_EQ(monitor.calls, std::vector<std::string>{"value CN1=0512"});
    EXPECT_LE(port.reads - before, 11);
    monitor.tag = 0;
    EXPECT_EQ(link.pollIntervalMs(), 20);
}

// ---- receive errors and the lost line ------------------------------------------------

TEST_F(LinkFixture, FramingErrorIsLoggedAndTheLineKept) {
    ASSERT_TRUE(link.comOpen());
    monitor.tag = 1;
    port.errors = kErrFrame;
    port.receive("AB\r\n");
    poll();
    EXPECT_EQ(monitor.memo.lines, std::vector<std::string>{"ErrorMask  : 00000008"});
    EXPECT_TRUE(link.opened());
    poll();  // reading resumes
    EXPECT_EQ(monitor.memo.lines.back(), "AB");
}

// `stickyErrors` shows on every look, which the link treats as a lost line. It logs the mask
// (kErrIoe is 0x400) and then 11 flag lines from CE_RXOVER to CE_MODE. It sets "COM:OFF", fires
// statusChanged once, closes the port, shows the Confirm box and closes the monitor. A later
// comClose closes nothing more, and reopening restores the OK status.
TEST_F(LinkFixture, LostLineRunsTheDisconnectSteps) {
    int statusCalls = 0;
    link.statusChanged = [&] { ++statusCalls; };
    ASSERT_TRUE(link.comOpen());
    // The opening shows the port's state; the loss changes it.
    EXPECT_EQ(ctx.mainStatus0, "/dev/ttyUSB0:OK");
    EXPECT_EQ(statusCalls, 1);
    statusCalls = 0;
    monitor.tag = 1;
    port.stickyErrors = kErrIoe;
    poll();
    ASSERT_EQ(monitor.memo.lines.size(), 12u);
    EXPECT_EQ(monitor.memo.lines[0], "ErrorMask  : 00000400");
    EXPECT_EQ(monitor.memo.lines[1], "CE_RXOVER  : 00000001");
    EXPECT_EQ(monitor.memo.lines[11], "CE_MODE    : 00008000");
    EXPECT_EQ(ctx.mainStatus0, "COM:OFF");
    EXPECT_EQ(statusCalls, 1);
    EXPECT_FALSE(link.opened());
    EXPECT_FALSE(port.isOpen());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "/dev/ttyUSB0 Disconnected! Please Retry COM Setup");
    EXPECT_EQ(ui.boxes[0].caption, "Confirm");
    EXPECT_EQ(monitor.calls, std::vector<std::string>{"closed"});
    const int closes = port.closes;
    link.comClose();
    EXPECT_EQ(port.closes, closes);
    port.stickyErrors = 0;
    EXPECT_TRUE(link.comOpen());
    EXPECT_EQ(ctx.mainStatus0, "/dev/ttyUSB0:OK");  // no stale "COM:OFF"
}

// With the download window listening, only the mask is logged: kErrIoe | kErrFrame = 0x400 | 0x8 =
// 0x408.
TEST_F(LinkFixture, LostLineDuringDownloadLogsOnlyTheMask) {
    ASSERT_TRUE(link.comOpen());
    download.tag = 1;
    port.stickyErrors = kErrIoe | kErrFrame;
    poll();
    EXPECT_EQ(download.memo.lines, std::vector<std::string>{"ErrorMask  : 00000408"});
    EXPECT_EQ(download.calls, std::vector<std::string>{"closed"});
}

// ---- display and routing -------------------------------------------------------------

TEST(DisplayText, ControlBytesAndBinaryMode) {
    // Control bytes become a space plus two hex digits and "h", and printable bytes stay. 0x7F is
    // shown as hex while 0xB1 stays as it is. Binary mode shows each byte as hex, so "OK" gives "
    // 4Fh 4Bh".
    const auto text = [](const std::string& s, bool binary) {
        return Link::displayText(
            std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()), binary);
    };
    EXPECT_EQ(text("AB\r", false), "AB 0Dh");
    EXPECT_EQ(text("\x01"
                   "A\x7F\xB1",
                   false),
              " 01h A 7Fh \xB1");
    EXPECT_EQ(text("OK", true), " 4Fh 4Bh");
}

// 1001 lines are kept. The next append finds more than 1000 and clears the log first, leaving only
// "last".
TEST(Log, ClearedPastAThousandLines) {
    testing::FakeLog log;
    for (int i = 0; i < 1001; ++i) appendLog(log, "x");
    EXPECT_EQ(log.lineCount(), 1001);
    appendLog(log, "last");
    EXPECT_EQ(log.lines, std::vector<std::string>{"last"});
}

// ctx.io.boardArm chooses between the ARM monitor and a non-ARM one. Each row reopens the link,
// which closes first, feeds one line and polls once, and the chosen monitor must log it exactly
// once. Vantor banners start at 4095 and 20, and the other board words at 1023 and 10. Loader
// lines and a line holding a control byte call nothing, and "HVD" starts nothing on the non-ARM
// board.
TEST_F(LinkFixture, RoutesLinesByWindowState) {
    struct Route {
        bool arm;
        const char* line;
        std::vector<std::string> calls;
    };
    const Route routes[] = {
        {true, "CN1=0512 CN2=0000", {"value CN1=0512 CN2=0000"}},
        {true, "Vantor TM4C V2", {"start 4095 20"}},
        {true, "Nimbus V1", {"start 1023 10"}},
        {true, "KS5X Loader2620", {}},
        {true, "KS5X V1", {"start 1023 10"}},
        {true, "Pelta Loader2620 io[0]=1", {}},
        {true, "Lumora", {"start 1023 10"}},
        {true, "ID:0 io[0]=1 io[1]=0", {"config ID:0 io[0]=1 io[1]=0"}},
        {true, "x\x01y", {}},
        {false, "HVD V2", {}},
        {false, "KS5X V1", {"start 1023 10"}},
    };
    FakeMonitor pic(false);
    const RouteRegistration picRoute(link, &pic);
    for (const Route& r : routes) {
        ctx.io.boardArm = r.arm;
        FakeMonitor& m = r.arm ? monitor : pic;
        m.tag = 1;
        m.calls.clear();
        m.memo.lines.clear();
        ASSERT_TRUE(link.comOpen());
        port.receive(std::string(r.line) + "\r\n");
        poll();
        EXPECT_EQ(m.calls, r.calls) << r.line;
        EXPECT_EQ(m.memo.lines.size(), 1u) << r.line;
        m.tag = 0;
    }
    EXPECT_EQ(pic.memo.lines.empty(), false);
}

// With the download window listening, it takes the line before the monitor does, and binary
// display puts the hex form in its log.
TEST_F(LinkFixture, DownloadWindowTakesLinesFirstAndShowsBinary) {
    ASSERT_TRUE(link.comOpen());
    download.tag = 1;
    monitor.tag = 1;
    link.binaryDisplay = true;
    port.receive("OK\r\n");
    poll();
    EXPECT_EQ(download.calls, std::vector<std::string>{"loader OK"});
    EXPECT_EQ(download.memo.lines, std::vector<std::string>{" 4Fh 4Bh"});
    EXPECT_TRUE(monitor.calls.empty());
}

TEST_F(LinkFixture, UnroutedLinesReachTheObserver) {
    struct Observer : LineObserver {
        std::vector<std::string> lines;
        void onUnroutedLine(const std::string& d) override { lines.push_back(d); }
    } observer;
    // The observer is registered like a route and receives the lines that no route takes.
    const RouteRegistration route(link, &observer);
    ASSERT_TRUE(link.comOpen());
    // "AB\r" has no LF, so the second poll, 200 ms later, is past the silence. Only then is the
    // lone CR line handed over, shown as "AB 0Dh".
    port.receive("Vantor V2\r\nAB\r");
    poll();
    poll();
    EXPECT_EQ(observer.lines, (std::vector<std::string>{"Vantor V2", "AB 0Dh"}));
}

// ---- port search ---------------------------------------------------------------------

struct SearchRecorder : SearchView {
    std::vector<std::string> opened, shown;
    int maximum = 0, last = -1;
    void setProgress(int position, int max) override {
        last = position;
        maximum = max;
    }
    void showPort(const std::string& p) override { shown.push_back(p); }
    void addOpenedPort(const std::string& p) override { opened.push_back(p); }
};

// /dev/a does not open, /dev/b opens but stays silent, and /dev/c answers "Ver\r" with a zero and
// a banner, so /dev/d is never tried. Only the port name is stored, and the baud rate stays.
// Progress ends at 4 of 4. No box is shown, the error boxes are turned back on, and the link ends
// closed with no reply left seen.
TEST_F(LinkFixture, SearchTakesTheFirstPortWhereABoardAnswers) {
    port.devices["/dev/a"] = FakeDevice{false, {}};
    port.devices["/dev/b"] = FakeDevice{};
    port.devices["/dev/c"] =
        FakeDevice{true, [](const std::string& w) {
                       return w == "Ver\r" ? std::string("\0Vantor V2\r\n", 12) : std::string();
                   }};
    port.devices["/dev/d"] = FakeDevice{};
    ctx.settings.baudRate = 9600;
    link.comSetupActive = true;
    SearchRecorder view;
    const SearchResult r = searchPorts(link, {"/dev/a", "/dev/b", "/dev/c", "/dev/d"}, &view);
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.portName, "/dev/c");
    EXPECT_EQ(ctx.settings.portName, "/dev/c");
    EXPECT_EQ(ctx.settings.baudRate, 9600);
    EXPECT_EQ(view.opened, (std::vector<std::string>{"/dev/b", "/dev/c"}));
    EXPECT_EQ(view.last, 4);  // a finished search shows 100 %
    EXPECT_EQ(view.maximum, 4);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_TRUE(link.showOpenErrors);
    EXPECT_FALSE(link.reply().replySeen);
    EXPECT_FALSE(link.opened());
}

// A search that finds no board changes nothing (a port that opened but did
// not answer is no better than the one named), and ends at 100 %.
TEST_F(LinkFixture, SearchWithoutABoardKeepsThePortAsItWas) {
    // Only /dev/b opens. At least 100 ms is spent for each of the 3 ports plus 1000 ms waiting on
    // /dev/b, so 1300 ms. Written bytes are cleared on each open, and only /dev/b opened, so just
    // its "Ver\r" remains.
    port.devices["/dev/b"] = FakeDevice{};
    link.comSetupActive = true;
    const auto start = pump.now;
    SearchRecorder view;
    const SearchResult r = searchPorts(link, {"/dev/a", "/dev/b", "/dev/x"}, &view);
    EXPECT_FALSE(r.found);
    EXPECT_EQ(r.portName, "/dev/ttyUSB0");
    EXPECT_EQ(ctx.settings.portName, "/dev/ttyUSB0");
    EXPECT_EQ(view.shown.back(), "/dev/ttyUSB0");
    EXPECT_EQ(view.last, view.maximum);
    // 100 ms after each port, and 1000 ms more for the one that opened.
    EXPECT_GE(pump.now - start, 1300u);
    EXPECT_EQ(port.written, "Ver\r");
}

// Language 1 gives English, and language 0 gives CP932 text that is converted before comparing.
TEST(SearchTexts, BothLanguages) {
    EXPECT_EQ(searchFoundText(1, "/dev/ttyACM0"), "A connection has been found on /dev/ttyACM0");
    EXPECT_EQ(support::cp932ToUtf8(searchFoundText(0, "X")), "X を接続ポートとして認識しました。");
    EXPECT_EQ(searchNotFoundText(1), "COM Port Not found!");
    EXPECT_EQ(support::cp932ToUtf8(comCaption(0, ComCaption::PortButton)), "接続ﾎﾟｰﾄ");
    EXPECT_EQ(comCaption(1, ComCaption::ReceiveGroup), "Recv. Condition");
}

}  // namespace
}  // namespace flowtile::serial
