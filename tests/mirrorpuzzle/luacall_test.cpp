// The game's entries into Lua: a call that does not return gives way to a close request, and a
// script function that runs out of memory fails as Lua does.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>

#include "mirrorpuzzle/luacall.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/system.h"

namespace {

// Each loop ends by itself after twenty seconds of processor time, so a watchdog that never
// stops one fails the test instead of hanging it.
constexpr const char* kScripts = R"(
function endless()
  started = true
  local stop = os.clock() + 20
  while os.clock() < stop do end
  finished = true
end
function swallowing()
  started = true
  local stop = os.clock() + 20
  while os.clock() < stop do pcall(function() while os.clock() < stop do end end) end
  finished = true
end
function in_coroutine()
  started = true
  local stop = os.clock() + 20
  coroutine.wrap(function() while os.clock() < stop do end end)()
  finished = true
end
function unhooked()
  debug.sethook()
end
local function spin()
  local stop = os.clock() + 20
  while os.clock() < stop do end
end
function cleared()
  started = true
  debug.sethook()
  spin()
  finished = true
end
function own_hook()
  started = true
  debug.sethook(function() lines = (lines or 0) + 1 end, "l")
  spin()
  finished = true
end
function rare_count_hook()
  started = true
  debug.sethook(function() end, "", 2000000000)
  spin()
  finished = true
end
function coroutine_hook()
  started = true
  local co = coroutine.create(spin)
  debug.sethook(co, function() end, "c")
  assert(coroutine.resume(co))
  finished = true
end
function coroutine_cleared()
  started = true
  local co = coroutine.create(spin)
  debug.sethook(co)
  assert(coroutine.resume(co))
  finished = true
end
-- What a script's own hooks see, as one text.
function traced()
  local seen = {}
  local function record(event, line) seen[#seen + 1] = event .. ":" .. tostring(line) end
  local function callee(n) return n + 1 end
  local function counted(event) seen[#seen + 1] = event for i = 1, 40 do end end
  local function hook_of(...) local f, mask, count = debug.gethook(...) return tostring(f) .. "," .. mask .. "," .. count end
  debug.sethook(record, "crl")
  local x = callee(1)
  x = callee(select(2, pcall(callee, x)))
  local hooked = hook_of()
  debug.sethook(counted, "", 2500)
  for i = 1, 30000 do x = x + 1 end
  debug.sethook(counted, "r", 25000)
  for i = 1, 100000 do x = x + 1 end
  local counting = hook_of()
  local co = coroutine.create(function() for i = 1, 2 do x = x + 1 end end)
  debug.sethook(co, record, "l")
  coroutine.resume(co)
  local of_co = hook_of(co)
  debug.sethook(co)
  debug.sethook(record, "", -3)
  local off = hook_of()
  debug.sethook()
  trace = table.concat(seen, " ") .. " | " .. hooked:gsub("0x%x+", "f") .. " | " .. counting:gsub("0x%x+", "f") ..
          " | " .. of_co:gsub("0x%x+", "f") .. " | " .. off:gsub("0x%x+", "f") .. " | " .. hook_of()
end
function long()
  local stop = os.clock() + 1.5
  while os.clock() < stop do end
  finished = true
end
function busy()
  for i = 1, 1e6 do end
  finished = true
end
)";

// Each test gets a fresh Lua state with the standard libraries, passed through
// KeepWatchdogBesideScriptHooks before the scripts load, so every script function runs in a state
// it has prepared.
class Entries : public ::testing::Test {
protected:
    void SetUp() override {
        // A close request left pending by an earlier test would otherwise stop this test's first
        // call.
        platform::input::ResetState();
        L = luaL_newstate();
        luaL_openlibs(L);
        KeepWatchdogBesideScriptHooks(L);
        // Loading only defines the functions; on failure Lua's message on the stack top is
        // printed.
        ASSERT_EQ(luaL_dostring(L, kScripts), 0) << lua_tostring(L, -1);
    }
    void TearDown() override {
        lua_close(L);
        platform::input::ResetState();
    }
    // Clears "finished" first so Global("finished") afterwards tells about this call alone; the
    // stack must be back at its height whether the call succeeds or is stopped.
    bool Call(const char* name) {
        lua_pushnil(L);
        lua_setglobal(L, "finished");
        const int top = lua_gettop(L);
        const bool ok = CallScriptFunction(L, name, {});
        EXPECT_EQ(lua_gettop(L), top) << name;
        return ok;
    }
    // Reads a global by Lua truthiness: nil and false give false, any other value true.
    bool Global(const char* name) {
        lua_getglobal(L, name);
        const bool set = lua_toboolean(L, -1);
        lua_pop(L, 1);
        return set;
    }
    lua_State* L = nullptr;
};

TEST_F(Entries, ACallThatDoesNotReturnStopsOnACloseRequest) {
    // Before feeds a close request before the call starts, During feeds one 200 ms into the call
    // from another thread, and Signal feeds a quit request at that time instead.
    enum When { Before, During, Signal };
    struct Case {
        const char* function;
        When when;
    } cases[] = {
        {"endless", Before},         {"endless", During},           {"swallowing", During},
        {"in_coroutine", During},    {"endless", Signal},           {"swallowing", Signal},
        // Whatever the script does with hooks, the watchdog stays.
        {"cleared", During},         {"cleared", Signal},           {"own_hook", During},
        {"rare_count_hook", During}, {"coroutine_hook", During},    {"coroutine_cleared", During},
    };
    // The request of the previous case is deliberately left pending, so it is cleared here or the
    // case would behave as Before.
    for (const Case& c : cases) {
        platform::input::ResetState();
        if (c.when == Before) platform::input::FeedCloseRequest();
        // The thread captures the case by reference; joining it before the next iteration keeps
        // that reference valid.
        std::thread later([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (c.when == During) platform::input::FeedCloseRequest();
            if (c.when == Signal) platform::input::FeedQuitRequest();
        });
        const bool ok = Call(c.function);
        later.join();
        // A stopped call returns false, "started" proves the function was entered and an unset
        // "finished" proves it ended early; a stop that came only when the 20 s loop ran out would
        // set "finished" and fail here.
        EXPECT_FALSE(ok) << c.function << " " << c.when;
        EXPECT_TRUE(Global("started")) << c.function;
        EXPECT_FALSE(Global("finished")) << c.function << " " << c.when;
        // The request is the game's to act on: the stop consumed nothing.
        EXPECT_TRUE(platform::AppTerminatePending()) << c.function << " " << c.when;
    }
}

// With no request pending, a 1.5 s loop is not cut short.
TEST_F(Entries, WithoutACloseRequestALongCallRunsToItsEnd) {
    EXPECT_TRUE(Call("long"));
    EXPECT_TRUE(Global("finished"));
}

// The first stop leaves the request pending, so even "busy", a bounded loop, is stopped; only
// after TakeCloseRequest consumes it does "busy" run to its end.
TEST_F(Entries, AfterAStopEveryCallStopsUntilTheGameTakesTheRequest) {
    platform::input::FeedCloseRequest();
    EXPECT_FALSE(Call("endless"));
    EXPECT_FALSE(Call("busy")) << "ran on while the request waits";
    ASSERT_TRUE(platform::input::TakeCloseRequest());
    EXPECT_TRUE(Call("busy"));
    EXPECT_TRUE(Global("finished"));
}

// "unhooked" removes the hook with debug.sethook() and returns normally, yet the next call still
// honours a close request.
TEST_F(Entries, AScriptThatClearsTheHookIsStillStoppedInItsNextCall) {
    ASSERT_TRUE(Call("unhooked"));
    platform::input::FeedCloseRequest();
    EXPECT_FALSE(Call("endless"));
}

// The expected text comes from a plain state with no watchdog; the watched state must produce
// exactly the same text. Finding "count count" makes sure the count hooks fired at least twice in
// a row, so the comparison covers them.
TEST_F(Entries, AScriptsOwnHooksSeeWhatTheySeeWithoutTheWatchdog) {
    lua_State* plain = luaL_newstate();
    luaL_openlibs(plain);
    ASSERT_EQ(luaL_dostring(plain, kScripts), 0);
    lua_getglobal(plain, "traced");
    ASSERT_EQ(lua_pcall(plain, 0, 0, 0), 0) << lua_tostring(plain, -1);
    lua_getglobal(plain, "trace");
    const std::string expected = lua_tostring(plain, -1);
    lua_close(plain);

    ASSERT_TRUE(Call("traced"));
    lua_getglobal(L, "trace");
    EXPECT_EQ(lua_tostring(L, -1), expected);
    lua_pop(L, 1);
    EXPECT_NE(expected.find("count count"), std::string::npos) << expected;
}

// CatchQuitSignals must be installed before the thread sends SIGTERM; the default handler is
// restored afterwards so that later tests do not keep this handler.
TEST_F(Entries, SigtermStopsTheCall) {
    platform::CatchQuitSignals();
    std::thread later([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ::kill(::getpid(), SIGTERM);
    });
    const bool ok = Call("endless");
    later.join();
    ::signal(SIGTERM, SIG_DFL);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(Global("finished"));
    EXPECT_TRUE(platform::QuitRequested());
}

// Script functions for the guard.
int destroyed = 0;
// Each destruction is counted, so a case can tell whether the C++ frame holding one was unwound
// before the error reached Lua.
struct Counted {
    ~Counted() { ++destroyed; }
};
// The exception leaves a frame that holds a live Counted; one destruction is expected.
int ThrowsBadAlloc(lua_State*) {
    Counted held;
    throw std::bad_alloc();
}
// The same check for std::length_error, which the guard also turns into an out-of-memory failure.
int ThrowsLengthError(lua_State*) {
    Counted held;
    std::string().reserve(std::string::npos);  // beyond max_size: std::length_error
    return 0;
}
// A Lua error raised by the function itself must pass through the guard unchanged.
int RaisesItsOwnError(lua_State* L) { return luaL_error(L, "own error"); }
// On success it doubles its number argument (21 gives 42); a non-number gives luaL_checknumber's
// argument error.
int ChecksItsArgument(lua_State* L) {
    lua_pushnumber(L, luaL_checknumber(L, 1) * 2);
    return 1;
}

// Both allocation exceptions become Lua's "not enough memory" with their Counted destroyed once,
// while Lua errors keep their position prefix and destroy nothing.
TEST_F(Entries, AGuardedFunctionFailsAsLuaDoesWhenMemoryRunsOut) {
    struct Case {
        const char* name;
        lua_CFunction function;
        const char* call;
        const char* result;  // the pcall's second value, as text
        int destroyed;
    } cases[] = {
        {"bad_alloc", Guarded<ThrowsBadAlloc>, "f()", "not enough memory", 1},
        {"length_error", Guarded<ThrowsLengthError>, "f()", "not enough memory", 1},
        {"own error", Guarded<RaisesItsOwnError>, "f()", "[string \"t\"]:1: own error", 0},
        {"result", Guarded<ChecksItsArgument>, "f(21)", "42", 0},
        {"argument error", Guarded<ChecksItsArgument>, "f({})", "[string \"t\"]:1: bad argument #1", 0},
    };
    for (const Case& c : cases) {
        destroyed = 0;
        lua_pushcfunction(L, c.function);
        lua_setglobal(L, "f");
        // The script's own pcall catches f's error, so the outer lua_pcall succeeds and "result"
        // holds the message. Naming the chunk "t" gives the [string "t"]:1: prefix.
        const std::string code = std::string("ok, result = pcall(function() return ") + c.call + " end)";
        ASSERT_EQ(luaL_loadbuffer(L, code.data(), code.size(), "t"), 0) << c.name;
        ASSERT_EQ(lua_pcall(L, 0, 0, 0), 0) << c.name << ": " << lua_tostring(L, -1);
        lua_getglobal(L, "result");
        const std::string result = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(none)";
        lua_pop(L, 1);
        // Only a prefix is compared, because the argument error continues with more text after
        // "bad argument #1".
        EXPECT_EQ(result.substr(0, std::string(c.result).size()), c.result) << c.name << ": " << result;
        // Only the "result" case expects the inner pcall to succeed.
        EXPECT_EQ(Global("ok"), std::string(c.name) == "result") << c.name;
        EXPECT_EQ(destroyed, c.destroyed) << c.name << ": C++ frames unwound";
        // The stack must still be empty after each case, including the cases where an exception
        // was caught and turned into a Lua error.
        EXPECT_EQ(lua_gettop(L), 0) << c.name;
    }
    // After all the errors the same state still runs a normal call.
    EXPECT_TRUE(Call("busy")) << "the state works on";
}

}  // namespace
