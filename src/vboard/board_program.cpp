/*
 * The board's application program as a Role. onByte watches for the auto-baud pair 55 55, which it
 * answers with the ACK byte and which arms a one-byte hand-over where 0x21 switches to the ARM
 * loader; every other byte goes into a LineReader, and each complete line goes to execute. tick
 * hands on a line left unended after the silence and emits the values, compass and Pixy lines when
 * their optional due times have passed, while nextWake reports the earliest of those times so the
 * caller knows when to tick again. execute changes streams, pins, the sub-board and the clock
 * offset and answers through ctx_.link, with waveform values taken from Generator.
 */
#include "board_program.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <numbers>

namespace vboard {

namespace {

constexpr uint8_t kAutoBaud = 0x55;
// Start byte of the loader, the same value as ArmLoader::Download; it only counts as the byte
// right after the hand-over ACK.
constexpr uint8_t kLoaderStart = 0x21;
constexpr uint8_t kAck = 0xCC;

// Decimal digits at the start of text, at most maxDigits; -1 when there are none.
long leadingNumber(const std::string& text, size_t from, size_t maxDigits) {
    // Example: on "s2:1500", from 3 with maxDigits 4 this reads 1, 5, 0, 0 and returns 1500; on
    // "sx" from 1 no digit is found and the result is -1. The small digit limits the callers pass
    // keep v far from overflow.
    long v = 0;
    size_t n = 0;
    while (n < maxDigits && from + n < text.size() && text[from + n] >= '0' &&
           text[from + n] <= '9') {
        v = v * 10 + (text[from + n] - '0');
        ++n;
    }
    return n == 0 ? -1 : v;
}

// rfind starting at position 0 can only match at the very start, so this is a plain prefix test.
bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Takes a long so the %ld conversions in valuesLine match the argument, although callers pass int;
// text longer than 63 characters is cut.
std::string format(const char* fmt, long a) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, a);
    return buf;
}

}  // namespace

// fullScale_ is 4095 on the ARM board and 1023 otherwise. rolesLine and streamValue index roles_
// by connector, so roles must hold at least connectors_ characters.
BoardProgram::BoardProgram(Context& context, Generator& generator, std::string roles)
    : ctx_(context),
      generator_(generator),
      roles_(std::move(roles)),
      connectors_(context.options.connectors),
      fullScale_(context.options.armBoard ? 4095 : 1023),
      outputs_(static_cast<size_t>(connectors_), false),
      servos_(static_cast<size_t>(connectors_), 0) {}

// Every text answer ends in CR LF.
void BoardProgram::sendLine(const std::string& text, TimePoint now) {
    ctx_.link.reply(text + "\r\n", now);
}

// A configured banner wins. The ARM board has one fixed text; a PIC board reports 18F2520 when the
// loader name contains "2520" and 18F2620 otherwise.
std::string BoardProgram::banner() const {
    if (!ctx_.options.banner.empty()) return ctx_.options.banner;
    if (ctx_.options.armBoard) return ctx_.options.boardWord + " TM4C1233H6PZ V2.0.0";
    const bool chip2520 = ctx_.options.picLoaderName.find("2520") != std::string::npos;
    return ctx_.options.boardWord + (chip2520 ? " 18F2520 V130515" : " 18F2620 V130515");
}

// Clears the line, the hand-over, the streams, LEDs, outputs and servos, and restarts the wave
// time base. The clock offset and the sub-board choice are kept.
void BoardProgram::enter(TimePoint now) {
    lines_.clear();
    previous_ = 0;
    handoverArmed_ = false;
    nextValues_.reset();
    nextCompass_.reset();
    nextPixy_.reset();
    leds_.fill(false);
    std::fill(outputs_.begin(), outputs_.end(), false);
    std::fill(servos_.begin(), servos_.end(), 0);
    startedAt_ = now;
    const std::string text = banner();
    ctx_.log.writef("board start \"%s\"", text.c_str());
    sendLine(text, now);
}

void BoardProgram::onByte(uint8_t byte, TimePoint now) {
    // The byte right after the hand-over ACK is always checked here. Only 0x21 is swallowed, and
    // only the ARM board leaves for its loader; any other byte drops the arm and is handled as
    // usual below.
    if (handoverArmed_) {
        handoverArmed_ = false;
        if (byte == kLoaderStart) {
            if (ctx_.options.armBoard) {
                ctx_.log.write("board enter loader");
                ctx_.switchTo = RoleKind::ArmLoaderFromApp;
            } else {
                ctx_.log.write("board enter loader ignored (no ARM boot loader)");
            }
            return;
        }
    }
    // previous_ goes back to 0, so the third 0x55 of a run is not a new pair. In 55 55 55 55, ACKs
    // go out after the second and the fourth byte. The first 0x55 already went into the line as
    // 'U', which is why the partial line is cleared.
    if (byte == kAutoBaud && previous_ == kAutoBaud) {
        // The boot loader's auto-baud: acknowledge and wait for the start byte.
        previous_ = 0;
        lines_.clear();
        ctx_.log.write("board handover ack");
        ctx_.link.reply(Bytes{kAck}, now);
        handoverArmed_ = true;
        return;
    }
    previous_ = byte;
    if (auto line = lines_.feed(byte, now)) execute(*line, now);
}

void BoardProgram::tick(TimePoint now) {
    // A line ended only by silence is executed before the streams. ms counts from enter, so the
    // waves restart after each reset.
    if (auto line = lines_.idle(now)) execute(*line, now);
    const double ms = std::chrono::duration<double, std::milli>(now - startedAt_).count();
    // Moves a due time on by one interval, at least 1 ms so a zero or negative setting cannot hold
    // it in place. A time still behind now is pulled up to now, so a stall yields one line instead
    // of one per missed interval.
    auto due = [&](std::optional<TimePoint>& next, long intervalMs) {
        if (!next || *next > now) return false;
        *next += std::chrono::milliseconds(std::max(1L, intervalMs));
        if (*next < now) *next = now;  // after a stall do not send a burst
        return true;
    };
    if (due(nextValues_, ctx_.options.streamMs)) sendLine(valuesLine(ms), now);
    if (due(nextCompass_, ctx_.options.compassMs)) sendLine(compassLine(ms), now);
    if (due(nextPixy_, ctx_.options.pixyMs)) sendLine(pixyLine(ms), now);
}

std::optional<TimePoint> BoardProgram::nextWake() const {
    // The earliest of the silence deadline of a partial line and the three stream times; empty
    // when nothing is pending.
    std::optional<TimePoint> wake = lines_.deadline();
    for (const auto& t : {nextValues_, nextCompass_, nextPixy_}) {
        if (t && (!wake || *t < *wake)) wake = t;
    }
    return wake;
}

std::string BoardProgram::rolesLine() const {
    // Example with roles "20" and no ID command yet: "io[0]=2 io[1]=0 ". Each field ends in a
    // space, and "ID:n" is added only after an ID: line.
    std::string line;
    for (int i = 0; i < connectors_; ++i) {
        line += "io[" + std::to_string(i) + "]=" + roles_[static_cast<size_t>(i)] + " ";
    }
    if (subBoardChosen_) line += "ID:" + std::to_string(subBoard_);
    return line;
}

int BoardProgram::streamValue(int cn, double ms) const {
    const size_t i = static_cast<size_t>(cn);
    int v = 0;
    switch (roles_[i]) {
        case '0':
            // An output connector reports full scale when switched on.
            v = outputs_[i] ? fullScale_ : 0;
            break;
        case '4':
            v = servos_[i];
            break;
        case '3':  // PING: distance in mm
            // Unscripted, the wave value 0..fullScale_ maps onto 150..2150. With fullScale_ 1023,
            // a value of 511 gives 150 + 1022000/1023 = 150 + 999 = 1149. A scripted wave is taken
            // as the distance itself.
            v = generator_.scripted(cn) ? generator_.value(cn, ms)
                                        : 150 + generator_.value(cn, ms) * 2000 / fullScale_;
            break;
        default:
            v = generator_.value(cn, ms);
            break;
    }
    // The clamp keeps every field within the four digits of %04ld.
    return std::clamp(v, 0, 9999);
}

// "CN1=vvvv CN2=vvvv ... LED=grr" (ARM: then " GLED2=g GLED3=g"); wireless
// "AD01=vvvv AD02=vvvv ...".
std::string BoardProgram::valuesLine(double ms) const {
    std::string line;
    for (int i = 0; i < connectors_; ++i) {
        // Wireless fields are numbered from 1 and padded to two digits (AD01); wired fields are
        // numbered from 1 with no padding (CN1).
        line += ctx_.options.wireless ? format("AD%02ld=", i + 1) : format("CN%ld=", i + 1);
        line += format("%04ld", streamValue(i, ms));
        // Wireless lines have no space after the last field; wired lines keep it so that it
        // separates the values from "LED=".
        if (!ctx_.options.wireless || i + 1 < connectors_) line += ' ';
    }
    if (ctx_.options.wireless) return line;
    // Only LEDs 0, 1 and 2 are reported, plus 4 and 5 on the ARM board; an L3 command changes
    // leds_[3] but that LED never appears in this line.
    auto digit = [&](int led) { return leds_[static_cast<size_t>(led)] ? '1' : '0'; };
    line += "LED=";
    line += digit(0);
    line += digit(1);
    line += digit(2);
    if (ctx_.options.armBoard) {
        line += " GLED2=";
        line += digit(4);
        line += " GLED3=";
        line += digit(5);
    }
    return line;
}

// "D:hhh,ppp,rrr"
std::string BoardProgram::compassLine(double ms) const {
    char buf[64];
    // The % 360 keeps each field at three digits. At the end of the heading ramp, lround(359.99)
    // is 360, which is sent as 000.
    std::snprintf(buf, sizeof buf, "D:%03d,%03d,%03d", generator_.heading(ms) % 360,
                  generator_.pitch(ms) % 360, generator_.roll(ms) % 360);
    return buf;
}

// "#Pixy sss xxx yyy www hhh,sss ..." : the first block at the seventh character,
// 20 characters a block.
std::string BoardProgram::pixyLine(double ms) const {
    // Block one circles once every 4000 ms, with x between 40 and 240 and y between 25 and 145;
    // block two stays still. Example: ms 1000 gives a = pi/2, so x1 = 140 and y1 = 145.
    const double a = ms / 4000.0 * 2 * std::numbers::pi;
    const int x1 = 140 + static_cast<int>(100 * std::cos(a));
    const int y1 = 85 + static_cast<int>(60 * std::sin(a));
    char buf[96];
    std::snprintf(buf, sizeof buf, "#Pixy %03d %03d %03d %03d %03d,%03d %03d %03d %03d %03d", 1, x1,
                  y1, 40, 30, 2, 250, 20, 50, 50);
    return buf;
}

std::string BoardProgram::clockLine() const {
    // The host's time plus the offset set through the Ts commands, in local time; localtime_r is
    // the reentrant POSIX form.
    std::time_t t = std::time(nullptr) + clockOffsetS_;
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "Tg%04d%02d%02d%02d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

// "Ts1:yyyy", "Ts2:mmdd", "Ts3:hhnn", "Ts4:ss"; the last sets the clock and is
// answered "Ts:1" (set) or "Ts:0" (a part missing or out of range).
void BoardProgram::clockPart(const std::string& line, TimePoint now) {
    // The part digit is the third character; a line too short for it becomes '?', which falls to
    // the default and is ignored.
    const char part = line.size() > 2 ? line[2] : '?';
    // The value starts at the fifth character, after "Tsn:". Seconds take two digits, the other
    // parts four; -1 means no digits.
    const long v = leadingNumber(line, 4, part == '4' ? 2 : 4);
    switch (part) {
        case '1':
            clockSet_[0] = static_cast<int>(v);
            // clockHave_ holds one bit per part: 1 for the year, 2 for month and day, 4 for hours
            // and minutes. A year is accepted only in 2000..2099; the other parts only need digits
            // here and are range-checked when part 4 arrives.
            clockHave_ = v >= 2000 && v <= 2099 ? clockHave_ | 1 : clockHave_ & ~1;
            break;
        case '2':
            // Four digits split as mmdd, so "Ts2:1231" gives month 12 and day 31; for part 3,
            // "Ts3:930" gives 9 hours 30 minutes.
            clockSet_[1] = static_cast<int>(v / 100);
            clockSet_[2] = static_cast<int>(v % 100);
            clockHave_ = v >= 0 ? clockHave_ | 2 : clockHave_ & ~2;
            break;
        case '3':
            clockSet_[3] = static_cast<int>(v / 100);
            clockSet_[4] = static_cast<int>(v % 100);
            clockHave_ = v >= 0 ? clockHave_ | 4 : clockHave_ & ~4;
            break;
        case '4': {
            clockSet_[5] = static_cast<int>(v);
            const auto& c = clockSet_;
            // All three bits must be set. Lower bounds of hours and minutes need no check because
            // v >= 0 was required for their bits. A day such as 31 in a 30-day month passes, and
            // mktime normalises it into the next month.
            const bool ok = clockHave_ == 7 && v >= 0 && v <= 59 && c[1] >= 1 && c[1] <= 12 &&
                            c[2] >= 1 && c[2] <= 31 && c[3] <= 23 && c[4] <= 59;
            if (ok) {
                std::tm tm{};
                tm.tm_year = c[0] - 1900;
                tm.tm_mon = c[1] - 1;
                tm.tm_mday = c[2];
                tm.tm_hour = c[3];
                tm.tm_min = c[4];
                tm.tm_sec = c[5];
                // -1 lets mktime decide whether daylight saving applies to that local time.
                tm.tm_isdst = -1;
                // Only the difference from the host clock is kept, so clockLine keeps the clock
                // running from the set time.
                clockOffsetS_ = static_cast<long>(std::mktime(&tm) - std::time(nullptr));
                ctx_.log.writef("board clock set %04d/%02d/%02d %02d:%02d:%02d", c[0], c[1], c[2],
                                c[3], c[4], c[5]);
            } else {
                ctx_.log.write("board clock set refused");
            }
            // Each part 4 clears the collected parts, so every new setting needs all three earlier
            // parts again.
            clockHave_ = 0;
            sendLine(ok ? "Ts:1" : "Ts:0", now);
            break;
        }
        default:
            break;
    }
}

// "Ln:v" LED, "On:v" output connector (from 0), "sN:pppp" servo on connector N (from 1).
void BoardProgram::setPin(char kind, const std::string& line) {
    // n is at most two digits from index 1, but the colon search skips every digit. Example:
    // "s3:1500" gives n 3, a colon at index 2 and v 1500, so servos_[2] becomes 1500.
    const long n = leadingNumber(line, 1, 2);
    size_t colon = 1;
    while (colon < line.size() && line[colon] >= '0' && line[colon] <= '9') ++colon;
    if (n < 0 || colon >= line.size() || line[colon] != ':') return;
    const long v = leadingNumber(line, colon + 1, 4);
    if (v < 0) return;
    // LEDs are numbered 0..5 and outputs 0..connectors_-1, while servos are numbered
    // 1..connectors_. A number out of range is ignored; any non-zero value means on.
    if (kind == 'L' && n < kLedCount) {
        leds_[static_cast<size_t>(n)] = v != 0;
        ctx_.log.writef("board led %ld %s", n, v != 0 ? "on" : "off");
    } else if (kind == 'O' && n < connectors_) {
        outputs_[static_cast<size_t>(n)] = v != 0;
        ctx_.log.writef("board output %ld %s", n, v != 0 ? "on" : "off");
    } else if (kind == 's' && n >= 1 && n <= connectors_) {
        servos_[static_cast<size_t>(n - 1)] = static_cast<int>(v);
        ctx_.log.writef("board servo %ld %ld", n, v);
    }
}

void BoardProgram::execute(const std::string& line, TimePoint now) {
    // Every line is counted for the link's fault settings. After a fault disconnect the line is
    // dropped unexecuted.
    if (!ctx_.link.countPacket()) return;
    ctx_.log.writef("board cmd \"%s\"", printable(line).c_str());
    // A '1' as the fourth character ("S0:1") starts the stream and makes it due at once; anything
    // else stops it.
    auto stream = [&](std::optional<TimePoint>& next, const char* what) {
        const bool on = line.size() > 3 && line[3] == '1';
        ctx_.log.writef("board stream %s %s", what, on ? "on" : "off");
        if (on) {
            next = now;
        } else {
            next.reset();
        }
        return on;
    };
    // Order matters: "set_pixy" is tested before the single-letter pin kinds, whose lowercase 's'
    // would otherwise take it. LineReader never returns an empty line, so line[0] exists.
    if (startsWith(line, "Ver")) {
        sendLine(banner(), now);
    } else if (startsWith(line, "Reset")) {
        // Other modes re-enter, which also sends the banner again.
        if (ctx_.options.mode == StartMode::PicLoader) {
            ctx_.switchTo = RoleKind::PicLoader;  // a PIC board restarts into its loader
        } else {
            enter(now);
        }
    } else if (startsWith(line, "S0:")) {
        // Starting the sensor stream first sends the roles line, and the first values line comes
        // one interval later.
        if (stream(nextValues_, "sensors")) {
            sendLine(rolesLine(), now);
            *nextValues_ += std::chrono::milliseconds(ctx_.options.streamMs);
        }
    } else if (startsWith(line, "S1:")) {
        stream(nextCompass_, "compass");
    } else if (startsWith(line, "S4:")) {
        stream(nextPixy_, "pixy");
    } else if (startsWith(line, "ID:")) {
        // Only a single digit 1..8 selects a sub-board; anything else stores 0 but still counts as
        // a choice and adds "ID:0" to the roles line.
        const long n = leadingNumber(line, 3, 1);
        subBoard_ = n >= 1 && n <= 8 ? static_cast<int>(n) : 0;
        subBoardChosen_ = true;
        ctx_.log.writef("board id %d", subBoard_);
        sendLine(rolesLine(), now);
    } else if (startsWith(line, "Tg")) {
        sendLine(clockLine(), now);
    } else if (startsWith(line, "Ts")) {
        clockPart(line, now);
    } else if (startsWith(line, "set_pixy")) {
        // Up to six digits after the first comma are read, or -1 with no comma. The value is only
        // logged.
        const size_t comma = line.find(',');
        const long v = comma == std::string::npos ? -1 : leadingNumber(line, comma + 1, 6);
        ctx_.log.writef("board pixy threshold %ld", v);
    } else if (line[0] == 'L' || line[0] == 'O' || line[0] == 's') {
        setPin(line[0], line);
    } else {
        ctx_.log.writef("board unknown \"%s\"", printable(line).c_str());
    }
}

}  // namespace vboard
