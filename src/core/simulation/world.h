// The simulated world seen from above: a field (millimetres, x to the right,
// y up, angles in degrees counter-clockwise from +x), its floor, tapes,
// walls, boxes, cylinders and lights, and the robot that starts in it.
// Plain values and pure queries; the world never changes during a run.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace flowtile::simulation {

struct Vec {
    double x = 0;
    double y = 0;
};

struct Pose {
    double x = 0;
    double y = 0;
    double headingDeg = 0;  // 0 = +x, counter-clockwise
};

// A grey image stretched over the whole field; row 0 is the top (y = height).
struct FloorImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> grey;  // width * height, 0 black .. 255 white
    std::string file;                // where it was read from (a world file's "image")
};

struct Field {
    double width = 1800;
    double height = 1800;
    double shade = 0.9;  // reflectance of the bare floor, 0 .. 1
    bool fence = true;   // walls along the field's edges
    std::optional<FloorImage> image;
};

// A strip of tape along a polyline; with `closed` the last point joins the first.
struct Tape {
    std::vector<Vec> points;
    double width = 19;
    double shade = 0.1;
    bool closed = false;
};

// A solid rectangle: a box, or a wall (a thick segment).
struct Block {
    Vec center;
    double length = 0;  // along angleDeg
    double depth = 0;   // across it
    double angleDeg = 0;
};

struct Cylinder {
    Vec center;
    double radius = 0;
};

struct Light {
    Vec at;
    double intensity = 1;  // fraction of full scale read 100 mm away, facing it
};

enum class SensorKind { Floor, Distance, Ping, Light, Touch, Direction, Switch, Potentiometer };

// A sensor on a connector, mounted at `at` in the robot's frame (x forward,
// y to the left, millimetres from the middle between the wheels), looking
// `angleDeg` from straight ahead.
struct SensorMount {
    int connector = 1;  // 1-based
    SensorKind kind = SensorKind::Floor;
    Vec at;
    double angleDeg = 0;
    double range = 0;         // distance 800, PING 3000 (mm)
    double spot = 4;          // floor: radius of the spot seen (mm)
    double cone = 15;         // PING: half angle of the cone (deg)
    double reach = 3;         // touch: gap at which it closes (mm)
    double noise = 0.01;      // fraction of full scale, either way
    bool directional = true;  // light: only what is in front
    int pressed = 0;          // touch: reading when pressed (released: full scale)
    std::optional<int> released;
    int value = -1;  // switch, potentiometer: the reading (-1: by kind)
};

struct RobotBody {
    Pose start{900, 900, 90};
    double track = 100;          // between the wheels (mm)
    double radius = 75;          // body, for collisions (mm)
    double speedPerPercent = 3;  // wheel speed per percent of motor power (mm/s)
    double motorLagMs = 30;      // first-order lag of a wheel's speed
    std::vector<SensorMount> sensors;
};

// A uniform grid over a world's solids and tape segments (world.cpp), so
// that a query looks only at what lies near it.
class WorldIndex;

struct World {
    std::string name;
    Field field;
    std::vector<Tape> tapes;
    std::vector<Block> blocks;  // walls and boxes
    std::vector<Cylinder> cylinders;
    std::vector<Light> lights;
    double ambientLight = 0.02;  // fraction of full scale every light sensor reads
    double northDeg = 90;        // where the compass reads 0
    RobotBody robot;
    std::uint64_t seed = 1;
    // Built by indexWorld once the world is complete; copies share it, as the
    // world never changes during a run. Without it (or when the world has
    // had solids or tapes added or removed since) the queries below look at
    // everything, with the same results.
    std::shared_ptr<const WorldIndex> index;
};

// The world the simulator uses without a world file: an empty fenced field
// with the robot in its middle facing +y.
World defaultWorld();

// Indexes the world's walls, boxes, cylinders and tapes for clearance,
// castRay and floorShade. A world edited afterwards must be indexed again
// (or its index reset): the index notices only a change in how many blocks,
// cylinders or tapes there are.
void indexWorld(World& world);

// Distance (mm) from p to the nearest solid surface (walls, boxes, cylinders,
// the fence); negative inside one. Very large when there is nothing.
double clearance(const World& world, Vec p);

// Distance along a ray from `from` at `angleDeg` to the first solid surface,
// or nothing within `range`.
std::optional<double> castRay(const World& world, Vec from, double angleDeg, double range);

// Reflectance (0 .. 1) the floor shows in a spot of `spot` mm radius around
// p: the floor (or its image), darkened by tapes in the part of the spot they
// cover. Outside the field, 0.
double floorShade(const World& world, Vec p, double spot);

// A point given in the robot's frame, in the field.
Vec toField(const Pose& pose, Vec local);

// Compass heading (0 .. 360, clockwise from north) of a pose.
double compassDeg(const World& world, const Pose& pose);

}  // namespace flowtile::simulation
