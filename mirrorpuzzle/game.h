// Start-up, fixed settings, the per-frame input snapshot, the game states and the frame loop.
#pragma once
#include <cstdint>
#include <memory>

#include "mirrorpuzzle/resources.h"
#include "platform/timer.h"

struct lua_State;

class TStateMenu;
class TStateIngame;
class TStateWin;

class TGamestate {
public:
    virtual ~TGamestate() = default;
    virtual void Execute() = 0;
};

class TProgSettings {
public:
    int WindowWidth = 0;
    int WindowHeight = 0;
    uint8_t WindowDepth = 0;
    uint8_t WindowFullscreen = 0;
    std::unique_ptr<platform::TTimer> Frametimer;
    int WantedFPS = 0;
    uint8_t VSyncEnabled = 0;

    void Load();
    void Init();  // makes the timer, seeds the generator, opens the window
};

class TProgInput {
public:
    int MouseXPos = 0;
    int MouseYPos = 0;
    uint8_t MouseHitLeft = 0;  // low byte of the presses since the previous snapshot
    uint8_t KHR = 0;
    uint8_t KHEscape = 0;
    int Milliseconds = 0;

    void Update();
};

class TGame {
public:
    std::unique_ptr<TProgSettings> Settings;
    std::unique_ptr<TProgRessources> Ressources;
    std::unique_ptr<TProgInput> Inputs;
    TGamestate* ActiveGamestate = nullptr;  // not owned: one of the global states
    uint8_t Terminate = 0;

    void Init();
    [[noreturn]] void Main();  // ends the process with status 0 once Terminate is set
    void Frame();              // one pass of Main's loop
    void ChangeGamestate(TGamestate* state);
};

extern lua_State* LuaState;  // made by InitLua
extern std::unique_ptr<TGame> Game;
extern std::unique_ptr<TStateMenu> StateMenu;
extern std::unique_ptr<TStateIngame> StateIngame;
extern std::unique_ptr<TStateWin> StateWin;

// The program's top-level code, run once after platform::Start; it never returns.
[[noreturn]] void RunProgram();
// RunProgram up to its frame loop: the Lua state, the game, and the menu made active.
void StartProgram();
