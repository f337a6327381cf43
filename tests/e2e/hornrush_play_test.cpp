// Hornrush played as a person plays it: the built program in a window of an X server, clicked
// and typed at through the server (xdotool), its sound mixed into a wave file by OpenAL Soft,
// its window read back for screenshots, and "db.dat" read after it ended. Also checks that the
// shipped pictures and horn call are fit for the game's blending and looping.
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "desktop.h"
#include "platform/audio_sample.h"
#include "platform/image.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kBuilt = fs::path(TEST_BINARY_DIR) / "hornrush";
const fs::path kScreens = fs::path(TEST_BINARY_DIR) / "screenshots";
const std::vector<std::string> kGameFiles = {"hornrush",  "horn.png", "clock.png", "light.png", "shoes.png",
                                             "wind.png",  "bg.png",   "player.png", "horn.wav"};

using desktop::ReadFile;
using desktop::XServer;

struct Rgb {
    int r = 0, g = 0, b = 0;
    int sum() const { return r + g + b; }
};

struct Shot {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    Rgb at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

void savePng(const Shot& shot, const fs::path& path) {
    std::string raw;
    for (int y = 0; y < shot.height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < shot.width; ++x) {
            const Rgb p = shot.at(x, y);
            raw += {char(p.r), char(p.g), char(p.b)};
        }
    }
    uLongf size = compressBound(uLong(raw.size()));
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()));
    packed.resize(size);
    auto be32 = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
    auto chunk = [&](const std::string& type, const std::string& data) {
        const std::string body = type + data;
        return be32(uint32_t(data.size())) + body +
               be32(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
    };
    const std::string header = be32(uint32_t(shot.width)) + be32(uint32_t(shot.height)) + std::string("\x08\x02\x00\x00\x00", 5);
    std::ofstream(path, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n", 8) << chunk("IHDR", header)
                                          << chunk("IDAT", packed) << chunk("IEND", "");
}

// Xlib, loaded at run time so that the test program needs no link to it.
class XLib {
public:
    XLib() : handle_(dlopen("libX11.so.6", RTLD_NOW)) {
        if (!handle_) return;
        open_ = reinterpret_cast<decltype(open_)>(dlsym(handle_, "XOpenDisplay"));
        close_ = reinterpret_cast<decltype(close_)>(dlsym(handle_, "XCloseDisplay"));
        getImage_ = reinterpret_cast<decltype(getImage_)>(dlsym(handle_, "XGetImage"));
        attributes_ = reinterpret_cast<decltype(attributes_)>(dlsym(handle_, "XGetWindowAttributes"));
    }
    ~XLib() {
        if (handle_) dlclose(handle_);
    }
    bool loaded() const { return open_ && close_ && getImage_ && attributes_; }

    // The window's contents as the X server holds them.
    std::optional<Shot> grab(const std::string& display, unsigned long window) const {
        Display* d = open_(display.c_str());
        if (!d) return std::nullopt;
        std::optional<Shot> shot;
        XWindowAttributes attributes{};
        if (attributes_(d, window, &attributes)) {
            if (XImage* image = getImage_(d, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                                          AllPlanes, ZPixmap)) {
                shot = Shot{attributes.width, attributes.height, {}};
                auto channel = [](unsigned long pixel, unsigned long mask) {
                    int shift = 0;
                    while (mask && !(mask & 1)) mask >>= 1, ++shift;
                    return int(((pixel >> shift) & mask) * 255 / (mask ? mask : 1));
                };
                for (int y = 0; y < attributes.height; ++y) {
                    for (int x = 0; x < attributes.width; ++x) {
                        const unsigned long p = image->f.get_pixel(image, x, y);
                        shot->pixels.push_back({channel(p, image->red_mask), channel(p, image->green_mask),
                                                channel(p, image->blue_mask)});
                    }
                }
                image->f.destroy_image(image);
            }
        }
        close_(d);
        return shot;
    }

private:
    void* handle_;
    Display* (*open_)(const char*) = nullptr;
    int (*close_)(Display*) = nullptr;
    XImage* (*getImage_)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int) = nullptr;
    Status (*attributes_)(Display*, Window, XWindowAttributes*) = nullptr;
};

// One start of the game from its own folder, in the X server's display, the pointer on it.
struct Game : desktop::Program {
    Game(const XServer& x, const fs::path& folder, std::vector<std::string> arguments, std::vector<std::string> env)
        : Program(x, withProgram(folder, std::move(arguments)), std::move(env), {"SDL_VIDEODRIVER"}, folder) {
        if (waitForWindow()) pointAt(400, 300);
    }
    bool started() const { return window() != 0; }

    static std::vector<std::string> withProgram(const fs::path& folder, std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), (folder / "hornrush").string());
        return arguments;
    }
};

Shot grab(const XLib& xlib, const XServer& x, const Game& game, const std::string& name) {
    std::optional<Shot> shot = xlib.grab(x.display(), game.window());
    if (!shot) return {};
    fs::create_directories(kScreens);
    savePng(*shot, kScreens / ("hornrush-" + name + ".png"));
    return *shot;
}

// Waits until the menu's first line shows in the window's top-left corner.
bool menuShown(const XLib& xlib, const XServer& x, const Game& game) {
    for (int i = 0; i < 100; ++i) {
        std::optional<Shot> shot = xlib.grab(x.display(), game.window());
        if (shot && shot->width >= 60) {
            int lit = 0;
            for (int y = 0; y < 15; ++y)
                for (int px = 0; px < 60; ++px) lit += shot->at(px, y).sum() > 300;
            if (lit > 20) return true;
        }
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

// Stereo sound that OpenAL Soft's wave writer left: 16-bit or 32-bit float samples.
struct Heard {
    int rate = 0;
    std::vector<float> left, right;
};

std::optional<Heard> readHeard(const fs::path& path) {
    const std::string data = ReadFile(path);
    if (data.size() < 12 || data.compare(0, 4, "RIFF") != 0 || data.compare(8, 4, "WAVE") != 0) return std::nullopt;
    auto u16 = [&](size_t at) { return unsigned(uint8_t(data[at])) | unsigned(uint8_t(data[at + 1])) << 8; };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    Heard heard;
    int channels = 0, bits = 0;
    bool isFloat = false;
    for (size_t at = 12; at + 8 <= data.size();) {
        const std::string id = data.substr(at, 4);
        const size_t size = std::min<size_t>(u32(at + 4), data.size() - at - 8);
        const size_t body = at + 8;
        if (id == "fmt ") {
            const unsigned tag = u16(body);
            channels = int(u16(body + 2));
            heard.rate = int(u32(body + 4));
            bits = int(u16(body + 14));
            isFloat = tag == 3 || (tag == 0xFFFE && size >= 26 && u16(body + 24) == 3);
        } else if (id == "data" && channels == 2 && (bits == 16 || (bits == 32 && isFloat))) {
            const size_t frame = size_t(channels) * size_t(bits / 8);
            for (size_t f = body; f + frame <= body + size; f += frame) {
                for (int c = 0; c < 2; ++c) {
                    float v;
                    if (bits == 16) {
                        v = float(int16_t(u16(f + 2 * c))) / 32768.0f;
                    } else {
                        const uint32_t word = u32(f + 4 * c);
                        std::memcpy(&v, &word, 4);
                    }
                    (c ? heard.right : heard.left).push_back(v);
                }
            }
        }
        at = body + size + (size & 1);
    }
    if (heard.left.empty()) return std::nullopt;
    return heard;
}

double energy(const std::vector<float>& v, size_t from, size_t to) {
    double e = 0;
    for (size_t i = from; i < std::min(to, v.size()); ++i) e += double(v[i]) * v[i];
    return e;
}

class HornrushPlay : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool"}) {
            if (!desktop::OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
        }
        if (!xlib.loaded()) GTEST_SKIP() << "libX11 cannot be loaded";
        for (const std::string& file : kGameFiles) ASSERT_TRUE(fs::exists(kBuilt / file)) << kBuilt / file;
        folder = fs::path(TEST_BINARY_DIR) / ("hornrush_play." + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const std::string& file : kGameFiles) fs::copy_file(kBuilt / file, folder / file);
        ASSERT_TRUE(x.running()) << "Xvfb did not start";
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(folder);
    }
    std::vector<uint8_t> db() const {
        const std::string bytes = ReadFile(folder / "db.dat");
        return {bytes.begin(), bytes.end()};
    }

    XLib xlib;
    XServer x{"1024x768x24"};
    fs::path folder;
};

// The tile of achievement i on the achievements screen: rows 150 pixels apart, tiles 130.
struct Tile {
    int x, y;
};
Tile tileOf(int index) { return {10 + 130 * (index % 6), 150 * (index / 6) + 10}; }

TEST_F(HornrushPlay, UnlocksKeptInDbDatShowOnTheAchievementsScreen) {
    const fs::path alsoftConf = folder / "alsoft.conf";
    std::ofstream(alsoftConf) << "[general]\ndrivers=wave\n[wave]\nfile=" << (folder / "heard.wav").string() << "\n";
    {
        Game game(x, folder, {}, {"ALSOFT_CONF=" + alsoftConf.string()});
        ASSERT_TRUE(game.started()) << game.standardError();
        ASSERT_TRUE(menuShown(xlib, x, game));
        game.click(420, 8);  // "mittel"
        std::this_thread::sleep_for(1500ms);  // standing in the corner, facing down, listening
        // More than 90 degrees, pressed and released in one xdotool run (see the lit-round check).
        x.xdotool({"keydown", "Left", "sleep", "1", "keyup", "Left"});
        game.holdKey("Up", 800ms);            // out over the edge: 21
        game.holdButton(3, 400ms);            // 20
        game.key("Escape");
        std::this_thread::sleep_for(300ms);
        game.key("Escape");
        ASSERT_EQ(game.exitStatus(10s), 0) << game.standardError();
    }
    const std::vector<uint8_t> first = db();
    ASSERT_EQ(first.size(), 5u);
    EXPECT_EQ(first[0], 0xFF);
    EXPECT_EQ(first[1], 0xFF);
    EXPECT_EQ(first[2], 0xCF) << "exactly 20 and 21 unlocked";
    EXPECT_EQ(first[4], 0) << "clean exit";

    // The horns sounded from the click on, through OpenAL: all three lie to the right of the
    // player in the window, so facing down the window it hears them on its left.
    std::optional<Heard> heard = readHeard(folder / "heard.wav");
    ASSERT_TRUE(heard) << "no sound file from OpenAL";
    size_t start = 0;
    while (start < heard->left.size() && std::abs(heard->left[start]) + std::abs(heard->right[start]) < 1e-4f) ++start;
    ASSERT_LT(start, heard->left.size()) << "the horns were silent";
    const size_t from = start + size_t(heard->rate) / 10, to = start + size_t(heard->rate);
    EXPECT_GT(energy(heard->left, from, to), 1.2 * energy(heard->right, from, to));
    EXPECT_GT(energy(heard->left, from, to) / double(to - from), 1e-5) << "audible";

    fs::remove(folder / "heard.wav");
    {
        Game game(x, folder, {"--quiet"}, {"ALSOFT_CONF=" + alsoftConf.string()});
        ASSERT_TRUE(game.started()) << game.standardError();
        ASSERT_TRUE(menuShown(xlib, x, game));
        EXPECT_EQ(db().size() >= 5 ? db()[4] : -1, 1) << "the run flag is set while the game runs";
        game.click(60, 25);  // "Errungenschaften"
        std::this_thread::sleep_for(700ms);
        const Shot shot = grab(xlib, x, game, "achievements");
        ASSERT_EQ(shot.width, 800);
        // Every tile in its row's locked colour but 20 and 21, achieved (seen after the restart),
        // and only those two show their text.
        const Rgb locked[4] = {{128, 0, 0}, {128, 128, 0}, {0, 128, 0}, {0, 0, 128}};
        for (int i = 0; i < 24; ++i) {
            const Tile t = tileOf(i);
            const Rgb expected = (i == 20 || i == 21) ? Rgb{50, 50, 245} : locked[i / 6];
            // Halfway down the bevel's gradient from base + 30 to base - 30, each end clamped.
            auto middle = [](int base) { return (std::min(base + 30, 255) + std::max(base - 30, 0)) / 2; };
            const Rgb seen = shot.at(t.x + 5, t.y + 40);
            EXPECT_NEAR(seen.r, middle(expected.r), 8) << "tile " << i;
            EXPECT_NEAR(seen.g, middle(expected.g), 8) << "tile " << i;
            EXPECT_NEAR(seen.b, middle(expected.b), 8) << "tile " << i;
            int dark = 0;
            for (int y = t.y + 12; y < t.y + 68; ++y)
                for (int px = t.x + 8; px < t.x + 112; ++px) dark += shot.at(px, y).sum() < 90;
            EXPECT_EQ(dark > 20, i == 20 || i == 21) << "text pixels on tile " << i << ": " << dark;
        }
        game.key("Escape");
        std::this_thread::sleep_for(300ms);
        game.key("Escape");
        ASSERT_EQ(game.exitStatus(10s), 0) << game.standardError();
    }
    EXPECT_FALSE(fs::exists(folder / "heard.wav")) << "--quiet made OpenAL open a device";
    const std::vector<uint8_t> after = db();
    ASSERT_EQ(after.size(), 5u);
    EXPECT_EQ(after[2], 0xCF);
    EXPECT_EQ(after[4], 0);
}

// Pixels of an item's dark outline with light on both sides, away from the player (found by
// its jacket, the one green that is drawn without multiplying): an item that the light shows.
int litItemPixels(const Shot& shot) {
    double px = 0, py = 0;
    int jacket = 0;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const Rgb p = shot.at(x, y);
            if (p.g > 130 && p.g > p.r + 50 && p.g > p.b + 40) px += x, py += y, ++jacket;
        }
    }
    if (!jacket) return 0;
    px /= jacket, py /= jacket;
    auto bright = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < shot.width && y < shot.height && shot.at(x, y).sum() > 300;
    };
    auto enclosed = [&](int x, int y, int dx, int dy) {
        bool before = false, after = false;
        for (int d = 1; d <= 4; ++d) {
            before |= bright(x - d * dx, y - d * dy);
            after |= bright(x + d * dx, y + d * dy);
        }
        return before && after;
    };
    int count = 0;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const int sum = shot.at(x, y).sum();
            if (sum < 30 || sum >= 200 || std::hypot(x - px, y - py) < 24) continue;
            count += enclosed(x, y, 1, 0) && enclosed(x, y, 0, 1);
        }
    }
    return count;
}

TEST_F(HornrushPlay, EasyRoundIsFaintlyLitAndHardRoundDarkButForTheLight) {
    Game game(x, folder, {"--quiet"}, {});
    ASSERT_TRUE(game.started()) << game.standardError();
    ASSERT_TRUE(menuShown(xlib, x, game));
    struct Case {
        const char* name;
        int wordX;
        bool backdrop;
    } cases[] = {{"einfach", 220, true}, {"schwer", 620, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game.click(c.wordX, 8);
        std::this_thread::sleep_for(400ms);
        // About 45 degrees, towards the middle of the field. Press and release in one xdotool
        // run: a second run started on a busy machine can come late enough for the figure to
        // turn past 90 degrees and walk along the top edge with its light outside the window.
        x.xdotool({"keydown", "Left", "sleep", "0.2", "keyup", "Left"});
        game.holdKey("Up", 4000ms);
        const std::optional<Shot> walked = xlib.grab(x.display(), game.window());
        ASSERT_TRUE(walked);
        ASSERT_EQ(walked->width, 800);

        // Far from the player (upper right) only the backdrop can light the ground.
        int nonBlack = 0, farTotal = 0;
        for (int y = 40; y < 200; ++y) {
            for (int px = 560; px < 790; ++px) {
                nonBlack += walked->at(px, y).sum() > 0;
                farTotal += walked->at(px, y).sum();
            }
        }
        const int farPixels = 160 * 230;
        if (c.backdrop) {
            EXPECT_GT(nonBlack, farPixels * 9 / 10);
            EXPECT_LT(farTotal / farPixels, 3 * 110) << "the backdrop is faint";
        } else {
            EXPECT_EQ(nonBlack, 0);
        }
        // The light cone and the player's disc: a bright patch of a few thousand pixels (left of
        // where popups would show).
        int bright = 0;
        for (int y = 0; y < walked->height; ++y)
            for (int px = 0; px < 560; ++px) bright += walked->at(px, y).sum() > 3 * 120;
        EXPECT_GT(bright, 1000);
        EXPECT_LT(bright, 30000);

        // For the picture: a narrower, longer cone turning on the spot; keep the view in which
        // the light shows the most of an item.
        game.holdKey("Page_Up", 160ms);
        x.xdotool({"keydown", "Left"});
        Shot shot;
        int best = -1;
        for (int i = 0; i < 24; ++i) {
            std::optional<Shot> view = xlib.grab(x.display(), game.window());
            ASSERT_TRUE(view);
            const int lit = litItemPixels(*view);
            if (lit > best) best = lit, shot = *view;
            std::this_thread::sleep_for(60ms);
        }
        x.xdotool({"keyup", "Left"});
        fs::create_directories(kScreens);
        savePng(shot, kScreens / ("hornrush-" + std::string(c.name) + ".png"));
        std::printf("%s: %d outline pixels of items in the light\n", c.name, best);
        game.key("Escape");  // back to the menu
        std::this_thread::sleep_for(300ms);
    }
    game.key("Escape");
    EXPECT_EQ(game.exitStatus(10s), 0) << game.standardError();
}

// The shipped pictures and sound, as the game loads them.
TEST(HornrushData, ItemsVanishOutsideTheirShapeUnderMultiply) {
    for (const char* name : {"horn.png", "clock.png", "light.png", "shoes.png", "wind.png"}) {
        SCOPED_TRACE(name);
        platform::Image image = platform::LoadImage((kBuilt / name).string());
        ASSERT_TRUE(image);
        EXPECT_GE(image->width, 16);
        EXPECT_LE(image->width, 24);
        EXPECT_GE(image->height, 16);
        EXPECT_LE(image->height, 24);
        int shape = 0, outline = 0, body = 0;
        for (uint32_t pixel : image->frames[0]) {
            const auto* p = reinterpret_cast<const uint8_t*>(&pixel);
            if (p[3] == 0) {
                // Multiply blending ignores alpha: an empty pixel must be white to change nothing.
                EXPECT_EQ(p[0] & p[1] & p[2], 255) << "empty pixel not white";
                continue;
            }
            ++shape;
            const int light = p[0] + p[1] + p[2];
            outline += light < 3 * 80;
            body += light > 3 * 170;
        }
        const int pixels = image->width * image->height;
        EXPECT_GT(shape, pixels / 4) << "shape too small to see";
        EXPECT_LT(shape, pixels * 9 / 10) << "no room round the shape";
        EXPECT_GT(outline, 10) << "a dark outline keeps it readable on the lit ground";
        EXPECT_GT(body, 10) << "a light body";
    }
}

TEST(HornrushData, PlayerFacesTheTopEdgeAndGroundTilesSeamlessly) {
    platform::Image player = platform::LoadImage((kBuilt / "player.png").string());
    ASSERT_TRUE(player);
    EXPECT_EQ(player->width, 10);
    auto alpha = [&](int x, int y) { return reinterpret_cast<const uint8_t*>(&player->frames[0][y * player->width + x])[3]; };
    EXPECT_EQ(alpha(0, 0), 0) << "corners masked";
    EXPECT_EQ(alpha(9, player->height - 1), 0);
    EXPECT_EQ(alpha(4, 0) | alpha(5, 0), 255) << "the front touches the top edge beside the handle (5, 0)";

    platform::Image ground = platform::LoadImage((kBuilt / "bg.png").string());
    ASSERT_TRUE(ground);
    const int w = ground->width, h = ground->height;
    auto px = [&](int x, int y) { return reinterpret_cast<const uint8_t*>(&ground->frames[0][y * w + x]); };
    double light = 0, inner = 0, seamX = 0, seamY = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            ASSERT_EQ(px(x, y)[3], 255) << "ground must be opaque";
            for (int c = 0; c < 3; ++c) {
                light += px(x, y)[c];
                if (x + 1 < w) inner += std::abs(px(x, y)[c] - px(x + 1, y)[c]);
            }
        }
        for (int c = 0; c < 3; ++c) seamX += std::abs(px(w - 1, y)[c] - px(0, y)[c]);
    }
    for (int x = 0; x < w; ++x)
        for (int c = 0; c < 3; ++c) seamY += std::abs(px(x, h - 1)[c] - px(x, 0)[c]);
    EXPECT_GT(light / (3.0 * w * h), 170) << "light enough for the cone to show it";
    const double perNeighbour = inner / ((w - 1) * h);
    EXPECT_LT(seamX / h, 2 * perNeighbour) << "left and right edges meet";
    EXPECT_LT(seamY / w, 2 * perNeighbour) << "top and bottom edges meet";
}

TEST(HornrushData, HornCallLoopsWithoutAClick) {
    platform::AudioSample horn = platform::LoadAudioSample((kBuilt / "horn.wav").string());
    ASSERT_TRUE(horn);
    EXPECT_EQ(horn->format, platform::SF_MONO16LE);
    EXPECT_TRUE(horn->hertz == 22050 || horn->hertz == 44100) << horn->hertz;
    EXPECT_GE(horn->length, horn->hertz);
    EXPECT_LE(horn->length, 2 * horn->hertz);
    ASSERT_EQ(int(horn->samples.size()), 2 * horn->length);
    auto sample = [&](int i) { return int(int16_t(horn->samples[2 * i] | horn->samples[2 * i + 1] << 8)); };
    int peak = 0, steepest = 0;
    for (int i = 0; i < horn->length; ++i) {
        peak = std::max(peak, std::abs(sample(i)));
        if (i > 0) steepest = std::max(steepest, std::abs(sample(i) - sample(i - 1)));
    }
    EXPECT_GT(peak, 8000) << "loud enough to hear";
    // Wrapping from the last sample to the first is a step like any other inside the call.
    EXPECT_LE(std::abs(sample(horn->length - 1) - sample(0)), steepest / 4);
}

}  // namespace
