#include "mirrorpuzzle/script.h"

#include <algorithm>
#include <cmath>

#include "mirrorpuzzle/game.h"
#include "mirrorpuzzle/luacall.h"
#include "mirrorpuzzle/map.h"
#include "mirrorpuzzle/player.h"
#include "mirrorpuzzle/states.h"
#include "mirrorpuzzle/toint.h"
#include "platform/font.h"
#include "platform/graphics.h"
#include "platform/image.h"
#include "platform/stream.h"

// A Lua argument error leaves a script function by longjmp, which skips C++ destructors.
// So no function here holds an object with a destructor while it reads an argument: values
// are read into plain locals or written straight into the game's objects.

int RoundToInt(double value) {
    // Explicit halves-to-even, independent of the current floating-point rounding mode; NaN and
    // the infinities fall through to the clamp.
    double low = std::floor(value);
    double rest = value - low;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(low, 2.0) != 0.0)) low += 1.0;
    return TruncToInt(low);
}

int CheckInt(lua_State* L, int arg) { return RoundToInt(luaL_checknumber(L, arg)); }

float CheckFloat(lua_State* L, int arg) { return static_cast<float>(luaL_checknumber(L, arg)); }

std::string CheckText(lua_State* L, int arg) {
    size_t length = 0;
    const char* bytes = luaL_checklstring(L, arg, &length);
    return std::string(bytes, length);
}

namespace {

TGameMap* CurrentMap() { return StateIngame ? StateIngame->Map.get() : nullptr; }

TPlayer* CurrentPlayer() { return StateIngame ? StateIngame->Player.get() : nullptr; }

// Each finds the earliest added element with the ID; null when none has it, and the call then
// does nothing.
TObject* FindObject(int id) {
    TGameMap* map = CurrentMap();
    return map ? map->ObjectList.Find(id) : nullptr;
}

TSegment* FindSegment(int object_id, int segment_id) {
    TObject* object = FindObject(object_id);
    return object ? object->SegmentList.Find(segment_id) : nullptr;
}

TSprite* FindSprite(int object_id, int sprite_id) {
    TObject* object = FindObject(object_id);
    return object ? object->SpriteList.Find(sprite_id) : nullptr;
}

std::shared_ptr<platform::TVector> MakeVector(int x, int y) {
    auto v = std::make_shared<platform::TVector>();
    v->Init(static_cast<float>(x), static_cast<float>(y));
    return v;
}

// The new vector of a call that replaces `held`: `held` itself, rewritten, when nothing else
// shares it. Every reader sees the same, and the many moves of a frame allocate nothing.
std::shared_ptr<platform::TVector> ReplacingVector(const std::shared_ptr<platform::TVector>& held, int x, int y) {
    if (!held || held.use_count() != 1) return MakeVector(x, y);
    held->Init(static_cast<float>(x), static_cast<float>(y));
    return held;
}

void AppendSprite(TObject* object, int id, platform::Image image, int x, int y, float rotation) {
    auto sprite = std::make_shared<TSprite>();
    sprite->Init(id, std::move(image), MakeVector(x, y), rotation);
    object->SpriteList.AddLast(std::move(sprite));
}

// The object's number of tags: the count itself whenever a script could pass that many, those
// not passed staying 0. Lua hands a C function at most about LUAI_MAXCSTACK arguments, so a
// larger count than were passed can never be met; it gets the tags passed and the one whose
// absence raises the error, and never allocates what it asks for.
int TagSlots(lua_State* L, int count) {
    if (count <= 0) return 0;
    const int passed = std::max(lua_gettop(L) - 3, 0);
    return count <= passed || count <= LUAI_MAXCSTACK ? count : passed + 1;
}

// Everything after the arguments: the kind's file and its _init, both protected.
void RunKind(const TObject& object) {
    RunScriptFile(LuaState, "mirrors\\" + object.Name + ".lua");
    CallScriptFunction(LuaState, object.Name + "_init", ScriptArguments(object));
}

}  // namespace

namespace script {

int AddAntimatter(lua_State* L) {
    int x = CheckInt(L, 1);
    int y = CheckInt(L, 2);
    TGameMap* map = CurrentMap();
    if (!map) return 0;
    auto antimatter = std::make_shared<TAntimatter>();
    map->AntimatterList.AddLast(antimatter);
    antimatter->Init(x, y);
    return 0;
}

int SetPlayerPosition(lua_State* L) {
    int x = CheckInt(L, 1);
    int y = CheckInt(L, 2);
    if (TPlayer* player = CurrentPlayer()) player->SetPosition(x, y);
    return 0;
}

int AddObject(lua_State* L) {
    TGameMap* map = CurrentMap();
    if (!map) return 0;
    TObject* object = nullptr;
    {
        auto made = std::make_shared<TObject>();
        object = made.get();
        map->ObjectList.AddLast(std::move(made));
    }
    // The list owns the object now; only the raw pointer lives through the argument reads.
    object->Name = CheckText(L, 1);
    const int id = CheckInt(L, 2);
    map->ObjectList.SetID(*object, id);  // the index finds it by its new ID
    int count = CheckInt(L, 3);
    object->Tags.assign(TagSlots(L, count), 0);
    for (size_t i = 0; i < object->Tags.size(); ++i) {
        object->Tags[i] = CheckInt(L, static_cast<int>(i) + 4);
    }
    // The arguments are read: dropping them gives the kind's file and its _init the whole room
    // of this frame, which the ID and every tag need again.
    lua_settop(L, 0);
    RunKind(*object);
    return 0;
}

int AddSegment(lua_State* L) {
    int object_id = CheckInt(L, 1);
    int segment_id = CheckInt(L, 2);
    int x = CheckInt(L, 3);
    int y = CheckInt(L, 4);
    float rotation = CheckFloat(L, 5);
    TObject* object = FindObject(object_id);
    if (!object) return 0;
    auto segment = std::make_shared<TSegment>();
    segment->Init(segment_id, MakeVector(x, y), rotation);
    object->SegmentList.AddLast(std::move(segment));
    return 0;
}

int UpdateObject(lua_State* L) {
    int object_id = CheckInt(L, 1);
    if (TObject* object = FindObject(object_id)) object->UpdateTags(L);
    return 0;
}

int UpdateSegment(lua_State* L) {
    int object_id = CheckInt(L, 1);
    int segment_id = CheckInt(L, 2);
    int x = CheckInt(L, 3);
    int y = CheckInt(L, 4);
    float rotation = CheckFloat(L, 5);
    if (TSegment* segment = FindSegment(object_id, segment_id)) {
        segment->ChangePosRot(ReplacingVector(segment->MP, x, y), rotation);
    }
    return 0;
}

int GetSegInfo(lua_State* L) {
    int object_id = CheckInt(L, 1);
    int segment_id = CheckInt(L, 2);
    int what = CheckInt(L, 3);
    int value = 0;
    TSegment* segment = FindSegment(object_id, segment_id);
    if (segment && segment->MP) {
        // A script may store any Float as a rotation.
        if (what == 0) value = TruncToInt(segment->MP->X);
        if (what == 1) value = TruncToInt(segment->MP->Y);
        if (what == 2) value = TruncToInt(segment->Rotation);
    }
    lua_pushnumber(L, value);
    return 1;
}

int SetObjectUpdate(lua_State* L) {
    int object_id = CheckInt(L, 1);
    int flag = CheckInt(L, 2);
    if (TObject* object = FindObject(object_id)) object->UpdateFlag = static_cast<uint8_t>(flag);
    return 0;
}

int GetPlayerX(lua_State* L) {
    TPlayer* player = CurrentPlayer();
    lua_pushnumber(L, player ? player->Position.X : 0.0f);
    return 1;
}

int GetPlayerY(lua_State* L) {
    TPlayer* player = CurrentPlayer();
    lua_pushnumber(L, player ? player->Position.Y : 0.0f);
    return 1;
}

int SetGoldTime(lua_State* L) {
    int ms = CheckInt(L, 1);
    if (TGameMap* map = CurrentMap()) map->GoldTime = ms;
    return 0;
}

int AddSprite(lua_State* L) {
    int object_id = CheckInt(L, 1);
    int sprite_id = CheckInt(L, 2);
    // The text stays on the Lua stack, so a pointer to its bytes outlives the later reads.
    size_t length = 0;
    const char* path = luaL_checklstring(L, 3, &length);
    int x = CheckInt(L, 4);
    int y = CheckInt(L, 5);
    float rotation = CheckFloat(L, 6);
    TObject* object = FindObject(object_id);
    if (!object) return 0;
    AppendSprite(object, sprite_id, platform::LoadImage(std::string(path, length)), x, y, rotation);
    return 0;
}

int UpdateSprite(lua_State* L) {
    int object_id = CheckInt(L, 1);
    int sprite_id = CheckInt(L, 2);
    int x = CheckInt(L, 3);
    int y = CheckInt(L, 4);
    float rotation = CheckFloat(L, 5);
    if (TSprite* sprite = FindSprite(object_id, sprite_id)) {
        sprite->ChangePosRot(ReplacingVector(sprite->Position, x, y), rotation);
    }
    return 0;
}

namespace {
// The text drawn over the cleared grey back buffer and grabbed. An empty text makes no image,
// nor does one wider than OpenGL can draw, whose pixels could take gigabytes.
platform::Image TextImage(const std::string& text) {
    int w = platform::TextWidth(text);
    int h = platform::TextHeight(text);
    if (w <= 0 || h + 5 <= 0 || w > platform::MaxTextureSize()) return nullptr;
    platform::Image image = platform::CreateImage(w, h + 5, 1, platform::DEFAULT_IMAGE_FLAGS | platform::DYNAMICIMAGE);
    platform::DrawText(text, 0, 0);
    platform::GrabImage(image, 0, 0, 0);
    platform::Cls();
    return image;
}
}  // namespace

int AddTextSprite(lua_State* L) {
    int object_id = CheckInt(L, 1);
    int sprite_id = CheckInt(L, 2);
    size_t length = 0;
    const char* text = luaL_checklstring(L, 3, &length);
    int x = CheckInt(L, 4);
    int y = CheckInt(L, 5);
    float rotation = CheckFloat(L, 6);
    TObject* object = FindObject(object_id);
    if (!object) return 0;
    AppendSprite(object, sprite_id, TextImage(std::string(text, length)), x, y, rotation);
    return 0;
}

int SetObjectVisibility(lua_State* L) {
    int object_id = CheckInt(L, 1);
    int flag = CheckInt(L, 2);
    if (TObject* object = FindObject(object_id)) object->Visible = static_cast<uint8_t>(flag);
    return 0;
}

int GetObjectTags(lua_State* L) {
    int object_id = CheckInt(L, 1);
    int index = CheckInt(L, 2);
    int value = 0;
    TObject* object = FindObject(object_id);
    if (object && index >= 0 && static_cast<size_t>(index) < object->Tags.size()) {
        value = object->Tags[index];
    }
    lua_pushnumber(L, value);
    return 1;
}

int GetMilliseconds(lua_State* L) {
    lua_pushnumber(L, Game && Game->Inputs ? Game->Inputs->Milliseconds : 0);
    return 1;
}

int output(lua_State* L) {
    size_t length = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    platform::StandardOutWriteLine(std::string(text, length));
    return 0;
}

}  // namespace script

void InitLua() {
    LuaState = luaL_newstate();
    luaL_openlibs(LuaState);
    KeepWatchdogBesideScriptHooks(LuaState);
    static const luaL_Reg functions[] = {
        {"AddAntimatter", Guarded<script::AddAntimatter>},
        {"SetPlayerPosition", Guarded<script::SetPlayerPosition>},
        {"AddObject", Guarded<script::AddObject>},
        {"AddSegment", Guarded<script::AddSegment>},
        {"UpdateObject", Guarded<script::UpdateObject>},
        {"UpdateSegment", Guarded<script::UpdateSegment>},
        {"GetSegInfo", Guarded<script::GetSegInfo>},
        {"SetObjectUpdate", Guarded<script::SetObjectUpdate>},
        {"GetPlayerX", Guarded<script::GetPlayerX>},
        {"GetPlayerY", Guarded<script::GetPlayerY>},
        {"SetGoldTime", Guarded<script::SetGoldTime>},
        {"AddSprite", Guarded<script::AddSprite>},
        {"UpdateSprite", Guarded<script::UpdateSprite>},
        {"AddTextSprite", Guarded<script::AddTextSprite>},
        {"SetObjectVisibility", Guarded<script::SetObjectVisibility>},
        {"GetObjectTags", Guarded<script::GetObjectTags>},
        {"GetMilliseconds", Guarded<script::GetMilliseconds>},
        {"output", Guarded<script::output>},
    };
    for (const luaL_Reg& f : functions) {
        lua_pushcfunction(LuaState, f.func);
        lua_setfield(LuaState, LUA_GLOBALSINDEX, f.name);
    }
}
