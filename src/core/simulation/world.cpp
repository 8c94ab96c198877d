#include "core/simulation/world.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace flowtile::simulation {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kFar = 1e12;
constexpr double kFenceDepth = 100;

double rad(double deg) { return deg * kPi / 180.0; }

// The fence: four blocks just outside the field's edges.
std::array<Block, 4> fence(const Field& f) {
    const double d = kFenceDepth;
    return {Block{{f.width / 2, -d / 2}, f.width + 2 * d, d, 0},
            Block{{f.width / 2, f.height + d / 2}, f.width + 2 * d, d, 0},
            Block{{-d / 2, f.height / 2}, d, f.height, 0},
            Block{{f.width + d / 2, f.height / 2}, d, f.height, 0}};
}

// p in the block's own frame (x along its length).
Vec local(const Block& b, Vec p) {
    const double a = rad(b.angleDeg);
    const double dx = p.x - b.center.x;
    const double dy = p.y - b.center.y;
    return {dx * std::cos(a) + dy * std::sin(a), -dx * std::sin(a) + dy * std::cos(a)};
}

double blockDistance(const Block& b, Vec p) {
    const Vec q = local(b, p);
    const double ox = std::abs(q.x) - b.length / 2;
    const double oy = std::abs(q.y) - b.depth / 2;
    const double outside = std::hypot(std::max(ox, 0.0), std::max(oy, 0.0));
    return outside + std::min(std::max(ox, oy), 0.0);
}

// Entry distance of a ray (from p, unit direction d) into a block, if any.
std::optional<double> rayBlock(const Block& b, Vec p, Vec d) {
    const Vec o = local(b, p);
    const double a = rad(b.angleDeg);
    const Vec ld{d.x * std::cos(a) + d.y * std::sin(a), -d.x * std::sin(a) + d.y * std::cos(a)};
    double tMin = -kFar, tMax = kFar;
    const double half[2] = {b.length / 2, b.depth / 2};
    const double org[2] = {o.x, o.y};
    const double dir[2] = {ld.x, ld.y};
    for (int i = 0; i < 2; ++i) {
        if (std::abs(dir[i]) < 1e-12) {
            if (std::abs(org[i]) > half[i]) return std::nullopt;
            continue;
        }
        double t1 = (-half[i] - org[i]) / dir[i];
        double t2 = (half[i] - org[i]) / dir[i];
        if (t1 > t2) std::swap(t1, t2);
        tMin = std::max(tMin, t1);
        tMax = std::min(tMax, t2);
        if (tMin > tMax) return std::nullopt;
    }
    if (tMax < 0) return std::nullopt;
    return std::max(tMin, 0.0);
}

std::optional<double> rayCylinder(const Cylinder& c, Vec p, Vec d) {
    const double ox = p.x - c.center.x;
    const double oy = p.y - c.center.y;
    const double b = ox * d.x + oy * d.y;
    const double cc = ox * ox + oy * oy - c.radius * c.radius;
    if (cc <= 0) return 0.0;  // inside
    const double disc = b * b - cc;
    if (disc < 0) return std::nullopt;
    const double t = -b - std::sqrt(disc);
    if (t < 0) return std::nullopt;
    return t;
}

double segmentDistance(Vec p, Vec a, Vec b) {
    const double vx = b.x - a.x, vy = b.y - a.y;
    const double len2 = vx * vx + vy * vy;
    double t = len2 > 0 ? ((p.x - a.x) * vx + (p.y - a.y) * vy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * vx), p.y - (a.y + t * vy));
}

double tapeDistance(const Tape& tape, Vec p) {
    const auto& pts = tape.points;
    if (pts.empty()) return kFar;
    if (pts.size() == 1) return std::hypot(p.x - pts[0].x, p.y - pts[0].y);
    double best = kFar;
    for (size_t i = 0; i + 1 < pts.size(); ++i)
        best = std::min(best, segmentDistance(p, pts[i], pts[i + 1]));
    if (tape.closed) best = std::min(best, segmentDistance(p, pts.back(), pts.front()));
    return best;
}

double imageShade(const FloorImage& img, const Field& f, Vec p) {
    const int col = std::clamp(static_cast<int>(p.x / f.width * img.width), 0, img.width - 1);
    const int row =
        std::clamp(static_cast<int>((f.height - p.y) / f.height * img.height), 0, img.height - 1);
    const int g = img.grey[static_cast<size_t>(row) * static_cast<size_t>(img.width) +
                           static_cast<size_t>(col)];
    return 0.1 + 0.8 * g / 255.0;
}

}  // namespace

World defaultWorld() {
    World w;
    w.name = "empty field";
    return w;
}

double clearance(const World& world, Vec p) {
    double best = kFar;
    for (const Block& b : world.blocks) best = std::min(best, blockDistance(b, p));
    for (const Cylinder& c : world.cylinders)
        best = std::min(best, std::hypot(p.x - c.center.x, p.y - c.center.y) - c.radius);
    if (world.field.fence)
        for (const Block& b : fence(world.field)) best = std::min(best, blockDistance(b, p));
    return best;
}

std::optional<double> castRay(const World& world, Vec from, double angleDeg, double range) {
    const Vec d{std::cos(rad(angleDeg)), std::sin(rad(angleDeg))};
    std::optional<double> best;
    auto take = [&](std::optional<double> t) {
        if (t && *t <= range && (!best || *t < *best)) best = t;
    };
    for (const Block& b : world.blocks) take(rayBlock(b, from, d));
    for (const Cylinder& c : world.cylinders) take(rayCylinder(c, from, d));
    if (world.field.fence)
        for (const Block& b : fence(world.field)) take(rayBlock(b, from, d));
    return best;
}

double floorShade(const World& world, Vec p, double spot) {
    const Field& f = world.field;
    if (p.x < 0 || p.y < 0 || p.x > f.width || p.y > f.height) return 0;
    double shade = f.image ? imageShade(*f.image, f, p) : f.shade;
    for (const Tape& t : world.tapes) {
        const double d = tapeDistance(t, p);
        const double half = t.width / 2;
        double cover;
        if (spot > 0) {
            cover = std::clamp((half + spot - d) / (2 * spot), 0.0, 1.0);
            // A tape narrower than the spot never covers all of it.
            cover = std::min(cover, t.width / (2 * spot));
        } else {
            cover = d <= half ? 1.0 : 0.0;
        }
        shade += cover * (t.shade - shade);
    }
    return shade;
}

Vec toField(const Pose& pose, Vec l) {
    const double a = rad(pose.headingDeg);
    return {pose.x + l.x * std::cos(a) - l.y * std::sin(a),
            pose.y + l.x * std::sin(a) + l.y * std::cos(a)};
}

double compassDeg(const World& world, const Pose& pose) {
    double c = std::fmod(world.northDeg - pose.headingDeg, 360.0);
    if (c < 0) c += 360.0;
    return c;
}

}  // namespace flowtile::simulation
