// The ARM board's boot-loader download: the host side of the serial boot
// loader's packet protocol (auto-baud, packets of size, checksum and data,
// ACK 0xCC / NAK 0x33, status packets that the host acknowledges), the start
// sequence that takes a board from its application into the loader, and the
// two-pass image transfer with its log lines and progress.
//
// Sequential code over the Link: every wait dispatches events and lets the
// receive side's poll step fill the reply state.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/download/download_session.h"

namespace flowtile::download {

inline constexpr std::uint8_t kCmdPing = 0x20;
inline constexpr std::uint8_t kCmdDownload = 0x21;
inline constexpr std::uint8_t kCmdGetStatus = 0x23;
inline constexpr std::uint8_t kCmdSendData = 0x24;
inline constexpr std::uint8_t kCmdReset = 0x25;
inline constexpr int kMaxChunk = 240;     // image bytes per send-data packet
inline constexpr int kFirstBlock = 1024;  // the kilobyte sent last
inline constexpr int kStatusWindowMs = 10000;
// A DOWNLOAD is acknowledged after its pages are erased: the reply may take
// this much more a 1 KiB page, up to the loader family's 10 s.
inline constexpr int kEraseMsPerPage = 50;
inline constexpr int kEraseWaitLimitMs = 10000;
// A packet the loader NAKs was not acted on: it is sent again, this often.
inline constexpr int kNakResends = 3;
// The loader's statuses that name a cause.
inline constexpr std::uint8_t kStatusInvalidAddress = 0x43;
inline constexpr std::uint8_t kStatusFlashFail = 0x44;

// The image to send: the whole file, padded with 0xFF to 1024 bytes when
// shorter, or why it cannot be sent.
struct ArmImage {
    std::vector<std::uint8_t> bytes;
    std::optional<DownloadCause> cause;  // unreadable or empty (not for tooLarge)
    std::string error;                   // the log line of a failure
    bool tooLarge = false;               // refused before anything is sent
    long fileLength = 0;
};
ArmImage readArmImage(const std::string& path, std::uint32_t flashSize);

// What came back for a packet.
enum class Reply {
    Ack,          // 0xCC
    Nak,          // 0x33
    Other,        // the wait ended on something else (a "." of a text line)
    Sent,         // no reply was awaited
    WriteFailed,  // the port took no bytes
    TimedOut,     // nothing came in time
    Cancelled,    // the user cancelled while it was awaited
};

class ArmTransfer {
public:
    explicit ArmTransfer(DownloadSession& session);

    // The whole download, in window state Transfer. The session shows the result.
    [[nodiscard]] support::Expected<TransferResult> run();

    // The packet primitives.
    // ackWaitMs: how long the reply may take (0: the ACK time-out).
    Reply sendPacket(std::span<const std::uint8_t> data, bool waitReply, int ackWaitMs = 0);
    // One command with its status exchange: success only on a status packet
    // read whole that says 0x40; otherwise the cause (`where` names the flash
    // the command was about, for the refused-address and write-failure texts).
    [[nodiscard]] support::Status sendCommand(std::span<const std::uint8_t> data,
                                              const std::string& where = {});
    // Ack on the loader's ACK (or a cancel), else WriteFailed or TimedOut.
    Reply sendAutoBaud();
    Reply sendRaw(std::span<const std::uint8_t> bytes, bool waitReply);
    // Acknowledges the loader's last status packet (0xCC) when one is still
    // unacknowledged; the loader waits for it before it reads another packet.
    void sendAck();

    // The download command's data bytes for `length` bytes at 0x2800.
    static std::vector<std::uint8_t> downloadCommand(std::uint32_t length);

private:
    void transfer(const ArmImage& image);
    void sendImage(std::vector<std::uint8_t> image);
    void sendPass(const std::vector<std::uint8_t>& data, long imageLength, bool second);
    Reply waitForReply(int ackWaitMs = 0);
    // The reply time of a command: DOWNLOAD is acknowledged only once the
    // pages it covers are erased.
    int ackWaitFor(std::span<const std::uint8_t> data) const;
    Reply ping();
    bool stopped() const;
    void fail(const std::string& logLine, support::Failure cause);
    support::Failure causeOf(DownloadCause cause, const std::string& detail = {}) const;
    // The cause of a packet primitive's reply: NAK, write failure, time-out.
    support::Failure replyFailure(Reply reply) const;
    support::Failure statusFailure(std::uint8_t status, const std::string& where) const;
    void log(const std::string& text);
    // The bar: `by` more done of `total`, in a phase.
    void advance(long by);
    void setTotal(long imageLength, bool startSequence);

    DownloadSession& s_;
    serial::Link& link_;
    Progress progress_;
    bool statusUnacked_ = false;
    bool restarted_ = false;  // the image is in and the board was told to restart
};

// The refusal text of an image larger than the program flash.
std::string imageTooLargeText(int language, long length, long room);

}  // namespace flowtile::download
