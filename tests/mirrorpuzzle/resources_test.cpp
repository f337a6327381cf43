/*
 * Tests what loading the game's resources leaves behind and how loading fails. Every test builds
 * its own harness::TestGame over a game folder whose files it may rewrite or remove before Init.
 * The checks cover several things: the loaded images and fonts, the facts list, the drawing state
 * Init leaves set, the cage image's pixels, the line splitting of the facts file, and what ends up
 * on standard error. Image failures end loading with platform::ProgramExit carrying status 1,
 * while font failures only print a line and leave a null font.
 */
#include "mirrorpuzzle/resources.h"

#include <gtest/gtest.h>
#include <cstdint>
#include <optional>
#include <string>

#include "harness.h"
#include "platform/draw.h"
#include "platform/graphics.h"

namespace {

// FactList is copied into a vector so gtest can compare it with an expected list and print both on
// a mismatch.
std::vector<std::string> Facts(const TProgRessources& res) {
    std::vector<std::string> facts;
    for (const std::string& fact : res.FactList) facts.push_back(fact);
    return facts;
}

TEST(Resources, LoadLeavesImagesCentredFontsLoadedAndDrawingStateSet) {
    harness::TestGame game;
    game.Init();
    const TProgRessources& res = *Game->Ressources;
    // Each handle must be set, and its draw handle must sit at half the width and half the height,
    // which is the image's middle.
    for (const platform::Image* image : {&res.gfx_elephant, &res.gfx_mirror, &res.gfx_shadow, &res.gfx_medal,
                                         &res.gfx_rabbit, &res.gfx_cage}) {
        ASSERT_TRUE(*image);
        // Exact float equality holds because half of an integer side is exactly representable.
        EXPECT_EQ((*image)->handle_x, (*image)->width * 0.5f);
        EXPECT_EQ((*image)->handle_y, (*image)->height * 0.5f);
    }
    EXPECT_EQ(res.gfx_mirror->width, 32);
    EXPECT_TRUE(res.NormalFont);
    EXPECT_TRUE(res.MediumFont);
    EXPECT_TRUE(res.BigFont);
    // The expected facts are the lines of the default folder's facts file, in file order.
    EXPECT_EQ(Facts(res), (std::vector<std::string>{"Elefanten vergessen nichts.", "Spiegel haben zwei Seiten."}));

    // Loading leaves the drawing colour white.
    int r, g, b;
    platform::GetColor(r, g, b);
    EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({255, 255, 255}));
    // The cage's drawing was cleared away in black; the next clear is grey.
    std::vector<uint8_t> corner = platform::ReadBackBuffer(0, 0, 1, 1);
    // Only the first three bytes, the colour channels, are compared; the fourth is not checked.
    EXPECT_EQ(std::vector<int>(corner.begin(), corner.begin() + 3), std::vector<int>({0, 0, 0}));
    platform::Cls();
    corner = platform::ReadBackBuffer(0, 0, 1, 1);
    EXPECT_EQ(std::vector<int>(corner.begin(), corner.begin() + 3), std::vector<int>({90, 90, 90}));
    // Images made later are centred as well.
    platform::Image later = platform::CreateImage(10, 6);
    // A 10 by 6 image gets its handle at 5,3, so mid handles stay switched on after loading.
    EXPECT_EQ(later->handle_x, 5);
    EXPECT_EQ(later->handle_y, 3);
}

TEST(Resources, CageHasFiveBarsAndTwoRails) {
    harness::TestGame game;
    game.Init();
    const platform::Image& cage = Game->Ressources->gfx_cage;
    ASSERT_EQ(cage->width, 32);
    ASSERT_EQ(cage->height, 32);
    ASSERT_EQ(cage->frames.size(), 1u);
    int wrong = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // The rails are rows 0 to 3 and 28 to 31, and bars are columns where x % 7 is at most
            // 3: 0–3, 7–10, 14–17, 21–24 and 28–31, which makes five bars. For example, x = 5
            // gives 5 and is clear, while x = 21 gives 0 and is a bar.
            const bool bar = y <= 3 || y >= 28 || x % 7 <= 3;
            const uint32_t pixel = cage->frames[0][y * 32 + x];
            // The bytes are read in memory order as red, green, blue and alpha, so the check
            // depends on that layout of the frame's pixels.
            const uint8_t* rgba = reinterpret_cast<const uint8_t*>(&pixel);
            const bool ok = bar ? (rgba[0] == 180 && rgba[1] == 180 && rgba[2] == 180 && rgba[3] == 255) : rgba[3] == 0;
            // Every wrong pixel is counted, but only the first five are reported, which keeps a
            // broken image from flooding the log.
            if (!ok && wrong++ < 5) ADD_FAILURE() << "pixel " << x << "," << y << " should be " << (bar ? "bar" : "clear");
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(Resources, FactsFileLines) {
    harness::GameFolder folder;
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> facts;
    };
    const std::vector<Case> cases = {
        {"LF", "A\nB\n", {"A", "B"}},
        {"CR LF", "A\r\nB\r\n", {"A", "B"}},
        {"empty line in between", "A\n\nB", {"A", "", "B"}},
        {"single LF", "\n", {""}},
        {"empty file", "", {}},
        {"CR inside a line", "A\rB\n", {"AB"}},
        {"NUL ends a line", std::string("A\0B", 3), {"A", "B"}},
        {"Latin-1 byte", "\xE4rger\n", {"\xE4rger"}},
    };
    // Each case rewrites the file and loads into a fresh TProgRessources, so no facts carry over
    // between cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write("data/facts.txt", c.bytes);
        TProgRessources res;
        res.LoadFacts();
        EXPECT_EQ(Facts(res), c.facts);
    }
    // With the file gone, LoadFacts must also drop facts already in the list, as the "old" entry
    // shows.
    folder.Remove("data/facts.txt");
    TProgRessources res;
    res.FactList.AddLast("old");
    res.LoadFacts();
    EXPECT_TRUE(res.FactList.IsEmpty()) << "a missing facts file gives no facts";
}

TEST(Resources, MissingImageStopsTheGameNamingTheFile) {
    // The cage is not in the list; the five named files are each removed in turn from a fresh
    // folder.
    for (const char* file : {"elephant", "mirror", "shadow", "medal", "rabbit"}) {
        SCOPED_TRACE(file);
        harness::TestGame game;
        game.folder.Remove(std::string("gfx/") + file + ".png");
        testing::internal::CaptureStderr();
        // The status starts at -1 so that an Init that never throws fails the comparison with 1.
        int status = -1;
        try {
            game.Init();
        } catch (const platform::ProgramExit& e) {
            status = e.status;
        }
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 1);
        EXPECT_NE(err.find(std::string("gfx/") + file + ".png"), std::string::npos) << err;
    }
}

// A PNG header of the given sides and nothing after it.
std::string PngHeader(uint32_t width, uint32_t height) {
    // The text is the PNG signature followed by the start of an IHDR chunk of length 13.
    std::string png = "\x89PNG\r\n\x1a\n" + std::string("\0\0\0\x0dIHDR", 8);
    for (uint32_t side : {width, height}) {
        // Each side is written as four bytes, most significant first: 100000 is 0x000186A0, giving
        // the bytes 00 01 86 A0.
        for (int shift : {24, 16, 8, 0}) png += char(side >> shift);
    }
    // Nine bytes close the header; no pixel data follows.
    return png + std::string("\x08\x06\0\0\0\0\0\0\0", 9);
}

// The whole of standard error must be one line: the program name, the path and the cause. The
// oversized case is named by its sides and the 8192 limit.
TEST(Resources, AnImageThatCannotBeLoadedIsNamedWithTheCause) {
    struct Case {
        const char* name;
        std::optional<std::string> bytes;  // none: the file is missing
        std::string cause;
    } cases[] = {
        {"missing", std::nullopt, "No such file or directory"},
        {"a text file", "Trunkwell\n", "not a PNG file"},
        {"100000 x 100000 pixels", PngHeader(100000, 100000), "100000 x 100000 pixels, 8192 pixels at most"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        harness::TestGame game;
        if (c.bytes) {
            game.folder.Write("gfx/elephant.png", *c.bytes);
        } else {
            game.folder.Remove("gfx/elephant.png");
        }
        testing::internal::CaptureStderr();
        EXPECT_THROW(game.Init(), platform::ProgramExit);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "mirrorpuzzle: cannot load image gfx/elephant.png: " + c.cause + "\n");
    }
}

// Each of the three font loads reports its file, pixel size and cause, then leaves its font null
// while the rest of loading goes on. Text measuring still works with the null font.
TEST(Resources, MissingOrBrokenFontFallsBackToTheBuiltInFont) {
    harness::TestGame game;
    game.folder.Remove("fonts/verdanab.ttf");
    game.folder.Write("fonts/verdana.ttf", "this is no font");
    testing::internal::CaptureStderr();
    game.Init();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "mirrorpuzzle: cannot load font fonts/verdana.ttf at 14 pixels: not a font file; the built-in font stands in\n"
              "mirrorpuzzle: cannot load font fonts/verdana.ttf at 32 pixels: not a font file; the built-in font stands in\n"
              "mirrorpuzzle: cannot load font fonts/verdanab.ttf at 48 pixels: No such file or directory; the built-in "
              "font stands in\n");
    EXPECT_FALSE(Game->Ressources->NormalFont);
    EXPECT_FALSE(Game->Ressources->MediumFont);
    EXPECT_FALSE(Game->Ressources->BigFont);
    EXPECT_TRUE(Game->Ressources->gfx_cage);
    EXPECT_FALSE(Game->Ressources->FactList.IsEmpty());
    platform::SetImageFont(Game->Ressources->BigFont);
    EXPECT_GT(platform::TextWidth("Mausklick!"), 0);
}

}  // namespace
