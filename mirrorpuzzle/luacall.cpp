#include "mirrorpuzzle/luacall.h"

#include <chrono>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/stream.h"

namespace {

using Clock = std::chrono::steady_clock;

// Every so many VM instructions the hook reads the clock, which costs next to nothing; only a
// call that has run for kPatience also takes in the window's events, every kLookInterval.
constexpr int kHookInstructions = 10000;
constexpr auto kPatience = std::chrono::seconds(1);
constexpr auto kLookInterval = std::chrono::milliseconds(20);

int g_depth = 0;  // entries running now, nested ones included
Clock::time_point g_next_look;
bool g_stopping = false;  // a call was stopped for a close request that still waits

bool ShouldStop() {
    if (platform::QuitRequested()) return true;
    if (g_stopping) {
        // Whatever runs before the game takes the request stops too, at its first look.
        if (platform::AppTerminatePending()) return true;
        g_stopping = false;
    }
    const Clock::time_point now = Clock::now();
    if (now < g_next_look) return false;
    g_next_look = now + kLookInterval;
    platform::PollEvents();
    g_stopping = platform::AppTerminatePending();
    return g_stopping;
}

void Watchdog(lua_State* L, lua_Debug*) {
    if (g_depth == 0) return;
    if (!ShouldStop()) {
        if (lua_gethookcount(L) != kHookInstructions) lua_sethook(L, Watchdog, LUA_MASKCOUNT, kHookInstructions);
        return;
    }
    // From now on at every instruction: a script that catches the error in a loop meets it
    // again as soon as its handler returns, not only where the count happens to run out.
    lua_sethook(L, Watchdog, LUA_MASKCOUNT, 1);
    luaL_error(L, "stopped: the game is asked to close");
}

// One game entry into Lua; the outermost one starts the clock.
class Entry {
public:
    explicit Entry(lua_State* L) {
        if (g_depth++ > 0) return;
        g_next_look = Clock::now() + kPatience;
        // Set again at every entry, since a script may have cleared it; a hook of its own stays.
        const lua_Hook hook = lua_gethook(L);
        if (!hook || hook == Watchdog) lua_sethook(L, Watchdog, LUA_MASKCOUNT, kHookInstructions);
    }
    ~Entry() { --g_depth; }
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;
};

// An entry runs in two protected steps. A preparation, a C function given its request as a
// light userdata, does all that can fail before the script runs (reading and compiling the
// file; fetching the global and making room for its arguments, where even an allocation for
// the name fails as a script error) and leaves the function and its arguments as its results.
// A lua_pcall of its own then runs them, so a running script holds one of Lua's C levels, as a
// direct lua_pcall did, and calls nest as deep as Lua allows.
struct FileRun {
    const char* path;
};

// Lua's own file loader skips a first line that starts with "#" (as in "#!/usr/bin/lua") but
// keeps its line end, so that line numbers stay those of the file. A precompiled chunk that
// follows such a line starts at the first ESC of the file, as there too.
std::string_view ChunkOf(std::string_view bytes) {
    if (bytes.empty() || bytes.front() != '#') return bytes;
    const size_t line_end = bytes.find('\n');
    const std::string_view rest = line_end == std::string_view::npos ? std::string_view() : bytes.substr(line_end);
    if (rest.size() > 1 && rest[1] == LUA_SIGNATURE[0]) return bytes.substr(bytes.find(LUA_SIGNATURE[0]));
    return rest;
}

// Read through the platform so that a FIFO or device in place of a script is refused at once
// instead of blocking the game. The file's bytes are gone before anything can raise an error,
// since a Lua error unwinds past C++ destructors.
int LoadFile(lua_State* L) {
    const auto* run = static_cast<const FileRun*>(lua_touserdata(L, 1));
    const char* chunk = lua_pushfstring(L, "@%s", run->path);
    enum { Loaded, Unreadable, OutOfMemory, Refused } outcome = Loaded;
    try {
        std::optional<std::vector<uint8_t>> bytes = platform::ReadWholeFile(run->path);
        if (!bytes) {
            outcome = Unreadable;
        } else {
            const std::string_view code = ChunkOf({reinterpret_cast<const char*>(bytes->data()), bytes->size()});
            if (luaL_loadbuffer(L, code.data(), code.size(), chunk) != 0) outcome = Refused;
        }
    } catch (const std::bad_alloc&) {
        outcome = OutOfMemory;
    }
    switch (outcome) {
        case Unreadable: return luaL_error(L, "cannot read %s", run->path);
        case OutOfMemory: return luaL_error(L, "not enough memory");
        case Refused: return lua_error(L);
        case Loaded: break;
    }
    return 1;
}

struct FunctionCall {
    const char* name;
    const std::vector<int>* args;
};

int FetchGlobal(lua_State* L) {
    const auto* call = static_cast<const FunctionCall*>(lua_touserdata(L, 1));
    const int count = static_cast<int>(call->args->size());
    if (!lua_checkstack(L, count + 2)) return luaL_error(L, "too many arguments");
    lua_getfield(L, LUA_GLOBALSINDEX, call->name);  // may run a metamethod of the global table
    for (int arg : *call->args) lua_pushnumber(L, arg);
    return count + 1;
}

// The preparation as a Lua value, made once per state and kept in the registry, so that the
// many calls of a frame leave no garbage behind. The two values pushed fit in the room that Lua
// keeps for every C function, so nothing here can fail outside protection but the very first
// making.
bool ProtectedRun(lua_State* L, lua_CFunction prepare, void* request) {
    const int base = lua_gettop(L);
    lua_pushlightuserdata(L, reinterpret_cast<void*>(prepare));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_pushcfunction(L, prepare);
        lua_pushlightuserdata(L, reinterpret_cast<void*>(prepare));
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    lua_pushlightuserdata(L, request);
    if (lua_pcall(L, 1, LUA_MULTRET, 0) != 0) return false;
    return lua_pcall(L, lua_gettop(L) - base - 1, 0, 0) == 0;
}

}  // namespace

bool RunScriptFile(lua_State* L, const std::string& path) {
    const std::string native = platform::NativePath(path);
    FileRun run{native.c_str()};
    const int top = lua_gettop(L);
    Entry entry(L);
    const bool ok = ProtectedRun(L, LoadFile, &run);
    lua_settop(L, top);
    return ok;
}

bool CallScriptFunction(lua_State* L, const std::string& name, const std::vector<int>& args) {
    FunctionCall call{name.c_str(), &args};
    const int top = lua_gettop(L);
    Entry entry(L);
    const bool ok = ProtectedRun(L, FetchGlobal, &call);
    lua_settop(L, top);
    return ok;
}

int CallGuarded(lua_State* L, lua_CFunction function) {
    try {
        return function(L);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    // Raised once the handler is over: a Lua error must not jump out of a catch block.
    lua_pushliteral(L, "not enough memory");
    return lua_error(L);
}
