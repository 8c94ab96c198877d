/*
 * The download window's model, driven by its view's events or headless, and the place the
 * transfers report to. Start or the auto-start timer moves `state` to Transfer and calls
 * runTransfer, which runs an ArmTransfer or a PicTransfer while the link's waits can be cut short
 * by `cancelRequest`. finishTransfer then turns the result into the outcome, the labels and a
 * message box. On a PIC board the first Start asks the board first: either it probes for a loader
 * still waiting for records or it sends "Reset". Board lines arrive through take(), and log lines
 * go through appendLine, which collapses runs of identical lines.
 */
#include "core/download/download_session.h"

#include "core/context/message_ids.h"
#include "core/context/own_texts.h"
#include "core/download/arm_transfer.h"
#include "core/download/loader_lines.h"
#include "core/download/pic_transfer.h"
#include "core/support/numbers.h"
#include "core/support/paths.h"

namespace flowtile::download {

namespace {

// Identical lines in a row shown before the rest are only counted.
constexpr long kShownRepeats = 3;

// A time-out field: the digits alone (a "-" may lead), else 100.
int fieldValue(const std::string& text) {
    // Blanks::None on both sides with `false` is the strict form of parseInt, so any field that
    // does not parse falls back to 100.
    constexpr support::IntSyntax kField{support::Blanks::None, support::Blanks::None, false};
    return support::parseInt(text, kField).value_or(100);
}

}  // namespace

const char* imageExtension(bool arm) { return arm ? ".bin" : ".Hex"; }

std::string imageFilter(bool arm) {
    const std::string ext = imageExtension(arm);
    // For the ARM board this gives "Program (*.bin)|*.bin|All Files (*.*)|*.*".
    return "Program (*" + ext + ")|*" + ext + "|All Files (*.*)|*.*";
}

DownloadSession::DownloadSession(context::AppContext& ctx, serial::Link& link)
    : ctx_(ctx), link_(link) {}

// The "Binary" display is this window's setting: it goes with the window.
DownloadSession::~DownloadSession() { link_.binaryDisplay = false; }

void DownloadSession::setImagePath(const std::string& path) {
    const support::PathParts parts = support::splitPath(path);
    imageFolder = parts.folder;
    imageName = parts.name;
}

std::string DownloadSession::imagePath() const {
    if (imageFolder.empty()) return imageName;
    // Adds a "/" only when the folder lacks one: "C:/img" and "C:/img/" with "a.bin" both give
    // "C:/img/a.bin".
    return imageFolder.back() == '/' ? imageFolder + imageName : imageFolder + "/" + imageName;
}

int DownloadSession::sendTimeoutValue() const { return fieldValue(sendTimeoutText); }
int DownloadSession::ackTimeoutValue() const { return fieldValue(ackTimeoutText); }

void DownloadSession::refresh() {
    if (view_) view_->refresh();
}

void DownloadSession::clear() {
    log_.clear();
    lastLine_.clear();
    repeats_ = 0;
    if (view_) view_->logCleared();
}

int DownloadSession::lineCount() const {
    // The log of a running transfer is kept whole: repeats are collapsed, so
    // it stays as small as the image's packet count.
    return state == DownloadState::Transfer ? 0 : static_cast<int>(log_.size());
}

void DownloadSession::appendLine(const std::string& text) {
    // After a clear the log is empty, so the first line is never taken as a repeat, even if it
    // equals the old lastLine_.
    if (!log_.empty() && text == lastLine_) {
        // A few repeats stay as they are ("Ack Tout!" for each of three
        // pings); the rest are only counted.
        if (++repeats_ >= kShownRepeats) return;
    } else {
        // The count of the run that is ending must be written before the new line, so it sits
        // right after that run.
        flushRepeats();
        lastLine_ = text;
    }
    log_.push_back(text);
    if (view_) view_->logAppended(text);
}

void DownloadSession::flushRepeats() {
    // repeats_ counts only the copies after the first, hence the +1. Runs of one to three lines
    // were shown in full and get no count line.
    const long total = repeats_ + 1;
    const bool counted = repeats_ >= kShownRepeats;
    repeats_ = 0;
    if (!counted) return;
    std::string count = std::to_string(total);
    // Inserts from the right every three digits: "1234567" gets a comma at 4, then at 1, giving
    // "1,234,567".
    for (int at = static_cast<int>(count.size()) - 3; at > 0; at -= 3) count.insert(at, ",");
    const std::string line = "... repeated " + count + " times";
    log_.push_back(line);
    if (view_) view_->logAppended(line);
}

void DownloadSession::appendLog(const std::string& text) { serial::appendLog(*this, text); }

void DownloadSession::refreshPortText() {
    // A full-width colon between the name and the speed.
    portText = ctx_.settings.portName + "\x81\x46" + std::to_string(ctx_.settings.baudRate) + "bps";
    fontText = "FontSize:" + std::to_string(fontSize);
}

void DownloadSession::compactForm() {
    expanded = false;
    autoStartChecked = true;
    autoStartEnabled = false;
}

void DownloadSession::onShow() {
    if (view_) view_->stopAutoStartTimer();
    state = DownloadState::Idle;
    outcome = DownloadOutcome::None;
    caption = kDownloadCaption;
    programLabel = context::ownText(context::OwnText::UserProgramLabel, ctx_.language());
    compactForm();
    progressVisible = false;
    cancelRequest = false;
    status0.clear();
    status1.clear();
    clear();
    // The cable prompt is hidden only on the Pelta profile.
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
    // The fields start from the saved settings. onClose writes them back through fieldValue, so a
    // field left non-numeric is stored as 100.
    ackTimeoutText = std::to_string(ctx_.settings.ackTimeout);
    sendTimeoutText = std::to_string(ctx_.settings.sendTimeout);
    // The auto-start checkbox is offered on PIC boards only.
    autoStartVisible = !armBoard();
    refresh();
    if (view_) view_->focusStart();
}

void DownloadSession::onClose() {
    if (view_) view_->stopAutoStartTimer();
    ctx_.settings.sendTimeout = sendTimeoutValue();
    ctx_.settings.ackTimeout = ackTimeoutValue();
    state = DownloadState::Closed;
}

void DownloadSession::startClicked() {
    if (!startEnabled) return;
    // A new start: an earlier cancel is spent. (A cancel from here until the
    // transfer ends counts, also one before the auto start.)
    cancelRequest = false;
    // On the ARM board the first Start only readies the window. The transfer runs on the
    // auto-start timer, or on the next Start once showReady has set Transfer.
    if (state == DownloadState::Idle) {
        if (armBoard()) {
            progressVisible = true;
            progressPosition = 0;
            refresh();
            showReady();
        } else if (!PicTransfer::fileSendable(imagePath())) {
            // A missing or damaged file is named before the board is asked
            // for anything: the transfer refuses it at once.
            state = DownloadState::Transfer;
            runTransfer();
        } else if (loaderWaitsForRecords()) {
            // The loader of a download that ended without "R" is still
            // there: no "Reset", whose "R" it would take as run.
            appendLog("DownLoad : Loader waiting for records (no Reset sent).");
            showReady();
        } else if (state == DownloadState::Idle && !cancelRequest) {
            link_.sendLine("Reset");
        }
        return;
    }
    state = DownloadState::Transfer;
    runTransfer();
}

serial::WaitInterruption DownloadSession::interruptWaits() {
    // The predicate asks the view for a cancel before reading the flag, so a front end such as
    // flowtilec's Ctrl+C handler is heard during every wait.
    return serial::WaitInterruption(link_, [this] {
        if (view_) view_->checkCancel();
        return cancelRequest;
    });
}

bool DownloadSession::loaderWaitsForRecords() {
    serial::ReplyState& reply = link_.reply();
    // While set, loaderPhase reports Probing rather than Waiting for the duration of the probe.
    probing_ = true;
    // Cleared before, so a reply seen earlier cannot answer the probe, and cleared after, so the
    // probe's own "." does not linger into later waits.
    reply.replySeen = false;
    bool answered = false;
    {
        // Scoped to the probe alone, so the interruption ends before probing_ is reset.
        const serial::WaitInterruption interruption = interruptWaits();
        answered = link_.sendLine(kLoaderProbeRecord) && link_.waitReply(ackTimeoutValue());
    }
    probing_ = false;
    reply.replySeen = false;
    // An answer counts only if the window is still idle and uncancelled; a cancel during the probe
    // means no loader is assumed.
    return answered && state == DownloadState::Idle && !cancelRequest;
}

void DownloadSession::showReady() {
    // The chime and prompt are given only while Start is usable, i.e. not while a transfer has the
    // buttons off.
    if (startEnabled) {
        if (view_) view_->playChime();
        msg1.visible = false;
        msg2 = {true, ctx_.msg(kMsgDownloadReady), LabelColour::Blue};
        if (view_) view_->focusStart();
    }
    if (autoStartChecked) {
        if (view_) view_->startAutoStartTimer();
    } else {
        state = DownloadState::Transfer;
    }
    refresh();
}

void DownloadSession::autoStartTimer() {
    if (view_) view_->stopAutoStartTimer();
    // The timer may still fire after the window closed or the loader was refused; nothing starts
    // then.
    if (state == DownloadState::Closed || state == DownloadState::Refused) return;
    state = DownloadState::Transfer;
    // Asked here too, since no wait has run yet that would poll the view.
    if (view_) view_->checkCancel();
    if (cancelRequest) {
        // Cancelled while the auto start waited: nothing was sent.
        finishTransfer(TransferResult{true});
        return;
    }
    runTransfer();
}

void DownloadSession::runTransfer() {
    // Lives for the whole transfer, so every wait inside run() can end on a cancel.
    const serial::WaitInterruption interruption = interruptWaits();
    if (armBoard()) {
        finishTransfer(ArmTransfer(*this).run());
    } else {
        finishTransfer(PicTransfer(*this).run());
    }
}

void DownloadSession::progress(const Progress& p) {
    progressVisible = p.shown;
    progressMax = p.total;
    progressPosition = p.done;
    refresh();
}

void DownloadSession::prepareTransfer() {
    if (const std::string advice = link_.takeAdvice(); !advice.empty()) appendLog(advice);
    msg1.visible = false;
    msg2 = {true, ctx_.msg(kMsgDownloadReady), LabelColour::Blue};
    startEnabled = false;
    openEnabled = false;
    status0.clear();
    outcome = DownloadOutcome::None;
    failure.reset();
    refresh();
    link_.dispatchEvents();
}

void DownloadSession::noteFailure(support::Failure f) {
    // The first failure wins. Failures noted after a cancel are dropped, since the cancel caused
    // them.
    if (!failure && !cancelRequest) failure = std::move(f);
}

support::Failure DownloadSession::failureFor(DownloadCause cause, const std::string& detail) const {
    support::Failure f;
    // Message id 0 means no lead message; finishTransfer prefixes one only when the id is above 0.
    f.message = causeMayBeTheLine(cause) ? kMsgDownloadFailed : 0;
    f.reason = downloadCauseText(ctx_.language(), cause, detail);
    return f;
}

void DownloadSession::noteFailure(DownloadCause cause, const std::string& detail) {
    noteFailure(failureFor(cause, detail));
}

void DownloadSession::finishTransfer(const support::Expected<TransferResult>& result) {
    // Flushed first so a pending "... repeated N times" line is in the log before the result box
    // appears.
    flushRepeats();
    const bool failed = !result.ok();
    const bool arm = armBoard();
    if (failed || result->cancelled) {
        outcome = failed ? DownloadOutcome::Failed : DownloadOutcome::Cancelled;
        progressVisible = false;
        startEnabled = false;
        msg2 = {true, ctx_.msg(kMsgDownloadStopped), LabelColour::Red};
        status0.clear();
        // A failed or cancelled PIC transfer returns to Idle so Start can begin again; the ARM
        // board is reset below for every result.
        if (!arm && state == DownloadState::Transfer) state = DownloadState::Idle;
        refresh();
        if (failed) {
            // The cause, after message 75 where the line may be at fault.
            const support::Failure& f = result.failure();
            const std::string text =
                f.message > 0 ? ctx_.msg(f.message) + "\n" + f.reason : f.reason;
            ctx_.ui->ask(text, kErrorCaption, context::Icon::Error, context::Buttons::Ok);
        } else {
            ctx_.ui->ask(ctx_.msg(kMsgDownloadCancelled), kInformationCaption,
                         context::Icon::Warning, context::Buttons::Ok);
        }
    } else {
        outcome = DownloadOutcome::Succeeded;
        progressVisible = false;
        // The window says the download finished, behind the box too, and
        // what the counter it showed meant.
        msg1.visible = false;
        msg2 = {true, ctx_.msg(kMsgDownloadFinished), LabelColour::Blue};
        // (After the loader's name, where panel 1 shows it.)
        const std::string detail = downloadFinishedDetail(ctx_.language(), arm, status0);
        // Joined with two spaces only when both parts are non-empty, so no stray separator is
        // left.
        status1 = status1.empty() || detail.empty() ? status1 + detail : status1 + "  " + detail;
        status0 = downloadFinishedStatus(ctx_.language());
        refresh();
        ctx_.ui->ask(ctx_.msg(kMsgDownloadCompleted), kInformationCaption,
                     context::Icon::Information, context::Buttons::Ok);
        // Tells the PIC loader to run the new program, unless the board is to run it at power-on.
        if (!arm && !pwrOnRun) link_.comWrite("R");
        // The expanded terminal form stays open with Cancel turned into Close; the compact form
        // closes with result 1.
        if (expanded) {
            cancelCaption = ctx_.msg(kMsgClose);
        } else if (view_) {
            view_->closeWindow(1);
        }
    }
    if (arm && state == DownloadState::Transfer) state = DownloadState::Idle;
    openEnabled = true;
    cancelRequest = false;
    refresh();
    // The line was lost during the transfer: nothing more can be done here.
    if (link_.stopRequest() && !link_.opened() && view_) view_->closeWindow(2);
}

void DownloadSession::cancelClicked() {
    // Also when the window closes: a wait still running (the PIC loader
    // probe) ends with it.
    cancelRequest = true;
    // During a transfer the flag alone is set, and the running waits end on it. Otherwise the
    // window closes with result 2.
    if (progressVisible) {
        refresh();
        return;
    }
    if (view_) view_->closeWindow(2);
}

void DownloadSession::refuseLoader(const std::string& line) {
    refresh();
    ctx_.ui->ask(line, kRefusedCaption, context::Icon::Warning, context::Buttons::Ok);
    if (view_) view_->closeWindow(2);
}

void DownloadSession::take(const serial::ReceivedLine& line) {
    for (const char* word : {"Vantor", "HVD", "KS5X", "Nimbus", "Lumora", "Pelta"})
        if (line.has(word) && !line.has("Loader")) {
            ++bannersSeen;
            break;
        }
    handleLoaderLine(*this, line.plain);
}

serial::LoaderPhase DownloadSession::loaderPhase() const {
    switch (state) {
        case DownloadState::Closed:
            return serial::LoaderPhase::None;
        case DownloadState::Idle:
            return probing_ ? serial::LoaderPhase::Probing : serial::LoaderPhase::Waiting;
        case DownloadState::Transfer:
            return serial::LoaderPhase::Transferring;
        case DownloadState::Refused:
            return serial::LoaderPhase::Refused;
    }
    // Reached only for a value outside the enum.
    return serial::LoaderPhase::None;
}

bool DownloadSession::closeOnDisconnect() {
    // Only an idle window closes itself on a disconnect; during a transfer the transfer sees the
    // lost line.
    if (state != DownloadState::Idle) return false;
    state = DownloadState::Closed;
    // Set so any wait still running, such as the loader probe, ends too.
    cancelRequest = true;
    if (view_) view_->closeWindow(2);
    return true;
}

void DownloadSession::changeFileClicked() {
    if (!view_) return;
    const std::string path = view_->chooseImage(imageFilter(armBoard()));
    if (path.empty()) return;
    setImagePath(path);
    // The chosen folder also becomes the application's user folder.
    ctx_.userFolder = imageFolder;
    refresh();
}

void DownloadSession::addToHistory() {
    if (sendText.empty()) return;
    // The history keeps each text once, in the order first sent; empty text is never added.
    for (const std::string& entry : sendHistory)
        if (entry == sendText) return;
    sendHistory.push_back(sendText);
}

void DownloadSession::sendClicked() {
    link_.sendLine(sendText);
    addToHistory();
    refresh();
}

void DownloadSession::sendEnter() {
    addToHistory();
    refresh();
    if (view_) view_->focusSend();
}

void DownloadSession::clearClicked() { clear(); }

void DownloadSession::sendModeDoubleClicked() {
    binaryMode = !binaryMode;
    // Mirrored onto the link; the destructor turns it off again.
    link_.binaryDisplay = binaryMode;
    refresh();
}

void DownloadSession::fontPanelDoubleClicked() {
    if (!view_) return;
    if (const int size = view_->chooseFontSize(fontSize); size > 0) {
        fontSize = size;
        fontText = "FontSize:" + std::to_string(fontSize);
        refresh();
    }
}

void DownloadSession::portPanelDoubleClicked() {
    // The port is closed before the settings window opens, and comSetupActive marks that the
    // window is open. Without a view, ok is false and the port text is kept.
    link_.comClose();
    link_.comSetupActive = true;
    const bool ok = view_ && view_->showComSettings();
    link_.comSetupActive = false;
    if (ok) refreshPortText();
    refresh();
}

void DownloadSession::statusBarDoubleClicked() {
    if (expanded) {
        // Going back to compact also re-ticks auto start and disables its checkbox.
        compactForm();
    } else {
        expanded = true;
        autoStartEnabled = true;
    }
    refresh();
}

void DownloadSession::setAutoStart(bool on) {
    autoStartChecked = on;
    refresh();
}

void DownloadSession::setHexDisplay(bool on) { hexDisplay = on; }

}  // namespace flowtile::download
