// The in-game screen and the pack-completed screen.
#pragma once
#include <memory>

#include "mirrorpuzzle/game.h"

class TPlayer;
class TGameMap;

class TStateIngame : public TGamestate {
public:
    std::shared_ptr<TPlayer> Player;
    std::shared_ptr<TGameMap> Map;
    int MapNR = 0;

    void Execute() override;
    void Init();
    void Update();
    void Render();
};

class TStateWin : public TGamestate {
public:
    void Execute() override;
    void Update();
    void Render();
};

// Escape first; only without it is the close request asked for (and thereby consumed).
bool LeaveRequested();
