// The robot seen from above: kinematics of the differential drive, walls,
// and what each kind of sensor reads in a small world.
#include "core/simulation/robot.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/simulation/world_file.h"

namespace flowtile::simulation {
namespace {

constexpr double kPi = 3.14159265358979323846;

World openField(double lagMs) {
    World w;
    w.field = {10000, 10000, 0.9, false, std::nullopt};
    w.robot.start = {5000, 5000, 0};
    w.robot.motorLagMs = lagMs;
    return w;
}

// Drives for `ms` milliseconds in 1 ms steps.
Robot drive(const World& w, int left, int right, int ms) {
    Robot r(w.robot);
    for (int i = 0; i < ms; ++i) r.step(w, 0.001, left, right);
    return r;
}

double headingDiff(double a, double b) {
    double d = std::fmod(a - b, 360.0);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

TEST(Kinematics, StraightSpinAndArcFollowTheWheelSpeeds) {
    struct Case {
        const char* name;
        int left, right, ms;
        Pose expected;  // from (5000, 5000) facing +x, no motor lag
    };
    // 50 % is 150 mm/s; a 100 mm track turns (vr - vl) / 100 rad/s.
    const double arcMs = kPi / 0.6 * 1000;  // half a circle at 0.6 rad/s
    const Case cases[] = {
        {"straight", 50, 50, 1000, {5150, 5000, 0}},
        {"backwards", -100, -100, 500, {4850, 5000, 0}},
        {"spin left", -50, 50, 1000, {5000, 5000, 3 * 180 / kPi}},
        {"spin right", 50, -50, 500, {5000, 5000, -1.5 * 180 / kPi}},
        // 60 and 120 mm/s: 90 mm/s along a circle of 150 mm radius to the left.
        {"arc", 20, 40, static_cast<int>(std::lround(arcMs)), {5000, 5300, 180}},
    };
    const World w = openField(0);
    for (const Case& c : cases) {
        const Robot r = drive(w, c.left, c.right, c.ms);
        EXPECT_NEAR(r.pose().x, c.expected.x, 0.5) << c.name;
        EXPECT_NEAR(r.pose().y, c.expected.y, 0.5) << c.name;
        EXPECT_NEAR(headingDiff(r.pose().headingDeg, c.expected.headingDeg), 0, 0.1) << c.name;
        EXPECT_FALSE(r.blocked()) << c.name;
    }
}

TEST(Kinematics, MotorLagIsFirstOrderAndShortensTheRunByOneTimeConstant) {
    const World w = openField(30);
    // 50 ms after the start a 30 ms lag has reached 1 - e^(-5/3) of full speed.
    EXPECT_NEAR(drive(w, 100, 100, 50).wheels().left, 300 * (1 - std::exp(-50.0 / 30)), 1.0);
    EXPECT_NEAR(drive(w, 100, 100, 300).wheels().right, 300, 0.1);
    // A run of 1 s loses what the lag takes: about speed * lag.
    EXPECT_NEAR(drive(w, 50, 50, 1000).pose().x, 5000 + 150 - 150 * 0.030, 0.5);
}

TEST(Kinematics, WallsStopTheRobotButLetItTurnAway) {
    World w = openField(0);
    w.blocks.push_back(Block{{5500, 5000}, 20, 1000, 0});  // its face at x = 5490
    Robot r(w.robot);
    for (int i = 0; i < 3000; ++i) r.step(w, 0.001, 100, 100);
    EXPECT_TRUE(r.blocked());
    EXPECT_LE(r.pose().x, 5490 - w.robot.radius + 1e-9);
    EXPECT_GT(r.pose().x, 5490 - w.robot.radius - 1);
    Robot spin = r;
    for (int i = 0; i < 500; ++i) spin.step(w, 0.001, -50, 50);  // turns on the spot
    EXPECT_NEAR(spin.pose().headingDeg, 1.5 * 180 / kPi, 0.1);
    EXPECT_EQ(spin.pose().x, r.pose().x);
    Robot back = r;
    for (int i = 0; i < 500; ++i) back.step(w, 0.001, -100, -100);  // backs off
    EXPECT_FALSE(back.blocked());
    EXPECT_NEAR(back.pose().x, r.pose().x - 150, 0.5);

    // The fence holds the robot inside the field.
    World fenced = openField(0);
    fenced.field.fence = true;
    fenced.field.width = 1000;
    fenced.robot.start = {500, 5000, 0};
    const Robot f = drive(fenced, 100, 100, 5000);
    EXPECT_NEAR(f.pose().x, 1000 - fenced.robot.radius, 1);
}

TEST(Kinematics, NoSpeedCarriesTheRobotThroughAThinWall) {
    // The fastest robot a world file allows (1000 mm/s per percent: 100 mm a
    // 1 ms step at full power, no motor lag) against a 10 mm wall whose near
    // face is at x = 5490, 4 m long; bodies down to the smallest radius.
    ASSERT_EQ(kMaxSpeedPerPercent, 1000);
    const double smallest = kMinRobotRadius;
    struct Case {
        const char* name;
        double radius;
        double headingDeg;
        int left, right;
    };
    const Case cases[] = {
        {"head-on, the smallest body", smallest, 0, 100, 100},
        {"head-on, a 5 mm body", 5, 0, 100, 100},
        {"head-on, the usual body", 75, 0, 100, 100},
        {"at 30 degrees", smallest, 30, 100, 100},
        {"at -60 degrees", smallest, -60, 100, 100},
        {"grazing at 85 degrees", smallest, 85, 100, 100},
        {"curving into it", smallest, 20, 100, 80},
        {"backing into it", smallest, 180, -100, -100},
    };
    for (const Case& c : cases) {
        // Every phase of the 100 mm steps against the wall.
        for (double gap = 0.5; gap < 100; gap += 3.7) {
            World w = openField(0);
            w.robot.speedPerPercent = kMaxSpeedPerPercent;
            w.robot.radius = c.radius;
            w.robot.start = {5490 - c.radius - gap, 5000, c.headingDeg};
            w.blocks.push_back(Block{{5495, 5000}, 10, 4000, 0});
            Robot r(w.robot);
            bool blocked = false;
            double nearest = 0;
            for (int ms = 0; ms < 100; ++ms) {
                r.step(w, 0.001, c.left, c.right);
                ASSERT_LE(r.pose().x, 5490 - c.radius + 1e-6)
                    << c.name << ", " << gap << " mm away, after " << ms + 1 << " ms";
                blocked = blocked || r.blocked();
                nearest = std::max(nearest, r.pose().x);
            }
            // It stopped at the wall, not a step short of it (one curving
            // into it turns away again and comes back).
            EXPECT_TRUE(blocked) << c.name << ", " << gap << " mm away";
            EXPECT_GT(nearest, 5490 - c.radius - 1) << c.name << ", " << gap << " mm away";
        }
    }
}

// A small world: the robot at (500, 500) facing +x; a black tape across
// x = 600 (20 mm wide), a wall face at x = 800, a light north of the robot.
World smallWorld() {
    World w;
    w.field = {1000, 1000, 0.9, false, std::nullopt};
    w.tapes.push_back(Tape{{{600, 0}, {600, 1000}}, 20, 0.1, false});
    w.blocks.push_back(Block{{810, 500}, 20, 1000, 0});
    w.lights.push_back(Light{{500, 700}, 0.5});
    w.ambientLight = 0.02;
    w.robot.start = {500, 500, 0};
    return w;
}

SensorMount mount(SensorKind kind, Vec at, double angle = 0) {
    SensorMount s;
    s.kind = kind;
    s.at = at;
    s.angleDeg = angle;
    s.noise = 0;
    return s;
}

TEST(Sensors, EachKindReadsTheWorldAroundIt) {
    const World w = smallWorld();
    const Pose p = w.robot.start;
    struct Case {
        const char* name;
        SensorMount sensor;
        int expected;
        int tolerance;
    };
    SensorMount touchFar = mount(SensorKind::Touch, {80, 0});
    SensorMount touchNear = mount(SensorKind::Touch, {299, 0});
    SensorMount sw = mount(SensorKind::Switch, {});
    sw.value = 4095;
    SensorMount pot = mount(SensorKind::Potentiometer, {});
    const double lightAhead = 0.02;  // the light is to the left
    const double lightLeft = 0.02 + 0.5 * (100.0 / 200) * (100.0 / 200);  // facing it, 200 mm
    const Case cases[] = {
        {"floor bare", mount(SensorKind::Floor, {0, 0}), 3686, 1},                 // 90 %
        {"floor on tape", mount(SensorKind::Floor, {100, 0}), 410, 1},             // 10 %
        {"floor at the tape's edge", mount(SensorKind::Floor, {90, 0}), 2048, 1},  // half covered
        {"distance 200 mm", mount(SensorKind::Distance, {100, 0}), 819, 1},        // 40 / 200
        {"distance nothing", mount(SensorKind::Distance, {0, 0}, 180), 0, 0},
        {"light ahead", mount(SensorKind::Light, {0, 0}),
         static_cast<int>(std::lround(lightAhead * 4095)), 1},
        {"light facing it", mount(SensorKind::Light, {0, 0}, 90),
         static_cast<int>(std::lround(lightLeft * 4095)), 1},
        {"touch free", touchFar, 4095, 0},
        {"touch pressed", touchNear, 0, 0},
        {"direction", mount(SensorKind::Direction, {}), 1024, 1},  // compass 90 (north is +y)
        {"switch", sw, 4095, 0},
        {"potentiometer", pot, 2048, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(readSensor(w, p, c.sensor, 4095, 0), c.expected, c.tolerance) << c.name;
    // Past its range a distance sensor reads 0 at every moment: no noise rides on nothing.
    SensorMount noisy = mount(SensorKind::Distance, {0, 0}, 180);
    noisy.noise = 0.05;
    for (std::uint64_t ms = 0; ms < 200; ++ms)
        EXPECT_EQ(readSensor(w, p, noisy, 4095, ms), 0) << ms;

    // On a PIC board the same floor reads 90 % of 1023.
    EXPECT_EQ(readSensor(w, p, mount(SensorKind::Floor, {0, 0}), 1023, 0), 921);
}

TEST(Sensors, PingSeesTheNearestThingInItsConeOrNothing) {
    World w = smallWorld();
    const Pose p = w.robot.start;
    EXPECT_EQ(pingDistance(w, p, mount(SensorKind::Ping, {50, 0})), 250);
    // A cylinder off the axis but inside the 15 degree cone is nearer.
    w.cylinders.push_back(Cylinder{{700, 540}, 10});
    const int seen = pingDistance(w, p, mount(SensorKind::Ping, {50, 0}));
    EXPECT_LT(seen, 250);
    EXPECT_GT(seen, 130);
    SensorMount narrow = mount(SensorKind::Ping, {50, 0});
    narrow.cone = 2;
    EXPECT_EQ(pingDistance(w, p, narrow), 250);
    EXPECT_EQ(pingDistance(w, p, mount(SensorKind::Ping, {0, 0}, 180)), 0);  // no echo
}

TEST(Sensors, NoiseIsSmallSeededAndTheSameEveryTimeItIsAskedFor) {
    World w = smallWorld();
    SensorMount floor = mount(SensorKind::Floor, {0, 0});
    floor.noise = 0.01;
    std::vector<int> first, again, other;
    for (std::uint64_t ms = 0; ms < 200; ++ms) {
        first.push_back(readSensor(w, w.robot.start, floor, 4095, ms));
        again.push_back(readSensor(w, w.robot.start, floor, 4095, ms));
    }
    w.seed = 2;
    for (std::uint64_t ms = 0; ms < 200; ++ms)
        other.push_back(readSensor(w, w.robot.start, floor, 4095, ms));
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
    int lo = 4095, hi = 0;
    for (int v : first) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_GE(lo, 3686 - 41);
    EXPECT_LE(hi, 3686 + 41);
    EXPECT_GT(hi - lo, 40);  // it does vary
}

}  // namespace
}  // namespace flowtile::simulation
