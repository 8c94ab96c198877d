/*
 * Models the graph window's state and events: the view reads its public fields and calls one
 * method per click, while the link's route delivers board lines to onSample and onBoardStart. A
 * recording runs in three steps. dispStartClicked confirms the start and picks the file, then
 * clears the buffer and waits. For a wired link it sends "Reset" and waits for onBoardStart; for a
 * wireless link it calls onBoardStart at once. onBoardStart sends "S0:1". Each decoded line then
 * goes through addSample, which moves the time axis and stops the recording when the buffer fills.
 * Stopping sends "S0:0", and when a file was chosen, saveRecording writes the buffer, letting the
 * user pick another path on failure.
 */
#include "core/tools/graph_recorder.h"

#include <cstdio>

#include "core/context/message_ids.h"
#include "core/support/codepage.h"
#include "core/tools/tool_texts.h"

namespace flowtile::tools {

namespace {

// CN09 and CN19 would be white and cream, invisible on a white picture:
// they are orange and brown instead, colours no other connector has.
constexpr std::array<unsigned, kGraphChannels> kSeriesColours{
    0xFF0000, 0x008000, 0x0000FF, 0x808080, 0xFFFF00, 0x000080, 0x800080,
    0x00FFFF, 0xFF8000, 0x808000, 0x00FF00, 0x000000, 0x008080, 0x800000,
    0xC0C0C0, 0xFF00FF, 0xC0DCC0, 0xA6CAF0, 0x994C00, 0xA0A0A4,
};

// Lines of a load report shown in its box; the rest are counted.
constexpr std::size_t kProblemsShown = 10;

}  // namespace

// Only the board kind flag decides; nothing else in the context is checked.
bool graphAvailable(const context::AppContext& ctx) { return ctx.io.boardArm; }

unsigned seriesColour(int channel) {
    // Out-of-range channels get 0 instead of indexing past the table.
    if (channel < 0 || channel >= kGraphChannels) return 0;
    return kSeriesColours[static_cast<std::size_t>(channel)];
}

std::string seriesTitle(int channel) {
    char text[16];
    // Connectors are 0-based here but 1-based in titles: channel 0 gives "CN01" and channel 19
    // gives "CN20".
    std::snprintf(text, sizeof text, "CN%02d", channel + 1);
    return text;
}

GraphRecorder::GraphRecorder(context::AppContext& ctx, serial::Link& link)
    : ctx_(ctx), link_(link) {
    // Every connector starts shown. onActivate does not touch shown or spanIndex, so check boxes
    // and the span choice carry over from one opening to the next.
    shown.fill(true);
}

GraphRecorder::~GraphRecorder() = default;

void GraphRecorder::refresh() {
    // The view may be unset (tests, benchmarks), and then redraw requests are dropped.
    if (view_) view_->refresh();
}

void GraphRecorder::plotChanged() {
    if (view_) view_->plotChanged();
}

void GraphRecorder::onActivate() {
    // Captions, names, status panels and data are reloaded only when the window was closed. The
    // lines after this block run on every activation.
    if (state == WindowState::Closed) {
        state = WindowState::Open;
        started = false;
        const int language = ctx_.language();
        spanLabels.clear();
        for (int i = 0; i < kSpanCount; ++i) spanLabels.push_back(spanLabel(language, i));
        captions.wired = ctx_.msg(kMsgGraphWired);
        captions.wireless = ctx_.msg(kMsgGraphWireless);
        captions.comSetup = ctx_.msg(kMsgGraphComSetup);
        startCaption = ctx_.msg(kMsgGraphStart);
        captions.open = ctx_.msg(kMsgGraphOpenFile);
        captions.csv = ctx_.msg(kMsgGraphToCsv);
        captions.span = ctx_.msg(kMsgGraphSpan);
        captions.yAxis = ctx_.msg(kMsgGraphYAxis);
        captions.timeAxis = ctx_.msg(kMsgGraphTimeAxis);
        captions.valueAxis = ctx_.msg(kMsgGraphValueAxis);
        captions.close = ctx_.msg(kMsgClose);
        // The picture button has no message id, so its caption is chosen here: English for
        // language 1, else the Japanese text converted to the 8-bit codepage like the other
        // captions.
        captions.picture = language == 1 ? "Save Picture" : support::utf8ToCp932("画像保存");
        for (int i = 0; i < kGraphChannels; ++i)
            names[static_cast<std::size_t>(i)] = ctx_.io.name[static_cast<std::size_t>(i)];
        status0 = ctx_.settings.portName;
        status1.clear();
        chartTitle = ctx_.io.graphTitle;
        clearData();
        if (view_) view_->focusClose();
    }
    optionsEnabled = true;
    record = RecordState::Idle;
    refresh();
}

void GraphRecorder::clearData() {
    // Clearing the buffer bumps its generation, so anything the view derived from the old samples
    // is recomputed. The axis goes back to its automatic default.
    buffer_.clear();
    axis = {};
    notice.clear();
    plotChanged();
}

void GraphRecorder::adjustAxis() {
    if (buffer_.empty()) {
        axis = {};
        return;
    }
    // The range runs from the sample at index 0 to the last one, as timeAxisRange slides or fixes
    // it for the chosen span.
    axis = timeAxisRange(spanIndex, buffer_[0].ms, buffer_[buffer_.size() - 1].ms);
}

void GraphRecorder::wiredChosen(bool on) {
    // The link kind cannot change while the options are disabled, which is while a recording runs.
    if (!optionsEnabled) return;
    wired = on;
    refresh();
}

void GraphRecorder::dispStartClicked() {
    // The same button stops a recording, whether it is still waiting for the board or already
    // streaming.
    if (record != RecordState::Idle) {
        stop();
        return;
    }
    // The save box starts ticked; askStart returns its final state through this flag.
    bool box = true;
    if (!view_ || !view_->askStart(box)) {
        record = RecordState::Idle;
        return;
    }
    if (box) {
        const std::string folder = ctx_.settings.graphDataFolder;
        // The proposed name comes from the recorder's clock with ".dat", in the last folder used
        // for graph data.
        const std::string proposed = joinPath(folder, recordingFileName(clock(), ".dat"));
        const std::string path = view_->chooseSavePath(proposed, folder);
        if (path.empty()) {
            record = RecordState::Idle;
            return;
        }
        saveToFile = true;
        // The chosen folder becomes the next default, and status1 keeps the path that
        // saveRecording later writes.
        ctx_.settings.graphDataFolder = folderOf(path);
        status1 = path;
    } else {
        saveToFile = false;
        status1.clear();
    }
    // The previous recording is dropped only once every dialog was confirmed; a cancel above
    // leaves it on the chart.
    clearData();
    record = RecordState::Waiting;
    refresh();
    if (wired) {
        // A wired board is restarted, and the recording goes on in onBoardStart when the board
        // reports its start. A wireless link has no such step and starts directly.
        link_.sendLine("Reset");
    } else {
        onBoardStart();
    }
}

void GraphRecorder::onBoardStart() {
    // The state on entry is kept so that a stop or close during the wait below can be detected by
    // comparison.
    const RecordState entry = record;
    startCaption = ctx_.msg(kMsgGraphStop);
    started = true;
    optionsEnabled = false;
    refresh();
    // Pending events are handled so that the new caption and disabled options appear before the
    // chime and the wait.
    link_.dispatchEvents();
    if (view_) view_->playChime();
    link_.waitMs(100);
    // Stopped or closed meanwhile (the wait lets the window work): no stream.
    if (state != WindowState::Open || record != entry) return;
    link_.sendLine("S0:1");
    record = RecordState::Recording;
    refresh();
}

void GraphRecorder::endRecording() {
    // The stream is switched off for either link kind.
    link_.sendLine("S0:0");
    startCaption = ctx_.msg(kMsgGraphStart);
    record = RecordState::Idle;
    optionsEnabled = true;
    refresh();
}

void GraphRecorder::stop() {
    endRecording();
    // Without a chosen file nothing is written and no message is shown.
    if (!saveToFile) return;
    if (buffer_.empty()) {
        // No sample came (a wireless link that stayed silent): no empty file.
        ctx_.ui->ask(nothingRecordedText(ctx_.language()), ctx_.msg(kMsgGraphStartCaption),
                     context::Icon::Information, context::Buttons::Ok);
        return;
    }
    saveRecording();
}

void GraphRecorder::stopWhenFull() {
    // The buffer is full: the recording stops, and says so. The recording
    // for a file is saved at once.
    notice = bufferFullStatus(ctx_.language());
    endRecording();
    // Nothing is saved without a chosen file. The message names the path only when the save
    // succeeded, and gets an empty path otherwise.
    const bool saved = saveToFile && saveRecording();
    ctx_.ui->ask(bufferFullText(ctx_.language(), buffer_.size(), saved ? status1 : std::string()),
                 ctx_.msg(kMsgGraphStartCaption), context::Icon::Information, context::Buttons::Ok);
}

bool GraphRecorder::addSample(const GraphValues& values) {
    // A full buffer refuses the sample, and then nothing is redrawn and false tells the caller.
    if (!buffer_.append(clock(), values)) return false;
    adjustAxis();
    plotChanged();
    // Only a running recording is stopped; samples added while idle, for example by tests, just
    // fill the buffer.
    if (buffer_.full() && record == RecordState::Recording) stopWhenFull();
    return true;
}

void GraphRecorder::onSample(const std::string& display) {
    // Lines arriving after the buffer filled are ignored before they are decoded. A line too short
    // to decode is dropped silently.
    if (buffer_.full()) return;
    const auto values = wired ? decodeWiredSample(display) : decodeWirelessSample(display);
    if (values) addSample(*values);
}

void GraphRecorder::spanChosen(int index) {
    // An unknown index is ignored. The axis follows a new span at once only while recording;
    // otherwise the span applies from the next sample added.
    if (index < 0 || index >= kSpanCount) return;
    spanIndex = index;
    if (record == RecordState::Recording) {
        adjustAxis();
        plotChanged();
    }
}

void GraphRecorder::connectorToggled(int channel, bool on) {
    if (channel < 0 || channel >= kGraphChannels) return;
    // Only the chart is redrawn; the samples of a hidden connector stay in the buffer and in saved
    // files.
    shown[static_cast<std::size_t>(channel)] = on;
    plotChanged();
}

void GraphRecorder::showFault(const support::Failure& failure) {
    ctx_.ui->ask(failure.reason, kFileErrorCaption, context::Icon::None, context::Buttons::Ok);
}

void GraphRecorder::showProblems(const LoadResult& result, const std::string& path) {
    if (result.problems.empty()) return;
    std::string text =
        ctx_.language() == 1
            ? "Some of the file could not be read and was left out:\n" + path
            : path + support::utf8ToCp932("\n読み込めなかった部分を除いて読み込みました:");
    // This local count, not the member of the same name, limits the listed problems. With 12
    // problems, the 11th sees a count of 10 and appends "…" instead, so 10 lines are listed.
    std::size_t shown = 0;
    for (const support::Failure& p : result.problems) {
        if (shown++ == kProblemsShown) {
            text += "\n…";
            break;
        }
        // Problems with no positive line number show just their reason.
        text += "\n" + (p.line > 0 ? "line " + std::to_string(p.line) + ": " : std::string()) +
                p.reason;
    }
    ctx_.ui->ask(text, kFileErrorCaption, context::Icon::Warning, context::Buttons::Ok);
}

bool GraphRecorder::saveRecording() {
    std::string path = status1;
    if (path.empty()) return false;
    // The loop repeats until a write succeeds or the user cancels the save dialog. Each failure
    // shows its reason first, and the next dialog proposes the path that failed.
    for (;;) {
        const support::Status saved = saveDatFile(path, buffer_);
        if (saved) return true;
        showFault(saved.failure());
        // Nothing recorded is lost: the recording may go somewhere else.
        path = view_ ? view_->chooseSavePath(path, folderOf(path)) : std::string();
        if (path.empty()) return false;
        // A new path replaces status1, so the status panel and any later save use it.
        status1 = path;
        refresh();
    }
}

void GraphRecorder::fileSelClicked() {
    if (!view_) return;
    // The dialog opens in the last folder used for graph data.
    const std::string path = view_->chooseOpenPath(kGraphOpenFilter, ctx_.settings.graphDataFolder);
    if (!path.empty()) openFile(path);
}

void GraphRecorder::openFile(const std::string& path) {
    // The buffer is emptied first, so afterwards it holds only what the loader stored, which may
    // be partial when the load fails.
    clearData();
    const LoadResult result =
        extensionOf(path) == ".dat" ? loadDatFile(path, buffer_) : loadCsvFile(path, buffer_);
    if (result.hasTitle) {
        context::setGraphTitle(ctx_.settings, ctx_.io, result.title);
        chartTitle = result.title;
    }
    // A loaded file is shown whole, from its first to its last sample, whatever span is chosen.
    if (!buffer_.empty()) axis = {true, buffer_[0].ms, buffer_[buffer_.size() - 1].ms};
    // Whatever was read is drawn before a failure is reported.
    plotChanged();
    refresh();
    // On failure the data folder and status panel keep their old values.
    if (!result.status) {
        showFault(result.status.failure());
        return;
    }
    ctx_.settings.graphDataFolder = folderOf(path);
    status1 = path;
    refresh();
    showProblems(result, path);
}

void GraphRecorder::csvClicked() {
    if (!view_) return;
    const std::string path = view_->chooseOpenPath(kGraphCsvFilter, ctx_.settings.graphDataFolder);
    if (path.empty()) return;
    // A buffer of its own: the recording and the lines on the chart stay as they are.
    SampleBuffer converted;
    const LoadResult result = loadDatFile(path, converted);
    if (!result.status) {
        showFault(result.status.failure());
        return;
    }
    showProblems(result, path);
    // The CSV is written next to the .dat file with the same base name, titled with the current
    // graph title rather than any title in the file.
    const std::string csvPath = replaceExtension(path, ".csv");
    if (const support::Status written = writeCsvFile(csvPath, ctx_.io.graphTitle, converted);
        !written) {
        showFault(written.failure());
        return;
    }
    ctx_.ui->ask(ctx_.msg(kMsgGraphCsvDone), kGraphCompletedCaption, context::Icon::Information,
                 context::Buttons::Ok);
}

void GraphRecorder::commSetClicked() {
    // Ignored while a recording runs, like the other options.
    if (!optionsEnabled) return;
    // The port is closed while the settings window is open, and the flag marks that time on the
    // link.
    link_.comClose();
    link_.comSetupActive = true;
    const bool ok = view_ && view_->showComSettings();
    link_.comSetupActive = false;
    // The window goes on talking to the board: with the new settings after
    // OK, with the old ones after Cancel.
    if (!link_.opened()) link_.comOpen(true);
    // The port shown in the status panel changes only after OK.
    if (ok) status0 = ctx_.settings.portName;
    refresh();
}

bool GraphRecorder::closeQuery() {
    // The user is asked only while a recording for a file is running and holds samples. In every
    // other case, including while waiting for the board, the window closes without asking.
    if (!saveToFile || record != RecordState::Recording || buffer_.empty()) return true;
    switch (ctx_.ui->ask(ctx_.msg(kMsgGraphSaveOnClose), ctx_.msg(kMsgWarningCaption),
                         context::Icon::Question, context::Buttons::YesNoCancel)) {
        case context::Answer::Yes:
            // A recording that could not be saved keeps the window open.
            return saveRecording();
        case context::Answer::No:
            return true;
        default:
            // Cancel, or any other answer, keeps the window open.
            return false;
    }
}

void GraphRecorder::onClose() {
    // The board gets the closing sequence only when its stream was started and the port is still
    // open.
    if (started && link_.opened()) {
        for (int i = 0; i < kGraphChannels; ++i) {
            if (ctx_.io.role[static_cast<std::size_t>(i)] != model::RoleOutput) continue;
            // Each connector with the output role is switched off by its 0-based index, 100 ms
            // apart: an output on CN03 gets "O2:0".
            link_.sendLine("O" + std::to_string(i) + ":0");
            link_.waitMs(100);
        }
        if (wired) {
            link_.sendLine("S0:0");
            link_.waitMs(200);
        }
    }
    started = false;
    record = RecordState::Idle;
    startCaption = ctx_.msg(kMsgGraphStart);
    optionsEnabled = true;
    // Marking the window Closed makes the next onActivate reload captions and clear the data.
    state = WindowState::Closed;
}

bool GraphRecorder::closeOnDisconnect() {
    // A window already closed is left alone, and false tells the caller nothing was closed.
    if (state != WindowState::Open) return false;
    // The line is gone; what was recorded for a file is still written.
    if (saveToFile && record != RecordState::Idle && !buffer_.empty()) saveRecording();
    record = RecordState::Idle;
    state = WindowState::Closed;
    if (view_) view_->closeWindow();
    return true;
}

std::string GraphRecorder::proposedPicturePath() const {
    // The picture name is built like a recording's name, with ".png", in the graph data folder.
    return joinPath(ctx_.settings.graphDataFolder, recordingFileName(clock(), ".png"));
}

}  // namespace flowtile::tools
