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

// A line becomes part of the script and times-file paths, so one that is absolute or climbs
// with ".." would read and write files outside the game's folder.
bool StaysInGameFolder(const std::string& line) {
    const std::string path = platform::NativePath(line);
    if (!path.empty() && path.front() == '/') return false;
    for (size_t start = 0; start <= path.size();) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

void TMapPack::Load(const std::string& name) {
    MapList = std::make_unique<platform::TList<std::shared_ptr<TGameMap>>>();
    Name = name;
    platform::Stream file = platform::ReadStream("mappacks\\" + name);
    GoldMedal = 1;
    if (!file) return;
    while (!file->Eof()) {
        std::string line = file->ReadLine();
        if (!StaysInGameFolder(line)) continue;
        auto map = std::make_shared<TGameMap>();
        MapList->AddLast(map);
        map->Name = std::move(line);
        map->GoldMedal = GoldFlag(map->Name);
        if (map->GoldMedal == 0) GoldMedal = 0;
    }
    file->Close();
}
