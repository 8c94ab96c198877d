#include "core/simulation/robot.h"

#include <algorithm>
#include <cmath>

namespace flowtile::simulation {

namespace {

constexpr double kPi = 3.14159265358979323846;
// The longest short step a body near a solid takes (mm): it may graze a
// corner by at most about its square over 8 radii.
constexpr double kShortStepMm = 1;
constexpr int kMaxSweepSteps = 100000;

double rad(double deg) { return deg * kPi / 180.0; }

double normalizedDeg(double d) {
    d = std::fmod(d, 360.0);
    return d < 0 ? d + 360.0 : d;
}

std::uint64_t splitmix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

int toReading(double fraction, double noise, int fullScale) {
    const double v = std::round((fraction + noise) * fullScale);
    return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(fullScale)));
}

}  // namespace

void Robot::step(const World& world, double dt, int leftPercent, int rightPercent) {
    const double targetL = body_.speedPerPercent * std::clamp(leftPercent, -100, 100);
    const double targetR = body_.speedPerPercent * std::clamp(rightPercent, -100, 100);
    const double tau = body_.motorLagMs / 1000.0;
    const double follow = tau > 0 ? 1.0 - std::exp(-dt / tau) : 1.0;
    wheels_.left += (targetL - wheels_.left) * follow;
    wheels_.right += (targetR - wheels_.right) * follow;

    const double v = (wheels_.left + wheels_.right) / 2;
    const double w = body_.track > 0 ? (wheels_.right - wheels_.left) / body_.track : 0;  // rad/s
    const double th = rad(pose_.headingDeg);
    // The middle after the fraction f of this step's arc.
    auto along = [&](double f) -> Vec {
        if (std::abs(w) < 1e-9)
            return {pose_.x + v * dt * f * std::cos(th), pose_.y + v * dt * f * std::sin(th)};
        const double r = v / w;
        return {pose_.x + r * (std::sin(th + w * dt * f) - std::sin(th)),
                pose_.y - r * (std::cos(th + w * dt * f) - std::cos(th))};
    };

    // The body sweeps the arc rather than jumping to its end, so no speed
    // carries it through a wall however thin. Where nothing solid lies
    // within c of the middle, the body can move c - radius along any path
    // without touching anything. Near a solid it moves in short steps, each
    // shorter than its radius so that none can cross a wall, and each made
    // unless it takes the body deeper in: so it stops at a wall, yet slides
    // along it or backs away.
    const double length = std::abs(v) * dt;  // of the arc
    const double shortStep = std::min(body_.radius / 2, kShortStepMm);
    double done = 0;  // the fraction of the arc moved
    Vec at{pose_.x, pose_.y};
    double c = clearance(world, at);
    blocked_ = false;
    for (int n = 0; length > 0 && done < 1; ++n) {
        if (n == kMaxSweepSteps) {  // a speed far beyond any world file's: stop here
            blocked_ = true;
            break;
        }
        const double free = c - body_.radius;
        if (free >= shortStep) {
            done = std::min(1.0, done + free / length);
            at = along(done);
            c = clearance(world, at);
            continue;
        }
        const double next = std::min(1.0, done + shortStep / length);
        const Vec to = along(next);
        const double then = clearance(world, to);
        if (then < body_.radius && then < c) {
            blocked_ = true;
            if (free > 0) at = along(done + free / length);  // up to the surface
            break;
        }
        done = next;
        at = to;
        c = then;
    }
    pose_.x = at.x;
    pose_.y = at.y;
    // The heading turns whether or not the body could move: a blocked robot
    // still turns on the spot.
    pose_.headingDeg = normalizedDeg(pose_.headingDeg + w * dt * 180.0 / kPi);
}

double noiseAt(std::uint64_t seed, int connector, std::uint64_t ms) {
    const std::uint64_t h =
        splitmix(splitmix(seed ^ 0x51ED2701u) ^ (static_cast<std::uint64_t>(connector) << 48) ^ ms);
    return static_cast<double>(h >> 11) / static_cast<double>(1ull << 53) * 2.0 - 1.0;
}

int defaultUserValue(SensorKind kind, int fullScale) {
    return kind == SensorKind::Potentiometer ? (fullScale + 1) / 2 : 0;
}

int pingDistance(const World& world, const Pose& pose, const SensorMount& s) {
    const Vec at = toField(pose, s.at);
    const double range = s.range > 0 ? s.range : 3000;
    constexpr int kRays = 9;
    std::optional<double> best;
    for (int i = 0; i < kRays; ++i) {
        const double off = s.cone * (2.0 * i / (kRays - 1) - 1.0);
        const auto d = castRay(world, at, pose.headingDeg + s.angleDeg + off, range);
        if (d && (!best || *d < *best)) best = d;
    }
    return best ? static_cast<int>(std::lround(*best)) : 0;
}

int readSensor(const World& world, const Pose& pose, const SensorMount& s, int fullScale,
               std::uint64_t ms) {
    const double noise = s.noise * noiseAt(world.seed, s.connector, ms);
    const Vec at = toField(pose, s.at);
    switch (s.kind) {
        case SensorKind::Floor:
            return toReading(floorShade(world, at, s.spot), noise, fullScale);
        case SensorKind::Distance: {
            const double range = s.range > 0 ? s.range : 800;
            const auto d = castRay(world, at, pose.headingDeg + s.angleDeg, range);
            // Nothing within its range: no light comes back, and no noise rides on it.
            if (!d) return 0;
            return toReading(std::min(0.9, 40.0 / std::max(*d, 1.0)), noise, fullScale);
        }
        case SensorKind::Ping:
            return 0;
        case SensorKind::Light: {
            double sum = world.ambientLight;
            const double facing = rad(pose.headingDeg + s.angleDeg);
            for (const Light& l : world.lights) {
                const double dx = l.at.x - at.x, dy = l.at.y - at.y;
                const double d = std::max(std::hypot(dx, dy), 10.0);
                double gain = 1;
                if (s.directional)
                    gain = std::max(0.0, (dx * std::cos(facing) + dy * std::sin(facing)) / d);
                sum += l.intensity * (100.0 / d) * (100.0 / d) * gain;
            }
            return toReading(std::min(sum, 1.0), noise, fullScale);
        }
        case SensorKind::Touch: {
            const bool pressed = clearance(world, at) <= s.reach;
            return std::clamp(pressed ? s.pressed : s.released.value_or(fullScale), 0, fullScale);
        }
        case SensorKind::Direction:
            return toReading(compassDeg(world, pose) / 360.0, 0, fullScale);
        case SensorKind::Switch:
        case SensorKind::Potentiometer:
            return std::clamp(s.value >= 0 ? s.value : defaultUserValue(s.kind, fullScale), 0,
                              fullScale);
    }
    return 0;
}

}  // namespace flowtile::simulation
