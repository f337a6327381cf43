/*
 * Tests the game map: loading a map by name with its Lua script and times file, ignoring broken or
 * unreadable scripts, the timing of the cage, the per-frame update and render, and reading and
 * writing the two-line best-time file. Most tests build a harness::TestGame and must call Init,
 * InitStates and then PlayMap in that order, after which the globals StateIngame, Game and
 * LuaState describe the running map. Failed saves are checked through captured standard error and
 * are expected to be reported once for each file and cause. Direct TGameMap tests use a
 * harness::GameFolder to supply the files.
 */
#include "mirrorpuzzle/map.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "harness.h"
#include "platform/clock.h"
#include "platform/font.h"
#include "tests/mount.h"

namespace {

using harness::DrawCall;
using harness::TextAt;

// "Test Map" is stored as "Test_Map". The script's load and init counters each reach 1, the times
// file gives best 1234 and medal 1, the clock has not started (StartTime -1), the player is caged
// and the Lua stack is left balanced.
TEST(GameMap, LoadMapWithSpacesRunsScriptsAndReadsTimes) {
    harness::TestGame game;
    game.folder.Write("maps/times/Test_Map.txt", "1234\r\n1\r\n");
    game.Init();
    game.InitStates();
    const int top = lua_gettop(LuaState);
    game.PlayMap("Test Map");

    TGameMap& map = *StateIngame->Map;
    EXPECT_EQ(map.Name, "Test_Map");
    EXPECT_EQ(harness::TestGame::LuaNumber("Test_Map_loads"), 1);
    EXPECT_EQ(harness::TestGame::LuaNumber("Test_Map_inits"), 1);
    EXPECT_EQ(map.AntimatterList.Count(), 1);
    ASSERT_EQ(map.ObjectList.Count(), 1);
    EXPECT_EQ(map.ObjectList.ValueAtIndex(0)->SegmentList.Count(), 1);
    EXPECT_EQ(map.GoldTime, 5000);
    EXPECT_EQ(map.BestTime, 1234);
    EXPECT_EQ(map.GoldMedal, 1);
    EXPECT_EQ(map.StartTime, -1);
    EXPECT_EQ(map.CurrTime, 0);
    EXPECT_EQ(map.LoadTime, Game->Inputs->Milliseconds);
    EXPECT_EQ(StateIngame->Player->Caged, 1);
    EXPECT_EQ(lua_gettop(LuaState), top);

    // A reload by the map's own name finds the same files and starts from scratch.
    map.ShowBest = 1;
    map.ShowGold = 1;
    map.CurrTime = 777;
    map.AntimatterList.ValueAtIndex(0)->Del = 1;
    // The new times file uses LF endings and no medal; the reload must read it again rather than
    // keep 1234 and 1.
    game.folder.Write("maps/times/Test_Map.txt", "999\n0\n");
    StateIngame->Player->Caged = 0;
    // Reloading runs the script's load and init again, rebuilds the antimatter (Del back to 0),
    // clears the completion flags and CurrTime, and cages the player again.
    map.LoadMap(map.Name);
    EXPECT_EQ(map.Name, "Test_Map");
    EXPECT_EQ(harness::TestGame::LuaNumber("Test_Map_loads"), 2);
    EXPECT_EQ(harness::TestGame::LuaNumber("Test_Map_inits"), 2);
    EXPECT_EQ(map.AntimatterList.Count(), 1);
    EXPECT_EQ(map.AntimatterList.ValueAtIndex(0)->Del, 0);
    EXPECT_EQ(map.ObjectList.Count(), 1);
    EXPECT_EQ(map.ShowBest, 0);
    EXPECT_EQ(map.ShowGold, 0);
    EXPECT_EQ(map.CurrTime, 0);
    EXPECT_EQ(map.BestTime, 999);
    EXPECT_EQ(map.GoldMedal, 0);
    EXPECT_EQ(StateIngame->Player->Caged, 1);
    EXPECT_EQ(lua_gettop(LuaState), top);
}

// In every case the stack stays balanced, the times file is still read (4321) and a frame runs
// afterwards. Antimatter added before the failure is kept, so the two error-after-add cases expect
// 1.
TEST(GameMap, BrokenScriptsAreIgnored) {
    struct Case {
        const char* name;
        const char* script;  // maps/Broken.lua, nullptr for none
        int antimatter;
    };
    const std::vector<Case> cases = {
        {"no map file", nullptr, 0},
        {"syntax error", "function Broken_init( AddAntimatter(1, 1) end", 0},
        {"error in the main chunk", "error('boom')\nfunction Broken_init() AddAntimatter(1, 1) end", 0},
        {"no init function", "x = 1", 0},
        {"init is not a function", "Broken_init = 5", 0},
        {"error after the first antimatter", "function Broken_init() AddAntimatter(1, 1) error('x') end", 1},
        {"argument error in a script function", "function Broken_init() AddAntimatter(1, 1) AddAntimatter({}) end", 1},
        {"global table that refuses unknown names",
         "setmetatable(_G, {__index = function(_, k) error('undefined ' .. k) end})", 0},
    };
    // A new game for each case, so one broken script cannot leave Lua globals behind for the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        harness::TestGame game;
        if (c.script) game.folder.Write("maps/Broken.lua", c.script);
        game.folder.Write("maps/times/Broken.txt", "4321\r\n1\r\n");
        game.Init();
        game.InitStates();
        const int top = lua_gettop(LuaState);
        game.PlayMap("Broken");
        EXPECT_EQ(lua_gettop(LuaState), top);
        EXPECT_EQ(StateIngame->Map->AntimatterList.Count(), c.antimatter);
        EXPECT_EQ(StateIngame->Map->BestTime, 4321) << "the times file is read after a failed script";
        game.Frame();  // and the map plays on
    }
}

// The lines of standard error that tell of a failed save; script errors may come between.
std::vector<std::string> SaveMessages(const std::string& standard_error) {
    // Keeps only the save-failure lines, so script error messages printed between them do not
    // affect the comparison.
    std::vector<std::string> lines;
    std::istringstream in(standard_error);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("mirrorpuzzle: cannot save ", 0) == 0) lines.push_back(line);
    }
    return lines;
}

// Frames enough for the cage to open (500 ms) and for the finish at 0 ms to be saved in each
// of the next 133 frames, as in 2.5 s at 60 frames a second. The last frame's draw record.
std::vector<DrawCall> PlayPastTheCage(harness::TestGame& game, int frames_after = 133) {
    // Frames are 16 ms apart, so 32 frames pass 512 ms, beyond the 500 ms cage. The Record before
    // the last frame discards the earlier draws, leaving only that frame's draw calls in the
    // returned record.
    for (int i = 0; i < 32 + frames_after; ++i) game.Frame();
    game.Record();
    game.Frame();
    return game.Record();
}

// A map whose script is missing or broken holds no antimatter and is finished at 0 ms. That is
// no time: it keeps a stored best time and never takes a medal away; with nothing stored it is
// kept as any first finish is.
TEST(GameMap, ABrokenMapFinishedAtZeroKeepsTheRecord) {
    // With a positive stored best (1759) the file and HUD stay unchanged and "Bestzeit!" is not
    // shown. With nothing stored, "0/0" is written like a first finish, and a stored medal with
    // best 0 stays "0/1" while "Bestzeit!" is shown.
    struct Case {
        const char* name;
        const char* script;  // maps/Broken.lua, nullptr for none
        const char* stored;  // maps/times/Broken.txt, nullptr for none
        std::string after;
        bool best_shown;
    };
    const std::vector<Case> cases = {
        {"no map file", nullptr, "1759\r\n1\r\n", "1759\r\n1\r\n", false},
        {"syntax error", "function Broken_init( AddAntimatter(1, 1) end", "1759\r\n1\r\n", "1759\r\n1\r\n", false},
        {"no map file, nothing stored", nullptr, nullptr, "0\r\n0\r\n", true},
        {"syntax error, a medal without a time", "function Broken_init(", "0\r\n1\r\n", "0\r\n1\r\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        harness::TestGame game;
        if (c.script) game.folder.Write("maps/Broken.lua", c.script);
        if (c.stored) game.folder.Write("maps/times/Broken.txt", c.stored);
        game.Init();
        game.InitStates();
        game.PlayMap("Broken");
        const std::vector<DrawCall> last = PlayPastTheCage(game, 30);
        EXPECT_EQ(game.folder.Read("maps/times/Broken.txt"), c.after);
        EXPECT_TRUE(harness::Shows(last, "Mausklick!"));
        EXPECT_EQ(harness::Shows(last, "Bestzeit!"), c.best_shown);
        EXPECT_EQ(harness::Shows(last, "1759 ms"), !c.best_shown) << "the HUD's best time";
    }
}

// A failed save says so on standard error, once for each file and cause, though a map finished
// at 0 ms saves in every frame. The screen shows the finish as it would after a save.
TEST(GameMap, AFailedSaveSaysSoOnceForEachFileAndCause) {
    // The expected messages end in the system's error text for each cause.
    const std::string in_place = "mirrorpuzzle: cannot save maps/times/Empty.txt: Is a directory";
    const std::string no_folder = "mirrorpuzzle: cannot save maps/times/Empty.txt: No such file or directory";
    harness::TestGame game;
    // A directory at the file's own path makes every save fail with "Is a directory".
    std::filesystem::create_directories(game.folder.Path() / "maps/times/Empty.txt");
    game.Init();
    game.InitStates();
    game.PlayMap("Empty");

    testing::internal::CaptureStderr();
    // About 165 frames, each of them saving, must produce a single message.
    std::vector<DrawCall> last = PlayPastTheCage(game);
    EXPECT_EQ(SaveMessages(testing::internal::GetCapturedStderr()), std::vector<std::string>{in_place});
    EXPECT_TRUE(harness::Shows(last, "Bestzeit!"));

    // Another cause is told once as well; the first one again is not told again.
    testing::internal::CaptureStderr();
    // Removing the times folder changes the cause to "No such file or directory"; restoring the
    // directory brings back the first cause, which is not reported a second time.
    game.folder.Remove("maps/times");
    for (int i = 0; i < 20; ++i) game.Frame();
    std::filesystem::create_directories(game.folder.Path() / "maps/times/Empty.txt");
    for (int i = 0; i < 20; ++i) game.Frame();
    EXPECT_EQ(SaveMessages(testing::internal::GetCapturedStderr()), std::vector<std::string>{no_folder});

    // A map of another name has a file of its own.
    game.folder.Write("maps/Empty_Too.lua", "function Empty_Too_init() end");
    // The same cause for a different file counts as new and is reported again.
    std::filesystem::create_directories(game.folder.Path() / "maps/times/Empty_Too.txt");
    testing::internal::CaptureStderr();
    game.PlayMap("Empty Too");
    PlayPastTheCage(game, 20);
    EXPECT_EQ(SaveMessages(testing::internal::GetCapturedStderr()),
              std::vector<std::string>{"mirrorpuzzle: cannot save maps/times/Empty_Too.txt: Is a directory"});
}

TEST(GameMap, AFailedSaveOnAReadOnlyOrFullFolderSaysSoOnce) {
    // Each entry pairs a mount kind with the error text the save should report; GTEST_SKIP ends
    // the whole test, not just one entry.
    for (const auto& [kind, cause] : kMountCauses) {
        SCOPED_TRACE(cause);
        harness::TestGame game;
        TestMount mount((game.folder.Path() / "maps/times").string(), kind);
        if (!mount.Ready()) GTEST_SKIP() << "no right to mount here";
        game.Init();
        game.InitStates();
        game.PlayMap("Empty");
        testing::internal::CaptureStderr();
        const std::vector<DrawCall> last = PlayPastTheCage(game);
        EXPECT_EQ(SaveMessages(testing::internal::GetCapturedStderr()),
                  std::vector<std::string>{std::string("mirrorpuzzle: cannot save maps/times/Empty.txt: ") + cause});
        EXPECT_TRUE(harness::Shows(last, "Bestzeit!"));
    }
}

TEST(GameMap, AFifoInPlaceOfTheMapScriptIsSkippedWithoutWaiting) {
    harness::TestGame game;
    game.folder.Write("maps/times/Fifo.txt", "4321\r\n1\r\n");
    ASSERT_EQ(::mkfifo("maps/Fifo.lua", 0600), 0);
    game.Init();
    game.InitStates();
    // Should the load wait on the FIFO, a writer that gives up after five seconds frees it.
    std::atomic<bool> loaded = false, waited = false;
    // The thread polls for up to 50 × 100 ms = 5 s. If the load is still running, it opens the
    // FIFO for writing, which releases a reader blocked in open, and records in "waited" that this
    // was needed.
    std::thread rescue([&] {
        for (int i = 0; i < 50 && !loaded; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (loaded) return;
        waited = true;
        int fd = ::open("maps/Fifo.lua", O_WRONLY);
        if (fd >= 0) ::close(fd);
    });
    game.PlayMap("Fifo");
    loaded = true;
    rescue.join();
    EXPECT_FALSE(waited) << "the map load waited on the FIFO";
    // The skipped script adds no antimatter, but the times file is still read.
    EXPECT_EQ(StateIngame->Map->AntimatterList.Count(), 0);
    EXPECT_EQ(StateIngame->Map->BestTime, 4321);
    game.Frame();
}

TEST(GameMap, CageOpensInTheFirstFrameAfterFiveHundredMs) {
    harness::TestGame game;
    game.Init();
    game.InitStates();
    game.PlayMap("Test Map");
    TGameMap& map = *StateIngame->Map;
    // Snapshots of the next frames: LoadTime + 468, 484, 500, 516.
    platform::drive::AdvanceClock(map.LoadTime + 468 - platform::Millisecs());
    // The pointer is placed away from the player at (20, 30) to show when it is moved.
    game.Input({{0, harness::Event::MouseMove, 0, 20, 30}});
    // Up to and including 500 ms the cage stays shut and the pointer snapshot still holds 20.
    for (int offset : {468, 484, 500}) {
        game.Frame();
        EXPECT_EQ(StateIngame->Player->Caged, 1) << offset;
        EXPECT_EQ(Game->Inputs->MouseXPos, 20) << offset;
    }
    // The frame at 516 ms opens the cage; the script's "ticker_ms" equals that frame's time, while
    // StartTime stays -1.
    game.Frame();
    EXPECT_EQ(StateIngame->Player->Caged, 0);
    // The pointer jumped onto the player and the snapshot was retaken for the rest of the frame.
    EXPECT_EQ(Game->Inputs->MouseXPos, 300);
    EXPECT_EQ(Game->Inputs->MouseYPos, 400);
    EXPECT_EQ(harness::TestGame::LuaNumber("ticker_ms"), map.LoadTime + 516);
    EXPECT_EQ(map.StartTime, -1);
}

// Antimatter marked Del is animated once in the same update and then removed; only the third
// remains, and the object's script runs once.
TEST(GameMap, UpdateRunsObjectsAnimatesRemovesAndClocks) {
    harness::TestGame game;
    game.Init();
    game.InitStates();
    game.PlayMap("Test Map");
    TGameMap& map = *StateIngame->Map;
    auto first = map.AntimatterList.ValueAtIndex(0);
    auto second = std::make_shared<TAntimatter>();
    second->Init(50, 50);
    map.AntimatterList.AddLast(second);
    auto third = std::make_shared<TAntimatter>();
    third->Init(60, 60);
    map.AntimatterList.AddLast(third);
    first->Del = 1;
    second->Del = 1;

    map.Update();
    EXPECT_EQ(map.AntimatterList.Count(), 1);
    EXPECT_EQ(map.AntimatterList.ValueAtIndex(0), third);
    EXPECT_EQ(first->Frame, 1) << "collected antimatter is still animated once";
    EXPECT_EQ(second->Frame, 1);
    EXPECT_EQ(third->Frame, 1);
    EXPECT_EQ(harness::TestGame::LuaNumber("ticker_calls"), 1);
    EXPECT_EQ(map.CurrTime, 0);

    // UpdateFlag values 0 and 2 both leave the script count at 1, so neither runs the object's
    // update.
    for (int flag : {0, 2}) {
        map.ObjectList.ValueAtIndex(0)->UpdateFlag = flag;
        map.Update();
        EXPECT_EQ(harness::TestGame::LuaNumber("ticker_calls"), 1) << flag;
    }

    // Once StartTime is 250 ms before the snapshot time, CurrTime becomes 250; while StartTime was
    // -1 it stayed 0.
    map.StartTime = Game->Inputs->Milliseconds - 250;
    map.Update();
    EXPECT_EQ(map.CurrTime, 250);
}

// Builds the expected completion lines in the big font, each centred on x 512 minus half its
// width, at y 60, 120 and 180, and then switches back to the normal font.
std::vector<TextAt> CompletionTexts(bool best, bool gold) {
    platform::SetImageFont(Game->Ressources->BigFont);
    std::vector<TextAt> texts;
    auto centred = [&](const std::string& text, float y) {
        texts.push_back({text, float(512 - platform::TextWidth(text) / 2), y});
    };
    centred("Mausklick!", 60);
    if (best) centred("Bestzeit!", 120);
    if (gold) centred("Gold-Medaille!", 180);
    platform::SetImageFont(Game->Ressources->NormalFont);
    return texts;
}

TEST(GameMap, RenderDrawsAtomsObjectsHudAndCompletion) {
    harness::TestGame game;
    game.Init();
    game.InitStates();
    game.PlayMap("Test Map");
    platform::SetImageFont(Game->Ressources->NormalFont);
    TGameMap& map = *StateIngame->Map;
    map.CurrTime = 1500;

    game.Record();
    map.Render();
    std::vector<DrawCall> calls = game.Record();
    const std::vector<TextAt> hud = {{"Zeit:", 10, 10}, {"1500 ms", 90, 10}, {"Gold:", 10, 30}, {"5000 ms", 90, 30}};
    EXPECT_EQ(harness::Texts(calls), hud);
    // Antimatter shadows, the atom, then the object's 32 shadow stamps and its mirror.
    ASSERT_GE(calls.size(), 2u + 6 + 32 + 1);
    EXPECT_EQ(calls[0].image, Game->Ressources->gfx_shadow.get());
    EXPECT_EQ(calls[1].image, Game->Ressources->gfx_shadow.get());
    EXPECT_EQ(calls[2].kind, DrawCall::Oval);
    EXPECT_EQ(calls[8].image, Game->Ressources->gfx_shadow.get());
    EXPECT_EQ(calls[40].image, Game->Ressources->gfx_mirror.get());

    // Visible 2 hides the mirror, and a non-positive best time keeps the HUD to its four texts.
    map.ObjectList.ValueAtIndex(0)->Visible = 2;
    map.BestTime = -3;  // only a positive best time is shown
    game.Record();
    map.Render();
    calls = game.Record();
    EXPECT_TRUE(harness::DrawsOf(calls, Game->Ressources->gfx_mirror).empty());
    EXPECT_EQ(harness::Texts(calls), hud);

    map.BestTime = 1234;
    map.AntimatterList.Clear();
    struct Case {
        int best, gold;
    };
    // With all antimatter gone the HUD adds the best-time line at y 50, followed by the completion
    // texts the flags select. The normal font must be active again after each render.
    for (Case c : std::vector<Case>{{0, 0}, {1, 0}, {1, 1}}) {
        SCOPED_TRACE(std::to_string(c.best) + std::to_string(c.gold));
        map.ShowBest = c.best;
        map.ShowGold = c.gold;
        game.Record();
        map.Render();
        std::vector<TextAt> want = hud;
        want.push_back({"Bestzeit: ", 10, 50});
        want.push_back({"1234 ms", 90, 50});
        for (const TextAt& t : CompletionTexts(c.best, c.gold)) want.push_back(t);
        EXPECT_EQ(harness::Texts(game.Record()), want);
        EXPECT_EQ(platform::GetImageFont(), Game->Ressources->NormalFont);
    }
    // Guards the expected texts themselves: a centred x of exactly 512 would mean the width was
    // not used.
    EXPECT_NE(CompletionTexts(false, false)[0].x, 512) << "centring must depend on the width";
}

TEST(GameMap, LoadBestTimeReadsTwoLines) {
    harness::GameFolder folder;
    struct Case {
        const char* name;
        const char* bytes;  // nullptr: no file
        int best, gold;
    };
    // Each line is read as a leading number: "$10" gives 16, "%11" gives 3, "12ms" gives 12, and a
    // line with no number gives 0. The medal keeps only the low byte (257 gives 1), and a missing
    // second line or file gives 0.
    const std::vector<Case> cases = {
        {"CR LF", "1234\r\n1\r\n", 1234, 1},
        {"LF only", "1234\n1\n", 1234, 1},
        {"no number", "abc\r\n1\r\n", 0, 1},
        {"gold flag 2", "1234\r\n2\r\n", 1234, 2},
        {"low byte of the flag", "1234\r\n257\r\n", 1234, 1},
        {"one line without end", "777", 777, 0},
        {"empty file", "", 0, 0},
        {"sign and space", "  -5\r\n+1", -5, 1},
        {"hex and binary", "$10\r\n%11\r\nextra\r\n", 16, 3},
        {"digits then text", "12ms\r\n1 medal\r\n", 12, 1},
        {"no file", nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is removed first so the "no file" case finds none; a fresh TGameMap starts each
        // case from default fields.
        folder.Remove("maps/times/Some_Map.txt");
        if (c.bytes) folder.Write("maps/times/Some_Map.txt", c.bytes);
        TGameMap map;
        map.Name = "Some_Map";
        map.LoadBestTime();
        EXPECT_EQ(map.BestTime, c.best);
        EXPECT_EQ(map.GoldMedal, c.gold);
    }
    // A pack's descriptor keeps the name as read; the file name has "_" for the spaces.
    folder.Write("maps/times/Some_Map.txt", "55\r\n1\r\n");
    // The name "Some Map" is turned into Some_Map.txt for the file, while Name keeps its space.
    TGameMap descriptor;
    descriptor.Name = "Some Map";
    descriptor.LoadBestTime();
    EXPECT_EQ(descriptor.BestTime, 55);
    // A folder in the file's place cannot be read as one.
    folder.Remove("maps/times/Some_Map.txt");
    std::filesystem::create_directories(folder.Path() / "maps/times/Some_Map.txt");
    descriptor.LoadBestTime();
    // When the path is a directory, the values from the last successful read are left as they
    // were.
    EXPECT_EQ(descriptor.BestTime, 55) << "nothing changes when the file does not open";
}

TEST(GameMap, SetBestTimeDecidesTheMedalAndWritesTheFile) {
    harness::GameFolder folder;
    struct Case {
        const char* name;
        int curr, gold_time, medal_before;
        int show_gold, medal, written_medal;
    };
    // BestTime always becomes CurrTime and ShowBest 1. A medal is earned only when the time is
    // strictly under the gold time (1234 < 5000; 5000 is not enough). A time of 0 or less keeps an
    // existing medal, and flag 2 is stored as 1. ShowGold is set only when the medal is new.
    const std::vector<Case> cases = {
        {"under gold time, new medal", 1234, 5000, 0, 1, 1, 1},
        {"under gold time, medal known", 1234, 5000, 1, 0, 1, 1},
        {"flag 2 counts as a medal", 1234, 5000, 2, 0, 1, 1},
        {"exactly the gold time", 5000, 5000, 0, 0, 0, 0},
        {"no gold time overwrites a medal", 800, 0, 1, 0, 0, 0},
        {"negative time under gold time 0", -5, 0, 0, 1, 1, 1},
        {"0 ms takes no medal away", 0, 0, 1, 0, 1, 1},
        {"0 ms under the gold time, new medal", 0, 5000, 0, 1, 1, 1},
        {"negative time takes no medal away", -5, -10, 1, 0, 1, 1},
        {"negative time, no medal", -5, -10, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGameMap map;
        map.Name = "Best_Map";
        map.CurrTime = c.curr;
        map.GoldTime = c.gold_time;
        map.GoldMedal = c.medal_before;
        map.SetBestTime();
        EXPECT_EQ(map.BestTime, c.curr);
        EXPECT_EQ(map.ShowBest, 1);
        EXPECT_EQ(map.ShowGold, c.show_gold);
        EXPECT_EQ(map.GoldMedal, c.medal);
        EXPECT_EQ(folder.Read("maps/times/Best_Map.txt"),
                  std::to_string(c.curr) + "\r\n" + std::to_string(c.written_medal) + "\r\n");
    }
}

TEST(GameMap, SetBestTimeWithoutTimesFolderWritesNothingAndSaysSo) {
    harness::GameFolder folder;
    // A file named "times" gives "Not a directory", and a missing folder gives "No such file or
    // directory". The message goes to standard error only, while the fields change as they would
    // after a successful save.
    for (bool file_in_the_way : {false, true}) {
        SCOPED_TRACE(file_in_the_way ? "a file named times" : "no times folder");
        folder.Remove("maps/times");
        if (file_in_the_way) folder.Write("maps/times", "not a folder");
        TGameMap map;
        map.Name = "Lost";
        map.CurrTime = 100;
        map.GoldTime = 200;
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        map.SetBestTime();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  std::string("mirrorpuzzle: cannot save maps/times/Lost.txt: ") +
                      (file_in_the_way ? "Not a directory" : "No such file or directory") + "\n");
        EXPECT_EQ(map.BestTime, 100);
        EXPECT_EQ(map.ShowBest, 1);
        EXPECT_EQ(map.ShowGold, 1);
        EXPECT_EQ(map.GoldMedal, 1);
        EXPECT_FALSE(folder.Exists("maps/times/Lost.txt"));
    }
    // The file standing in the folder's place is left untouched.
    EXPECT_EQ(folder.Read("maps/times"), "not a folder");
}

}  // namespace
