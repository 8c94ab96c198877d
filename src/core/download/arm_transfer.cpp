#include "core/download/arm_transfer.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "core/context/message_ids.h"
#include "core/serial/com_settings.h"
#include "core/support/codepage.h"

namespace flowtile::download {

using serial::kAck;
using serial::kNak;
using serial::kStatusMalformed;
using serial::kStatusSuccess;
using serial::ReplyState;

namespace {

std::string format(const char* pattern, long value) {
    char text[160];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::string hexPanel(long value) { return format(" 0x%04lX", value); }

// The flash a download command covers, for the texts of a refused address.
std::string rangeText(long length) {
    char text[48];
    std::snprintf(text, sizeof text, "0x%08lX-0x%08lX", static_cast<long>(kArmAppStart),
                  static_cast<long>(kArmAppStart) + length - 1);
    return text;
}

// The bar's room besides the image: the start position (240), three probe
// pings (3 x 240), the probe's pause (2400), the connect step and its three
// pings (4 x 240), the step before the image (240) and the last kilobyte's
// second pass (1024) — 5584; the start sequence's auto-baud adds 240. A
// further 3/46 is room for the three steps after the reset.
constexpr long kBarRoom = 5584;
constexpr long kStartSequenceRoom = 240;
constexpr long kProbePause = 2400;

}  // namespace

std::string imageTooLargeText(int language, long length, long room) {
    char text[200];
    if (language == 1) {
        std::snprintf(text, sizeof text,
                      "The program is too large for the robot: %ld bytes, the robot's flash "
                      "holds %ld bytes for programs.",
                      length, room);
        return text;
    }
    std::snprintf(text, sizeof text,
                  "\xE3\x83\x97\xE3\x83\xAD\xE3\x82\xB0\xE3\x83\xA9\xE3\x83\xA0\xE3\x81\x8C"
                  "\xE5\xA4\xA7\xE3\x81\x8D\xE3\x81\x99\xE3\x81\x8E\xE3\x81\xBE\xE3\x81\x99"
                  "\xE3\x80\x82(%ld / %ld bytes)",
                  length, room);
    return support::utf8ToCp932(text);
}

ArmImage readArmImage(const std::string& path, std::uint32_t flashSize) {
    ArmImage image;
    const auto refuse = [&](DownloadCause cause, std::string logLine) {
        image.bytes.clear();
        image.cause = cause;
        image.error = std::move(logLine);
        return image;
    };
    std::ifstream in(path, std::ios::binary);
    if (!in) return refuse(DownloadCause::ImageMissing, "Failed to open file : " + path);
    image.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return refuse(DownloadCause::ImageUnreadable, "Failed to read file : " + path);
    image.fileLength = static_cast<long>(image.bytes.size());
    if (image.bytes.empty())
        return refuse(DownloadCause::ImageEmpty, "Failed to read file : " + path);
    const long room = flashSize > kArmAppStart ? static_cast<long>(flashSize - kArmAppStart) : 0;
    if (image.fileLength > room) {
        image.tooLarge = true;
        image.error = "DownLoad Error : Image too large (" + std::to_string(image.fileLength) +
                      " > " + std::to_string(room) + " bytes)";
        image.bytes.clear();
        return image;
    }
    // The first kilobyte is set aside and sent last; a shorter image is
    // filled up with erased flash so both passes stay whole.
    if (image.bytes.size() < static_cast<std::size_t>(kFirstBlock))
        image.bytes.resize(kFirstBlock, 0xFF);
    return image;
}

ArmTransfer::ArmTransfer(DownloadSession& session) : s_(session), link_(session.link()) {}

void ArmTransfer::log(const std::string& text) {
    if (s_.state != DownloadState::Closed) s_.appendLog(text);
}

void ArmTransfer::advance(long by) {
    progress_.done += by;
    s_.progress(progress_);
}

void ArmTransfer::setTotal(long imageLength, bool startSequence) {
    progress_.total = imageLength + kBarRoom + (startSequence ? kStartSequenceRoom : 0);
    progress_.total += (progress_.total / 46) * 3;
}

void ArmTransfer::fail(const std::string& logLine, support::Failure cause) {
    s_.noteFailure(std::move(cause));
    if (!logLine.empty()) log(logLine);
}

support::Failure ArmTransfer::causeOf(DownloadCause cause, const std::string& detail) const {
    return s_.failureFor(cause, detail);
}

support::Failure ArmTransfer::replyFailure(Reply reply) const {
    if (reply == Reply::Nak) return causeOf(DownloadCause::Nak, std::to_string(kNakResends + 1));
    return causeOf(reply == Reply::WriteFailed ? DownloadCause::LineLost : DownloadCause::NoAnswer,
                   s_.context().settings.portName);
}

support::Failure ArmTransfer::statusFailure(std::uint8_t status, const std::string& where) const {
    if (status == kStatusInvalidAddress) return causeOf(DownloadCause::AddressRefused, where);
    if (status == kStatusFlashFail) return causeOf(DownloadCause::FlashWriteFailed, where);
    if (status == kStatusMalformed) {
        const auto& p = link_.reply().statusPacket;
        char text[16];
        std::snprintf(text, sizeof text, "%02X %02X %02X", p[0], p[1], p[2]);
        return causeOf(DownloadCause::StatusMalformed, text);
    }
    return causeOf(DownloadCause::LoaderStatus, format("0x%02lX", status));
}

bool ArmTransfer::stopped() const { return s_.cancelRequest || s_.failed(); }

std::vector<std::uint8_t> ArmTransfer::downloadCommand(std::uint32_t length) {
    return {kCmdDownload,
            static_cast<std::uint8_t>(kArmAppStart >> 24),
            static_cast<std::uint8_t>(kArmAppStart >> 16),
            static_cast<std::uint8_t>(kArmAppStart >> 8),
            static_cast<std::uint8_t>(kArmAppStart),
            static_cast<std::uint8_t>(length >> 24),
            static_cast<std::uint8_t>(length >> 16),
            static_cast<std::uint8_t>(length >> 8),
            static_cast<std::uint8_t>(length)};
}

int ArmTransfer::ackWaitFor(std::span<const std::uint8_t> data) const {
    const int ack = link_.settings().ackTimeout;
    if (data.size() != 9 || data[0] != kCmdDownload) return ack;
    const std::uint32_t length = (std::uint32_t{data[5]} << 24) | (std::uint32_t{data[6]} << 16) |
                                 (std::uint32_t{data[7]} << 8) | data[8];
    const long pages = (static_cast<long>(length) + 1023) / 1024 + 1;  // and a page begun before
    return static_cast<int>(std::max<long>(
        ack, std::min<long>(kEraseWaitLimitMs, ack + pages * kEraseMsPerPage)));
}

Reply ArmTransfer::waitForReply(int ackWaitMs) {
    ReplyState& reply = link_.reply();
    reply.clearReply();
    if (link_.waitReply(ackWaitMs > 0 ? ackWaitMs : link_.settings().ackTimeout)) {
        if (reply.replyByte == kAck) return Reply::Ack;
        return reply.replyByte == kNak ? Reply::Nak : Reply::Other;
    }
    if (s_.cancelRequest) return Reply::Cancelled;
    log(kAckTimeoutLog);
    return Reply::TimedOut;
}

void ArmTransfer::sendAck() {
    if (!statusUnacked_) return;
    const std::uint8_t ack = kAck;
    statusUnacked_ = false;
    // A failed write shows at the next packet.
    (void)link_.writeRaw(std::span(&ack, 1));
}

Reply ArmTransfer::sendPacket(std::span<const std::uint8_t> data, bool waitReply,
                              int ackWaitMs) {
    // A strict loader reads the next byte after a status packet as its
    // acknowledgement: give it one before any packet.
    sendAck();
    const std::uint8_t size = static_cast<std::uint8_t>(data.size() + 2);
    const std::uint8_t sum = serial::checksum(data);
    if (!link_.writeRaw(std::span(&size, 1)) || !link_.writeRaw(std::span(&sum, 1)) ||
        !link_.writeRaw(data))
        return Reply::WriteFailed;
    // A packet whose reply is awaited needs no drain: the reply shows it went
    // out, and waiting on the drain first only delays seeing the reply.
    if (!waitReply) return link_.flush() ? Reply::Sent : Reply::WriteFailed;
    return waitForReply(ackWaitMs);
}

Reply ArmTransfer::sendRaw(std::span<const std::uint8_t> bytes, bool waitReply) {
    if (!link_.writeRaw(bytes) || !link_.flush()) return Reply::WriteFailed;
    if (!waitReply) return Reply::Sent;
    return waitForReply();
}

support::Status ArmTransfer::sendCommand(std::span<const std::uint8_t> data,
                                         const std::string& where) {
    ReplyState& reply = link_.reply();
    const int ackWait = ackWaitFor(data);
    Reply result = sendPacket(data, true, ackWait);
    // A NAKed packet was not acted on; the status would still be the last
    // command's. Send it again instead of letting that status pass it.
    for (int resend = 1; result == Reply::Nak && resend <= kNakResends; ++resend) {
        log(format("DownLoad : NAK Recv. Resend (%ld)", resend));
        result = sendPacket(data, true, ackWait);
    }
    if (result == Reply::Cancelled) return causeOf(DownloadCause::NoAnswer);  // not shown
    if (result == Reply::Nak || result == Reply::WriteFailed || result == Reply::TimedOut)
        return replyFailure(result);

    // The status is known only when its packet was read whole; one that does
    // not come whole within the window is a failure, never a success.
    const std::uint64_t start = link_.nowMs();
    const auto elapsed = [&] { return link_.nowMs() - start; };
    const std::uint8_t getStatus[] = {kCmdGetStatus};
    support::Status last = causeOf(DownloadCause::StatusTimeout);
    while (elapsed() <= static_cast<std::uint64_t>(kStatusWindowMs) && !s_.cancelRequest) {
        link_.dispatchEvents();
        reply.loaderStatus = 0;
        reply.statusAwaited = true;
        const Reply r = sendPacket(getStatus, true);
        // Once GET_STATUS is acknowledged the loader sends its status and
        // waits for the host's ACK, whether or not the packet arrives whole.
        if (r == Reply::Ack || reply.loaderStatus != 0) statusUnacked_ = true;
        if (r == Reply::WriteFailed) {
            last = replyFailure(r);
            break;
        }
        if (r == Reply::Cancelled) break;
        if (r == Reply::TimedOut) {
            // The status packet came though the ACK before it was lost.
            if (reply.loaderStatus == 0) continue;
        } else {
            link_.waitMs(1);
            if (r != Reply::Ack) continue;
            while (reply.loaderStatus == 0) {
                link_.dispatchEvents();
                if (s_.cancelRequest) {
                    reply.statusAwaited = false;
                    return last;  // not shown: the cancel is
                }
                if (elapsed() > static_cast<std::uint64_t>(kStatusWindowMs)) {
                    log("COMMAND_STATUS status wait timeout");
                    reply.statusAwaited = false;
                    return last;  // a status read earlier names the cause better
                }
                link_.waitMs(1);
            }
        }
        if (reply.loaderStatus == kStatusSuccess) return {};
        last = statusFailure(reply.loaderStatus, where);
        if (reply.loaderStatus == kStatusMalformed) {
            const auto& p = reply.statusPacket;
            char text[64];
            std::snprintf(text, sizeof text,
                          "COMMAND_STATUS status packet damaged [%02X %02X %02X]", p[0], p[1],
                          p[2]);
            log(text);
        } else {
            log(format("COMMAND_STATUS status result[%02lX]", reply.loaderStatus));
        }
    }
    reply.statusAwaited = false;
    return last;
}

Reply ArmTransfer::sendAutoBaud() {
    ReplyState& reply = link_.reply();
    const std::uint8_t bytes[] = {0x55, 0x55};
    for (int attempt = 0; attempt < 3; ++attempt) {
        link_.dispatchEvents();
        if (!link_.writeRaw(bytes)) return Reply::WriteFailed;
        reply.clearReply();
        (void)link_.waitReply(link_.settings().ackTimeout);
        if (reply.replySeen && reply.replyByte == kAck) return Reply::Ack;
        if (s_.state != DownloadState::Closed && s_.cancelRequest) return Reply::Ack;
    }
    log(kAckTimeoutLog);
    return Reply::TimedOut;
}

Reply ArmTransfer::ping() {
    const std::uint8_t ping[] = {kCmdPing};
    Reply result = Reply::TimedOut;
    for (int attempt = 0; attempt < 3; ++attempt) {
        advance(kMaxChunk);
        result = sendPacket(ping, true);
        // A NAKed ping is tried again like an unanswered one.
        if (result != Reply::WriteFailed && result != Reply::TimedOut && result != Reply::Nak)
            break;
    }
    return result;
}

support::Expected<TransferResult> ArmTransfer::run() {
    s_.prepareTransfer();
    ReplyState& reply = link_.reply();
    reply.statusAwaited = false;
    statusUnacked_ = false;
    link_.settings().sendTimeout = s_.sendTimeoutValue();
    link_.settings().ackTimeout = s_.ackTimeoutValue();

    const std::string path = s_.imagePath();
    const ArmImage image = readArmImage(path, s_.armFlashSize);
    if (image.tooLarge) {
        const long room = static_cast<long>(s_.armFlashSize) - static_cast<long>(kArmAppStart);
        support::Failure refusal;
        refusal.reason = imageTooLargeText(s_.context().language(), image.fileLength, room);
        fail(image.error, refusal);
    } else if (image.cause) {
        // Checked before anything goes to the board.
        fail(image.error, causeOf(*image.cause, path));
    } else {
        transfer(image);
        // However the transfer ended, a status packet the loader sent is
        // acknowledged, so the next download finds it in step.
        sendAck();
        (void)link_.flush();
    }
    if (s_.failure) return *s_.failure;
    // A cancel that came once the board had been told to restart changed nothing.
    return TransferResult{s_.cancelRequest && !restarted_};
}

void ArmTransfer::transfer(const ArmImage& image) {
    const long length = static_cast<long>(image.bytes.size());

    progress_ = {};
    setTotal(length, false);
    progress_.done = kMaxChunk;
    progress_.phase = TransferPhase::Probe;
    s_.progress(progress_);

    // Probe: a board already in its loader answers the ping.
    log("DownLoad : Ping Send start!");
    const Reply probe = ping();
    progress_.done += kProbePause;
    const bool inLoader = probe == Reply::Ack;
    if (inLoader) log("DownLoad : ACK Recv.");
    // A loader that NAKs every ping is there but cannot read the line: the
    // start sequence would only be lost on it.
    if (probe == Reply::Nak) fail("DownLoad Error : Ping Send.", replyFailure(probe));

    if (!inLoader && !stopped()) {
        // Start sequence: the application hands the line to its loader.
        setTotal(length, true);
        progress_.phase = TransferPhase::StartSequence;
        log("DownLoad : Ping(0x55,0x55) Start!");
        if (const Reply baud = sendAutoBaud(); baud != Reply::Ack)
            fail("DownLoad : Ping(0x55,0x55) Timeout", replyFailure(baud));
        advance(kMaxChunk);
        if (!stopped()) {
            link_.dispatchEvents();
            log("DownLoad : DL Start Send start!");
            const std::uint8_t start = kCmdDownload;
            if (const Reply sent = sendRaw(std::span(&start, 1), false); sent != Reply::Sent) {
                fail("DownLoad Error: Start Send.", replyFailure(sent));
            } else {
                link_.dispatchEvents();
                if (!s_.cancelRequest) {
                    link_.comClose();
                    link_.dispatchEvents();
                    // The board's application hands over to its loader
                    // meanwhile; a cancel ends the pause at once.
                    link_.waitMs(1000);
                    // A port that does not reopen shows at the next ping.
                    (void)link_.comOpen(true);
                    if (!s_.cancelRequest) log("DownLoad : Start!");
                }
            }
        }
        link_.dispatchEvents();
    }

    if (!stopped()) {
        progress_.phase = TransferPhase::Connect;
        progress_.done += kMaxChunk;
        log("DownLoad : Ping Send start!");
        if (const Reply connect = ping(); connect != Reply::Ack)
            fail("DownLoad Error : Ping Send.",
                 replyFailure(connect == Reply::Nak ? Reply::Nak : Reply::TimedOut));
    }
    advance(kMaxChunk);
    if (!stopped()) {
        log("DownLoad : Ping Send comp.");
        sendImage(image.bytes);
    }
    progress_.shown = false;
    s_.progress(progress_);
}

void ArmTransfer::sendPass(const std::vector<std::uint8_t>& data, long imageLength, bool second) {
    const long total = static_cast<long>(data.size());
    long offset = 0, remaining = total;
    std::vector<std::uint8_t> packet;
    while (remaining > 0) {
        const long chunk = remaining >= kMaxChunk ? kMaxChunk : remaining;
        packet.assign(1, kCmdSendData);
        packet.insert(packet.end(), data.begin() + offset, data.begin() + offset + chunk);
        offset += chunk;
        remaining -= chunk;
        link_.waitMs(link_.settings().sendTimeout);
        sendAck();
        const auto address = static_cast<long>(kArmAppStart) + offset - chunk;
        if (const support::Status sent = sendCommand(packet, format("0x%08lX", address)); !sent) {
            fail("DownLoad Error : Packet data Send.", sent.failure());
            break;
        }
        char text[120];
        std::snprintf(text, sizeof text, "DownLoad : Data Send. (SendSize : %ld, Remain : %ld)",
                      chunk, second ? remaining : remaining + kFirstBlock);
        log(text);
        advance(chunk);
        link_.dispatchEvents();
        if (s_.failed() && !s_.expanded) s_.cancelRequest = true;
        if (s_.cancelRequest) break;
        s_.status0 =
            hexPanel(second ? imageLength - remaining + kFirstBlock : imageLength - remaining);
    }
}

void ArmTransfer::sendImage(std::vector<std::uint8_t> buffer) {
    const long length = static_cast<long>(buffer.size());
    const std::vector<std::uint8_t> firstBlock(buffer.begin(), buffer.begin() + kFirstBlock);
    std::fill(buffer.begin(), buffer.begin() + kFirstBlock, std::uint8_t{0xFF});

    progress_.phase = TransferPhase::Image;
    log("DownLoad : DL Start Send start!");
    if (const support::Status started =
            sendCommand(downloadCommand(static_cast<std::uint32_t>(length)), rangeText(length));
        !started) {
        fail("DownLoad Error : DL Start Command Send.", started.failure());
        return;
    }
    log(format("DownLoad : DL Start Send comp. (TotalSize : %ld)", length));

    sendPass(buffer, length, false);

    if (!stopped()) {
        sendAck();
        log(format("DownLoad : Last %ldbyte DL data send start!", kFirstBlock));
        if (const support::Status started =
                sendCommand(downloadCommand(kFirstBlock), rangeText(kFirstBlock));
            !started) {
            fail("DownLoad Error : DL Start Command Send.", started.failure());
            return;
        }
        log(format("DownLoad : DL Start Send comp. (TotalSize : %ld)", kFirstBlock));
        sendPass(firstBlock, length, true);
    }

    if (!stopped()) {
        const std::uint8_t reset[] = {kCmdReset};
        // The board confirms the RESET that starts the new program; one it
        // NAKs or that goes unanswered is sent again, as other packets are.
        // The program it starts says its name at once: a banner that comes
        // while the reply is awaited confirms the restart too (its bytes may
        // hide the ACK, and a "3" of its text may look like a NAK).
        const long banners = s_.bannersSeen;
        const auto restartedAnyway = [&] {
            const std::uint64_t until = link_.nowMs() + link_.settings().ackTimeout;
            while (s_.bannersSeen == banners && link_.nowMs() < until && !s_.cancelRequest)
                link_.waitMs(10);
            return s_.bannersSeen != banners;
        };
        Reply sent = sendPacket(reset, true);
        if (sent != Reply::Ack && sent != Reply::WriteFailed && restartedAnyway())
            sent = Reply::Ack;
        for (int resend = 1;
             (sent == Reply::Nak || sent == Reply::TimedOut) && resend <= kNakResends; ++resend) {
            log(format("DownLoad : Reset Resend (%ld)", resend));
            sent = sendPacket(reset, true);
        }
        if (sent == Reply::WriteFailed) {
            fail("DownLoad Error : Reset Send.", replyFailure(sent));
        } else if (sent != Reply::Ack) {
            // The flash holds the image (every packet's status said so);
            // only the restart is not known. Say exactly that.
            log("DownLoad Error : Reset not confirmed.");
            if (sent != Reply::Cancelled) s_.noteFailure(causeOf(DownloadCause::ResetUnconfirmed));
        } else {
            log("DownLoad : Reset Send.");
            restarted_ = true;
            // The bar closes on its end in three steps while the board restarts.
            progress_.phase = TransferPhase::Reset;
            const long span = progress_.total - progress_.done;
            for (int i = 0; i < 3; ++i) {
                progress_.total -= span / 3;
                s_.progress(progress_);
                link_.waitMs(400);
            }
        }
    }
}

}  // namespace flowtile::download
