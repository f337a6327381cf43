// The game's two protected entries into Lua. Failures are ignored and the stack is left as found.
#pragma once
#include <string>
#include <vector>

struct lua_State;

// Loads the file and runs its main chunk; true when both succeeded.
bool RunScriptFile(lua_State* L, const std::string& path);
// Calls the global function with the numbers as arguments and no results; true on success.
bool CallScriptFunction(lua_State* L, const std::string& name, const std::vector<int>& args);
