/*
 * Converts an I/O configuration's connector roles and option switches to and from the decimal
 * values of the set-up line, and resets them to a product's defaults. Roles take one decimal digit
 * per connector and options take bit digits, so encodeSetup and decodeSetup use the same digit
 * layout. decodeSetup only raises hasOutput and hasServo, while recomputeOutputServo rebuilds both
 * from the roles.
 */
#include "core/model/io_config.h"

namespace flowtile::model {

// Reads `digits` roles from `first` as one decimal number, with the first connector as the
// leftmost digit: roles 1,1,1,1,1,1 give 111111.
static int packRoles(const std::array<int, kMaxConnectors>& role, int first, int digits) {
    int v = 0;
    for (int i = 0; i < digits; ++i) v = v * 10 + role[static_cast<size_t>(first + i)];
    return v;
}

static void unpackRoles(std::array<int, kMaxConnectors>& role, int first, int digits, int packed) {
    // The leftmost digit of a group is the first connector of the group.
    for (int i = digits - 1; i >= 0; --i) {
        role[static_cast<size_t>(first + i)] = packed % 10;
        packed /= 10;
    }
}

void IoConfig::encodeSetup() {
    setupValues[0] = packRoles(role, 0, 6);
    // CN7-CN10 fill the digits above the hundreds, the tens digit holds the advanced flag and the
    // units digit the sub-board id. For example, roles 1,1,0,0 with neither flag give 110000.
    setupValues[1] = packRoles(role, 6, 4) * 100 + (advanced ? 10 : 0) + subBoardId;
    // Each of the units, tens and hundreds digits holds three switches as the values 1, 2 and 4,
    // which keeps the digit within 0-7. Pixy takes the ten-thousands digit.
    const int units = (useDir ? 1 : 0) + (use6chMcb ? 2 : 0) + (useLcd ? 4 : 0);
    const int tens = (useBno ? 1 : 0) + (useHmc ? 2 : 0) + (useScf ? 4 : 0);
    const int hundreds = (useNb102 ? 1 : 0) + (useNb103 ? 2 : 0) + (useNb109 ? 4 : 0);
    setupValues[2] = units + tens * 10 + hundreds * 100 + (usePixy ? 10000 : 0);
    // CN11-CN20 use the same layout as values 0 and 1, and the two low digits of value 4 stay
    // zero.
    if (boardArm) {
        setupValues[3] = packRoles(role, 10, 6);
        setupValues[4] = packRoles(role, 16, 4) * 100;
    }
}

void IoConfig::decodeSetup(int currentProgram, int cellKind, const std::array<int, 5>& v) {
    // Any other program or cell kind leaves the whole configuration unchanged.
    if (currentProgram != 0) return;
    if (cellKind == 7) {
        subBoardMode = false;
    } else if (cellKind == 8) {
        subBoardMode = true;
    } else {
        return;
    }
    // The modulo and division keep only each group's digits, so extra high digits are dropped
    // instead of spilling into a role.
    unpackRoles(role, 0, 6, v[0] % 1000000);
    unpackRoles(role, 6, 4, v[1] / 100 % 10000);
    advanced = v[1] / 10 % 10 != 0;
    subBoardId = v[1] % 10;
    if (boardArm) {
        unpackRoles(role, 10, 6, v[3] % 1000000);
        unpackRoles(role, 16, 4, v[4] / 100 % 10000);
    }
    const int units = v[2] % 10;
    const int tens = v[2] / 10 % 10;
    const int hundreds = v[2] / 100 % 10;
    useDir = units & 1;
    use6chMcb = units & 2;
    useLcd = units & 4;
    useBno = tens & 1;
    useHmc = tens & 2;
    useScf = tens & 4;
    useNb102 = hundreds & 1;
    useNb103 = hundreds & 2;
    useNb109 = hundreds & 4;
    usePixy = v[2] / 10000 % 10 != 0;
    // These flags are only raised here, over CN1-CN8, so a value that was already true stays true.
    for (int i = 0; i < 8; ++i) {
        if (role[static_cast<size_t>(i)] == RoleOutput) hasOutput = true;
        if (role[static_cast<size_t>(i)] == RoleServo) hasServo = true;
    }
    // Without the advanced flag the three NB switches read as off, whatever their digit holds.
    if (!advanced) {
        useNb102 = useNb103 = useNb109 = false;
    }
}

void IoConfig::applyDefaultValues(ProductProfile profile) {
    subBoardMode = false;
    subBoardId = 0;
    usePixy = useDir = use6chMcb = useLcd = useHmc = useBno = false;
    hasOutput = hasServo = advanced = false;
    useNb102 = useNb103 = useNb109 = false;
    setupCellKind = 7;
    setupComment.clear();
    for (int i = 0; i < connectorCount && i < kMaxConnectors; ++i) {
        role[static_cast<size_t>(i)] = RoleInput;
        name[static_cast<size_t>(i)].clear();
    }
    auto setNames = [this](std::initializer_list<const char*> names) {
        size_t i = 0;
        for (const char* n : names) name[i++] = n;
    };
    // Pelta's CN8 falls within CN1-CN8, so hasOutput is set. The other profiles' outputs are CN9
    // and CN10, which recomputeOutputServo never counts, so hasOutput stays false for them.
    if (profile == ProfilePelta) {
        setNames({"RA0", "RA1", "RA2", "RA3", "RA5", "RB2", "RB3", "RB1:RED", "RB4", "RB0:GRN"});
        role[7] = RoleOutput;
        role[9] = RoleOutput;
        hasOutput = true;
    } else if (profile == ProfileKS5X) {
        setNames({"Ball", "Line", "L-Touch", "R-Touch", "C-Touch"});
        name[8] = "RED3";
        name[9] = "RED2";
        role[8] = RoleOutput;
        role[9] = RoleOutput;
    } else {
        setNames({"Ball", "Line", "L-Touch", "R-Touch"});
        name[8] = "RED3";
        name[9] = "RED2";
        role[8] = RoleOutput;
        role[9] = RoleOutput;
        useLcd = true;
    }
}

void IoConfig::recomputeOutputServo() {
    hasOutput = hasServo = false;
    for (int i = 0; i < (boardArm ? 20 : 8); ++i) {
        if (boardArm && (i == 8 || i == 9)) continue;
        if (role[static_cast<size_t>(i)] == RoleOutput) hasOutput = true;
        if (role[static_cast<size_t>(i)] == RoleServo) hasServo = true;
    }
}

}  // namespace flowtile::model
