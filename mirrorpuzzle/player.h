// The player figure: follows the pointer, collects antimatter, dies on mirrors.
#pragma once
#include <cstdint>

#include "platform/vector.h"

class TPlayer {
public:
    platform::TVector Position;
    platform::TVector OldPosition;
    uint8_t Caged = 0;
    float Rotation = 0;
    float Scale = 0;

    void SetPosition(int x, int y);
    void Update();
    void Render();
    void RenderShadow();
    void Die();
    void Win();
};
