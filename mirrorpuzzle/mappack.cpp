#include "mirrorpuzzle/mappack.h"

#include <algorithm>
#include <cstdio>
#include <set>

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

// The pack file's first kPackMostBytes bytes, and whether the file goes on past them.
struct PackBytes {
    std::string bytes;
    bool cut = false;
};

PackBytes ReadPackBytes(std::FILE* file) {
    PackBytes pack;
    char chunk[1 << 16];
    while (pack.bytes.size() <= kPackMostBytes) {
        const size_t n = std::fread(chunk, 1, std::min(sizeof chunk, kPackMostBytes + 1 - pack.bytes.size()), file);
        if (n == 0) break;
        pack.bytes.append(chunk, n);
    }
    pack.cut = pack.bytes.size() > kPackMostBytes;
    if (pack.cut) pack.bytes.resize(kPackMostBytes);
    return pack;
}

// The line from `pos` on, by the text-line rule: it ends at LF, at NUL or at the end, and every
// CR is dropped. `pos` moves past its end.
std::string NextLine(const std::string& bytes, size_t& pos) {
    std::string line;
    for (; pos < bytes.size() && bytes[pos] != '\n' && bytes[pos] != '\0'; ++pos) {
        if (bytes[pos] != '\r') line += bytes[pos];
    }
    ++pos;
    return line;
}

// Once for each pack and cause in a run: the menu reads every pack each time it is entered.
void SayLeftOut(const std::string& pack_path, const std::string& cause) {
    static std::set<std::string> said;
    const std::string line = "mirrorpuzzle: " + platform::NativePath(pack_path) + ": " + cause;
    if (said.insert(line).second) std::fprintf(stderr, "%s\n", line.c_str());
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
    std::FILE* file = platform::OpenRegularFileForReading(path);
    GoldMedal = 1;
    if (!file) return;
    const PackBytes pack = ReadPackBytes(file);
    std::fclose(file);
    size_t pos = 0;
    while (pos < pack.bytes.size() && MapList->Count() < kPackMostMaps) {
        std::string line = NextLine(pack.bytes, pos);
        if (!StaysInFolder(line)) continue;
        auto map = std::make_shared<TGameMap>();
        MapList->AddLast(map);
        map->Name = std::move(line);
        map->GoldMedal = GoldFlag(map->Name);
        if (map->GoldMedal == 0) GoldMedal = 0;
    }
    if (pos < pack.bytes.size() || pack.cut) {
        const std::string after = pos < pack.bytes.size() ? std::to_string(kPackMostMaps) + " maps" : "1 MiB";
        SayLeftOut(path, "the rest left out after " + after + ": a pack holds at most " +
                             std::to_string(kPackMostMaps) + " maps and 1 MiB");
    }
}
