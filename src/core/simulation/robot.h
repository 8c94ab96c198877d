// The robot: a two-wheel differential drive seen from above, and what its
// sensors read in the world.
#pragma once

#include <cstdint>

#include "core/simulation/world.h"

namespace flowtile::simulation {

// Wheel speeds in mm/s (positive: forward).
struct Wheels {
    double left = 0;
    double right = 0;
};

class Robot {
public:
    explicit Robot(const RobotBody& body) : body_(body), pose_(body.start) {}

    // Moves the robot by one step of `dt` seconds with the motors at the
    // given power (-100 .. 100 percent). Each wheel's speed follows
    // speedPerPercent * power with the motor's first-order lag; the robot
    // then drives along the arc those speeds give, its body swept along the
    // whole arc: where it would go into a wall, box or cylinder (deeper than
    // it already is) it stops at the surface, however fast it goes; the
    // robot still turns, and blocked() says the move was cut short.
    void step(const World& world, double dt, int leftPercent, int rightPercent);

    const Pose& pose() const { return pose_; }
    const Wheels& wheels() const { return wheels_; }
    bool blocked() const { return blocked_; }
    const RobotBody& body() const { return body_; }

private:
    RobotBody body_;
    Pose pose_;
    Wheels wheels_;
    bool blocked_ = false;
};

// What a sensor on a connector reads (0 .. fullScale) with the robot at
// `pose`, at simulated millisecond `ms`: its noise is drawn from the world's
// seed, the connector and the millisecond, so the same run reads the same
// values however often it looks. (A PING connector's analogue reading is 0;
// get_ping reads it through pingDistance.)
int readSensor(const World& world, const Pose& pose, const SensorMount& sensor, int fullScale,
               std::uint64_t ms);

// What get_ping reads (mm) on a PING sensor: the nearest surface within its
// cone and range, 0 when no echo comes back.
int pingDistance(const World& world, const Pose& pose, const SensorMount& sensor);

// The reading a sensor of this kind gives by default (switch: 0,
// potentiometer: half scale).
int defaultUserValue(SensorKind kind, int fullScale);

// Noise in [-1, 1] for (seed, connector, millisecond).
double noiseAt(std::uint64_t seed, int connector, std::uint64_t ms);

}  // namespace flowtile::simulation
