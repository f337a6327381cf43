#include "mirrorpuzzle/mappack.h"

#include "mirrorpuzzle/map.h"
#include "platform/stream.h"

namespace {

// The gold flag from the map's times file; 0 when there is none.
uint8_t GoldFlag(const std::string& map_name) {
    platform::Stream times = platform::ReadStream(TimesFilePath(map_name));
    if (!times) return 0;
    times->ReadLine();
    uint8_t flag = static_cast<uint8_t>(platform::TextToInt(times->ReadLine()));
    times->Close();
    return flag;
}

}  // namespace

void TMapPack::Load(const std::string& name) {
    MapList = std::make_unique<platform::TList<std::shared_ptr<TGameMap>>>();
    Name = name;
    platform::Stream file = platform::ReadStream("mappacks\\" + name);
    GoldMedal = 1;
    if (!file) return;
    while (!file->Eof()) {
        auto map = std::make_shared<TGameMap>();
        MapList->AddLast(map);
        map->Name = file->ReadLine();
        map->GoldMedal = GoldFlag(map->Name);
        if (map->GoldMedal == 0) GoldMedal = 0;
    }
    file->Close();
}
