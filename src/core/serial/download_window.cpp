/*
 * Holds the download window's state and reacts to its buttons, timer and transfer results, pushing
 * changes through an optional view that is null-checked before each call. The constructor
 * registers the window as the link's download route. formShow puts it in the idle state,
 * startClicked or the auto-start timer advance the tag, and runTransfer hands the window to an ARM
 * or PIC download object. That object reports back through noteFailure and finishTransfer. The log
 * collapses identical consecutive lines. Because lineCount reports 0 during a transfer, the link's
 * appendLog never clears the log mid-transfer.
 */
#include "core/serial/download_window.h"

#include <charconv>

#include "core/context/message_ids.h"
#include "core/serial/arm_download.h"
#include "core/serial/pic_download.h"

namespace flowtile::serial {

namespace {

// Identical lines in a row shown before the rest are only counted.
constexpr long kShownRepeats = 3;

// Parses the whole text as a decimal int; an empty text, trailing characters such as "50ms" or a
// value outside int range all give 100 instead, while "-5" parses as -5.
int fieldValue(const std::string& text) {
    int value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end || text.empty()) return 100;
    return value;
}

}  // namespace

const char* imageExtension(bool arm) { return arm ? ".bin" : ".Hex"; }

std::string imageFilter(bool arm) {
    const std::string ext = imageExtension(arm);
    return "Program (*" + ext + ")|*" + ext + "|All Files (*.*)|*.*";
}

DownloadWindow::DownloadWindow(app::AppContext& ctx, Link& link) : ctx_(ctx), link_(link) {
    link_.routes().download = this;
}

DownloadWindow::~DownloadWindow() {
    // Only clears the route if it still points here, so a window registered after this one keeps
    // its route.
    if (link_.routes().download == this) link_.routes().download = nullptr;
}

std::string DownloadWindow::imagePath() const {
    // With no folder the name stands alone; folder "/x" or "/x/" with name "a.bin" both give
    // "/x/a.bin".
    if (imageFolder.empty()) return imageName;
    return imageFolder.back() == '/' ? imageFolder + imageName : imageFolder + "/" + imageName;
}

int DownloadWindow::sendTimeoutValue() const { return fieldValue(sendTimeoutText); }
int DownloadWindow::ackTimeoutValue() const { return fieldValue(ackTimeoutText); }

void DownloadWindow::refresh() {
    if (view_) view_->refresh();
}

void DownloadWindow::clear() {
    log_.clear();
    lastLine_.clear();
    repeats_ = 0;
    if (view_) view_->logCleared();
}

int DownloadWindow::lineCount() const {
    // The log of a running transfer is kept whole: repeats are collapsed, so
    // it stays as small as the image's packet count.
    return tag == kDownloadTransfer ? 0 : static_cast<int>(log_.size());
}

void DownloadWindow::appendLine(const std::string& text) {
    // repeats_ counts copies after the first. A line arriving five times logs three copies
    // (repeats_ 1 and 2 still pass) and only counts the fourth and fifth, leaving repeats_ at 4.
    // After clear() the log is empty, so the same text starts a new run.
    if (!log_.empty() && text == lastLine_) {
        // A few repeats stay as they are ("Ack Tout!" for each of three
        // pings); the rest are only counted.
        if (++repeats_ >= kShownRepeats) return;
    } else {
        flushRepeats();
        lastLine_ = text;
    }
    log_.push_back(text);
    if (view_) view_->logAppended(text);
}

void DownloadWindow::flushRepeats() {
    // Runs before a different line is logged and when a transfer ends, so a run's summary follows
    // its shown copies. In the five-copy example total is 5 and "... repeated 5 times" is logged;
    // a run of two or three writes nothing. repeats_ is reset either way.
    const long total = repeats_ + 1;
    const bool counted = repeats_ >= kShownRepeats;
    repeats_ = 0;
    if (!counted) return;
    std::string count = std::to_string(total);
    // Inserts separators from the right: "1234567" gets a comma at 4, then at 1, giving
    // "1,234,567".
    for (int at = static_cast<int>(count.size()) - 3; at > 0; at -= 3) count.insert(at, ",");
    const std::string line = "... repeated " + count + " times";
    log_.push_back(line);
    if (view_) view_->logAppended(line);
}

void DownloadWindow::appendLog(const std::string& text) { serial::appendLog(*this, text); }

void DownloadWindow::refreshPortText() {
    // A full-width colon between the name and the speed.
    portText = ctx_.settings.portName + "\x81\x46" + std::to_string(ctx_.settings.baudRate) + "bps";
    fontText = "FontSize:" + std::to_string(fontSize);
}

void DownloadWindow::compactForm() {
    expanded = false;
    autoStartChecked = true;
    autoStartEnabled = false;
}

void DownloadWindow::formShow() {
    if (view_) view_->stopAutoStartTimer();
    // The tag, labels and buttons are reset on every show. clear() empties the log and the repeat
    // count, and the timeout fields are filled as text so that formClose can parse them back.
    tag = kDownloadIdle;
    outcome = DownloadOutcome::None;
    caption = kDownloadCaption;
    programLabel = kUserProgramLabel;
    compactForm();
    progressVisible = false;
    cancelRequest = false;
    status0.clear();
    status1.clear();
    clear();
    // The cable message is shown for every profile except ProfilePelta.
    msg1 = {ctx_.profile != model::ProfilePelta, ctx_.msg(kMsgDownloadCable), LabelColour::Red};
    msg2 = {true, ctx_.msg(kMsgDownloadPressStart), LabelColour::Red};
    startCaption = ctx_.msg(kMsgDownloadStart);
    cancelCaption = ctx_.msg(kMsgDownloadCancel);
    openCaption = ctx_.msg(kMsgDownloadChangeFile);
    startEnabled = true;
    openEnabled = true;
    sendText.clear();
    refreshPortText();
    hexDisplay = true;
    ackTimeoutText = std::to_string(ctx_.settings.ackTimeout);
    sendTimeoutText = std::to_string(ctx_.settings.sendTimeout);
    autoStartVisible = !armBoard();
    refresh();
    if (view_) view_->focusStart();
}

void DownloadWindow::formClose() {
    if (view_) view_->stopAutoStartTimer();
    // A field fieldValue cannot parse is stored as 100, overwriting the saved timeout.
    ctx_.settings.sendTimeout = sendTimeoutValue();
    ctx_.settings.ackTimeout = ackTimeoutValue();
    tag = kDownloadClosed;
}

void DownloadWindow::startClicked() {
    if (!startEnabled) return;
    // A click in the idle state only prepares. An ARM board gets the progress bar and the ready
    // message. A PIC board is sent the line "Reset" and its tag stays idle. Any click once the tag
    // has left idle runs the transfer.
    if (tag == kDownloadIdle) {
        if (armBoard()) {
            progressVisible = true;
            progressPosition = 0;
            refresh();
            showReady();
        } else {
            link_.sendLine("Reset");
        }
        return;
    }
    tag = kDownloadTransfer;
    runTransfer();
}

void DownloadWindow::showReady() {
    if (startEnabled) {
        if (view_) view_->playChime();
        msg1.visible = false;
        msg2 = {true, ctx_.msg(kMsgDownloadReady), LabelColour::Blue};
        if (view_) view_->focusStart();
    }
    // With auto start on, the view's timer later calls autoStartTimer. With it off, the tag
    // becomes transfer so that the next Start click runs it.
    if (autoStartChecked) {
        if (view_) view_->startAutoStartTimer();
    } else {
        tag = kDownloadTransfer;
    }
    refresh();
}

void DownloadWindow::autoStartTimer() {
    if (view_) view_->stopAutoStartTimer();
    // The timer may fire after the window was closed or the loader refused; those tags end it
    // without a transfer.
    if (tag == kDownloadClosed || tag == kDownloadRefused) return;
    tag = kDownloadTransfer;
    runTransfer();
}

void DownloadWindow::runTransfer() {
    if (armBoard()) {
        ArmDownload(*this).start();
    } else {
        PicDownload(*this).start();
    }
}

void DownloadWindow::prepareTransfer() {
    msg1.visible = false;
    msg2 = {true, ctx_.msg(kMsgDownloadReady), LabelColour::Blue};
    startEnabled = false;
    openEnabled = false;
    cancelRequest = false;
    status0.clear();
    outcome = DownloadOutcome::None;
    failure.reset();
    refresh();
    // Handles pending window events and runs one receive poll, so the changed labels and disabled
    // buttons are dealt with before the transfer proceeds.
    link_.dispatchEvents();
}

void DownloadWindow::noteFailure(support::Failure f) {
    link_.reply().downloadFailed = true;
    // Each call marks the link's reply as failed, but only the first failure since prepareTransfer
    // is kept, so a follow-on error does not replace the reason finishTransfer shows.
    if (!failure) failure = std::move(f);
}

support::Failure DownloadWindow::failureFor(DownloadCause cause, const std::string& detail) const {
    support::Failure f;
    // A message id of 0 makes finishTransfer show the reason alone. For causes where the line may
    // be at fault, kMsgDownloadFailed is shown before the reason.
    f.message = causeMayBeTheLine(cause) ? kMsgDownloadFailed : 0;
    f.reason = downloadCauseText(ctx_.language(), cause, detail);
    return f;
}

void DownloadWindow::noteFailure(DownloadCause cause, const std::string& detail) {
    noteFailure(failureFor(cause, detail));
}

void DownloadWindow::finishTransfer() {
    flushRepeats();
    // The flag comes from the link's reply state, set through noteFailure; when both it and
    // cancelRequest are set, the outcome is Failed.
    const bool failed = link_.reply().downloadFailed;
    const bool arm = armBoard();
    if (failed || cancelRequest) {
        outcome = failed ? DownloadOutcome::Failed : DownloadOutcome::Cancelled;
        progressVisible = false;
        startEnabled = false;
        msg2 = {true, ctx_.msg(kMsgDownloadStopped), LabelColour::Red};
        status0.clear();
        // A PIC window returns to idle only after a failed or cancelled transfer, while an ARM one
        // returns at the end in every outcome. In both cases a tag set to closed or refused
        // meanwhile is kept.
        if (!arm && tag == kDownloadTransfer) tag = kDownloadIdle;
        refresh();
        if (failed) {
            // The noted cause, after message 75 where the line may be at fault.
            std::string text = ctx_.msg(kMsgDownloadFailed);
            if (failure) {
                text = failure->message > 0 ? ctx_.msg(failure->message) + "\n" + failure->reason
                                            : failure->reason;
            }
            ctx_.ui->ask(text, kErrorCaption, app::Icon::Error, app::Buttons::Ok);
        } else {
            ctx_.ui->ask(ctx_.msg(kMsgDownloadCancelled), kInformationCaption, app::Icon::Warning,
                         app::Buttons::Ok);
        }
    } else {
        outcome = DownloadOutcome::Succeeded;
        progressVisible = false;
        refresh();
        ctx_.ui->ask(ctx_.msg(kMsgDownloadCompleted), kInformationCaption, app::Icon::Information,
                     app::Buttons::Ok);
        if (!arm && !pwrOnRun) link_.comWrite("R");
        // The expanded form stays open with Cancel relabelled Close; the compact form asks the
        // view to close with 1.
        if (expanded) {
            cancelCaption = ctx_.msg(kMsgClose);
            msg2.text = ctx_.msg(kMsgDownloadFinished);
        } else if (view_) {
            view_->closeWindow(1);
        }
    }
    if (arm && tag == kDownloadTransfer) tag = kDownloadIdle;
    openEnabled = true;
    cancelRequest = false;
    refresh();
    // The line was lost during the transfer: nothing more can be done here.
    if (link_.stopRequest() && !link_.opened() && view_) view_->closeWindow(2);
}

void DownloadWindow::cancelClicked() {
    // During a transfer, Cancel only sets cancelRequest and leaves the window open, and
    // finishTransfer reports a cancel when it sees the flag.
    if (progressVisible) {
        cancelRequest = true;
        refresh();
        return;
    }
    if (view_) view_->closeWindow(2);
}

void DownloadWindow::refuseLoader(const std::string& line) {
    refresh();
    ctx_.ui->ask(line, kRefusedCaption, app::Icon::Warning, app::Buttons::Ok);
    if (view_) view_->closeWindow(2);
}

void DownloadWindow::onLoaderLine(const std::string& display) { handleLoaderLine(*this, display); }

void DownloadWindow::closeOnDisconnect() {
    tag = kDownloadClosed;
    cancelRequest = true;
    if (view_) view_->closeWindow(2);
}

void DownloadWindow::changeFileClicked() {
    if (!view_) return;
    const std::string path = view_->chooseImage(imageFilter(armBoard()));
    if (path.empty()) return;
    const auto slash = path.find_last_of('/');
    // The folder keeps its trailing slash: "/x/a.bin" gives "/x/" and "a.bin", while a bare
    // "a.bin" gives an empty folder. The folder is also stored as the user folder.
    imageFolder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    imageName = slash == std::string::npos ? path : path.substr(slash + 1);
    ctx_.userFolder = imageFolder;
    refresh();
}

void DownloadWindow::addToHistory() {
    if (sendText.empty()) return;
    // Empty and already present texts are skipped, so each distinct text appears once, in the
    // order first entered.
    for (const std::string& entry : sendHistory)
        if (entry == sendText) return;
    sendHistory.push_back(sendText);
}

void DownloadWindow::sendClicked() {
    // An empty text still goes to sendLine, which sends the head and delimiter bytes alone; only
    // the history skips it.
    link_.sendLine(sendText);
    addToHistory();
    refresh();
}

void DownloadWindow::sendEnter() {
    addToHistory();
    refresh();
    if (view_) view_->focusSend();
}

void DownloadWindow::clearClicked() { clear(); }

void DownloadWindow::sendModeDoubleClicked() {
    binaryMode = !binaryMode;
    refresh();
}

void DownloadWindow::fontPanelDoubleClicked() {
    if (!view_) return;
    if (const int size = view_->chooseFontSize(fontSize); size > 0) {
        fontSize = size;
        fontText = "FontSize:" + std::to_string(fontSize);
        refresh();
    }
}

void DownloadWindow::portPanelDoubleClicked() {
    // The port is closed before the settings dialog and is not reopened here. comSetupActive is
    // set only while the dialog is shown, which lets the framing take board words as the search's
    // answer.
    link_.comClose();
    link_.comSetupActive = true;
    const bool ok = view_ && view_->showComSettings();
    link_.comSetupActive = false;
    if (ok) refreshPortText();
    refresh();
}

void DownloadWindow::statusBarDoubleClicked() {
    // Collapsing goes through compactForm, which also re-checks auto start and disables its box;
    // expanding only enables that box.
    if (expanded) {
        compactForm();
    } else {
        expanded = true;
        autoStartEnabled = true;
    }
    refresh();
}

void DownloadWindow::setAutoStart(bool on) {
    autoStartChecked = on;
    refresh();
}

void DownloadWindow::setHexDisplay(bool on) { hexDisplay = on; }

}  // namespace flowtile::serial
