// The command tables every floor above reads: the constant texts of LEDs,
// levels, axes and operators, the value domains (variables, timers,
// connectors, boards), the I/O board selectors, the value steppers and the
// value-source lists that need no message texts.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/model/io_config.h"

namespace flowtile::model {

// ---- shared constant tables ---------------------------------------------------
inline constexpr std::array<const char*, 6> ledNames6{"Green-LED", "Red1-LED",   "Red2-LED",
                                                      "Red3-LED",  "Green2-LED", "Green3-LED"};
inline constexpr std::array<const char*, 4> ledNames4{"Green-LED", "Red1-LED", "Red2-LED",
                                                      "Red3-LED"};
inline constexpr std::array<const char*, 2> offOnNames{"off", "on"};
inline constexpr std::array<const char*, 2> lowHighNames{"Low", "High"};
inline constexpr std::array<const char*, 3> axisNames{"Dir", "Pitch", "Roll"};
inline constexpr std::array<const char*, 3> compareNames{"<", ">", "=="};
inline constexpr std::array<const char*, 2> ledStateMacros{"LED_OFF", "LED_ON"};
inline constexpr std::array<const char*, 2> levelMacros{"LOW", "HIGH"};
inline constexpr std::array<const char*, 2> languageFileNames{"Japanese.Txt", "English.Txt"};

// Operators of the variable dialog (also the texts of captions and C).
inline constexpr std::array<const char*, 7> varOperators1{"=", "==", "!=", "<", "<=", ">", ">="};
inline constexpr std::array<const char*, 6> varOperators2{"", "+", "-", "*", "/", "%"};

// ---- value domains ---------------------------------------------------------------
constexpr int kVariableCount = 16;  // A .. P
constexpr int kTimerCount = 4;
constexpr int kBoardCount = 9;  // I/O[0] .. I/O[8]


// Variable number 1..16 → "A".."P"; anything else → "".
std::string variableName(int number);
// Timer 0..3 → "Timer1".."Timer4".
std::string timerName(int index);
// Connector index 0-based → "CN1".."CN20".
std::string connectorName(int index);
// Board 0..8 → "I/O[0]" (selector button caption) and "I/O [0]" (menu entry).
std::string boardButtonCaption(int board);
std::string boardMenuEntry(int board);

// LEDs and connectors of the board in use.
int ledCount(const IoConfig& io);                  // 6 ARM, 4 PIC
int connectorCount(const IoConfig& io);            // 20 ARM, 10 PIC
const char* ledName(const IoConfig& io, int led);  // "" out of range

// I/O ID master mode: this controller is I/O[0] of a linked set of boards.
bool masterMode(const IoConfig& io);

// ---- I/O board selectors -----------------------------------------------------------
struct BoardSelectors {
    int id1 = 0;
    int id2 = 0;
    bool enabled1 = true;
    bool enabled2 = true;

    static BoardSelectors fromVal3(int val3);
    int toVal3() const { return id1 * 100000 + id2 * 10000; }
    // Choosing a board from the menu for button 1 or 2: sets it and disables
    // the other button for a board other than 0, enables it for 0.
    void choose(int button, int board);
};

// ---- comment field -----------------------------------------------------------------
// The sensor and output dialogs put the connector's user name into an empty
// comment; otherwise the comment is kept as typed.
std::string commentOrConnectorName(const std::string& comment, const IoConfig& io,
                                   int connectorIndex);

// ---- value steppers ---------------------------------------------------------------
// A track bar position with its range; steps clamp to the range. Vertical
// bars show the value inverted (see valueOf).
struct Stepper {
    int minimum = 0;
    int maximum = 100;
    int position = 0;

    void setPosition(int p);
    void step(int delta) { setPosition(position + delta); }
};
// Ranges of the stepper kinds the dialogs use.
Stepper speedStepper(int speed);        // position -100..100, value = -position
Stepper timeStepper(int milliseconds);  // tenths of a second 0..600
Stepper pwmStepper(int duty, int maximum);
int speedOfPosition(int position);  // value = -position

// ---- value-source lists ----------------------------------------------------------
// Motion dialogs: entry 0 = the constant text, 1..16 the bare letters.
std::vector<std::string> motionSourceList(const std::string& constantText);
// The stored-index mapping of the variable dialog's operand and value lists
// (CN11 is always stored as 34 on the ARM board), and the compass entries
// those lists hold.
std::vector<std::string> compassEntries(const IoConfig& io);
int varStoredFromEntry(const IoConfig& io, int entry);
int varEntryFromStored(const IoConfig& io, int stored);

}  // namespace flowtile::model
