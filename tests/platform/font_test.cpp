#include "platform/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "fixtures/gfx/window.h"
#include "tests/reference_png.h"

namespace {
using namespace platform;
using gfxtest::Fixture;

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kSerif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";

struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive; right < 0 when empty
};

// The lit pixels of the window, black being the background.
Box LitBox(int width, int height) {
    auto pixels = ReadBackBuffer(0, 0, width, height);
    Box box;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &pixels[(y * width + x) * 4];
            if (p[0] + p[1] + p[2] == 0) continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return box;
}

TEST(Font, BuiltInFontMeasures) {
    SetImageFont(nullptr);
    EXPECT_EQ(GetImageFont(), nullptr);
    int height = TextHeight("");
    EXPECT_GE(height, 14);
    EXPECT_LE(height, 18);  // the horn game stacks menu lines 20 pixels apart
    EXPECT_EQ(TextHeight("Wg|"), height);
    EXPECT_EQ(TextWidth(""), 0);
    EXPECT_EQ(TextWidth("ab"), TextWidth("a") + TextWidth("b"));
    EXPECT_GT(TextWidth("WWWW"), TextWidth("iiii"));
    int em = TextWidth("M");
    EXPECT_GE(em, 9);
    EXPECT_LE(em, 16);
}

TEST(Font, WidthOfAHugeTextStopsAtTheIntRange) {
    SetImageFont(nullptr);
    const int w = TextWidth("W");
    ASSERT_GT(w, 0);
    const size_t fits = size_t(INT_MAX / w);  // the longest run whose width is an Int
    struct Case {
        size_t length;
        long long width;
    } cases[] = {{1000, 1000LL * w}, {fits + 1, INT_MAX}, {std::max<size_t>(200000000, 2 * fits), INT_MAX}};
    for (const Case& c : cases) {
        EXPECT_EQ(TextWidth(std::string(c.length, 'W')), c.width) << c.length << " characters";
    }
}

TEST(Font, TrueTypeFontMeasuresGrowWithItsPixelSize) {
    Font small = LoadImageFont(kSerif, 16);
    Font big = LoadImageFont(kSerif, 48);
    ASSERT_TRUE(small);
    ASSERT_TRUE(big);
    const std::string text = "Trunkwell \xE4\xF6\xFC";
    SetImageFont(small);
    EXPECT_EQ(GetImageFont(), small);
    int small_width = TextWidth(text), small_height = TextHeight(text);
    SetImageFont(big);
    int big_width = TextWidth(text), big_height = TextHeight("");
    SetImageFont(nullptr);
    EXPECT_NEAR(big_width, 3 * small_width, 6);
    EXPECT_NEAR(big_height, 3 * small_height, 4);
    EXPECT_GE(small_height, 16);
    EXPECT_LE(small_height, 22);
    EXPECT_NE(small_width, TextWidth(text)) << "the built-in font is another face and size";
}

TEST(Font, UnreadableFontGivesNullAndNullSelectsTheBuiltInFont) {
    int builtin = TextWidth("Fun Fact");
    for (const std::string& path : {Fixture("missing.ttf"), Fixture("corrupt.png")}) {
        EXPECT_EQ(LoadImageFont(path, 14), nullptr) << path;
    }
    EXPECT_EQ(LoadImageFont(kDejaVu, 0), nullptr) << "size 0";
    SetImageFont(LoadImageFont(kSerif, 30));
    ASSERT_NE(TextWidth("Fun Fact"), builtin);
    SetImageFont(LoadImageFont(Fixture("missing.ttf"), 14));
    EXPECT_EQ(GetImageFont(), nullptr);
    EXPECT_EQ(TextWidth("Fun Fact"), builtin);
}

TEST(Font, TextIsDrawnFromItsTopLeftCornerInTheCurrentColour) {
    gfxtest::OpenWindow(200, 60);
    SetColor(0, 255, 0);
    const std::string text = "Hgjy\xC4";  // ascender, descenders and an accented capital
    DrawText(text, 20, 10);
    Box box = LitBox(200, 60);
    ASSERT_GE(box.right, 0) << "nothing drawn";
    EXPECT_GE(box.left, 20);
    EXPECT_LE(box.left, 22);
    EXPECT_GE(box.top, 10);
    EXPECT_LE(box.right, 20 + TextWidth(text));
    EXPECT_LT(box.bottom, 10 + TextHeight(text));
    EXPECT_GT(box.bottom - box.top, TextHeight(text) / 2);
    auto pixels = ReadBackBuffer(0, 0, 200, 60);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        ASSERT_EQ(pixels[i], 0) << "red in a green text";
        ASSERT_EQ(pixels[i + 2], 0) << "blue in a green text";
    }
}

TEST(Font, CodesAreLatin1Characters) {
    gfxtest::OpenWindow(60, 40);
    EXPECT_EQ(TextWidth("\xE4"), TextWidth("a")) << "0xE4 is a-umlaut, as wide as a";
    EXPECT_GT(TextWidth("\xDF"), 0) << "0xDF is sharp s";
    DrawText("a", 0, 0);
    Box plain = LitBox(60, 40);
    Cls();
    DrawText("\xE4", 0, 0);
    Box umlaut = LitBox(60, 40);
    ASSERT_GE(plain.right, 0);
    ASSERT_GE(umlaut.right, 0);
    EXPECT_LT(umlaut.top, plain.top) << "the dots stand above the a";
    EXPECT_EQ(umlaut.bottom, plain.bottom);
}

TEST(Font, ScaledTextGrowsFromItsCorner) {
    gfxtest::OpenWindow(200, 80);
    DrawText("Mm", 10, 10);
    Box plain = LitBox(200, 80);
    Cls();
    SetScale(2, 2);
    DrawText("Mm", 10, 10);
    SetScale(1, 1);
    Box twice = LitBox(200, 80);
    EXPECT_NEAR(twice.right - 10, 2 * (plain.right - 10), 3);
    EXPECT_NEAR(twice.bottom - 10, 2 * (plain.bottom - 10), 3);
    EXPECT_NEAR(twice.top - 10, 2 * (plain.top - 10), 2);
}

// Lines that run out of the window over each edge, turned, scaled, mirrored and coloured, and
// lines that start outside and come in: the glyphs left out there must be ones that draw no
// pixel. The reference was drawn with every glyph sent.
TEST(Font, TextRunningOutOfTheWindowDrawsAsIfWhole) {
    gfxtest::OpenWindow(160, 120);
    const std::string line = "Hgjy \xC4 Wq|" + std::string(40, 'M') + "_.";
    struct Case {
        float x, y, rotation, scale_x, scale_y;
        int r, g, b;
    } cases[] = {
        {100, 4, 0, 1, 1, 255, 255, 255},        // out on the right
        {6, 30, 90, 1, 1, 255, 80, 80},          // down and out at the bottom
        {70, 60, 180, 1, 1, 80, 255, 80},        // out on the left
        {140, 100, 270, 1, 1, 80, 80, 255},      // up and out at the top
        {60, 80, 30, 2, 0.5f, 255, 255, 0},      // turned, stretched
        {50, 104, 0, -1, 1, 0, 255, 255},        // mirrored: runs left
        {120, 50, 200, 1.5f, -1, 255, 0, 255},   // turned and flipped
        {-300, 110, 0, 1, 1, 200, 200, 200},     // starts far left, comes in
        {90, -400, 80, 1, 1, 255, 160, 0},       // starts far above, comes down
        {-20, -20, 45, 1, 1, 160, 255, 160},     // from outside the corner, inward
        {200, 70, 0, 0, 1, 255, 255, 255},       // no width at all, outside
        {30, 90, 0, 0.01f, 1, 255, 255, 255},    // nearly no width, inside
    };
    for (const Case& c : cases) {
        SetRotation(c.rotation);
        SetScale(c.scale_x, c.scale_y);
        SetColor(c.r, c.g, c.b);
        DrawText(line, c.x, c.y);
    }
    gfxtest::ResetDrawState();
    reference::ExpectPixels("text_out_of_window", {0, 0, 160, 120});
}

// A line of ten million characters draws what the window holds, not a quad per character.
TEST(Font, AnEndlessLineSendsOnlyTheGlyphsThatShow) {
    gfxtest::OpenWindow(200, 60);
    const std::string line(10000000, 'W');
    draw::Flush();
    draw::TakeStats();
    DrawText(line, 10, 10);
    draw::Flush();
    EXPECT_LE(draw::TakeStats().vertices, 4 * (200 / TextWidth("W") + 2));
    EXPECT_GE(LitBox(200, 60).right, 196)
        << "drawn to the window's edge";
}

}  // namespace
