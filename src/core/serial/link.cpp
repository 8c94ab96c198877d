#include "core/serial/link.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "core/serial/com_settings.h"
#include "core/serial/texts.h"
#include "core/support/codepage.h"

namespace flowtile::serial {

namespace {

// Each turn of a wait hands the event pump at most this long, so the window
// answers within a few tens of milliseconds.
constexpr int kWaitStepMs = 10;
// The ARM receiver's pause between polls while a tool window sits idle.
constexpr int kIdlePollMs = 100;
// The front end's timer while the receiver runs without pause (it also
// reacts to the port's handle becoming readable).
constexpr int kBusyPollMs = 20;
// One poll reads at most this much (a driver queue's worth many times over).
constexpr std::size_t kMaxReadBytes = 64 * 1024;
// A CTS hold longer than this gives the line up (the send fails).
constexpr int kCtsHoldLimitMs = 10000;

std::string_view textOf(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::string hexMask(const char* label, std::uint32_t value) {
    char text[48];
    std::snprintf(text, sizeof text, "%s: %08X", label, value);
    return text;
}

}  // namespace

void appendLog(LogSink& log, const std::string& text) {
    if (log.lineCount() > kLogLineLimit) log.clear();
    log.appendLine(text);
}

Link::Link(context::AppContext& ctx, Port& port, EventPump& pump)
    : ctx_(ctx), port_(port), pump_(pump) {}

Link::~Link() {
    if (port_.isOpen()) port_.close();
}

bool Link::armBoard() const { return ctx_.io.boardArm; }

std::uint64_t Link::nowMs() { return pump_.nowMs(); }

bool Link::comOpen(bool startReceiver) {
    comClose();
    const context::AppSettings& s = ctx_.settings;
    lastOpenFailure_.reset();
    if (const support::Status opening = port_.open(portConfigFor(s)); !opening) {
        lastOpenFailure_ = opening.failure();
        // The status bar says so before the box does.
        if (context::notePortState(ctx_, s.portName, context::PortState::OpenFailed) &&
            statusChanged)
            statusChanged();
        if (showOpenErrors) {
            // The system's reason on a line of its own: a missing device, a
            // port another program holds and a missing permission (the
            // dialout group) each need a different remedy.
            std::string text = openFailureText(ctx_.language(), comSetupActive, s.portName);
            const std::string& reason = opening.failure().reason;
            if (!reason.empty()) text += "\n(" + reason + ")";
            if (reason == support::systemErrorText(EACCES))
                text += "\n" + permissionHelpText(ctx_.language(), serialRuleInstalled());
            // A name this computer has no device for (the default COM1):
            // the ports it does have.
            if (reason == support::systemErrorText(ENOENT) && detectPorts)
                text += "\n" + detectedPortsText(ctx_.language(), detectPorts());
            ctx_.ui->ask(text, kWarningCaption, context::Icon::Warning, context::Buttons::Ok);
        }
        opened_ = false;
        receiverRunning_ = false;
        stopRequest_ = true;
        return false;
    }
    opened_ = true;
    if (context::notePortState(ctx_, s.portName, context::PortState::Opened) && statusChanged)
        statusChanged();
    if (startReceiver) {
        framing_.reset(pump_.nowMs());
        receiverRunning_ = true;
        stopRequest_ = false;
        lastPollMs_ = 0;
    }
    return true;
}

void Link::comClose() {
    if (!opened_) return;
    receiverRunning_ = false;  // the poll step runs only inside service(): nothing to wait for
    port_.close();
    opened_ = false;
}

bool Link::lineErrorsBlockSend() {
    const LineState state = port_.lineState();
    if (state.errors == 0) return false;
    ctx_.ui->ask(kLineErrorText, "", context::Icon::None, context::Buttons::Ok);
    return true;
}

bool Link::comWrite(std::span<const std::uint8_t> bytes) {
    if (!opened_) return false;
    if (lineErrorsBlockSend()) return false;
    return port_.write(bytes.data(), bytes.size());
}

bool Link::comWrite(std::string_view bytes) {
    return comWrite(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

void Link::addRoute(Route* route) {
    removeRoute(route);
    const auto at =
        std::upper_bound(routes_.begin(), routes_.end(), route,
                         [](const Route* a, const Route* b) { return a->order() < b->order(); });
    routes_.insert(at, route);
}

void Link::removeRoute(Route* route) { std::erase(routes_, route); }

std::string Link::takeAdvice() {
    if (adviceGiven_ || !opened_) return {};
    std::string advice = port_.advice();
    adviceGiven_ = !advice.empty();
    return advice;
}

bool Link::hasRoute(const Route* route) const {
    return std::find(routes_.begin(), routes_.end(), route) != routes_.end();
}

LogSink* Link::ctsHoldLog() {
    for (Route* r : routes_)
        if (r->listening())
            if (LogSink* log = r->log()) return log;
    return nullptr;
}

bool Link::sendLine(std::string_view text) {
    const context::AppSettings& s = ctx_.settings;
    std::string bytes = sendHeadBytes(s.sendHead);
    bytes.append(text);
    bytes += sendDelimiterBytes(s.sendDelimiter);
    if (!opened_) return false;
    const LineState state = port_.lineState();
    if (state.errors != 0) {
        ctx_.ui->ask(kLineErrorText, "", context::Icon::None, context::Buttons::Ok);
        return false;
    }
    if (s.rtsControl && state.ctsHold) {
        if (LogSink* log = ctsHoldLog()) appendLog(*log, kCtsHoldText);
        // Wait for the hold to clear, with the window alive; a hold that
        // never clears gives the line up instead of hanging.
        const std::uint64_t start = pump_.nowMs();
        while (port_.isOpen() && port_.lineState().ctsHold) {
            if (pump_.nowMs() - start > static_cast<std::uint64_t>(kCtsHoldLimitMs)) return false;
            pump_.dispatch(kWaitStepMs, -1);
        }
    }
    return port_.write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

bool Link::writeRaw(std::span<const std::uint8_t> bytes) {
    return opened_ && port_.write(bytes.data(), bytes.size());
}

bool Link::flush() { return opened_ && port_.flush(); }

bool Link::waitReply(int timeoutMs) {
    if (reply_.replySeen) return true;
    const std::uint64_t start = pump_.nowMs();
    const std::uint64_t limit = static_cast<std::uint64_t>(std::max(0, timeoutMs));
    while (!reply_.replySeen) {
        const std::uint64_t spent = pump_.nowMs() - start;
        const int step = static_cast<int>(std::clamp<std::uint64_t>(
            limit + 1 - std::min(spent, limit), 1, static_cast<std::uint64_t>(kWaitStepMs)));
        // Bytes held behind a zero byte are the next poll's: no block then.
        pump_.dispatch(framing_.wantsInput() ? step : 0, waitHandle());
        service();
        if (reply_.replySeen) return true;
        if (pump_.nowMs() - start > limit) return false;
        if (waitInterrupted && waitInterrupted()) return false;
    }
    return true;
}

void Link::waitMs(int ms) {
    if (ms <= 0) return;
    const std::uint64_t start = pump_.nowMs();
    const auto limit = static_cast<std::uint64_t>(ms);
    for (;;) {
        const std::uint64_t spent = pump_.nowMs() - start;
        if (spent >= limit) return;
        pump_.dispatch(framing_.wantsInput()
                           ? static_cast<int>(std::min<std::uint64_t>(limit - spent, kWaitStepMs))
                           : 0,
                       waitHandle());
        service();
        if (waitInterrupted && waitInterrupted()) return;
    }
}

void Link::dispatchEvents() {
    pump_.dispatch(0, -1);
    service();
}

void Link::sleepMs(int ms) {
    if (ms > 0) pump_.sleepMs(ms);
}

int Link::waitHandle() const {
    // While the receiver paces itself, waking on every byte would only spin.
    return opened_ && pollIntervalMs() != kIdlePollMs ? port_.waitHandle() : -1;
}

LoaderPhase Link::loaderPhase() const {
    for (const Route* r : routes_)
        if (r->loaderPhase() != LoaderPhase::None) return r->loaderPhase();
    return LoaderPhase::None;
}

int Link::pollIntervalMs() const {
    const bool idleTool =
        std::any_of(routes_.begin(), routes_.end(), [](const Route* r) { return r->idle(); });
    return armBoard() && idleTool ? kIdlePollMs : kBusyPollMs;
}

void Link::service() {
    if (!opened_ || !receiverRunning_ || polling_) return;
    const std::uint64_t now = pump_.nowMs();
    if (pollIntervalMs() == kIdlePollMs && lastPollMs_ != 0 &&
        now - lastPollMs_ < static_cast<std::uint64_t>(kIdlePollMs))
        return;
    lastPollMs_ = now == 0 ? 1 : now;
    polling_ = true;
    pollPort();
    polling_ = false;
    if (stopRequest_ && opened_) disconnect();
}

void Link::pollPort() {
    const LineState state = port_.lineState();
    if (state.errors != 0) {
        reportErrors(state.errors);
        if (state.errors >= kFatalErrorFloor) stopRequest_ = true;
        return;
    }
    const context::AppSettings& s = ctx_.settings;
    framing_.configure(FramingConfig{armBoard(),
                                     receiveDelimiterKind(s.receiveDelimiter) == kRecvDelimiterEtx,
                                     static_cast<std::uint32_t>(std::max(0, s.receiveTimeout))});
    std::span<const std::uint8_t> input;
    if (framing_.wantsInput() && state.bytesWaiting > 0) {
        readBuffer_.resize(std::min(state.bytesWaiting, kMaxReadBytes));
        const long n = port_.read(readBuffer_.data(), readBuffer_.size());
        if (n > 0) input = std::span(readBuffer_.data(), static_cast<std::size_t>(n));
    }
    framing_.poll(input, pump_.nowMs(), reply_, *this);
}

void Link::reportErrors(std::uint32_t errors) {
    // The listening log that shows the most of an error gets it.
    Route* target = nullptr;
    for (Route* r : routes_) {
        if (!r->listening() || !r->serves(armBoard()) || !r->log()) continue;
        if (!target || r->errorDetail() > target->errorDetail()) target = r;
    }
    if (!target || target->errorDetail() == ErrorDetail::None) return;
    LogSink* log = target->log();
    appendLog(*log, hexMask("ErrorMask  ", errors));
    if (errors < kFatalErrorFloor || target->errorDetail() != ErrorDetail::MaskAndReference) return;
    static const std::pair<const char*, std::uint32_t> kReference[] = {
        {"CE_RXOVER  ", kErrRxOver}, {"CE_OVERRUN ", kErrOverrun}, {"CE_RXPARITY", kErrRxParity},
        {"CE_FRAME   ", kErrFrame},  {"CE_BREAK   ", kErrBreak},   {"CE_TXFULL  ", kErrTxFull},
        {"CE_PTO     ", kErrPto},    {"CE_IOE     ", kErrIoe},     {"CE_DNS     ", kErrDns},
        {"CE_OOP     ", kErrOop},    {"CE_MODE    ", kErrMode},
    };
    for (const auto& [label, value] : kReference) appendLog(*log, hexMask(label, value));
}

void Link::disconnect() {
    context::notePortState(ctx_, ctx_.settings.portName, context::PortState::Lost);
    if (statusChanged) statusChanged();
    port_.close();
    opened_ = false;  // the receiver is left marked running; a later ComClose does nothing
    // The windows close before the box: none of them goes on showing its
    // last reading as if it were live, or stays in front of the main window.
    // Companions (the compass and camera windows) close with the session
    // that carries them.
    for (std::size_t i = 0; i < routes_.size(); ++i)
        if (routes_[i]->companion() && routes_[i]->serves(armBoard()))
            static_cast<void>(routes_[i]->closeOnDisconnect());
    for (std::size_t i = 0; i < routes_.size(); ++i)
        if (!routes_[i]->companion() && routes_[i]->serves(armBoard()) &&
            routes_[i]->closeOnDisconnect())
            break;
    const int language = ctx_.language();
    ctx_.ui->ask(disconnectText(language, ctx_.settings.portName), disconnectCaption(language),
                 context::Icon::Warning, context::Buttons::Ok);
}

void Link::writeByte(std::uint8_t byte) { comWrite(std::span(&byte, 1)); }

std::string Link::displayText(std::span<const std::uint8_t> line, bool binary, bool highAsHex) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(line.size() + 8);
    bool afterControl = false;
    for (std::uint8_t b : line) {
        const bool control = b < 0x20 || b == 0x7F || (highAsHex && b >= 0x80);
        if (binary || control) {
            out += ' ';
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
            out += 'h';
            afterControl = true;
        } else {
            if (afterControl) out += ' ';
            out += static_cast<char>(b);
            afterControl = false;
        }
    }
    return out;
}

void Link::onLine(std::span<const std::uint8_t> line) {
    ReceivedLine received;
    received.raw = textOf(line);
    received.arm = armBoard();
    // The ARM boot loader speaks bytes, not text: a stray ACK in its log
    // shows as CCh, not as a katakana.
    const bool loaderBytes = received.arm && loaderPhase() != LoaderPhase::None;
    received.plain = displayText(line, false, loaderBytes);
    received.shown = binaryDisplay ? displayText(line, true) : received.plain;
    route(received);
}

void Link::route(const ReceivedLine& line) {
    const auto takes = [&](const Route* r, bool companion) {
        return r->companion() == companion && r->serves(line.arm) && r->listening();
    };
    const auto first = std::find_if(routes_.begin(), routes_.end(),
                                    [&](const Route* r) { return takes(r, false); });
    if (first == routes_.end()) return;
    Route* taker = *first;
    taker->take(line);
    // Handlers may open or close windows: the list is read afresh.
    if (taker->carriesCompanions()) {
        for (std::size_t i = 0; i < routes_.size(); ++i)
            if (takes(routes_[i], true)) routes_[i]->take(line);
    }
    if (LogSink* log = taker->log()) appendLog(*log, line.shown);
}

}  // namespace flowtile::serial
