/*
 * Emulates the PIC boards' text loader as a Role. enter sends the banner and either asks the
 * update question or starts the transfer at once. onByte first catches unframed single-byte
 * answers ('y', 'n', 'R'); other bytes go to the LineReader, and tick passes on lines it yields
 * when idle. Both paths reach onLine, which hands data lines to record. record checks each record,
 * copies its data into an in-memory image covering the application area and answers ".". Only the
 * end record writes that image to flash, and run hands the board over to the board program through
 * ctx_.switchTo.
 */
#include "pic_loader.h"

#include <algorithm>
#include <cstdlib>

namespace vboard {

namespace {

// The loader keeps the top 2 KiB of program memory; the application starts at 0.
constexpr size_t kLoaderSize = 0x800;
// Configuration words and data EEPROM: a hex file may carry them; the loader
// passes over them.
constexpr uint32_t kConfigStart = 0x300000, kConfigEnd = 0x300010;
// A data record lying wholly inside one of these ranges is skipped but still acknowledged; one
// that straddles a range edge falls through to the range check.
constexpr uint32_t kEepromStart = 0xF00000, kEepromEnd = 0xF00400;

// -1 marks any non-hex character, so decodeRecord rejects the whole line.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The record's bytes after ":"; false when it is not hex, has the wrong length
// or the wrong checksum.
bool decodeRecord(const std::string& line, Bytes& out) {
    out.clear();
    // Eleven characters is the shortest record: the colon plus five bytes (count, two address
    // bytes, type, checksum) as ten hex digits. An even number of digits is needed to form whole
    // bytes.
    if (line.size() < 11 || line[0] != ':' || (line.size() - 1) % 2 != 0) return false;
    uint8_t sum = 0;
    for (size_t i = 1; i + 1 < line.size(); i += 2) {
        int hi = hexDigit(line[i]), lo = hexDigit(line[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<uint8_t>(hi * 16 + lo));
        sum = static_cast<uint8_t>(sum + out.back());
    }
    // The checksum byte makes the byte sum wrap to zero, and the count must match the data, e.g.
    // count 0x10 needs 21 bytes in all.
    return sum == 0 && out.size() == size_t{out[0]} + 5;
}

}  // namespace

// The chip is matched by substring, e.g. "NB Loader2520" gives 0x8000; any other name gets 64 KiB.
size_t picFlashSize(const std::string& loaderName) {
    if (loaderName.find("2420") != std::string::npos) return 0x4000;
    if (loaderName.find("2520") != std::string::npos) return 0x8000;
    return 0x10000;
}

PicLoader::PicLoader(Context& context) : ctx_(context) {}

void PicLoader::replyLine(const char* text, TimePoint now) {
    ctx_.link.reply(std::string(text) + "\r\n", now);
}

void PicLoader::enter(TimePoint now) {
    lines_.clear();
    // The application area ends where the loader's top 2 KiB begin: a 0x8000 flash gives appEnd_
    // 0x7800.
    appEnd_ = ctx_.flash.size() - kLoaderSize;
    ctx_.log.writef("pic loader start \"%s\"", ctx_.options.picLoaderName.c_str());
    replyLine(ctx_.options.picLoaderName.c_str(), now);
    if (ctx_.options.picAsksUpdate) {
        state_ = State::Question;
        ctx_.link.reply(std::string_view("Update?(y/n):"), now);
    } else {
        startTransfer(now);
    }
}

void PicLoader::startTransfer(TimePoint now) {
    state_ = State::Records;
    newImage();
    replyLine("Please send [.hex] file.", now);
}

void PicLoader::newImage() {
    base_ = 0;
    // Bytes no record covers stay 0xFF, so gaps between records are stored as erased flash.
    image_.assign(appEnd_, 0xFF);
    imageBytes_ = 0;
}

// The end record: the program memory is erased and the records taken are
// written; until then the flash keeps the old program.
void PicLoader::storeImage() {
    ctx_.flash.erase(0, appEnd_);
    ctx_.flash.write(0, image_.data(), appEnd_);
    ctx_.log.writef("pic eof: erase 0x0000-0x%04zX, %zu bytes stored", appEnd_ - 1, imageBytes_);
    state_ = State::Done;
}

void PicLoader::run() {
    // Still taking records means no end record came, so the flash keeps the old program.
    ctx_.log.write(state_ == State::Records ? "pic run (no end record: the old program)"
                                            : "pic run");
    ctx_.switchTo = RoleKind::BoardProgram;
}

void PicLoader::onByte(uint8_t byte, TimePoint now) {
    // Single-byte answers come without any framing.
    if (lines_.partial().empty()) {
        if (state_ == State::Question && (byte == 'y' || byte == 'Y')) {
            ctx_.log.write("pic update y");
            ctx_.link.reply(std::string_view("\r\n"), now);
            startTransfer(now);
            return;
        }
        if (state_ == State::Question && (byte == 'n' || byte == 'N')) {
            ctx_.log.write("pic update n");
            run();
            return;
        }
        // In Records or Done a leading 'R' runs the board program at once, even in the middle of a
        // transfer.
        if (state_ != State::Question && byte == 'R') {
            run();
            return;
        }
    }
    if (auto line = lines_.feed(byte, now)) onLine(*line, now);
}

void PicLoader::tick(TimePoint now) {
    if (auto line = lines_.idle(now)) onLine(*line, now);
}

void PicLoader::onLine(const std::string& line, TimePoint now) {
    // Only before the transfer does the loader read a command line.
    if (state_ == State::Question && line == "Reset") {
        ctx_.log.write("pic reset");
        enter(now);
        return;
    }
    // In Question, any line but "Reset" is logged and gets no reply; later, so is any line not
    // starting with ':'.
    if (state_ == State::Question || line[0] != ':') {
        ctx_.log.writef("pic ignored \"%s\"", printable(line).c_str());
        return;
    }
    // A record after the end record starts a fresh image; the flash keeps the stored program until
    // the next end record.
    if (state_ == State::Done) {
        ctx_.log.write("pic new program after the end record");
        state_ = State::Records;
        newImage();
    }
    record(line, now);
}

void PicLoader::record(const std::string& line, TimePoint now) {
    if (!ctx_.link.countPacket()) return;
    Bytes rec;
    if (!decodeRecord(line, rec)) {
        ctx_.log.writef("pic checksum-error \"%s\"", printable(line).c_str());
        replyLine("Checksum error", now);
        return;
    }
    ++goodRecords_;
    // With nakEvery 5, the 5th, 10th, ... good records are refused unstored, so the host must
    // resend them.
    if (ctx_.options.faults.nakEvery > 0 && goodRecords_ % ctx_.options.faults.nakEvery == 0) {
        ctx_.log.writef("fault checksum-error record %ld", goodRecords_);
        replyLine("Checksum error", now);
        return;
    }
    const size_t count = rec[0];
    const uint32_t offset = (uint32_t{rec[1]} << 8) | rec[2];
    const uint8_t type = rec[3];
    const uint8_t* data = &rec[4];
    if ((type == 0x02 || type == 0x04) && count != 2) {
        ctx_.log.writef("pic bad address record \"%s\"", printable(line).c_str());
        replyLine("Checksum error", now);
        return;
    }
    switch (type) {
        case 0x00: {
            const uint32_t address = base_ + offset;
            const uint32_t end = address + static_cast<uint32_t>(count);
            if ((address >= kConfigStart && end <= kConfigEnd) ||
                (address >= kEepromStart && end <= kEepromEnd)) {
                ctx_.log.writef("pic skip address=0x%06X size=%zu", address, count);
                break;
            }
            // A record reaching into the loader area is refused without "." — e.g. 16 bytes at
            // 0x77F8 end at 0x7808, past appEnd_ 0x7800.
            if (end > appEnd_) {
                ctx_.log.writef("pic out-of-range address=0x%06X size=%zu", address, count);
                replyLine("out of range", now);
                return;
            }
            std::copy(data, data + count, image_.begin() + address);
            imageBytes_ += count;
            ctx_.log.writef("pic record address=0x%06X size=%zu", address, count);
            // Programming time is programUsPerByte times the record's count, e.g. 16 bytes at 50
            // us is 800 us without reading input.
            ctx_.busyFor(
                std::chrono::microseconds(ctx_.options.programUsPerByte * static_cast<long>(count)),
                now);
            break;
        }
        case 0x01:
            storeImage();
            break;
        case 0x02:
            // A segment value is shifted left by 4, e.g. 0x1000 gives base 0x10000.
            base_ = ((uint32_t{data[0]} << 8) | data[1]) << 4;
            ctx_.log.writef("pic segment 0x%06X", base_);
            break;
        case 0x04:
            // The value sets the upper 16 address bits, e.g. 0x0030 gives 0x300000, the
            // configuration range.
            base_ = ((uint32_t{data[0]} << 8) | data[1]) << 16;
            ctx_.log.writef("pic base 0x%06X", base_);
            break;
        default:
            ctx_.log.writef("pic record type %02X passed over", type);
            break;
    }
    // Each record not refused above gets ".", including skipped data, the end record and
    // passed-over types.
    ctx_.link.reply(std::string_view("."), now);
}

}  // namespace vboard
