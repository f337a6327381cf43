// A map pack written to break the game, played through the test drive: every map must leave the
// game running, its scripts still called every frame, and a close request must still end it.
#include <gmock/gmock.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "harness.h"
#include "platform/input.h"

namespace {

using harness::DrawCall;
using harness::Event;
using ::testing::HasSubstr;
using ::testing::Not;

// Lua's memory for the run, so that a map that takes all it can finds an end.
struct LuaBudget {
    size_t used = 0;
    size_t most = 0;
};

void* BudgetAlloc(void* ud, void* block, size_t old_size, size_t new_size) {
    auto* budget = static_cast<LuaBudget*>(ud);
    if (new_size == 0) {
        std::free(block);
        budget->used -= old_size;
        return nullptr;
    }
    if (new_size > old_size && budget->used + (new_size - old_size) > budget->most) return nullptr;
    void* moved = std::realloc(block, new_size);
    if (moved) budget->used = budget->used - old_size + new_size;
    return moved;
}

using harness::Click;
using harness::Shows;

// The pack's one map chosen from the menu in frame 1 and 3; `extra` follows.
std::vector<Event> ChooseTheMap(std::vector<Event> extra) {
    std::vector<Event> script = {{1, Event::MouseMove, 0, 150, 250}};
    Click(script, 1);  // the pack
    Click(script, 3);  // its map, loaded in frame 3
    script.insert(script.end(), extra.begin(), extra.end());
    return script;
}

// The game of RunProgram with a budget on Lua's memory, its frame loop run until the menu ends
// the program; false when it had not ended after `frames` frames.
class HostileGame {
public:
    HostileGame(const std::string& map, std::vector<Event> script) : game({"engine", "hostile"}, std::move(script)) {
        game.folder.Remove("mappacks");
        game.folder.Write("mappacks/Hostile", map + "\n");
    }
    bool Run(int frames) {
        game.Init();
        budget.used = static_cast<size_t>(lua_gc(LuaState, LUA_GCCOUNT, 0)) * 1024 + 1024;
        budget.most = budget.used + (size_t(128) << 20);
        lua_setallocf(LuaState, BudgetAlloc, &budget);
        game.InitStates();
        for (int i = 0; i < frames && Game->Terminate == 0; ++i) game.Frame();
        return Game->Terminate != 0;
    }

    harness::TestGame game;
    LuaBudget budget;
};

// A close request from the menu's pack list in frame 60, after the map has run for a while.
std::vector<Event> PlayThenLeave() {
    return ChooseTheMap({{40, Event::MouseMove, 0, 520, 420},
                         {45, Event::MouseMove, 0, 500, 400},
                         {50, Event::KeyDown, platform::KEY_R},
                         {51, Event::KeyUp, platform::KEY_R},
                         {58, Event::CloseRequest},
                         {60, Event::CloseRequest}});
}

TEST(HostilePack, EveryMapLeavesTheGameRunningAndClosable) {
    struct Case {
        const char* map;
        std::vector<std::string> printed;  // lines the map's scripts print, each at least once
        bool ticks;                        // an object of the map counts its updates in `ticks`
    } cases[] = {
        {"wrong_types", {"wrong types: 332 of 332 failed"}, true},
        {"odd_numbers",
         {"seg 2147483647 -2147483648 0 0 2147483647 2147483647 2147483647", "player -2147483648 2147483648"},
         true},
        {"throwing_callbacks", {"callbacks built"}, true},
        {"deep_recursion", {"recursion false false false true"}, false},
        {"long_strings", {std::string(1000000, 'y'), "long done 7900"}, true},
        {"unbounded_allocation", {"hoard false not enough memory"}, true},
    };
    for (const Case& c : cases) {
        HostileGame hostile(c.map, PlayThenLeave());
        ::testing::internal::CaptureStdout();
        const bool ended = hostile.Run(100);
        const std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_TRUE(ended) << c.map << ": the close requests did not end the game";
        EXPECT_EQ(platform::drive::Frame(), 61) << c.map;
        for (const std::string& line : c.printed) {
            EXPECT_THAT(printed, HasSubstr(line + "\r\n")) << c.map << " printed " << printed.substr(0, 300);
        }
        EXPECT_THAT(printed, Not(HasSubstr("never"))) << c.map;
        if (c.ticks) {
            // Updated in every frame from the cage's opening to the leave: the game went on.
            EXPECT_GE(harness::TestGame::LuaNumber("ticks"), 20) << c.map;
        }
        const auto frames = platform::drive::SplitFrames(hostile.game.Record());
        ASSERT_GE(frames.size(), 61u) << c.map;
        EXPECT_TRUE(Shows(frames[57], "Zeit:")) << c.map << ": the map is still played";
        EXPECT_TRUE(Shows(frames[59], "Mappackauswahl")) << c.map << ": back in the menu";
    }
}

// The file that the endless map writes once its loop runs.
bool WaitForTheLoop(const harness::GameFolder& folder) {
    for (int i = 0; i < 3000 && !folder.Exists("looping"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return folder.Exists("looping");
}

// "unhooked" first clears the watchdog's hook, sets one of its own and loops in a coroutine.
const char* const kEndlessMaps[] = {"endless", "unhooked"};

TEST(HostilePack, AWindowCloseStopsAnEndlessInitAndLeadsToTheMenu) {
    for (const std::string map : kEndlessMaps) {
        // The close that stops the loop is taken by the map's leave test in frame 4; the one in
        // frame 8 ends the program from the menu.
        HostileGame hostile(map, ChooseTheMap({{8, Event::CloseRequest}}));
        std::thread closer([&] {
            if (WaitForTheLoop(hostile.game.folder)) platform::input::FeedCloseRequest();
        });
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const bool ended = hostile.Run(100);
        const std::string told = ::testing::internal::GetCapturedStderr();
        const std::string printed = ::testing::internal::GetCapturedStdout();
        closer.join();
        EXPECT_TRUE(ended) << map;
        EXPECT_EQ(printed, map + "\r\n");
        EXPECT_EQ(told, "") << map << ": a stop for the close is no script error";
        EXPECT_EQ(platform::drive::Frame(), 9) << map;
        const auto frames = platform::drive::SplitFrames(hostile.game.Record());
        ASSERT_GE(frames.size(), 9u) << map;
        EXPECT_TRUE(Shows(frames[4], "Zeit:")) << map;  // the map that the stopped script began
        EXPECT_TRUE(Shows(frames[5], "Mappackauswahl")) << map;
    }
}

TEST(HostilePack, SigtermStopsAnEndlessInitAndEndsTheProgram) {
    for (const std::string map : kEndlessMaps) {
        HostileGame hostile(map, ChooseTheMap({}));
        platform::CatchQuitSignals();
        std::thread killer([&] {
            if (WaitForTheLoop(hostile.game.folder)) ::kill(::getpid(), SIGTERM);
        });
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const bool ended = hostile.Run(100);
        const std::string told = ::testing::internal::GetCapturedStderr();
        const std::string printed = ::testing::internal::GetCapturedStdout();
        killer.join();
        ::signal(SIGTERM, SIG_DFL);
        EXPECT_TRUE(ended) << map << ": no close request but the signal's";
        EXPECT_EQ(printed, map + "\r\n");
        EXPECT_EQ(told, "") << map << ": a stop for the signal is no script error";
        EXPECT_EQ(platform::drive::Frame(), 6) << map;  // load in frame 3, menu in frame 4, its end in frame 5
    }
}

}  // namespace
