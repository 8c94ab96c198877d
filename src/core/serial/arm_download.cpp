/*
 * Downloads an image file to the ARM board's boot loader over the window's Link. start() reads and
 * checks the image, pings to see whether the loader is already running, and otherwise sends the
 * start sequence and reopens the port. It then pings again and hands the image to sendImage.
 * sendImage sends everything after the first kilobyte, then that kilobyte, then a reset. All steps
 * share the Link's reply state, the window's cancel and progress fields, and statusUnacked_.
 * Because of that flag, every packet is preceded by an ACK for any status packet still owed.
 */
#include "core/serial/arm_download.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "core/context/message_ids.h"
#include "core/serial/com_settings.h"
#include "core/serial/texts.h"
#include "core/support/codepage.h"

namespace flowtile::serial {

namespace {

// `pattern` must take exactly one long. Longer results are cut at 159 characters.
std::string format(const char* pattern, long value) {
    char text[160];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::string hexPanel(long value) { return format(" 0x%04lX", value); }

}  // namespace

// Language 1 gets the English text. Every other value gets the UTF-8 text, converted to CP932 for
// display.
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
    return app::utf8ToCp932(text);
}

// The room is flashSize minus kArmAppStart, or 0 when the flash does not reach past the start
// address. With a room of 1000 bytes, a 1001-byte file is tooLarge, while a 300-byte file is
// padded to 1024 bytes.
ArmImage readArmImage(const std::string& path, std::uint32_t flashSize) {
    ArmImage image;
    // Each refusal returns an image with no bytes, so nothing can be sent from it.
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
    // Comparing first keeps the unsigned subtraction from wrapping when the flash is smaller than
    // the start address.
    const long room = flashSize > kArmAppStart ? static_cast<long>(flashSize - kArmAppStart) : 0;
    // No cause is set here: start() checks tooLarge first and stops before any contact with the
    // board.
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

ArmDownload::ArmDownload(DownloadWindow& window) : w_(window), link_(window.link()) {}

void ArmDownload::log(const std::string& text) {
    // Log lines are dropped while the window's tag is not positive.
    if (w_.tag > 0) w_.appendLog(text);
}

bool ArmDownload::failed() const { return link_.reply().downloadFailed; }

// The failure is recorded before the log line is written. An empty log line records the cause
// silently.
void ArmDownload::fail(const std::string& logLine, const support::Failure& cause) {
    w_.noteFailure(cause);
    if (!logLine.empty()) log(logLine);
}

support::Failure ArmDownload::causeOf(DownloadCause cause, const std::string& detail) const {
    return w_.failureFor(cause, detail);
}

// A NAK reports the number of sends, kNakResends + 1. -1 is a lost line. -2, or 0 for an
// unexpected byte, is reported as no answer on the configured port.
support::Failure ArmDownload::replyFailure(int result) const {
    if (result == kNak) return causeOf(DownloadCause::Nak, std::to_string(kNakResends + 1));
    return causeOf(result == -1 ? DownloadCause::LineLost : DownloadCause::NoAnswer,
                   w_.context().settings.portName);
}

// A status the loader did not name is shown in hex; for example, 0x41 is reported as "0x41".
support::Failure ArmDownload::statusFailure(std::uint8_t status, const std::string& where) const {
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

bool ArmDownload::stopped() const { return w_.cancelRequest || failed(); }

// Nine bytes: the command, then the start address and the length, each four bytes with the most
// significant first. A length of 1024 ends in 00 00 04 00.
std::vector<std::uint8_t> ArmDownload::downloadCommand(std::uint32_t length) {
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

// The reply is cleared first so that a byte left from an earlier packet is not taken as this
// packet's answer.
int ArmDownload::waitForReply() {
    ReplyState& reply = link_.reply();
    reply.clearReply();
    if (link_.waitReply(link_.settings().ackTimeout)) return reply.replyByte;
    log(kAckTimeoutLog);
    return -2;
}

// The flag is cleared before the write, so a failed write is not repeated by the next call.
void ArmDownload::sendAck() {
    if (!statusUnacked_) return;
    const std::uint8_t ack = kAck;
    statusUnacked_ = false;
    if (!link_.writeRaw(std::span(&ack, 1))) return;
}

int ArmDownload::sendPacket(std::span<const std::uint8_t> data, bool waitReply) {
    // A strict loader reads the next byte after a status packet as its
    // acknowledgement: give it one before any packet.
    sendAck();
    // The size counts its own byte and the checksum byte: a send-data packet of 1 + 240 bytes is
    // announced as 243. The data must therefore stay under 254 bytes to fit one byte.
    const std::uint8_t size = static_cast<std::uint8_t>(data.size() + 2);
    const std::uint8_t sum = checksum(data);
    if (!link_.writeRaw(std::span(&size, 1)) || !link_.writeRaw(std::span(&sum, 1)) ||
        !link_.writeRaw(data))
        return -1;
    // A packet whose reply is awaited needs no drain: the reply shows it went
    // out, and waiting on the drain first only delays seeing the reply.
    if (!waitReply) return link_.flush() ? 0 : -1;
    return waitForReply();
}

// Bytes go out without size or checksum, and are always flushed.
int ArmDownload::sendRaw(std::span<const std::uint8_t> bytes, bool waitReply) {
    if (!link_.writeRaw(bytes) || !link_.flush()) return -1;
    if (!waitReply) return 0;
    return waitForReply();
}

support::Status ArmDownload::sendCommand(std::span<const std::uint8_t> data,
                                         const std::string& where) {
    ReplyState& reply = link_.reply();
    int result = sendPacket(data, true);
    // A NAKed packet was not acted on; the status would still be the last
    // command's. Send it again instead of letting that status pass it.
    for (int resend = 1; result == kNak && resend <= kNakResends; ++resend) {
        log(format("DownLoad : NAK Recv. Resend (%ld)", resend));
        result = sendPacket(data, true);
    }
    // This is reached after a write failure, a time-out, or a NAK on the last resend; no status is
    // asked for then.
    if (result < 0 || result == kNak) return replyFailure(result);

    // The status is known only when its packet was read whole; one that does
    // not come whole within the window is a failure, never a success.
    const std::uint64_t start = link_.nowMs();
    const auto elapsed = [&] { return link_.nowMs() - start; };
    const std::uint8_t getStatus[] = {kCmdGetStatus};
    // If the window runs out without any status being read, the result is the time-out cause.
    support::Status last = causeOf(DownloadCause::StatusTimeout);
    while (elapsed() <= static_cast<std::uint64_t>(kStatusWindowMs)) {
        link_.dispatchEvents();
        // Clearing the status and marking it awaited lets the receive side's poll step store the
        // next status packet.
        reply.loaderStatus = 0;
        reply.statusAwaited = true;
        const int r = sendPacket(getStatus, true);
        // Once GET_STATUS is acknowledged the loader sends its status and
        // waits for the host's ACK, whether or not the packet arrives whole.
        if (r == kAck || reply.loaderStatus != 0) statusUnacked_ = true;
        // A write failure cannot be retried within the window.
        if (r == -1) {
            last = replyFailure(r);
            break;
        }
        if (r < 0) {
            // The status packet came though the ACK before it was lost.
            if (reply.loaderStatus == 0) continue;
        } else {
            // A NAK or an unexpected byte makes the loop ask for the status again.
            link_.waitMs(1);
            if (r != kAck) continue;
            // Here the loader has acknowledged and owes its status; the wait polls events once per
            // millisecond.
            while (reply.loaderStatus == 0) {
                link_.dispatchEvents();
                if (elapsed() > static_cast<std::uint64_t>(kStatusWindowMs)) {
                    log("COMMAND_STATUS status wait timeout");
                    reply.statusAwaited = false;
                    return last;  // a status read earlier names the cause better
                }
                link_.waitMs(1);
            }
        }
        if (reply.loaderStatus == kStatusSuccess) return {};
        // A failing status is not final. GET_STATUS is repeated until a success or the end of the
        // window, and only then is the last failing status returned. For example, a loader that
        // answers 0x44 every time ends as FlashWriteFailed after about 10 s.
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

// The pair of 0x55 bytes is sent up to three times, and only an ACK seen as a reply counts. A
// cancel returns 0 so that the caller's stopped() check ends the run instead of a time-out cause.
int ArmDownload::sendAutoBaud() {
    ReplyState& reply = link_.reply();
    const std::uint8_t bytes[] = {0x55, 0x55};
    for (int attempt = 0; attempt < 3; ++attempt) {
        link_.dispatchEvents();
        if (!link_.writeRaw(bytes)) return -1;
        reply.clearReply();
        link_.waitReply(link_.settings().ackTimeout);
        if (reply.replySeen && reply.replyByte == kAck) return 0;
        if (w_.tag > 0 && w_.cancelRequest) return 0;
    }
    log(kAckTimeoutLog);
    return -2;
}

// Each attempt moves the bar by kMaxChunk. The last result is returned, so three NAKs give kNak
// and three silent attempts give -2.
int ArmDownload::ping() {
    const std::uint8_t ping[] = {kCmdPing};
    int result = -1;
    for (int attempt = 0; attempt < 3; ++attempt) {
        w_.progressPosition += kMaxChunk;
        w_.refresh();
        result = sendPacket(ping, true);
        // A NAKed ping is tried again like an unanswered one.
        if (result >= 0 && result != kNak) break;
    }
    return result;
}

void ArmDownload::start() {
    w_.prepareTransfer();
    ReplyState& reply = link_.reply();
    // Flags from an earlier download are cleared before anything is sent, or failed() and sendAck
    // would act on stale state.
    reply.downloadFailed = false;
    reply.statusAwaited = false;
    statusUnacked_ = false;
    link_.settings().sendTimeout = w_.sendTimeoutValue();
    link_.settings().ackTimeout = w_.ackTimeoutValue();

    const std::string path = w_.imagePath();
    const ArmImage image = readArmImage(path, w_.armFlashSize);
    // The room is worked out again from the window's flash size for the refusal text. Nothing is
    // sent, and the transfer is finished at once.
    if (image.tooLarge) {
        const long room = static_cast<long>(w_.armFlashSize) - static_cast<long>(kArmAppStart);
        support::Failure refusal;
        refusal.reason = imageTooLargeText(w_.context().language(), image.fileLength, room);
        fail(image.error, refusal);
        w_.finishTransfer();
        return;
    }
    // An image that cannot be sent still lets the probe run; nothing more.
    if (image.cause) w_.noteFailure(causeOf(*image.cause, path));
    // The padded size, which is at least 1024 for an image that can be sent. It is 0 when
    // image.cause is set.
    const long length = static_cast<long>(image.bytes.size());

    w_.progressVisible = true;
    w_.progressPosition = 0;
    // For a 1024-byte image: 1024 + 5584 = 6608, and 6608 / 46 = 143, so 429 more, giving 7037.
    w_.progressMax = length + 5584;
    w_.progressMax += (w_.progressMax / 46) * 3;
    w_.progressPosition = kMaxChunk;
    w_.refresh();

    // Probe: a board already in its loader answers the ping.
    log("DownLoad : Ping Send start!");
    int result = ping();
    w_.progressPosition += 2400;
    // Only an ACK counts as the loader being present; a time-out leads into the start sequence.
    const bool inLoader = result == kAck;
    if (inLoader) log("DownLoad : ACK Recv.");
    // A loader that NAKs every ping is there but cannot read the line: the
    // start sequence would only be lost on it.
    if (result == kNak) fail("DownLoad Error : Ping Send.", replyFailure(result));

    // A NAKed probe has already failed, so stopped() skips the start sequence for it.
    if (!inLoader && !stopped()) {
        // Start sequence: the application hands the line to its loader.
        w_.progressMax = length + 5824;
        w_.progressMax += (w_.progressMax / 46) * 3;
        log("DownLoad : Ping(0x55,0x55) Start!");
        // A time-out here is reported as no answer on the port.
        if (const int baud = sendAutoBaud(); baud != 0)
            fail("DownLoad : Ping(0x55,0x55) Timeout", replyFailure(baud));
        w_.progressPosition += kMaxChunk;
        w_.refresh();
        if (!stopped()) {
            link_.dispatchEvents();
            log("DownLoad : DL Start Send start!");
            const std::uint8_t start = kCmdDownload;
            // The download byte goes to the application unframed, without waiting for a reply.
            if (const int sent = sendRaw(std::span(&start, 1), false); sent < 0) {
                fail("DownLoad Error: Start Send.", replyFailure(sent));
            } else {
                link_.dispatchEvents();
                // Once the port is closed it is always reopened. A cancel only skips the
                // one-second pause and the log line.
                if (!w_.cancelRequest) {
                    link_.comClose();
                    link_.dispatchEvents();
                    if (!w_.cancelRequest) link_.sleepMs(1000);
                    link_.comOpen(true);
                    if (!w_.cancelRequest) log("DownLoad : Start!");
                }
            }
        }
        link_.dispatchEvents();
    }

    if (!stopped()) {
        w_.progressPosition += kMaxChunk;
        log("DownLoad : Ping Send start!");
        // This ping must be answered by the loader. A NAK is reported as such, and any other
        // result as no answer.
        if (const int connect = ping(); connect != kAck)
            fail("DownLoad Error : Ping Send.", replyFailure(connect == kNak ? kNak : -2));
    }
    w_.progressPosition += kMaxChunk;
    w_.refresh();
    if (!stopped()) {
        log("DownLoad : Ping Send comp.");
        // An image that could not be read fails only here, after the board has been probed.
        if (image.cause) {
            fail(image.error, causeOf(*image.cause, path));
        } else {
            sendImage(image.bytes, w_.progressPosition);
        }
    }
    // However the transfer ended, a status packet the loader sent is
    // acknowledged, so the next download finds it in step.
    sendAck();
    link_.flush();
    w_.finishTransfer();
}

// Splits `data` into packets of at most kMaxChunk bytes, each preceded by the send-data command.
// For 2500 bytes that is ten packets of 240 and one of 100. Each packet's address is kArmAppStart
// plus the offset of its first byte.
bool ArmDownload::sendPass(const std::vector<std::uint8_t>& data, long imageLength, bool second,
                           long& position) {
    const long total = static_cast<long>(data.size());
    long offset = 0, remaining = total;
    std::vector<std::uint8_t> packet;
    while (remaining > 0) {
        const long chunk = remaining >= kMaxChunk ? kMaxChunk : remaining;
        packet.assign(1, kCmdSendData);
        packet.insert(packet.end(), data.begin() + offset, data.begin() + offset + chunk);
        // The bar counts a chunk before it is sent, so a failed packet is still included in
        // `position`.
        position += chunk;
        offset += chunk;
        remaining -= chunk;
        // The configured send pause comes before every packet.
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
        w_.progressPosition = position;
        w_.refresh();
        link_.dispatchEvents();
        // When the window is not expanded, a failure also sets the cancel request, which ends the
        // loop.
        if (failed() && !w_.expanded) w_.cancelRequest = true;
        if (w_.cancelRequest) break;
        // In the first pass the panel shows the bytes already sent: for a 3000-byte image with 760
        // remaining, that is " 0x08C0".
        w_.status0 =
            hexPanel(second ? imageLength - remaining + kFirstBlock : imageLength - remaining);
    }
    // Callers do not use this result; they check stopped() themselves.
    return !stopped();
}

// The first and last flash addresses: for 1024 bytes, kArmAppStart to kArmAppStart + 0x3FF.
std::string ArmDownload::rangeText(long length) {
    char text[48];
    std::snprintf(text, sizeof text, "0x%08lX-0x%08lX", static_cast<long>(kArmAppStart),
                  static_cast<long>(kArmAppStart) + length - 1);
    return text;
}

// `buffer` must hold at least kFirstBlock bytes, which readArmImage ensures. Its first kilobyte is
// kept aside and replaced with 0xFF. The first pass writes the whole length that way, and the
// second pass writes the kept kilobyte at the same start address. If the transfer breaks between
// the passes, the start of flash holds only 0xFF.
void ArmDownload::sendImage(std::vector<std::uint8_t> buffer, long progressStart) {
    const long length = static_cast<long>(buffer.size());
    const std::vector<std::uint8_t> firstBlock(buffer.begin(), buffer.begin() + kFirstBlock);
    std::fill(buffer.begin(), buffer.begin() + kFirstBlock, std::uint8_t{0xFF});

    log("DownLoad : DL Start Send start!");
    if (const support::Status started =
            sendCommand(downloadCommand(static_cast<std::uint32_t>(length)), rangeText(length));
        !started) {
        fail("DownLoad Error : DL Start Command Send.", started.failure());
        return;
    }
    log(format("DownLoad : DL Start Send comp. (TotalSize : %ld)", length));

    long position = progressStart;
    sendPass(buffer, length, false, position);

    if (!stopped()) {
        sendAck();
        log(format("DownLoad : Last %ldbyte DL data send start!", kFirstBlock));
        if (const support::Status started =
                sendCommand(downloadCommand(kFirstBlock), rangeText(kFirstBlock));
            !started) {
            fail("DownLoad Error : DL Start Command Send.", started.failure());
            w_.progressVisible = false;
            w_.refresh();
            return;
        }
        log(format("DownLoad : DL Start Send comp. (TotalSize : %ld)", kFirstBlock));
        // The second pass continues from wherever the bar stands after the first pass.
        position = w_.progressPosition;
        sendPass(firstBlock, length, true, position);
    }

    if (!stopped()) {
        const std::uint8_t reset[] = {kCmdReset};
        // The reset is sent without waiting for a reply, so only a write failure is reported.
        if (const int sent = sendPacket(reset, false); sent < 0) {
            fail("DownLoad Error : Reset Send.", replyFailure(sent));
        } else {
            log("DownLoad : Reset Send.");
            // The bar's maximum is lowered by a third of the remaining gap three times, 400 ms
            // apart, bringing the bar close to full while the board resets.
            const long span = w_.progressMax - w_.progressPosition;
            for (int i = 0; i < 3; ++i) {
                w_.progressMax -= span / 3;
                w_.refresh();
                link_.waitMs(400);
            }
        }
    }
    // The bar is hidden whether or not the passes succeeded.
    w_.progressVisible = false;
    w_.refresh();
}

}  // namespace flowtile::serial
