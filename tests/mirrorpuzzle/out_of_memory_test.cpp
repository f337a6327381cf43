// Every script function as registered, called while each C++ allocation fails: it fails as
// Lua's own out-of-memory does, and the game goes on once memory is back.
#include <cstdlib>
#include <new>

#include "harness.h"

namespace {
bool g_refuse = false;  // operator new throws while set
}  // namespace

// This program's allocation functions, so that a test can make every C++ allocation fail.
void* operator new(std::size_t size) {
    if (g_refuse) throw std::bad_alloc();
    if (void* block = std::malloc(size ? size : 1)) return block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return g_refuse ? nullptr : std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }

namespace {

// The Lua code run with allocations refused: pcall's two results as "true" or the message.
std::string Outcome(const std::string& call) {
    const std::string code = "local ok, message = pcall(function() " + call +
                             " end) outcome = ok and 'ok' or tostring(message)";
    if (luaL_loadbuffer(LuaState, code.data(), code.size(), "t") != 0) return "does not compile";
    g_refuse = true;
    const int status = lua_pcall(LuaState, 0, 0, 0);
    g_refuse = false;
    if (status != 0) {
        lua_pop(LuaState, 1);
        return "escaped pcall";
    }
    lua_getglobal(LuaState, "outcome");
    std::string outcome = lua_tostring(LuaState, -1);
    lua_pop(LuaState, 1);
    return outcome;
}

TEST(OutOfMemory, EveryScriptFunctionFailsAsLuaDoesAndTheGameGoesOn) {
    harness::TestGame game;
    game.Init();
    game.InitStates();
    game.folder.Write("maps/Room.lua",
                      "function Room_init() AddObject('ticker', 1, 1, 0) AddSprite(1, 1, 'gfx/mirror.png', 0, 0, 0) end");
    game.PlayMap("Room");

    struct Case {
        std::string call;
        bool allocates;  // needs new memory from C++ for certain: it must fail
    } cases[] = {
        {"AddAntimatter(1, 2)", true},
        {"SetPlayerPosition(1, 2)", false},
        {"AddObject('ticker', 5, 0)", true},
        {"AddSegment(1, 2, 3, 4, 5)", true},
        {"UpdateObject(1, 3)", false},
        {"UpdateSegment(1, 1, 3, 4, 5)", false},
        {"GetSegInfo(1, 1, 0)", false},
        {"SetObjectUpdate(1, 1)", false},
        {"GetPlayerX()", false},
        {"GetPlayerY()", false},
        {"SetGoldTime(5)", false},
        {"AddSprite(1, 2, 'gfx/mirror.png', 0, 0, 0)", true},
        {"UpdateSprite(1, 1, 3, 4, 5)", false},
        {"AddTextSprite(1, 3, 'a text longer than any short string buffer', 0, 0, 0)", true},
        {"SetObjectVisibility(1, 1)", false},
        {"GetObjectTags(1, 0)", false},
        {"GetMilliseconds()", false},
        {"output(string.rep('x', 100))", true},
        {"debug.sethook(function() end, 'l')", true},  // the game's own, which keeps the watchdog
        {"debug.sethook()", false},
    };
    for (const Case& c : cases) {
        const std::string outcome = Outcome(c.call);
        if (c.allocates) {
            EXPECT_EQ(outcome, "not enough memory") << c.call;
        } else {
            EXPECT_TRUE(outcome == "ok" || outcome == "not enough memory") << c.call << ": " << outcome;
        }
    }
    EXPECT_EQ(lua_gettop(LuaState), 0);

    // Memory back: the same calls work, and the map plays on.
    ::testing::internal::CaptureStdout();
    for (const Case& c : cases) {
        ASSERT_EQ(luaL_dostring(LuaState, c.call.c_str()), 0) << c.call << ": " << lua_tostring(LuaState, -1);
    }
    ::testing::internal::GetCapturedStdout();
    game.Frame();
    EXPECT_EQ(StateIngame->Map->AntimatterList.Count(), 1);
    EXPECT_GE(harness::TestGame::LuaNumber("ticker_calls"), 1);
}

}  // namespace
