// Signals sent to the built programs while they play. SIGTERM, SIGINT and SIGHUP each end them
// cleanly with status 0: Trunkwell from inside a map (one whose script never returns included),
// Hornrush from inside a round with "db.dat" written as on a normal exit, as it is also when
// its display goes away. Code that cannot answer (a long C call inside a script) is ended at
// once by a second signal that comes after it had time to answer, or by the first one after a
// few seconds; a second signal while it answers ends nothing early. A closed output pipe ends
// nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "desktop.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool WaitFor(const fs::path& file) {
    for (int i = 0; i < 300 && !fs::exists(file); ++i) std::this_thread::sleep_for(50ms);
    return fs::exists(file);
}

// A copy of Trunkwell in its own folder whose one pack holds one map, "Signal", with this body
// of its init; `kinds` adds object kinds as (name, script). The init should begin by marking the
// folder: io.open('playing', 'w'):close().
fs::path TrunkwellWithAMap(const std::string& init, const std::vector<std::pair<std::string, std::string>>& kinds = {}) {
    const fs::path work = fs::path(TEST_BINARY_DIR) / ("quit_signal_trunkwell." + std::to_string(getpid()));
    desktop::CopyTrunkwell(work);
    std::ofstream(work / "game" / "mappacks" / "Signals") << "Signal\n";
    std::ofstream(work / "game" / "maps" / "Signal.lua") << "function Signal_init() " << init << " end\n";
    for (const auto& [name, script] : kinds) std::ofstream(work / "game" / "mirrors" / (name + ".lua")) << script;
    return work;
}

// Opens the pack, then its map, both in the first row; a click that a busy start swallows is
// made again. True once the map's init has marked the folder.
bool PlayTheMap(desktop::Program& game, const fs::path& work) {
    if (!game.waitForWindow({"--name", "^Trunkwell$"})) return false;
    for (int i = 0; i < 10 && !fs::exists(work / "game" / "playing"); ++i) {
        game.click(150, 250);
        std::this_thread::sleep_for(700ms);
    }
    return WaitFor(work / "game" / "playing");
}

std::vector<std::string> Trunkwell(const fs::path& work) { return {(work / "game" / "mirrorpuzzle").string()}; }

TEST(QuitSignal, EndsTrunkwellInsideAMap) {
    struct Case {
        const char* what;
        int signal;
        const char* init;
    } cases[] = {
        {"a map being played", SIGTERM, "io.open('playing', 'w'):close() SetPlayerPosition(100, 100) AddAntimatter(900, 700)"},
        {"an init that never returns", SIGINT, "io.open('playing', 'w'):close() while true do end"},
        {"its terminal closed", SIGHUP, "io.open('playing', 'w'):close() SetPlayerPosition(100, 100) AddAntimatter(900, 700)"},
    };
    desktop::XServer x("1280x1024x24");
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path work = TrunkwellWithAMap(c.init);
        desktop::Program game(x, Trunkwell(work), {"SDL_VIDEODRIVER=x11"}, {}, work);
        ASSERT_TRUE(PlayTheMap(game, work)) << "the map did not start: " << game.standardError();
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(game.exitStatus(0ms), std::nullopt);

        ::kill(game.pid(), c.signal);
        EXPECT_EQ(game.exitStatus(10s), std::optional<int>(0)) << game.standardError();
        EXPECT_EQ(game.standardOutput(), "");
        if (!::testing::Test::HasFailure()) fs::remove_all(work);
    }
}

// A pattern match that backtracks for ever runs inside Lua's C code, where no hook reaches it.
TEST(QuitSignal, EndsTrunkwellStuckInsideAStringCallAtOnceOnASecondSignalOrAfterAWhile) {
    struct Case {
        const char* what;
        std::vector<int> signals;
        std::chrono::milliseconds apart;
        const char* said;  // on standard error
    } cases[] = {
        {"one signal, unanswered", {SIGTERM}, 0ms, "ended at once: still busy 3 s after the signal to end"},
        {"a second signal once it had time to answer", {SIGTERM, SIGINT}, 1200ms, "ended at once on a second signal to end"},
        // Too soon to tell a stuck program from a busy one: the deadline ends it. (Signals
        // pending together arrive lowest first, so the first sent is the lower one.)
        {"a second signal at once", {SIGHUP, SIGTERM}, 2ms, "ended at once: still busy 3 s after the signal to end"},
    };
    desktop::XServer x("1280x1024x24");
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path work = TrunkwellWithAMap(
            "io.open('playing', 'w'):close() string.find(string.rep('a', 40), string.rep('a*', 40) .. 'b')");
        desktop::Program game(x, Trunkwell(work), {"SDL_VIDEODRIVER=x11"}, {}, work);
        ASSERT_TRUE(PlayTheMap(game, work)) << "the map did not start: " << game.standardError();
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(game.exitStatus(0ms), std::nullopt);

        for (size_t i = 0; i < c.signals.size(); ++i) {
            if (i > 0) std::this_thread::sleep_for(c.apart);
            ::kill(game.pid(), c.signals[i]);
        }
        EXPECT_EQ(game.exitStatus(10s), std::optional<int>(128 + c.signals[0])) << game.standardError();
        EXPECT_NE(game.standardError().find("mirrorpuzzle: " + std::string(c.said) + "\n"), std::string::npos)
            << game.standardError();
        if (!::testing::Test::HasFailure()) fs::remove_all(work);
    }
}

// `mirrorpuzzle | head -c 3` with a map that prints in every frame: once the reader has gone,
// the output is dropped and the game goes on until it is asked to end.
TEST(ClosedPipe, TrunkwellGoesOnWhenNobodyReadsItsOutputAnyMore) {
    const fs::path work = TrunkwellWithAMap(
        "io.open('playing', 'w'):close() SetPlayerPosition(100, 100) AddAntimatter(900, 700) AddObject('talker', 1, 0)",
        {{"talker", "function talker_init(id) SetObjectUpdate(id, 1) end\n"
                    "function talker_update(id) output('frame') end\n"}});
    // The program's standard output is a pipe whose reader is this test.
    ASSERT_EQ(::mkfifo((work / "stdout").c_str(), 0600), 0);
    const int reader = ::open((work / "stdout").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    desktop::XServer x("1280x1024x24");
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    desktop::Program game(x, Trunkwell(work), {"SDL_VIDEODRIVER=x11"}, {}, work);
    ASSERT_TRUE(PlayTheMap(game, work)) << "the map did not start: " << game.standardError();
    std::string head;
    for (int i = 0; i < 200 && head.size() < 3; ++i) {
        pollfd p = {reader, POLLIN, 0};
        char c;
        if (::poll(&p, 1, 50) > 0 && ::read(reader, &c, 1) == 1) head += c;
    }
    ::close(reader);
    EXPECT_EQ(head, "fra");
    std::this_thread::sleep_for(1s);  // about 60 frames that print into the closed pipe
    EXPECT_EQ(game.exitStatus(0ms), std::nullopt) << "ended by the closed pipe";

    ::kill(game.pid(), SIGTERM);
    EXPECT_EQ(game.exitStatus(10s), std::optional<int>(0)) << game.standardError();
    if (!::testing::Test::HasFailure()) fs::remove_all(work);
}

// `mirrorpuzzle >&- 2>&-` with a map that prints in every frame: what it prints goes nowhere,
// not into the X connection that would take the closed descriptors' numbers.
TEST(ClosedOutput, TrunkwellStartedWithoutStandardOutputAndErrorPlaysOn) {
    const fs::path work = TrunkwellWithAMap(
        "io.open('playing', 'w'):close() SetPlayerPosition(100, 100) AddAntimatter(900, 700) AddObject('talker', 1, 0)",
        {{"talker", "function talker_init(id) SetObjectUpdate(id, 1) end\n"
                    "function talker_update(id) output('frame') io.stderr:write('frame') end\n"}});
    desktop::XServer x("1280x1024x24");
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    desktop::Program game(x, Trunkwell(work), {"SDL_VIDEODRIVER=x11"}, {}, {});
    ASSERT_TRUE(PlayTheMap(game, work)) << "the map did not start";
    std::this_thread::sleep_for(1s);  // about 60 frames that print
    EXPECT_EQ(game.exitStatus(0ms), std::nullopt) << "ended by its own output";

    ::kill(game.pid(), SIGTERM);
    EXPECT_EQ(game.exitStatus(10s), std::optional<int>(0));
    if (!::testing::Test::HasFailure()) fs::remove_all(work);
}

// nohup starts a program with SIGHUP ignored so that it outlives its terminal; it does.
TEST(QuitSignal, ASignalIgnoredAtTheStartStaysIgnored) {
    const fs::path work = fs::path(TEST_BINARY_DIR) / ("quit_signal_nohup." + std::to_string(getpid()));
    fs::remove_all(work);
    fs::create_directories(work);
    desktop::XServer x("1024x768x24");
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    const fs::path hornrush = fs::path(TEST_BINARY_DIR) / "hornrush" / "hornrush";
    desktop::Program game(x, {"nohup", hornrush.string(), "--quiet"}, {"SDL_VIDEODRIVER=x11"}, {}, work);
    ASSERT_TRUE(game.waitForWindow()) << game.standardError();
    ::kill(game.pid(), SIGHUP);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(game.exitStatus(0ms), std::nullopt) << "the closed terminal ended it";
    ::kill(game.pid(), SIGTERM);
    EXPECT_EQ(game.exitStatus(10s), std::optional<int>(0)) << game.standardError();
    if (!::testing::Test::HasFailure()) fs::remove_all(work);
}

// Each way of ending from outside keeps the round's unlock and clears the run flag: the signals
// through the game's own end, a lost display through the save before the display library ends
// the process.
TEST(QuitSignal, EndsHornrushInsideARoundAndWritesItsProgress) {
    struct Case {
        const char* what;
        std::function<void(desktop::Program&, desktop::XServer&)> end;
        int status;
    } cases[] = {
        {"SIGTERM", [](desktop::Program& game, desktop::XServer&) { ::kill(game.pid(), SIGTERM); }, 0},
        {"SIGHUP", [](desktop::Program& game, desktop::XServer&) { ::kill(game.pid(), SIGHUP); }, 0},
        // As a closing terminal sends them: the second one comes while the first is answered.
        {"SIGHUP twice, 2 ms apart",
         [](desktop::Program& game, desktop::XServer&) {
             ::kill(game.pid(), SIGHUP);
             std::this_thread::sleep_for(2ms);
             ::kill(game.pid(), SIGHUP);
         },
         0},
        {"SIGTERM, SIGINT and SIGHUP at once",
         [](desktop::Program& game, desktop::XServer&) {
             for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::kill(game.pid(), signal);
         },
         0},
        {"the X server goes", [](desktop::Program&, desktop::XServer& x) { x.stop(); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path built = fs::path(TEST_BINARY_DIR) / "hornrush";
        const fs::path work = fs::path(TEST_BINARY_DIR) / ("quit_signal_hornrush." + std::to_string(getpid()));
        fs::remove_all(work);
        fs::create_directories(work);
        for (const char* file : {"hornrush", "horn.png", "clock.png", "light.png", "shoes.png", "wind.png", "bg.png",
                                 "player.png", "horn.wav"}) {
            fs::copy_file(built / file, work / file);
        }
        std::ofstream(work / "db.dat", std::ios::binary) << std::string("\xFF\xFF\xFF\x00\x00", 5);

        desktop::XServer x("1024x768x24");
        ASSERT_TRUE(x.running()) << "Xvfb did not start";
        desktop::Program game(x, {(work / "hornrush").string(), "--quiet"}, {"SDL_VIDEODRIVER=x11"}, {}, work);
        ASSERT_TRUE(game.waitForWindow()) << game.standardError();
        // "mittel", then the right button, which unlocks achievement 20 in a round; again in case
        // a busy start swallowed the click (inside the round the left button does nothing).
        for (int i = 0; i < 3; ++i) {
            std::this_thread::sleep_for(500ms);
            game.click(420, 8);
            std::this_thread::sleep_for(500ms);
            game.holdButton(3, 300ms);
        }
        EXPECT_EQ(game.exitStatus(0ms), std::nullopt);
        EXPECT_EQ(desktop::ReadFile(work / "db.dat")[4], 1) << "the run flag is set while it runs";

        c.end(game, x);
        EXPECT_EQ(game.exitStatus(10s), std::optional<int>(c.status)) << game.standardError();
        const std::string progress = desktop::ReadFile(work / "db.dat");
        ASSERT_EQ(progress.size(), 5u);
        EXPECT_EQ(progress[20 / 8] >> (20 % 8) & 1, 0) << "the round's unlock is kept";
        EXPECT_EQ(progress[4], 0) << "the end clears the run flag";
        if (!::testing::Test::HasFailure()) fs::remove_all(work);
    }
}

}  // namespace
