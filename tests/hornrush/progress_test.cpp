// The progress file "db.dat": its bytes at start and at the clean exit.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include <filesystem>
#include <optional>
#include <set>
#include <vector>

// Handed to posix_spawn so the child gets the test's environment.
extern char** environ;

#include "harness.h"
#include "hornrush/achievements.h"
#include "hornrush/progress.h"
#include "hornrush/state.h"
#include "platform/input.h"
#include "tests/mount.h"

namespace {

using Bytes = std::vector<uint8_t>;
using harness::operator+;

// Indices whose qb is 0.
std::set<int> unlocked() {
    std::set<int> result;
    for (int i = 0; i < c::gb; ++i) {
        if (achievements[i]->qb == 0) result.insert(i);
    }
    return result;
}

// Indices whose sd is nonzero: the ones shown as new.
std::set<int> fresh() {
    std::set<int> result;
    for (int i = 0; i < c::gb; ++i) {
        if (achievements[i]->sd != 0) result.insert(i);
    }
    return result;
}

class Progress : public ::testing::Test {
protected:
    // StartAndCleanExit calls this once per case, so each case loads into freshly created
    // achievements.
    void SetUp() override {
        restoreStartValues();
        createAchievements();
    }
    harness::GameFolder folder{false};
};

struct StartCase {
    const char* name;
    std::optional<Bytes> file;      // none: no "db.dat"
    std::set<int> unlockedAfter;    // after loadProgress
    std::set<int> freshAfter;       // shown as new
    std::optional<Bytes> fileAfter;  // "db.dat" right after loadProgress; none: still missing
    // Byte 3 is zeroed before the comparison.
    Bytes fileAtExit;               // after saveProgress; byte 3 is not compared
};

TEST_F(Progress, StartAndCleanExit) {
    const std::set<int> all = [] {
        std::set<int> s;
        for (int i = 0; i < 24; ++i) s.insert(i);
        return s;
    }();
    // As the cases expect: loadProgress sets byte 4 to 1 in a file of at least 5 bytes and keeps
    // the rest, extra bytes too, but leaves missing or shorter files alone. A nonzero byte 4
    // unlocks 19 and marks it new unless it was already unlocked. saveProgress always writes 5
    // bytes with byte 4 at 0. Bytes missing from a short file leave their achievements locked.
    const StartCase cases[] = {
        {"no file", std::nullopt, {}, {}, std::nullopt, {0xFF, 0xFF, 0xFF, 0, 0}},
        {"clean, all locked", Bytes{0xFF, 0xFF, 0xFF, 0x42, 0}, {}, {}, Bytes{0xFF, 0xFF, 0xFF, 0x42, 1},
         {0xFF, 0xFF, 0xFF, 0, 0}},
        {"0 and 9 unlocked", Bytes{0xFE, 0xFD, 0xFF, 0, 0}, {0, 9}, {}, Bytes{0xFE, 0xFD, 0xFF, 0, 1},
         {0xFE, 0xFD, 0xFF, 0, 0}},
        {"run flag 1 unlocks 19", Bytes{0xFF, 0xFF, 0xFF, 0, 1}, {19}, {19}, Bytes{0xFF, 0xFF, 0xFF, 0, 1},
         {0xFF, 0xFF, 0xF7, 0, 0}},
        {"run flag 0x80 unlocks 19", Bytes{0xFF, 0xFF, 0xFF, 0, 0x80}, {19}, {19}, Bytes{0xFF, 0xFF, 0xFF, 0, 1},
         {0xFF, 0xFF, 0xF7, 0, 0}},
        {"run flag with 19 unlocked", Bytes{0xFF, 0xFF, 0xF7, 0, 1}, {19}, {}, Bytes{0xFF, 0xFF, 0xF7, 0, 1},
         {0xFF, 0xFF, 0xF7, 0, 0}},
        {"all unlocked", Bytes{0, 0, 0, 0, 0}, all, {}, Bytes{0, 0, 0, 0, 1}, {0, 0, 0, 0, 0}},
        {"longer file", Bytes{0x7F, 0xFF, 0xFF, 9, 0, 0xAA, 0xBB}, {7}, {}, Bytes{0x7F, 0xFF, 0xFF, 9, 1, 0xAA, 0xBB},
         {0x7F, 0xFF, 0xFF, 0, 0}},
        {"3 bytes: locked and clean beyond", Bytes{0xFE, 0xFF, 0x00}, {0, 16, 17, 18, 19, 20, 21, 22, 23}, {},
         Bytes{0xFE, 0xFF, 0x00}, {0xFE, 0xFF, 0x00, 0, 0}},
        {"empty file", Bytes{}, {}, {}, Bytes{}, {0xFF, 0xFF, 0xFF, 0, 0}},
        {"1 byte", Bytes{0x00}, {0, 1, 2, 3, 4, 5, 6, 7}, {}, Bytes{0x00},
         {0x00, 0xFF, 0xFF, 0, 0}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        SetUp();
        // Removed first so that the previous case's file cannot carry over.
        folder.remove("db.dat");
        if (tc.file) folder.write("db.dat", *tc.file);

        loadProgress();
        EXPECT_EQ(unlocked(), tc.unlockedAfter);
        EXPECT_EQ(fresh(), tc.freshAfter);
        ASSERT_EQ(folder.exists("db.dat"), tc.fileAfter.has_value());
        if (tc.fileAfter) {
            EXPECT_EQ(folder.read("db.dat"), *tc.fileAfter);
        }

        saveProgress();
        Bytes atExit = folder.read("db.dat");
        ASSERT_EQ(atExit.size(), 5u);
        atExit[3] = 0;
        EXPECT_EQ(atExit, tc.fileAtExit);
    }
}

TEST_F(Progress, UnlocksDuringTheRunReachTheFileAtTheCleanExit) {
    // Difficulty 2, because at difficulty 1 nothing unlocks. The expected bytes match the "0 and 9
    // unlocked" start case.
    difficulty = 2;
    c::g(0);
    c::g(9);
    saveProgress();
    Bytes bytes = folder.read("db.dat");
    ASSERT_EQ(bytes.size(), 5u);
    EXPECT_EQ(bytes[0], 0xFE);
    EXPECT_EQ(bytes[1], 0xFD);
    EXPECT_EQ(bytes[2], 0xFF);
    EXPECT_EQ(bytes[4], 0x00);
}

TEST_F(Progress, AFolderNamedDbDatIsNeitherReadNorReplaced) {
    std::filesystem::create_directory(folder.path / "db.dat");
    // A directory yields no unlocks, and the later save leaves it in place.
    loadProgress();
    EXPECT_TRUE(unlocked().empty());
    saveProgress();
    EXPECT_TRUE(std::filesystem::is_directory(folder.path / "db.dat"));
}

// What each draw call of a run drew where, to tell two runs' screens apart.
std::vector<std::string> screens(const std::vector<harness::DrawCall>& record) {
    std::vector<std::string> calls;
    for (const auto& call : record) {
        // Kind, text and position per call, as one string, so two runs' records compare as lists.
        calls.push_back(std::to_string(call.kind) + " " + call.text + " " + std::to_string(call.x) + " " +
                        std::to_string(call.y));
    }
    return calls;
}

// A save that fails says so in one line; the run ends as it would have, on the same screens.
TEST_F(Progress, AFailedSaveSaysSoAndTheRunEndsAsBefore) {
    const auto script = harness::press(3, platform::KEY_ESCAPE);
    folder.writeImages();
    // The baseline run, which must create db.dat and print nothing.
    const harness::Outcome saved = harness::runProgram(script);
    ASSERT_TRUE(folder.exists("db.dat"));
    ASSERT_EQ(saved.standardError, "");

    folder.remove("db.dat");
    std::filesystem::create_directory(folder.path / "db.dat");
    // The same script against a directory named db.dat. Only the error line may differ.
    const harness::Outcome failed = harness::runProgram(script);
    EXPECT_EQ(failed.standardError, "hornrush: cannot save \"db.dat\": Is a directory\n");
    EXPECT_EQ(failed.exitStatus, saved.exitStatus);
    EXPECT_EQ(failed.frames, saved.frames);
    EXPECT_EQ(screens(failed.record), screens(saved.record));
}

// The start's write of the run flag and the clean exit's write fail alike: said once.
TEST_F(Progress, ASaveOnAReadOnlyFolderSaysSoOnceForTheStartAndTheExit) {
    folder.writeImages();
    folder.write("db.dat", {0xFF, 0xFF, 0xFF, 0, 1});
    TestMount mount(folder.path.string(), TestMount::ReadOnly);
    // Mounting needs rights the test may lack, so it skips rather than fails.
    if (!mount.Ready()) GTEST_SKIP() << "no right to mount here";
    std::filesystem::current_path(folder.path);  // into the mount
    const harness::Outcome outcome = harness::runProgram(harness::press(3, platform::KEY_ESCAPE));
    EXPECT_EQ(outcome.exitStatus, std::optional<int>(0));
    // Both writes fail, yet one line is expected, and the file keeps the bytes written before the
    // mount.
    EXPECT_EQ(outcome.standardError, "hornrush: cannot save \"db.dat\": Read-only file system\n");
    EXPECT_EQ(folder.read("db.dat"), (Bytes{0xFF, 0xFF, 0xFF, 0, 1}));
}

// A run that never reaches the clean exit keeps the run flag in the file; the next start sees it.
TEST_F(Progress, ARunKilledMidRoundUnlocks19AtTheNextStart) {
    folder.writeImages();
    folder.write("db.dat", {0xFF, 0xFF, 0xFF, 0, 0});
    // Start difficulty 2 from the menu and stay in the round until the script runs out.
    auto outcome = harness::runProgram(harness::click(3, 400, 10) + harness::hold(5, 400, platform::KEY_UP),
                                       {"hornrush", "--quiet"}, 100);
    ASSERT_TRUE(outcome.timedOut);
    ASSERT_EQ(difficulty, 2);
    // The start set byte 4 to 1, and nothing cleared it before the timeout.
    EXPECT_EQ(folder.read("db.dat"), (Bytes{0xFF, 0xFF, 0xFF, 0, 1}));

    // Repeats a fresh start in-process to read the flag left behind.
    restoreStartValues();
    createAchievements();
    loadProgress();
    EXPECT_EQ(unlocked(), std::set<int>{19});
    EXPECT_EQ(fresh(), std::set<int>{19});
}

TEST_F(Progress, ACleanRunClearsTheRunFlag) {
    folder.writeImages();
    folder.write("db.dat", {0xFF, 0xFF, 0xFF, 0, 1});
    auto outcome = harness::runProgram(harness::press(3, platform::KEY_ESCAPE));
    ASSERT_EQ(outcome.exitStatus, std::optional<int>(0)) << outcome.standardError;
    // The flag unlocks 19, which the exit writes as 0xF7 in byte 2, and byte 4 goes back to 0.
    EXPECT_EQ(folder.read("db.dat"), (Bytes{0xFF, 0xFF, 0xF7, 0, 0}));
}

#ifdef HORNRUSH_PROGRAM
// The built program, copied with its data into the test folder (it works in its own folder),
// killed while it runs: the file keeps the run flag that the start wrote.
TEST_F(Progress, AKilledProcessLeavesTheRunFlagSet) {
    const std::filesystem::path built = std::filesystem::path(HORNRUSH_PROGRAM).parent_path();
    for (const auto& file : {"hornrush", "horn.png", "clock.png", "light.png", "shoes.png", "wind.png", "bg.png",
                             "player.png"}) {
        std::filesystem::copy_file(built / file, folder.path / file);
    }
    folder.write("db.dat", {0xFE, 0xFF, 0xFF, 0, 0});
    const std::string program = (folder.path / "hornrush").string();
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("--quiet"), nullptr};
    pid_t pid;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
    bool flagged = false;
    // Polls every 50 ms, at most 200 times (10 s), until the start has written byte 4 as 1.
    for (int i = 0; i < 200 && !flagged; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        Bytes bytes = folder.read("db.dat");
        flagged = bytes.size() == 5 && bytes[4] == 1;
    }
    // The kill comes before the assert, so the child is reaped even when the flag never appears.
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(flagged) << "the program never marked its run";
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(folder.read("db.dat"), (Bytes{0xFE, 0xFF, 0xFF, 0, 1}));

    loadProgress();
    // 0 comes from the file's 0xFE and 19 from the flag; only 19 is new.
    EXPECT_EQ(unlocked(), (std::set<int>{0, 19}));
    EXPECT_EQ(fresh(), std::set<int>{19});
}
#endif

}  // namespace
