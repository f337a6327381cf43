// Hornrush started as a person starts it: the built program with the README's option, from
// another folder, under an X server; its menu read from the server's screen, then Escape
// typed through the server.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "desktop.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using desktop::ReadFile;

// The colour at (x, y) of a screenshot in XWD format as 0xRRGGBB; all ones when outside.
uint32_t pixel(const std::string& xwd, int px, int py) {
    auto field = [&](int i) {
        const auto* p = reinterpret_cast<const unsigned char*>(xwd.data()) + 4 * i;
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    };
    if (xwd.size() < 100) return 0xFFFFFFFF;
    const uint32_t headerSize = field(0), bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
    const size_t at = headerSize + 12 * colours + size_t(py) * bytesPerLine + size_t(px) * bitsPerPixel / 8;
    if (bitsPerPixel != 32 || at + 4 > xwd.size()) return 0xFFFFFFFF;
    const auto* p = reinterpret_cast<const unsigned char*>(xwd.data()) + at;
    const bool lsbFirst = field(7) == 0;
    const uint32_t value = lsbFirst ? (uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0])
                                    : (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
    return value & 0xFFFFFF;
}

int brightPixels(const std::string& xwd, int left, int top, int width, int height) {
    int bright = 0;
    for (int py = top; py < top + height; ++py) {
        for (int px = left; px < left + width; ++px) {
            const uint32_t c = pixel(xwd, px, py);
            bright += c != 0xFFFFFFFF && (c >> 16 & 0xFF) > 128 && (c >> 8 & 0xFF) > 128 && (c & 0xFF) > 128;
        }
    }
    return bright;
}

TEST(HornrushStart, ShowsTheMenuAndEndsWithStatusZeroOnEscape) {
    const fs::path built = fs::path(TEST_BINARY_DIR) / "hornrush";
    ASSERT_TRUE(fs::exists(built / "hornrush")) << built;

    // A copy of the program's folder, so that the "db.dat" it writes is this test's own.
    const fs::path work = fs::temp_directory_path() / ("hornrush_start." + std::to_string(getpid()));
    fs::remove_all(work);
    fs::create_directories(work / "game");
    fs::create_directories(work / "screen");
    for (const auto& entry : fs::directory_iterator(built)) {
        if (entry.is_regular_file() && entry.path().filename() != "db.dat") {
            fs::copy_file(entry.path(), work / "game" / entry.path().filename());
        }
    }
    fs::permissions(work / "game" / "hornrush", fs::perms::owner_all);

    desktop::XServer x("1024x768x24", work / "screen");
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    fs::current_path(work);  // not the program's folder: it must find its data by itself
    desktop::Program game(x, {(work / "game" / "hornrush").string(), "--quiet"}, {"SDL_VIDEODRIVER=x11"}, {}, work);
    ASSERT_GT(game.pid(), 0);

    ASSERT_TRUE(game.waitForWindow()) << "no window; stderr: " << game.standardError();
    const std::string window = game.windowId();
    const std::string info = x.run({"xwininfo", "-id", window});
    EXPECT_NE(info.find("Width: 800\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Height: 600\n"), std::string::npos) << info;

    // The menu: white words along the top line and the achievements line, black below.
    const std::string geometry = x.xdotool({"getwindowgeometry", "--shell", window});
    int left = 0, top = 0;
    std::sscanf(geometry.c_str() + geometry.find("X="), "X=%d\nY=%d", &left, &top);
    std::string screen;
    for (int i = 0; i < 100 && brightPixels(screen, left + 200, top, 60, 18) == 0; ++i) {  // "einfach"
        std::this_thread::sleep_for(50ms);
        screen = x.screenshot();
    }
    EXPECT_GT(brightPixels(screen, left + 200, top, 60, 18), 10) << "no text where \"einfach\" is drawn";
    EXPECT_GT(brightPixels(screen, left, top + 20, 150, 16), 10) << "no text where \"Errungenschaften\" is drawn";
    EXPECT_EQ(brightPixels(screen, left + 200, top + 200, 400, 300), 0) << "the field below the menu is not dark";

    EXPECT_EQ(game.exitStatus(0ms), std::nullopt) << "the game ended before Escape";
    x.xdotool({"windowfocus", "--sync", window});
    game.key("Escape");
    EXPECT_EQ(game.exitStatus(10s), 0) << game.standardError();

    const std::string progress = ReadFile(work / "game" / "db.dat");
    ASSERT_EQ(progress.size(), 5u);
    EXPECT_EQ(progress[4], 0) << "the clean end clears the run flag";
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(work);
}

}  // namespace
