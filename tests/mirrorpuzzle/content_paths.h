// The shipped content of the puzzle game, as the content tests see it: the packs and their
// maps, read from the source tree, and the pointer paths that solve the maps.
#pragma once
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace content {

namespace fs = std::filesystem;

// The data folder as a fixture name for harness::GameFolder (relative to fixtures/).
inline const std::string data_fixture = "../../../mirrorpuzzle/data";
inline fs::path DataDir() { return fs::path(TEST_SOURCE_DIR) / "../../mirrorpuzzle/data"; }

struct ShippedMap {
    std::string pack;
    std::string name;
    int index;  // in the pack's play order
};
inline void PrintTo(const ShippedMap& map, std::ostream* out) { *out << map.pack << " / " << map.name; }

inline std::vector<std::string> Lines(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

inline std::vector<ShippedMap> ShippedMaps() {
    std::vector<fs::path> packs;
    for (const auto& entry : fs::directory_iterator(DataDir() / "mappacks")) packs.push_back(entry.path());
    std::sort(packs.begin(), packs.end());
    std::vector<ShippedMap> maps;
    for (const fs::path& pack : packs) {
        int index = 0;
        for (const std::string& name : Lines(pack)) maps.push_back({pack.filename().string(), name, index++});
    }
    return maps;
}

// "x y n": to (x, y) over n frames; "wait n": n frames in place (x and y unused).
struct Step {
    bool wait;
    int x, y, frames;
};

struct Path {
    std::string pack, map, kind;  // kind "fast" (beats the gold time) or "slow" (a careful first try)
    std::vector<Step> steps;
};

inline std::vector<Path> ReadPaths() {
    std::vector<Path> paths;
    for (std::string line : Lines(fs::path(TEST_SOURCE_DIR) / "fixtures/content/paths.txt")) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string first;
        if (!(words >> first)) continue;
        if (first == "map") {
            std::string rest = line.substr(line.find("map") + 4);
            size_t a = rest.find('|'), b = rest.rfind('|');
            std::string kind = rest.substr(b + 1);
            kind.erase(kind.find_last_not_of(" \t") + 1);
            paths.push_back({rest.substr(0, a), rest.substr(a + 1, b - a - 1), kind, {}});
        } else if (!paths.empty() && first == "wait") {
            int n = 0;
            words >> n;
            paths.back().steps.push_back({true, 0, 0, n});
        } else if (!paths.empty()) {
            Step s{false, std::stoi(first), 0, 0};
            words >> s.y >> s.frames;
            paths.back().steps.push_back(s);
        }
    }
    return paths;
}

inline const Path* FindPath(const std::vector<Path>& paths, const ShippedMap& map, const std::string& kind) {
    for (const Path& p : paths) {
        if (p.pack == map.pack && p.map == map.name && p.kind == kind) return &p;
    }
    return nullptr;
}

// One pointer position a frame, from the start position on, rounded to whole pixels.
struct Point {
    int x, y;
};
inline std::vector<Point> Expand(Point start, const std::vector<Step>& steps) {
    std::vector<Point> out;
    double x = start.x, y = start.y;
    for (const Step& s : steps) {
        if (s.wait) {
            out.insert(out.end(), s.frames, Point{int(x), int(y)});
            continue;
        }
        for (int k = 1; k <= s.frames; ++k) {
            out.push_back({int(std::floor(x + (s.x - x) * k / s.frames + 0.5)),
                           int(std::floor(y + (s.y - y) * k / s.frames + 0.5))});
        }
        x = s.x;
        y = s.y;
    }
    return out;
}

}  // namespace content
