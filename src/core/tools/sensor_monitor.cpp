/*
 * Keeps the sensor monitor window's model for PIC and ARM boards and talks to the board over the
 * link. The link hands it configuration lines, value lines and the board's start banner.
 * onConfigLine checks a line with configAccepted, writes the decoded roles into the shared I/O
 * configuration and lays out the connectors again. onValueLine turns readings into connector views
 * and LED states through decodeValueLine and readingFor. Button handlers send short commands,
 * onClose switches outputs and LEDs off and stops the stream before marking the window closed, and
 * received lines go to a log capped by appendLine.
 */
#include "core/tools/sensor_monitor.h"

#include <algorithm>

#include "core/context/message_ids.h"
#include "core/model/io_config.h"
#include "core/support/text_file.h"
#include "core/tools/fields.h"
#include "core/tools/tool_texts.h"

namespace flowtile::tools {

// ---- the line formats --------------------------------------------------------------

int rolePosition(int i) { return i <= 9 ? 7 + 8 * i : 88 + 9 * (i - 10); }

// A value line must start with "CN1=" and hold at least kValueLineMin (90) characters; shorter
// lines are not read as values.
bool isValueLine(std::string_view line) {
    return line.starts_with("CN1=") && line.size() >= kValueLineMin;
}

namespace {

// A '\0' from charAt means no character there, so the LED is reported absent; any character other
// than '0' means on.
std::optional<bool> ledAt(std::string_view line, std::size_t pos) {
    const char c = charAt(line, pos);
    if (c == '\0') return std::nullopt;
    return c != '0';
}

// Reads the second character after word, skipping the one right after it; a line without the word
// gives nullopt.
std::optional<bool> ledAfter(std::string_view line, std::string_view word) {
    const auto at = line.find(word);
    if (at == std::string_view::npos) return std::nullopt;
    return ledAt(line, at + word.size() + 1);
}

}  // namespace

ValueLine decodeValueLine(std::string_view line, int count, Board board) {
    ValueLine out;
    // The count is clamped to 0 ... kMonitorConnectors, so a negative count reads nothing and the
    // arrays are never overrun.
    out.count = std::clamp(count, 0, kMonitorConnectors);
    for (int k = 0; k < out.count; ++k) {
        const std::string_view field =
            charsAt(line, static_cast<std::size_t>(valuePosition(k + 1)), 4);
        out.raw[static_cast<std::size_t>(k)] = std::string(field);
        // A field that is not a number reads as 0, while raw keeps its characters as received.
        out.value[static_cast<std::size_t>(k)] = intOr(field, 0);
    }
    // The LEDs sit just after the last connector read: green is one character before where the
    // next connector's field would start, and red1 is at that position.
    const auto next = static_cast<std::size_t>(valuePosition(out.count + 1));
    out.green = ledAt(line, next - 1);
    out.red1 = ledAt(line, next);
    if (board == Board::Pic) {
        // red2 is read only when the line reaches character 98; shorter lines leave it nullopt.
        if (line.size() > 97) out.red2 = ledAt(line, 98);
    } else {
        out.green2 = ledAfter(line, "GLED2=");
        out.green3 = ledAfter(line, "GLED3=");
    }
    return out;
}

bool configAccepted(std::string_view line, int count, Board board) {
    // PIC lines must be longer than 79 characters so that io[9]'s role digit, at rolePosition(9) =
    // 79, can be present; ARM lines need 8 characters per connector.
    const bool longEnough = board == Board::Pic
                                ? line.size() > 79
                                : line.size() >= static_cast<std::size_t>(8 * std::max(count, 0));
    if (!longEnough) return false;
    for (int i = 0; i < std::clamp(count, 0, kMonitorConnectors); ++i) {
        const std::string label = "io[" + std::to_string(i) + "]=";
        const auto role = static_cast<std::size_t>(rolePosition(i));
        // The label must end right before the role digit: "io[0]=" occupies positions 1 to 6
        // before position 7, and the seven-character "io[10]=" occupies 81 to 87 before position
        // 88.
        if (charsAt(line, role - label.size(), label.size()) != label) return false;
        const char c = charAt(line, role);
        if (c < '0' || c > '9') return false;
    }
    return true;
}

ConfigLine decodeConfigLine(std::string_view line, int count) {
    ConfigLine out;
    out.count = std::clamp(count, 0, kMonitorConnectors);
    for (int i = 0; i < out.count; ++i) {
        const char c = charAt(line, static_cast<std::size_t>(rolePosition(i)));
        // Only the digits 0 to 4 are taken as roles; any other character falls back to RoleInput.
        out.role[static_cast<std::size_t>(i)] = c >= '0' && c <= '4' ? c - '0' : model::RoleInput;
    }
    if (const auto at = line.find("ID:"); at != std::string_view::npos) {
        out.hasId = true;
        // The ID digit is read at the second character after "ID:"; a non-digit gives 0 and 9 is
        // also mapped to 0, so subBoardId stays within 0 ... 8.
        const char c = charAt(line, at + 4);
        const int digit = c >= '0' && c <= '9' ? c - '0' : 0;
        out.subBoardId = digit < 9 ? digit : 0;
    }
    return out;
}

Reading readingFor(int role, int value, int analogFullScale) {
    Reading r;
    switch (role) {
        case model::RolePing:
            // Ping: the value divided by 10, e.g. 1234 gives 123cm.
            r.bar = value / 10;
            r.text = formatInt("%3dcm", r.bar);
            break;
        case model::RoleServo:
            // Servo: e.g. 1500 gives (1500 - 500) / 20 = 50%; values below 1 are shown as they
            // are.
            r.bar = value >= 1 ? (value - 500) / 20 : value;
            r.text = formatInt("%3d%%", r.bar);
            break;
        case model::RoleOutput:
            // Output: 500 and above (value / 10 at least 50) reads HIGH.
            r.text = value / 10 > 49 ? "HIGH" : "LOW";
            break;
        default:
            // Other roles show a percentage of the full scale rounded to the nearest whole: 2048
            // of 4095 gives 2048000 / 4095 = 500, then (500 + 5) / 10 = 50%. The max keeps a zero
            // full scale from dividing by zero.
            r.bar = (value * 1000 / std::max(analogFullScale, 1) + 5) / 10;
            r.text = formatInt("%3d%%", r.bar);
            break;
    }
    return r;
}

// ---- the window --------------------------------------------------------------------

SensorMonitor::SensorMonitor(context::AppContext& ctx, serial::Link& link, Board board)
    : MonitorRoute(board == Board::Arm), ctx_(ctx), link_(link), board_(board) {}

SensorMonitor::~SensorMonitor() = default;

const char* SensorMonitor::ledCommand(Led led) {
    switch (led) {
        case Led::Green:
            return "L0";
        case Led::Red1:
            return "L1";
        case Led::Red2:
            return "L2";
        case Led::Green2:
            return "L4";
        case Led::Green3:
            return "L5";
    }
    // Reached only for a Led value outside the enumerators listed.
    return "L0";
}

std::string SensorMonitor::compassCaption(const model::IoConfig& io) {
    if (io.useDir) return "Compass Monitor : (Dir. Sensor)";
    if (io.useHmc) return "Compass Monitor : (HMC Sensor)";
    return "Compass Monitor : (9D-Compass)";
}

void SensorMonitor::refresh() {
    if (view_) view_->refresh();
}

void SensorMonitor::send(const std::string& text) { link_.sendLine(text); }

void SensorMonitor::clear() {
    log_.clear();
    if (view_) view_->logCleared();
}

int SensorMonitor::lineCount() const {
    // The log keeps its newest lines itself (appendLine), so a board that
    // streams fast does not blank it every thousand lines.
    return 0;
}

void SensorMonitor::appendLine(const std::string& text) {
    log_.push_back(text);
    // Trimming waits until the log exceeds 1200 lines and then keeps the newest 1000, so the erase
    // runs about once every 200 lines rather than on each line.
    if (log_.size() > kMonitorLogKept + kMonitorLogKept / 5)
        log_.erase(log_.begin(), log_.end() - static_cast<std::ptrdiff_t>(kMonitorLogKept));
    if (view_) view_->logAppended(text);
}

void SensorMonitor::layOut(int i) {
    const auto at = static_cast<std::size_t>(i);
    ConnectorView& c = connectors[at];
    const int role = ctx_.io.role[at];
    const std::string cn = "CN" + std::to_string(i + 1);
    // Roles outside the five listed leave the caption and its colour as they were.
    switch (role) {
        case model::RoleOutput:
            c.caption = cn + " Output";
            c.captionColour = CaptionColour::Blue;
            break;
        case model::RoleInput:
            c.caption = cn;
            c.captionColour = CaptionColour::Normal;
            break;
        case model::RoleInput2W:
            c.caption = cn + " Input  2-Wire";
            c.captionColour = CaptionColour::Red;
            break;
        case model::RolePing:
            c.caption = cn + " PING";
            c.captionColour = CaptionColour::Green;
            break;
        case model::RoleServo:
            c.caption = cn + " Servo";
            c.captionColour = CaptionColour::Blue;
            break;
        default:
            break;
    }
    c.raw.clear();
    // Only output connectors get a command button; every other role shows a bar instead.
    c.buttonVisible = role == model::RoleOutput;
    // Without output commands only the last two connectors drive something
    // (the red LED on most boards).
    if (ctx_.io.hasOutput) {
        c.buttonImage = OutputImage::OutputCommand;
    } else if (i == 8 || i == 9) {
        // On ProfilePelta these two keep the plain command image; other profiles show them as a
        // red LED, which onValueLine switches on and off.
        c.buttonImage = ctx_.profile != model::ProfilePelta ? OutputImage::RedLedOff
                                                            : OutputImage::OutputCommand;
    } else {
        c.buttonImage = OutputImage::None;
    }
    c.value.clear();
    c.bar = 0;
    c.barVisible = role != model::RoleOutput;
    c.name = ctx_.io.name[at];
    // Connectors beyond the count the board announced are still laid out but marked absent, so the
    // view can hide them.
    c.present = i < monitorConnectors;
    c.nameColour = role == model::RoleOutput || role == model::RoleServo ? NameColour::Output
                                                                         : NameColour::Input;
    // Servo sliders 7 and 8 follow the roles of CN7 and CN8 (indexes 6 and 7) and are recomputed
    // on each layOut call.
    servo7Visible = ctx_.io.role[6] == model::RoleServo;
    servo8Visible = ctx_.io.role[7] == model::RoleServo;
}

void SensorMonitor::onActivate() {
    // The opening steps run only when the window was closed; reactivations after the compass or
    // camera window skip them.
    if (state == WindowState::Closed) {
        state = WindowState::Open;
        logShown = false;
        caption = kSensorMonitorCaption;
        monitoring = false;
        analogFullScale = model::analogFullScale(arm());
        monitorConnectors = windowConnectors();
        closeCaption = ctx_.msg(kMsgClose);
        clear();
        if (view_) view_->logToggled(false);
        // The sub-board ID is clamped to 0 ... 8 before it selects the chooser's item.
        boardChoice = std::clamp(ctx_.io.subBoardId, 0, 8);
        boardChoiceVisible = ctx_.io.subBoardMode;
        for (int i = 0; i < windowConnectors(); ++i) layOut(i);
        dirEnabled = ctx_.io.useDir || ctx_.io.useHmc || ctx_.io.useBno;
        dirCaption = kCompMonitorCaption;
        pixyEnabled = ctx_.io.usePixy;
        pixyCaption = kPixyMonitorCaption;
        ledOn.fill(false);
        green2Visible = green3Visible = false;
        status0.clear();
        status1.clear();
        commandText.clear();
        if (view_) view_->focusClose();
    }
    // Back from the compass or camera window the board still streams: the
    // button goes on stopping it, and says so.
    if (!monitoring) startAction = StartAction::ResetBoard;
    showStartAction();
    refresh();
}

void SensorMonitor::showStartAction() {
    const bool streaming = startAction == StartAction::StopStream;
    titleText = streaming ? monitoringText(ctx_.language()) : ctx_.msg(kMsgMonitorPrompt);
    startCaption = streaming ? stopMonitorCaption(ctx_.language()) : ctx_.msg(kMsgMonitorStart);
}

void SensorMonitor::onBoardStart(int fullScale, int connectorCount) {
    if (arm()) {
        analogFullScale = fullScale;
        // The banner's connector count is clamped to 1 ... 20, and the connectors are laid out
        // again only when the count differs.
        const int count = std::clamp(connectorCount, 1, kMonitorConnectors);
        if (count != monitorConnectors) {
            monitorConnectors = count;
            for (int i = 0; i < windowConnectors(); ++i) layOut(i);
        }
    }
    titleText = monitoringText(ctx_.language());
    monitoring = true;
    refresh();
    link_.dispatchEvents();
    if (view_) view_->playChime();
    link_.waitMs(100);
    send("S0:1");
    // From here on, the start button stops the stream with S0:0 instead of resetting the board.
    startAction = StartAction::StopStream;
    showStartAction();
    refresh();
}

void SensorMonitor::onConfigLine(const std::string& display) {
    // PIC boards always use 10 connectors; ARM boards use the count from the banner.
    const int count = arm() ? monitorConnectors : kPicConnectors;
    // A line that fails the check changes no roles, ID or layout, and sends nothing.
    if (!configAccepted(display, count, board_)) return;
    const ConfigLine line = decodeConfigLine(display, count);
    for (int i = 0; i < line.count; ++i)
        ctx_.io.role[static_cast<std::size_t>(i)] = line.role[static_cast<std::size_t>(i)];
    ctx_.io.subBoardMode = line.hasId;
    // Without an "ID:" field the sub-board mode is turned off and the ID is reset to 0.
    ctx_.io.subBoardId = line.hasId ? line.subBoardId : 0;
    boardChoice = ctx_.io.subBoardId;
    for (int i = 0; i < line.count; ++i) layOut(i);
    boardChoiceVisible = ctx_.io.subBoardMode;
    refresh();
    send("L0:1");
}

void SensorMonitor::setLed(Led led, std::optional<bool> on) {
    // An LED absent from the line keeps its last state.
    if (!on) return;
    ledOn[static_cast<std::size_t>(led)] = *on;
}

void SensorMonitor::onValueLine(const std::string& display) {
    // Lines shorter than kValueLineMin are ignored entirely.
    if (display.size() < kValueLineMin) return;
    const int count = arm() ? monitorConnectors : kPicConnectors;
    const ValueLine line = decodeValueLine(display, count, board_);
    // Mirrors layOut: without output commands, and outside ProfilePelta, CN9 and CN10 display a
    // red LED image.
    const bool redLedOutputs = !ctx_.io.hasOutput && ctx_.profile != model::ProfilePelta;
    for (int k = 0; k < line.count; ++k) {
        const auto at = static_cast<std::size_t>(k);
        ConnectorView& c = connectors[at];
        c.raw = line.raw[at];
        const int role = ctx_.io.role[at];
        const Reading r = readingFor(role, line.value[at], analogFullScale);
        if (role == model::RoleOutput) {
            // Output connectors are updated only when their HIGH/LOW text changes, so the button
            // image is swapped only on a transition; their bar is left untouched.
            if (c.value != r.text) {
                c.value = r.text;
                if (redLedOutputs && (k == 8 || k == 9))
                    c.buttonImage =
                        r.text == "HIGH" ? OutputImage::RedLedOn : OutputImage::RedLedOff;
            }
        } else {
            c.value = r.text;
            c.bar = r.bar;
        }
    }
    setLed(Led::Green, line.green);
    setLed(Led::Red1, line.red1);
    if (arm()) {
        setLed(Led::Green2, line.green2);
        setLed(Led::Green3, line.green3);
        // On the ARM board the GLED2 and GLED3 buttons show only while the line carries those
        // fields.
        green2Visible = line.green2.has_value();
        green3Visible = line.green3.has_value();
    } else {
        setLed(Led::Red2, line.red2);
    }
    if (view_) view_->readingsChanged();
}

void SensorMonitor::startClicked() {
    // While streaming, S0:0 stops the stream and the button goes back to resetting; otherwise
    // Reset is sent, and the board's banner later arrives through onBoardStart.
    if (startAction == StartAction::StopStream) {
        send("S0:0");
        startAction = StartAction::ResetBoard;
        showStartAction();
        refresh();
    } else {
        send("Reset");
    }
}

void SensorMonitor::outputClicked(int index) {
    // Ignored until the board has announced itself, and for indexes outside the announced
    // connectors.
    if (!monitoring || index < 0 || index >= monitorConnectors) return;
    const bool high = connectors[static_cast<std::size_t>(index)].value == "HIGH";
    // Sends the opposite of the shown state: CN3 showing HIGH sends "O2:0".
    send("O" + std::to_string(index) + (high ? ":0" : ":1"));
}

void SensorMonitor::ledClicked(Led led) {
    if (!monitoring) return;
    // Toggles from ledOn, the state last reported by the board: Red1 shown on sends "L1:0".
    send(std::string(ledCommand(led)) + (ledOn[static_cast<std::size_t>(led)] ? ":0" : ":1"));
}

void SensorMonitor::servoChanged(int cn, int position) {
    // Only CN7 and CN8 take servo commands.
    if (!monitoring || (cn != 7 && cn != 8)) return;
    // Position 0 ... 100 maps to 500 ... 2500, zero-padded to four digits: 50 gives "s7:1500" and
    // 0 gives "s7:0500".
    send("s" + std::to_string(cn) + ":" +
         formatInt("%04d", std::clamp(position, 0, 100) * 20 + 500));
}

void SensorMonitor::boardChosen(int index) {
    boardChoice = std::clamp(index, 0, 8);
    if (view_) view_->playChime();
    // The chime, then a 500 ms pause, before "ID:n" is sent with the clamped choice.
    link_.waitMs(500);
    send("ID:" + std::to_string(boardChoice));
}

void SensorMonitor::dirClicked() {
    if (!dirEnabled) return;
    if (view_) view_->playChime();
    link_.waitMs(500);
    // The compass window is modal, so S1:0 goes out only after it returns.
    send("S1:1");
    if (view_) view_->showCompass(compassCaption(ctx_.io));
    send("S1:0");
    // The line was lost meanwhile: the monitor has closed with the window.
    if (state != WindowState::Open) return;
    // Activating again while open skips the opening steps and only refreshes the start button and
    // title.
    onActivate();
}

void SensorMonitor::pixyClicked() {
    if (!pixyEnabled) return;
    if (view_) view_->playChime();
    link_.waitMs(500);
    // The same sequence as dirClicked, with S4:1 and S4:0 around the modal camera window.
    send("S4:1");
    if (view_) view_->showPixy();
    send("S4:0");
    // The line was lost meanwhile: the monitor has closed with the window.
    if (state != WindowState::Open) return;
    onActivate();
}

void SensorMonitor::sendClicked() {
    // An empty command line sends nothing.
    if (!commandText.empty()) send(commandText);
}

void SensorMonitor::commandEnter() {
    if (view_) view_->focusSend();
}

void SensorMonitor::clearClicked() {
    clear();
    status0.clear();
    status1.clear();
    refresh();
}

void SensorMonitor::titleDoubleClicked() {
    logShown = !logShown;
    if (view_) view_->logToggled(logShown);
}

void SensorMonitor::closeClicked() {
    if (view_) view_->closeWindow();
}

bool SensorMonitor::closeOnDisconnect() {
    // Returns false when the window is already closed, so a second disconnect does not close it
    // again.
    if (state != WindowState::Open) return false;
    state = WindowState::Closed;
    if (view_) view_->closeWindow();
    return true;
}

void SensorMonitor::onClose() {
    const int count = windowConnectors();
    // Names edited in the window are copied back to the shared configuration even when the link is
    // gone.
    for (int i = 0; i < count; ++i)
        ctx_.io.name[static_cast<std::size_t>(i)] = connectors[static_cast<std::size_t>(i)].name;
    // The shutdown commands go out only while the board is streaming and the link is still open,
    // and each one is followed by a short pause.
    if (monitoring && link_.opened()) {
        // Only the connectors the board has.
        for (int i = 0; i < std::min(count, monitorConnectors); ++i) {
            if (ctx_.io.role[static_cast<std::size_t>(i)] != model::RoleOutput) continue;
            // Every output connector is switched off.
            send("O" + std::to_string(i) + ":0");
            link_.waitMs(100);
        }
        const std::vector<const char*> leds =
            arm() ? std::vector<const char*>{"L5:0", "L4:0", "L1:0", "L0:0"}
                  : std::vector<const char*>{"L1:0", "L0:0"};
        for (const char* off : leds) {
            send(off);
            link_.waitMs(100);
        }
        send("S0:0");
        link_.waitMs(200);
    }
    // These resets run in every case, so the next onActivate performs the opening steps again.
    monitoring = false;
    logShown = false;
    state = WindowState::Closed;
}

support::Status SensorMonitor::saveLog(const std::string& path) const {
    return support::writeTextFileAtomic(path, log_, true);
}

}  // namespace flowtile::tools
