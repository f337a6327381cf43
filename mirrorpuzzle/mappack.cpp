#include "mirrorpuzzle/mappack.h"

#include "mirrorpuzzle/map.h"
#include "platform/stream.h"
#include "platform/system.h"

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

// The name is put after a folder's path, and the stream module reads a backslash as "/", so a
// ".." part is the one way out of that folder. A rooted name such as "\x" stays inside, after
// the folder's own separator.
bool StaysInFolder(const std::string& name) {
    const std::string path = platform::NativePath(name);
    for (size_t start = 0; start <= path.size();) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

void TMapPack::Load(const std::string& name) {
    MapList = std::make_unique<platform::TList<std::shared_ptr<TGameMap>>>();
    Name = name;
    const std::string path = "mappacks\\" + name;
    platform::Stream file = platform::ReadStream(path, kPackMostBytes);
    GoldMedal = 1;
    if (!file) return;
    while (!file->Eof() && MapList->Count() < kPackMostMaps) {
        std::string line = file->ReadLine();
        if (!StaysInFolder(line)) continue;
        auto map = std::make_shared<TGameMap>();
        MapList->AddLast(map);
        map->Name = std::move(line);
        map->GoldMedal = GoldFlag(map->Name);
        if (map->GoldMedal == 0) GoldMedal = 0;
    }
    // Once for each pack and cause in a run: the menu reads every pack each time it is entered.
    const bool more_maps = !file->Eof();
    if (more_maps || file->Cut()) {
        const std::string after = more_maps ? std::to_string(kPackMostMaps) + " maps" : "1 MiB";
        platform::SayOnce("mirrorpuzzle: " + platform::NativePath(path) + ": the rest left out after " + after +
                          ": a pack holds at most " + std::to_string(kPackMostMaps) + " maps and 1 MiB");
    }
    file->Close();
}
