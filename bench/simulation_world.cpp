// The simulated world's cost as a run feels it: one simulated second (1000
// steps of 1 ms) of a robot driving a circle in a large world with many
// walls and tapes, its sensors read every millisecond as a program polling
// them would (a floor sensor, two distance sensors, a PING, a touch sensor).
// The walls are placed at random around a clear disc the robot drives in,
// so every ray and every clearance has thousands of walls within reach. The
// world is indexed first, as the simulator does when a run starts; building
// that index is measured on its own.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "core/simulation/robot.h"
#include "core/simulation/world.h"

namespace {

using namespace flowtile::simulation;

World crowdedWorld(int walls, int tapes) {
    World w;
    w.name = "crowded";
    const double side = 60000;  // 60 m
    w.field = {side, side, 0.9, true, std::nullopt};
    const Vec middle{side / 2, side / 2};
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> coord(0, side);
    std::uniform_real_distribution<double> length(40, 200);
    std::uniform_real_distribution<double> angle(0, 180);
    // Nothing within 800 mm of the middle: the robot's circle (300 mm) stays clear.
    auto clearOfCircle = [&](Vec c, double reach) {
        return std::hypot(c.x - middle.x, c.y - middle.y) > 800 + reach;
    };
    while (static_cast<int>(w.blocks.size()) < walls) {
        const Vec c{coord(rng), coord(rng)};
        const double len = length(rng);
        if (!clearOfCircle(c, len)) continue;
        w.blocks.push_back(Block{c, len, 10, angle(rng)});
    }
    std::uniform_real_distribution<double> step(-150, 150);
    for (int t = 0; t < tapes; ++t) {
        Tape tape;
        tape.width = 19;
        Vec p{coord(rng), coord(rng)};
        for (int k = 0; k < 20; ++k) {
            tape.points.push_back(p);
            p = {p.x + step(rng), p.y + step(rng)};
        }
        w.tapes.push_back(std::move(tape));
    }
    w.robot.start = {middle.x, middle.y - 300, 0};
    w.robot.motorLagMs = 30;
    auto sensor = [](SensorKind kind, Vec at, double angleDeg) {
        SensorMount s;
        s.kind = kind;
        s.at = at;
        s.angleDeg = angleDeg;
        return s;
    };
    w.robot.sensors = {sensor(SensorKind::Floor, {60, 0}, 0),
                       sensor(SensorKind::Distance, {70, 0}, 0),
                       sensor(SensorKind::Distance, {0, -70}, -90),
                       sensor(SensorKind::Ping, {75, 0}, 0), sensor(SensorKind::Touch, {80, 0}, 0)};
    for (size_t i = 0; i < w.robot.sensors.size(); ++i)
        w.robot.sensors[i].connector = static_cast<int>(i) + 1;
    return w;
}

void BM_OneSimulatedSecondAmongWalls(benchmark::State& state) {
    World world = crowdedWorld(static_cast<int>(state.range(0)), 1000);
    indexWorld(world);  // as the simulator does when it starts
    int checksum = 0;
    for (auto _ : state) {
        Robot robot(world.robot);
        for (std::uint64_t ms = 1; ms <= 1000; ++ms) {
            robot.step(world, 0.001, 50, 70);  // a circle of 300 mm radius
            for (const SensorMount& s : world.robot.sensors)
                checksum += s.kind == SensorKind::Ping
                                ? pingDistance(world, robot.pose(), s)
                                : readSensor(world, robot.pose(), s, 4095, ms);
        }
        benchmark::DoNotOptimize(robot.pose());
    }
    benchmark::DoNotOptimize(checksum);
    state.counters["walls"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_OneSimulatedSecondAmongWalls)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// What starting a run adds: building the index of such a world.
void BM_IndexingTheWorld(benchmark::State& state) {
    World world = crowdedWorld(static_cast<int>(state.range(0)), 1000);
    for (auto _ : state) {
        indexWorld(world);
        benchmark::DoNotOptimize(world.index);
    }
}
BENCHMARK(BM_IndexingTheWorld)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
