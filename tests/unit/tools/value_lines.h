// Value lines as the board sends them, for the graph's tests.
#pragma once

#include <cstdio>
#include <string>

namespace flowtile::tools::testing {

// "CN1=vvvv … CNn=vvvv LED=000 GLED2=0 GLED3=0", connector k holding base + k.
inline std::string wiredLine(int connectors, int base) {
    std::string line;
    char field[32];
    for (int k = 1; k <= connectors; ++k) {
        std::snprintf(field, sizeof field, "CN%d=%04d ", k, base + k);
        line += field;
    }
    return line + "LED=000 GLED2=0 GLED3=0";
}

// "AD01=vvvv … ADnn=vvvv ", connector k holding base + k.
inline std::string wirelessLine(int connectors, int base) {
    std::string line;
    char field[32];
    for (int k = 1; k <= connectors; ++k) {
        std::snprintf(field, sizeof field, "AD%02d=%04d ", k, base + k);
        line += field;
    }
    return line;
}

}  // namespace flowtile::tools::testing
