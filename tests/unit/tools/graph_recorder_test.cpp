// The sensor graph's model over the scripted port and the fake clock: the
// start dialog and its file name, the board's banner and stream, stop and
// save, the close query and closing sequence, files, and a lost line.
#include "core/tools/graph_recorder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "core/context/message_ids.h"
#include "core/serial/link.h"
#include "core/support/text_file.h"
#include "core/tools/tool_texts.h"
#include "serial/fakes.h"
#include "value_lines.h"

namespace flowtile::tools {
namespace {

using serial::testing::FakePort;
using serial::testing::FakePump;
using serial::testing::RecordingUi;

// A scripted view. Each dialog answers with the field preset by the test, and each call is logged
// in `calls` so that tests can check the order. An empty saveAnswer or openAnswer stands for a
// cancelled dialog.
struct View : GraphView {
    bool startAnswer = true;
    bool boxTicked = true;
    std::string saveAnswer;  // empty: the save dialog is cancelled
    std::string openAnswer;
    bool comAnswer = false;
    std::vector<std::string> calls;
    std::string proposed, proposedFolder, openFilter;
    int plots = 0;
    void refresh() override {}
    void plotChanged() override { ++plots; }
    void playChime() override { calls.push_back("chime"); }
    // The recorder hands in `save` as true. The view replaces it with boxTicked and returns
    // startAnswer, where false means the start was refused.
    bool askStart(bool& save) override {
        calls.push_back("ask");
        EXPECT_TRUE(save);  // the box starts ticked
        save = boxTicked;
        return startAnswer;
    }
    // Keeps the proposed name and folder so that tests can check what the recorder offered.
    std::string chooseSavePath(const std::string& p, const std::string& folder) override {
        proposed = p;
        proposedFolder = folder;
        calls.push_back("save dialog");
        return saveAnswer;
    }
    std::string chooseOpenPath(const std::string& filter, const std::string&) override {
        openFilter = filter;
        return openAnswer;
    }
    bool showComSettings() override {
        calls.push_back("com");
        return comAnswer;
    }
    void closeWindow() override { calls.push_back("close"); }
};

// A wired value line for all twenty connectors. Connector k reads base + k, so base 100 gives
// connector 20 the value 120.
std::string wiredLine(int base) { return testing::wiredLine(20, base); }

// Each test begins with the port open, the window activated, language 1 chosen, and a fresh
// temporary data folder. The destructor deletes that folder.
struct GraphFixture : ::testing::Test {
    context::AppContext ctx;
    RecordingUi ui;
    FakePort port;
    FakePump pump;
    serial::Link link{ctx, port, pump};
    GraphRecorder graph{ctx, link};
    View view;
    std::string folder;
    GraphTime now{2018, 2, 8, 14, 5, 9, 0};

    GraphFixture() {
        ctx.ui = &ui;
        // Language 1 selects LangMsg[1], so the texts set below are the captions and questions the
        // tests compare against.
        ctx.settings.language = 1;
        ctx.settings.portName = "/dev/vboard";
        ctx.lang.LangMsg[1][kMsgGraphStart] = "Start";
        ctx.lang.LangMsg[1][kMsgGraphStop] = "Stop";
        ctx.lang.LangMsg[1][kMsgGraphSaveOnClose] = "Save?";
        ctx.lang.LangMsg[1][kMsgGraphCsvDone] = "CSV done";
        // Registering the device name lets the fake port open settings.portName.
        port.devices["/dev/vboard"] = {};
        // mkdtemp fills in the XXXXXX in place, so the pattern must be a writable array. The
        // trailing "/" lets tests append file names directly.
        char pattern[] = "/tmp/flowtile-graphw-XXXXXX";
        folder = std::string(::mkdtemp(pattern)) + "/";
        ctx.settings.graphDataFolder = folder;
        graph.setView(&view);
        // Every reading returns `now` and then advances it by 100 ms, carrying 1000 ms into the
        // seconds. Successive samples are therefore 100 ms apart.
        graph.clock = [this] {
            GraphTime t = now;
            now.millisecond = static_cast<std::uint16_t>(now.millisecond + 100);
            if (now.millisecond >= 1000) {
                now.millisecond = static_cast<std::uint16_t>(now.millisecond - 1000);
                ++now.second;
            }
            return t;
        };
        link.comOpen(true);
        graph.onActivate();
    }
    ~GraphFixture() override { std::filesystem::remove_all(folder); }

    // The board sends a line; the receive side takes it at its next poll.
    void boardSends(const std::string& line) {
        // A line ending of "\r\n" completes the line. The 150 ms wait lets the receive side poll
        // and pass the line to the recorder.
        port.receive(line + "\r\n");
        link.waitMs(150);
    }
    // Recording after the start dialog; `file` ticks the save box.
    void startRecording(bool file) {
        // An empty saveAnswer is never asked for here, because an unticked box skips the save
        // dialog.
        view.boxTicked = file;
        view.saveAnswer = file ? folder + "rec.dat" : "";
        graph.dispStartClicked();
        // In wired mode the recorder waits for the banner before it records, so the banner is sent
        // here.
        if (graph.wired) boardSends("Vantor TM4C1233H6PZ V2.0.0");
        ASSERT_EQ(graph.record, RecordState::Recording);
        // The start commands are cleared so that later checks see only what the test itself
        // causes.
        port.written.clear();
    }
};

// The wired start runs in three steps: the start dialog, the save dialog, and "Reset\r" to the
// board. It then waits in Waiting until the board's banner arrives, and only then sends "S0:1\r"
// to turn the stream on.
TEST_F(GraphFixture, WiredStartProposesTheFileAndWaitsForTheBanner) {
    view.saveAnswer = folder + "chosen/x.dat";
    graph.dispStartClicked();
    // The proposed name is the clock's first reading, written as year, month, day, "_", hour,
    // minute, second, plus ".dat", inside the configured data folder.
    EXPECT_EQ(view.proposed, folder + "20180208_140509.dat");
    EXPECT_EQ(view.proposedFolder, folder);
    EXPECT_TRUE(graph.saveToFile);
    EXPECT_EQ(graph.status1, folder + "chosen/x.dat");
    // The remembered folder becomes the directory of the chosen file, with a trailing "/", even
    // though the proposal was made in the old folder.
    EXPECT_EQ(ctx.settings.graphDataFolder, folder + "chosen/");
    EXPECT_EQ(port.written, "Reset\r");
    EXPECT_EQ(graph.record, RecordState::Waiting);
    // Value lines before the banner are not samples.
    boardSends(wiredLine(0));
    EXPECT_TRUE(graph.samples().empty());
    boardSends("Vantor TM4C1233H6PZ V2.0.0");
    EXPECT_EQ(graph.record, RecordState::Recording);
    EXPECT_EQ(port.written, "Reset\rS0:1\r");
    EXPECT_EQ(graph.startCaption, "Stop");
    EXPECT_FALSE(graph.optionsEnabled);
    EXPECT_TRUE(graph.started);
    EXPECT_EQ(view.calls.back(), "chime");
    boardSends(wiredLine(100));
    ASSERT_EQ(graph.samples().size(), 1u);
    // wiredLine(100) gives connector 20 (index 19) the value 100 + 20 = 120.
    EXPECT_EQ(graph.samples()[0].values[19], 120);
    // The fake clock moves only 100 ms per reading, so this sample is still stamped in the same
    // second as the proposed file name.
    EXPECT_EQ(graph.samples()[0].time.second, 9);
    // Wireless lines are not taken while wired.
    boardSends("AD01=0001" + std::string(100, ' '));
    EXPECT_EQ(graph.samples().size(), 1u);
}

// Both a refused start dialog and a cancelled save dialog leave the recorder Idle without sending
// "Reset". An unticked box skips the save dialog entirely.
TEST_F(GraphFixture, DialogAnswersThatStartNothing) {
    view.startAnswer = false;
    graph.dispStartClicked();
    EXPECT_EQ(graph.record, RecordState::Idle);
    view.startAnswer = true;
    view.saveAnswer.clear();  // the save dialog is cancelled
    graph.dispStartClicked();
    EXPECT_EQ(graph.record, RecordState::Idle);
    EXPECT_EQ(port.written, "");
    // Without the box no file is asked for.
    view.boxTicked = false;
    view.calls.clear();
    graph.dispStartClicked();
    // Only the start dialog was shown; with no file wanted, there is no save dialog.
    EXPECT_EQ(view.calls, (std::vector<std::string>{"ask"}));
    EXPECT_FALSE(graph.saveToFile);
    EXPECT_EQ(graph.status1, "");
}

// Wireless mode has no Reset or banner step: "S0:1\r" goes out at once. Fields are found anywhere
// in the line by their "ADnn=" name. "AD03" fills index 2, and every connector that is not named
// stays kNoValue.
TEST_F(GraphFixture, WirelessStartsAtOnceAndReadsFieldsByName) {
    graph.wiredChosen(false);
    view.boxTicked = false;
    graph.dispStartClicked();
    EXPECT_EQ(port.written, "S0:1\r");
    EXPECT_EQ(graph.record, RecordState::Recording);
    boardSends("XX AD03=0512" + std::string(90, ' '));
    ASSERT_EQ(graph.samples().size(), 1u);
    for (int k = 0; k < kGraphChannels; ++k)
        EXPECT_EQ(graph.samples()[0].values[static_cast<size_t>(k)], k == 2 ? 512 : kNoValue);
    // wiredLine(0) begins with "CN1=" instead of an "ADnn=" name, so in wireless mode it is
    // dropped.
    boardSends(wiredLine(0));  // "CN1=" lines are not samples now
    EXPECT_EQ(graph.samples().size(), 1u);
}

// Stopping sends "S0:0\r" and writes the buffer in the .dat layout. Reading that file back gives
// the same five samples.
TEST_F(GraphFixture, StopSavesTheRecordingThatReloadsToTheSameSamples) {
    startRecording(true);
    for (int i = 0; i < 5; ++i) boardSends(wiredLine(i * 10));
    // This line is shorter than a value line, so it is dropped, and only the five full lines
    // count.
    boardSends("CN1=0001 too short");
    ASSERT_EQ(graph.samples().size(), 5u);
    graph.dispStartClicked();
    EXPECT_EQ(port.written, "S0:0\r");
    EXPECT_EQ(graph.record, RecordState::Idle);
    EXPECT_TRUE(graph.optionsEnabled);
    const auto bytes = support::readFileBytes(folder + "rec.dat");
    ASSERT_TRUE(bytes.ok());
    EXPECT_EQ(*bytes, datBytes(graph.samples()));
    SampleBuffer reloaded;
    EXPECT_EQ(loadDatFile(folder + "rec.dat", reloaded).samples, 5u);
    EXPECT_EQ(reloaded[4].values, graph.samples()[4].values);
}

// The fixture's clock puts samples 100 ms apart. After 600 samples the last one is at first +
// 59900, so the one-minute axis still starts at the first sample. Ten more samples put the last at
// first + 60900, and the axis slides so that it ends there.
TEST_F(GraphFixture, TheAxisFollowsTheSpan) {
    startRecording(false);
    // One sample every 100 ms from the fixture's clock; 1 minute = 600 samples.
    for (int i = 0; i < 600; ++i) graph.onSample(wiredLine(0));
    const std::int64_t first = graph.samples()[0].ms;
    EXPECT_EQ(graph.axis, (AxisRange{false, first, first + 60000}));
    for (int i = 0; i < 10; ++i) graph.onSample(wiredLine(0));
    EXPECT_EQ(graph.axis, (AxisRange{false, first + 900, first + 60900}));
    // kSpanAll switches the axis to automatic, spanning from the first sample to the last.
    graph.spanChosen(kSpanAll);
    EXPECT_EQ(graph.axis, (AxisRange{true, first, first + 60900}));
    // Span 0 is ten seconds, so the axis becomes last − 10000 = first + 50900 up to first + 60900.
    graph.spanChosen(0);
    EXPECT_EQ(graph.axis, (AxisRange{false, first + 50900, first + 60900}));
}

// The buffer is filled to one short of capacity, directly through addSample. The next board sample
// fills it, and that triggers the save and the stop on its own.
TEST_F(GraphFixture, AFullBufferIsSavedAtOnceAndTakesNoMore) {
    startRecording(true);
    GraphValues v{};
    for (size_t i = 0; i + 1 < kGraphCapacity; ++i) graph.addSample(v);
    EXPECT_FALSE(std::filesystem::exists(folder + "rec.dat"));
    EXPECT_TRUE(ui.boxes.empty());
    graph.onSample(wiredLine(0));
    ASSERT_TRUE(std::filesystem::exists(folder + "rec.dat"));
    // The file holds exactly kGraphCapacity records of kDatRecordSize bytes each.
    EXPECT_EQ(std::filesystem::file_size(folder + "rec.dat"), kGraphCapacity * kDatRecordSize);
    // The recording stopped, and the window says so: the stream is off, the
    // button starts again, the status bar and a box name the reason and the file.
    EXPECT_EQ(graph.record, RecordState::Idle);
    EXPECT_EQ(port.written, "S0:0\r");
    EXPECT_EQ(graph.startCaption, "Start");
    EXPECT_TRUE(graph.optionsEnabled);
    EXPECT_EQ(graph.notice, bufferFullStatus(1));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, bufferFullText(1, kGraphCapacity, folder + "rec.dat"));
    // The box's text gives the capacity as the number 72000.
    EXPECT_NE(ui.boxes[0].text.find("72000"), std::string::npos);
    // Once the buffer is full, further lines are ignored.
    graph.onSample(wiredLine(0));
    EXPECT_EQ(graph.samples().size(), kGraphCapacity);
    // A new recording clears the notice.
    view.boxTicked = false;
    graph.dispStartClicked();
    EXPECT_TRUE(graph.notice.empty());
}

// A recording with no samples: closing needs no question, and stopping writes no file. Instead, an
// information box says that nothing was recorded.
TEST_F(GraphFixture, ARecordingWithoutSamplesWritesNoFile) {
    graph.wiredChosen(false);  // a wireless link that stays silent
    view.saveAnswer = folder + "empty.dat";
    graph.dispStartClicked();
    ASSERT_EQ(graph.record, RecordState::Recording);
    EXPECT_TRUE(graph.closeQuery());  // nothing to ask about
    EXPECT_TRUE(ui.boxes.empty());
    graph.dispStartClicked();
    EXPECT_EQ(graph.record, RecordState::Idle);
    EXPECT_FALSE(std::filesystem::exists(folder + "empty.dat"));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, nothingRecordedText(1));
    EXPECT_EQ(ui.boxes[0].icon, context::Icon::Information);
}

// The close query while a file is wanted works as follows. Cancel keeps the window open and writes
// nothing. No allows the close without writing. Yes writes the single sample, which is one record.
TEST_F(GraphFixture, CloseQueryWhileRecordingToAFile) {
    startRecording(true);
    boardSends(wiredLine(0));
    ui.answer = context::Answer::Cancel;
    EXPECT_FALSE(graph.closeQuery());
    EXPECT_EQ(ui.boxes.back().text, "Save?");
    EXPECT_FALSE(std::filesystem::exists(folder + "rec.dat"));
    ui.answer = context::Answer::No;
    EXPECT_TRUE(graph.closeQuery());
    EXPECT_FALSE(std::filesystem::exists(folder + "rec.dat"));
    ui.answer = context::Answer::Yes;
    EXPECT_TRUE(graph.closeQuery());
    EXPECT_EQ(std::filesystem::file_size(folder + "rec.dat"), kDatRecordSize);
    // Not recording to a file: no question.
    ui.boxes.clear();
    // With saveToFile cleared, the query allows the close without showing any box.
    graph.saveToFile = false;
    EXPECT_TRUE(graph.closeQuery());
    EXPECT_TRUE(ui.boxes.empty());
}

// status1 names the file to be saved. It is pointed into a directory that does not exist, so the
// write fails. The error box names that path, then the save dialog's answer is used as the new
// target, and the write there succeeds.
TEST_F(GraphFixture, ASaveThatFailsOffersAnotherPlace) {
    startRecording(true);
    boardSends(wiredLine(0));
    graph.status1 = folder + "gone/rec.dat";
    view.saveAnswer = folder + "instead.dat";
    ui.answer = context::Answer::Yes;
    EXPECT_TRUE(graph.closeQuery());
    EXPECT_EQ(ui.boxes.back().text, "Can't Open File.\n" + folder + "gone/rec.dat");
    EXPECT_EQ(ui.boxes.back().caption, "File Error");
    EXPECT_TRUE(std::filesystem::exists(folder + "instead.dat"));
    // Cancelling the other place keeps the window open.
    graph.status1 = folder + "gone/rec.dat";
    view.saveAnswer.clear();
    // An empty answer cancels the save dialog, so the close is refused.
    EXPECT_FALSE(graph.closeQuery());
}

// Closing sends "O<n>:0\r" for each connector whose role is output (8 and 9 here), then "S0:0\r"
// to stop the stream. The sequence advances the fake pump by at least 400 ms.
TEST_F(GraphFixture, ClosingSwitchesOutputsAndTheStreamOff) {
    ctx.io.role.fill(model::RoleInput);
    ctx.io.role[8] = model::RoleOutput;
    ctx.io.role[9] = model::RoleOutput;
    // The recorder was never started, so onClose writes nothing to the port.
    graph.onClose();  // never started: nothing sent
    EXPECT_EQ(port.written, "");
    // onClose left the window Closed, so it is activated again before a new recording.
    graph.onActivate();
    startRecording(false);
    const std::uint64_t before = pump.now;
    graph.onClose();
    EXPECT_EQ(port.written, "O8:0\rO9:0\rS0:0\r");
    EXPECT_GE(pump.now - before, 400u);
    EXPECT_EQ(graph.state, WindowState::Closed);
    EXPECT_FALSE(graph.started);
    // Wireless closing sends no "S0:0".
    graph.onActivate();
    graph.wiredChosen(false);
    startRecording(false);
    graph.onClose();
    // In wireless mode the outputs are still switched off, but no stream stop is sent.
    EXPECT_EQ(port.written, "O8:0\rO9:0\r");
}

// The stop is scheduled 50 ms into boardSends' 150 ms wait, so it runs while the start after the
// banner is still pending. The port shows "Reset" followed directly by the stop, and "S0:1" is
// never sent.
TEST_F(GraphFixture, StopOrCloseDuringTheBoardStartSendsNoStream) {
    view.boxTicked = false;
    graph.dispStartClicked();
    // The banner comes; while the start waits, the user stops.
    pump.at(pump.now + 50, [this] { graph.dispStartClicked(); });
    boardSends("Vantor TM4C1233H6PZ V2.0.0");
    EXPECT_EQ(port.written, "Reset\rS0:0\r");
    EXPECT_EQ(graph.record, RecordState::Idle);
}

// Only a lowercase ".dat" extension is read as the binary record format; every other name is read
// as CSV.
TEST_F(GraphFixture, LoadingFilesByTheirExtension) {
    SampleBuffer saved;
    GraphValues v{};
    v.fill(3);
    for (int i = 0; i < 10; ++i) saved.append(GraphTime{2018, 2, 8, 14, 5, 9, 0}, v);
    ASSERT_TRUE(support::writeFileAtomic(folder + "a.dat", datBytes(saved)));
    ASSERT_TRUE(support::writeFileAtomic(folder + "DATA.DAT", datBytes(saved)));
    view.openAnswer = folder + "a.dat";
    graph.fileSelClicked();
    EXPECT_EQ(view.openFilter, kGraphOpenFilter);
    EXPECT_EQ(graph.samples().size(), 10u);
    EXPECT_EQ(graph.status1, folder + "a.dat");
    EXPECT_TRUE(ui.boxes.empty());
    // ".DAT" is not ".dat": read as CSV, a title line without samples.
    view.openAnswer = folder + "DATA.DAT";
    graph.fileSelClicked();
    EXPECT_EQ(graph.samples().size(), 0u);
    // Read as CSV, the whole binary content becomes the title line, as its length shows, and no
    // samples are taken.
    EXPECT_EQ(graph.chartTitle.size(), 10 * kDatRecordSize);
    // A CSV file's first line is the graph title.
    ASSERT_TRUE(writeCsvFile(folder + "b.csv", "Maze run", saved));
    view.openAnswer = folder + "b.csv";
    graph.fileSelClicked();
    EXPECT_EQ(graph.samples().size(), 10u);
    EXPECT_EQ(graph.chartTitle, "Maze run");
    EXPECT_EQ(ctx.io.graphTitle, "Maze run");
    EXPECT_EQ(ctx.settings.graphTitle, "Maze run");
    EXPECT_TRUE(graph.axis.automatic);
    // A file that is not there.
    view.openAnswer = folder + "none.dat";
    graph.fileSelClicked();
    EXPECT_EQ(ui.boxes.back().text, "Can't Open File.\n" + folder + "none.dat");
    EXPECT_TRUE(graph.samples().empty());
}

// CSV conversion reads a chosen .dat file and writes a .csv with the same name beside it. The
// first line is the current graph title, then the header, then one row per sample. The recorder's
// own buffer is left untouched.
TEST_F(GraphFixture, CsvConversionLeavesTheRecordingAlone) {
    startRecording(false);
    boardSends(wiredLine(0));
    graph.dispStartClicked();
    SampleBuffer other;
    GraphValues v{};
    v.fill(kNoValue);
    v[0] = 7;
    other.append(GraphTime{2018, 2, 8, 14, 5, 9, 5}, v);
    ASSERT_TRUE(support::writeFileAtomic(folder + "o.dat", datBytes(other)));
    context::setGraphTitle(ctx.settings, ctx.io, "Title");
    view.openAnswer = folder + "o.dat";
    graph.csvClicked();
    EXPECT_EQ(view.openFilter, kGraphCsvFilter);
    const auto read = support::readFileBytes(folder + "o.csv");
    ASSERT_TRUE(read.ok());
    const std::string& csv = *read;
    // Rows end in "\r\n". The time carries milliseconds, and the first value is written as four
    // digits.
    std::string expected = "Title\r\n" + csvHeader() + "\r\n2018/02/08 14:05:09.005,0007,";
    // Connectors with kNoValue appear as "FFFF".
    for (int k = 1; k < kGraphChannels; ++k) expected += "FFFF,";
    EXPECT_EQ(csv, expected + "\r\n");
    EXPECT_EQ(ui.boxes.back().text, "CSV done");
    EXPECT_EQ(ui.boxes.back().caption, "Completed");
    ASSERT_EQ(graph.samples().size(), 1u);
    // The recording still holds its own sample: wiredLine(0) gives connector 1 the value 1.
    EXPECT_EQ(graph.samples()[0].values[0], 1);
}

// Even a cancelled settings dialog ends the link's setup mode and reopens the port once. An
// accepted dialog shows the new port name in status0 and opens that port.
TEST_F(GraphFixture, CommunicationSettingsReopenThePort) {
    const int opensBefore = static_cast<int>(port.opened.size());
    view.comAnswer = false;
    graph.commSetClicked();
    EXPECT_EQ(view.calls.back(), "com");
    EXPECT_FALSE(link.comSetupActive);
    EXPECT_TRUE(link.opened());
    EXPECT_EQ(static_cast<int>(port.opened.size()), opensBefore + 1);
    ctx.settings.portName = "/dev/other";
    port.devices["/dev/other"] = {};
    view.comAnswer = true;
    graph.commSetClicked();
    EXPECT_EQ(graph.status0, "/dev/other");
    EXPECT_EQ(port.current(), "/dev/other");
}

// When a fatal line error is reported, the window closes itself, and the two samples recorded so
// far are still written to the chosen file.
TEST_F(GraphFixture, ALostLineKeepsTheRecordingForItsFile) {
    startRecording(true);
    boardSends(wiredLine(0));
    boardSends(wiredLine(1));
    port.errors = 0x8000;  // a fatal line error
    // The error is seen at the link's next poll, which this wait lets run.
    link.waitMs(150);
    EXPECT_EQ(graph.state, WindowState::Closed);
    EXPECT_EQ(view.calls.back(), "close");
    EXPECT_EQ(std::filesystem::file_size(folder + "rec.dat"), 2 * kDatRecordSize);
}

// Colours are 0xRRGGBB values.
TEST(GraphColours, SeriesColoursAndTitles) {
    EXPECT_EQ(seriesColour(0), 0xFF0000u);
    EXPECT_EQ(seriesColour(17), 0xA6CAF0u);
    EXPECT_EQ(seriesColour(19), 0xA0A0A4u);
    // Every line shows on a white picture, and each has its own colour.
    std::set<unsigned> colours;
    for (int k = 0; k < kGraphChannels; ++k) {
        const unsigned c = seriesColour(k);
        colours.insert(c);
        // Each component is taken from its byte. The sum staying below 3 × 235 keeps every line
        // from being nearly white.
        const unsigned r = c >> 16, g = (c >> 8) & 0xFF, b = c & 0xFF;
        EXPECT_LT(r + g + b, 3u * 235u) << seriesTitle(k);
    }
    EXPECT_EQ(colours.size(), static_cast<std::size_t>(kGraphChannels));
    // Titles are "CN" followed by the connector number, written with two digits.
    EXPECT_EQ(seriesTitle(0), "CN01");
    EXPECT_EQ(seriesTitle(19), "CN20");
}

}  // namespace
}  // namespace flowtile::tools
