// The live I/O connector configuration and its packed form.
#pragma once

#include <array>
#include <string>

#include "core/model/profile.h"

namespace flowtile::model {

enum ConnectorRole : int {
    RoleOutput = 0,
    RoleInput = 1,
    RoleInput2W = 2,
    RolePing = 3,
    RoleServo = 4,
};

constexpr int kMaxConnectors = 20;
// What an analogue input reads at full scale: the ARM board's 12-bit
// converter, the PIC boards' 10-bit one.
constexpr int analogFullScale(bool armBoard) { return armBoard ? 4095 : 1023; }
constexpr int kStandardVal1 = 111111;
constexpr int kStandardVal2 = 110000;

struct IoConfig {
    bool boardArm = true;
    int connectorCount = 20;
    bool mcu2620 = false;
    std::array<int, kMaxConnectors> role{};  // ConnectorRole digits; values > 4 are kept
    std::array<std::string, kMaxConnectors> name{};
    bool subBoardMode = false;
    int subBoardId = 0;
    bool advanced = false;
    bool useDir = false;
    bool use6chMcb = false;
    bool useLcd = false;
    bool useHmc = false;
    bool useBno = false;
    bool usePixy = false;
    bool useScf = false;
    bool useQlm417 = false;
    bool useS11059 = false;
    bool useNb102 = false;
    bool useNb103 = false;
    bool useNb109 = false;
    bool hasOutput = false;
    bool hasServo = false;
    int setupCellKind = 7;
    std::array<int, 5> setupValues{kStandardVal1, kStandardVal2, 0, 0,
                                   0};  // val1..val3, armCnA, armCnB
    std::string setupComment;
    std::string graphTitle;

    IoConfig() { role.fill(RoleInput); }
    bool operator==(const IoConfig&) const = default;

    int& armCnA() { return setupValues[3]; }
    int& armCnB() { return setupValues[4]; }

    void setBoard(bool arm) {
        boardArm = arm;
        connectorCount = arm ? 20 : 10;
    }
    bool isPing(int connectorIndex) const {
        return connectorIndex >= 0 && connectorIndex < kMaxConnectors &&
               role[static_cast<size_t>(connectorIndex)] == RolePing;
    }
    // A sub board of a master/sub-board set.
    bool isSubBoard() const { return subBoardMode && subBoardId > 0; }

    // Packs the live fields into setupValues (ARM fields only on the ARM board).
    void encodeSetup();
    // Unpacks a set-up line. Only while Main is current (the caller passes
    // the current program); cell kinds other than 7 and 8 change nothing.
    void decodeSetup(int currentProgram, int cellKind, const std::array<int, 5>& values);
    // Steps 1-4 of the default set-up (the caller refreshes the palette and
    // encodes, which needs the application state).
    void applyDefaultValues(ProductProfile profile);
    // hasOutput/hasServo from scratch: ARM over CN1-CN20 except CN9, CN10;
    // PIC over CN1-CN8.
    void recomputeOutputServo();
};

}  // namespace flowtile::model
