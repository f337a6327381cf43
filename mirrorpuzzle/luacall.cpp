#include "mirrorpuzzle/luacall.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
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
bool g_stop_raised = false;  // the watchdog ended a script in the outermost entry running now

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

// The watchdog's look, from `self`, the thread's hook, installed with `mask`.
void Watch(lua_State* L, lua_Hook self, int mask) {
    if (g_depth == 0 || !ShouldStop()) return;
    // From now on at every instruction: a script that catches the error in a loop meets it
    // again as soon as its handler returns, not only where the count happens to run out.
    lua_sethook(L, self, mask, 1);
    g_stop_raised = true;
    luaL_error(L, "stopped: the game is asked to close");
}

void Watchdog(lua_State* L, lua_Debug*) {
    Watch(L, Watchdog, LUA_MASKCOUNT);
    if (lua_gethookcount(L) != kHookInstructions) lua_sethook(L, Watchdog, LUA_MASKCOUNT, kHookInstructions);
}

// A thread has one hook, so the script's own hooks (debug.sethook) run inside the watchdog's:
// the thread keeps a hook of the watchdog, which passes the events that the script asked for
// on to the script's function. Its count events come every `count` instructions, counted down
// in `left`. The functions are kept as Lua's debug library keeps them, in a registry table by
// thread; a thread that inherits a hook from the one that made it calls no function, as there.
struct ScriptHook {
    int mask = 0;
    int count = 0;
    int left = 0;
};
std::unordered_map<const lua_State*, ScriptHook> g_script_hooks;
char g_hook_functions;  // the registry key of that table

int NextCount(const ScriptHook* own) {
    if (!own || !(own->mask & LUA_MASKCOUNT)) return kHookInstructions;
    return std::min(own->left, kHookInstructions);
}

// Pushes the table of the script's hook functions, or nil while no script has set one.
bool PushHookFunctions(lua_State* L) {
    lua_pushlightuserdata(L, &g_hook_functions);
    lua_rawget(L, LUA_REGISTRYINDEX);
    return lua_istable(L, -1);
}

ScriptHook* ScriptHookOf(const lua_State* thread) {
    const auto found = g_script_hooks.find(thread);
    return found == g_script_hooks.end() ? nullptr : &found->second;
}

// As Lua's debug library calls a hook function: with the event's name and the line or nil.
void CallScriptHook(lua_State* L, const lua_Debug* ar) {
    static const char* const events[] = {"call", "return", "line", "count", "tail return"};
    if (!PushHookFunctions(L)) return;  // what a hook leaves on the stack is dropped after it
    lua_pushlightuserdata(L, L);
    lua_rawget(L, -2);
    if (!lua_isfunction(L, -1)) return;
    lua_pushstring(L, events[ar->event]);
    if (ar->currentline >= 0) {
        lua_pushinteger(L, ar->currentline);
    } else {
        lua_pushnil(L);
    }
    lua_call(L, 2, 0);
}

// The watchdog looks at every event: a count that runs out inside a hook function passes
// unseen, since Lua runs no hook within a hook, and a line hook can take every one of them.
void Chained(lua_State* L, lua_Debug* ar) {
    const int mask = lua_gethookmask(L);
    Watch(L, Chained, mask);
    ScriptHook* own = ScriptHookOf(L);
    if (ar->event != LUA_HOOKCOUNT) {
        const int event = ar->event == LUA_HOOKTAILRET ? LUA_MASKRET : 1 << ar->event;
        if (own && (own->mask & event)) CallScriptHook(L, ar);
        return;
    }
    // The count is set before the script's function runs, so that its own instructions count
    // toward the next event, as they do in Lua's.
    const int ran = lua_gethookcount(L);
    bool due = false;
    if (own && (own->mask & LUA_MASKCOUNT)) {
        own->left -= ran;
        due = own->left <= 0;
        if (due) own->left = own->count;
    }
    const int next = NextCount(own);
    if (next != ran) lua_sethook(L, Chained, mask, next);
    if (due) CallScriptHook(L, ar);
}

void Install(lua_State* thread) {
    const ScriptHook* own = ScriptHookOf(thread);
    if (own && own->mask != 0) {
        lua_sethook(thread, Chained, own->mask | LUA_MASKCOUNT, NextCount(own));
    } else {
        lua_sethook(thread, Watchdog, LUA_MASKCOUNT, kHookInstructions);
    }
}

lua_State* ThreadArgument(lua_State* L, int* arg) {
    *arg = lua_isthread(L, 1) ? 1 : 0;
    return *arg ? lua_tothread(L, 1) : L;
}

// debug.sethook([thread,] [function, mask [, count]]), with the arguments Lua's takes.
int SetHook(lua_State* L) {
    int arg = 0;
    lua_State* thread = ThreadArgument(L, &arg);
    ScriptHook own;
    if (lua_isnoneornil(L, arg + 1)) {
        lua_settop(L, arg + 1);
    } else {
        const char* mask = luaL_checkstring(L, arg + 2);
        luaL_checktype(L, arg + 1, LUA_TFUNCTION);
        own.count = luaL_optint(L, arg + 3, 0);
        if (std::strchr(mask, 'c')) own.mask |= LUA_MASKCALL;
        if (std::strchr(mask, 'r')) own.mask |= LUA_MASKRET;
        if (std::strchr(mask, 'l')) own.mask |= LUA_MASKLINE;
        if (own.count > 0) own.mask |= LUA_MASKCOUNT;
        own.left = own.count;
    }
    if (!PushHookFunctions(L)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushlightuserdata(L, &g_hook_functions);
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    lua_pushlightuserdata(L, thread);
    lua_pushvalue(L, arg + 1);
    lua_rawset(L, -3);
    if (own.mask == 0 && own.count == 0) {
        g_script_hooks.erase(thread);
    } else {
        g_script_hooks[thread] = own;  // a failed allocation is Lua's "not enough memory"
    }
    Install(thread);
    return 0;
}

// debug.gethook([thread]): the script's function, mask and count, as Lua's gives them.
int GetHook(lua_State* L) {
    int arg = 0;
    lua_State* thread = ThreadArgument(L, &arg);
    const lua_Hook hook = lua_gethook(thread);
    const bool external = hook && hook != Watchdog && hook != Chained;
    const ScriptHook* own = ScriptHookOf(thread);
    if (external) {
        lua_pushliteral(L, "external hook");
    } else {
        if (PushHookFunctions(L)) {
            lua_pushlightuserdata(L, thread);
            lua_rawget(L, -2);
            lua_remove(L, -2);
        }
    }
    const int mask = external ? lua_gethookmask(thread) : own ? own->mask : 0;
    char letters[4] = {};
    int n = 0;
    if (mask & LUA_MASKCALL) letters[n++] = 'c';
    if (mask & LUA_MASKRET) letters[n++] = 'r';
    if (mask & LUA_MASKLINE) letters[n++] = 'l';
    lua_pushstring(L, letters);
    lua_pushinteger(L, external ? lua_gethookcount(thread) : own ? own->count : 0);
    return 3;
}

// One game entry into Lua; the outermost one starts the clock.
class Entry {
public:
    explicit Entry(lua_State* L) {
        if (g_depth++ > 0) return;
        g_next_look = Clock::now() + kPatience;
        g_stop_raised = false;
        // Any other hook can only come from C code that a script loaded, or from an earlier
        // state at the same address.
        const lua_Hook hook = lua_gethook(L);
        if (hook != Watchdog && hook != Chained) {
            g_script_hooks.erase(L);
            Install(L);
        }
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
        case Unreadable: return luaL_error(L, "cannot read %s: %s", run->path, platform::LoadError().c_str());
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
    // Said here, as Lua's own "attempt to call a nil value" names neither the global nor a file.
    if (!lua_isfunction(L, -1)) {
        if (luaL_getmetafield(L, -1, "__call")) {
            lua_pop(L, 1);  // callable all the same
        } else if (lua_isnil(L, -1)) {
            return luaL_error(L, "cannot call %s: it is not defined", call->name);
        } else {
            return luaL_error(L, "cannot call %s: it is a %s, not a function", call->name, luaL_typename(L, -1));
        }
    }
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

// A script's error, told once a map start: each message once, and at most kMostReports of them,
// so that an error whose text changes every frame cannot print a line a frame.
constexpr size_t kMostReports = 20;
constexpr size_t kLongestMessage = 1000;
std::set<std::string> g_reported;
bool g_told_of_more = false;

// The error value on the top of the stack as one line. Nothing here may allocate in Lua: this
// runs outside any protected call.
std::string MessageOf(lua_State* L) {
    std::string message;
    size_t length = 0;
    if (lua_type(L, -1) == LUA_TSTRING) {
        const char* bytes = lua_tolstring(L, -1, &length);
        message.assign(bytes, std::min(length, kLongestMessage));
        if (length > kLongestMessage) message += " ...";
    } else if (lua_type(L, -1) == LUA_TNUMBER) {
        char number[32];
        std::snprintf(number, sizeof number, LUA_NUMBER_FMT, lua_tonumber(L, -1));
        message = number;
    } else {
        message = std::string("(error object is a ") + luaL_typename(L, -1) + " value)";
    }
    std::replace(message.begin(), message.end(), '\n', ' ');
    std::replace(message.begin(), message.end(), '\r', ' ');
    return message;
}

void WriteError(const std::string& text) {
    const std::string line = "mirrorpuzzle: " + text + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

// A stop of the watchdog is the game closing, as the player asked: no script error.
void ReportFailure(lua_State* L) {
    if (g_stop_raised) return;
    try {
        std::string message = MessageOf(L);
        if (g_reported.count(message)) return;
        if (g_reported.size() < kMostReports) {
            WriteError(message);
            g_reported.insert(std::move(message));
        } else if (!g_told_of_more) {
            WriteError(std::to_string(kMostReports) +
                       " script errors since the map started; the others are not shown until it starts again");
            g_told_of_more = true;
        }
    } catch (const std::exception&) {
        // Without memory for the message the error goes untold; the game goes on as it would.
    }
}

}  // namespace

void ForgetReportedScriptErrors() {
    g_reported.clear();
    g_told_of_more = false;
}

bool RunScriptFile(lua_State* L, const std::string& path) {
    const std::string native = platform::NativePath(path);
    FileRun run{native.c_str()};
    const int top = lua_gettop(L);
    Entry entry(L);
    const bool ok = ProtectedRun(L, LoadFile, &run);
    if (!ok) ReportFailure(L);
    lua_settop(L, top);
    return ok;
}

bool CallScriptFunction(lua_State* L, const std::string& name, const std::vector<int>& args) {
    FunctionCall call{name.c_str(), &args};
    const int top = lua_gettop(L);
    Entry entry(L);
    const bool ok = ProtectedRun(L, FetchGlobal, &call);
    if (!ok) ReportFailure(L);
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

void KeepWatchdogBesideScriptHooks(lua_State* L) {
    lua_getglobal(L, "debug");
    if (lua_istable(L, -1)) {
        lua_pushcfunction(L, Guarded<SetHook>);
        lua_setfield(L, -2, "sethook");
        lua_pushcfunction(L, Guarded<GetHook>);
        lua_setfield(L, -2, "gethook");
    }
    lua_pop(L, 1);
}
