#include "platform/draw.h"
#include "platform/atlas.h"
#include "platform/batch.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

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

namespace {
using namespace platform;
using gfxtest::Fixture;

using gfxtest::DrawCalls;
using gfxtest::Filled;

TEST(Batch, BreaksOnlyWhereTheBlendOrAnImageOfItsOwnTextureComes) {
    gfxtest::OpenWindow(64, 64);
    Image small = Filled(4, 4, {200, 0, 0});
    Image nearest = Filled(3, 3, {0, 200, 0}, 0);
    Image huge = Filled(8, 1500, {0, 0, 200});  // taller than a page takes
    auto shapes = [] {
        DrawRect(1, 1, 3, 3);
        DrawOval(5, 5, 6, 4);
        DrawPoly({10, 10, 14, 10, 12, 14});
        Plot(20, 20);
        BeginPrimitive(Primitive::TriangleStrip);
        Vertex(0, 30);
        Vertex(0, 34);
        Vertex(4, 30);
        EndPrimitive();
        BeginPrimitive(Primitive::Quads);
        for (float x : {8, 12, 12, 8}) Vertex(x, x < 10 ? 30.0f : 34.0f);
        EndPrimitive();
    };
    // Placed once first: a page that grows for a new frame sends out what it drew so far.
    DrawImage(small, 0, 0);
    DrawText("Ab", 0, 0);
    Cls();
    struct Case {
        const char* name;
        std::function<void()> draw;
        long calls;
    } cases[] = {
        {"every shape, images and text", [&] {
             shapes();
             DrawImage(small, 30, 30);
             DrawText("Ab", 0, 40);
             shapes();
             TileImage(small);
             DrawImage(small, 40, 30);
         }, 1},
        {"filtered and unfiltered images", [&] {
             DrawImage(small, 30, 30);
             DrawImage(nearest, 40, 30);
             shapes();
             DrawImage(nearest, 50, 30);
             DrawImage(small, 30, 40);
         }, 3},
        {"a change of blend", [&] {
             shapes();
             SetBlend(Blend::Light);
             shapes();
             SetBlend(Blend::Light);
             DrawImage(small, 30, 30);
             SetBlend(Blend::Alpha);
             shapes();
         }, 3},
        {"an image of its own texture", [&] {
             shapes();
             DrawImage(huge, 30, 0);
             DrawImage(huge, 40, 0);
             shapes();
         }, 3},
    };
    for (const Case& c : cases) {
        gfxtest::ResetDrawState();
        EXPECT_EQ(DrawCalls(c.draw), c.calls) << c.name;
    }
    gfxtest::ResetDrawState();
}

// The software driver's texturing and filtering cost every pixel: a batch of shapes alone draws
// untextured, and a filtered page filters only where an image is off whole pixels, turned or
// scaled. Past a large area drawn texel for texel, such an image starts a batch of its own.
TEST(Batch, TexturesAndFiltersOnlyWhereAPixelNeedsIt) {
    gfxtest::OpenWindow(256, 256);
    Image small = Filled(4, 4, {200, 0, 0});
    struct Case {
        const char* name;
        std::function<void()> draw;
        bool textured;
        GLint filter;  // of the page, as the last batch drew
        long calls;
    } cases[] = {
        {"shapes", [] { DrawRect(1, 1, 3, 3); DrawOval(5, 5, 6, 4); }, false, 0, 1},
        {"on whole pixels", [&] { DrawImage(small, 3, 4); DrawRect(1, 1, 3, 3); }, true, GL_NEAREST, 1},
        {"off whole pixels", [&] { DrawImage(small, 3, 4); DrawImage(small, 3.5f, 4); }, true, GL_LINEAR, 1},
        {"turned", [&] { SetRotation(30); DrawImage(small, 3, 4); }, true, GL_LINEAR, 1},
        {"scaled", [&] { SetScale(2, 2); DrawImage(small, 3, 4); }, true, GL_LINEAR, 1},
        {"a tiled window, then off whole pixels", [&] { TileImage(small); DrawImage(small, 3.5f, 4); }, true, GL_LINEAR, 2},
        {"off whole pixels, then a tiled window", [&] { DrawImage(small, 3.5f, 4); TileImage(small); }, true, GL_LINEAR, 1},
        {"a small area, then off whole pixels", [&] { DrawImage(small, 3, 4); DrawImage(small, 3.5f, 4); }, true, GL_LINEAR, 1},
    };
    DrawImage(small, 0, 0);  // on its page before the counting
    Cls();
    for (const Case& c : cases) {
        EXPECT_EQ(DrawCalls(c.draw), c.calls) << c.name;
        EXPECT_EQ(bool(glIsEnabled(GL_TEXTURE_2D)), c.textured) << c.name;
        if (c.textured) {
            GLint filter = 0;
            glBindTexture(GL_TEXTURE_2D, small->placement->slots[0].texture);
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
            EXPECT_EQ(filter, c.filter) << c.name;
        }
        gfxtest::ResetDrawState();
    }

    // A multiply tests alpha only where a pixel may have none.
    Image masked = LoadImage(Fixture("rgb.png"), MASKEDIMAGE);  // black among its texels
    ASSERT_TRUE(masked);
    struct Multiply {
        const char* name;
        std::function<void()> draw;
        bool alpha_test;
    } multiplies[] = {
        {"opaque image and shapes", [&] { TileImage(small); DrawRect(1, 1, 3, 3); }, false},
        {"masked image", [&] { TileImage(small); DrawImage(masked, 3, 4); }, true},
        {"a shape with less than full alpha", [&] { TileImage(small); SetAlpha(0.5f); DrawRect(1, 1, 3, 3); }, true},
    };
    for (const Multiply& c : multiplies) {
        SetBlend(Blend::Shade);
        DrawCalls(c.draw);
        EXPECT_EQ(bool(glIsEnabled(GL_ALPHA_TEST)), c.alpha_test) << c.name;
        gfxtest::ResetDrawState();
    }
}

// Shapes and images share a batch, so the order inside it decides what covers what.
TEST(Batch, KeepsTheDrawingOrderOfShapesAndImages) {
    gfxtest::OpenWindow(32, 32);
    Image green = Filled(8, 8, {0, 255, 0});
    Image masked = LoadImage(Fixture("rgb.png"), MASKEDIMAGE);  // black, red, (1,1,1), white
    ASSERT_TRUE(masked);
    long calls = DrawCalls([&] {
        SetColor(255, 0, 0);
        DrawRect(0, 0, 16, 16);
        SetColor(255, 255, 255);
        DrawImage(green, 4, 4);
        SetColor(0, 0, 255);
        DrawRect(8, 8, 16, 16);
        Plot(6, 6);
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(PixelAt(1, 1), (Rgb{255, 0, 0})) << "the first rectangle";
    EXPECT_EQ(PixelAt(5, 5), (Rgb{0, 255, 0})) << "the image over it";
    EXPECT_EQ(PixelAt(6, 6), (Rgb{0, 0, 255})) << "the pixel over the image";
    EXPECT_EQ(PixelAt(9, 9), (Rgb{0, 0, 255})) << "the second rectangle over the image";
    EXPECT_EQ(PixelAt(20, 20), (Rgb{0, 0, 255}));

    // Multiplied: a shape and a masked image in one batch, the masked texel still discarded.
    gfxtest::ResetDrawState();
    SetClsColor(200, 100, 50);
    Cls();
    calls = DrawCalls([&] {
        SetBlend(Blend::Shade);
        SetColor(128, 255, 255);
        DrawRect(0, 0, 4, 4);
        SetColor(255, 255, 255);
        DrawImage(masked, 10, 10);
    });
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(Near(PixelAt(1, 1), {100, 100, 50})) << "the multiplied rectangle: " << PixelAt(1, 1);
    EXPECT_EQ(PixelAt(10, 10), (Rgb{200, 100, 50})) << "the masked texel";
    EXPECT_EQ(PixelAt(11, 10), (Rgb{200, 0, 0})) << "the red texel";
    gfxtest::ResetDrawState();
}

// Quads become two triangles split along the diagonal from the second corner to the fourth,
// as OpenGL's own quads are, so a quad of four colours shades as it always has.
TEST(Batch, QuadsSplitAlongTheirSecondDiagonal) {
    gfxtest::OpenWindow(32, 32);
    BeginPrimitive(Primitive::Quads);
    SetColor(0, 0, 0);
    Vertex(0, 0);
    Vertex(20, 0);
    SetColor(255, 255, 255);
    Vertex(20, 20);
    SetColor(0, 0, 0);
    Vertex(0, 20);
    EndPrimitive();
    gfxtest::ResetDrawState();
    EXPECT_EQ(PixelAt(12, 3), (Rgb{0, 0, 0})) << "in the corner triangle without the white vertex";
    EXPECT_EQ(PixelAt(3, 12), (Rgb{0, 0, 0})) << "in the corner triangle without the white vertex";
    EXPECT_GT(PixelAt(17, 17).r, 100) << "near the white vertex";
}

// More than one stream buffer holds: the batch still arrives whole, in calls of a bounded size.
TEST(Batch, ABatchLargerThanTheStreamBufferArrivesWhole) {
    gfxtest::OpenWindow(200, 200);
    long calls = DrawCalls([] {
        for (int i = 0; i < 3; ++i) {
            for (int y = 0; y < 200; ++y) {
                for (int x = 0; x < 200; ++x) {
                    SetColor(x, y, 255 - 100 * i);
                    Plot(float(x), float(y));
                }
            }
        }
    });
    const long vertices = 3 * 200 * 200 * 4;
    EXPECT_EQ(calls, long((vertices + draw::kBatchVertices - 1) / draw::kBatchVertices));
    for (int y : {0, 99, 199}) {
        for (int x : {0, 120, 199}) EXPECT_EQ(PixelAt(x, y), (Rgb{x, y, 55})) << x << ", " << y;
    }
    gfxtest::ResetDrawState();
}

// The driver keeps a buffer object's whole store resident, so the stores follow the largest
// batch drawn so far: small for a menu, and no more than twice what a full batch needs.
TEST(Batch, StreamBuffersHoldNoMoreThanTheLargestBatchNeeds) {
    gfxtest::OpenWindow(64, 64);
    const long vertex_bytes = 20, index_bytes = 4;  // x, y, u, v and a colour; a 32-bit index
    auto rects = [](long count) {
        for (long i = 0; i < count; ++i) DrawRect(float(i % 60), float(i % 50), 3, 3);
    };
    // The stores a batch of that many rects went out through hold it, and at most `most` bytes.
    auto expect_stores = [&](long count, long most, const char* what) {
        GLint vertices = 0, indices = 0;
        glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &vertices);
        glGetBufferParameteriv(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_SIZE, &indices);
        EXPECT_GE(vertices, count * 4 * vertex_bytes) << what;
        EXPECT_GE(indices, count * 6 * index_bytes) << what;
        EXPECT_LE(vertices, std::max(most, 2 * count * 4 * vertex_bytes)) << what;
        EXPECT_LE(indices, std::max(most, 2 * count * 6 * index_bytes)) << what;
    };
    EXPECT_EQ(DrawCalls([&] { rects(40); }), 1);
    expect_stores(40, 64 << 10, "a menu's batch");
    const long full = long(draw::kBatchVertices) / 4;
    EXPECT_EQ(DrawCalls([&] { rects(full + 100); }), 2);
    expect_stores(full, 0, "a full batch");
}

// A fan or strip one batch long and a little more is cut where the batch fills: it must draw the
// same triangles in the same order as those triangles drawn one by one. Each is large, half
// transparent and of its own colours, so a lost or doubled triangle near the end shows.
TEST(Batch, AFanOrStripLongerThanABatchDrawsEachTriangleOnce) {
    gfxtest::OpenWindow(64, 64);
    struct Point {
        float x, y;
        int r, g, b;
    };
    std::vector<Point> points;
    unsigned seed = 7;
    auto next = [&seed](int range) { return int((seed = seed * 1103515245u + 12345u) >> 16) % range; };
    for (unsigned long i = 0; i < draw::kBatchVertices + 9; ++i) {
        points.push_back({float(next(80) - 8), float(next(80) - 8), next(256), next(256), next(256)});
    }
    auto vertex = [](const Point& p) {
        SetColor(p.r, p.g, p.b);
        Vertex(p.x, p.y);
    };
    for (Primitive kind : {Primitive::TriangleFan, Primitive::TriangleStrip}) {
        const bool fan = kind == Primitive::TriangleFan;
        SetAlpha(0.5f);
        Cls();
        draw::Flush();
        draw::TakeStats();
        BeginPrimitive(kind);
        for (const Point& p : points) vertex(p);
        EndPrimitive();
        draw::Flush();
        EXPECT_EQ(draw::TakeStats().draw_calls, 2) << (fan ? "fan" : "strip") << ": cut once";
        const std::vector<uint8_t> whole = ReadBackBuffer(0, 0, 64, 64);
        Cls();
        for (size_t i = 2; i < points.size(); ++i) {
            BeginPrimitive(Primitive::TriangleFan);
            vertex(points[fan ? 0 : i - 2]);
            vertex(points[i - 1]);
            vertex(points[i]);
            EndPrimitive();
        }
        const std::vector<uint8_t> one_by_one = ReadBackBuffer(0, 0, 64, 64);
        EXPECT_TRUE(whole == one_by_one) << (fan ? "fan" : "strip");
        gfxtest::ResetDrawState();
    }
}

}  // namespace
