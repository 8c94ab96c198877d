// One Intel HEX record line (with CR LF) for tests and benchmarks that make
// PIC images.
#pragma once

#include <cstdio>
#include <string>

inline std::string hexRecord(unsigned address, unsigned type, const std::string& data) {
    char head[16];
    unsigned sum = static_cast<unsigned>(data.size()) + (address >> 8) + (address & 0xFF) + type;
    std::snprintf(head, sizeof head, ":%02X%04X%02X", static_cast<unsigned>(data.size()), address,
                  type);
    std::string s = head;
    for (unsigned char b : data) {
        char two[3];
        std::snprintf(two, sizeof two, "%02X", b);
        s += two;
        sum += b;
    }
    char tail[3];
    std::snprintf(tail, sizeof tail, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
    return s + tail + "\r\n";
}
