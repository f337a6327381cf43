// One collectible particle, drawn as an animated atom.
#pragma once
#include <cstdint>

#include "platform/vector.h"

class TAntimatter {
public:
    platform::TVector Position;
    int Frame = 0;    // 0 to 44
    uint8_t Del = 0;  // 1 once collected; the map removes it in its next update

    void Init(int x, int y);
    void Update();
    void Render();
    void RenderShadow();
};
