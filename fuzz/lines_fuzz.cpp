// Any bytes as the puzzle game's line files: a map pack, a times file and the facts file.
// The pack's lines name times files, and its first line finds the one written here when it
// is "m".
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "input_file.h"
#include "mirrorpuzzle/map.h"
#include "mirrorpuzzle/mappack.h"
#include "mirrorpuzzle/resources.h"

namespace {
bool NoLineEnd(const std::string& line) {
    return line.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

void EnterGameFolder() {
    const std::string& folder = fuzz::Folder();
    for (const char* sub : {"/mappacks", "/maps", "/maps/times", "/data"}) {
        ::mkdir((folder + sub).c_str(), 0700);
    }
    if (::chdir(folder.c_str()) != 0) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool entered = (EnterGameFolder(), true);
    (void)entered;
    fuzz::Put("mappacks/p", data, size);
    fuzz::Put("maps/times/m.txt", data, size);
    fuzz::Put("data/facts.txt", data, size);

    TMapPack pack;
    pack.Load("p");
    fuzz::Check(pack.GoldMedal <= 1 && pack.MapList->Count() <= int(size));
    for (const auto& map : *pack.MapList) {
        fuzz::Check(NoLineEnd(map->Name));
        if (map->GoldMedal == 0) fuzz::Check(pack.GoldMedal == 0);
    }

    auto map = std::make_shared<TGameMap>();
    map->Name = "m";
    map->LoadBestTime();

    TProgRessources resources;
    resources.LoadFacts();
    size_t fact_bytes = 0;
    for (const std::string& fact : resources.FactList) {
        fuzz::Check(NoLineEnd(fact));
        fact_bytes += fact.size();
    }
    fuzz::Check(fact_bytes <= size && resources.FactList.Count() <= int(size));
    return 0;
}
