// How many draw calls a frame of play sends: a whole map shares one texture page and one blend,
// so its frame goes out in a few batches however many objects it holds.
#include <sstream>

#include "content_paths.h"
#include "harness.h"
#include "platform/batch.h"

namespace {

// A map of n single-mirror walls in rows, the player in a free corner.
std::string WallsMap(int n) {
    std::ostringstream lua;
    lua << "function Walls_init()\n  SetPlayerPosition(1000, 740)\n";
    for (int i = 0; i < n; ++i) {
        int x = 20 + (i % 40) * 24, y = 20 + (i / 40) * 28;
        lua << "  AddObject(\"wall\", " << i + 1 << ", 4, " << x << ", " << y << ", 1, " << (i % 4) * 45 << ")\n";
    }
    lua << "  AddAntimatter(1000, 20)\nend\n";
    return lua.str();
}

struct Case {
    const char* name;
    std::string map;     // written to maps/Walls.lua when not empty
    std::string played;  // the map's name
    int x, y;            // the player's start, where the pointer stays
    int objects;
};

TEST(DrawCalls, AFrameOfPlaySendsAtMostEightBatches) {
    const Case cases[] = {
        {"Labyrinth", "", "Labyrinth", 128, 192, 15},
        {"a thousand walls", WallsMap(1000), "Walls", 1000, 740, 1000},
    };
    for (const Case& c : cases) {
        harness::TestGame game({content::data_fixture});
        if (!c.map.empty()) game.folder.Write("maps/Walls.lua", c.map);
        game.Init();
        game.InitStates();
        game.Input({{0, harness::Event::MouseMove, 0, c.x, c.y}});
        game.Frame();
        game.PlayMap(c.played);
        while (StateIngame->Player->Caged == 1) game.Frame();
        game.Frame();
        ASSERT_EQ(StateIngame->Map->ObjectList.Count(), c.objects) << c.name;
        platform::draw::TakeStats();
        game.Frame();
        platform::draw::Stats stats = platform::draw::TakeStats();
        EXPECT_GT(stats.vertices, 0) << c.name;
        EXPECT_LE(stats.draw_calls, 8) << c.name << ": " << stats.vertices << " vertices";
    }
}

}  // namespace
