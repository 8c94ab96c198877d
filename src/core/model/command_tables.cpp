/*
 * Builds display names, board selector state, track-bar steppers and variable-list index mappings
 * from the I/O configuration. Steppers store a bar position that the dialogs turn back into a
 * value, and the entry/stored mappings translate between a list position and the index written
 * into a row.
 */
#include "core/model/command_tables.h"

#include <algorithm>

#include "core/model/fields.h"

namespace flowtile::model {

std::string variableName(int number) {
    if (number < 1 || number > kVariableCount) return {};
    return std::string(1, model::fields::variableLetter(number));
}

std::string timerName(int index) { return "Timer" + std::to_string(index + 1); }

std::string connectorName(int index) { return "CN" + std::to_string(index + 1); }

std::string boardButtonCaption(int board) { return "I/O[" + std::to_string(board) + "]"; }

std::string boardMenuEntry(int board) { return "I/O [" + std::to_string(board) + "]"; }

int ledCount(const IoConfig& io) { return io.boardArm ? 6 : 4; }

int connectorCount(const IoConfig& io) { return io.connectorCount; }

const char* ledName(const IoConfig& io, int led) {
    if (led < 0 || led >= ledCount(io)) return "";
    return io.boardArm ? ledNames6[static_cast<size_t>(led)] : ledNames4[static_cast<size_t>(led)];
}

bool masterMode(const IoConfig& io) { return io.subBoardMode && io.subBoardId == 0; }

BoardSelectors BoardSelectors::fromVal3(int val3) {
    // Reads only the two board digits; the enabled flags keep their defaults. Example: 350000 →
    // id1 3, id2 5, which toVal3 packs back.
    BoardSelectors b;
    b.id1 = model::fields::varDestBoard(val3);
    b.id2 = model::fields::varSourceBoard(val3);
    return b;
}

void BoardSelectors::choose(int button, int board) {
    if (board < 0 || board >= kBoardCount) return;
    if (button == 1) {
        id1 = board;
        // A non-zero board on one button disables the other; choosing 0 enables it again.
        enabled2 = board == 0;
    } else if (button == 2) {
        id2 = board;
        enabled1 = board == 0;
    }
}

std::string commentOrConnectorName(const std::string& comment, const IoConfig& io,
                                   int connectorIndex) {
    if (!comment.empty()) return comment;
    // An out-of-range index returns the empty comment unchanged.
    if (connectorIndex < 0 || connectorIndex >= model::kMaxConnectors) return comment;
    return io.name[static_cast<size_t>(connectorIndex)];
}

void Stepper::setPosition(int p) { position = std::clamp(p, minimum, maximum); }

Stepper speedStepper(int speed) {
    Stepper s{-100, 100, 0};
    // Vertical bars are inverted, so speed 30 sits at position -30 and speedOfPosition gives 30
    // back.
    s.setPosition(-speed);
    return s;
}

Stepper timeStepper(int milliseconds) {
    Stepper s{0, 600, 0};
    // Integer division drops the sub-tenth part, e.g. 2550 ms → 25.
    s.setPosition(milliseconds / 100);
    return s;
}

Stepper pwmStepper(int duty, int maximum) {
    Stepper s{0, maximum, 0};
    // Also inverted: duty 20 of 100 → position 80.
    s.setPosition(maximum - duty);
    return s;
}

int speedOfPosition(int position) { return -position; }

std::vector<std::string> motionSourceList(const std::string& constantText) {
    std::vector<std::string> list{constantText};
    for (int n = 1; n <= kVariableCount; ++n) list.push_back(variableName(n));
    return list;
}

std::vector<std::string> compassEntries(const IoConfig& io) {
    if (io.useDir || io.useBno) return {"Dir", "Pitch", "Roll"};
    if (io.useHmc) return {"Dir(HMC)"};
    return {};
}

// On the ARM board CN11 is stored as 34 whatever compass entries are shown.
int varStoredFromEntry(const IoConfig& io, int entry) {
    if (!io.boardArm || io.useDir || io.useBno) return entry;
    if (io.useHmc) return entry >= 32 ? entry + 2 : entry;
    // Without compass entries the list skips three stored indices, e.g. entry 31 → 34; with HMC
    // only two, entry 32 → 34.
    return entry >= 31 ? entry + 3 : entry;
}

int varEntryFromStored(const IoConfig& io, int stored) {
    if (!io.boardArm || io.useDir || io.useBno) return stored;
    if (io.useHmc) return stored > 31 ? stored - 2 : stored;
    // The inverse of the above, e.g. stored 34 → entry 31.
    return stored > 30 ? stored - 3 : stored;
}

}  // namespace flowtile::model
