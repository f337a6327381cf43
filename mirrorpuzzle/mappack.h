// A map pack: the maps named by the lines of one file in "mappacks\", with their medals.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/list.h"

class TGameMap;

// False for a pack file's name or a map line that would lead out of the folder it is read in.
bool StaysInFolder(const std::string& name);

class TMapPack {
public:
    std::string Name;
    uint8_t Selected = 0;
    std::unique_ptr<platform::TList<std::shared_ptr<TGameMap>>> MapList;  // descriptors only
    uint8_t GoldMedal = 0;

    void Load(const std::string& name);
};
