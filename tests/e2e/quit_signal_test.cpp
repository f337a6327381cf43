// SIGTERM and SIGINT sent to the built programs while they play: each ends cleanly with status 0,
// Trunkwell from inside a map (one whose script never returns included), Hornrush from inside a
// round with "db.dat" written as on a normal exit.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "desktop.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool WaitFor(const fs::path& file) {
    for (int i = 0; i < 300 && !fs::exists(file); ++i) std::this_thread::sleep_for(50ms);
    return fs::exists(file);
}

TEST(QuitSignal, EndsTrunkwellInsideAMap) {
    struct Case {
        const char* what;
        int signal;
        const char* script;  // the map's init; it marks the folder once the map is being played
    } cases[] = {
        {"a map being played", SIGTERM,
         "io.open('playing', 'w'):close() SetPlayerPosition(100, 100) AddAntimatter(900, 700)"},
        {"an init that never returns", SIGINT, "io.open('playing', 'w'):close() while true do end"},
    };
    desktop::XServer x("1280x1024x24");
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    for (const Case& c : cases) {
        const fs::path work = fs::path(TEST_BINARY_DIR) / ("quit_signal_trunkwell." + std::to_string(getpid()));
        fs::remove_all(work);
        fs::create_directories(work / "game");
        for (const char* part : {"mirrorpuzzle", "data", "fonts", "gfx", "maps", "mirrors"}) {
            fs::copy(fs::path(TEST_BINARY_DIR) / "mirrorpuzzle" / part, work / "game" / part, fs::copy_options::recursive);
        }
        fs::create_directories(work / "game" / "mappacks");
        std::ofstream(work / "game" / "mappacks" / "Signals") << "Signal\n";
        std::ofstream(work / "game" / "maps" / "Signal.lua") << "function Signal_init() " << c.script << " end\n";
        desktop::Program game(x, {(work / "game" / "mirrorpuzzle").string()}, {"SDL_VIDEODRIVER=x11"}, {}, work);
        ASSERT_TRUE(game.waitForWindow({"--name", "^Trunkwell$"})) << c.what << ": " << game.standardError();
        // The pack, then its map, both in the first row; a click that a busy start swallows
        // is made again.
        for (int i = 0; i < 10 && !fs::exists(work / "game" / "playing"); ++i) {
            game.click(150, 250);
            std::this_thread::sleep_for(700ms);
        }
        ASSERT_TRUE(WaitFor(work / "game" / "playing")) << c.what << ": the map did not start";
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(game.exitStatus(0ms), std::nullopt) << c.what;

        ::kill(game.pid(), c.signal);
        EXPECT_EQ(game.exitStatus(10s), std::optional<int>(0)) << c.what << ": " << game.standardError();
        EXPECT_EQ(game.standardOutput(), "") << c.what;
        if (!::testing::Test::HasFailure()) fs::remove_all(work);
    }
}

TEST(QuitSignal, EndsHornrushInsideARoundAndWritesItsProgress) {
    const fs::path built = fs::path(TEST_BINARY_DIR) / "hornrush";
    const fs::path work = fs::path(TEST_BINARY_DIR) / ("quit_signal_hornrush." + std::to_string(getpid()));
    fs::remove_all(work);
    fs::create_directories(work);
    for (const char* file : {"hornrush", "horn.png", "clock.png", "light.png", "shoes.png", "wind.png", "bg.png",
                             "player.png", "horn.wav"}) {
        fs::copy_file(built / file, work / file);
    }

    desktop::XServer x("1024x768x24");
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    desktop::Program game(x, {(work / "hornrush").string(), "--quiet"}, {"SDL_VIDEODRIVER=x11"}, {}, work);
    ASSERT_TRUE(game.waitForWindow()) << game.standardError();
    // "mittel", then the right button, which unlocks achievement 20 in a round; again in case a
    // busy start swallowed the click (inside the round the left button does nothing).
    for (int i = 0; i < 3; ++i) {
        std::this_thread::sleep_for(500ms);
        game.click(420, 8);
        std::this_thread::sleep_for(500ms);
        game.holdButton(3, 300ms);
    }
    EXPECT_EQ(game.exitStatus(0ms), std::nullopt);

    ::kill(game.pid(), SIGTERM);
    EXPECT_EQ(game.exitStatus(10s), std::optional<int>(0)) << game.standardError();
    const std::string progress = desktop::ReadFile(work / "db.dat");
    ASSERT_EQ(progress.size(), 5u);
    EXPECT_EQ(progress[20 / 8] >> (20 % 8) & 1, 0) << "the round's unlock is kept";
    EXPECT_EQ(progress[4], 0) << "the clean end clears the run flag";
    if (!::testing::Test::HasFailure()) fs::remove_all(work);
}

}  // namespace
