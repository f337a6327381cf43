// The game's protected entries into Lua. The stack is left as found, and the game goes on after
// a failure as after a success; each failure's message goes to standard error, once a map start.
// A call that has run for more than a second stops as a script error once the window or a
// signal asks the game to close, so a script that never returns cannot hold the game.
#pragma once
#include <lua.hpp>

#include <string>
#include <vector>

// Replaces debug.sethook and debug.gethook with versions that keep the watchdog whatever hooks a
// script sets or clears, on any thread; the script's own hooks run as before. Called once the
// standard libraries are open.
void KeepWatchdogBesideScriptHooks(lua_State* L);

// Forgets the messages told so far: a map that starts again tells its scripts' errors again.
void ForgetReportedScriptErrors();

// Loads the file and runs its main chunk; true when both succeeded.
bool RunScriptFile(lua_State* L, const std::string& path);
// Calls the global function with the numbers as arguments and no results; true on success.
bool CallScriptFunction(lua_State* L, const std::string& name, const std::vector<int>& args);

// Runs a script function so that a C++ allocation failure inside it becomes the Lua error
// "not enough memory", as Lua's own out-of-memory does, instead of an exception that would
// unwind through Lua's C frames.
int CallGuarded(lua_State* L, lua_CFunction function);
template <lua_CFunction Function>
int Guarded(lua_State* L) {
    return CallGuarded(L, Function);
}
