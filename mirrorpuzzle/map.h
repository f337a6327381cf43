// One playable map: its antimatter, scene objects, clock and best-time file.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "mirrorpuzzle/antimatter.h"
#include "mirrorpuzzle/idlist.h"
#include "mirrorpuzzle/object.h"
#include "platform/list.h"

// Shared so that a load can make this map the one being played.
class TGameMap : public std::enable_shared_from_this<TGameMap> {
public:
    platform::TList<std::shared_ptr<TAntimatter>> AntimatterList;
    IDList<TObject> ObjectList;
    std::string Name;
    int GoldTime = 0;
    int BestTime = 0;  // 0: no best time
    int CurrTime = 0;
    int StartTime = 0;  // -1 while the clock does not run
    int LoadTime = 0;
    uint8_t ShowGold = 0;
    uint8_t ShowBest = 0;
    uint8_t GoldMedal = 0;

    void LoadMap(const std::string& name);
    void Update();
    void Render();
    void LoadBestTime();
    void SetBestTime();
};

// "maps\times\<name>.txt", with every space of the name made "_".
std::string TimesFilePath(const std::string& name);

// Whether a finish in `time` ms is stored over the best time `best`: the first finish (best 0)
// and a faster one are. A finish at 0 ms or less (a map without antimatter, a clock that
// wrapped) is no time and never takes the place of a real one.
bool BeatsBestTime(int time, int best);
