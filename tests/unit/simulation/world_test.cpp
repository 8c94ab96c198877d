// The world's queries with and without its index: the grid must give
// exactly what looking at every wall, box, cylinder and tape gives, in worlds
// of many shapes (crowded small walls, a few huge boxes reaching across the
// grid, everything on one line, tapes of one point, closed tapes, tapes wider
// than the spot), at points inside solids, on the field, far outside it.
#include "core/simulation/world.h"

#include <gtest/gtest.h>

#include <random>

namespace flowtile::simulation {
namespace {

struct Shape {
    const char* name;
    int blocks, cylinders, tapes;
    double side;       // the field (mm)
    double maxLength;  // of a block, and of a tape's step
    bool flat;         // everything on the line y = side / 2
    double hugeShare;  // blocks made 50 times longer
};

World randomWorld(const Shape& s, std::mt19937_64& rng) {
    std::uniform_real_distribution<double> coord(0, s.side), unit(0, 1), angle(-360, 360);
    World w;
    w.field = {s.side, s.side, 0.9, unit(rng) < 0.5, std::nullopt};
    auto at = [&]() { return Vec{coord(rng), s.flat ? s.side / 2 : coord(rng)}; };
    for (int i = 0; i < s.blocks; ++i) {
        double length = 0.1 + unit(rng) * s.maxLength;
        if (unit(rng) < s.hugeShare) length *= 50;
        const double depth = unit(rng) < 0.7 ? 10 : 0.1 + unit(rng) * s.maxLength;
        w.blocks.push_back(Block{at(), length, depth, s.flat ? 0 : angle(rng)});
    }
    for (int i = 0; i < s.cylinders; ++i)
        w.cylinders.push_back(Cylinder{at(), 0.1 + unit(rng) * s.maxLength / 2});
    for (int i = 0; i < s.tapes; ++i) {
        Tape t;
        t.width = 0.1 + unit(rng) * 60;
        t.shade = unit(rng);
        t.closed = unit(rng) < 0.3;
        const int points = 1 + static_cast<int>(unit(rng) * 8);
        Vec p = at();
        for (int k = 0; k < points; ++k) {
            t.points.push_back(p);
            p = {p.x + (unit(rng) - 0.5) * s.maxLength * 2,
                 s.flat ? p.y : p.y + (unit(rng) - 0.5) * s.maxLength * 2};
        }
        w.tapes.push_back(std::move(t));
    }
    return w;
}

TEST(WorldIndex, GivesExactlyWhatLookingAtEverythingGives) {
    const Shape shapes[] = {
        {"crowded small walls", 3000, 300, 300, 5000, 80, false, 0},
        {"clutter a few mm apart", 3000, 300, 100, 1500, 30, false, 0.01},
        {"some walls reach across the grid", 800, 50, 100, 3000, 100, false, 0.05},
        {"a few huge solids", 20, 5, 5, 2000, 1500, false, 0},
        {"everything on one line", 500, 50, 50, 4000, 60, true, 0.02},
        {"one of each", 1, 1, 1, 1000, 200, false, 0},
        {"nothing but the field", 0, 0, 0, 1000, 100, false, 0},
    };
    std::mt19937_64 rng(2024);
    for (const Shape& shape : shapes) {
        const World plain = randomWorld(shape, rng);
        World indexed = plain;
        indexWorld(indexed);
        ASSERT_TRUE(indexed.index) << shape.name;
        const double s = shape.side;
        // Points on the field, a little outside it and far away.
        std::uniform_real_distribution<double> near(-0.2 * s, 1.2 * s), far(-50 * s, 50 * s);
        std::uniform_real_distribution<double> angle(0, 360), unit(0, 1);
        int hits = 0, inside = 0, shaded = 0;
        for (int i = 0; i < 2500; ++i) {
            Vec p = i % 10 == 9 ? Vec{far(rng), far(rng)} : Vec{near(rng), near(rng)};
            if (shape.flat && i % 2 == 0) p.y = s / 2 + (unit(rng) - 0.5) * 40;
            const double c = clearance(plain, p);
            ASSERT_EQ(clearance(indexed, p), c) << shape.name << " at " << p.x << ", " << p.y;
            inside += c < 0;

            // Along the axes too, where one direction's component is all but 0.
            const double a = i % 8 == 0 ? 90.0 * (i / 8 % 4) : angle(rng);
            const double range = i % 3 == 0 ? 1e9 : unit(rng) * s;
            const auto hit = castRay(plain, p, a, range);
            const auto hitIndexed = castRay(indexed, p, a, range);
            ASSERT_EQ(hitIndexed.has_value(), hit.has_value())
                << shape.name << " from " << p.x << ", " << p.y << " at " << a;
            if (hit) {
                ASSERT_EQ(*hitIndexed, *hit) << shape.name << " from " << p.x << ", " << p.y;
                ++hits;
            }

            const double spot = i % 5 == 0 ? 0 : unit(rng) * 40;
            const double shade = floorShade(plain, p, spot);
            ASSERT_EQ(floorShade(indexed, p, spot), shade)
                << shape.name << " at " << p.x << ", " << p.y << " spot " << spot;
            shaded += shade != 0 && shade != plain.field.shade;
        }
        // The cases did reach the solids and the tapes.
        if (shape.blocks > 100) {
            EXPECT_GT(hits, 600) << shape.name;
            EXPECT_GT(inside, 10) << shape.name;
            EXPECT_GT(shaded, 50) << shape.name;
        }
    }
}

TEST(WorldIndex, AWorldChangedAfterIndexingIsSeenWhole) {
    World w;
    w.field = {1000, 1000, 0.9, false, std::nullopt};
    for (int i = 0; i < 200; ++i) w.blocks.push_back(Block{{400.0 + i, 900}, 1, 1, 0});
    indexWorld(w);
    const Vec p{500, 100};
    EXPECT_NEAR(clearance(w, p), 799.5, 1e-9);
    // A box and a tape drawn after the index was built.
    w.blocks.push_back(Block{{500, 200}, 20, 20, 0});
    w.tapes.push_back(Tape{{{0, 100}, {1000, 100}}, 20, 0.1, false});
    EXPECT_NEAR(clearance(w, p), 90, 1e-9);
    EXPECT_NEAR(*castRay(w, p, 90, 1000), 90, 1e-9);
    EXPECT_NEAR(floorShade(w, p, 0), 0.1, 1e-12);
}

}  // namespace
}  // namespace flowtile::simulation
