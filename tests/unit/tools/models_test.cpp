// The robot tools' models over a scripted link: what the monitors show of
// the board's lines, the commands their buttons send and when, the closing
// sequences of both boards, the clock's checks and lines, the camera's
// frames and threshold, the compass's needle and lamps.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "core/support/codepage.h"
#include "core/support/text_file.h"
#include "core/tools/clock_setting.h"
#include "core/tools/compass_monitor.h"
#include "core/tools/pixy_monitor.h"
#include "core/tools/sensor_monitor.h"
#include "tools/tool_fixture.h"

namespace flowtile::tools {
namespace {

using testing::configLine;
using testing::valueLine;

struct MonitorTest : ::testing::Test, testing::ToolFixture {
    void SetUp() override {
        ctx.io.role.fill(model::RoleInput);
        for (int i = 0; i < 20; ++i)
            ctx.io.name[static_cast<std::size_t>(i)] = "N" + std::to_string(i + 1);
    }
};

// Roles are zero-based indexes while captions count from CN1, so role[6] shows as "CN7 Servo".
// Connectors left as plain inputs show only "CNn" and their name.
TEST_F(MonitorTest, OpeningLaysOutTheConnectorsByRole) {
    ctx.io.role[0] = model::RoleOutput;
    ctx.io.role[1] = model::RoleInput2W;
    ctx.io.role[2] = model::RolePing;
    ctx.io.role[6] = model::RoleServo;
    ctx.io.useHmc = true;
    ctx.io.subBoardMode = true;
    ctx.io.subBoardId = 2;
    SensorMonitor m(ctx, link, Board::Arm);
    // The Arm monitor is expected to have a route on the link right after construction. It answers
    // serves(true) but not serves(false).
    EXPECT_TRUE(link.hasRoute(&m) && m.serves(true) && !m.serves(false));
    m.onActivate();
    EXPECT_EQ(m.state, WindowState::Open);
    EXPECT_EQ(m.caption, "Sensor Monitor");
    // The fixture fills language 1 with "msg" plus the index, so "msg145" stands for entry 145 of
    // the message table.
    EXPECT_EQ(m.titleText, "msg145");
    EXPECT_EQ(m.startCaption, "msg146");
    EXPECT_EQ(m.closeCaption, "msg64");
    EXPECT_EQ(m.connectors[0].caption, "CN1 Output");
    EXPECT_EQ(m.connectors[0].captionColour, CaptionColour::Blue);
    EXPECT_TRUE(m.connectors[0].buttonVisible);
    EXPECT_FALSE(m.connectors[0].barVisible);
    EXPECT_EQ(m.connectors[0].nameColour, NameColour::Output);
    EXPECT_EQ(m.connectors[1].caption, "CN2 Input  2-Wire");
    EXPECT_EQ(m.connectors[1].captionColour, CaptionColour::Red);
    EXPECT_EQ(m.connectors[2].caption, "CN3 PING");
    EXPECT_EQ(m.connectors[3].caption, "CN4");
    EXPECT_EQ(m.connectors[3].name, "N4");
    EXPECT_EQ(m.connectors[6].caption, "CN7 Servo");
    EXPECT_EQ(m.connectors[19].caption, "CN20");
    // Only CN7 holds the servo role here, so the servo 7 control is expected shown and servo 8
    // hidden.
    EXPECT_TRUE(m.servo7Visible);
    EXPECT_FALSE(m.servo8Visible);
    // subBoardMode with subBoardId 2 makes the board chooser visible with 2 already chosen.
    EXPECT_TRUE(m.boardChoiceVisible);
    EXPECT_EQ(m.boardChoice, 2);
    // Of the sensor flags only useHmc is set, and the test expects the compass button enabled and
    // the camera button disabled.
    EXPECT_TRUE(m.dirEnabled);
    EXPECT_FALSE(m.pixyEnabled);
    // Without output commands CN9 and CN10 show the red LED.
    EXPECT_EQ(m.connectors[8].buttonImage, OutputImage::RedLedOff);
    EXPECT_EQ(m.connectors[0].buttonImage, OutputImage::None);
    // Activation alone sends nothing; the board is asked to stream only after its banner.
    EXPECT_TRUE(sent.empty());
}

TEST_F(MonitorTest, BannerStartsStreamingAndValueLinesShowByRole) {
    ctx.io.role[1] = model::RolePing;
    ctx.io.role[2] = model::RoleServo;
    ctx.io.role[3] = model::RoleOutput;
    SensorMonitor m(ctx, link, Board::Arm);
    m.onActivate();
    // t0 is taken before the banner so the check below can measure, in fake time, how long the
    // start command waits.
    const std::uint64_t t0 = pump.now;
    // The banner gives full scale 4095 and twenty connectors. The monitor answers with "S0:1", and
    // from then on the start button stops the stream.
    m.onBoardStart(4095, 20);
    EXPECT_TRUE(m.monitoring);
    EXPECT_EQ(m.startAction, SensorMonitor::StartAction::StopStream);
    ASSERT_EQ(lines(), std::vector<std::string>{"S0:1"});
    // The stream request leaves no sooner than 100 fake milliseconds after the banner.
    EXPECT_GE(sent[0].second, t0 + 100);

    std::vector<int> v(20, 0);
    v[0] = 512;
    v[1] = 1234;
    v[2] = 1500;
    v[3] = 500;
    // Worked values on the 4095 scale: 512 is 12.5 %, shown as " 13%" with a bar of 13. The ping
    // reading 1234 shows "123cm", the servo's 1500 shows " 50%" and the output's 500 shows "HIGH".
    // LED "11" lights the first two LEDs, and the tail turns green 2 on and green 3 off, which
    // also makes the green 2 lamp visible.
    m.onValueLine(valueLine(v, "11", " GLED2=1 GLED3=0"));
    EXPECT_EQ(m.connectors[0].raw, "0512");
    EXPECT_EQ(m.connectors[0].value, " 13%");
    EXPECT_EQ(m.connectors[0].bar, 13);
    EXPECT_EQ(m.connectors[1].value, "123cm");
    EXPECT_EQ(m.connectors[2].value, " 50%");
    EXPECT_EQ(m.connectors[3].value, "HIGH");
    EXPECT_TRUE(m.ledOn[0]);
    EXPECT_TRUE(m.ledOn[1]);
    EXPECT_TRUE(m.ledOn[static_cast<int>(Led::Green2)]);
    EXPECT_FALSE(m.ledOn[static_cast<int>(Led::Green3)]);
    EXPECT_TRUE(m.green2Visible);

    // A board with another word: full scale 1023 over ten connectors. The
    // connectors it does not have leave the window, with what the board
    // before it showed there.
    m.onValueLine(valueLine(std::vector<int>(20, 700), "00"));
    EXPECT_EQ(m.connectors[14].raw, "0700");
    // A second banner changes the scale without reopening the window: 512 of 1023 is about 50 %. A
    // value line without the GLED tail hides the green 2 lamp.
    m.onBoardStart(1023, 10);
    m.onValueLine(valueLine(std::vector<int>(10, 512), "00"));
    EXPECT_EQ(m.connectors[0].value, " 50%");
    EXPECT_FALSE(m.ledOn[0]);
    EXPECT_FALSE(m.green2Visible);
    EXPECT_TRUE(m.connectors[9].present);
    for (int i = 10; i < 20; ++i) {
        EXPECT_FALSE(m.connectors[static_cast<std::size_t>(i)].present) << i;
        EXPECT_TRUE(m.connectors[static_cast<std::size_t>(i)].raw.empty()) << i;
    }
    sent.clear();
    m.outputClicked(14);  // no such connector on this board
    EXPECT_TRUE(sent.empty());

    // Short lines are ignored.
    m.onValueLine("CN1=0000 CN2=0001");
    // A line with too few fields leaves the previous readings in place.
    EXPECT_EQ(m.connectors[0].raw, "0512");
    // The next session with a twenty-connector board shows them all again.
    m.onClose();
    m.onActivate();
    EXPECT_TRUE(m.connectors[19].present);
}

// On the PIC board without output commands, an output-role connector draws its button as a red LED
// that follows the reading: 1023 lights it and 0 puts it out.
TEST_F(MonitorTest, OutputsSwitchTheRedLedImageOfCn9AndCn10) {
    ctx.io.role[8] = model::RoleOutput;
    SensorMonitor m(ctx, link, Board::Pic);
    m.onActivate();
    std::vector<int> v(10, 0);
    v[8] = 1023;
    m.onValueLine(valueLine(v, "000"));
    EXPECT_EQ(m.connectors[8].value, "HIGH");
    EXPECT_EQ(m.connectors[8].buttonImage, OutputImage::RedLedOn);
    v[8] = 0;
    m.onValueLine(valueLine(v, "000"));
    EXPECT_EQ(m.connectors[8].buttonImage, OutputImage::RedLedOff);
    // Once the context reports output commands, the window is reopened and draws the command image
    // on that button instead.
    ctx.io.hasOutput = true;
    m.onClose();
    m.onActivate();
    EXPECT_EQ(m.connectors[8].buttonImage, OutputImage::OutputCommand);
}

TEST_F(MonitorTest, ConfigurationLineChangesRolesAndBoardChoice) {
    SensorMonitor m(ctx, link, Board::Pic);
    m.onActivate();
    // Digits set roles by position: '0' makes the connector an output and '1' an input. The "ID:3"
    // tail turns on sub-board mode with board 3, and the monitor replies "L0:1".
    m.onConfigLine(configLine("0111111111", "ID:3"));
    EXPECT_EQ(ctx.io.role[0], model::RoleOutput);
    EXPECT_EQ(ctx.io.role[1], model::RoleInput);
    EXPECT_TRUE(m.connectors[0].buttonVisible);
    EXPECT_FALSE(m.connectors[0].barVisible);
    EXPECT_TRUE(m.connectors[1].barVisible);
    EXPECT_TRUE(ctx.io.subBoardMode);
    EXPECT_EQ(m.boardChoice, 3);
    EXPECT_TRUE(m.boardChoiceVisible);
    EXPECT_EQ(lines(), std::vector<std::string>{"L0:1"});
    // A configuration line with no ID tail hides the board chooser and sets the sub-board id back
    // to 0.
    m.onConfigLine(configLine("1111111111"));
    EXPECT_FALSE(m.boardChoiceVisible);
    EXPECT_EQ(ctx.io.subBoardId, 0);
    // Too short: ignored.
    m.onConfigLine("io[0]=0 io[1]=0");
    // Role 0 keeps the input role that the full line just before it gave.
    EXPECT_EQ(ctx.io.role[0], model::RoleInput);
    // Garbage after "io[0]=" changes no role, so the next session does not
    // inherit it.
    ctx.io.role[0] = model::RoleOutput;
    sent.clear();
    // Ninety characters make this line long enough not to count as short, so only its content is
    // rejected. Role 0 keeps the output role set just above, and no reply is sent.
    m.onConfigLine("io[0]=" + std::string(90, '~'));
    EXPECT_EQ(ctx.io.role[0], model::RoleOutput);
    EXPECT_TRUE(sent.empty());
}

// Before the banner, the output, LED and servo controls send nothing, and Start sends "Reset".
TEST_F(MonitorTest, ButtonsSendTheirCommandsOnlyWhileMonitoring) {
    ctx.io.role[4] = model::RoleOutput;
    SensorMonitor m(ctx, link, Board::Arm);
    m.onActivate();
    m.outputClicked(4);
    m.ledClicked(Led::Green);
    m.servoChanged(7, 50);
    EXPECT_TRUE(sent.empty());
    m.startClicked();
    EXPECT_EQ(lines(), std::vector<std::string>{"Reset"});
    sent.clear();

    // After the banner each control sends one line. Outputs and LEDs toggle from what the last
    // value line reported. Connector 4 reading 4095 and LED "10" make the second clicks send
    // "O4:0" and "L0:0", and GLED3=1 makes Green3 send "L5:0".
    m.onBoardStart(4095, 20);
    sent.clear();
    m.outputClicked(4);
    m.ledClicked(Led::Green);
    m.ledClicked(Led::Green3);
    // Servo percentages become four-digit pulse values: 50 gives "s7:1500", 100 gives "s8:2500"
    // and 0 gives "s8:0500". The three cases fit 500 plus 20 per percent.
    m.servoChanged(7, 50);
    m.servoChanged(8, 100);
    m.servoChanged(8, 0);
    std::vector<int> v(20, 0);
    v[4] = 4095;
    m.onValueLine(valueLine(v, "10", " GLED2=0 GLED3=1"));
    m.outputClicked(4);
    m.ledClicked(Led::Green);
    m.ledClicked(Led::Green3);
    m.ledClicked(Led::Red1);
    m.commandText = "Ver";
    // The typed command goes out unchanged and an empty one sends nothing. Start while streaming
    // sends "S0:0" and sets the button to reset the board on its next press.
    m.sendClicked();
    m.commandText.clear();
    m.sendClicked();
    m.startClicked();
    EXPECT_EQ(lines(),
              (std::vector<std::string>{"O4:1", "L0:1", "L5:1", "s7:1500", "s8:2500", "s8:0500",
                                        "O4:0", "L0:0", "L5:0", "L1:1", "Ver", "S0:0"}));
    EXPECT_EQ(m.startAction, SensorMonitor::StartAction::ResetBoard);
    EXPECT_EQ(m.startCaption, "msg146");

    sent.clear();
    const std::uint64_t t0 = pump.now;
    // Choosing a board sends "ID:" with its number, no sooner than 500 fake milliseconds after the
    // choice.
    m.boardChosen(3);
    EXPECT_EQ(lines(), std::vector<std::string>{"ID:3"});
    EXPECT_GE(sent[0].second, t0 + 500);
}

// When asked to show a window, the local view records the last line the board received, so the
// expected events show the stream command went out first.
TEST_F(MonitorTest, CompassAndCameraButtonsWrapTheirWindows) {
    struct View : MonitorView {
        testing::ToolFixture* f;
        std::vector<std::string> events;
        void refresh() override {}
        void showCompass(const std::string& caption) override {
            events.push_back("compass " + caption + " after " + f->lines().back());
        }
        void showPixy() override { events.push_back("pixy after " + f->lines().back()); }
    } view;
    view.f = this;
    ctx.io.useDir = true;
    ctx.io.usePixy = true;
    SensorMonitor m(ctx, link, Board::Pic);
    m.setView(&view);
    m.onActivate();
    m.onBoardStart(1023, 10);
    EXPECT_EQ(m.startAction, SensorMonitor::StartAction::StopStream);
    sent.clear();
    // The compass uses stream 1 and the camera stream 4. Each window is bracketed by its start and
    // stop lines.
    m.dirClicked();
    m.pixyClicked();
    EXPECT_EQ(view.events,
              (std::vector<std::string>{"compass Compass Monitor : (Dir. Sensor) after S1:1",
                                        "pixy after S4:1"}));
    EXPECT_EQ(lines(), (std::vector<std::string>{"S1:1", "S1:0", "S4:1", "S4:0"}));
    // Back from the windows the board still streams: the button still stops it.
    EXPECT_EQ(m.startAction, SensorMonitor::StartAction::StopStream);
    EXPECT_EQ(m.startCaption, "Stop Monitor");
    EXPECT_TRUE(m.monitoring);

    // compassCaption names the sensor from the flags: "HMC Sensor" for useHmc and "9D-Compass" for
    // useBno. The "Dir. Sensor" caption above came with useDir.
    model::IoConfig io;
    io.useHmc = true;
    EXPECT_EQ(SensorMonitor::compassCaption(io), "Compass Monitor : (HMC Sensor)");
    io.useHmc = false;
    io.useBno = true;
    EXPECT_EQ(SensorMonitor::compassCaption(io), "Compass Monitor : (9D-Compass)");
}

// Each case runs a fresh monitor in one language. Language 0 takes its prompts from the table
// entries set below and its fixed captions as CP932 bytes; language 1 uses the fixture's "msgN"
// entries and English captions.
TEST_F(MonitorTest, StartButtonAndTitleSayWhatHappensInBothLanguages) {
    struct Case {
        int language;
        std::string prompt, start, monitoring, stop;
    } cases[] = {
        {1, "msg145", "msg146", "Monitoring ...", "Stop Monitor"},
        {0, "jmsg145", "jmsg146", support::utf8ToCp932("モニター中．．．"),
         support::utf8ToCp932("モニター停止")},
    };
    // Only entries 145 and 146 of language 0 are filled, the two the window shows while not
    // monitoring.
    ctx.lang.LangMsg[0][145] = "jmsg145";
    ctx.lang.LangMsg[0][146] = "jmsg146";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        ctx.settings.language = c.language;
        SensorMonitor m(ctx, link, Board::Arm);
        m.onActivate();
        EXPECT_EQ(m.titleText, c.prompt);
        EXPECT_EQ(m.startCaption, c.start);
        m.onBoardStart(4095, 20);
        EXPECT_EQ(m.titleText, c.monitoring);
        EXPECT_EQ(m.startCaption, c.stop);
        sent.clear();
        m.startClicked();  // stops the stream, as the caption said
        EXPECT_EQ(lines(), std::vector<std::string>{"S0:0"});
        EXPECT_EQ(m.titleText, c.prompt);
        EXPECT_EQ(m.startCaption, c.start);
        sent.clear();
        m.startClicked();  // and now restarts the board
        EXPECT_EQ(lines(), std::vector<std::string>{"Reset"});
        m.onClose();
    }
}

// Pulls the cable while the compass window is up, from inside the monitor's own showCompass call,
// and checks that both windows close with a single message box.
TEST_F(MonitorTest, LostLineClosesTheCompassAndCameraWithTheMonitor) {
    struct View : MonitorView {
        SensorMonitor* m = nullptr;
        CompassMonitor* compass = nullptr;
        serial::testing::FakePort* fakePort = nullptr;
        serial::Link* link = nullptr;
        std::vector<std::string> events;
        void refresh() override {}
        void closeWindow() override { events.push_back("monitor closed"); }
        void showCompass(const std::string&) override {
            compass->onShow();
            // The cable comes out while the compass window is up.
            fakePort->stickyErrors = serial::kErrIoe;
            link->waitMs(150);
            events.push_back(compass->state == WindowState::Closed ? "compass closed"
                                                                   : "compass open");
        }
    } view;
    struct CompassView : tools::CompassView {
        std::vector<std::string>* events;
        void refresh() override {}
        void closeWindow() override { events->push_back("compass window closed"); }
    } compassView;
    compassView.events = &view.events;
    link.comClose();
    ASSERT_TRUE(link.comOpen(true));
    ctx.io.setBoard(true);
    ctx.io.useDir = true;
    SensorMonitor m(ctx, link, Board::Arm);
    CompassMonitor compass(ctx, link);
    compass.setView(&compassView);
    view.m = &m;
    view.compass = &compass;
    view.fakePort = &port;
    view.link = &link;
    m.setView(&view);
    m.onActivate();
    m.onBoardStart(4095, 20);
    sent.clear();
    m.dirClicked();
    // Both windows closed before the box came; the monitor did not open again.
    EXPECT_EQ(view.events, (std::vector<std::string>{"compass window closed", "monitor closed",
                                                     "compass closed"}));
    // One message box reports the loss, and neither window is left open afterwards.
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(m.state, WindowState::Closed);
    EXPECT_EQ(compass.state, WindowState::Closed);
    m.setView(nullptr);
}

// Each case closes a streaming monitor whose connectors 8, 9 and 15 are outputs. The ARM board
// switches off all three and LEDs 5, 4, 1 and 0 before stopping the stream. The PIC board sends
// only outputs 8 and 9 and LEDs 1 and 0.
TEST_F(MonitorTest, ClosingSequencesOfBothBoards) {
    struct Case {
        Board board;
        std::vector<std::string> expected;
    } cases[] = {
        {Board::Arm, {"O8:0", "O9:0", "O15:0", "L5:0", "L4:0", "L1:0", "L0:0", "S0:0"}},
        {Board::Pic, {"O8:0", "O9:0", "L1:0", "L0:0", "S0:0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.board == Board::Arm ? "ARM" : "PIC");
        sent.clear();
        ctx.io.role.fill(model::RoleInput);
        ctx.io.role[8] = ctx.io.role[9] = ctx.io.role[15] = model::RoleOutput;
        SensorMonitor m(ctx, link, c.board);
        m.onActivate();
        // A name edited in the window is expected back in the context after closing.
        m.connectors[0].name = "Light";
        m.onBoardStart(4095, 20);
        sent.clear();
        m.onClose();
        EXPECT_EQ(lines(), c.expected);
        // Each closing line leaves at least 100 fake milliseconds after the one before it.
        for (std::size_t i = 1; i < sent.size(); ++i) {
            EXPECT_GE(sent[i].second - sent[i - 1].second, 100u) << sent[i].first;
        }
        EXPECT_EQ(ctx.io.name[0], "Light");
        EXPECT_EQ(m.state, WindowState::Closed);
        EXPECT_FALSE(m.monitoring);
    }
    // Not monitoring, or the port closed: nothing is sent.
    sent.clear();
    // The first close comes before any banner and the second after the port is closed; neither
    // sends a line.
    SensorMonitor idle(ctx, link, Board::Arm);
    idle.onActivate();
    idle.onClose();
    idle.onActivate();
    idle.onBoardStart(4095, 20);
    sent.clear();
    link.comClose();
    idle.onClose();
    EXPECT_TRUE(sent.empty());
}

// Received text reaches the monitor's log through the link's pump; each wait below gives it up to
// five turns of 150 ms.
TEST_F(MonitorTest, LogThroughTheLinkAndSaving) {
    SensorMonitor m(ctx, link, Board::Arm);
    m.onActivate();
    link.comClose();
    ASSERT_TRUE(link.comOpen(true));
    port.receive("hello\r\n");
    for (int i = 0; i < 5 && m.logLines().empty(); ++i) link.waitMs(150);
    ASSERT_EQ(m.logLines(), std::vector<std::string>{"hello"});
    m.clearClicked();
    EXPECT_TRUE(m.logLines().empty());
    port.receive("a\r\nb\r\n");
    for (int i = 0; i < 5 && m.logLines().size() < 2; ++i) link.waitMs(150);
    char pattern[] = "/tmp/flowtile-monlog-XXXXXX";
    const std::string dir = ::mkdtemp(pattern);
    // saveLog writes the lines joined by CRLF and returns a Status. On failure, such as a folder
    // that does not exist, it carries a non-empty reason.
    const support::Status saved = m.saveLog(dir + "/log.txt");
    ASSERT_TRUE(saved) << (saved ? std::string() : saved.failure().reason);
    const auto bytes = support::readFileBytes(dir + "/log.txt");
    ASSERT_TRUE(bytes.ok());
    EXPECT_EQ(*bytes, "a\r\nb\r\n");
    const support::Status failed = m.saveLog(dir + "/no/such/folder/log.txt");
    ASSERT_FALSE(failed);
    EXPECT_FALSE(failed.failure().reason.empty());
    std::remove((dir + "/log.txt").c_str());
    ::rmdir(dir.c_str());

    // A fast board: the log keeps its newest lines and is never blanked.
    m.clearClicked();
    // fewest tracks the smallest log size seen from the eleventh batch on, after the log has had
    // time to fill.
    std::size_t fewest = 0;
    for (int batch = 0; batch < 30; ++batch) {
        std::string lines;
        // Thirty batches of 100 numbered lines make 3000 lines, so the newest is "L2999".
        for (int i = 0; i < 100; ++i) lines += "L" + std::to_string(batch * 100 + i) + "\r\n";
        port.receive(lines);
        link.waitMs(150);
        if (batch >= 10)
            fewest = fewest == 0 ? m.logLines().size() : std::min(fewest, m.logLines().size());
    }
    // The log is expected never to drop below kMonitorLogKept lines and never to grow past a fifth
    // more than that.
    EXPECT_GE(fewest, kMonitorLogKept);
    EXPECT_LE(m.logLines().size(), kMonitorLogKept + kMonitorLogKept / 5);
    EXPECT_EQ(m.logLines().back(), "L2999");
}

struct ClockTest : ::testing::Test, testing::ToolFixture {};

// Fields come from a std::tm: tm_year 118 is 1900 + 118 = 2018, and the zero-based tm_mon 1 shows
// as "02". Set sends four lines: year, month with day, hour with minute, and seconds.
TEST_F(ClockTest, SetChecksThenSendsFourLinesApart) {
    struct View : ClockView {
        std::vector<ClockField> focus;
        void refresh() override {}
        void focusField(ClockField f) override { focus.push_back(f); }
    } view;
    ClockSetting c(ctx, link);
    c.setView(&view);
    std::tm now{};
    now.tm_year = 118;
    now.tm_mon = 1;
    now.tm_mday = 8;
    now.tm_hour = 14;
    now.tm_min = 5;
    now.tm_sec = 9;
    c.onActivate(&now);
    EXPECT_EQ(c.fields, (std::array<std::string, 6>{"2018", "02", "08", "14", "05", "09"}));
    EXPECT_EQ(c.closeCaption, "msg64");
    c.setClicked();
    ASSERT_EQ(lines(), (std::vector<std::string>{"Ts1:2018", "Ts2:0208", "Ts3:1405", "Ts4:09"}));
    for (std::size_t i = 1; i < sent.size(); ++i)
        EXPECT_GE(sent[i].second - sent[i - 1].second, 100u);
    EXPECT_TRUE(ui.boxes.empty());

    sent.clear();
    // 30 February 2018 fails the date check (msg193, focus on the day). An empty day and hour give
    // msg153 with focus on the day, the first of the two. Year 2036 gives msg157 with focus on the
    // year. None of these sends a line.
    c.fields[kDay] = "30";
    c.setClicked();
    c.fields[kDay] = "";
    c.fields[kHour] = "";
    c.setClicked();
    c.fields = {"2036", "01", "01", "00", "00", "00"};
    c.setClicked();
    EXPECT_TRUE(sent.empty());
    ASSERT_EQ(ui.boxes.size(), 3u);
    EXPECT_EQ(ui.boxes[0].text, "msg193");
    EXPECT_EQ(ui.boxes[0].caption, "Error");
    EXPECT_EQ(ui.boxes[1].text, "msg153");
    EXPECT_EQ(ui.boxes[2].text, "msg157");
    EXPECT_EQ(view.focus, (std::vector<ClockField>{kDay, kDay, kYear}));

    c.getClicked();
    EXPECT_EQ(lines(), std::vector<std::string>{"Tg"});
    // A read reply is "Tg" followed by fourteen digits, split 4-2-2-2-2-2 into the fields. "Ts:1"
    // shows the success box (msg163) and "Ts:0" the error box (msg164).
    c.onReadReply("Tg20240229235958");
    EXPECT_EQ(c.fields, (std::array<std::string, 6>{"2024", "02", "29", "23", "59", "58"}));
    c.onSetReply("Ts:1");
    c.onSetReply("Ts:0");
    EXPECT_EQ(ui.boxes[3].caption, "Success");
    EXPECT_EQ(ui.boxes[3].text, "msg163");
    EXPECT_EQ(ui.boxes[4].caption, "Error");
    EXPECT_EQ(ui.boxes[4].text, "msg164");
}

// With boardArm set, replies arriving on the reopened link reach the clock: the read reply fills
// the fields and "Ts:1" shows the success box.
TEST_F(ClockTest, RepliesReachTheWindowThroughTheArmLink) {
    ctx.io.boardArm = true;
    ClockSetting c(ctx, link);
    c.onActivate();
    link.comClose();
    ASSERT_TRUE(link.comOpen(true));
    port.receive("Tg20200102030405\r\nTs:1\r\n");
    for (int i = 0; i < 5 && ui.boxes.empty(); ++i) link.waitMs(150);
    EXPECT_EQ(c.fields[kYear], "2020");
    EXPECT_EQ(c.fields[kSecond], "05");
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].caption, "Success");
}

struct CameraTest : ::testing::Test, testing::ToolFixture {};

// The threshold control shows only while the saved threshold is non-zero, and each activation
// reads the setting again.
TEST_F(CameraTest, FramesReplaceEachOtherAndTheThresholdIsSent) {
    PixyMonitor p(ctx, link);
    ctx.settings.pixyThreshold = 0;
    p.onActivate();
    EXPECT_FALSE(p.thresholdVisible);
    ctx.settings.pixyThreshold = 5;
    p.onActivate();
    EXPECT_TRUE(p.thresholdVisible);
    p.onShow();
    EXPECT_EQ(p.state, WindowState::Open);
    // A frame line carries signature, x, y, width and height. Repeating the same line still leaves
    // one rectangle, and the label pads the numbers as shown.
    p.onLine("#Pixy 001 140 085 040 030");
    p.onLine("#Pixy 001 140 085 040 030");
    ASSERT_EQ(p.rectangles().size(), 1u);
    EXPECT_EQ(p.labelData, "[No.  1] X=140 Y= 85 W= 40 H= 30\n");
    // A new line replaces the frame: signature 9 draws white, and the test expects the unreadable
    // width to put the right edge at 2 × (10 + 999).
    p.onLine("#Pixy 009 010 010 abc 010");
    ASSERT_EQ(p.rectangles().size(), 1u);
    EXPECT_EQ(p.rectangles()[0].colour, (Rgb{255, 255, 255}));
    EXPECT_EQ(p.rectangles()[0].right, 2 * (10 + 999));
    // A bare "#Pixy" is an empty frame: it leaves no rectangles and an empty label.
    p.onLine("#Pixy");
    EXPECT_TRUE(p.rectangles().empty());
    EXPECT_EQ(p.labelData, "");
    // The threshold goes out as "set_pixy:0," followed by the value and a trailing space.
    p.thresholdChanged(120);
    EXPECT_EQ(lines(), std::vector<std::string>{"set_pixy:0,120 "});
    p.closeClicked();
    EXPECT_EQ(p.state, WindowState::Closed);
    // The frames survive a close; the next show starts with an empty picture.
    p.onLine("#Pixy 002 001 001 001 001");
    p.onShow();
    EXPECT_TRUE(p.rectangles().empty());
    EXPECT_EQ(p.frame().count, 1);
}

struct CompassTest : ::testing::Test, testing::ToolFixture {};

// On a 360 × 360 picture the resting needle points straight up to (180, 30). A
// "D:heading,pitch,roll" line moves it: a heading of 90 points it east to (328, 180), level with
// the centre.
TEST_F(CompassTest, NeedleLampsAndStatus) {
    CompassMonitor c(ctx, link);
    c.setPictureSize(360, 360);
    c.onShow();
    EXPECT_EQ(c.state, WindowState::Open);
    EXPECT_EQ(c.dialDrawings, 1);
    EXPECT_EQ(c.needleEnd, (Point{180, 30}));
    EXPECT_FALSE(c.needleMoved);
    c.onLine("D:090,170,085");
    EXPECT_EQ(c.needleEnd, (Point{328, 180}));
    EXPECT_TRUE(c.needleMoved);
    EXPECT_EQ(c.pitch[4], Lamp::Blue);
    EXPECT_EQ(c.roll[4], Lamp::Blue);
    EXPECT_EQ(c.status, "D:090,170,085");
    // An unreadable heading leaves the needle where it was, while the status still shows the raw
    // line. Pitch 000 lights pitch lamp 8 green and turns lamp 4 white.
    c.onLine("D:xyz,000,400");
    EXPECT_EQ(c.needleEnd, (Point{328, 180}));
    EXPECT_EQ(c.status, "D:xyz,000,400");
    EXPECT_EQ(c.pitch[8], Lamp::Green);
    EXPECT_EQ(c.pitch[4], Lamp::White);
    EXPECT_EQ(c.roll[4], Lamp::Blue);  // 400: unchanged
    // Negative fields are numbers: the needle points left of north, the
    // lamps stop at their low ends.
    c.onLine("D:-10,-10,-10");
    EXPECT_EQ(c.needleEnd, dialPoint(c.centre, -10, kNeedleLength));
    EXPECT_LT(c.needleEnd.x, c.centre.x);
    EXPECT_EQ(c.pitch[8], Lamp::Green);
    EXPECT_EQ(c.roll[0], Lamp::Green);
    // In each row exactly one lamp stays coloured and the rest are white.
    EXPECT_EQ(std::count(c.pitch.begin(), c.pitch.end(), Lamp::White), kLamps - 1);
    EXPECT_EQ(std::count(c.roll.begin(), c.roll.end(), Lamp::White), kLamps - 1);
    c.onShow();  // still open: no new dial
    EXPECT_EQ(c.dialDrawings, 1);
    // A close followed by a show draws the dial a second time.
    c.onClose();
    c.onShow();
    EXPECT_EQ(c.dialDrawings, 2);
}

}  // namespace
}  // namespace flowtile::tools
