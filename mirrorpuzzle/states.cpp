/*
 * Runs the in-game and pack-completed screens, each frame calling Update then Render. In-game, a
 * leave request returns to the menu, a caged player stops moving and the map still updates. The
 * completion screen shows two centred lines until Escape, a close request or a left click.
 */
#include "mirrorpuzzle/states.h"

#include "mirrorpuzzle/layout.h"
#include "mirrorpuzzle/map.h"
#include "mirrorpuzzle/menu.h"
#include "mirrorpuzzle/player.h"
#include "platform/font.h"
#include "platform/graphics.h"

bool LeaveRequested() {
    if (Game->Inputs->KHEscape == 1) return true;
    return platform::AppTerminate() == 1;
}

namespace {

// The menu is re-initialised before it becomes the active state.
void BackToMenu() {
    StateMenu->Init();
    Game->ActiveGamestate = StateMenu.get();
}

}  // namespace

void TStateIngame::Execute() {
    Update();
    Render();
}

void TStateIngame::Init() {
    Player = std::make_shared<TPlayer>();
    Map = std::make_shared<TGameMap>();
    platform::HideMouse();
}

void TStateIngame::Update() {
    if (LeaveRequested()) BackToMenu();
    if (Player->Caged == 0) Player->Update();
    Map->Update();
}

void TStateIngame::Render() {
    Map->Render();
    // Once Update has switched to another state this frame, the map is still drawn but the player
    // is not.
    if (Game->ActiveGamestate == this) Player->Render();
}

void TStateWin::Execute() {
    Update();
    Render();
}

void TStateWin::Update() {
    if (LeaveRequested() || Game->Inputs->MouseHitLeft == 1) BackToMenu();
}

void TStateWin::Render() {
    platform::SetImageFont(Game->Ressources->BigFont);
    DrawCentred("Mappack abgeschlossen.", 150);
    platform::SetImageFont(Game->Ressources->MediumFont);
    DrawCentred("Mit Mausklick! gehts weiter.", 250);
}
