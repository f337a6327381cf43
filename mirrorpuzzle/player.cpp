/*
 * Moves the player to the pointer each frame, starts the map's clock on the first movement, and
 * decides pickups, death and winning from the path between the old and new positions. Update picks
 * up antimatter that is near this path or swept by it. It kills the player when the path, widened
 * by 10 pixels to each side, or a circle at its end touches a visible mirror, and it turns the
 * elephant toward the motion. Death reloads the current map by name. A win records the time and,
 * on a click, loads the next map of the pack chosen in the menu or switches to the win state.
 */
#include "mirrorpuzzle/player.h"

#include <cmath>

#include "mirrorpuzzle/game.h"
#include "mirrorpuzzle/geometry.h"
#include "mirrorpuzzle/map.h"
#include "mirrorpuzzle/mappack.h"
#include "mirrorpuzzle/menu.h"
#include "mirrorpuzzle/states.h"
#include "mirrorpuzzle/toint.h"
#include "platform/degrees.h"
#include "platform/draw.h"
#include "platform/graphics.h"

// Both positions are set to the same point, so the first sweep starts here and not at the last
// location. The pointer is moved here too.
void TPlayer::SetPosition(int x, int y) {
    Position.Init(static_cast<float>(x), static_cast<float>(y));
    OldPosition = Position;
    platform::MoveMouse(x, y);
    Rotation = 0;
    Scale = 1;
}

namespace {

// This is dereferenced without a check, so the in-game state must hold a map.
TGameMap& CurrentMap() { return *StateIngame->Map; }

// Sums and differences of Ints for the Float geometry, in double: exact there, so they round
// to the same Float as Int arithmetic wherever that does not overflow, and a start position
// at the end of the Int range cannot overflow them.
float Plus(int a, int b) { return static_cast<float>(static_cast<double>(a) + b); }
float Minus(int a, int b) { return static_cast<float>(static_cast<double>(a) - b); }

// An antimatter is taken when 14-pixel circles around it and the player overlap, or when the path
// from the old position to the new one passes within 16 pixels of it, so a fast sweep cannot skip
// over it. It is only marked Del here; the map's Update removes it.
void PickUpAntimatter(const platform::TVector& position, int ox, int oy, int nx, int ny) {
    for (const auto& antimatter : CurrentMap().AntimatterList) {
        int near = CirclesOverlap(position, 14, antimatter->Position, 14);
        // The path is given as a start and a direction: a move from (0, 0) to (30, 40) has
        // direction (30, 40).
        int swept = LineIntersectsCircle(ox, oy, Minus(nx, ox), Minus(ny, oy), antimatter->Position.X,
                                         antimatter->Position.Y, 16);
        if (near == 1 || swept == 1) antimatter->Del = 1;
    }
}

// The player counts as four parallel sweeps, shifted 10 pixels left, right, up and down of its
// path. The mirror is also tested against a 16-pixel circle around the new position.
bool SegmentTouched(const TSegment& s, int ox, int oy, int mx, int my) {
    const platform::TVector& a = s.P1;
    const platform::TVector& b = s.P2;
    return LinesIntersect(Minus(ox, 10), oy, Minus(mx, 10), my, a.X, a.Y, b.X, b.Y) == 1 ||
           LinesIntersect(Plus(ox, 10), oy, Plus(mx, 10), my, a.X, a.Y, b.X, b.Y) == 1 ||
           LinesIntersect(ox, Minus(oy, 10), mx, Minus(my, 10), a.X, a.Y, b.X, b.Y) == 1 ||
           LinesIntersect(ox, Plus(oy, 10), mx, Plus(my, 10), a.X, a.Y, b.X, b.Y) == 1 ||
           LineIntersectsCircle(a.X, a.Y, b.X - a.X, b.Y - a.Y, mx, my, 16) == 1;
}

bool MirrorTouched(int ox, int oy, int mx, int my) {
    for (const auto& object : CurrentMap().ObjectList) {
        // Hidden objects' mirrors neither draw nor kill.
        if (object->Visible != 1) continue;
        for (const auto& segment : object->SegmentList) {
            if (SegmentTouched(*segment, ox, oy, mx, my)) return true;
        }
    }
    return false;
}

}  // namespace

void TPlayer::Update() {
    TProgInput& input = *Game->Inputs;
    const int mx = input.MouseXPos;
    const int my = input.MouseYPos;

    OldPosition = Position;
    Position.Init(static_cast<float>(mx), static_cast<float>(my));

    // StartTime is only set while it is -1, so the clock starts on the first frame with movement
    // and is not restarted afterwards.
    if ((Position.X != OldPosition.X || Position.Y != OldPosition.Y) && CurrentMap().StartTime == -1) {
        CurrentMap().StartTime = input.Milliseconds;
    }
    // Win runs in every frame while no antimatter is left, so the click that goes on is read
    // there.
    if (CurrentMap().AntimatterList.IsEmpty()) Win();
    // KHR at 1 reloads the map, as death does.
    if (input.KHR == 1) Die();

    // Both positions hold whole pixels; only a script's start position far out needs the clamp.
    const int ox = TruncToInt(OldPosition.X);
    const int oy = TruncToInt(OldPosition.Y);
    PickUpAntimatter(Position, ox, oy, TruncToInt(Position.X), TruncToInt(Position.Y));

    if (MirrorTouched(ox, oy, mx, my)) Die();

    // The differences are taken in double so that positions near the Int limits cannot overflow.
    const double dx = static_cast<double>(mx) - ox;
    const double dy = static_cast<double>(my) - oy;
    const float dist = static_cast<float>(std::sqrt(dx * dx + dy * dy));
    // The angle is folded into [0, 360). A move with dx -3 and dy -4 gives about 233 degrees.
    const double angle = std::fmod(platform::ATan2(dy, dx) + 360.0, 360.0);
    // Under 4 pixels of movement the facing is kept, so small jitter does not spin the elephant.
    if (dist >= 4) {
        // A leftward move, between 90 and 270 degrees, flips the sprite and adds 180 so that it
        // stays upright. For example, 233 becomes 413, which the fmod below turns into 53.
        if (angle > 90 && angle < 270) {
            Scale = -1;
            Rotation = static_cast<float>(angle + 180);
        } else {
            Scale = 1;
            Rotation = static_cast<float>(angle);
        }
    }
    Rotation = static_cast<float>(std::fmod(static_cast<double>(Rotation), 360.0));
}

void TPlayer::Die() { CurrentMap().LoadMap(CurrentMap().Name); }

void TPlayer::Win() {
    TGameMap& map = CurrentMap();
    // CurrTime then stays at the finish time, because the map's Update only advances it while
    // StartTime is not -1.
    map.StartTime = -1;
    // For a positive time this saves once: after SetBestTime, BestTime equals CurrTime, which no
    // longer beats it.
    if (BeatsBestTime(map.CurrTime, map.BestTime)) map.SetBestTime();
    if (Game->Inputs->MouseHitLeft != 1) return;

    // No pack is chosen when the menu was entered earlier in this frame: the click is ignored.
    TMapPack* pack = StateMenu ? StateMenu->ChosenMappack.get() : nullptr;
    if (!pack) return;
    // MapNR is the menu row that was clicked, so the next map is the pack's following row. After
    // the last map, the win state shows with the pointer visible.
    const int n = StateIngame->MapNR + 1;
    const int count = pack->MapList ? pack->MapList->Count() : 0;
    if (n < count) {
        map.LoadMap(pack->MapList->ValueAtIndex(n)->Name);
        StateIngame->MapNR = n;
    } else {
        platform::ShowMouse();
        Game->ActiveGamestate = StateWin.get();
    }
}

void TPlayer::Render() {
    const TProgRessources& gfx = *Game->Ressources;
    const TMapPack* pack = StateMenu ? StateMenu->ChosenMappack.get() : nullptr;
    // This pack draws a rabbit, with no shadow, rotation or flip.
    if (pack && pack->Name == "Quickhop Rabbit") {
        platform::DrawImage(gfx.gfx_rabbit, Position.X, Position.Y);
    } else {
        RenderShadow();
        platform::SetRotation(Rotation);
        platform::SetScale(Scale, 1);
        platform::DrawImage(gfx.gfx_elephant, Position.X, Position.Y);
        platform::SetRotation(0);
        platform::SetScale(1, 1);
    }
    // LoadMap sets Caged, and the map's Update clears it half a second after the load.
    if (Caged == 1) platform::DrawImage(gfx.gfx_cage, Position.X, Position.Y);
}

void TPlayer::RenderShadow() {
    // The shadow is 360 faint images on a 9-pixel circle around a point 3 pixels right of the
    // player and 4 pixels below it.
    const int sx = TruncToInt(Position.X + 3.0);
    const int sy = TruncToInt(Position.Y + 4.0);
    platform::SetAlpha(0.02f);
    for (int i = 0; i <= 359; ++i) {
        const int x = TruncToInt(sx + platform::Cos(i) * 9);
        const int y = TruncToInt(sy + platform::Sin(i) * 9);
        platform::DrawImage(Game->Ressources->gfx_shadow, x, y);
    }
    platform::SetAlpha(1);
}
