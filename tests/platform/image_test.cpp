/*
 * Checks image loading and drawing, and the shared texture pages that hold image frames. The
 * helpers read and write texels of an Image's frames, build PNG files in memory with zlib and
 * measure peak memory use. The first group covers what loading accepts and refuses, masking,
 * handles, colour, blending, rotation, scale, filtering, tiling and grabbing; the second covers
 * how frames share pages, grow them and reuse room. Results are read back from the window that
 * gfxtest::OpenWindow opens, and one image is loaded during static initialisation, before any
 * window exists.
 */
#include "platform/image.h"
#include "platform/atlas.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

#include "fixtures/gfx/window.h"
#include "platform/batch.h"
#include "platform/draw.h"
#include "platform/graphics.h"
#include "platform/stream.h"
#include "tests/texture_size.h"

namespace {
using namespace platform;
using gfxtest::Fixture;
using gfxtest::PixelAt;
using gfxtest::Rgb;

// Channels are ints so failures print numbers, not characters, and the defaulted == compares all
// four.
struct Rgba {
    int r, g, b, a;
    bool operator==(const Rgba&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Rgba& c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

// Copies the 32-bit frame word at y * width + x byte by byte, so r is the byte lowest in memory.
Rgba Texel(const Image& image, int x, int y, int frame = 0) {
    uint8_t c[4];
    std::memcpy(c, &image->frames[frame][y * image->width + x], 4);
    return {c[0], c[1], c[2], c[3]};
}

// Writes frame 0 only, then marks that frame dirty so the change reaches the texture, as the tests
// that change texels after a draw need.
void SetTexel(const Image& image, int x, int y, Rgba c) {
    uint8_t bytes[4] = {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), uint8_t(c.a)};
    std::memcpy(&image->frames[0][y * image->width + x], bytes, 4);
    platform::atlas::MarkDirty(*image, 0);
}

// Loaded while no window exists: the texture has to be made at the first draw.
Image g_loaded_before_window = LoadImage(Fixture("rgb.png"));

// Each fixture is one pixel row. With masking, pure black in a picture without alpha becomes (0,
// 0, 0, 0) while near-black (1, 1, 1) stays opaque; flags 0 keeps black opaque; rgba.png keeps its
// own alpha even for black. As gray.png shows, DEFAULT_IMAGE_FLAGS masks too.
TEST(Image, MaskOnlyPicturesWithoutAlpha) {
    struct Case {
        const char* file;
        int flags;
        std::vector<Rgba> want;
    } cases[] = {
        {"rgb.png", MASKEDIMAGE, {{0, 0, 0, 0}, {255, 0, 0, 255}, {1, 1, 1, 255}, {255, 255, 255, 255}}},
        {"rgb.png", 0, {{0, 0, 0, 255}, {255, 0, 0, 255}, {1, 1, 1, 255}, {255, 255, 255, 255}}},
        {"gray.png", DEFAULT_IMAGE_FLAGS, {{0, 0, 0, 0}, {128, 128, 128, 255}}},
        {"palette.png", MASKEDIMAGE, {{0, 0, 0, 0}, {0, 200, 0, 255}, {255, 255, 255, 255}}},
        {"rgb16.png", MASKEDIMAGE, {{128, 64, 0, 255}, {0, 0, 0, 0}}},
        {"rgba.png", MASKEDIMAGE,
         {{0, 0, 0, 255}, {255, 0, 0, 128}, {0, 255, 0, 0}, {10, 20, 30, 200}}},
    };
    for (const Case& c : cases) {
        Image image = LoadImage(Fixture(c.file), c.flags);
        ASSERT_TRUE(image) << c.file;
        ASSERT_EQ(image->width, int(c.want.size())) << c.file;
        ASSERT_EQ(image->height, 1) << c.file;
        for (int x = 0; x < image->width; ++x) {
            EXPECT_EQ(Texel(image, x, 0), c.want[x]) << c.file << " flags " << c.flags << " x " << x;
        }
    }
}

// A missing, corrupt or truncated file and a directory all give null; a null Image passed to the
// drawing calls changes nothing, and its width reads 0.
TEST(Image, UnreadableFilesGiveNoImageAndNullDrawsNothing) {
    gfxtest::OpenWindow(16, 16);
    for (const char* name : {"missing.png", "corrupt.png", "truncated.png"}) {
        EXPECT_EQ(LoadImage(Fixture(name)), nullptr) << name;
    }
    EXPECT_EQ(LoadImage(std::string(TEST_SOURCE_DIR) + "/fixtures/gfx"), nullptr) << "a folder";
    Image none;
    DrawImage(none, 8, 8);
    TileImage(none);
    GrabImage(none, 0, 0);
    MidHandleImage(none);
    EXPECT_EQ(ImageWidth(none), 0);
    EXPECT_EQ(PixelAt(8, 8), (Rgb{0, 0, 0}));
}

// A grey 8-bit PNG of the given size; `rows` of them carry data (all, when negative), so a
// huge header can come with a tiny body.
std::string GreyPng(uint32_t width, uint32_t height, long rows = -1) {
    // PNG stores numbers big-endian, most significant byte first.
    auto be32 = [](uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    // A PNG chunk is its data length, type, data and a CRC taken over type plus data.
    auto chunk = [&](const char* type, const std::string& data) {
        std::string body = type + data;
        uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
        return be32(uint32_t(data.size())) + body + be32(uint32_t(crc));
    };
    std::string raw;
    // Each row is filter byte 0 followed by width bytes of 0x40, so every texel reads as grey 64
    // at full alpha.
    for (long y = 0; y < (rows < 0 ? long(height) : rows); ++y) raw += '\0' + std::string(width, '\x40');
    // compressBound gives the largest size compress can produce; the string is cut to the real
    // size after.
    std::string packed(compressBound(uLong(raw.size())), '\0');
    uLongf packed_size = packed.size();
    compress(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
             reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()));
    packed.resize(packed_size);
    // Width, height, bit depth 8, colour type 0 (greyscale), then compression, filter and
    // interlace 0.
    std::string header = be32(width) + be32(height) + std::string{8, 0, 0, 0, 0};
    return "\x89PNG\r\n\x1a\n" + chunk("IHDR", header) + chunk("IDAT", packed) + chunk("IEND", "");
}

// ru_maxrss is the peak resident size of the process, in kilobytes on Linux.
long PeakKilobytes() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Exactly 8192 on a side loads and 8193 does not, with and without a window; each image that loads
// is checked at its last texel.
TEST(Image, SidesOver8192AreRefusedFromTheHeaderAlone) {
    std::string path = std::string(TEST_BINARY_DIR) + "/platform_image_side.png";
    struct Case {
        uint32_t width, height;
        bool loads;
    } cases[] = {
        {8192, 1, true}, {1, 8192, true}, {8193, 1, false}, {1, 8193, false}, {70000, 1, false},
    };
    for (bool window : {false, true}) {
        if (window) gfxtest::OpenWindow(16, 16);  // now the GL's own limit counts as well
        for (const Case& c : cases) {
            std::ofstream(path, std::ios::binary) << GreyPng(c.width, c.height);
            Image image = LoadImage(path);
            EXPECT_EQ(image != nullptr, c.loads) << c.width << " x " << c.height << ", window " << window;
            if (image) {
                EXPECT_EQ(Texel(image, int(c.width) - 1, int(c.height) - 1), (Rgba{64, 64, 64, 255}));
            }
        }
    }
    // 16384 x 16384 in a few hundred bytes: 1 GiB of pixels, were it believed.
    std::string bomb = GreyPng(16384, 16384, 2);
    // The file stays tiny, so any large allocation can only come from believing the header.
    ASSERT_LT(bomb.size(), 1000u);
    std::ofstream(path, std::ios::binary) << bomb;
    long before = PeakKilobytes();
    EXPECT_EQ(LoadImage(path), nullptr);
    // Peak memory may grow by less than 64 MiB, far below the 1 GiB the header claims, so the
    // refusal comes before the pixels are allocated.
    EXPECT_LT(PeakKilobytes() - before, 64 * 1024) << "kilobytes taken for a refused image";
}

// Each refusal says why in words for the player, whatever step of the load refused it.
TEST(Image, LoadErrorSaysWhyTheFileIsNoImage) {
    gfxtest::OpenWindow(16, 16);
    std::string text = std::string(TEST_BINARY_DIR) + "/platform_image_text.png";
    std::ofstream(text) << "not a picture\n";
    std::string huge = std::string(TEST_BINARY_DIR) + "/platform_image_huge.png";
    // A 100000 x 100000 header with one row of data, refused on its size.
    std::ofstream(huge, std::ios::binary) << GreyPng(100000, 100000, 1);
    struct Case {
        std::string path, why;
    } cases[] = {
        {Fixture("missing.png"), "No such file or directory"},
        {std::string(TEST_SOURCE_DIR) + "/fixtures/gfx", "Is a directory"},
        {"/dev/null", "not a regular file"},
        {text, "not a PNG file"},
        {huge, "100000 x 100000 pixels, 8192 pixels at most"},
        {Fixture("corrupt.png"), "[20]is[20]: invalid chunk type"},  // libpng's own words
        {Fixture("truncated.png"), "Read Error"},
    };
    for (const Case& c : cases) {
        FailLoad("");
        EXPECT_EQ(LoadImage(c.path), nullptr) << c.path;
        EXPECT_EQ(LoadError(), c.why) << c.path;
    }
}

// Drawn at (2, 3): the masked black first texel shows the blue clear colour, and the next three
// show their own colours.
TEST(Image, LoadedBeforeTheWindowDrawsOnceItIsOpen) {
    ASSERT_TRUE(g_loaded_before_window);
    gfxtest::OpenWindow(16, 16);
    SetClsColor(0, 0, 90);
    Cls();
    DrawImage(g_loaded_before_window, 2, 3);
    EXPECT_EQ(PixelAt(2, 3), (Rgb{0, 0, 90})) << "masked black shows what is below";
    EXPECT_EQ(PixelAt(3, 3), (Rgb{255, 0, 0}));
    EXPECT_EQ(PixelAt(4, 3), (Rgb{1, 1, 1}));
    EXPECT_EQ(PixelAt(5, 3), (Rgb{255, 255, 255}));
}

// Pick-ups of the horn game are drawn under multiply blending: masked black must stay see-through.
TEST(Image, MaskedPixelsLeaveTheDestinationInEveryBlendMode) {
    Image image = LoadImage(Fixture("rgb.png"), MASKEDIMAGE);
    ASSERT_TRUE(image);
    gfxtest::OpenWindow(16, 16);
    struct Case {
        const char* name;
        Blend blend;
        Rgb red_pixel;
    } cases[] = {
        {"alpha", Blend::Alpha, {255, 0, 0}},
        {"light", Blend::Light, {255, 100, 100}},
        {"shade", Blend::Shade, {100, 0, 0}},
    };
    // Over grey 100, red adds under Light to (255, 100, 100) and multiplies under Shade to (100,
    // 0, 0); the masked pixel leaves the grey as it was in all three modes.
    for (const Case& c : cases) {
        SetClsColor(100, 100, 100);
        Cls();
        SetBlend(c.blend);
        DrawImage(image, 2, 3);
        EXPECT_EQ(PixelAt(2, 3), (Rgb{100, 100, 100})) << c.name << ": the masked pixel";
        EXPECT_EQ(PixelAt(3, 3), c.red_pixel) << c.name << ": the red pixel";
    }
    // Back to the blend later tests expect.
    SetBlend(Blend::Alpha);
}

// The cage of the puzzle game: grey bars drawn on black, grabbed, black masked away.
TEST(Image, GrabbedCageKeepsTheBarsAndMasksTheGaps) {
    // With AutoMidHandle on, a new 32 x 32 image gets its handle at its centre, 32 / 2 = 16 on
    // each axis.
    gfxtest::OpenWindow(64, 64);
    AutoMidHandle(true);
    Image cage = CreateImage(32, 32, 1, DEFAULT_IMAGE_FLAGS | DYNAMICIMAGE);
    ASSERT_TRUE(cage);
    EXPECT_FLOAT_EQ(cage->handle_x, 16);
    EXPECT_FLOAT_EQ(cage->handle_y, 16);
    SetColor(180, 180, 180);
    DrawRect(0, 0, 32, 4);
    DrawRect(0, 28, 32, 4);
    // Bars start at x 0, 7, 14, 21 and 28, each 4 wide, so column x is covered when x % 7 < 4; the
    // next start, 35, exceeds 32 and ends the loop.
    for (int x = 0; x <= 32; x += 7) DrawRect(float(x), 0, 4, 32);
    // Copies the window's 32 x 32 corner into the image; the black gaps come out transparent, as
    // the checks below expect.
    GrabImage(cage, 0, 0);
    Cls();
    auto opaque = [](int x, int y) { return y < 4 || y >= 28 || x % 7 < 4; };
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            Rgba want = opaque(x, y) ? Rgba{180, 180, 180, 255} : Rgba{0, 0, 0, 0};
            ASSERT_EQ(Texel(cage, x, y), want) << "cage pixel " << x << ", " << y;
        }
    }
    // Drawn over blue, the gaps show the blue.
    SetClsColor(0, 0, 200);
    Cls();
    SetColor(255, 255, 255);
    // With the handle at (16, 16), drawing at (21, 23) puts the top-left at (5, 7), where the
    // read-back starts.
    DrawImage(cage, 16 + 5, 16 + 7);
    auto pixels = ReadBackBuffer(5, 7, 32, 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const uint8_t* p = &pixels[(y * 32 + x) * 4];
            Rgb want = opaque(x, y) ? Rgb{180, 180, 180} : Rgb{0, 0, 200};
            ASSERT_EQ((Rgb{p[0], p[1], p[2]}), want) << "drawn cage pixel " << x << ", " << y;
        }
    }
}

// The 4 x 2 block is drawn at (10, 10) less its handle: handle (2, 1) puts its top-left at (8, 9)
// and handle (4, -3) at (6, 13). Each case checks two opposite corners and one pixel just past the
// left, right and bottom edges.
TEST(Image, HandlesPlaceTheImageOnTheDrawingPosition) {
    gfxtest::OpenWindow(32, 32);
    Image block = CreateImage(4, 2, 1, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) SetTexel(block, x, y, {255, 255, 255, 255});
    struct Case {
        const char* name;
        float hx, hy;
        int left, top;
    } cases[] = {{"top-left", 0, 0, 10, 10}, {"middle", 2, 1, 8, 9}, {"explicit", 4, -3, 6, 13}};
    for (const Case& c : cases) {
        Cls();
        SetImageHandle(block, c.hx, c.hy);
        DrawImage(block, 10, 10);
        EXPECT_EQ(PixelAt(c.left, c.top), (Rgb{255, 255, 255})) << c.name;
        EXPECT_EQ(PixelAt(c.left + 3, c.top + 1), (Rgb{255, 255, 255})) << c.name;
        EXPECT_EQ(PixelAt(c.left - 1, c.top), (Rgb{0, 0, 0})) << c.name;
        EXPECT_EQ(PixelAt(c.left + 4, c.top), (Rgb{0, 0, 0})) << c.name;
        EXPECT_EQ(PixelAt(c.left, c.top + 2), (Rgb{0, 0, 0})) << c.name;
    }
    AutoMidHandle(true);
    Image centred = LoadImage(Fixture("rgb.png"));
    ASSERT_TRUE(centred);
    // rgb.png is 4 x 1, so the middle is (2, 0.5).
    EXPECT_FLOAT_EQ(centred->handle_x, 2);
    EXPECT_FLOAT_EQ(centred->handle_y, 0.5f);
    AutoMidHandle(false);
    EXPECT_FLOAT_EQ(LoadImage(Fixture("rgb.png"))->handle_x, 0);
}

TEST(Image, DrawnUnderColourAlphaRotationAndScale) {
    gfxtest::OpenWindow(32, 32);
    Image white = CreateImage(2, 2, 1, 0);
    for (int i = 0; i < 4; ++i) SetTexel(white, i % 2, i / 2, {255, 255, 255, 255});
    SetColor(255, 128, 0);
    SetAlpha(0.5f);
    DrawImage(white, 0, 0);
    // White under colour (255, 128, 0) at alpha 0.5 over black gives about 128, 64 and 0, within 2
    // per channel.
    EXPECT_TRUE(gfxtest::Near(PixelAt(1, 1), {128, 64, 0}, 2)) << PixelAt(1, 1);
    gfxtest::ResetDrawState();
    Cls();
    SetScale(3, 2);
    SetRotation(90);
    DrawImage(white, 20, 10);  // 2x2 becomes 6 wide, 4 high, then turned: x 16..20, y 10..16
    gfxtest::ResetDrawState();
    EXPECT_EQ(PixelAt(16, 10), (Rgb{255, 255, 255}));
    EXPECT_EQ(PixelAt(19, 15), (Rgb{255, 255, 255}));
    EXPECT_EQ(PixelAt(15, 12), (Rgb{0, 0, 0}));
    EXPECT_EQ(PixelAt(20, 12), (Rgb{0, 0, 0}));
    EXPECT_EQ(PixelAt(17, 16), (Rgb{0, 0, 0}));
}

// A black and a white texel scaled 8 times across 16 pixels: unfiltered, row 4 holds only black
// and white; filtered, more than two pixels fall between them.
TEST(Image, FilteredImagesAreSmoothedWhenScaled) {
    gfxtest::OpenWindow(32, 32);
    for (int flags : {0, int(FILTEREDIMAGE)}) {
        Image bars = CreateImage(2, 1, 1, flags);
        SetTexel(bars, 0, 0, {0, 0, 0, 255});
        SetTexel(bars, 1, 0, {255, 255, 255, 255});
        Cls();
        SetScale(8, 8);
        DrawImage(bars, 0, 0);
        SetScale(1, 1);
        int middle = 0;  // values strictly between black and white along the row
        for (int x = 0; x < 16; ++x) {
            int v = PixelAt(x, 4).r;
            middle += v > 10 && v < 245;
        }
        if (flags) EXPECT_GT(middle, 2) << "filtered";
        else EXPECT_EQ(middle, 0) << "not filtered";
    }
}

TEST(Image, TileCoversTheWholeWindowFromItsOffset) {
    gfxtest::OpenWindow(20, 12);
    Image tile = CreateImage(3, 2, 1, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) SetTexel(tile, x, y, {x * 100, y * 200, 7, 255});
    // The rotation set here must not turn the tiles.
    SetRotation(45);  // tiles keep to the image's own size and angle
    TileImage(tile, 1, 1);
    SetRotation(0);
    auto pixels = ReadBackBuffer(0, 0, 20, 12);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 20; ++x) {
            // Offset (1, 1) puts texel (0, 0) at pixel (1, 1); adding the side before the second %
            // keeps x = 0 at texel 2 instead of -1.
            int tx = ((x - 1) % 3 + 3) % 3, ty = ((y - 1) % 2 + 2) % 2;
            const uint8_t* p = &pixels[(y * 20 + x) * 4];
            ASSERT_EQ((Rgb{p[0], p[1], p[2]}), (Rgb{tx * 100, ty * 200, 7})) << x << ", " << y;
        }
    }
}

TEST(Image, RegrabbingRefreshesTheDrawnPicture) {
    gfxtest::OpenWindow(32, 32);
    // The second grab replaces the content, and the next draw shows red, not the green first
    // grabbed.
    Image copy = CreateImage(4, 4, 1, DYNAMICIMAGE);
    SetColor(0, 255, 0);
    DrawRect(0, 0, 4, 4);
    GrabImage(copy, 0, 0);
    Cls();
    SetColor(255, 255, 255);
    DrawImage(copy, 10, 10);
    EXPECT_EQ(PixelAt(11, 11), (Rgb{0, 255, 0}));
    SetColor(255, 0, 0);
    DrawRect(0, 0, 4, 4);
    GrabImage(copy, 0, 0);
    SetColor(255, 255, 255);
    DrawImage(copy, 20, 20);
    EXPECT_EQ(PixelAt(21, 21), (Rgb{255, 0, 0}));
}

}  // namespace

namespace {
using namespace platform;
using gfxtest::Rgb;

using gfxtest::Filled;

// Each pixel of the window as one of the given colours or black; the count of others.
int OtherPixels(int width, int height, const std::vector<Rgb>& allowed, int& lit) {
    // Non-black pixels count as lit; among them, those matching none of the allowed colours are
    // returned.
    auto pixels = ReadBackBuffer(0, 0, width, height);
    int others = 0;
    lit = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) {
        Rgb p{pixels[i], pixels[i + 1], pixels[i + 2]};
        if (p == Rgb{0, 0, 0}) continue;
        ++lit;
        others += std::find(allowed.begin(), allowed.end(), p) == allowed.end();
    }
    return others;
}

// Images side by side on one texture: smoothed, turned and enlarged, none shows its neighbours.
TEST(ImagePage, FilteredNeighboursNeverBleedIntoEachOther) {
    // Scaled 9 x 7, the green image is 45 x 35 pixels at its centre; at each angle no pixel may
    // show red or blue, and more than 900 pixels must be lit.
    gfxtest::OpenWindow(64, 64);
    Image red = Filled(5, 5, {255, 0, 0});
    Image green = Filled(5, 5, {0, 255, 0});
    Image blue = Filled(5, 5, {0, 0, 255});
    for (const Image& image : {red, green, blue}) {
        MidHandleImage(image);
        DrawImage(image, 10, 10);  // uploaded in this order, next to each other
    }
    for (float angle : {0.0f, 30.0f, 97.0f}) {
        Cls();
        SetRotation(angle);
        SetScale(9, 7);
        DrawImage(green, 32, 32);
        gfxtest::ResetDrawState();
        int lit = 0;
        EXPECT_EQ(OtherPixels(64, 64, {{0, 255, 0}}, lit), 0) << "at " << angle << " degrees";
        EXPECT_GT(lit, 900) << "at " << angle << " degrees";
    }
    // The same texture for all three shows they share one page.
    EXPECT_EQ(red->placement->slots[0].texture, green->placement->slots[0].texture) << "one page holds them";
    EXPECT_EQ(blue->placement->slots[0].texture, green->placement->slots[0].texture) << "one page holds them";
}

// Around a frame on a page lies its edge once more, so filtering at its border reads the frame's
// own texels: each texel of the room is the frame's texel nearest to it.
TEST(ImagePage, AFramesRoomRepeatsItsEdgeTexels) {
    gfxtest::OpenWindow(64, 64);
    const int width = 5, height = 3;
    Image image = CreateImage(width, height, 1, FILTEREDIMAGE);
    // Every texel gets its own value at full alpha, so any texel read from the wrong place shows.
    for (int i = 0; i < width * height; ++i) image->frames[0][i] = 0xff000000u | uint32_t(i * 0x0b0d11);
    // Places frame 0 on a page and gives its texture, the page size and the frame's position on
    // it.
    const atlas::Texels at = atlas::Place(*image, 0);
    ASSERT_TRUE(at.page);
    // The pending drawing is sent before the texture is read straight from GL.
    draw::Flush();
    std::vector<uint32_t> page(size_t(at.width) * at.height);
    glBindTexture(GL_TEXTURE_2D, at.texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, page.data());
    for (int y = -1; y <= height; ++y) {
        for (int x = -1; x <= width; ++x) {
            // Clamping maps the border one texel wide onto the nearest edge texel: (-1, -1) wants
            // texel (0, 0) and (5, 1) wants texel (4, 1).
            const uint32_t want = image->frames[0][std::clamp(y, 0, height - 1) * width + std::clamp(x, 0, width - 1)];
            EXPECT_EQ(page[size_t(at.y + y) * at.width + at.x + x], want) << x << ", " << y;
        }
    }
}

// A page is as large as its frames need: it starts small, doubles the side they outgrow, and
// keeps what it held.
TEST(ImagePage, GrowsASideAtATimeAndKeepsItsFrames) {
    // An 8 x 8 frame gets a 256 x 256 page; a 300-wide frame doubles the width to 512; a 250-tall
    // one doubles the height to 512, all on the same texture.
    gfxtest::OpenWindow(64, 64);
    Image red = Filled(8, 8, {255, 0, 0});
    DrawImage(red, 0, 0);
    const unsigned page = red->placement->slots[0].texture;
    EXPECT_EQ(TextureSize(page), (std::pair{256, 256})) << "a small frame, a small page";
    Image green = Filled(300, 10, {0, 255, 0});  // wider than the page
    DrawImage(green, 0, 20);
    EXPECT_EQ(green->placement->slots[0].texture, page);
    EXPECT_EQ(TextureSize(page), (std::pair{512, 256}));
    Image blue = Filled(10, 250, {0, 0, 255});  // taller than the room left
    DrawImage(blue, 40, 0);
    EXPECT_EQ(blue->placement->slots[0].texture, page);
    EXPECT_EQ(TextureSize(page), (std::pair{512, 512}));
    // The earlier frames drawn again after both growths must still show their own colours.
    Cls();
    DrawImage(red, 0, 0);
    DrawImage(green, 0, 20);
    DrawImage(blue, 40, 0);
    Flip(false);
    EXPECT_EQ(PixelAt(4, 4), (Rgb{255, 0, 0}));
    EXPECT_EQ(PixelAt(20, 25), (Rgb{0, 255, 0}));
    EXPECT_EQ(PixelAt(45, 10), (Rgb{0, 0, 255}));
}

// A frame changed, or a room given to another image, while the batch still holds the old texels.
TEST(ImagePage, OldTexelsInTheOpenBatchStayAsTheyWere) {
    // Nothing is sent between these draws, so each earlier draw must keep the texels it saw.
    gfxtest::OpenWindow(32, 32);
    Image changed = Filled(4, 4, {255, 0, 0});
    DrawImage(changed, 2, 2);
    for (int i = 0; i < 16; ++i) SetTexel(changed, i % 4, i / 4, {0, 255, 0, 255});
    DrawImage(changed, 10, 2);

    Image gone = Filled(4, 4, {0, 0, 255});
    DrawImage(gone, 2, 10);
    // The room is noted, the image dropped and a same-sized image drawn, which must take that room
    // while the earlier draw is still unsent.
    int room = gone->placement->slots[0].room;
    gone.reset();
    Image heir = Filled(4, 4, {255, 255, 0});
    DrawImage(heir, 10, 10);
    EXPECT_EQ(heir->placement->slots[0].room, room) << "the room just freed, of the same size";

    // 1500 high is more than a page allows, so it gets its own texture, dropped here before its
    // draw has been sent.
    Image own = Filled(8, 1500, {255, 0, 255});  // too tall for a page: a texture of its own
    DrawImage(own, 20, 0);
    own.reset();

    EXPECT_EQ(PixelAt(3, 3), (Rgb{255, 0, 0})) << "drawn before the change";
    EXPECT_EQ(PixelAt(11, 3), (Rgb{0, 255, 0})) << "drawn after the change";
    EXPECT_EQ(PixelAt(3, 11), (Rgb{0, 0, 255})) << "drawn before its image went";
    EXPECT_EQ(PixelAt(11, 11), (Rgb{255, 255, 0})) << "the image after it";
    EXPECT_EQ(PixelAt(21, 20), (Rgb{255, 0, 255})) << "its own texture, drawn before it went";
}

// The first draw of an image starts a batch of its own (another blend was open); a change made
// after it must still wait until that batch is sent.
TEST(ImagePage, AChangeWaitsForTheBatchThatTheFirstDrawStarted) {
    // The Light rectangle leaves a batch open, so switching to Alpha makes the image's first draw
    // start another.
    gfxtest::OpenWindow(32, 32);
    SetBlend(Blend::Light);
    DrawRect(28, 28, 1, 1);
    SetBlend(Blend::Alpha);
    Image changed = Filled(4, 4, {255, 0, 0});
    DrawImage(changed, 2, 2);
    for (int i = 0; i < 16; ++i) SetTexel(changed, i % 4, i / 4, {0, 255, 0, 255});
    DrawImage(changed, 10, 2);
    EXPECT_EQ(PixelAt(3, 3), (Rgb{255, 0, 0})) << "drawn before the change";
    EXPECT_EQ(PixelAt(11, 3), (Rgb{0, 255, 0})) << "drawn after the change";
}

// Images of ever other sizes come and go: their room is used again, and the page is packed
// afresh when only scattered room is left, with the images that stay still drawn right.
TEST(ImagePage, RoomOfImagesThatWentIsUsedAgain) {
    // The 12000 images range from 8 to 104 wide and 8 to 96 high, each dropped at the end of its
    // pass; every 500th pass sends the drawing.
    gfxtest::OpenWindow(64, 64);
    Image stays = Filled(6, 6, {120, 0, 200});
    DrawImage(stays, 0, 0);
    for (int i = 0; i < 12000; ++i) {
        Image passing = CreateImage(8 + i % 97, 8 + (i / 97) % 89, 1, FILTEREDIMAGE);
        DrawImage(passing, 20, 20);
        if (i % 500 == 0) draw::Flush();
    }
    Cls();
    // Only the image that stayed keeps its room, so this one fits on the page once the page is
    // packed afresh.
    Image last = Filled(110, 100, {0, 200, 100});  // larger than any that went: no room of theirs fits
    long calls = gfxtest::DrawCalls([&] {
        DrawImage(stays, 0, 0);
        DrawRect(10, 0, 2, 2);
        DrawImage(last, 20, 0);
    });
    // One draw call for the two images and the rectangle shows that all three used one texture.
    EXPECT_EQ(calls, 1) << "still one page";
    EXPECT_EQ(stays->placement->slots[0].texture, last->placement->slots[0].texture);
    EXPECT_EQ(PixelAt(0, 0), (Rgb{120, 0, 200}));
    EXPECT_EQ(PixelAt(5, 5), (Rgb{120, 0, 200}));
    EXPECT_EQ(PixelAt(21, 1), (Rgb{0, 200, 100}));
}

}  // namespace
