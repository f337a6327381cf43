/*
 * Checks the rising water: addWater adds to the shared waterLevel and rebuilds waterOutline, five
 * points held as offsets from the bottom-right corner (800, 600); isInWater tests points strictly
 * below that curve, and drawWater shades the area onto the back buffer. Each test sets the level
 * itself, since waterLevel persists between tests.
 */
#include <gtest/gtest.h>

#include "harness.h"
#include "hornrush/state.h"
#include "platform/draw.h"
#include "platform/graphics.h"
#include "hornrush/water.h"

namespace {

// Resets first, because addWater adds to the current level rather than replacing it.
void setLevel(float level) {
    waterLevel = 0;
    addWater(level);
}

TEST(Water, OutlineAtHalfLevelRunsFromTheBottomEdgeToTheRightEdge) {
    waterLevel = 0;
    addWater(0.25f);
    addWater(0.25f);  // the level adds up
    EXPECT_FLOAT_EQ(waterLevel, 0.5f);
    // Offsets from the corner (800, 600): point 1, (360, 90), is the screen point (440, 510)
    // checked in the next test.
    const float expected[5][2] = {{400, 0}, {360, 90}, {280, 210}, {120, 270}, {0, 300}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(waterOutline[i][0], expected[i][0]) << "point " << i;
        EXPECT_FLOAT_EQ(waterOutline[i][1], expected[i][1]) << "point " << i;
    }
}

TEST(Water, PointsAtHalfLevel) {
    setLevel(0.5f);
    struct Case {
        float x, y;
        int in;
    } cases[] = {
        {480, 450, 0},  // on the outline
        {480, 451, 1},  // one pixel lower
        {400, 600, 0},  // the outline's end on the bottom edge
        {401, 600, 1},
        {800, 300, 0},  // the outline's end on the right edge
        {800, 301, 1},
        {800, 600, 1},  // the corner
        {440, 510, 0},  // an outline point itself
        {440, 511, 1},
        {600, 300, 0},  // above the edge
        {600, 400, 1},
        {700, 500, 1},
        {0, 0, 0},
        {399, 600, 0},
    };
    // Only points strictly below the outline count; a point on the line or at its ends, such as
    // (400, 600), is dry.
    for (const Case& c : cases) {
        EXPECT_EQ(isInWater(c.x, c.y), c.in) << "(" << c.x << ", " << c.y << ")";
    }
}

TEST(Water, NothingIsInTheWaterAtLevelZeroOrBelow) {
    for (float level : {0.0f, -0.001f, -0.3f}) {
        setLevel(level);
        for (float x = 0; x <= 800; x += 50) {
            for (float y = 0; y <= 600; y += 50) {
                ASSERT_EQ(isInWater(x, y), 0) << "level " << level << " at (" << x << ", " << y << ")";
            }
        }
        EXPECT_EQ(isInWater(800, 600), 0) << "level " << level;
        EXPECT_EQ(isInWater(799.5f, 599.5f), 0) << "level " << level;
    }
}

TEST(Water, PlayerOnTheRightEdgeIsInExactlyBelowTheWaterLine) {
    setLevel(0.25f);  // ry = 150
    // The outline meets the right edge at 600 - 150 = 450, so only y greater than 450 is in the
    // water.
    EXPECT_EQ(isInWater(800, 450), 0);
    EXPECT_EQ(isInWater(800, 450.5f), 1);
    EXPECT_EQ(isInWater(800, 449.5f), 0);
}

TEST(Water, DrawnBlueUnderMultiplyWithABandThatFadesOut) {
    harness::ensureWindow();
    platform::Cls();
    platform::SetAlpha(1);
    platform::SetBlend(platform::Blend::Solid);
    platform::SetColor(255, 255, 255);
    platform::DrawRect(0, 0, 800, 600);
    // On a white background a multiply blend leaves the drawn colour, so wet pixels turn blue and
    // dry ones stay white.
    setLevel(0.5f);
    platform::SetColor(0, 0, 255);
    platform::SetBlend(platform::Blend::Shade);
    drawWater();
    auto at = [](int x, int y) { return platform::ReadBackBuffer(x, y, 1, 1); };
    const auto inside = at(700, 550), dry = at(300, 100), band = at(798, 286);
    EXPECT_LE(inside[0], 2);
    EXPECT_LE(inside[1], 2);
    EXPECT_GE(inside[2], 253);
    EXPECT_GE(dry[0] + dry[1], 508);
    EXPECT_GT(band[0], 40);  // the band beyond the right-edge end of the outline
    EXPECT_LT(band[0], 215);
    EXPECT_GE(band[2], 253);
    int r, g, b;
    // After drawWater the colour reads white and alpha 1, not the blue set before the call.
    platform::GetColor(r, g, b);
    EXPECT_EQ(r + g + b, 3 * 255);
    EXPECT_EQ(platform::GetAlpha(), 1.0f);
}

}  // namespace
