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

#include "core/serial/download_window.h"

namespace flowtile::serial {

inline constexpr std::uint8_t kCmdPing = 0x20;
inline constexpr std::uint8_t kCmdDownload = 0x21;
inline constexpr std::uint8_t kCmdGetStatus = 0x23;
inline constexpr std::uint8_t kCmdSendData = 0x24;
inline constexpr std::uint8_t kCmdReset = 0x25;
inline constexpr int kMaxChunk = 240;     // image bytes per send-data packet
inline constexpr int kFirstBlock = 1024;  // the kilobyte sent last
inline constexpr int kStatusWindowMs = 10000;
// A packet the loader NAKs was not acted on: it is sent again, this often.
inline constexpr int kNakResends = 3;
// The loader's statuses that name a cause.
inline constexpr std::uint8_t kStatusInvalidAddress = 0x43;
inline constexpr std::uint8_t kStatusFlashFail = 0x44;

class ArmDownload {
public:
    explicit ArmDownload(DownloadWindow& window);

    // StartArmDownload: the whole download, in window state 2.
    void start();

    // The packet primitives. Results: the reply byte (0xCC, 0x33, or 0 when
    // something else ended the wait), 0 without a reply wait, -1 when a write
    // failed, -2 when no reply came in time.
    int sendPacket(std::span<const std::uint8_t> data, bool waitReply);
    // One command with its status exchange: success only on a status packet
    // read whole that says 0x40; otherwise the cause (`where` names the flash
    // the command was about, for the refused-address and write-failure texts).
    [[nodiscard]] support::Status sendCommand(std::span<const std::uint8_t> data,
                                              const std::string& where = {});
    // 0 on the loader's ACK (or a cancel), -1 on a write failure, -2 on time-out.
    int sendAutoBaud();
    int sendRaw(std::span<const std::uint8_t> bytes, bool waitReply);
    // Acknowledges the loader's last status packet (0xCC) when one is still
    // unacknowledged; the loader waits for it before it reads another packet.
    void sendAck();

    // The image transfer (the bytes of readArmImage) from the position
    // `progressStart` of the bar.
    void sendImage(std::vector<std::uint8_t> image, long progressStart);

    // The download command's data bytes for `length` bytes at 0x2800.
    static std::vector<std::uint8_t> downloadCommand(std::uint32_t length);

private:
    int waitForReply();
    int ping();
    bool sendPass(const std::vector<std::uint8_t>& data, long imageLength, bool second,
                  long& position);
    bool failed() const;
    void fail(const std::string& logLine, const support::Failure& cause);
    support::Failure causeOf(DownloadCause cause, const std::string& detail = {}) const;
    // The cause of a packet primitive's result: NAK, write failure, time-out.
    support::Failure replyFailure(int result) const;
    support::Failure statusFailure(std::uint8_t status, const std::string& where) const;
    static std::string rangeText(long length);
    bool stopped() const;
    void log(const std::string& text);

    DownloadWindow& w_;
    Link& link_;
    bool statusUnacked_ = false;
};

// Reads the image to send: the whole file, padded with 0xFF to 1024 bytes
// when shorter. Fails (with the log text) when the file cannot be read, is
// empty, or is larger than the board's program flash.
struct ArmImage {
    std::vector<std::uint8_t> bytes;
    std::optional<DownloadCause> cause;  // why it cannot be sent (not for tooLarge)
    std::string error;                   // the log line of a failure
    bool tooLarge = false;               // refused before anything is sent
    long fileLength = 0;
};
ArmImage readArmImage(const std::string& path, std::uint32_t flashSize);

// The refusal text of an image larger than the program flash.
std::string imageTooLargeText(int language, long length, long room);

}  // namespace flowtile::serial
