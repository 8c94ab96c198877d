// Any bytes as a world file (and as a PGM floor image): nothing may crash; a
// refused file names a reason; an accepted world holds only finite numbers
// and one sensor per connector, and a robot driving in it for a while reads
// every sensor within the full scale.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "core/simulation/robot.h"
#include "core/simulation/world_file.h"

using namespace flowtile::simulation;

namespace {

void mustBeFinite(double v) {
    if (!std::isfinite(v)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (auto img = parsePgm(bytes)) {
        if (img->width < 1 || img->height < 1 ||
            img->grey.size() !=
                static_cast<std::size_t>(img->width) * static_cast<std::size_t>(img->height))
            std::abort();
    } else if (img.failure().reason.empty()) {
        std::abort();
    }

    auto world = parseWorld(bytes, "/nonexistent/");
    if (!world) {
        if (world.failure().reason.empty() || world.failure().line < 0) std::abort();
        return 0;
    }
    const World& w = *world;
    mustBeFinite(w.field.width);
    mustBeFinite(w.field.height);
    for (const auto& t : w.tapes) {
        if (t.points.size() < 2) std::abort();
        for (const auto& p : t.points) mustBeFinite(p.x + p.y);
    }
    std::set<int> connectors;
    for (const auto& s : w.robot.sensors) {
        if (s.connector < 1 || s.connector > 20 || !connectors.insert(s.connector).second)
            std::abort();
    }
    Robot robot(w.robot);
    for (int ms = 0; ms < 50; ++ms) {
        robot.step(w, 0.001, 100, 60);
        mustBeFinite(robot.pose().x + robot.pose().y + robot.pose().headingDeg);
        for (const auto& s : w.robot.sensors) {
            for (int fullScale : {1023, 4095}) {
                const int v =
                    readSensor(w, robot.pose(), s, fullScale, static_cast<std::uint64_t>(ms));
                if (v < 0 || v > fullScale) std::abort();
            }
            if (pingDistance(w, robot.pose(), s) < 0) std::abort();
        }
    }
    return 0;
}
