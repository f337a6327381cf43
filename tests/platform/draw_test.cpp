#include "platform/draw.h"

#include <gtest/gtest.h>

#include "fixtures/gfx/window.h"

namespace {
using namespace platform;
using gfxtest::Near;
using gfxtest::PixelAt;
using gfxtest::Rgb;

TEST(Draw, StateIsReadBackAsSetAndColourIsClamped) {
    SetColor(12, 300, -5);
    int r, g, b;
    GetColor(r, g, b);
    EXPECT_EQ((Rgb{r, g, b}), (Rgb{12, 255, 0}));
    SetAlpha(0.25f);
    EXPECT_FLOAT_EQ(GetAlpha(), 0.25f);
    SetBlend(Blend::Shade);
    EXPECT_EQ(GetBlend(), Blend::Shade);
    SetRotation(-30);
    EXPECT_FLOAT_EQ(GetRotation(), -30);
    SetScale(2, 0.5f);
    float sx, sy;
    GetScale(sx, sy);
    EXPECT_FLOAT_EQ(sx, 2);
    EXPECT_FLOAT_EQ(sy, 0.5f);
    gfxtest::ResetDrawState();
}

TEST(Draw, BlendModesCombineSourceAndDestination) {
    gfxtest::OpenWindow(8, 8);
    struct Case {
        const char* name;
        Blend blend;
        Rgb below, colour;
        float alpha;
        Rgb want;
    } cases[] = {
        {"solid ignores alpha", Blend::Solid, {10, 20, 30}, {200, 100, 50}, 0.25f, {200, 100, 50}},
        {"alpha mixes", Blend::Alpha, {0, 100, 200}, {200, 100, 0}, 0.5f, {100, 100, 100}},
        {"light adds colour times alpha", Blend::Light, {100, 50, 0}, {100, 100, 100}, 0.5f, {150, 100, 50}},
        {"light saturates", Blend::Light, {200, 200, 200}, {100, 255, 0}, 1.0f, {255, 255, 200}},
        {"shade multiplies", Blend::Shade, {200, 100, 50}, {128, 255, 0}, 1.0f, {100, 100, 0}},
        {"shade ignores alpha", Blend::Shade, {200, 100, 50}, {255, 0, 255}, 0.1f, {200, 0, 50}},
    };
    for (const Case& c : cases) {
        gfxtest::ResetDrawState();
        SetBlend(Blend::Solid);
        SetColor(c.below.r, c.below.g, c.below.b);
        DrawRect(0, 0, 8, 8);
        SetBlend(c.blend);
        SetColor(c.colour.r, c.colour.g, c.colour.b);
        SetAlpha(c.alpha);
        DrawRect(2, 2, 4, 4);
        Rgb got = PixelAt(3, 3);
        EXPECT_TRUE(Near(got, c.want, 2)) << c.name << ": got " << got << ", want " << c.want;
        EXPECT_EQ(PixelAt(0, 0), c.below) << c.name << ": outside the rectangle";
    }
}

TEST(Draw, ScaleAndRotationActAroundTheDrawingPosition) {
    gfxtest::OpenWindow(40, 40);
    SetScale(2, 3);
    DrawRect(10, 10, 5, 2);  // 10 x 6 pixels from (10, 10)
    SetScale(1, 1);
    EXPECT_EQ(PixelAt(10, 10), (Rgb{255, 255, 255}));
    EXPECT_EQ(PixelAt(19, 15), (Rgb{255, 255, 255}));
    EXPECT_EQ(PixelAt(20, 15), (Rgb{0, 0, 0}));
    EXPECT_EQ(PixelAt(19, 16), (Rgb{0, 0, 0}));
    Cls();
    SetRotation(90);  // y grows downward, so +90 turns the x axis onto +y
    DrawRect(20, 5, 10, 2);
    SetRotation(0);
    EXPECT_EQ(PixelAt(19, 5), (Rgb{255, 255, 255}));
    EXPECT_EQ(PixelAt(18, 14), (Rgb{255, 255, 255}));
    EXPECT_EQ(PixelAt(20, 5), (Rgb{0, 0, 0}));
    EXPECT_EQ(PixelAt(19, 15), (Rgb{0, 0, 0}));
    EXPECT_EQ(PixelAt(17, 5), (Rgb{0, 0, 0}));
}

TEST(Draw, OvalPolygonAndPixelFillTheirShapes) {
    gfxtest::OpenWindow(40, 40);
    DrawOval(0, 0, 20, 10);
    EXPECT_EQ(PixelAt(10, 5), (Rgb{255, 255, 255})) << "centre";
    EXPECT_EQ(PixelAt(1, 5), (Rgb{255, 255, 255})) << "left end";
    EXPECT_EQ(PixelAt(0, 0), (Rgb{0, 0, 0})) << "corner of the box";
    EXPECT_EQ(PixelAt(19, 9), (Rgb{0, 0, 0})) << "corner of the box";
    EXPECT_EQ(PixelAt(10, 10), (Rgb{0, 0, 0})) << "below the box";

    Cls();
    DrawPoly({20, 20, 39, 20, 39, 39, 20, 39});  // a square as a fan from its first corner
    EXPECT_EQ(PixelAt(21, 21), (Rgb{255, 255, 255}));
    EXPECT_EQ(PixelAt(38, 38), (Rgb{255, 255, 255}));
    EXPECT_EQ(PixelAt(19, 30), (Rgb{0, 0, 0}));
    DrawPoly({0, 0, 10, 0});  // fewer than three vertices: nothing, no crash

    Cls();
    SetColor(255, 0, 0);
    Plot(5, 7);
    auto block = ReadBackBuffer(4, 6, 3, 3);
    for (int i = 0; i < 9; ++i) {
        int want = i == 4 ? 255 : 0;
        EXPECT_EQ(block[i * 4], want) << "pixel " << 4 + i % 3 << ", " << 6 + i / 3;
    }
}

TEST(Draw, RawPrimitiveVerticesTakeTheColourAndAlphaOfTheMoment) {
    gfxtest::OpenWindow(40, 40);
    SetBlend(Blend::Light);
    BeginPrimitive(Primitive::Quads);
    SetColor(255, 0, 0);
    Vertex(0, 0);
    Vertex(20, 0);
    SetAlpha(0.5f);
    SetColor(0, 0, 255);
    Vertex(20, 20);
    Vertex(0, 20);
    EndPrimitive();
    EXPECT_TRUE(Near(PixelAt(0, 0), {248, 0, 3}, 8)) << PixelAt(0, 0);
    EXPECT_TRUE(Near(PixelAt(0, 19), {3, 0, 124}, 8)) << PixelAt(0, 19);
    EXPECT_EQ(PixelAt(25, 5), (Rgb{0, 0, 0}));

    gfxtest::ResetDrawState();
    Cls();
    BeginPrimitive(Primitive::TriangleStrip);  // a band of two triangles from (20,20) to (40,30)
    Vertex(20, 20);
    Vertex(20, 30);
    Vertex(40, 20);
    Vertex(40, 30);
    EndPrimitive();
    BeginPrimitive(Primitive::TriangleFan);  // a square from (0,30) to (10,40)
    Vertex(0, 30);
    Vertex(10, 30);
    Vertex(10, 40);
    Vertex(0, 40);
    EndPrimitive();
    EXPECT_EQ(PixelAt(21, 21), (Rgb{255, 255, 255}));
    EXPECT_EQ(PixelAt(38, 28), (Rgb{255, 255, 255}));
    EXPECT_EQ(PixelAt(1, 38), (Rgb{255, 255, 255}));
    EXPECT_EQ(PixelAt(8, 31), (Rgb{255, 255, 255}));
    EXPECT_EQ(PixelAt(15, 25), (Rgb{0, 0, 0}));
}

}  // namespace
