// Receive framing: the bytes of one poll, and the time, go in; completed
// lines, the single-byte replies that senders wait for and the boot loader's
// status packets come out. No port and no window: the link feeds it and the
// fuzz target and unit tests drive it directly.
//
// FramingHost is implemented by Link (link.h), which routes the lines, and by
// the test doubles.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/serial/route.h"

namespace flowtile::serial {

// The shared reply state through which the receive side tells a waiting
// sender that its reply came.
struct ReplyState {
    bool replySeen = false;         // ReplySeen
    std::uint8_t replyByte = 0;     // ReplyByte: 0xCC ACK, 0x33 NAK, 0 none
    std::uint8_t loaderStatus = 0;  // LoaderStatus: 0 none yet, kStatusMalformed
    // Set by the sender of GET_STATUS: the boot loader's status packet is
    // assembled from the bytes that follow, across as many polls as it takes,
    // and only a whole packet sets loaderStatus.
    bool statusAwaited = false;
    std::array<std::uint8_t, 3> statusPacket{};  // the last packet read, as it came
    // Senders clear the reply before sending.
    void clearReply() {
        replySeen = false;
        replyByte = 0;
    }
};

inline constexpr std::uint8_t kAck = 0xCC;
inline constexpr std::uint8_t kNak = 0x33;
inline constexpr std::uint8_t kStatusSuccess = 0x40;
// Not a status the loader sends: a packet of the wrong size or checksum.
inline constexpr std::uint8_t kStatusMalformed = 0xFF;

// What the framing reads of the world and hands on, asked byte by byte
// (a line handed on may change a window's state for the next byte).
class FramingHost {
public:
    virtual ~FramingHost() = default;
    virtual LoaderPhase loaderPhase() const = 0;   // a boot-loader session's phase
    virtual bool settingsWindowShown() const = 0;  // ComSetupActive: board words answer the search
    // A completed line (the bytes, at most 4097), routed at once.
    virtual void onLine(std::span<const std::uint8_t> line) = 0;
    // A single byte to answer with ("y" to the PIC loader's update question).
    virtual void writeByte(std::uint8_t byte) = 0;
};

struct FramingConfig {
    bool arm = true;                       // ARM board framing, else PIC
    bool etxEndsLine = false;              // the receive delimiter is "ETX"
    std::uint32_t receiveTimeoutMs = 100;  // RecvTout: silence that hands on a partial line
};

class Framing {
public:
    static constexpr std::size_t kBufferSize = 4100;
    static constexpr std::size_t kLineLimit = 4096;  // a line longer than this is complete

    // Empties the buffer and the held bytes; the silence clock starts now.
    void reset(std::uint64_t nowMs);
    void configure(const FramingConfig& config) { config_ = config; }
    const FramingConfig& config() const { return config_; }

    // True when the framing takes new bytes this poll. After a zero byte the
    // bytes behind it are held and make up the next poll's input; the poll
    // then reads nothing from the port (the driver keeps them meanwhile).
    bool wantsInput() const { return held_.empty(); }

    // One poll: the bytes read (empty when none came or when bytes are held),
    // then the status packets and the silence time-out.
    void poll(std::span<const std::uint8_t> bytes, std::uint64_t nowMs, ReplyState& reply,
              FramingHost& host);

    std::span<const std::uint8_t> buffer() const { return {buffer_.data(), length_}; }
    std::size_t heldBytes() const { return held_.size(); }

private:
    // afterZero: the bytes follow a zero byte (the boot loader's 00 before its ACK or NAK).
    void feedBytes(std::span<const std::uint8_t> bytes, bool afterZero, std::uint64_t nowMs,
                   ReplyState& reply,
                   FramingHost& host);
    void complete(FramingHost& host);
    // A line end (CR after LF, LF after CR): removes both bytes; an empty line
    // becomes "<CRLF>". False when the byte before is not `before`.
    bool dropLineEnd(std::uint8_t before);
    bool startsWith(const char* text) const;
    // The buffer holds nothing but "." (a loader's answers, no text line).
    bool onlyDots() const;
    void takeStatusPacket(ReplyState& reply);

    FramingConfig config_;
    std::array<std::uint8_t, kBufferSize> buffer_{};
    std::size_t length_ = 0;
    std::uint64_t lastReceiveMs_ = 0;
    std::vector<std::uint8_t> held_;
    std::vector<std::uint8_t> line_;
    unsigned generation_ = 0;  // counts resets: a line handler may reopen the port
    bool emptyLine_ = false;   // the last line end left an empty line
    bool afterZero_ = false;   // the next byte read follows a zero byte
};

}  // namespace flowtile::serial
