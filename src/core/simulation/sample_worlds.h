// The sample programs of the Simulation folder and the worlds they were
// written for, and which world a program meets when it is simulated: the one
// last used for it, or, the first time, the world of its sample.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace flowtile::simulation {

// The world file (a name in the samples folder) the sample program
// `programFile` drives in, found by the program's file name whatever its
// folder and letter case ("LineRing.Fwt" -> "line-ring.ftw"); "" for any
// other program. A copy a pupil saved under the sample's name keeps it.
std::string_view sampleWorldOf(std::string_view programFile);

// The world file to open when the program at `programPath` is simulated:
// `remembered` (the [SIMWORLD] entry for it) when there is one, even ""
// (the user chose the empty field); with none, its sample world in
// `samplesFolder`. "" means the empty field.
std::string worldToOpen(const std::string& programPath,
                        const std::optional<std::string>& remembered,
                        const std::string& samplesFolder);

}  // namespace flowtile::simulation
