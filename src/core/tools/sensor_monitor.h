// The sensor monitor's model (TfrmMoniA on the ARM board, TfrmMoni on PIC
// boards, without their widgets): the connector layout by role, the value and
// I/O configuration lines the board streams, the LED, output, servo and board
// chooser commands, the compass and camera buttons, the log and the closing
// sequence. The Qt window draws it and forwards its events; the link routes
// the board's lines here while the window is open (state 1).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/context/app_context.h"
#include "core/serial/link.h"
#include "core/tools/fields.h"
#include "core/tools/tool_routes.h"

namespace flowtile::tools {

enum class Board { Pic, Arm };

inline constexpr int kMonitorConnectors = 20;  // group boxes of the ARM window
inline constexpr int kPicConnectors = 10;
// The received lines the monitor's log keeps (and Log Save writes): the
// newest thousand, older ones drop out a few hundred at a time.
inline constexpr std::size_t kMonitorLogKept = 1000;

// ---- the line formats --------------------------------------------------------------

// Where connector i's role digit lies in a configuration line (i from 0):
// "io[i]=d " 8 characters a field up to io[9], 9 from io[10] on.
int rolePosition(int i);

// A value line ("CN1=0512 CN2=..." longer than 89 characters) read for n
// connectors. An LED whose character lies past the end of the line is not
// reported (nullopt).
struct ValueLine {
    int count = 0;
    std::array<std::string, kMonitorConnectors> raw{};  // the four characters, or fewer
    std::array<int, kMonitorConnectors> value{};        // 0 where not a number
    std::optional<bool> green, red1, red2;              // red2: PIC only
    std::optional<bool> green2, green3;                 // ARM only: "GLED2=", "GLED3="
};
inline constexpr std::size_t kValueLineMin = 90;
bool isValueLine(std::string_view line);
ValueLine decodeValueLine(std::string_view line, int count, Board board);

// An I/O configuration line ("io[0]=1 io[1]=0 ... ID:3").
struct ConfigLine {
    int count = 0;
    std::array<int, kMonitorConnectors> role{};
    bool hasId = false;
    int subBoardId = 0;
};
// ARM: at least 8 characters per connector; PIC: longer than 79 characters.
// Either way every connector's label ("io[i]=") must stand in its place with
// a digit after it: a garbled line sets no roles.
bool configAccepted(std::string_view line, int count, Board board);
ConfigLine decodeConfigLine(std::string_view line, int count);

// What a connector's value panel shows for its role, and the bar position.
struct Reading {
    std::string text;
    int bar = 0;
};
Reading readingFor(int role, int value, int analogFullScale);

// ---- the window --------------------------------------------------------------------

enum class CaptionColour { Normal, Blue, Red, Green };
enum class NameColour { Input, Output };  // sky blue, money green
enum class OutputImage { None, OutputCommand, RedLedOff, RedLedOn };

struct ConnectorView {
    std::string caption;  // group box
    CaptionColour captionColour = CaptionColour::Normal;
    std::string raw;    // pnlCNxxbin
    std::string value;  // pnlCNxxPercent
    int bar = 0;
    bool barVisible = true;
    bool buttonVisible = false;
    OutputImage buttonImage = OutputImage::None;
    std::string name;  // edtCNxx
    NameColour nameColour = NameColour::Input;
    // The board has this connector: a board that announces fewer connectors
    // than the window has hides the rest rather than leaving another
    // board's captions and readings there.
    bool present = true;
};

enum class Led { Green, Red1, Red2, Green2, Green3 };
inline constexpr int kLedCount = 5;

// What the model asks of its window.
class MonitorView {
public:
    virtual ~MonitorView() = default;
    virtual void refresh() = 0;
    // Only the readings changed (a value line): a window may draw them a
    // little later, together with the next ones.
    virtual void readingsChanged() { refresh(); }
    virtual void logCleared() {}
    virtual void logAppended(const std::string& /*text*/) {}
    virtual void playChime() {}
    // The compass and camera windows, modal; they return when closed.
    virtual void showCompass(const std::string& /*caption*/) {}
    virtual void showPixy() {}
    virtual void focusClose() {}
    virtual void focusSend() {}
    // The log was shown or hidden: the window changes its height.
    virtual void logToggled(bool /*shown*/) {}
    virtual void closeWindow() {}
};

class SensorMonitor : public MonitorRoute, private serial::LogSink {
public:
    SensorMonitor(context::AppContext& ctx, serial::Link& link, Board board);
    ~SensorMonitor() override;
    SensorMonitor(const SensorMonitor&) = delete;
    SensorMonitor& operator=(const SensorMonitor&) = delete;

    void setView(MonitorView* view) { view_ = view; }
    Board board() const { return board_; }
    bool arm() const { return board_ == Board::Arm; }
    // Connectors the window lays out: 20 on the ARM board, 10 on PIC boards.
    int windowConnectors() const { return arm() ? kMonitorConnectors : kPicConnectors; }

    // ---- the controls' state (read by the view) ----
    // What the start button does: reset the board (which then announces
    // itself and streams), or stop the stream.
    enum class StartAction { ResetBoard, StopStream };
    bool monitoring = false;  // the board announced itself, streaming on
    StartAction startAction = StartAction::ResetBoard;
    bool logShown = false;                       // the title panel's Tag
    int analogFullScale = 4095;                  // ARM: from the banner
    int monitorConnectors = kMonitorConnectors;  // ARM: from the banner
    std::string caption;                         // "Sensor Monitor"
    std::string titleText;                       // message 145, or "Monitoring ..."
    std::string startCaption;                    // message 146, or "Stop Monitor"
    std::string closeCaption;                    // message 64
    int boardChoice = 0;                         // cmbID's item
    bool boardChoiceVisible = false;
    bool dirEnabled = false, pixyEnabled = false;
    std::string dirCaption, pixyCaption;
    std::array<bool, kLedCount> ledOn{};  // each LED button's Tag
    bool green2Visible = false, green3Visible = false;
    bool servo7Visible = false, servo8Visible = false;
    std::array<ConnectorView, kMonitorConnectors> connectors{};
    std::string status0, status1;
    std::string commandText;  // edtCmd
    const std::vector<std::string>& logLines() const { return log_; }

    // ---- events ----
    void onActivate();  // every activation; the opening steps while closed
    void onClose();     // the closing sequence
    void startClicked();
    void outputClicked(int index);
    void ledClicked(Led led);
    void servoChanged(int cn, int position);  // cn 7 or 8, position 0 ... 100
    void boardChosen(int index);              // cmbID closed up
    void dirClicked();
    void pixyClicked();
    void sendClicked();
    void commandEnter();
    void clearClicked();
    void titleDoubleClicked();
    void closeClicked();
    // The log as text lines; a failure says why it could not be written.
    support::Status saveLog(const std::string& path) const;

    // MonitorRoute
    serial::LogSink* log() override { return this; }
    bool closeOnDisconnect() override;
    void onValueLine(const std::string& display) override;
    void onConfigLine(const std::string& display) override;
    void onBoardStart(int analogFullScale, int connectorCount) override;

    // The caption of the compass window for the configuration.
    static std::string compassCaption(const model::IoConfig& io);
    static const char* ledCommand(Led led);  // "L0" ...

private:
    // LogSink (memoMonitor)
    int lineCount() const override;
    void clear() override;
    void appendLine(const std::string& text) override;

    void layOut(int index);
    // The start button's caption and the title panel's text say what
    // pressing the button does: start monitoring, or stop the stream.
    void showStartAction();
    void refresh();
    void setLed(Led led, std::optional<bool> on);
    void send(const std::string& text);

    context::AppContext& ctx_;
    serial::Link& link_;
    Board board_;
    serial::RouteRegistration route_{link_, this};
    MonitorView* view_ = nullptr;
    std::vector<std::string> log_;
};

// Texts of the monitors that are the same in both languages.
inline constexpr const char* kSensorMonitorCaption = "Sensor Monitor";
inline constexpr const char* kCompMonitorCaption = "Comp.Monitor";
inline constexpr const char* kPixyMonitorCaption = "Pixy.Monitor";

}  // namespace flowtile::tools
