// The sensor graph's recorder, the model of the graph window without its
// widgets: the sample buffer, the start button's state, the link choice, the
// time span, the status panels and the captions, with every click as a
// method. Its route (GraphRoute) takes the board's lines; the Qt window
// (ui/tools/graph_window) draws it and forwards its events. ARM board only.
//
// The start button's state (RecordState): idle; waiting for the board's
// banner ("Reset" was sent); recording (the stream was switched on with
// "S0:1").
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/context/app_context.h"
#include "core/serial/link.h"
#include "core/support/status.h"
#include "core/tools/graph_files.h"
#include "core/tools/graph_samples.h"
#include "core/tools/tool_routes.h"

namespace flowtile::tools {

// Only the ARM board offers the graph.
bool graphAvailable(const context::AppContext& ctx);

// Dialog filters, in the "name|pattern|…" form of the other windows.
inline constexpr const char* kGraphSaveFilter = "dat(*.dat)|*.dat|All Files (*.*)|*.*";
inline constexpr const char* kGraphOpenFilter =
    "dat (*.dat)|*.dat|csv (*.csv)|*.csv|All Files (*.*)|*.*";
inline constexpr const char* kGraphCsvFilter = "dat (*.dat)|*.dat|All Files (*.*)|*.*";
inline constexpr const char* kGraphCompletedCaption = "Completed";

// The series colour of connector k (0-based) as 0xRRGGBB.
unsigned seriesColour(int channel);
// "CN01" … "CN20": series titles and check box captions.
std::string seriesTitle(int channel);

// What the model asks of its window.
class GraphView {
public:
    virtual ~GraphView() = default;
    // Redraw the controls (captions, enabled states, status panels, title).
    virtual void refresh() = 0;
    // The buffer changed (cleared, a sample added, a file loaded) or the
    // time axis moved: redraw the chart from the buffer.
    virtual void plotChanged() {}
    virtual void playChime() {}
    virtual void focusClose() {}
    // The start dialog (warning icon, Yes/No, the save box). True for Yes;
    // `saveToFile` holds the box (ticked on entry) and returns its state.
    virtual bool askStart(bool& saveToFile) {
        saveToFile = false;
        return false;
    }
    // The save dialog (dlgSave: filter kGraphSaveFilter, extension "dat",
    // overwrite prompt) with a proposed path; empty when cancelled.
    virtual std::string chooseSavePath(const std::string& /*proposed*/,
                                       const std::string& /*folder*/) {
        return {};
    }
    // The open dialog (dlgOpen) with a filter; empty when cancelled.
    virtual std::string chooseOpenPath(const std::string& /*filter*/,
                                       const std::string& /*folder*/) {
        return {};
    }
    // The communication settings window, modal; true on OK (the settings
    // are then saved).
    virtual bool showComSettings() { return false; }
    // Close the window (the receive side lost the line).
    virtual void closeWindow() {}
};

// The captions of the window, from the message table at opening.
struct GraphCaptions {
    std::string wired, wireless, comSetup, open, csv, span, yAxis, close;
    std::string valueAxis, timeAxis;
    std::string picture;  // the picture button (no message of its own)
};

class GraphRecorder : public GraphRoute {
public:
    GraphRecorder(context::AppContext& ctx, serial::Link& link);
    ~GraphRecorder() override;
    GraphRecorder(const GraphRecorder&) = delete;
    GraphRecorder& operator=(const GraphRecorder&) = delete;

    void setView(GraphView* view) { view_ = view; }
    context::AppContext& context() { return ctx_; }

    // The PC clock that stamps the samples (tests set a fake one).
    std::function<GraphTime()> clock = nowLocalTime;

    // ---- state (read by the view) ----
    bool started = false;  // the board's stream was switched on
    bool wired = true;     // rdoWired chosen
    bool saveToFile = false;
    bool optionsEnabled = true;    // rdoWired, rdoWireless, btnCommSet, btnFileSel, btnCsv
    int spanIndex = kDefaultSpan;  // cmbXAxis: kept from one opening to the next
    std::array<bool, kGraphChannels> shown{};       // chkCN01 … chkCN20
    std::array<std::string, kGraphChannels> names;  // lblCN01 … lblCN20
    std::string startCaption;                       // btnDispStart
    std::string chartTitle;
    std::string status0, status1;  // sBar: the port, the data file
    std::string notice;            // why the recording stopped by itself (a full buffer)
    GraphCaptions captions;
    std::vector<std::string> spanLabels;  // cmbXAxis's items
    AxisRange axis;                       // the time axis
    const SampleBuffer& samples() const { return buffer_; }

    // ---- events ----
    // Opening (FormActivate while closed): captions, names, status, data cleared.
    void onActivate();
    void wiredChosen(bool on);
    void dispStartClicked();                      // btnDispStart
    void spanChosen(int index);                   // cmbXAxis
    void connectorToggled(int channel, bool on);  // chkCNxx
    void fileSelClicked();                        // btnFileSel
    // Loads a `.dat` file (extension exactly ".dat") or else a CSV file into
    // the cleared buffer and plots it, as the open dialog's choice does.
    void openFile(const std::string& path);
    void csvClicked();      // btnCsv
    void commSetClicked();  // btnCommSet
    // The close query: false keeps the window open.
    bool closeQuery();
    // FormClose: the closing sequence to the board.
    void onClose();

    // The proposed name of a picture of the chart (".png" in GraphDatPath).
    std::string proposedPicturePath() const;

    // GraphRoute
    bool closeOnDisconnect() override;
    bool wireless() const override { return !wired; }
    void onSample(const std::string& display) override;
    void onBoardStart() override;

    // Used by the view's benchmarks and tests: a sample stamped now.
    bool addSample(const GraphValues& values);

private:
    void clearData();
    void adjustAxis();
    // The stream off, the start button idle, the options back.
    void endRecording();
    void stop();
    void stopWhenFull();
    // Saves to the path in status panel 1; shows the box on failure.
    bool saveRecording();
    void showFault(const support::Failure& failure);
    void showProblems(const LoadResult& result, const std::string& path);
    void refresh();
    void plotChanged();

    context::AppContext& ctx_;
    serial::Link& link_;
    serial::RouteRegistration route_{link_, this};
    GraphView* view_ = nullptr;
    SampleBuffer buffer_;
};

}  // namespace flowtile::tools
