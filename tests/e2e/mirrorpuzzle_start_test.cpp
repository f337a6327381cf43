// Trunkwell started as a person starts it: the built program under an X server, from another
// folder, its window found by title and measured, then Escape typed through the X server.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "desktop.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(MirrorpuzzleStart, OpensTrunkwellWindowAndEndsOnEscape) {
    const fs::path program = fs::path(TEST_BINARY_DIR) / "mirrorpuzzle" / "mirrorpuzzle";
    ASSERT_TRUE(fs::exists(program)) << program;
    desktop::XServer x("1280x1024x24");
    ASSERT_TRUE(x.running()) << "Xvfb did not start";

    const fs::path work = fs::path(TEST_BINARY_DIR) / ("mirrorpuzzle_start." + std::to_string(getpid()));
    fs::create_directories(work);
    fs::current_path(work);  // not the program's folder: it must find its data by itself
    desktop::Program game(x, {program.string()}, {"SDL_VIDEODRIVER=x11"}, {}, work);
    ASSERT_GT(game.pid(), 0);

    ASSERT_TRUE(game.waitForWindow({"--name", "^Trunkwell$"}))
        << "no window titled Trunkwell; stderr: " << game.standardError();
    const std::string window = game.windowId();
    EXPECT_EQ(x.xdotool({"getwindowname", window}), "Trunkwell\n");
    const std::string info = x.run({"xwininfo", "-id", window});
    EXPECT_NE(info.find("Width: 1024\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Height: 768\n"), std::string::npos) << info;

    // Let a few frames pass, then type Escape into the focused window.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(game.exitStatus(0ms), std::nullopt) << "the game ended before Escape";
    x.xdotool({"windowfocus", "--sync", window});
    game.pointAt(500, 400);
    game.key("Escape");
    EXPECT_EQ(game.exitStatus(15s), std::optional<int>(0)) << "stderr: " << game.standardError();
    EXPECT_EQ(game.standardOutput(), "");
    fs::current_path(TEST_BINARY_DIR);
    if (!::testing::Test::HasFailure()) fs::remove_all(work);
}

}  // namespace
