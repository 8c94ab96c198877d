// The sensor graph against flowtile-vboard: record wired and wireless
// streams, stop, save a `.dat` file that reloads to the same samples and
// converts to the CSV file of those samples, and the closing sequence as the
// board logs it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/serial/link.h"
#include "core/serial/poll_pump.h"
#include "core/serial/posix_port.h"
#include "core/support/text_file.h"
#include "core/tools/graph_recorder.h"
#include "link_wait.h"
#include "serial/fakes.h"
#include "vboard_process.h"

namespace flowtile::tools {
namespace {

// Test double for the recorder's view. Refresh draws nothing, askStart always lets recording
// begin, and both file dialogs return whatever path the test stored beforehand, so the recorder
// runs without any real window.
struct View : GraphView {
    std::string savePath, openPath;
    bool box = true;
    void refresh() override {}
    // The save choice mirrors box. It stays true in the wired test, so the stop click writes
    // run.dat. RecordWireless clears it before starting.
    bool askStart(bool& save) override {
        save = box;
        return true;
    }
    std::string chooseSavePath(const std::string&, const std::string&) override { return savePath; }
    std::string chooseOpenPath(const std::string&, const std::string&) override { return openPath; }
};

// Members are constructed in declaration order. link takes ctx, port and pump, and graph takes ctx
// and link, so moving either line above what it uses would hand it references to objects not yet
// built.
struct GraphIntegration : ::testing::Test {
    context::AppContext ctx;
    serial::testing::RecordingUi ui;
    serial::PosixPort port;
    serial::PollPump pump;
    serial::Link link{ctx, port, pump};
    GraphRecorder graph{ctx, link};
    View view;
    std::string folder;

    // Language 1 is selected, and each test gets a fresh mkdtemp folder ending in a slash. Paths
    // such as folder + "run.dat" and the graph data folder setting can then be joined by plain
    // concatenation.
    GraphIntegration() {
        ctx.ui = &ui;
        ctx.settings.language = 1;
        char pattern[] = "/tmp/flowtile-graph-it-XXXXXX";
        folder = std::string(::mkdtemp(pattern)) + "/";
        ctx.settings.graphDataFolder = folder;
        // This title is the first argument csvLines gets when the expected CSV is built, so
        // changing it here changes the expected CSV text too.
        context::setGraphTitle(ctx.settings, ctx.io, "Line tracer");
        graph.setView(&view);
    }
    // Deletes the folder with the .dat, .csv and board log in it.
    ~GraphIntegration() override { std::filesystem::remove_all(folder); }

    // Waits through waitOnLink, with a 15-second default, until the condition holds or time runs
    // out.
    template <class F>
    bool waitFor(F condition, int ms = 15000) {
        return waitOnLink(link, condition, ms);
    }
    // An unreadable or missing file yields an empty string, so the comparisons that follow fail
    // instead of throwing.
    static std::string readAll(const std::string& path) {
        const auto bytes = support::readFileBytes(path);
        return bytes ? *bytes : std::string();
    }
};

TEST_F(GraphIntegration, RecordWiredSaveReloadAndConvert) {
    const std::string log = folder + "board.log";
    // The board streams every 20 ms and writes its event log inside the test folder, which the
    // fixture's destructor removes.
    VboardProcess board({"--board", "Vantor", "--stream-ms", "20", "--log", log});
    ASSERT_TRUE(board.started());
    ctx.settings.portName = board.path();
    // Every connector is marked as an input except 18 and 19. The range checks on the reloaded
    // samples rely on this split: values 0 to 17 must be inputs, and 18 and 19 outputs that read
    // zero.
    ctx.io.role.fill(model::RoleInput);
    ctx.io.role[18] = model::RoleOutput;
    ctx.io.role[19] = model::RoleOutput;
    ASSERT_TRUE(link.comOpen(true));
    graph.onActivate();

    view.savePath = folder + "run.dat";
    // The first click starts recording. askStart reports save as true, so the recorder uses
    // savePath for the file.
    graph.dispStartClicked();
    ASSERT_TRUE(waitFor([&] { return graph.record == RecordState::Recording; }));
    // At one sample per 20 ms, 30 samples take about 0.6 s, well inside the 15-second wait.
    ASSERT_TRUE(waitFor([&] { return graph.samples().size() >= 30; }));
    graph.dispStartClicked();  // stop: "S0:0" and the file
    EXPECT_EQ(graph.record, RecordState::Idle);
    // The count is taken after the stop click, so no later sample can change it.
    const std::size_t recorded = graph.samples().size();

    // The file holds exactly the recorded samples and reloads to them.
    EXPECT_EQ(readAll(folder + "run.dat"), datBytes(graph.samples()));
    SampleBuffer reloaded;
    const LoadResult r = loadDatFile(folder + "run.dat", reloaded);
    ASSERT_EQ(r.samples, recorded);
    for (std::size_t i = 0; i < recorded; ++i) {
        EXPECT_EQ(reloaded[i].time, graph.samples()[i].time) << i;
        EXPECT_EQ(reloaded[i].values, graph.samples()[i].values) << i;
    }
    // The board streams inputs within the 12-bit range and its outputs off.
    for (const GraphSample& s : reloaded.samples()) {
        for (int k = 0; k < 18; ++k) {
            EXPECT_GE(s.values[static_cast<size_t>(k)], 0);
            EXPECT_LE(s.values[static_cast<size_t>(k)], 4095);
        }
        EXPECT_EQ(s.values[18], 0);
        EXPECT_EQ(s.values[19], 0);
    }
    EXPECT_TRUE(reloaded.ordered());

    // To CSV beside it: the title, the header and one line per sample.
    view.openPath = folder + "run.dat";
    // csvClicked converts the file named by openPath and writes run.csv next to it, which is where
    // the file is read back from.
    graph.csvClicked();
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes.back().caption, "Completed");
    std::string expected;
    // Each expected CSV line ends in CR LF.
    for (const std::string& line : csvLines("Line tracer", reloaded)) expected += line + "\r\n";
    EXPECT_EQ(readAll(folder + "run.csv"), expected);
    SampleBuffer fromCsv;
    const LoadResult c = loadCsvFile(folder + "run.csv", fromCsv);
    EXPECT_TRUE(c.problems.empty());
    ASSERT_EQ(fromCsv.size(), recorded);
    EXPECT_EQ(fromCsv[recorded - 1].values, reloaded[recorded - 1].values);

    // Closing switches the outputs and the stream off.
    graph.onClose();
    link.comClose();
    std::string events;
    ASSERT_TRUE(waitFor([&] {
        events = readAll(log);
        return events.find("\"S0:0\"") != std::string::npos &&
               events.rfind("\"O19:0\"") != std::string::npos;
    }));
    // The search starts at the stream-on command so that O18:0, O19:0 and S0:0 are matched only
    // after recording began. The Reset check looks anywhere in the log.
    const std::size_t start = events.find("board cmd \"S0:1\"");
    ASSERT_NE(start, std::string::npos);
    const std::size_t o18 = events.find("board cmd \"O18:0\"", start);
    const std::size_t o19 = events.find("board cmd \"O19:0\"", start);
    ASSERT_NE(o18, std::string::npos);
    ASSERT_NE(o19, std::string::npos);
    EXPECT_LT(o18, o19);
    EXPECT_NE(events.find("board cmd \"S0:0\"", o19), std::string::npos);
    EXPECT_NE(events.find("board cmd \"Reset\""), std::string::npos);
}

TEST_F(GraphIntegration, RecordWireless) {
    // No --log option is given, so this test checks only the recorder state and the sample values.
    VboardProcess board({"--board", "Vantor", "--wireless", "--stream-ms", "20"});
    ASSERT_TRUE(board.started());
    ctx.settings.portName = board.path();
    ASSERT_TRUE(link.comOpen(true));
    graph.onActivate();
    // Selects the wireless stream. With box false, askStart reports that nothing is to be saved.
    graph.wiredChosen(false);
    view.box = false;
    graph.dispStartClicked();
    // Checked straight after the click, without waitFor, so the recorder must switch to Recording
    // synchronously.
    EXPECT_EQ(graph.record, RecordState::Recording);
    ASSERT_TRUE(waitFor([&] { return graph.samples().size() >= 10; }));
    for (const GraphSample& s : graph.samples().samples())
        for (std::int16_t v : s.values) EXPECT_NE(v, kNoValue);
    graph.dispStartClicked();
    graph.onClose();
    link.comClose();
    // No message box may appear during the whole run, including on close.
    EXPECT_TRUE(ui.boxes.empty());
}

}  // namespace
}  // namespace flowtile::tools
