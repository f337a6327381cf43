// The menu: pack list, map list of the chosen pack, title and a fun fact.
#pragma once
#include <memory>
#include <string>

#include "mirrorpuzzle/game.h"
#include "platform/list.h"

class TMapPack;
class TGameMap;

class TStateMenu : public TGamestate {
public:
    std::unique_ptr<platform::TList<std::shared_ptr<TMapPack>>> MappackList;
    std::shared_ptr<TMapPack> ChosenMappack;  // null while the pack list is shown
    std::shared_ptr<TGameMap> SelectedMap;
    std::shared_ptr<TMapPack> SelectedPack;  // the one pack whose Selected is 1, or null
    std::string Fun_Fact;

    void Execute() override;
    void Init();
    void Update();
    void Render();
};

// What a click on a map row does: the in-game state made fresh and active, the map loaded by
// name, with its row number.
void StartMap(const std::string& name, int map_nr);
