/*
 * Checks the flashlight's geometry and drawing. makeLightCone returns a flat x, y list: apex,
 * start point, the start point again, loop points every step degrees, then the end point.
 * updateLightRadius sets lightRadius from lightAngle and lightFactor. drawLightCone and
 * drawEasyBackdrop are checked by reading pixels back, and litArea's box must hold every pixel
 * that gets lit. The tests share the global light state, so those that change lightAngle and
 * lightFactor put them back to 20 and 1 at the end. The pixel tests call clearToBlack first so
 * that no rotation, scale, blend or alpha is left over from earlier drawing.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "harness.h"
#include "hornrush/light.h"
#include "hornrush/state.h"
#include "platform/degrees.h"
#include "platform/draw.h"
#include "platform/graphics.h"

namespace {

TEST(LightCone, SizesForTheRoundStep) {
    struct Case {
        float width;
        int vertices;
    } cases[] = {
        {1, 4}, {3, 7},  // 3 / 0.6f is just under 5, so only four loop points
        {20, 36}, {80, 136},
    };
    // One vertex each for the apex, the start point, its repeat and the end point, plus the loop
    // points. Width 20 at step 0.6 gives 33 loop points (20 / 0.6 ≈ 33.3), so 36 vertices; width
    // 80 gives 133 + 3 = 136.
    for (const Case& c : cases) {
        auto cone = makeLightCone(100, 200, 30, c.width, 50, 0.6f);
        EXPECT_EQ(cone.size(), size_t(2 * c.vertices)) << "width " << c.width;
    }
}

TEST(LightCone, ApexStartRepeatedAndEndPoints) {
    const float x = 100, y = 200, angle = 30, radius = 50;
    for (float width : {1.0f, 3.0f, 20.0f, 80.0f}) {
        auto cone = makeLightCone(x, y, angle, width, radius, 0.6f);
        // Index of the end point's x; each vertex takes two floats.
        const size_t last = cone.size() - 2;
        EXPECT_EQ(cone[0], x);
        EXPECT_EQ(cone[1], y);
        // The start point appears twice, as the edge and as the first loop point.
        EXPECT_EQ(cone[2], cone[4]) << "width " << width;
        EXPECT_EQ(cone[3], cone[5]) << "width " << width;
        const double start = angle - width / 2, end = angle + width / 2;
        EXPECT_NEAR(cone[2], x + radius * platform::Sin(start), 1e-3);
        EXPECT_NEAR(cone[3], y + radius * platform::Cos(start), 1e-3);
        EXPECT_NEAR(cone[last], x + radius * platform::Sin(end), 1e-3);
        EXPECT_NEAR(cone[last + 1], y + radius * platform::Cos(end), 1e-3);
    }
}

TEST(LightCone, LoopPointsStepFromTheStartAngle) {
    // Width 20 at heading 0: 33 loop points from -10 degrees, the last at 9.2 degrees,
    // 0.8 short of the end point. Heading 0 points down the window.
    auto cone = makeLightCone(0, 0, 0, 20, 100, 0.6f);
    ASSERT_EQ(cone.size(), 72u);
    // Loop point i lies at -10 + 0.6·i, so the last, i = 32, is at 9.2.
    for (int i = 0; i < 33; ++i) {
        const double t = -10 + 0.6 * i;
        EXPECT_NEAR(cone[4 + 2 * i], 100 * platform::Sin(t), 1e-3) << "loop point " << i;
        EXPECT_NEAR(cone[5 + 2 * i], 100 * platform::Cos(t), 1e-3) << "loop point " << i;
    }
    // atan2 takes (x, y) swapped so that the angle is measured from +y, matching the Sin for x and
    // Cos for y convention.
    EXPECT_NEAR(std::atan2(cone[68], cone[69]) / platform::kDegToRad, 9.2, 1e-4);
    EXPECT_NEAR(std::atan2(cone[70], cone[71]) / platform::kDegToRad, 10.0, 1e-4);
}

TEST(LightRadius, KeepsTheLitAreaWhateverTheWidth) {
    struct Case {
        float angle, factor, radius;
    } cases[] = {
        {20, 1, 132.449f}, {1, 1, 586.338f}, {80, 1, 78.055f}, {20, 3, 229.409f}, {20, 9, 397.348f},
    };
    // Tripling the factor multiplies the radius by √3 (132.449 → 229.409), and nine times the
    // factor triples it (397.348). A narrower width lengthens the radius.
    for (const Case& c : cases) {
        lightAngle = c.angle;
        lightFactor = c.factor;
        updateLightRadius();
        EXPECT_NEAR(lightRadius, c.radius, 0.001) << "width " << c.angle << " factor " << c.factor;
    }
    // Other tests read these globals and expect their start values.
    lightAngle = 20;
    lightFactor = 1;
}

TEST(LightCone, CentroidCountsEveryVertexTheRepeatedOneTwice) {
    float cx = 0, cy = 0;
    // The four vertices average to ((0+4+4+4)/4, (0+0+0+8)/4) = (3, 2); the repeated (4, 0) is
    // counted twice.
    polygonCentroid({0, 0, 4, 0, 4, 0, 4, 8}, cx, cy);
    EXPECT_FLOAT_EQ(cx, 3.0f);
    EXPECT_FLOAT_EQ(cy, 2.0f);
}

// Pixels of the back buffer: r, g, b at (x, y).
struct Pixel {
    int r, g, b;
};
Pixel pixelAt(int x, int y) {
    // One pixel as RGBA; the alpha byte is dropped.
    auto rgba = platform::ReadBackBuffer(x, y, 1, 1);
    return {rgba[0], rgba[1], rgba[2]};
}

void clearToBlack() {
    harness::ensureWindow();
    platform::SetRotation(0);
    platform::SetScale(1, 1);
    platform::Cls();
    platform::SetBlend(platform::Blend::Alpha);
    platform::SetAlpha(1);
}

TEST(LightPixels, ConeIsFullColourInsideAndFadesToNothingAtItsOutline) {
    clearToBlack();
    platform::SetColor(200, 100, 50);
    // Pointing down from (400, 100), 300 pixels long: the inner ring starts near y 156.
    drawLightCone(makeLightCone(400, 100, 0, 40, 300, 0.6f), 0.8f);
    const Pixel inside = pixelAt(400, 300), rim = pixelAt(400, 128), outside = pixelAt(400, 90);
    EXPECT_NEAR(inside.r, 200, 2);
    EXPECT_NEAR(inside.g, 100, 2);
    EXPECT_NEAR(inside.b, 50, 2);
    EXPECT_GT(rim.r, 20);
    EXPECT_LT(rim.r, 180);
    EXPECT_EQ(outside.r + outside.g + outside.b, 0);
    // Four pixels below the apex stays much darker than the pixel at 150, inside the ring.
    EXPECT_LT(pixelAt(400, 104).r + 60, pixelAt(400, 150).r);  // dark at the outline, bright inward
    int r, g, b;
    // Drawing the cone leaves the colour as it was but the blend mode at Light.
    platform::GetColor(r, g, b);
    EXPECT_EQ(r * 65536 + g * 256 + b, 200 * 65536 + 100 * 256 + 50);
    EXPECT_EQ(platform::GetBlend(), platform::Blend::Light);
}

TEST(LightPixels, ConeAddsToWhatIsThere) {
    clearToBlack();
    platform::SetColor(60, 60, 60);
    platform::DrawRect(0, 0, 800, 600);
    platform::SetColor(100, 100, 100);
    drawLightCone(makeLightCone(400, 100, 0, 40, 300, 0.6f), 0.8f);
    // Light blending adds to the grey backdrop: 60 + 100 = 160 inside, while 60 stays outside.
    EXPECT_NEAR(pixelAt(400, 300).r, 160, 2);
    EXPECT_NEAR(pixelAt(400, 90).r, 60, 2);
}

TEST(LightPixels, EasyBackdropRunsFromYellowAtTheTopToRedAtTheCorners) {
    clearToBlack();
    platform::SetColor(255, 255, 255);
    drawEasyBackdrop();
    const Pixel top = pixelAt(400, 1);
    EXPECT_GE(top.r, 250);
    EXPECT_GE(top.g, 245);
    EXPECT_LE(top.b, 10);
    for (auto [x, y] : {std::pair{1, 598}, std::pair{798, 598}}) {
        const Pixel corner = pixelAt(x, y);
        EXPECT_NEAR(corner.r, 255, 3) << x << ", " << y;
        EXPECT_NEAR(corner.g, 50, 6) << x << ", " << y;
        EXPECT_NEAR(corner.b, 75, 6) << x << ", " << y;
    }
    int r, g, b;
    platform::GetColor(r, g, b);
    // drawEasyBackdrop leaves the current colour at the corner red.
    EXPECT_EQ(r * 65536 + g * 256 + b, 255 * 65536 + 50 * 256 + 75);
}

TEST(LitArea, BoxOfConeAndDiscWithAPixelToSpareClippedToTheField) {
    struct Case {
        const char* what;
        std::vector<float> cone;
        float x, y, radius;
        FieldRect want;
    } cases[] = {
        {"disc reaches past the cone", {100, 200, 150, 260, 50, 260}, 100, 200, 20, {49, 179, 102, 82}},
        {"fractions round outward", {10.5f, 20.25f, 30.75f, 40.5f}, 10.5f, 20.25f, 0, {9, 19, 23, 23}},
        {"clipped at the edges", {5, 5, -30, 700, 10, 650}, 5, 5, 20, {0, 0, 26, 600}},
        {"wholly off the field", {900, 700, 950, 800}, 900, 700, 20, {800, 600, 0, 0}},
    };
    // Box = min −1 and max +1, then clipped to 800 × 600. First case: x 50..150 gives 49 and 151,
    // so width 102; the disc's top at 180 gives 179, and 260 + 1 = 261, so height 82. Fractions:
    // floor 10.5 = 10, minus 1 is 9; ceil 30.75 = 31, plus 1 is 32, so width 23.
    for (const Case& c : cases) {
        const FieldRect got = litArea(c.cone, c.x, c.y, c.radius);
        EXPECT_EQ(got.x, c.want.x) << c.what;
        EXPECT_EQ(got.y, c.want.y) << c.what;
        EXPECT_EQ(got.width, c.want.width) << c.what;
        EXPECT_EQ(got.height, c.want.height) << c.what;
    }
}

TEST(LitArea, HoldsEveryPixelThatTheConeAndTheGlowLight) {
    struct Case {
        float x, y, angle, width, factor;
    } cases[] = {
        {400, 300, 0, 20, 1},    {470.3f, 330.6f, 45, 20, 3}, {10, 590, 135, 80, 1},
        {799, 1, -60, 1, 9},     {0, 0, 30, 20, 1},           {620.5f, 80.25f, 200, 7, 3},
    };
    harness::ensureWindow();
    for (const Case& c : cases) {
        clearToBlack();
        // lightAngle is set from the width so that updateLightRadius sizes the radius for this
        // cone.
        lightAngle = c.width;
        lightFactor = c.factor;
        updateLightRadius();
        const auto cone = makeLightCone(c.x, c.y, c.angle, c.width, lightRadius, 0.6f);
        platform::SetColor(255, 255, 255);
        drawLightCone(cone, 0.8f);
        platform::SetAlpha(0.6f);
        // A 20-pixel glow, matching the radius passed to litArea.
        platform::DrawOval(c.x - 20, c.y - 20, 40, 40);
        platform::SetAlpha(1);
        const FieldRect lit = litArea(cone, c.x, c.y, 20);
        const auto rgba = platform::ReadBackBuffer(0, 0, 800, 600);
        int outside = 0, inside = 0;
        for (int y = 0; y < 600; ++y) {
            for (int x = 0; x < 800; ++x) {
                const uint8_t* p = &rgba[(size_t(y) * 800 + x) * 4];
                // Black pixels are skipped; any lit pixel outside the box counts against litArea.
                if (p[0] + p[1] + p[2] == 0) continue;
                const bool in = x >= lit.x && x < lit.x + lit.width && y >= lit.y && y < lit.y + lit.height;
                (in ? inside : outside) += 1;
            }
        }
        EXPECT_EQ(outside, 0) << "at (" << c.x << ", " << c.y << ") heading " << c.angle << " width " << c.width;
        // At least 100 lit pixels inside shows that something was drawn.
        EXPECT_GT(inside, 100) << "at (" << c.x << ", " << c.y << ")";
    }
    lightAngle = 20;
    lightFactor = 1;
    updateLightRadius();
}

}  // namespace
