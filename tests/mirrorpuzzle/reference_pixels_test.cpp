// Frames of the shipped maps compared pixel for pixel with pictures kept beside this file.
#include "content_paths.h"
#include "harness.h"
#include "mirrorpuzzle/mappack.h"
#include "tests/reference_png.h"

namespace {

// Runs frames until the elephant is out of its cage and `extra` frames more, then draws one
// more frame and leaves it in the back buffer unpresented.
void DrawLabyrinthFrame(harness::TestGame& game, int extra) {
    game.Init();
    game.InitStates();
    for (const auto& pack : *StateMenu->MappackList) {
        if (pack->Name == "Grundkurs.txt") StateMenu->ChosenMappack = pack;
    }
    ASSERT_NE(StateMenu->ChosenMappack, nullptr);
    game.Frame();
    game.PlayMap("Labyrinth", 10);
    while (StateIngame->Player->Caged == 1) game.Frame();
    for (int i = 0; i < extra; ++i) game.Frame();
    Game->Inputs->Update();
    Game->ActiveGamestate->Execute();
}

TEST(ReferencePixels, Labyrinth) {
    // The whole window (walls, their shadows, antimatter, the elephant, the clock), then an
    // atom close up.
    struct Case {
        const char* name;
        reference::Rect rect;
        int tolerance;  // levels per channel; see ExpectPixels
    } cases[] = {
        {"labyrinth", {0, 0, 1024, 768}, 0},
        {"labyrinth_antimatter", {360, 424, 48, 48}, 0},
    };
    harness::TestGame game({content::data_fixture});
    DrawLabyrinthFrame(game, 30);
    for (const Case& c : cases) reference::ExpectPixels(c.name, c.rect, c.tolerance);
}

}  // namespace
