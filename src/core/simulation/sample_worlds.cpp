/*
 * Maps a sample program to the world file it ships with, and picks the world to open for a
 * simulated program. sampleWorldOf strips any folder from the path and compares the bare file name
 * to each entry of kSamples, ignoring letter case. worldToOpen prefers a remembered choice;
 * otherwise it joins the samples folder and the sample's world.
 */
#include "core/simulation/sample_worlds.h"

#include <algorithm>
#include <cctype>

namespace flowtile::simulation {

namespace {

struct SampleWorld {
    std::string_view program;
    std::string_view world;
};

// Program file names with the world file each one is matched to; any name not listed has no sample
// world.
constexpr SampleWorld kSamples[] = {
    {"Arena.Fwt", "arena.ftw"}, {"LightSeeker.Fwt", "light.ftw"}, {"LineRing.Fwt", "line-ring.ftw"},
    {"Maze.Fwt", "maze.ftw"},   {"Sumo.Fwt", "sumo.ftw"},
};

bool sameLetters(std::string_view a, std::string_view b) {
    // Case-blind equality: lengths must match first, then each byte is lowered through unsigned
    // char so bytes above 127 are not passed to tolower as negative values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::string_view sampleWorldOf(std::string_view programFile) {
    // Both '/' and '\\' count as separators, so "dir\\Maze.Fwt" and "dir/Maze.Fwt" both reduce to
    // "Maze.Fwt".
    const size_t slash = programFile.find_last_of("/\\");
    const std::string_view name =
        slash == std::string_view::npos ? programFile : programFile.substr(slash + 1);
    for (const SampleWorld& s : kSamples)
        if (sameLetters(name, s.program)) return s.world;
    return {};
}

std::string worldToOpen(const std::string& programPath,
                        const std::optional<std::string>& remembered,
                        const std::string& samplesFolder) {
    // An engaged but empty remembered value is returned as is and stops the sample lookup.
    if (remembered) return *remembered;
    const std::string_view world = sampleWorldOf(programPath);
    if (world.empty() || samplesFolder.empty()) return {};
    std::string path = samplesFolder;
    // Adds a separator only when the folder lacks one, so "s" and "s/" both give "s/maze.ftw"; the
    // empty check above keeps back() from running on an empty string.
    if (path.back() != '/') path += '/';
    return path + std::string(world);
}

}  // namespace flowtile::simulation
