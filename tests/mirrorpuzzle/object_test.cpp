/*
 * Checks a mirror segment's end points and shadow, the order in which an object draws its parts,
 * and how an object's per-frame script call and tag update use the Lua stack. Segments and objects
 * are built directly, not loaded from a map. Drawing tests call game.Record() once to throw away
 * earlier draw calls, then render and call game.Record() again so that only the new calls are
 * compared. The Lua tests run script text in the shared LuaState and look at globals and the stack
 * afterwards.
 */
#include "mirrorpuzzle/object.h"

#include <gtest/gtest.h>

#include "harness.h"
#include "platform/draw.h"

namespace {

using harness::DrawCall;

// Wraps a point in a shared vector, because Init and ChangePosRot take the middle point in that
// form.
std::shared_ptr<platform::TVector> At(float x, float y) {
    auto v = std::make_shared<platform::TVector>();
    v->Init(x, y);
    return v;
}

// Truncates each draw's position to whole pixels and keeps the draw order, so a shadow can be
// compared with an expected list of integer pairs.
std::vector<std::pair<int, int>> StampPositions(const std::vector<DrawCall>& calls) {
    std::vector<std::pair<int, int>> stamps;
    for (const DrawCall& call : calls) stamps.emplace_back(int(call.x), int(call.y));
    return stamps;
}

// Each end lies 16 pixels from the middle along the rotation. At rotation 0 and middle (100, 200),
// P1 is (116, 200) and P2 is (84, 200); at 90 they turn to (100, 216) and (100, 184); -90 behaves
// like 270.
TEST(Segment, EndPointsFollowMiddleAndRotation) {
    struct Case {
        float x, y, rot;
        platform::TVector p1, p2;
    };
    const std::vector<Case> cases = {
        {100, 200, 0, {116, 200}, {84, 200}},
        {100, 200, 90, {100, 216}, {100, 184}},
        {100, 200, 180, {84, 200}, {116, 200}},
        {50, 50, -90, {50, 34}, {50, 66}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("rotation " + std::to_string(c.rot));
        TSegment segment;
        segment.Init(3, At(c.x, c.y), c.rot);
        EXPECT_EQ(segment.ID, 3);
        EXPECT_FLOAT_EQ(segment.P1.X, c.p1.X);
        EXPECT_FLOAT_EQ(segment.P1.Y, c.p1.Y);
        EXPECT_FLOAT_EQ(segment.P2.X, c.p2.X);
        EXPECT_FLOAT_EQ(segment.P2.Y, c.p2.Y);
    }
    // ChangePosRot must recompute both ends from the new middle and rotation and keep the ID given
    // to Init.
    TSegment segment;
    segment.Init(7, At(0, 0), 0);
    segment.ChangePosRot(At(100, 200), 90);
    EXPECT_EQ(segment.ID, 7);
    EXPECT_EQ(segment.MP->X, 100);
    EXPECT_FLOAT_EQ(segment.P1.Y, 216);
    EXPECT_FLOAT_EQ(segment.P2.Y, 184);
}

TEST(Segment, ShadowIsThirtyTwoStampsFromP1TowardP2) {
    harness::TestGame game;
    game.Init();
    struct Case {
        float rot;
        int x0, y0, dx, dy;
    };
    // Rotation 0: from (119, 206) leftward; rotation 90: from (103, 222) upward.
    const std::vector<Case> cases = {{0, 119, 206, -1, 0}, {90, 103, 222, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("rotation " + std::to_string(c.rot));
        TSegment segment;
        segment.Init(1, At(100, 200), c.rot);
        // Clears the calls recorded so far, so that the next Record returns only the shadow's
        // stamps.
        game.Record();
        segment.RenderShadow();
        std::vector<DrawCall> calls = game.Record();
        ASSERT_EQ(calls.size(), 32u);
        std::vector<std::pair<int, int>> want;
        // The stamps start 3 pixels right of and 6 pixels below P1 and step one pixel toward P2.
        // At rotation 0, P1 is (116, 200), so the stamps run from (119, 206) to (88, 206).
        for (int i = 0; i < 32; ++i) want.emplace_back(c.x0 + c.dx * i, c.y0 + c.dy * i);
        EXPECT_EQ(StampPositions(calls), want);
        for (const DrawCall& call : calls) {
            EXPECT_EQ(call.image, Game->Ressources->gfx_shadow.get());
            EXPECT_FLOAT_EQ(call.alpha, 0.07f);
            EXPECT_EQ(call.rotation, 0);
        }
        // The shadow sets alpha 0.07 for its stamps and must put it back to 1 for later drawing.
        EXPECT_EQ(platform::GetAlpha(), 1.0f);
    }
}

// Two segments give 2 × 32 shadow stamps. One mirror image per segment follows, with alpha 0.7,
// and then one image per sprite. The sprite with no image adds nothing, so 67 calls are expected.
TEST(Object, RenderDrawsShadowsThenMirrorsThenSprites) {
    harness::TestGame game;
    game.Init();
    TObject object;
    auto first = std::make_shared<TSegment>();
    first->Init(1, At(100, 200), 0);
    auto second = std::make_shared<TSegment>();
    second->Init(2, At(300, 200), 45);
    object.SegmentList.AddLast(first);
    object.SegmentList.AddLast(second);
    auto sprite = std::make_shared<TSprite>();
    sprite->Init(1, Game->Ressources->gfx_medal, At(50, 60), 30);
    object.SpriteList.AddLast(sprite);
    auto blank = std::make_shared<TSprite>();
    blank->Init(2, nullptr, At(70, 80), 0);  // an image that could not be made draws nothing
    object.SpriteList.AddLast(blank);

    game.Record();
    object.Render();
    std::vector<DrawCall> calls = game.Record();
    ASSERT_EQ(calls.size(), 64u + 2 + 1);
    for (size_t i = 0; i < 64; ++i) EXPECT_EQ(calls[i].image, Game->Ressources->gfx_shadow.get()) << i;
    const DrawCall& m1 = calls[64];
    const DrawCall& m2 = calls[65];
    const DrawCall& sp = calls[66];
    EXPECT_EQ(m1.image, Game->Ressources->gfx_mirror.get());
    EXPECT_EQ(m1.x, 100);
    EXPECT_EQ(m1.rotation, 0);
    EXPECT_FLOAT_EQ(m1.alpha, 0.7f);
    EXPECT_EQ(m2.image, Game->Ressources->gfx_mirror.get());
    EXPECT_EQ(m2.x, 300);
    EXPECT_FLOAT_EQ(m2.rotation, 45);
    EXPECT_FLOAT_EQ(m2.alpha, 0.7f);
    EXPECT_EQ(sp.image, Game->Ressources->gfx_medal.get());
    EXPECT_EQ(sp.x, 50);
    EXPECT_EQ(sp.y, 60);
    EXPECT_FLOAT_EQ(sp.rotation, 30);
    EXPECT_EQ(sp.alpha, 1.0f);
    // Render changes rotation and alpha for the mirrors and sprites and must leave both at their
    // defaults.
    EXPECT_EQ(platform::GetRotation(), 0);
    EXPECT_EQ(platform::GetAlpha(), 1.0f);
}

// The per-frame call passes the ID and the tags, and whatever happens leaves the stack as it was.
TEST(Object, UpdateCallsKindUpdateAndKeepsTheStackBalanced) {
    harness::TestGame game;
    // Only the Lua state is needed here; the game's graphics are not initialised.
    InitLua();
    // door_update records its arguments joined by commas, and broken_update raises an error, so
    // the test can see both a normal call and a failing one.
    ASSERT_EQ(luaL_dostring(LuaState,
                            "function door_update(...) door_args = table.concat({...}, ',') end\n"
                            "function broken_update() error('no') end"),
              0);
    struct Case {
        const char* kind;
        std::vector<int> tags;
        const char* args;  // door_args afterwards, "" when it is not set
    };
    // The object's Name picks the script function: "door" reaches door_update with ID 5 and then
    // each tag. "broken" fails inside its function, and "missing" has no function at all; in both
    // cases door_args stays unset.
    const std::vector<Case> cases = {
        {"door", {7, 9}, "5,7,9"}, {"door", {}, "5"}, {"broken", {1}, ""}, {"missing", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // door_args is reset before each case, so a value from the previous case cannot satisfy
        // the current one.
        lua_pushnil(LuaState);
        lua_setglobal(LuaState, "door_args");
        lua_pushinteger(LuaState, 42);  // something of the caller's on the stack
        const int top = lua_gettop(LuaState);
        TObject object;
        object.ID = 5;
        object.Name = c.kind;
        object.Tags = c.tags;
        object.Update();
        // Update may neither leave results or error messages on the stack nor pop the caller's
        // value beneath them.
        EXPECT_EQ(lua_gettop(LuaState), top);
        EXPECT_EQ(lua_tointeger(LuaState, -1), 42);
        lua_settop(LuaState, 0);
        lua_getglobal(LuaState, "door_args");
        EXPECT_STREQ(lua_isstring(LuaState, -1) ? lua_tostring(LuaState, -1) : "", c.args);
        lua_settop(LuaState, 0);
    }
}

// UpdateTags runs inside a script function; called here through a C function of our own.
int UpdateTagsOfTestObject(lua_State* L) {
    // Upvalue 1 is the light userdata pushed when the closure is made. UpdateTags reads the
    // script's arguments straight from L.
    static_cast<TObject*>(lua_touserdata(L, lua_upvalueindex(1)))->UpdateTags(L);
    return 0;
}

// The first argument, 5, is skipped. The next three fill the three tags in order, and anything
// after them is ignored. Writing stops at the first argument that is missing or is not a number,
// so earlier tags keep their new values and later ones keep the old values. Numbers are rounded
// with halves going to the even integer (2.5 becomes 2, 3.5 becomes 4), and a numeric string such
// as '7' counts as a number.
TEST(Object, UpdateTagsWritesUntilTheFirstBadArgument) {
    harness::TestGame game;
    InitLua();
    struct Case {
        const char* call;
        std::vector<int> want;
    };
    const std::vector<Case> cases = {
        {"set_tags(5, 1, 2, 3)", {1, 2, 3}},
        {"set_tags(5, 1, 2, 3, 4)", {1, 2, 3}},  // further arguments are ignored
        {"set_tags(5, 1)", {1, 8, 9}},           // fails at the first missing one
        {"set_tags(5, 4, 'x', 6)", {4, 8, 9}},
        {"set_tags(5, 2.5, 3.5, '7')", {2, 4, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        TObject object;
        // Starting tags that no case writes make it visible which slots were left alone.
        object.Tags = {7, 8, 9};
        lua_pushlightuserdata(LuaState, &object);
        lua_pushcclosure(LuaState, UpdateTagsOfTestObject, 1);
        lua_setglobal(LuaState, "set_tags");
        // The result is not checked, since failing calls are part of the cases; lua_settop drops
        // anything the call left behind.
        luaL_dostring(LuaState, c.call);
        lua_settop(LuaState, 0);
        EXPECT_EQ(object.Tags, c.want);
    }
}

}  // namespace
