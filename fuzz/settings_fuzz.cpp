// The settings file. Load, save, load, save gives the same bytes the second
// time, and the values read stay in their ranges.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/context/app_context.h"
#include "fuzz_files.h"

using namespace flowtile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string ini = fuzz::writeScratch("flowtile.ini", data, size);
    const std::string folder = fuzz::scratchFolder();
    context::AppSettings s;
    model::IoConfig io;
    context::loadSettings(s, io, model::ProfileVantor, folder, ini);
    if (s.tabSpaces < 0 || s.tabSpaces > 16) std::abort();
    if (!context::saveSettings(s, io, ini)) return 0;
    const std::string first = fuzz::readScratch(ini);
    context::AppSettings s2;
    model::IoConfig io2;
    context::loadSettings(s2, io2, model::ProfileVantor, folder, ini);
    if (!context::saveSettings(s2, io2, ini)) std::abort();
    if (fuzz::readScratch(ini) != first) std::abort();
    return 0;
}
