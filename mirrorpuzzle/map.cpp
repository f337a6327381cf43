#include "mirrorpuzzle/map.h"

#include <algorithm>
#include <cstdint>

#include "mirrorpuzzle/game.h"
#include "mirrorpuzzle/layout.h"
#include "mirrorpuzzle/luacall.h"
#include "mirrorpuzzle/player.h"
#include "mirrorpuzzle/states.h"
#include "mirrorpuzzle/toint.h"
#include "platform/font.h"
#include "platform/graphics.h"
#include "platform/stream.h"
#include "platform/system.h"

namespace {

std::string Underscored(std::string name) {
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

// Int arithmetic of the game wraps at 32 bits.
int WrapAdd(int a, int b) { return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int WrapSub(int a, int b) { return static_cast<int>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }

}  // namespace

std::string TimesFilePath(const std::string& name) { return "maps\\times\\" + Underscored(name) + ".txt"; }

bool BeatsBestTime(int time, int best) {
    if (best == 0) return true;
    if (best > 0 && time <= 0) return false;
    return time < best;
}

void TGameMap::LoadMap(const std::string& name) {
    if (StateIngame->Map.get() != this) StateIngame->Map = shared_from_this();
    ShowGold = 0;
    ShowBest = 0;
    BestTime = 0;
    GoldMedal = 0;
    LoadTime = Game->Inputs->Milliseconds;
    if (StateIngame->Player) StateIngame->Player->Caged = 1;
    CurrTime = 0;
    StartTime = -1;
    GoldTime = 0;
    AntimatterList.Clear();
    ObjectList.Clear();
    Name = Underscored(name);
    ForgetReportedScriptErrors();  // every start, a reload too, tells the map's errors anew
    RunScriptFile(LuaState, "maps\\" + Name + ".lua");
    CallScriptFunction(LuaState, Name + "_init", {});
    LoadBestTime();
}

void TGameMap::Update() {
    TProgInput& inputs = *Game->Inputs;
    TPlayer* player = StateIngame->Player.get();
    if (player && inputs.Milliseconds > WrapAdd(LoadTime, 500) && player->Caged == 1) {
        player->Caged = 0;
        platform::MoveMouse(TruncToInt(player->Position.X), TruncToInt(player->Position.Y));
        inputs.Update();  // the rest of this frame sees the pointer on the player
    }
    for (const auto& object : ObjectList) {
        if (object->UpdateFlag == 1) object->Update();
    }
    for (const auto& antimatter : AntimatterList) {
        antimatter->Update();
        if (antimatter->Del == 1) AntimatterList.Remove(antimatter);
    }
    if (StartTime != -1) CurrTime = WrapSub(inputs.Milliseconds, StartTime);
}

void TGameMap::Render() {
    for (const auto& antimatter : AntimatterList) antimatter->RenderShadow();
    for (const auto& antimatter : AntimatterList) antimatter->Render();
    for (const auto& object : ObjectList) {
        if (object->Visible == 1) object->Render();
    }

    platform::DrawText("Zeit:", 10, 10);
    platform::DrawText(std::to_string(CurrTime) + " ms", 90, 10);
    platform::DrawText("Gold:", 10, 30);
    platform::DrawText(std::to_string(GoldTime) + " ms", 90, 30);
    if (BestTime > 0) {
        platform::DrawText("Bestzeit: ", 10, 50);
        platform::DrawText(std::to_string(BestTime) + " ms", 90, 50);
    }

    if (AntimatterList.IsEmpty()) {
        const TProgRessources& res = *Game->Ressources;
        platform::SetImageFont(res.BigFont);
        DrawCentred("Mausklick!", 60);
        if (ShowBest == 1) DrawCentred("Bestzeit!", 120);
        if (ShowGold == 1) DrawCentred("Gold-Medaille!", 180);
        platform::SetImageFont(res.NormalFont);
    }
}

void TGameMap::LoadBestTime() {
    platform::Stream file = platform::ReadStream(TimesFilePath(Name));
    if (!file) return;
    // A missing line reads as empty, which is 0.
    BestTime = platform::TextToInt(file->ReadLine());
    GoldMedal = static_cast<uint8_t>(platform::TextToInt(file->ReadLine()));
    file->Close();
}

void TGameMap::SetBestTime() {
    BestTime = CurrTime;
    ShowBest = 1;
    const bool gold = BestTime < GoldTime;
    if (GoldMedal == 0 && gold) ShowGold = 1;
    // A finish at 0 ms or less is no time: it takes no medal away.
    if (gold || BestTime > 0) GoldMedal = gold ? 1 : 0;
    // When the file cannot be saved, the time and medal still show until the next load.
    const std::string path = TimesFilePath(Name);
    auto file = platform::WriteStream(path);
    if (file) {
        file->WriteLine(std::to_string(BestTime));
        file->WriteLine(std::to_string(GoldMedal));
    }
    // Once for each file and cause: a map finished at 0 ms saves again in every frame.
    if (!file || !file->Close()) {
        platform::SayOnce("mirrorpuzzle: cannot save " + platform::NativePath(path) + ": " + platform::SaveError());
    }
}
