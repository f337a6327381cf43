/*
 * Keeps each mirror segment's two end points in step with its shared centre and rotation, draws
 * segments and sprites, and hands an object's per-frame update to its script. Init and
 * ChangePosRot recompute P1 and P2, so a change made straight to MP or Rotation needs
 * UpdateLineCoordinates after it. An object draws every segment's shadow before any segment, draws
 * its segments at 70% alpha, and then draws its sprites on top. Update calls the global
 * <Name>_update function with the arguments that ScriptArguments builds.
 */
#include "mirrorpuzzle/object.h"

#include <cmath>

#include "mirrorpuzzle/game.h"
#include "mirrorpuzzle/luacall.h"
#include "mirrorpuzzle/script.h"
#include "mirrorpuzzle/toint.h"
#include "platform/degrees.h"
#include "platform/draw.h"

void TSegment::Init(int id, std::shared_ptr<platform::TVector> pos, float rot) {
    ID = id;
    MP = std::move(pos);
    Rotation = rot;
    UpdateLineCoordinates();
}

void TSegment::ChangePosRot(std::shared_ptr<platform::TVector> pos, float rot) {
    MP = std::move(pos);
    Rotation = rot;
    UpdateLineCoordinates();
}

void TSegment::UpdateLineCoordinates() {
    // A segment without a centre keeps its old end points.
    if (!MP) return;
    // The end points lie 16 pixels to either side of the centre along the rotation. At rotation 0
    // and centre (100, 50), P1 is (116, 50) and P2 is (84, 50), which gives the 32-pixel mirror.
    const double c = platform::Cos(Rotation), s = platform::Sin(Rotation);
    P1.X = static_cast<float>(MP->X + c * 16);
    P1.Y = static_cast<float>(MP->Y + s * 16);
    P2.X = static_cast<float>(MP->X + c * -16);
    P2.Y = static_cast<float>(MP->Y + s * -16);
}

void TSegment::Render() {
    if (!MP) return;
    // The rotation is set back to 0 afterwards so that later draws are not turned.
    platform::SetRotation(Rotation);
    platform::DrawImage(Game->Ressources->gfx_mirror, MP->X, MP->Y);
    platform::SetRotation(0);
}

void TSegment::RenderShadow() {
    platform::SetAlpha(0.07f);
    // The shadow starts 3 pixels right of P1 and 6 pixels below it, and runs toward P2.
    const int sx = TruncToInt(P1.X + 3.0);
    const int sy = TruncToInt(P1.Y + 6.0);
    const double toward_p2 = platform::ATan2(static_cast<double>(P2.Y) - P1.Y, static_cast<double>(P2.X) - P1.X);
    // The angle is folded into [0, 360), so -90 becomes 270.
    const float a = static_cast<float>(std::fmod(toward_p2 + 360, 360.0));
    const double c = platform::Cos(a), s = platform::Sin(a);
    // Thirty-two images one pixel apart cover the segment's 32-pixel length.
    for (int i = 0; i <= 31; ++i) {
        const int x = TruncToInt(sx + c * i);
        const int y = TruncToInt(sy + s * i);
        platform::DrawImage(Game->Ressources->gfx_shadow, x, y);
    }
    platform::SetAlpha(1);
}

void TSprite::Init(int id, platform::Image img, std::shared_ptr<platform::TVector> pos, float rot) {
    ID = id;
    Img = std::move(img);
    Position = std::move(pos);
    Rotation = rot;
}

void TSprite::ChangePosRot(std::shared_ptr<platform::TVector> pos, float rot) {
    Position = std::move(pos);
    Rotation = rot;
}

void TSprite::Render() {
    if (!Position) return;
    platform::SetRotation(Rotation);
    platform::DrawImage(Img, Position->X, Position->Y);  // a sprite without an image draws nothing
    platform::SetRotation(0);
}

// Success is not checked: a failing script is reported by the call layer, and the game goes on.
void TObject::Update() { CallScriptFunction(LuaState, Name + "_update", ScriptArguments(*this)); }

// Runs inside a script function: CheckInt may leave by a Lua error, so nothing here owns memory.
void TObject::UpdateTags(lua_State* L) {
    // Only the tags the object already has are filled, and their count never changes here. With
    // three tags, they come from arguments 2, 3 and 4.
    for (size_t i = 0; i < Tags.size(); ++i) {
        Tags[i] = CheckInt(L, static_cast<int>(i) + 2);
    }
}

std::vector<int> ScriptArguments(const TObject& object) {
    std::vector<int> args;
    // Room is reserved for the ID plus every tag, so ID 7 with tags {1, 2} gives {7, 1, 2}.
    args.reserve(object.Tags.size() + 1);
    args.push_back(object.ID);
    args.insert(args.end(), object.Tags.begin(), object.Tags.end());
    return args;
}

void TObject::Render() {
    // All shadows go down first so that none of them lies over a neighbouring mirror.
    for (const auto& segment : SegmentList) segment->RenderShadow();
    platform::SetAlpha(0.7f);
    for (const auto& segment : SegmentList) segment->Render();
    platform::SetAlpha(1);
    for (const auto& sprite : SpriteList) sprite->Render();
}
