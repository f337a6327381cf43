/*
 * Start-up and the frame loop. StartProgram makes the Lua state, the game with its settings,
 * resources and input, and the three states, and makes the menu active. Main then calls Frame
 * until Terminate is set. Each frame takes an input snapshot, runs the active state, waits on the
 * frame timer, then flips and clears the back buffer.
 */
#include "mirrorpuzzle/game.h"

#include "mirrorpuzzle/map.h"
#include "mirrorpuzzle/menu.h"
#include "mirrorpuzzle/player.h"
#include "mirrorpuzzle/script.h"
#include "mirrorpuzzle/states.h"
#include "platform/clock.h"
#include "platform/draw.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/system.h"

lua_State* LuaState = nullptr;
std::unique_ptr<TGame> Game;
std::unique_ptr<TStateMenu> StateMenu;
std::unique_ptr<TStateIngame> StateIngame;
std::unique_ptr<TStateWin> StateWin;

void StartProgram() {
    InitLua();
    Game = std::make_unique<TGame>();
    Game->Init();
    StateMenu = std::make_unique<TStateMenu>();
    StateMenu->Init();
    StateIngame = std::make_unique<TStateIngame>();
    StateWin = std::make_unique<TStateWin>();
    // Of the three states only the menu is initialised here; the in-game and win states are made
    // but not initialised.
    Game->ActiveGamestate = StateMenu.get();
}

void RunProgram() {
    StartProgram();
    Game->Main();
}

void TGame::Init() {
    Settings = std::make_unique<TProgSettings>();
    Ressources = std::make_unique<TProgRessources>();
    Inputs = std::make_unique<TProgInput>();
    Settings->Load();
    Settings->Init();
    Ressources->Load();  // draws the cage on the back buffer, so the window must be open
}

void TGame::Main() {
    while (Terminate == 0) Frame();
    platform::Exit(0);
}

// Input comes first, so the state's Execute reads this frame's mouse, keys and time. Cls after
// Flip leaves a cleared buffer for the next Execute to draw on.
void TGame::Frame() {
    Inputs->Update();
    ActiveGamestate->Execute();
    Settings->Frametimer->Wait();
    platform::Flip(Settings->VSyncEnabled != 0);
    platform::Cls();
}

// Only the pointer changes; the new state runs from the next Execute that Frame calls.
void TGame::ChangeGamestate(TGamestate* state) { ActiveGamestate = state; }

void TProgSettings::Load() {
    WindowWidth = 1024;
    WindowHeight = 768;
    WindowDepth = 32;
    WindowFullscreen = 0;
    WantedFPS = 60;
    VSyncEnabled = 1;
}

void TProgSettings::Init() {
    Frametimer = std::make_unique<platform::TTimer>(static_cast<float>(WantedFPS));
    platform::SeedRnd(platform::Millisecs());
    // Load sets WindowFullscreen to 0, and Init runs after it, so with these settings the window
    // opens with depth 0.
    if (WindowFullscreen == 0) WindowDepth = 0;
    platform::SetAppTitle("Trunkwell");  // the window takes its title when it is created
    if (!platform::Graphics(WindowWidth, WindowHeight, WindowDepth, 60, 0)) {
        platform::Exit(1);  // Graphics has said why
    }
    platform::SetBlend(platform::Blend::Alpha);
}

void TProgInput::Update() {
    MouseXPos = platform::MouseX();
    MouseYPos = platform::MouseY();
    MouseHitLeft = static_cast<uint8_t>(platform::MouseHit(platform::MOUSE_LEFT));
    KHR = static_cast<uint8_t>(platform::KeyHit(platform::KEY_R));
    KHEscape = static_cast<uint8_t>(platform::KeyHit(platform::KEY_ESCAPE));
    // The clock is read once per frame, so all of that frame's code sees one time.
    Milliseconds = platform::Millisecs();
}
