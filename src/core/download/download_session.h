// The download session: the model of the download window without its
// widgets — its state, the cancel request, the prompts, buttons, progress
// bar, status panels, time-out fields, the send line with its history, the
// display settings and the log, with every click and timer as a method. The
// Qt window draws it and forwards its events; flowtilec drives it headless.
// The transfers (arm_transfer.h, pic_transfer.h) run inside startClicked()
// and autoStartTimer(), write their lines and progress here and return their
// result, which the session only shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/context/app_context.h"
#include "core/download/failure_texts.h"
#include "core/download/progress.h"
#include "core/serial/link.h"
#include "core/support/status.h"

namespace flowtile::download {

// What the model asks of its window.
class DownloadView {
public:
    virtual ~DownloadView() = default;
    // Redraw every control from the model.
    virtual void refresh() = 0;
    virtual void logCleared() {}
    virtual void logAppended(const std::string& /*text*/) {}
    // "chimes.wav", without waiting.
    virtual void playChime() {}
    virtual void startAutoStartTimer() {}
    virtual void stopAutoStartTimer() {}
    virtual void focusStart() {}
    virtual void focusSend() {}
    // Ends the modal window with 1 (OK) or 2 (Cancel).
    virtual void closeWindow(int /*modalResult*/) {}
    // The open dialog with the filter ("Program (*.bin)|*.bin|All Files (*.*)|*.*");
    // the chosen path, or empty when cancelled.
    virtual std::string chooseImage(const std::string& /*filter*/) { return {}; }
    // Asked between the turns of every wait of a transfer: a front end whose
    // cancel does not come as a window event (flowtilec's Ctrl+C) presses
    // Cancel here.
    virtual void checkCancel() {}
    // The communication settings window, modal, with ComSetupActive set;
    // true on OK (the settings are then saved by the view).
    virtual bool showComSettings() { return false; }
    // The font dialog for the log; the chosen point size, or 0 when cancelled.
    virtual int chooseFontSize(int /*current*/) { return 0; }
};

enum class LabelColour { Red, Blue, Normal };

struct DownloadLabel {
    bool visible = true;
    std::string text;
    LabelColour colour = LabelColour::Red;
};

// How a transfer ended (for flowtilec's exit status and the tests).
enum class DownloadOutcome { None, Succeeded, Cancelled, Failed };

// The application space of the ARM board's flash: the TM4C1233H6PZ has
// 64 KiB, its boot loader keeps the first 10 KiB.
inline constexpr std::uint32_t kArmAppStart = 0x2800;
inline constexpr std::uint32_t kArmFlashSize = 0x10000;

// The window's states: closed; open and idle (waiting for Start or for the
// PIC loader); transferring, or ready to transfer on the next Start; the
// PIC loader was refused.
enum class DownloadState { Closed, Idle, Transfer, Refused };

class DownloadSession : public serial::Route, public ProgressSink, private serial::LogSink {
public:
    DownloadSession(context::AppContext& ctx, serial::Link& link);
    ~DownloadSession() override;
    DownloadSession(const DownloadSession&) = delete;
    DownloadSession& operator=(const DownloadSession&) = delete;

    void setView(DownloadView* view) { view_ = view; }
    context::AppContext& context() { return ctx_; }
    serial::Link& link() { return link_; }
    bool armBoard() const { return link_.armBoard(); }

    // Set by the caller before showing.
    std::string imageName;    // pnlPname: the file name without folder
    std::string imageFolder;  // the folder it lies in ("" : the current folder)
    std::string imagePath() const;
    void setImagePath(const std::string& path);  // splits it into the two above
    bool pwrOnRun = false;  // the build window's "PwrOn Run": no "R" after a PIC transfer
    // Flash bytes the ARM board has for programs; larger images are refused.
    std::uint32_t armFlashSize = kArmFlashSize;

    // ---- the controls' state (read by the view) ----
    DownloadState state = DownloadState::Closed;
    bool cancelRequest = false;  // the cancel button's Tag
    bool binaryMode = false;     // lblSendText: "Binary" (true) or "Text"
    bool expanded = false;       // the terminal form (height 400 and more)
    std::string caption;         // "Download"
    std::string programLabel;    // lblPname
    std::string startCaption, cancelCaption, openCaption;
    bool startEnabled = true;
    bool openEnabled = true;
    DownloadLabel msg1, msg2;  // lblMsg1, lblMsg2
    bool progressVisible = false;
    long progressMax = 100;
    long progressPosition = 0;
    std::string status0, status1;                 // sBar panels
    std::string sendTimeoutText, ackTimeoutText;  // edtSendTout, edtAckTout
    bool autoStartChecked = true, autoStartEnabled = false, autoStartVisible = false;
    bool hexDisplay = true;  // ckDispHex
    std::string sendText;    // cmbSend's text
    std::vector<std::string> sendHistory;
    std::string portText;  // pnlPort
    int fontSize = 9;
    std::string fontText;  // pnlFont
    const std::vector<std::string>& logLines() const { return log_; }
    DownloadOutcome outcome = DownloadOutcome::None;
    int recordLine = 0;  // the HEX file's line of the record last sent (PIC)
    // Lines from the board that carried a board word (a program's banner),
    // counted while the window is open.
    long bannersSeen = 0;
    // Why the last transfer failed: the reason a user can act on, with
    // message 75 where the cable or the power may be behind it.
    std::optional<support::Failure> failure;

    // ---- events ----
    void onShow();
    void onClose();
    void startClicked();            // btnOk
    void cancelClicked();           // btnCancel
    void autoStartTimer();          // tmAutoStart
    void changeFileClicked();       // btnOpen
    void sendClicked();             // btnSend
    void sendEnter();               // Enter in cmbSend
    void clearClicked();            // btnClear
    void sendModeDoubleClicked();   // lblSendText
    void fontPanelDoubleClicked();  // pnlFont
    void portPanelDoubleClicked();  // pnlPort
    void statusBarDoubleClicked();  // sBar
    void setAutoStart(bool on);
    void setHexDisplay(bool on);

    // ---- offered to the transfers ----
    void showReady();
    void refuseLoader(const std::string& line);
    void appendLog(const std::string& text);  // keeps the log to its limit
    void refresh();
    // The time-out fields as numbers (100 where a field is no integer).
    int sendTimeoutValue() const;
    int ackTimeoutValue() const;
    // Prepares the controls for a transfer (message 69, buttons off).
    void prepareTransfer();
    // Marks the transfer failed. The first cause noted is the one shown: the
    // later ones follow from it. After a cancel nothing more is noted: what
    // fails then follows from the cancel, which is what the user is told.
    void noteFailure(DownloadCause cause, const std::string& detail = {});
    void noteFailure(support::Failure failure);
    bool failed() const { return failure.has_value(); }
    // The failure of a cause in the window's language.
    support::Failure failureFor(DownloadCause cause, const std::string& detail = {}) const;
    // The result box and the controls after a transfer.
    void finishTransfer(const support::Expected<TransferResult>& result);

    // ProgressSink: the bar shows the transfer's figures.
    void progress(const Progress& p) override;

    // Route: the loader's lines while the window is open.
    // The boot loader's lines come first: while the window is open they are its.
    int order() const override { return 0; }
    bool listening() const override { return state != DownloadState::Closed; }
    bool idle() const override { return state == DownloadState::Idle; }
    void take(const serial::ReceivedLine& line) override;
    serial::LogSink* log() override { return this; }
    serial::ErrorDetail errorDetail() const override { return serial::ErrorDetail::Mask; }
    serial::LoaderPhase loaderPhase() const override;
    bool closeOnDisconnect() override;

private:
    // LogSink (the memo)
    int lineCount() const override;
    void clear() override;
    void appendLine(const std::string& text) override;

    void runTransfer();
    // Before "Reset": whether a PIC loader is still waiting for records (a
    // download that ended without its "R"), which would take the "R" of
    // "Reset" as run.
    bool loaderWaitsForRecords();
    // The link's waits end on a cancel while this lives.
    serial::WaitInterruption interruptWaits();
    void compactForm();
    void refreshPortText();
    void addToHistory();
    void flushRepeats();

    context::AppContext& ctx_;
    serial::Link& link_;
    serial::RouteRegistration route_{link_, this};
    DownloadView* view_ = nullptr;
    std::vector<std::string> log_;
    // A line that comes again and again is shown once, then counted.
    std::string lastLine_;
    long repeats_ = 0;
    bool probing_ = false;  // asking for a loader that waits for records
};

// A data record without bytes: a loader taking records answers it with "."
// and stores nothing; a board program ignores it.
inline constexpr const char* kLoaderProbeRecord = ":0000000000";

// Texts of the download that are the same in both languages.
inline constexpr const char* kDownloadCaption = "Download";
inline constexpr const char* kRefusedCaption = "Can't Download";
inline constexpr const char* kErrorCaption = "Error";
inline constexpr const char* kInformationCaption = "Information";
inline constexpr const char* kCantOpenStatus = "Can't open ... ";
inline constexpr const char* kAckTimeoutLog = "Ack Tout!";

// The open dialog's filter for the board's images.
std::string imageFilter(bool arm);
// ".bin" on the ARM board, ".Hex" on PIC boards.
const char* imageExtension(bool arm);

}  // namespace flowtile::download
