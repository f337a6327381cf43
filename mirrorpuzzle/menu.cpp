#include "mirrorpuzzle/menu.h"

#include "mirrorpuzzle/layout.h"
#include "mirrorpuzzle/map.h"
#include "mirrorpuzzle/mappack.h"
#include "mirrorpuzzle/states.h"
#include "platform/clock.h"
#include "platform/draw.h"
#include "platform/font.h"
#include "platform/graphics.h"
#include "platform/stream.h"

void TStateMenu::Execute() {
    Update();
    Render();
}

void TStateMenu::Init() {
    platform::ShowMouse();
    ChosenMappack = nullptr;
    SelectedMap = nullptr;
    MappackList = std::make_unique<platform::TList<std::shared_ptr<TMapPack>>>();
    const std::string folder = platform::RealPath("mappacks\\");
    for (const std::string& name : platform::ReadDir(folder)) {
        if (!StaysInFolder(name) || platform::FileType(folder + "/" + name) != platform::FILETYPE_FILE) continue;
        auto pack = std::make_shared<TMapPack>();
        MappackList->AddLast(pack);
        pack->Load(name);
    }
    const platform::TList<std::string>& facts = Game->Ressources->FactList;
    Fun_Fact = facts.Count() >= 1 ? facts.ValueAtIndex(platform::Rand(0, facts.Count() - 1)) : "";
}

void StartMap(const std::string& name, int map_nr) {
    StateIngame->Init();
    StateIngame->Map->LoadMap(name);
    StateIngame->MapNR = map_nr;
    Game->ActiveGamestate = StateIngame.get();
}

void TStateMenu::Update() {
    const TProgInput& input = *Game->Inputs;
    if (LeaveRequested()) {
        if (ChosenMappack) {
            ChosenMappack = nullptr;
            SelectedMap = nullptr;
        } else {
            Game->Terminate = 1;
        }
    }
    if (!ChosenMappack) {
        std::shared_ptr<TMapPack> hovered;
        int k = 0;
        for (const auto& pack : *MappackList) {
            pack->Selected = RowHovered(k++, input.MouseXPos, input.MouseYPos) ? 1 : 0;
            if (pack->Selected == 1) hovered = pack;
        }
        if (input.MouseHitLeft == 1 && hovered) ChosenMappack = hovered;
        return;
    }
    int k = 0;
    for (const auto& map : *ChosenMappack->MapList) {
        if (RowHovered(k++, input.MouseXPos, input.MouseYPos)) {
            SelectedMap = map;
        } else if (SelectedMap == map) {
            SelectedMap = nullptr;
        }
    }
    if (input.MouseHitLeft == 1 && SelectedMap) {
        StartMap(SelectedMap->Name, RowAt(input.MouseYPos));
    }
}

namespace {

void DrawRow(int k, const std::string& name, bool highlighted, uint8_t medal) {
    const float y = kFirstRowY + static_cast<float>(kRowHeight) * k;
    if (highlighted) platform::SetColor(0, 255, 255);
    platform::DrawText(name, kRowTextX, y - kRowTextRise);
    platform::SetColor(255, 255, 255);
    if (medal == 1) platform::DrawImage(Game->Ressources->gfx_medal, kRowMedalX, y);
}

}  // namespace

void TStateMenu::Render() {
    const TProgRessources& res = *Game->Ressources;
    platform::SetImageFont(res.BigFont);
    platform::SetColor(0, 0, 0);
    platform::SetScale(1.03f, 1.03f);
    platform::DrawText("Trunkwell", kCentreX - platform::TextWidth("Trunkwell") * 1.03f / 2, 50);
    platform::SetScale(1, 1);
    platform::SetColor(255, 255, 255);
    DrawCentred("Trunkwell", 50);

    platform::SetScale(1.2f, 1.2f);
    platform::DrawImage(res.gfx_elephant, 491, 86);
    platform::SetScale(1, 1);

    platform::SetImageFont(res.MediumFont);
    platform::SetColor(255, 255, 255);
    DrawCentred(ChosenMappack ? "Mapauswahl" : "Mappackauswahl", 120);

    platform::SetImageFont(res.NormalFont);
    int k = 0;
    if (!ChosenMappack) {
        for (const auto& pack : *MappackList) {
            DrawRow(k++, pack->Name, pack->Selected == 1, pack->GoldMedal);
        }
    } else {
        for (const auto& map : *ChosenMappack->MapList) {
            DrawRow(k++, map->Name, map == SelectedMap, map->GoldMedal);
        }
    }

    platform::SetImageFont(res.MediumFont);
    platform::DrawText("Fun Fact", 700, 230);
    platform::SetImageFont(res.NormalFont);
    platform::DrawText(Fun_Fact, 700, 280);
}
