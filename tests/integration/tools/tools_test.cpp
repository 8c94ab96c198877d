// The sensor monitors, compass, camera and clock models on the real port
// against flowtile-vboard: each shows what the board sends, the buttons send
// their commands and closing sends the closing sequence, as the board's event
// log records them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/context/ui_port.h"
#include "core/serial/link.h"
#include "core/serial/poll_pump.h"
#include "core/serial/posix_port.h"
#include "core/tools/clock_setting.h"
#include "core/tools/compass_monitor.h"
#include "core/tools/pixy_monitor.h"
#include "core/tools/sensor_monitor.h"
#include "link_wait.h"
#include "serial/fakes.h"
#include "vboard_process.h"

namespace flowtile::tools {
namespace {

// Members are built in declaration order because link references ctx, port and pump. Reordering
// them would pass unbuilt objects.
struct ToolsIntegration : ::testing::Test {
    context::AppContext ctx;
    serial::testing::RecordingUi ui;
    serial::PosixPort port;
    serial::PollPump pump;
    serial::Link link{ctx, port, pump};
    std::string dir;

    ToolsIntegration() {
        // Any question the models ask is answered Ok. Each language-1 message is replaced by "msg"
        // and its index, so a shown message can be identified by number, as in msg164 and msg193.
        ui.answer = context::Answer::Ok;
        ctx.ui = &ui;
        ctx.settings.language = 1;
        for (std::size_t n = 0; n < ctx.lang.LangMsg[1].size(); ++n)
            ctx.lang.LangMsg[1][n] = "msg" + std::to_string(n);
        char pattern[] = "/tmp/flowtile-itools-XXXXXX";
        // Each fixture gets its own temporary directory for the board log.
        dir = ::mkdtemp(pattern);
    }
    ~ToolsIntegration() override {
        // A failing rm is only reported through perror. It does not fail the test.
        if (std::system(("rm -rf '" + dir + "'").c_str()) != 0) std::perror("rm");
    }
    std::string logPath() const { return dir + "/vboard.log"; }
    // Rereads the whole log on every call. A missing log gives an empty list.
    std::vector<std::string> boardLog() const {
        std::ifstream in(logPath());
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    // The commands the board received, in order ("board cmd \"...\"").
    std::vector<std::string> commands() const {
        std::vector<std::string> out;
        for (const std::string& l : boardLog()) {
            // rfind with position 0 works as a starts-with test on the line.
            if (l.rfind("board cmd \"", 0) != 0) continue;
            // Drops the 11-character prefix and the closing quote. For example, `board cmd "S0:1"`
            // is 16 characters long, and substr(11, 4) gives S0:1.
            out.push_back(l.substr(11, l.size() - 12));
        }
        return out;
    }
    // Needs an exact match of a whole line, not a substring.
    bool logged(const std::string& event) const {
        for (const std::string& l : boardLog())
            if (l == event) return true;
        return false;
    }
    // The board writes its log just after it acts, so what it did last may
    // not be there yet when the port has just closed: wait (bounded) until
    // the log shows it.
    template <class F>
    static bool boardLogShows(F condition, int ms = 15000) {
        // The condition is checked again every 10 ms. The deadline is tested only after a failed
        // check, so a condition that is already true returns at once.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!condition()) {
            if (std::chrono::steady_clock::now() >= end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    bool boardLogged(const std::string& event) const {
        return boardLogShows([&] { return logged(event); });
    }
    template <class F>
    bool waitFor(F condition, int ms = 15000) {
        return waitOnLink(link, condition, ms);
    }
    // Returns false before touching the link if the board process did not start. setBoard picks
    // the ARM or PIC layout before the port opens.
    bool open(VboardProcess& board, bool arm) {
        if (!board.started()) return false;
        ctx.settings.portName = board.path();
        ctx.io.setBoard(arm);
        return link.comOpen(true);
    }
    // The commands after the last occurrence of `from`.
    std::vector<std::string> commandsAfter(const std::string& from) const {
        const auto all = commands();
        std::size_t start = 0;
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i] == from) start = i + 1;
        return {all.begin() + static_cast<long>(start), all.end()};
    }
};

// A monitor view whose compass and camera windows run until the model has seen
// the board's lines, then close as the Close button would.
struct ScriptedMonitorView : MonitorView {
    ToolsIntegration* t = nullptr;
    CompassMonitor* compass = nullptr;
    PixyMonitor* pixy = nullptr;
    bool compassSawLine = false, pixySawFrame = false;
    void refresh() override {}
    void showCompass(const std::string&) override {
        compass->onShow();
        // The wait pumps the link, which is how the compass lines reach the model while the window
        // is open.
        compassSawLine = t->waitFor([&] { return compass->needleMoved; });
        compass->closeClicked();
    }
    void showPixy() override {
        pixy->onActivate();
        pixy->onShow();
        pixySawFrame = t->waitFor([&] { return pixy->rectangles().size() == 2; });
        // Changing the threshold produces the set_pixy:0,120 command that the expected command
        // list checks for.
        pixy->thresholdChanged(120);
        pixy->closeClicked();
    }
};

TEST_F(ToolsIntegration, ArmMonitorShowsTheStreamAndDrivesTheBoard) {
    // The role digits run from CN1 to CN20. According to the captions checked below, 0 gives
    // Output (CN1, CN20), 3 gives PING (CN3) and 4 gives Servo (CN4).
    VboardProcess board({"--board", "Vantor", "--roles", "01341111111111111110", "--log", logPath(),
                         "--stream-ms", "50", "--compass-ms", "50", "--pixy-ms", "50"});
    ASSERT_TRUE(open(board, true));
    ctx.io.useDir = true;
    ctx.io.usePixy = true;
    SensorMonitor m(ctx, link, Board::Arm);
    CompassMonitor compass(ctx, link);
    PixyMonitor pixy(ctx, link);
    ScriptedMonitorView view;
    view.t = this;
    view.compass = &compass;
    view.pixy = &pixy;
    compass.setPictureSize(380, 380);
    m.setView(&view);
    m.onActivate();

    // Reset is the first command the board logs. The banner and then the stream follow it.
    m.startClicked();  // "Reset": the banner, then streaming
    ASSERT_TRUE(waitFor(
        [&] { return m.monitoring && m.startAction == SensorMonitor::StartAction::StopStream; }));
    // The ARM layout uses a full scale of 4095 over 20 connectors. The PIC test expects 1023.
    EXPECT_EQ(m.analogFullScale, 4095);
    EXPECT_EQ(m.monitorConnectors, 20);
    // The configuration line sets the roles, then values arrive by role.
    ASSERT_TRUE(waitFor([&] { return ctx.io.role[0] == 0 && !m.connectors[2].value.empty(); }));
    EXPECT_EQ(m.connectors[0].caption, "CN1 Output");
    EXPECT_EQ(m.connectors[2].caption, "CN3 PING");
    EXPECT_EQ(m.connectors[3].caption, "CN4 Servo");
    EXPECT_EQ(m.connectors[19].caption, "CN20 Output");
    EXPECT_TRUE(m.connectors[2].value.ends_with("cm"));
    EXPECT_EQ(m.connectors[0].value, "LOW");
    // Four raw characters per connector, matching the four digits of each field in the board's
    // value line.
    EXPECT_EQ(m.connectors[1].raw.size(), 4u);
    // "L0:1" after the configuration line: the green LED comes on.
    ASSERT_TRUE(waitFor([&] { return m.ledOn[0]; }));
    EXPECT_TRUE(m.green2Visible);

    // Sends O0:1. The board's value line then reports CN1 as HIGH.
    m.outputClicked(0);
    ASSERT_TRUE(waitFor([&] { return m.connectors[0].value == "HIGH"; }));
    // Green3 is sent as L5:1, as the expected command list shows, and is read back at index Green3
    // of ledOn.
    m.ledClicked(Led::Green3);
    ASSERT_TRUE(waitFor([&] { return m.ledOn[static_cast<int>(Led::Green3)]; }));
    // The command list shows this sent as s7:1500, and the board logs servo 7 1500.
    m.servoChanged(7, 50);  // CN7 is an input here: the board still takes it
    // Sends ID:3. The next L0:1 in the expected list follows it.
    m.boardChosen(3);
    ASSERT_TRUE(waitFor([&] { return m.boardChoice == 3 && ctx.io.subBoardMode; }));
    EXPECT_TRUE(m.boardChoiceVisible);

    // Produces S1:1 and S1:0 around the scripted compass window.
    m.dirClicked();
    EXPECT_TRUE(view.compassSawLine);
    EXPECT_NE(compass.status.find("D:"), std::string::npos);
    m.pixyClicked();
    EXPECT_TRUE(view.pixySawFrame);
    EXPECT_NE(pixy.labelData.find("[No.  2] X=250"), std::string::npos);

    // The log holds what the board sent.
    bool sawConfig = false, sawBanner = false;
    for (const auto& l : m.logLines()) {
        sawConfig |= l.find("io[0]=") != std::string::npos;
        sawBanner |= l.find("Vantor") != std::string::npos;
    }
    EXPECT_TRUE(sawConfig);
    EXPECT_TRUE(sawBanner);

    m.onClose();
    link.comClose();
    // The stream-off entry is the last one the board writes on close. Waiting for it ensures the
    // whole closing sequence is in the log before it is read.
    ASSERT_TRUE(boardLogged("board stream sensors off"));
    const std::vector<std::string> expected{"Reset", "S0:1",    "L0:1", "O0:1",
                                            "L5:1",  "s7:1500", "ID:3", "L0:1",
                                            "S1:1",  "S1:0",    "S4:1", "set_pixy:0,120 ",
                                            "S4:0"};
    // Only the first 13 commands are compared here. The closing ones are checked separately after
    // S4:0.
    const auto all = commands();
    ASSERT_GE(all.size(), expected.size());
    EXPECT_EQ(
        std::vector<std::string>(all.begin(), all.begin() + static_cast<long>(expected.size())),
        expected);
    // On close, the two Output-role connectors are switched off (O0 for CN1, O19 for CN20), then
    // LEDs 5, 4, 1 and 0, and finally the stream. LEDs 4 and 1 are switched off even though this
    // test never turned them on.
    EXPECT_EQ(commandsAfter("S4:0"),
              (std::vector<std::string>{"O0:0", "O19:0", "L5:0", "L4:0", "L1:0", "L0:0", "S0:0"}));
    EXPECT_TRUE(logged("board output 0 on"));
    EXPECT_TRUE(logged("board servo 7 1500"));
    EXPECT_TRUE(logged("board pixy threshold 120"));
    EXPECT_TRUE(logged("board stream sensors off"));
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(ToolsIntegration, PicMonitorBoardsReadTenConnectors) {
    VboardProcess board(
        {"--board", "KS5X", "--roles", "1111111100", "--log", logPath(), "--stream-ms", "50"});
    ASSERT_TRUE(open(board, false));
    SensorMonitor m(ctx, link, Board::Pic);
    // The PIC monitor is routed on the link and serves only the non-ARM layout.
    EXPECT_TRUE(link.hasRoute(&m) && m.serves(false) && !m.serves(true));
    m.onActivate();
    m.startClicked();
    ASSERT_TRUE(waitFor([&] { return m.monitoring && ctx.io.role[8] == 0; }));
    ASSERT_TRUE(
        waitFor([&] { return m.connectors[8].value == "LOW" && !m.connectors[0].raw.empty(); }));
    EXPECT_EQ(m.analogFullScale, 1023);
    EXPECT_TRUE(m.connectors[0].value.ends_with("%"));
    // Switches CN10 on. Its button image changes to the lit red LED.
    m.outputClicked(9);
    ASSERT_TRUE(waitFor([&] { return m.connectors[9].value == "HIGH"; }));
    EXPECT_EQ(m.connectors[9].buttonImage, OutputImage::RedLedOn);
    m.ledClicked(Led::Red1);
    ASSERT_TRUE(waitFor([&] { return m.ledOn[1]; }));
    m.startClicked();  // streaming off
    EXPECT_EQ(m.startAction, SensorMonitor::StartAction::ResetBoard);
    m.onClose();
    link.comClose();
    // L1:1 is the last command before the stop. The first S0:0 after it comes from the second
    // startClicked. Then onClose sends outputs 8 and 9 off, LEDs 1 and 0 off, and S0:0 again.
    const auto closing = [&] { return commandsAfter("L1:1"); };
    ASSERT_TRUE(boardLogShows([&] { return closing().size() >= 6; }));
    EXPECT_EQ(closing(),
              (std::vector<std::string>{"S0:0", "O8:0", "O9:0", "L1:0", "L0:0", "S0:0"}));
}

TEST_F(ToolsIntegration, ClockReadsAndSetsTheBoardsClock) {
    VboardProcess board({"--board", "Vantor", "--log", logPath()});
    ASSERT_TRUE(open(board, true));
    ClockSetting c(ctx, link);
    c.onActivate();
    // The fields hold year, month, day, hour, minute and second. The board's log shows the
    // single-digit month zero-padded, as 06.
    c.fields = {"2030", "6", "15", "10", "20", "30"};
    c.setClicked();
    ASSERT_TRUE(waitFor([&] { return !ui.boxes.empty(); }));
    EXPECT_EQ(ui.boxes[0].caption, "Success");
    EXPECT_TRUE(boardLogged("board clock set 2030/06/15 10:20:30"));
    // The fields are cleared first, so a non-empty year can only come from the board's reply.
    c.fields = {};
    c.getClicked();
    ASSERT_TRUE(waitFor([&] { return !c.fields[kYear].empty(); }));
    EXPECT_EQ(c.fields[kYear], "2030");
    EXPECT_EQ(c.fields[kMonth], "06");
    EXPECT_EQ(c.fields[kDay], "15");
    // A date the board does not take: its refusal is shown.
    c.fields = {"1999", "01", "01", "00", "00", "00"};
    c.setClicked();
    ASSERT_TRUE(waitFor([&] { return ui.boxes.size() == 2; }));
    EXPECT_EQ(ui.boxes[1].caption, "Error");
    EXPECT_EQ(ui.boxes[1].text, "msg164");
    // 31 April never reaches the board.
    const std::size_t before = commands().size();
    c.fields = {"2030", "04", "31", "00", "00", "00"};
    c.setClicked();
    // Pumps the link for 300 ms, so a command that had been sent would have reached the board's
    // log before the count is compared.
    link.waitMs(300);
    EXPECT_EQ(commands().size(), before);
    EXPECT_EQ(ui.boxes.back().text, "msg193");
    c.onClose();
    link.comClose();
}

}  // namespace
}  // namespace flowtile::tools
