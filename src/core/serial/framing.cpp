#include "core/serial/framing.h"

#include <cstring>
#include <string_view>

namespace flowtile::serial {

namespace {

bool isAckOrNak(std::uint8_t b) { return b == kAck || b == kNak; }

bool contains(std::span<const std::uint8_t> bytes, std::string_view word) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return text.find(word) != std::string_view::npos;
}

// The words of a board's answer to the version request.
bool answersSearch(std::span<const std::uint8_t> line, bool arm) {
    return contains(line, "KS5X") || contains(line, "Nimbus") ||
           (arm && (contains(line, "HVD") || contains(line, "Vantor")));
}

constexpr std::string_view kEmptyLine = "<CRLF>";

}  // namespace

void Framing::reset(std::uint64_t nowMs) {
    length_ = 0;
    buffer_[0] = 0;
    held_.clear();
    afterZero_ = false;
    lastReceiveMs_ = nowMs;
    ++generation_;
}

bool Framing::onlyDots() const {
    for (std::size_t i = 0; i < length_; ++i)
        if (buffer_[i] != '.') return false;
    return length_ > 0;
}

bool Framing::startsWith(const char* text) const {
    const std::size_t n = std::strlen(text);
    return length_ >= n && std::memcmp(buffer_.data(), text, n) == 0;
}

void Framing::complete(FramingHost& host) {
    line_.assign(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(length_));
    length_ = 0;
    buffer_[0] = 0;
    host.onLine(line_);
}

bool Framing::dropLineEnd(std::uint8_t before) {
    if (length_ < 2 || buffer_[length_ - 2] != before) return false;
    length_ -= 2;
    emptyLine_ = length_ == 0;
    if (emptyLine_) {
        std::memcpy(buffer_.data(), kEmptyLine.data(), kEmptyLine.size());
        length_ = kEmptyLine.size();
    }
    return true;
}

void Framing::poll(std::span<const std::uint8_t> bytes, std::uint64_t nowMs, ReplyState& reply,
                   FramingHost& host) {
    const unsigned generation = generation_;
    // The first byte after a zero byte, whether it came in the same read
    // (held) or in a later one.
    const bool afterZero = afterZero_ && (!held_.empty() || !bytes.empty());
    if (afterZero) afterZero_ = false;
    if (!held_.empty()) {
        // The bytes behind a zero byte are this poll's waiting bytes.
        std::vector<std::uint8_t> input;
        input.swap(held_);
        input.insert(input.end(), bytes.begin(), bytes.end());
        feedBytes(input, afterZero, nowMs, reply, host);
    } else {
        feedBytes(bytes, afterZero, nowMs, reply, host);
    }
    if (generation != generation_) return;

    // The boot loader's status packet, looked at after the bytes of the poll.
    if (config_.arm && reply.statusAwaited && host.loaderPhase() != LoaderPhase::None)
        takeStatusPacket(reply);

    // Silence hands on a partial line.
    if (nowMs > lastReceiveMs_ && nowMs - lastReceiveMs_ > config_.receiveTimeoutMs) {
        if (length_ > 0) complete(host);
        if (generation != generation_) return;
        lastReceiveMs_ = nowMs;
    }
}

void Framing::takeStatusPacket(ReplyState& reply) {
    // The ACK of GET_STATUS may come in one read with the start of the packet
    // (then it was not the last byte waiting): it is the reply byte.
    if (length_ >= 2 && length_ <= 4 && isAckOrNak(buffer_[0])) {
        reply.replySeen = true;
        reply.replyByte = buffer_[0];
        std::memmove(buffer_.data(), buffer_.data() + 1, --length_);
    }
    // Fewer than three bytes: the rest comes with a later poll. Never guess.
    if (length_ != 3) return;
    std::memcpy(reply.statusPacket.data(), buffer_.data(), 3);
    const bool whole =
        buffer_[0] == 3 && buffer_[1] == buffer_[2] && buffer_[2] != kStatusMalformed;
    reply.loaderStatus = whole ? buffer_[2] : kStatusMalformed;
    reply.statusAwaited = false;
    length_ = 0;
}

void Framing::feedBytes(std::span<const std::uint8_t> bytes, bool afterZero, std::uint64_t nowMs,
                        ReplyState& reply, FramingHost& host) {
    const unsigned generation = generation_;
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t b = bytes[i];
        // The loader's ACK or NAK comes as 00 CC / 00 33: right after the
        // zero it is the reply even when more bytes follow in the same read
        // (the banner of the program a RESET has just started).
        if (i == 0 && afterZero && config_.arm && isAckOrNak(b) && !reply.statusAwaited &&
            host.loaderPhase() != LoaderPhase::None) {
            reply.replySeen = true;
            reply.replyByte = b;
            length_ = 0;
            lastReceiveMs_ = nowMs;
            continue;
        }
        if (b == 0) {
            // A zero byte ends this poll's reading and is dropped.
            afterZero_ = true;
            held_.assign(bytes.begin() + static_cast<std::ptrdiff_t>(i) + 1, bytes.end());
            return;
        }
        buffer_[length_++] = b;
        const bool lastWaiting = i + 1 == n;
        if (length_ > kLineLimit) {
            complete(host);
        } else {
            switch (b) {
                case 0x03:
                    if (config_.etxEndsLine &&
                        (!config_.arm || host.loaderPhase() == LoaderPhase::None))
                        complete(host);
                    break;
                case 0x0D:
                    if (dropLineEnd(0x0A)) complete(host);
                    break;
                case 0x0A:
                    if (dropLineEnd(0x0D)) {
                        if (emptyLine_) {
                            complete(host);
                        } else if (host.settingsWindowShown() &&
                                   answersSearch(buffer(), config_.arm)) {
                            // The search's answer: noted, and the line stays.
                            reply.replySeen = true;
                        } else {
                            complete(host);
                        }
                    }
                    break;
                case '.':
                    if (host.loaderPhase() == LoaderPhase::Transferring ||
                        (host.loaderPhase() == LoaderPhase::Probing && onlyDots()))
                        reply.replySeen = true;
                    if (length_ > 70) complete(host);
                    break;
                case ':':
                    if (!config_.arm && host.loaderPhase() == LoaderPhase::Waiting &&
                        startsWith("Update?(y/n)")) {
                        host.writeByte('y');
                        complete(host);
                    }
                    break;
                case kAck:
                case kNak:
                    // Alone, as the last byte waiting: a byte of text before
                    // it (a banner's "1233", a compass line's "3") makes it text.
                    if (config_.arm && host.loaderPhase() != LoaderPhase::None && lastWaiting &&
                        length_ == 1) {
                        reply.replySeen = true;
                        reply.replyByte = b;
                        length_ = 0;
                    }
                    break;
                default:
                    break;
            }
        }
        if (generation != generation_) return;  // a line's window reopened the port
        lastReceiveMs_ = nowMs;
    }
}

}  // namespace flowtile::serial
