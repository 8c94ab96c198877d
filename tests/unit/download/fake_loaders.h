// Boot loaders in the test process, answering what the host writes to the
// scripted port: the ARM serial boot loader (strict about the status
// acknowledgement, as the board's is) with the board's application in front
// of it, and the PIC hex loader.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace flowtile::download::testing {

// `onBytes` feeds each byte the host writes through `onByte`, which in application mode watches
// for the entry sequence and otherwise parses packets (size, checksum, data). Each complete packet
// goes to `packet`, which NAKs it or ACKs it and acts on its command. The public fields script
// faults and record what happened.
class FakeArmLoader {
public:
    // 64 KiB erased to 0xFF; send-data bytes are ANDed in, so bits can only be cleared, as in real
    // flash.
    std::vector<std::uint8_t> flash = std::vector<std::uint8_t>(0x10000, 0xFF);
    bool application = false;  // running its program: 55 55 is answered CC, 21 enters the loader
    bool silent = false;       // answers nothing
    bool lenientStatusAck = false;  // a missing status ACK is taken as the next packet
    std::set<int> nakPackets;       // good packets (1-based) to NAK without acting
    // When above 0, every nakEvery-th good packet is NAKed; 0 turns this off.
    int nakEvery = 0;
    std::vector<std::uint8_t> statusScript;  // statuses given before the real one, one each
    std::uint8_t stickyStatus = 0;           // a status every GET_STATUS answers (0: none)
    int failDataPacket = 0;           // this send-data packet (1-based) is not written: status 44
    bool refuseReset = false;         // RESET is NAKed and not acted on
    std::vector<std::string> events;  // "ping", "download 2800 1500", "data 240", ...
    // Set once a strict status ACK is missing, and never cleared here.
    bool syncLost = false;

    // Replies are built even when `silent`, so the parser state still moves on while nothing is
    // returned.
    std::string onBytes(const std::string& bytes) {
        std::string out;
        for (unsigned char b : bytes) onByte(b, out);
        return silent ? std::string() : out;
    }

    // `rfind(..., 0) == 0` is a prefix test, counting the events that begin with "data".
    int sendDataPackets() const {
        int n = 0;
        for (const std::string& e : events) n += e.rfind("data", 0) == 0;
        return n;
    }

private:
    enum class State { Size, Checksum, Data, StatusAck };

    // Every acknowledgement is two bytes: 0x00, then 0xCC for ACK or 0x33 for NAK.
    void ack(std::string& out, bool ok) {
        out += '\0';
        out += static_cast<char>(ok ? 0xCC : 0x33);
    }

    // In application mode, a second 0x55 (other bytes do not reset the count) answers 0xCC and
    // arms the loader entry; a later 0x21 switches to the loader.
    void onByte(std::uint8_t b, std::string& out) {
        if (application) {
            if (b == 0x55 && ++appBauds_ >= 2) {
                out += static_cast<char>(0xCC);
                appBauds_ = 0;
                armed_ = true;
            } else if (b == 0x21 && armed_) {
                application = false;
                events.push_back("enter loader");
            }
            return;
        }
        switch (state_) {
            // After a status reply, zero bytes are skipped and 0xCC is consumed as the ACK. Any
            // other byte is logged as a missing ACK: when strict, it is dropped and sync is lost;
            // when lenient, it falls through and is read as the size byte of the next packet.
            case State::StatusAck:
                if (b == 0) return;
                state_ = State::Size;
                if (b == 0xCC) return;
                events.push_back("status ack missing");
                if (!lenientStatusAck) {
                    syncLost = true;
                    return;
                }
                [[fallthrough]];
            case State::Size:
                if (b == 0) return;
                // Two 0x55 bytes in a row answer an ACK; any other non-zero byte resets the count
                // and starts a packet.
                if (b == 0x55) {
                    if (++bauds_ == 2) {
                        bauds_ = 0;
                        ack(out, true);
                    }
                    return;
                }
                bauds_ = 0;
                size_ = b;
                state_ = State::Checksum;
                return;
            case State::Checksum:
                sum_ = b;
                data_.clear();
                state_ = State::Data;
                return;
            case State::Data:
                data_.push_back(b);
                // The size byte counts itself and the checksum, so size 3 carries one data byte;
                // sizes 1 and 2 also end after one byte.
                if (data_.size() + 2 >= size_) {
                    state_ = State::Size;
                    packet(out);
                }
                return;
        }
    }

    // The checksum is the 8-bit sum of the data bytes alone.
    void packet(std::string& out) {
        std::uint8_t sum = 0;
        for (std::uint8_t b : data_) sum = static_cast<std::uint8_t>(sum + b);
        if (sum != sum_ || data_.empty()) {
            events.push_back("nak checksum");
            ack(out, false);
            return;
        }
        ++good_;
        if (refuseReset && data_[0] == 0x25) {
            events.push_back("reset refused");
            ack(out, false);
            return;
        }
        // `good_` has already counted this packet, so NAKed packets keep their numbers: with
        // nakEvery 3, packets 3 and 6 are NAKed, and the resend of 3 is good packet 4.
        if (nakPackets.count(good_) || (nakEvery > 0 && good_ % nakEvery == 0)) {
            events.push_back("nak " + std::to_string(good_));
            ack(out, false);
            return;
        }
        ack(out, true);
        switch (data_[0]) {
            case 0x20:
                events.push_back("ping");
                break;
            // Address and length are big-endian, at bytes 1–4 and 5–8. The range is erased,
            // clipped to the flash size.
            case 0x21: {
                address_ = be(1);
                remaining_ = be(5);
                events.push_back("download " + std::to_string(address_) + " " +
                                 std::to_string(remaining_));
                for (std::uint32_t a = address_; a < address_ + remaining_ && a < flash.size(); ++a)
                    flash[a] = 0xFF;
                status_ = 0x40;
                break;
            }
            // A packet longer than what remains gets status 0x43 and writes nothing.
            // `failDataPacket` counts only the data packets that fit.
            case 0x24: {
                const std::size_t n = data_.size() - 1;
                events.push_back("data " + std::to_string(n));
                status_ = 0x40;
                if (n > remaining_) {
                    status_ = 0x43;
                    break;
                }
                if (++dataPackets_ == failDataPacket) {
                    status_ = 0x44;
                    break;
                }
                for (std::size_t i = 0; i < n; ++i) flash[address_ + i] &= data_[i + 1];
                address_ += static_cast<std::uint32_t>(n);
                remaining_ -= static_cast<std::uint32_t>(n);
                break;
            }
            // `statusScript` overrides `stickyStatus`, which overrides the real status; each
            // script entry is used once. The reply is 03 st st, and the host's ACK is awaited
            // next.
            case 0x23: {
                std::uint8_t st = status_;
                if (stickyStatus) st = stickyStatus;
                if (!statusScript.empty()) {
                    st = statusScript.front();
                    statusScript.erase(statusScript.begin());
                }
                events.push_back("status");
                out += '\x03';
                out += static_cast<char>(st);
                out += static_cast<char>(st);
                state_ = State::StatusAck;
                break;
            }
            case 0x25:
                events.push_back("reset");
                application = true;
                break;
            // An unknown command is still ACKed; its status 0x41 shows at the next GET_STATUS.
            default:
                status_ = 0x41;
                break;
        }
    }

    // Four bytes from `at`, most significant first: 00 00 28 00 gives 0x2800 = 10240.
    std::uint32_t be(std::size_t at) const {
        return (std::uint32_t{data_[at]} << 24) | (std::uint32_t{data_[at + 1]} << 16) |
               (std::uint32_t{data_[at + 2]} << 8) | data_[at + 3];
    }

    State state_ = State::Size;
    std::uint8_t size_ = 0, sum_ = 0, status_ = 0x40;
    std::vector<std::uint8_t> data_;
    int good_ = 0, bauds_ = 0, appBauds_ = 0, dataPackets_ = 0;
    bool armed_ = false;
    std::uint32_t address_ = 0, remaining_ = 0;
};

}  // namespace flowtile::download::testing
