#include "core/simulation/world.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>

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

// How much of a spot of radius `spot` around a point `d` mm from a tape's
// middle line the tape covers (0 .. 1).
double tapeCover(const Tape& t, double d, double spot) {
    const double half = t.width / 2;
    if (spot > 0) {
        const double cover = std::clamp((half + spot - d) / (2 * spot), 0.0, 1.0);
        // A tape narrower than the spot never covers all of it.
        return std::min(cover, t.width / (2 * spot));
    }
    return d <= half ? 1.0 : 0.0;
}

double imageShade(const FloorImage& img, const Field& f, Vec p) {
    const int col = std::clamp(static_cast<int>(p.x / f.width * img.width), 0, img.width - 1);
    const int row =
        std::clamp(static_cast<int>((f.height - p.y) / f.height * img.height), 0, img.height - 1);
    const int g = img.grey[static_cast<size_t>(row) * static_cast<size_t>(img.width) +
                           static_cast<size_t>(col)];
    return 0.1 + 0.8 * g / 255.0;
}

// Solid i of a world: its blocks first, then its cylinders.
double solidDistance(const World& w, size_t i, Vec p) {
    if (i < w.blocks.size()) return blockDistance(w.blocks[i], p);
    const Cylinder& c = w.cylinders[i - w.blocks.size()];
    return std::hypot(p.x - c.center.x, p.y - c.center.y) - c.radius;
}

std::optional<double> solidHit(const World& w, size_t i, Vec p, Vec d) {
    if (i < w.blocks.size()) return rayBlock(w.blocks[i], p, d);
    return rayCylinder(w.cylinders[i - w.blocks.size()], p, d);
}

void takeHit(std::optional<double>& best, std::optional<double> t, double range) {
    if (t && *t <= range && (!best || *t < *best)) best = t;
}

// An axis-aligned box around something, in field coordinates.
struct Box {
    double x0, y0, x1, y1;
};

Box blockBox(const Block& b) {
    const double a = rad(b.angleDeg);
    const double c = std::abs(std::cos(a)), s = std::abs(std::sin(a));
    const double hx = c * b.length / 2 + s * b.depth / 2;
    const double hy = s * b.length / 2 + c * b.depth / 2;
    return {b.center.x - hx, b.center.y - hy, b.center.x + hx, b.center.y + hy};
}

// Grows a box by `by` and by a little more, so that rounding in the queries'
// own arithmetic can never put what a box holds outside it.
Box grown(Box b, double by) {
    const double scale =
        1 + std::max({std::abs(b.x0), std::abs(b.y0), std::abs(b.x1), std::abs(b.y1), by});
    const double m = by + 1e-9 * scale;
    return {b.x0 - m, b.y0 - m, b.x1 + m, b.y1 + m};
}

// A uniform grid of cells over a set of boxes: each item is listed in every
// cell its box touches, or, when its box would touch very many cells, among
// the few items every query looks at anyway. The cell size follows the
// items: about one item per cell, and no smaller than the typical item, so
// that most items sit in one to four cells.
class Grid {
public:
    Grid() = default;

    explicit Grid(const std::vector<Box>& boxes) {
        if (boxes.empty()) return;
        x0_ = y0_ = kFar;
        double x1 = -kFar, y1 = -kFar;
        std::vector<double> extents;
        extents.reserve(boxes.size());
        for (const Box& b : boxes) {
            x0_ = std::min(x0_, b.x0);
            y0_ = std::min(y0_, b.y0);
            x1 = std::max(x1, b.x1);
            y1 = std::max(y1, b.y1);
            extents.push_back(std::max(b.x1 - b.x0, b.y1 - b.y0));
        }
        const auto middle = extents.begin() + static_cast<std::ptrdiff_t>(extents.size() / 2);
        std::nth_element(extents.begin(), middle, extents.end());
        const double width = std::max(x1 - x0_, 1e-6), height = std::max(y1 - y0_, 1e-6);
        const double n = static_cast<double>(boxes.size());
        // No more cells than items, and never more than kMaxSide a side.
        cell_ = std::max(
            {std::sqrt(width * height / n), *middle, width / kMaxSide, height / kMaxSide, 1e-6});
        nx_ = std::clamp(static_cast<int>(std::ceil(width / cell_)), 1, kMaxSide);
        ny_ = std::clamp(static_cast<int>(std::ceil(height / cell_)), 1, kMaxSide);
        // The cells cover every box, whatever the rounding above.
        cell_ = std::max({cell_, width / nx_, height / ny_}) * (1 + 1e-9);

        // Two passes: count each cell's items, then fill the cells in place.
        std::vector<std::uint32_t> count(static_cast<size_t>(nx_) * static_cast<size_t>(ny_) + 1,
                                         0);
        auto cover = [&](const Box& b, auto&& each) {
            const int i0 = cellX(b.x0), i1 = cellX(b.x1), j0 = cellY(b.y0), j1 = cellY(b.y1);
            if (static_cast<long>(i1 - i0 + 1) * (j1 - j0 + 1) > kMaxCellsPerItem) return false;
            for (int j = j0; j <= j1; ++j)
                for (int i = i0; i <= i1; ++i) each(cellAt(i, j));
            return true;
        };
        for (const Box& b : boxes) cover(b, [&](size_t c) { ++count[c + 1]; });
        for (size_t c = 1; c < count.size(); ++c) count[c] += count[c - 1];
        start_ = count;
        items_.resize(count.back());
        for (size_t k = 0; k < boxes.size(); ++k) {
            const auto id = static_cast<std::uint32_t>(k);
            if (!cover(boxes[k], [&](size_t c) { items_[count[c]++] = id; })) large_.push_back(id);
        }
    }

    const std::vector<std::uint32_t>& large() const { return large_; }

    // Every item listed in a cell that the box touches (an item may come
    // more than once).
    template <class F>
    void inBox(const Box& b, F&& f) const {
        if (start_.empty() || b.x1 < x0_ || b.y1 < y0_ || b.x0 > x0_ + nx_ * cell_ ||
            b.y0 > y0_ + ny_ * cell_)
            return;
        const int i0 = cellX(b.x0), i1 = cellX(b.x1), j0 = cellY(b.y0), j1 = cellY(b.y1);
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) inCell(i, j, f);
    }

    // The nearest item to p by `distance` (at most `best` to begin with):
    // the cells are searched in square rings around p's cell until no item
    // in a cell further out can be nearer than the nearest found.
    template <class F>
    double nearest(Vec p, double best, F&& distance) const {
        if (start_.empty()) return best;
        const int cx = cellX(p.x), cy = cellY(p.y);
        auto look = [&](std::uint32_t id) { best = std::min(best, distance(id)); };
        for (int k = 0;; ++k) {
            for (int j = cy - k; j <= cy + k; ++j) {
                if (j < 0 || j >= ny_) continue;
                if (j == cy - k || j == cy + k) {
                    for (int i = std::max(cx - k, 0); i <= std::min(cx + k, nx_ - 1); ++i)
                        inCell(i, j, look);
                } else {
                    if (cx - k >= 0) inCell(cx - k, j, look);
                    if (k > 0 && cx + k < nx_) inCell(cx + k, j, look);
                }
            }
            // What lies in no cell searched yet is beyond a side of the
            // square that still has cells behind it.
            double bound = kFar;
            bool open = false;
            if (cx - k > 0) {
                open = true;
                bound = std::min(bound, p.x - (x0_ + (cx - k) * cell_));
            }
            if (cx + k < nx_ - 1) {
                open = true;
                bound = std::min(bound, x0_ + (cx + k + 1) * cell_ - p.x);
            }
            if (cy - k > 0) {
                open = true;
                bound = std::min(bound, p.y - (y0_ + (cy - k) * cell_));
            }
            if (cy + k < ny_ - 1) {
                open = true;
                bound = std::min(bound, y0_ + (cy + k + 1) * cell_ - p.y);
            }
            if (!open || best <= bound) return best;
        }
    }

    // The cells a ray from p (unit direction d) crosses up to `range`, in
    // order; `visit(cell items, t where the ray leaves the cell)` returns
    // false to stop.
    template <class F>
    void alongRay(Vec p, Vec d, double range, F&& visit) const {
        if (start_.empty()) return;
        // The part of the ray inside the grid.
        double t0 = 0, t1 = range;
        const double lo[2] = {x0_, y0_}, hi[2] = {x0_ + nx_ * cell_, y0_ + ny_ * cell_};
        const double o[2] = {p.x, p.y}, dir[2] = {d.x, d.y};
        for (int a = 0; a < 2; ++a) {
            if (dir[a] == 0) {
                if (o[a] < lo[a] || o[a] > hi[a]) return;
                continue;
            }
            double ta = (lo[a] - o[a]) / dir[a], tb = (hi[a] - o[a]) / dir[a];
            if (ta > tb) std::swap(ta, tb);
            t0 = std::max(t0, ta);
            t1 = std::min(t1, tb);
        }
        if (!(t0 <= t1)) return;
        int i = cellX(p.x + d.x * t0), j = cellY(p.y + d.y * t0);
        const int stepX = d.x > 0 ? 1 : -1, stepY = d.y > 0 ? 1 : -1;
        auto firstCrossing = [&](double origin, double dir1, double lo1, int cell) {
            if (dir1 == 0) return kFar;
            const double edge = lo1 + (dir1 > 0 ? cell + 1 : cell) * cell_;
            return (edge - origin) / dir1;
        };
        double tx = firstCrossing(p.x, d.x, x0_, i), ty = firstCrossing(p.y, d.y, y0_, j);
        const double dtx = d.x != 0 ? cell_ / std::abs(d.x) : kFar;
        const double dty = d.y != 0 ? cell_ / std::abs(d.y) : kFar;
        for (;;) {
            const double leave = std::min(tx, ty);
            const auto from = start_[cellAt(i, j)], to = start_[cellAt(i, j) + 1];
            if (!visit(std::span<const std::uint32_t>(items_.data() + from, to - from), leave) ||
                leave > t1)
                return;
            if (tx < ty) {
                i += stepX;
                tx += dtx;
            } else {
                j += stepY;
                ty += dty;
            }
            if (i < 0 || i >= nx_ || j < 0 || j >= ny_) return;
        }
    }

private:
    static constexpr int kMaxSide = 2048;
    static constexpr long kMaxCellsPerItem = 256;

    // The cell column of x (clamped to the grid).
    int cellX(double x) const { return cellOf((x - x0_) / cell_, nx_); }
    int cellY(double y) const { return cellOf((y - y0_) / cell_, ny_); }
    static int cellOf(double c, int n) {
        if (!(c >= 0)) return 0;  // also NaN
        return c >= n ? n - 1 : static_cast<int>(c);
    }
    size_t cellAt(int i, int j) const {
        return static_cast<size_t>(j) * static_cast<size_t>(nx_) + static_cast<size_t>(i);
    }
    template <class F>
    void inCell(int i, int j, F&& f) const {
        const size_t c = cellAt(i, j);
        for (std::uint32_t k = start_[c]; k < start_[c + 1]; ++k) f(items_[k]);
    }

    double x0_ = 0, y0_ = 0, cell_ = 1;
    int nx_ = 0, ny_ = 0;
    std::vector<std::uint32_t> start_;  // cell c's items are items_[start_[c] .. start_[c + 1])
    std::vector<std::uint32_t> items_;
    std::vector<std::uint32_t> large_;
};

}  // namespace

// The queries' grids. Kept beside the world rather than rebuilt on demand:
// the world is complete before a run and never changes during it, so one
// build up front (indexWorld, when the simulator starts) serves every step,
// the queries stay plain functions of a const world that any thread may
// call, and the robot and sensor code keeps taking just the world. Each
// indexed query gives exactly what the look at everything gives: it looks
// at a subset that provably holds the answer, with the same arithmetic.
class WorldIndex {
public:
    explicit WorldIndex(const World& w)
        : blocks_(w.blocks.size()), cylinders_(w.cylinders.size()), tapes_(w.tapes.size()) {
        std::vector<Box> boxes;
        boxes.reserve(w.blocks.size() + w.cylinders.size());
        for (const Block& b : w.blocks) boxes.push_back(grown(blockBox(b), 0));
        for (const Cylinder& c : w.cylinders)
            boxes.push_back(grown({c.center.x - c.radius, c.center.y - c.radius,
                                   c.center.x + c.radius, c.center.y + c.radius},
                                  0));
        solids_ = Grid(boxes);

        // Tape segments, in the tapes' order, each grown by its tape's half width.
        boxes.clear();
        for (size_t t = 0; t < w.tapes.size(); ++t) {
            const Tape& tape = w.tapes[t];
            const auto& pts = tape.points;
            auto add = [&](Vec a, Vec b) {
                segments_.push_back({a, b, static_cast<std::uint32_t>(t)});
                boxes.push_back(grown({std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                                       std::max(a.y, b.y)},
                                      tape.width / 2));
            };
            if (pts.size() == 1) add(pts[0], pts[0]);  // the distance to the point itself
            for (size_t i = 0; i + 1 < pts.size(); ++i) add(pts[i], pts[i + 1]);
            if (tape.closed && pts.size() > 1) add(pts.back(), pts.front());
        }
        tapeSegments_ = Grid(boxes);
    }

    bool matches(const World& w) const {
        return w.blocks.size() == blocks_ && w.cylinders.size() == cylinders_ &&
               w.tapes.size() == tapes_;
    }

    double clearance(const World& w, Vec p, double best) const {
        for (std::uint32_t id : solids_.large()) best = std::min(best, solidDistance(w, id, p));
        return solids_.nearest(p, best, [&](std::uint32_t id) { return solidDistance(w, id, p); });
    }

    std::optional<double> castRay(const World& w, Vec from, Vec d, double range,
                                  std::optional<double> best) const {
        for (std::uint32_t id : solids_.large()) takeHit(best, solidHit(w, id, from, d), range);
        solids_.alongRay(from, d, range, [&](std::span<const std::uint32_t> ids, double leave) {
            for (std::uint32_t id : ids) takeHit(best, solidHit(w, id, from, d), range);
            // A hit in a later cell is further along than where this cell ends.
            return !best || *best > leave;
        });
        return best;
    }

    // The floor's shade darkened by the tapes near p, in the tapes' order.
    double tapeShade(const World& w, Vec p, double spot, double shade) const {
        const double r = std::max(spot, 0.0);
        std::vector<std::uint32_t> near = tapeSegments_.large();
        tapeSegments_.inBox({p.x - r, p.y - r, p.x + r, p.y + r},
                            [&](std::uint32_t id) { near.push_back(id); });
        std::sort(near.begin(), near.end());
        near.erase(std::unique(near.begin(), near.end()), near.end());
        // A tape none of whose segments is near covers nothing of the spot.
        for (size_t k = 0; k < near.size();) {
            const std::uint32_t tape = segments_[near[k]].tape;
            double d = kFar;
            for (; k < near.size() && segments_[near[k]].tape == tape; ++k)
                d = std::min(d, segmentDistance(p, segments_[near[k]].a, segments_[near[k]].b));
            const Tape& t = w.tapes[tape];
            shade += tapeCover(t, d, spot) * (t.shade - shade);
        }
        return shade;
    }

private:
    struct Segment {
        Vec a, b;
        std::uint32_t tape;
    };

    size_t blocks_, cylinders_, tapes_;  // what the index was built for
    Grid solids_;
    Grid tapeSegments_;
    std::vector<Segment> segments_;
};

namespace {

const WorldIndex* usableIndex(const World& w) {
    return w.index && w.index->matches(w) ? w.index.get() : nullptr;
}

}  // namespace

World defaultWorld() {
    World w;
    w.name = "empty field";
    return w;
}

void indexWorld(World& world) { world.index = std::make_shared<const WorldIndex>(world); }

double clearance(const World& world, Vec p) {
    double best = kFar;
    if (world.field.fence)
        for (const Block& b : fence(world.field)) best = std::min(best, blockDistance(b, p));
    if (const WorldIndex* index = usableIndex(world)) return index->clearance(world, p, best);
    for (size_t i = 0; i < world.blocks.size() + world.cylinders.size(); ++i)
        best = std::min(best, solidDistance(world, i, p));
    return best;
}

std::optional<double> castRay(const World& world, Vec from, double angleDeg, double range) {
    const Vec d{std::cos(rad(angleDeg)), std::sin(rad(angleDeg))};
    std::optional<double> best;
    if (world.field.fence)
        for (const Block& b : fence(world.field)) takeHit(best, rayBlock(b, from, d), range);
    if (const WorldIndex* index = usableIndex(world))
        return index->castRay(world, from, d, range, best);
    for (size_t i = 0; i < world.blocks.size() + world.cylinders.size(); ++i)
        takeHit(best, solidHit(world, i, from, d), range);
    return best;
}

double floorShade(const World& world, Vec p, double spot) {
    const Field& f = world.field;
    if (p.x < 0 || p.y < 0 || p.x > f.width || p.y > f.height) return 0;
    double shade = f.image ? imageShade(*f.image, f, p) : f.shade;
    if (const WorldIndex* index = usableIndex(world))
        return index->tapeShade(world, p, spot, shade);
    for (const Tape& t : world.tapes)
        shade += tapeCover(t, tapeDistance(t, p), spot) * (t.shade - shade);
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
