/*
 * Turns the command line into an Options value and holds the help text. parseOptions walks the
 * arguments once. It splits "--name=value" forms and otherwise takes a value from the next
 * argument, filling fields through small lambdas that share the loop index, the current option
 * name and the error string. Checks that join several options, such as the start address against
 * the flash size or the split gap against split replies, wait until every argument is read. So do
 * the defaults that follow from the mode: the ARM flag, the banner word and the connector count. A
 * failure returns no value with one message in error, and --help returns no value with help set.
 */
#include "options.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace vboard {

// A raw string literal, so the text is printed exactly as laid out, with the indentation of its
// columns. Its statements about defaults, such as 262144 or 0x2800, are not tied to the Options
// fields, so a changed default must be changed here as well.
const char* helpText() {
    return R"(Usage: flowtile-vboard MODE [OPTIONS]

A virtual robot board on a pseudo-terminal. The first line written to standard
output is the path of the terminal; point the port setting at it. The board runs
until SIGTERM or SIGINT (or standard input ends, with --exit-on-stdin-eof).

Modes (one of them):
  --arm-loader            ARM serial boot loader (auto-baud 55 55, packets of
                          size, checksum, data; ping, download, send data, get
                          status, reset, run). RESET or RUN starts the board
                          program of the ARM board.
  --arm-app               ARM board running its application: the board program,
                          which answers 55 55 with CC and hands over to the boot
                          loader on the byte 21 right after.
  --pic-loader NAME       PIC hex loader whose banner is NAME, e.g.
                          "KS5X Loader2620" or "NB Loader2520". "R" starts the
                          board program; "Reset" there restarts the loader.
  --board WORD            the board program with the banner word WORD ("Vantor",
                          "HVD", "KS5X", "Nimbus", "Lumora", "Pelta"). With
                          another mode it only chooses the word.

Board:
  --banner TEXT           the whole banner line instead of WORD and chip text
  --connectors N          10 or 20 (default: 20 for Vantor/HVD and the ARM modes,
                          else 10)
  --roles DIGITS          role of each connector: 0 output, 1 input, 2 two-wire,
                          3 PING, 4 servo (default: inputs, the last two outputs)
  --wireless              stream "AD01=vvvv ..." lines instead of "CN1=" lines
  --script FILE           value generators, one a line:
                            CN<k> sine MIN MAX PERIOD_MS
                            CN<k> step LOW HIGH PERIOD_MS
                            CN<k> const VALUE
                            heading|pitch|roll <same kinds>
                            roles DIGITS
                          ("#" starts a comment)
  --stream-ms N           interval of the value lines (default 100)
  --compass-ms N          interval of the "D:" lines (default 200)
  --pixy-ms N             interval of the "#Pixy" lines (default 200)
  --no-update-question    the PIC loader does not ask "Update?(y/n):"

Flash:
  --flash FILE            flash image kept in FILE (created erased, 0xFF); the
                          ARM image covers the whole flash, the PIC image the
                          chip's program memory (16, 32 or 64 KiB by the name)
  --flash-size N          ARM flash size in bytes (default 262144)
  --app-start ADDR        ARM loader: the lowest address a download may start at
                          (decimal or 0x hex, a multiple of 1024 below the flash
                          size; default 0x2800); a DOWNLOAD below it or past the
                          end of the flash gives status 43 (invalid address)
  --lenient-status-ack    ARM loader: a byte other than CC after a status packet
                          is logged and taken as the start of the next packet
                          (default: strict, the byte is lost and sync with it)

Pacing:
  --baud N                read and write no faster than N bit/s, 10 bits a byte
  --turnaround-ms N       wait N ms before each reply
  --erase-ms N            ms to erase one KiB of flash (ARM download; the
                          loader acknowledges DOWNLOAD once its pages are erased)
  --program-us N          us to program one byte of flash

Faults (counts start at 1; options with N may be repeated where noted):
  --drop-reply N          do not send the N-th reply (an ACK or NAK, a status
                          packet, a ".", a text line); repeatable
  --corrupt-byte N        send the N-th byte inverted; repeatable
  --nak-every N           NAK every N-th good packet (ARM) / answer every N-th
                          good record with "Checksum error" (PIC); not acted on
  --flash-fail N          ARM loader: the N-th send-data packet fails: status 44
                          (flash fail), and only the first half of its bytes is
                          programmed (the rest stays as it was, erased 0xFF after
                          a download); the status stays until the next command
  --flash-fail-every N    ARM loader: every N-th send-data packet fails the same
                          way (N at least 1)
  --reset-fault nak|lost  ARM loader: every RESET is NAKed (nak) or lost on the
                          way (lost: no answer); the board stays in its loader
  --split-replies         each burst of replies the board writes at once (such as
                          the ACK and the status packet of GET_STATUS) goes out in
                          two writes, split at a point chosen by --seed; never
                          between a zero byte and the byte after it
  --split-gap-ms N        pause between the two writes (default 3, 1 to 10000);
                          needs --split-replies
  --seed N                seed of the pseudo-random fault choices (default 1)
  --silent-after-bytes N  send nothing after N received bytes
  --silent-after-packets N  send nothing after N received packets, records or
                          command lines
  --disconnect-after-bytes N    close the line after N received bytes
  --disconnect-after-sent N     close the line after N sent bytes
  --disconnect-after-packets N  close the line after N received packets,
                          records or command lines
  --on-disconnect exit|hangup   after closing the line exit (default) or keep
                          running without it until stopped

Other:
  --link PATH             also make a symbolic link PATH to the terminal (an
                          existing link there is replaced; removed at the end),
                          so settings can name one port across restarts
  --log FILE              one line per event (commands, packets, LED / output /
                          servo changes, faults), flushed at once
  --exit-on-stdin-eof     stop when standard input ends
  --help                  this text
)";
}

namespace {

// The ARM flash page size in bytes, the unit --app-start must be a multiple of.
constexpr uint32_t kFlashPage = 1024;

// Formats for error messages in upper-case hex with a 0x prefix. 24 bytes hold the longest 64-bit
// value, "0x" plus 16 digits and the terminator, so snprintf never truncates here.
std::string hex(uint64_t value) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "0x%llX", static_cast<unsigned long long>(value));
    return buf;
}

// Decimal, or hexadecimal after 0x; a leading zero does not make it octal.
bool toAddress(std::string_view text, uint64_t& out) {
    int base = 10;
    // The prefix is taken only when digits could follow it, so a bare "0x" stays as it is and then
    // fails as decimal at the 'x'.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    // from_chars takes no sign and no spaces, and it fails on overflow of uint64_t. Requiring ptr
    // == end rejects trailing text, so "0x2800" gives 10240 and "1024k" is refused.
    auto [ptr, ec] = std::from_chars(text.data(), end, out, base);
    return ec == std::errc{} && ptr == end;
}

// Unlike toAddress, strtol with base 0 reads a leading 0 as octal, so "010" gives 8. It also takes
// leading spaces and a '+'. Overflow sets errno to ERANGE and is refused, and so are negatives, so
// every number option ends at 0 or above.
bool toLong(std::string_view text, long& out) {
    if (text.empty()) return false;
    std::string s(text);
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(s.c_str(), &end, 0);
    if (errno != 0 || end == s.c_str() || *end != '\0' || v < 0) return false;
    out = v;
    return true;
}

}  // namespace

// On a bad option the loop returns at once, so later arguments are never looked at. The error
// string is only written, never cleared, and the caller is expected to pass it empty.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error, bool& help) {
    Options o;
    help = false;
    // Repeating the same mode is accepted, and only a second, different mode is an error. --board
    // never calls this, so it may be combined with any mode.
    auto setMode = [&](StartMode m) {
        if (o.modeGiven && o.mode != m) {
            error = "choose one of --arm-loader, --arm-app, --pic-loader";
            return false;
        }
        o.mode = m;
        o.modeGiven = true;
        return true;
    };
    bool boardGiven = false;
    bool connectorsGiven = false;
    bool splitGapGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool hasInlineValue = false;
        // The split is done only for arguments starting with "--", at the first '='. "--log="
        // therefore gives an empty value, and "-h" is never split.
        if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasInlineValue = true;
        }
        // Without an inline value the next argument is taken whatever it looks like, so "--log
        // --seed" logs to a file named "--seed" and seed is never parsed as an option.
        auto next = [&](std::string& out) {
            if (hasInlineValue) {
                out = value;
                return true;
            }
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        auto number = [&](long& out) {
            std::string text;
            if (!next(text)) return false;
            if (!toLong(text, out)) {
                error = arg + ": not a number: " + text;
                return false;
            }
            return true;
        };
        // A count that must be at least 1 (0 would mean "never", which is leaving it out).
        auto positive = [&](long& out) {
            if (!number(out)) return false;
            if (out < 1) {
                error = arg + " must be at least 1";
                return false;
            }
            return true;
        };
        // Each occurrence appends, so "--drop-reply 2 --drop-reply 5" gives {2, 5}. The values are
        // kept in the order given, with no sorting and no removal of duplicates.
        auto numberList = [&](std::vector<long>& out) {
            long v = 0;
            if (!number(v)) return false;
            out.push_back(v);
            return true;
        };
        long n = 0;
        std::string text;
        bool ok = true;
        // Help wins over any argument after it, and none of the checks after the loop run, so
        // "--arm-loader --pic-loader X --help" is not reported as an error only if --help comes
        // before the second mode.
        if (arg == "--help" || arg == "-h") {
            help = true;
            return std::nullopt;
        } else if (arg == "--arm-loader") {
            ok = setMode(StartMode::ArmLoader);
            o.armBoard = true;
        } else if (arg == "--arm-app") {
            ok = setMode(StartMode::ArmApp);
            o.armBoard = true;
        } else if (arg == "--pic-loader") {
            // Short-circuit: when the name is missing, the mode is not set.
            ok = next(o.picLoaderName) && setMode(StartMode::PicLoader);
        } else if (arg == "--board") {
            ok = next(o.boardWord);
            boardGiven = true;
        } else if (arg == "--banner") {
            ok = next(o.banner);
        } else if (arg == "--connectors") {
            ok = number(n);
            // The field is written even when the value is refused, but the failure returns before
            // it is used.
            if (ok && n != 10 && n != 20) {
                error = "--connectors must be 10 or 20";
                ok = false;
            }
            o.connectors = static_cast<int>(n);
            connectorsGiven = true;
        } else if (arg == "--roles") {
            ok = next(o.roles);
        } else if (arg == "--wireless") {
            o.wireless = true;
        } else if (arg == "--script") {
            ok = next(o.scriptPath);
        } else if (arg == "--stream-ms") {
            ok = number(o.streamMs);
        } else if (arg == "--compass-ms") {
            ok = number(o.compassMs);
        } else if (arg == "--pixy-ms") {
            ok = number(o.pixyMs);
        } else if (arg == "--no-update-question") {
            o.picAsksUpdate = false;
        } else if (arg == "--flash") {
            ok = next(o.flashPath);
        } else if (arg == "--flash-size") {
            ok = number(n);
            // The upper bound, 1 << 24, is the same limit the --app-start check below uses, so an
            // address that passes there fits any allowed flash size up to that bound.
            if (ok && (n < 1 || n > (1L << 24))) {
                error = "--flash-size must be 1 to 16777216 bytes";
                ok = false;
            }
            o.flashSize = static_cast<uint32_t>(n);
        } else if (arg == "--app-start") {
            uint64_t address = 0;
            ok = next(text);
            if (ok && !toAddress(text, address)) {
                error = "--app-start: not an address: " + text + " (decimal or 0x hex)";
                ok = false;
            } else if (ok && address % kFlashPage != 0) {
                error = "--app-start must be a multiple of 1024 (a flash page): " + text;
                ok = false;
            } else if (ok && address >= (1ULL << 24)) {
                error = "--app-start must lie below the end of the flash: " + text;
                ok = false;
            }
            // The value is below 1 << 24 once the checks pass, so it fits the 32-bit field.
            o.armAppStart = static_cast<uint32_t>(address);
        } else if (arg == "--lenient-status-ack") {
            o.lenientStatusAck = true;
        } else if (arg == "--baud") {
            ok = number(o.baud);
        } else if (arg == "--turnaround-ms") {
            ok = number(o.turnaroundMs);
        } else if (arg == "--erase-ms") {
            ok = number(o.eraseMsPerKib);
        } else if (arg == "--program-us") {
            ok = number(o.programUsPerByte);
        } else if (arg == "--drop-reply") {
            ok = numberList(o.faults.dropReplies);
        } else if (arg == "--corrupt-byte") {
            ok = numberList(o.faults.corruptBytes);
        } else if (arg == "--nak-every") {
            ok = number(o.faults.nakEvery);
        } else if (arg == "--flash-fail") {
            ok = number(o.faults.flashFailAt);
        } else if (arg == "--flash-fail-every") {
            ok = positive(o.faults.flashFailEvery);
        } else if (arg == "--reset-fault") {
            ok = next(o.faults.resetFault);
            // Kept as its text, "nak" or "lost", for the loader to compare against.
            if (ok && o.faults.resetFault != "nak" && o.faults.resetFault != "lost") {
                error = "--reset-fault takes nak or lost";
                ok = false;
            }
        } else if (arg == "--split-replies") {
            o.faults.splitReplies = true;
        } else if (arg == "--split-gap-ms") {
            ok = number(o.faults.splitGapMs);
            // splitGapGiven is recorded so the dependency on --split-replies can be checked after
            // every argument is read, whatever their order.
            if (ok && (o.faults.splitGapMs < 1 || o.faults.splitGapMs > 10000)) {
                error = "--split-gap-ms must be 1 to 10000";
                ok = false;
            }
            splitGapGiven = true;
        } else if (arg == "--seed") {
            // The value comes through toLong, so it is a non-negative long widened to 64 bits.
            ok = number(n);
            o.faults.seed = static_cast<uint64_t>(n);
        } else if (arg == "--silent-after-bytes") {
            ok = number(o.faults.silentAfterBytes);
        } else if (arg == "--silent-after-packets") {
            ok = number(o.faults.silentAfterPackets);
        } else if (arg == "--disconnect-after-bytes") {
            ok = number(o.faults.disconnectAfterBytes);
        } else if (arg == "--disconnect-after-sent") {
            ok = number(o.faults.disconnectAfterSent);
        } else if (arg == "--disconnect-after-packets") {
            ok = number(o.faults.disconnectAfterPackets);
        } else if (arg == "--on-disconnect") {
            ok = next(text);
            if (ok && text != "exit" && text != "hangup") {
                error = "--on-disconnect takes exit or hangup";
                ok = false;
            }
            // Set from the text even on a refused value, which the failure return makes harmless.
            // A repeated option keeps the last choice.
            o.faults.hangupOnDisconnect = text == "hangup";
        } else if (arg == "--log") {
            ok = next(o.logPath);
        } else if (arg == "--link") {
            ok = next(o.linkPath);
        } else if (arg == "--exit-on-stdin-eof") {
            o.exitOnStdinEof = true;
        } else {
            error = "unknown option: " + arg;
            ok = false;
        }
        // Every failing branch above sets its own message. The generic one only fills in when
        // error is still empty.
        if (!ok) {
            if (error.empty()) error = "bad value for " + arg;
            return std::nullopt;
        }
    }
    // Runs after all arguments so the order of --app-start and --flash-size does not matter. With
    // a flash size of 262144 (0x40000), --app-start 0x40000 is refused because the address must
    // lie strictly below the end.
    if (o.armAppStart >= o.flashSize) {
        error = "--app-start " + hex(o.armAppStart) + " is not below the end of the flash at " +
                hex(o.flashSize) + " (--flash-size)";
        return std::nullopt;
    }
    if (splitGapGiven && !o.faults.splitReplies) {
        error = "--split-gap-ms needs --split-replies";
        return std::nullopt;
    }
    // --board alone selects the board mode, while with another mode it only supplies the word.
    if (!o.modeGiven) {
        if (!boardGiven) {
            error = "choose a mode: --arm-loader, --arm-app, --pic-loader NAME or --board WORD";
            return std::nullopt;
        }
        o.mode = StartMode::Board;
    }
    // Vantor and HVD make the board an ARM one only in board mode. Under --pic-loader armBoard
    // stays false whatever the word.
    if (o.mode == StartMode::Board && (o.boardWord == "Vantor" || o.boardWord == "HVD")) {
        o.armBoard = true;
    }
    // The default word follows the board. ARM boards use Vantor. For a PIC loader, a
    // case-sensitive search of its name gives "NB Loader2520" the word Nimbus, a name containing
    // "Pelta" the word Pelta, and anything else KS5X.
    if (o.boardWord.empty()) {
        if (o.armBoard) {
            o.boardWord = "Vantor";
        } else if (o.picLoaderName.find("NB") != std::string::npos) {
            o.boardWord = "Nimbus";
        } else if (o.picLoaderName.find("Pelta") != std::string::npos) {
            o.boardWord = "Pelta";
        } else {
            o.boardWord = "KS5X";
        }
    }
    // Decided only here, after armBoard is final, so --board Vantor without --connectors also
    // gives 20.
    if (!connectorsGiven) o.connectors = o.armBoard ? 20 : 10;
    // Only the digits are checked. A string longer or shorter than the connector count passes, and
    // main fills in or ignores the difference.
    for (char c : o.roles) {
        if (c < '0' || c > '4') {
            error = "--roles takes the digits 0 to 4";
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace vboard
