// A map pack: the maps named by the lines of one file in "mappacks\", with their medals.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/list.h"

class TGameMap;

// False for a pack file's name or a map line that would lead out of the folder it is read in.
bool StaysInFolder(const std::string& name);

// What one pack may cost, each time the menu is entered: a thousand times a shipped pack's maps,
// and room for names far longer than any file name. A stray file (an image, a tar) in
// "mappacks\" is read only this far, as if it ended there.
constexpr int kPackMostMaps = 10000;
constexpr size_t kPackMostBytes = size_t(1) << 20;

class TMapPack {
public:
    std::string Name;
    uint8_t Selected = 0;
    std::unique_ptr<platform::TList<std::shared_ptr<TGameMap>>> MapList;  // descriptors only
    uint8_t GoldMedal = 0;

    void Load(const std::string& name);
};
