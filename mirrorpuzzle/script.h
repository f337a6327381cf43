// The script interface: the Lua state and the 18 functions that map and object scripts call.
#pragma once
#include <lua.hpp>

#include <string>

// Creates LuaState, opens the standard libraries and registers the script functions.
void InitLua();

// Argument rules of the script functions. Each raises the usual Lua argument error on a value
// it does not accept, which unwinds to the protected call that entered the script.
int CheckInt(lua_State* L, int arg);          // nearest integer, halves to even, clamped to Int
float CheckFloat(lua_State* L, int arg);      // nearest Float
std::string CheckText(lua_State* L, int arg);  // the Lua text's bytes

// The Int rule on a plain number: nearest, halves to even; out of range clamps, NaN gives 0.
int RoundToInt(double value);

namespace script {
int AddAntimatter(lua_State* L);
int SetPlayerPosition(lua_State* L);
int AddObject(lua_State* L);
int AddSegment(lua_State* L);
int UpdateObject(lua_State* L);
int UpdateSegment(lua_State* L);
int GetSegInfo(lua_State* L);
int SetObjectUpdate(lua_State* L);
int GetPlayerX(lua_State* L);
int GetPlayerY(lua_State* L);
int SetGoldTime(lua_State* L);
int AddSprite(lua_State* L);
int UpdateSprite(lua_State* L);
int AddTextSprite(lua_State* L);
int SetObjectVisibility(lua_State* L);
int GetObjectTags(lua_State* L);
int GetMilliseconds(lua_State* L);
int output(lua_State* L);
}  // namespace script
