// Trunkwell's menu showing a pack whose one line is fifty million characters long: the row is
// drawn as far as the window reaches, so the game keeps its memory bounded and answers Escape.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "desktop.h"
#include "tests/sanitizer.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The sanitizer's shadow and redzones add to every block: a bound that still catches a row that
// grows with its length (gigabytes before), not one that weighs the sanitizer.
constexpr long kPeakBoundKb = (kAddressSanitizer ? 2 : 1) * 300 * 1024;

// The program's peak resident memory so far; 0 once it has gone.
long PeakKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return 0;
}

// Waits for the time while the peak stays within the bound; false as soon as it passes it.
bool StaysWithinBound(pid_t pid, std::chrono::milliseconds time, long& peak) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
        peak = std::max(peak, PeakKb(pid));
        if (peak > kPeakBoundKb) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

TEST(MirrorpuzzleLongLine, MenuWithAFiftyMillionCharacterRowStaysSmallAndAnswersEscape) {
    desktop::XServer x("1280x1024x24");
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    const fs::path work = fs::path(TEST_BINARY_DIR) / ("mirrorpuzzle_long_line." + std::to_string(getpid()));
    desktop::CopyTrunkwell(work);
    std::ofstream(work / "game" / "mappacks" / "Endless") << std::string(50000000, 'M') << "\n";

    desktop::Program game(x, {(work / "game" / "mirrorpuzzle").string()}, {"SDL_VIDEODRIVER=x11"}, {}, work);
    ASSERT_TRUE(game.waitForWindow({"--name", "^Trunkwell$"})) << game.standardError();
    long peak = 0;
    ASSERT_TRUE(StaysWithinBound(game.pid(), 1s, peak)) << "the pack list took " << peak << " kB";
    x.xdotool({"windowfocus", "--sync", game.windowId()});
    game.click(150, 250);  // the pack: its maps' list shows the long row
    ASSERT_TRUE(StaysWithinBound(game.pid(), 2s, peak)) << "the long row took " << peak << " kB";
    ASSERT_EQ(game.exitStatus(0ms), std::nullopt) << game.standardError();

    // The first Escape leads back to the pack list, so the game still runs; the next ends it.
    // On a busy machine two presses may fall into one frame and count once: so press again.
    const auto escape = std::chrono::steady_clock::now();
    game.key("Escape");
    ASSERT_TRUE(StaysWithinBound(game.pid(), 500ms, peak)) << "after Escape: " << peak << " kB";
    EXPECT_EQ(game.exitStatus(0ms), std::nullopt) << "the click did not open the pack";
    std::optional<int> status;
    for (int i = 0; i < 15 && !status; ++i) {
        peak = std::max(peak, PeakKb(game.pid()));
        game.key("Escape");
        status = game.exitStatus(2s);
    }
    EXPECT_EQ(status, std::optional<int>(0)) << game.standardError();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - escape).count();
    std::printf("peak resident memory %ld kB; ended %.2f s after the first Escape, the second 0.5 s later\n", peak,
                seconds);
    EXPECT_LE(peak, kPeakBoundKb);
    if (!::testing::Test::HasFailure()) fs::remove_all(work);
}

}  // namespace
