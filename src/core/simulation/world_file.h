// World files (.ftw): JSON describing the field, what lies on it and the
// robot with its sensors (docs/simulation.md). A bad file gives a failure
// naming the key at fault, as "robot.sensors[2].kind: ...", and its line.
#pragma once

#include <string>

#include "core/simulation/world.h"
#include "core/support/status.h"

namespace flowtile::simulation {

inline constexpr std::size_t kMaxWorldFileBytes = 16u << 20;
// The fastest wheel a world file may give (mm/s per percent of power) and
// the smallest body (radius, mm).
inline constexpr double kMaxSpeedPerPercent = 1000;
inline constexpr double kMinRobotRadius = 1;

// A world from the text of a world file. `folder` (ending in '/') is where
// a floor image named in the file is looked for.
support::Expected<World> parseWorld(const std::string& text, const std::string& folder);

// The world file at `path`; the failure's file is the path.
support::Expected<World> readWorldFile(const std::string& path);

// A grey image from the bytes of a PGM file (P2 or P5).
support::Expected<FloorImage> parsePgm(const std::string& bytes);

// The text of a world file that reads back as `world` (walls come back as
// boxes, the same solid; a floor image by the path it was read from).
std::string worldFileText(const World& world);

// The name of a sensor kind in world files ("floor", "ping", ...).
const char* sensorKindName(SensorKind kind);

}  // namespace flowtile::simulation
