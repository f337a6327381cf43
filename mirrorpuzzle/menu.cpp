#include "mirrorpuzzle/menu.h"

#include <algorithm>

#include "mirrorpuzzle/layout.h"
#include "mirrorpuzzle/map.h"
#include "mirrorpuzzle/mappack.h"
#include "mirrorpuzzle/states.h"
#include "platform/clock.h"
#include "platform/draw.h"
#include "platform/font.h"
#include "platform/graphics.h"
#include "platform/image.h"
#include "platform/stream.h"

void TStateMenu::Execute() {
    Update();
    Render();
}

void TStateMenu::Init() {
    platform::ShowMouse();
    ChosenMappack = nullptr;
    SelectedMap = nullptr;
    SelectedPack = nullptr;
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

namespace {

// The element at row k of a shown list, or null for a row past its end.
template <class T>
std::shared_ptr<T> AtRow(const platform::TList<std::shared_ptr<T>>& list, int k) {
    return k >= 0 && k < list.Count() ? list.ValueAtIndex(k) : nullptr;
}

}  // namespace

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
    // At most one row is hovered, and it is found from the pointer alone, so a long list costs
    // no more than a short one.
    const int row = RowUnder(input.MouseXPos, input.MouseYPos);
    if (!ChosenMappack) {
        // Init makes every Selected 0 and only the hovered pack gets a 1, so clearing the last
        // one leaves the rest as a pass over all of them would.
        if (SelectedPack) SelectedPack->Selected = 0;
        SelectedPack = AtRow(*MappackList, row);
        if (SelectedPack) SelectedPack->Selected = 1;
        if (input.MouseHitLeft == 1 && SelectedPack) ChosenMappack = SelectedPack;
        return;
    }
    SelectedMap = AtRow(*ChosenMappack->MapList, row);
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

// The rows that can put a pixel into the window, in the current font: a row's medal reaches at
// most its height above the row's line, and its text, taken to rise at most a line above its
// top, no higher; rows further down lie wholly below the window.
int RowsThatCanShow() {
    const int reach = std::max(platform::ImageHeight(Game->Ressources->gfx_medal), kRowTextRise + platform::TextHeight(""));
    const long long below = static_cast<long long>(Game->Settings->WindowHeight) + reach - kFirstRowY;
    return below <= 0 ? 0 : static_cast<int>((below + kRowHeight - 1) / kRowHeight);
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
    const int shown = RowsThatCanShow();
    int k = 0;
    if (!ChosenMappack) {
        for (const auto& pack : *MappackList) {
            if (k == shown) break;
            DrawRow(k++, pack->Name, pack->Selected == 1, pack->GoldMedal);
        }
    } else {
        for (const auto& map : *ChosenMappack->MapList) {
            if (k == shown) break;
            DrawRow(k++, map->Name, map == SelectedMap, map->GoldMedal);
        }
    }

    platform::SetImageFont(res.MediumFont);
    platform::DrawText("Fun Fact", 700, 230);
    platform::SetImageFont(res.NormalFont);
    platform::DrawText(Fun_Fact, 700, 280);
}
