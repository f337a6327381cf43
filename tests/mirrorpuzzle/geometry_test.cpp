/*
 * Table-driven cases for the circle, segment and segment-against-circle tests. Each case carries a
 * name that goes into the failure message. The mirror cases build a TSegment from its middle and
 * rotation and feed its stored end points to LinesIntersect, so single-precision rounding of those
 * ends is part of what is checked.
 */
#include "mirrorpuzzle/geometry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mirrorpuzzle/object.h"

namespace {

// Builds a vector through TVector::Init, because the tests only use it as a value.
platform::TVector V(float x, float y) { return platform::TVector{}.Init(x, y); }

// A distance equal to the sum of the radii counts as overlap: 14 + 14 = 28, and the 3-4-5 diagonal
// has distance 5 = 2 + 3. Adding 0.5 or 0.01 to the distance gives 0.
TEST(CirclesOverlap, TouchingCountsAsOverlap) {
    struct Case {
        const char* name;
        platform::TVector a, b;
        int ra, rb, want;
    };
    const std::vector<Case> cases = {
        {"exactly 28 apart", V(0, 0), V(28, 0), 14, 14, 1},
        {"28.5 apart", V(0, 0), V(28.5f, 0), 14, 14, 0},
        {"diagonal 3-4-5 touching", V(10, 10), V(13, 14), 2, 3, 1},
        {"diagonal just apart", V(10, 10), V(13, 14.01f), 2, 3, 0},
        {"same centre, radii 0", V(5, 5), V(5, 5), 0, 0, 1},
        {"negative coordinates", V(-20, -20), V(-20, 8), 14, 14, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CirclesOverlap(c.a, c.ra, c.b, c.rb), c.want) << c.name;
        // The answer must not depend on which circle comes first.
        EXPECT_EQ(CirclesOverlap(c.b, c.rb, c.a, c.ra), c.want) << c.name << " (swapped)";
    }
}

// Segments are given as two end points each. An end point lying on the other segment counts as an
// intersection, and two vertical segments on one line intersect only when their ranges touch. The
// last two rows use the mirror of a level segment from 84 to 116 at y = 200.
TEST(LinesIntersect, EdgeCasesNudgesAndEnds) {
    struct Case {
        const char* name;
        float x1, y1, x2, y2, x3, y3, x4, y4;
        int want;
    };
    const std::vector<Case> cases = {
        {"vertical meets horizontal at a shared end", 10, 0, 10, 20, 0, 20, 30, 20, 1},
        {"horizontal meets vertical at a shared end", 0, 20, 30, 20, 10, 0, 10, 20, 1},
        {"vertical misses horizontal beyond its end", 10, 0, 10, 19, 0, 20, 30, 20, 0},
        {"horizontal ends left of the vertical", 0, 5, 9.5f, 5, 10, 0, 10, 20, 0},
        {"vertical pair on one line, touching ends", 10, 0, 10, 10, 10, 10, 10, 20, 1},
        {"vertical pair on one line, apart", 10, 0, 10, 10, 10, 20, 10, 30, 0},
        {"vertical pair on different lines", 10, 0, 10, 10, 12, 0, 12, 10, 0},
        {"crossing diagonals", 0, 0, 10, 10, 0, 10, 10, 0, 1},
        {"diagonals that stop short", 0, 0, 4, 4, 0, 10, 10, 0, 0},
        {"collinear horizontal overlap gives 0", 100, 50, 200, 50, 150, 50, 180, 50, 0},
        {"collinear horizontal pair around x = 0 gives 1", -10, 50, 10, 50, -5, 50, 5, 50, 1},
        {"parallel horizontal pair", -10, 50, 10, 50, -10, 60, 10, 60, 0},
        {"parallel diagonals", 0, 0, 10, 10, 0, 5, 10, 15, 0},
        {"vertical through a diagonal (nudged)", 10, 0, 10, 20, 0, 0, 20, 20, 1},
        {"vertical above a diagonal (nudged)", 10, 0, 10, 5, 0, 10, 20, 30, 0},
        {"diagonal ends on the other", 0, 0, 5, 5, 5, 5, 10, 0, 1},
        {"player path across a mirror", 90, 190, 110, 210, 84, 200, 116, 200, 1},
        {"player path beside a mirror", 120, 190, 130, 210, 84, 200, 116, 200, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LinesIntersect(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4), c.want) << c.name;
    }
}

TEST(LinesIntersect, SinglePrecisionRoundingsDecideNearMisses) {
    // The player's way against a mirror with its ends as the segment stores them. Computed in
    // double throughout, each row gives the other answer.
    struct Case {
        const char* name;
        float x1, y1, x2, y2;  // the way
        int mx, my;            // the mirror's middle
        float rotation;
        int want;
    };
    const std::vector<Case> cases = {
        {"way ending on a slanted mirror's middle", 75, 134, 87, 136, 87, 136, -6, 1},
        {"crossing of a level mirror lands on its line", 94, 74, 120, 117, 100, 100, 180, 1},
        {"crossing just beyond a level mirror's end", 114, 72, 107, 117, 100, 100, 180, 0},
    };
    for (const Case& c : cases) {
        // Init takes a middle point and a rotation and computes the end points P1 and P2, which
        // the case then passes to LinesIntersect as stored.
        TSegment mirror;
        mirror.Init(0, std::make_shared<platform::TVector>(V(c.mx, c.my)), c.rotation);
        EXPECT_EQ(LinesIntersect(c.x1, c.y1, c.x2, c.y2, mirror.P1.X, mirror.P1.Y, mirror.P2.X, mirror.P2.Y), c.want)
            << c.name;
    }
    // The expected ends are the middle ± 16·(cos −6°, sin −6°) = ±(15.9124, −1.6725). For example,
    // 87 + 15.9124 = 102.9124 and 136 − 1.6725 = 134.3275.
    TSegment slanted;
    slanted.Init(0, std::make_shared<platform::TVector>(V(87, 136)), -6);
    EXPECT_NEAR(slanted.P1.X, 102.9124, 1e-4);
    EXPECT_NEAR(slanted.P1.Y, 134.3275, 1e-4);
    EXPECT_NEAR(slanted.P2.X, 71.0876, 1e-4);
    EXPECT_NEAR(slanted.P2.Y, 137.6725, 1e-4);
}

// The arguments are a start point, an extent (dx, dy), a circle centre and a radius. The rows fit
// a box around the way, widened by r and with its edges included: cx = −16 passes, −17 and 27
// (that is, 10 + 16 + 1) do not. After the box comes a distance test to the infinite line that
// needs the distance strictly below r: a distance of 16 gives 0 and 15 gives 1. The centre at
// (−14, −14) lies before the start but on the line, and gives 1. An extent of zero gives 0 even
// with the start inside the circle.
TEST(LineIntersectsCircle, LineTestInsideTheBoxes) {
    struct Case {
        const char* name;
        float x, y, dx, dy, cx, cy, r;
        int want;
    };
    const std::vector<Case> cases = {
        {"line only touches the circle", 0, 0, 10, 0, 5, 16, 16, 0},
        {"line cuts the circle", 0, 0, 10, 0, 5, 15, 16, 1},
        {"box passes, line through the centre", 0, 0, 10, 10, -14, -14, 16, 1},
        {"circle right of the box in x", 0, 0, 10, 0, 100, 0, 16, 0},
        {"circle left of the box in x", 0, 0, 10, 0, -17, 0, 16, 0},
        {"circle just inside the x box", 0, 0, 10, 0, -16, 0, 16, 1},
        {"backwards extent, circle beyond the start", 10, 0, -10, 0, 27, 0, 16, 0},
        {"backwards extent, circle over the way", 10, 0, -10, 0, 5, 3, 16, 1},
        {"circle below the box in y", 0, 0, 10, 10, 5, 27, 16, 0},
        {"upward extent, circle above the end", 0, 10, 0, -10, 0, -17, 16, 0},
        {"segment of length 0 inside the circle", 5, 5, 0, 0, 5, 5, 16, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LineIntersectsCircle(c.x, c.y, c.dx, c.dy, c.cx, c.cy, c.r), c.want) << c.name;
    }
}

}  // namespace
