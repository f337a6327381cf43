#include "mirrorpuzzle/luacall.h"

#include <lua.hpp>

#include "platform/stream.h"

namespace {

// Fetching a global may run a metamethod of the global table that raises an error; inside a
// protected call that error is caught instead of ending the process.
int FetchGlobal(lua_State* L) {
    lua_getfield(L, LUA_GLOBALSINDEX, lua_tostring(L, 1));
    return 1;
}

// FetchGlobal as a Lua value, made once per state and kept in the registry, so that the many
// calls of a frame leave no garbage behind.
void PushFetchGlobal(lua_State* L) {
    static const char key = 0;
    lua_pushlightuserdata(L, const_cast<char*>(&key));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_isnil(L, -1)) return;
    lua_pop(L, 1);
    lua_pushcfunction(L, FetchGlobal);
    lua_pushlightuserdata(L, const_cast<char*>(&key));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

}  // namespace

bool RunScriptFile(lua_State* L, const std::string& path) {
    const int top = lua_gettop(L);
    bool ok = luaL_loadfile(L, platform::NativePath(path).c_str()) == 0 && lua_pcall(L, 0, 0, 0) == 0;
    lua_settop(L, top);
    return ok;
}

bool CallScriptFunction(lua_State* L, const std::string& name, const std::vector<int>& args) {
    const int top = lua_gettop(L);
    if (!lua_checkstack(L, static_cast<int>(args.size()) + 3)) return false;
    PushFetchGlobal(L);
    lua_pushlstring(L, name.data(), name.size());
    bool ok = lua_pcall(L, 1, 1, 0) == 0;
    if (ok) {
        for (int arg : args) lua_pushnumber(L, arg);
        ok = lua_pcall(L, static_cast<int>(args.size()), 0, 0) == 0;
    }
    lua_settop(L, top);
    return ok;
}
