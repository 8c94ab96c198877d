/*
 * Emulates an ARM serial bootloader on the virtual board. onByte runs a state machine: while not
 * in step it watches for a pair of 0x55 autobaud bytes; otherwise it reads size, checksum and data
 * bytes, then passes each complete packet to handlePacket. handlePacket checks the checksum,
 * applies the injected NAK fault and dispatches the command. Download validates and erases a range
 * and sets address_ and remaining_, which later SendData packets consume. status_ keeps the last
 * result, which GetStatus reports.
 */
#include "arm_loader.h"

#include <algorithm>

namespace vboard {

namespace {

// Erase granularity: download ranges are widened to whole pages.
constexpr uint32_t kPage = 1024;

// Most significant byte first: 12 34 56 78 gives 0x12345678.
uint32_t bigEndian(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

ArmLoader::ArmLoader(Context& context, bool fromApplication)
    : ctx_(context), fromApplication_(fromApplication) {}

void ArmLoader::enter(TimePoint /*now*/) {
    state_ = State::Size;
    // Entered from the application, the loader is already in step and ignores 0x55 as autobaud.
    inStep_ = fromApplication_;
    halfAutoBaud_ = false;
    status_ = Success;
    remaining_ = 0;
    ctx_.log.write(fromApplication_ ? "arm loader start (from the application)"
                                    : "arm loader start");
}

void ArmLoader::acknowledge(bool ack, TimePoint now) {
    // Every acknowledgement is two bytes: 0x00, then ACK or NAK.
    ctx_.link.reply(Bytes{0x00, ack ? kAck : kNak}, now);
}

void ArmLoader::onByte(uint8_t byte, TimePoint now) {
    switch (state_) {
        case State::StatusAck:
            if (byte == 0x00) return;  // zero bytes between packets are skipped
            state_ = State::Size;
            if (byte == kAck) return;
            // In strict mode the byte is dropped. In lenient mode it falls through and is read as
            // the next packet's size byte.
            if (!ctx_.options.lenientStatusAck) {
                // The byte was read as the host's acknowledgement and is gone;
                // whatever follows is out of step.
                ctx_.log.writef("arm status ack missing: got %02X (sync lost)", byte);
                return;
            }
            ctx_.log.writef("arm status ack missing: got %02X (taken as the next packet)", byte);
            [[fallthrough]];
        case State::Size:
            if (byte == 0x00) return;
            // Autobaud needs two 0x55 bytes in a row; any other byte clears the first half at the
            // line after this block.
            if (!inStep_ && byte == 0x55) {
                if (halfAutoBaud_) {
                    halfAutoBaud_ = false;
                    inStep_ = true;
                    ctx_.log.write("arm autobaud");
                    acknowledge(true, now);
                } else {
                    halfAutoBaud_ = true;
                }
                return;
            }
            halfAutoBaud_ = false;
            // The size byte counts itself and the checksum, so fewer than 3 leaves no command
            // byte.
            if (byte < 3) {
                ctx_.log.writef("arm nak size %u", byte);
                acknowledge(false, now);
                return;
            }
            size_ = byte;
            state_ = State::Checksum;
            return;
        case State::Checksum:
            checksum_ = byte;
            data_.clear();
            state_ = State::Data;
            return;
        case State::Data:
            data_.push_back(byte);
            // size_ counts the size and checksum bytes. For example, size 5 means three data
            // bytes: a command and two more.
            if (data_.size() + 2 == size_) {
                state_ = State::Size;
                handlePacket(now);
            }
            return;
    }
}

void ArmLoader::handlePacket(TimePoint now) {
    // When countPacket returns false, the packet is dropped with no reply and no status change.
    if (!ctx_.link.countPacket()) return;
    uint8_t sum = 0;
    // The checksum is the data bytes summed modulo 256, not counting the size byte: 0x20 and 0x01
    // give 0x21.
    for (uint8_t b : data_) sum = static_cast<uint8_t>(sum + b);
    if (sum != checksum_) {
        ctx_.log.writef("arm nak checksum command=%02X size=%u sum=%02X expected=%02X", data_[0],
                        size_, sum, checksum_);
        acknowledge(false, now);
        return;
    }
    // Any packet with a good checksum puts the loader in step, even one NAKed next by the fault.
    inStep_ = true;
    ++goodPackets_;
    // With nakEvery 3, the 3rd, 6th and 9th good packets are refused.
    if (ctx_.options.faults.nakEvery > 0 && goodPackets_ % ctx_.options.faults.nakEvery == 0) {
        ctx_.log.writef("fault nak packet %ld command=%02X", goodPackets_, data_[0]);
        acknowledge(false, now);
        return;
    }
    const uint8_t command = data_[0];
    switch (command) {
        case Ping:
            ctx_.log.write("arm ping");
            acknowledge(true, now);
            status_ = Success;
            break;
        case Download:
            // The pages are erased first: the ACK comes when they are.
            download(now);
            // The ACK is timed no earlier than busyUntil, so it follows the erase delay that
            // download set.
            acknowledge(true, std::max(now, ctx_.busyUntil));
            break;
        case SendData:
            // Acknowledged before programming. A failure shows only in status_, which the host
            // must query.
            acknowledge(true, now);
            sendData(now);
            break;
        case GetStatus:
            ctx_.log.writef("arm get-status %02X", status_);
            acknowledge(true, now);
            // A one-byte status packet: size 3, checksum equal to the status (a single byte sums
            // to itself), then the status.
            ctx_.link.reply(Bytes{0x03, status_, status_}, now);
            // The next non-zero byte is expected to be the host's ACK.
            state_ = State::StatusAck;
            break;
        case Reset:
            if (ctx_.options.faults.resetFault == "nak") {
                ctx_.log.write("fault reset refused (NAK)");
                acknowledge(false, now);
                break;
            }
            if (ctx_.options.faults.resetFault == "lost") {
                ctx_.log.write("fault reset lost");
                break;
            }
            ctx_.log.write("arm reset");
            acknowledge(true, now);
            ctx_.switchTo = RoleKind::BoardProgram;
            break;
        case Run:
            acknowledge(true, now);
            // Acknowledged even when malformed: a bad length changes only status_. Five bytes are
            // the command plus a 4-byte address.
            if (data_.size() != 5) {
                ctx_.log.write("arm run: bad length");
                status_ = InvalidCommand;
                break;
            }
            ctx_.log.writef("arm run address=0x%08X", bigEndian(&data_[1]));
            status_ = Success;
            ctx_.switchTo = RoleKind::BoardProgram;
            break;
        default:
            ctx_.log.writef("arm unknown-command %02X", command);
            acknowledge(true, now);
            status_ = UnknownCommand;
            break;
    }
}

void ArmLoader::download(TimePoint now) {
    // Nine bytes: the command, a 4-byte address and a 4-byte length.
    if (data_.size() != 9) {
        ctx_.log.writef("arm download: bad length %zu", data_.size());
        status_ = InvalidCommand;
        remaining_ = 0;
        return;
    }
    const uint32_t address = bigEndian(&data_[1]);
    const uint32_t length = bigEndian(&data_[5]);
    // Computed in 64 bits so that address + length cannot wrap past the flash size check.
    const uint64_t end = uint64_t{address} + length;
    if (address < ctx_.options.armAppStart || end > ctx_.flash.size()) {
        ctx_.log.writef("arm download address=0x%08X size=%u invalid-address", address, length);
        status_ = InvalidAddress;
        remaining_ = 0;
        return;
    }
    // The range is widened to whole pages. Address 0x1234 with length 0x100 ends at 0x1334 and
    // gives 0x1000–0x1400, one page to erase.
    const uint32_t first = address / kPage * kPage;
    const uint32_t last = static_cast<uint32_t>((end + kPage - 1) / kPage * kPage);
    ctx_.log.writef("arm download address=0x%08X size=%u", address, length);
    // Zero length at a page-aligned address makes last equal first, so nothing is erased and no
    // busy time is added.
    if (last > first) {
        ctx_.flash.erase(first, last);
        ctx_.log.writef("arm erase 0x%08X-0x%08X", first, last - 1);
        ctx_.busyFor(
            std::chrono::milliseconds(ctx_.options.eraseMsPerKib * ((last - first) / kPage)), now);
    }
    address_ = address;
    remaining_ = length;
    status_ = Success;
}

void ArmLoader::sendData(TimePoint now) {
    // The bytes to write, not counting the command byte.
    const size_t count = data_.size() - 1;
    if (count == 0) {
        ctx_.log.write("arm send-data: no data");
        status_ = InvalidCommand;
        return;
    }
    // On overflow, nothing is written, and address_ and remaining_ stay as they were.
    if (count > remaining_) {
        ctx_.log.writef("arm send-data size=%zu beyond the download (remaining %u) invalid-address",
                        count, remaining_);
        status_ = InvalidAddress;
        return;
    }
    ++programSteps_;
    const FaultOptions& faults = ctx_.options.faults;
    // The fault fires at step flashFailAt exactly, or at every flashFailEvery-th step.
    const bool failHere = faults.flashFailAt == programSteps_ ||
                          (faults.flashFailEvery > 0 && programSteps_ % faults.flashFailEvery == 0);
    ctx_.log.writef("arm send-data address=0x%08X size=%zu", address_, count);
    bool ok = false;
    if (failHere) {
        // A write that fails part way: the first half is programmed, the rest keeps
        // what it held (erased cells stay 0xFF), so the flash really differs from
        // the image and a host that ignores the status is found out.
        const size_t written = count / 2;
        ctx_.flash.program(address_, &data_[1], written);
        ctx_.log.writef("fault flash fail at send-data %ld: wrote %zu of %zu bytes", programSteps_,
                        written, count);
    } else {
        ok = ctx_.flash.program(address_, &data_[1], count);
        if (!ok) ctx_.log.writef("arm flash-fail address=0x%08X (cells not erased)", address_);
    }
    // Busy time is charged for the full count, even after a failure.
    ctx_.busyFor(
        std::chrono::microseconds(ctx_.options.programUsPerByte * static_cast<long>(count)), now);
    // The position advances past the packet even after a failed write.
    address_ += static_cast<uint32_t>(count);
    remaining_ -= static_cast<uint32_t>(count);
    status_ = ok ? Success : FlashFail;
}

}  // namespace vboard
