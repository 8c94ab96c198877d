// Command-line options of the virtual board.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vboard {

// What the board runs when it starts.
enum class StartMode { ArmLoader, ArmApp, PicLoader, Board };

struct FaultOptions {
    std::vector<long> dropReplies;    // n-th reply/line the board sends is not sent (from 1)
    std::vector<long> corruptBytes;   // n-th byte the board sends goes out inverted (from 1)
    long nakEvery = 0;                // every n-th good packet / record is refused
    long flashFailAt = 0;             // the n-th programming step fails (half its data written)
    long flashFailEvery = 0;          // every n-th programming step fails the same way
    std::string resetFault;           // "nak" or "lost": RESET is refused or never arrives
    bool splitReplies = false;        // each burst of replies goes out in two writes
    long splitGapMs = 3;              // ... with this pause between them
    uint64_t seed = 1;                // seeds the choice of the split point
    long silentAfterBytes = 0;        // no more output after n received bytes
    long silentAfterPackets = 0;      // ... after n received packets / records / command lines
    long disconnectAfterBytes = 0;    // close the line after n received bytes
    long disconnectAfterSent = 0;     // close the line after n sent bytes
    long disconnectAfterPackets = 0;  // close the line after n received packets / records / lines
    bool hangupOnDisconnect =
        false;  // after the close keep running (until a signal) instead of exiting
};

struct Options {
    StartMode mode = StartMode::Board;
    bool modeGiven = false;
    std::string boardWord;      // "Vantor", "KS5X", ... (empty: the default of the board kind)
    std::string banner;         // whole banner line, overrides the word and chip text
    std::string picLoaderName;  // "KS5X Loader2620", ...
    bool picAsksUpdate = true;
    bool armBoard = false;  // ARM layout (20 connectors, 4095 full scale) and the ARM loader
    int connectors = 0;     // 0: by board kind
    std::string roles;  // role digit per connector (0 output, 1 input, 2 two-wire, 3 PING, 4 servo)
    bool wireless = false;  // stream "AD01=" lines instead of "CN1=" lines
    std::string flashPath;
    uint32_t flashSize = 0x40000;   // TM4C1233H6PZ: 256 KiB
    uint32_t armAppStart = 0x2800;  // the loader refuses downloads below it
    bool lenientStatusAck = false;
    std::string scriptPath;
    std::string logPath;
    std::string linkPath;  // a symbolic link to the terminal, kept while the board runs
    long baud = 0;  // 0: no pacing
    long turnaroundMs = 0;
    long eraseMsPerKib = 0;
    long programUsPerByte = 0;
    long streamMs = 100;
    long compassMs = 200;
    long pixyMs = 200;
    bool exitOnStdinEof = false;
    FaultOptions faults;
};

// Parses argv; on failure returns nullopt and sets error. help is set for --help.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error, bool& help);
const char* helpText();

}  // namespace vboard
