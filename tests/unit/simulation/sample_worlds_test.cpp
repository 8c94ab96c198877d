// Which world a simulated program meets: the remembered one, else the world
// of its sample; and every sample in the Simulation folder names a world
// that is there and carries sensors on the connectors the program names.
#include "core/simulation/sample_worlds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "core/simulation/world_file.h"

namespace flowtile::simulation {
namespace {

TEST(SampleWorlds, TheWorldToOpen) {
    struct Case {
        const char* program;
        std::optional<std::string> remembered;
        const char* samples;
        const char* expected;
    };
    const Case cases[] = {
        // Never simulated: the sample's world, by file name, whatever the folder and case.
        {"/data/Simulation/LineRing.Fwt", std::nullopt, "/data/Simulation",
         "/data/Simulation/line-ring.ftw"},
        {"/home/pupil/MAZE.FWT", std::nullopt, "/data/Simulation/", "/data/Simulation/maze.ftw"},
        {"C:\\pupil\\lightseeker.fwt", std::nullopt, "/s", "/s/light.ftw"},
        // A world remembered for it wins, and so does the empty field chosen.
        {"/data/Simulation/LineRing.Fwt", std::string("/home/pupil/mine.ftw"), "/s",
         "/home/pupil/mine.ftw"},
        {"/data/Simulation/LineRing.Fwt", std::string(), "/s", ""},
        // Not a sample, or not saved yet: the empty field.
        {"/home/pupil/Robot.Fwt", std::nullopt, "/s", ""},
        {"/home/pupil/LineRing.Fwt.bak", std::nullopt, "/s", ""},
        {"", std::nullopt, "/s", ""},
        // No samples folder: nothing to open.
        {"/x/Sumo.Fwt", std::nullopt, "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(worldToOpen(c.program, c.remembered, c.samples), c.expected) << c.program;
}

// The "CNnn:name" lines of a program file: the connectors it names.
std::set<int> namedConnectors(const std::filesystem::path& program) {
    std::ifstream in(program, std::ios::binary);
    std::set<int> named;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > 5 && line.compare(0, 2, "CN") == 0 && line[4] == ':')
            named.insert(std::stoi(line.substr(2, 2)));
    }
    return named;
}

TEST(SampleWorlds, EverySampleProgramHasItsWorldAndNamesItsSensors) {
    const std::filesystem::path folder =
        std::filesystem::path(FLOWTILE_SOURCE_DIR) / "data/Simulation";
    int programs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".Fwt") continue;
        ++programs;
        const std::string name = entry.path().filename().string();
        const std::string world = worldToOpen(entry.path().string(), std::nullopt, folder.string());
        ASSERT_FALSE(world.empty()) << name << " names no world";
        const auto read = readWorldFile(world);
        ASSERT_TRUE(read.ok()) << name << ": " << (read ? "" : read.failure().text());
        const std::set<int> named = namedConnectors(entry.path());
        for (const auto& sensor : read->robot.sensors)
            EXPECT_TRUE(named.count(sensor.connector))
                << name << " names no CN" << sensor.connector << " of " << world;
    }
    EXPECT_GT(programs, 0) << "no sample programs in " << folder;
}

}  // namespace
}  // namespace flowtile::simulation
