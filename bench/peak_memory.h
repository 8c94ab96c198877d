// The process's peak resident memory (VmHWM of /proc/self/status), in MiB.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

inline double peakResidentMiB() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    long kib = 0;
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, "VmHWM:", 6) == 0) {
            kib = std::strtol(line + 6, nullptr, 10);
            break;
        }
    }
    std::fclose(f);
    return static_cast<double>(kib) / 1024.0;
}
