// The serial link: the one port, its settings and the shared reply state,
// with what every exchange with the board uses — ComOpen, ComClose, ComWrite,
// SendLine, WaitReply, WaitMs — and the receive side's poll step, which reads
// the waiting bytes, frames them and routes the lines to the windows.
//
// One Link per process, owned by the front end (the desktop app's
// ui/serial/link_host.h, flowtilec's console) together with its Port and
// EventPump; download and tool windows get a reference. Everything runs on
// one thread: the waits dispatch events and run the poll step, the front
// end's event loop runs it too (service()).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/context/app_context.h"
#include "core/serial/event_pump.h"
#include "core/serial/framing.h"
#include "core/serial/port.h"
#include "core/serial/port_list.h"
#include "core/serial/route.h"

namespace flowtile::serial {

class Link : private FramingHost {
public:
    // The settings record is ctx.settings (COMPORT fields), the board kind
    // ctx.io.boardArm, boxes go to ctx.ui, status panel 0 is ctx.mainStatus0.
    Link(context::AppContext& ctx, Port& port, EventPump& pump);
    ~Link() override;
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    context::AppSettings& settings() { return ctx_.settings; }
    bool armBoard() const;

    // ComOpen: closes first, opens with the settings; on failure shows the
    // warning box (when open errors are shown) and returns false. With
    // startReceiver the poll step runs while the port is open.
    bool comOpen(bool startReceiver = true);
    // The port's advice about the opened device (a slow adapter and how to
    // speed it up), handed out once: the log says it once, not every download.
    std::string takeAdvice();
    // Why the last comOpen failed (nothing after a successful one).
    const std::optional<support::Failure>& lastOpenFailure() const { return lastOpenFailure_; }
    // ComClose: stops the receiver, drops DTR and RTS, closes. Nothing when closed.
    void comClose();
    // ComWrite: raw bytes, refused (with the "Send ClearCommError" box) when
    // the line reports errors.
    bool comWrite(std::span<const std::uint8_t> bytes);
    bool comWrite(std::string_view bytes);
    // SendLine: the text framed with the send head and delimiter, in one write.
    bool sendLine(std::string_view text);
    // Writes without the error check (boot-loader packets), and waits until
    // written bytes have left.
    bool writeRaw(std::span<const std::uint8_t> bytes);
    bool flush();

    // WaitReply: true as soon as ReplySeen is set (at once, without
    // dispatching, when it already is), false after timeoutMs or as soon as
    // the wait is interrupted (waitInterrupted).
    bool waitReply(int timeoutMs);
    // WaitMs: dispatches events until the time has passed or the wait is
    // interrupted; 0 returns at once.
    void waitMs(int ms);
    // Asked at every turn of the waits: true ends them early. A running
    // download sets it to its cancel request, so a cancel acts within a turn
    // of a wait in every phase, not after the reply's whole time.
    std::function<bool()> waitInterrupted;
    // Dispatches pending window events once and runs the poll step if due.
    void dispatchEvents();
    // Sleeps without dispatching.
    void sleepMs(int ms);
    std::uint64_t nowMs();

    // The shared state.
    ReplyState& reply() { return reply_; }
    bool showOpenErrors = true;                                // ShowOpenErrors
    bool comSetupActive = false;                               // ComSetupActive
    bool opened() const { return opened_; }                    // Opened
    bool receiverRunning() const { return receiverRunning_; }  // ThreadRunning
    bool stopRequest() const { return stopRequest_; }          // StopRequest

    // The sessions lines are routed to: each registers itself while it
    // exists (RouteRegistration) and says when it listens.
    void addRoute(Route* route);
    void removeRoute(Route* route);
    bool hasRoute(const Route* route) const;
    // Every received line in every log as hexadecimal bytes (the download
    // window's "Binary" send mode).
    bool binaryDisplay = false;

    // The receive side's turn: runs the poll step when it is due (the ARM
    // receiver paces itself to one poll per 100 ms while a tool window sits
    // idle in state 1), and the disconnect steps after a lost line. Front
    // ends call it from their event loop when the port's handle is readable
    // and from a timer (pollIntervalMs()); the waits call it themselves.
    void service();
    // How often the front end's timer should call service() while open.
    int pollIntervalMs() const;
    // The port's descriptor to wait on: -1 when closed, and while the
    // receiver paces itself (then only the timer calls service()).
    int waitHandle() const;

    // The ports a failed open offers when the named port does not exist
    // (listSerialDevices; tests give their own).
    std::function<std::vector<SerialDevice>()> detectPorts = [] { return listSerialDevices(); };

    // Called after status panel 0 (ctx.mainStatus0) changed ("COM:OFF").
    std::function<void()> statusChanged;

    // The display text of a received line (hex for control bytes, or for
    // every byte in binary mode; with highAsHex also for bytes from 0x80 up).
    static std::string displayText(std::span<const std::uint8_t> line, bool binary,
                                   bool highAsHex = false);

private:
    // FramingHost
    LoaderPhase loaderPhase() const override;
    bool settingsWindowShown() const override { return comSetupActive; }
    void onLine(std::span<const std::uint8_t> line) override;
    void writeByte(std::uint8_t byte) override;

    void pollPort();
    void reportErrors(std::uint32_t errors);
    void disconnect();
    bool lineErrorsBlockSend();
    // Offers the line to the routes in their order.
    void route(const ReceivedLine& line);
    LogSink* ctsHoldLog();

    context::AppContext& ctx_;
    Port& port_;
    EventPump& pump_;
    Framing framing_;
    ReplyState reply_;
    std::vector<Route*> routes_;  // in their order
    bool opened_ = false;
    bool receiverRunning_ = false;
    bool stopRequest_ = false;
    bool polling_ = false;
    std::uint64_t lastPollMs_ = 0;
    std::vector<std::uint8_t> readBuffer_;
    std::optional<support::Failure> lastOpenFailure_;
    bool adviceGiven_ = false;
};

// Interrupts the link's waits by `interrupted` for as long as it lives.
class WaitInterruption {
public:
    WaitInterruption(Link& link, std::function<bool()> interrupted) : link_(link) {
        link_.waitInterrupted = std::move(interrupted);
    }
    ~WaitInterruption() { link_.waitInterrupted = nullptr; }
    WaitInterruption(const WaitInterruption&) = delete;
    WaitInterruption& operator=(const WaitInterruption&) = delete;

private:
    Link& link_;
};

// Registers a route with the link for as long as it lives.
class RouteRegistration {
public:
    RouteRegistration(Link& link, Route* route) : link_(link), route_(route) {
        link_.addRoute(route_);
    }
    ~RouteRegistration() { link_.removeRoute(route_); }
    RouteRegistration(const RouteRegistration&) = delete;
    RouteRegistration& operator=(const RouteRegistration&) = delete;

private:
    Link& link_;
    Route* route_;
};

}  // namespace flowtile::serial
