// A script's error reaches the map maker as one line on standard error, once each time its map
// starts, while the game plays on as it would without the line.
#include <gmock/gmock.h>

#include <regex>

#include "harness.h"

namespace {

using harness::Event;

// Plays the map of the "broken" fixtures from the menu for 40 frames, restarts it with R and
// plays 40 frames more; what was told on standard error meanwhile.
std::string PlayTwoStarts(harness::TestGame& game, const std::string& map) {
    game.Init();
    game.InitStates();
    const int top = lua_gettop(LuaState);
    ::testing::internal::CaptureStderr();
    game.PlayMap(map);
    for (int i = 0; i < 40; ++i) game.Frame();
    EXPECT_EQ(StateIngame->Player->Caged, 0) << map << ": the cage never opened";
    const int first_load = StateIngame->Map->LoadTime;
    game.Input({{0, Event::KeyDown, platform::KEY_R}, {1, Event::KeyUp, platform::KEY_R}});
    for (int i = 0; i < 40; ++i) game.Frame();
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_GT(StateIngame->Map->LoadTime, first_load) << map << ": R started no second load";
    EXPECT_EQ(Game->ActiveGamestate, StateIngame.get()) << map << ": the map is no longer played";
    EXPECT_EQ(lua_gettop(LuaState), top) << map;
    return told;
}

TEST(ScriptErrors, EachKindIsToldOnceAMapStart) {
    struct Case {
        const char* map;
        std::vector<std::string> lines;  // told at each start, in this order
    } cases[] = {
        {"Test Map", {}},
        {"Syntax",
         {"maps/Syntax.lua:3: ')' expected near 'end'", "cannot call Syntax_init: it is not defined"}},
        {"FailingChunk", {"maps/FailingChunk.lua:6: attempt to index local 'settings' (a nil value)"}},
        {"Misspelt", {"cannot call Misspelt_init: it is not defined"}},
        {"NotAFunction", {"cannot call NotAFunction_init: it is a number, not a function"}},
        {"Nowhere",
         {"cannot read maps/Nowhere.lua: No such file or directory", "cannot call Nowhere_init: it is not defined"}},
        {"FailingInit", {"maps/FailingInit.lua:4: no gold time yet"}},
        {"TooFewTags", {"maps/TooFewTags.lua:3: bad argument #6 to 'AddObject' (number expected, got no value)"}},
        // Two objects of the kind fail alike: one line for both.
        {"MissingKind",
         {"cannot read mirrors/nosuchkind.lua: No such file or directory",
          "cannot call nosuchkind_init: it is not defined"}},
        {"BrokenKind",
         {"mirrors/unfinished.lua:3: 'end' expected (to close 'function' at line 1) near '<eof>'",
          "cannot call unfinished_init: it is not defined"}},
        // Failing in every frame, for two objects.
        {"FailingUpdate", {"mirrors/failing.lua:6: the door is stuck"}},
        {"NoUpdate", {"cannot call still_update: it is not defined"}},
        {"OddErrors", {"(error object is a table value)", "maps/OddErrors.lua:3: two lines"}},
        // A name that begins with a digit is no Lua name; the guide's way round it.
        {"4 Runden", {"maps/4_Runden.lua:1: malformed number near '4_Runden_init'", "cannot call 4_Runden_init: it is not defined"}},
        {"3 Runden", {}},
    };
    for (const Case& c : cases) {
        harness::TestGame game({"engine", "broken"});
        const std::string told = PlayTwoStarts(game, c.map);
        std::string expected;
        for (int start = 0; start < 2; ++start) {
            for (const std::string& line : c.lines) expected += "mirrorpuzzle: " + line + "\n";
        }
        EXPECT_EQ(told, expected) << c.map;
    }
}

TEST(ScriptErrors, AnErrorWhoseTextChangesEveryFrameStopsAtTwentyLinesAStart) {
    harness::TestGame game({"engine", "broken"});
    const std::string told = PlayTwoStarts(game, "Changing");
    const std::regex line("mirrorpuzzle: mirrors/changing\\.lua:7: at [0-9]+ ms\n");
    const std::string more =
        "mirrorpuzzle: 20 script errors since the map started; the others are not shown until it starts again\n";
    std::string rest = told;
    for (int start = 0; start < 2; ++start) {
        for (int i = 0; i < 20; ++i) {
            std::smatch found;
            ASSERT_TRUE(std::regex_search(rest, found, line, std::regex_constants::match_continuous))
                << "start " << start << ", line " << i << " of:\n" << told;
            rest = found.suffix();
        }
        ASSERT_EQ(rest.substr(0, more.size()), more) << told;
        rest = rest.substr(more.size());
    }
    EXPECT_EQ(rest, "");
}

}  // namespace
