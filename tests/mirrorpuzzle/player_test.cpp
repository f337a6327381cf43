// The player's update steps and drawing, on small maps written by each test.
#include <climits>
#include <cmath>
#include <utility>

#include "harness.h"
#include "mirrorpuzzle/mappack.h"
#include "platform/image.h"

namespace {

using harness::DrawCall;

// Each test plays maps that it writes itself. Removing the mappacks and maps folders means no
// other map or pack can be found, and maps/times is created again so that finished maps can store
// their time files.
class Player : public ::testing::Test {
protected:
    Player() : game({"engine"}) {
        game.folder.Remove("mappacks");
        game.folder.Remove("maps");
        game.folder.Write("maps/times/.keep", "");
        game.Init();
        game.InitStates();
    }

    // Writes maps/<name>.lua with the given init body and plays it, the cage already open.
    void Play(const std::string& name, const std::string& body, int map_nr = 0) {
        // The map's file defines <name>_init, which runs the given script lines when the map is
        // played.
        game.folder.Write("maps/" + name + ".lua", "function " + name + "_init()\n" + body + "\nend\n");
        game.PlayMap(name, map_nr);
        // Clearing Caged skips the wait at the map's start, so the first update already moves the
        // player.
        player().Caged = 0;
    }

    // One player update with the pointer at (x, y) and the given counts in the snapshot.
    void UpdateTo(int x, int y, int clicks = 0, int r = 0) {
        // The snapshot is written directly instead of through Inputs->Update, so Update sees
        // exactly these pointer, click and R counts.
        TProgInput& in = *Game->Inputs;
        in.MouseXPos = x;
        in.MouseYPos = y;
        in.MouseHitLeft = static_cast<uint8_t>(clicks);
        in.KHR = static_cast<uint8_t>(r);
        player().Update();
    }

    // Setting both positions makes the next update's way start at (x, y) instead of at wherever
    // the player was before.
    void Place(float x, float y) {
        player().Position.Init(x, y);
        player().OldPosition.Init(x, y);
    }

    // The chosen pack of the menu, read from a pack file.
    void ChoosePack(const std::string& name, const std::string& lines) {
        game.folder.Write("mappacks/" + name, lines);
        auto pack = std::make_shared<TMapPack>();
        pack->Load(name);
        StateMenu->ChosenMappack = pack;
    }

    TPlayer& player() { return *StateIngame->Player; }
    TGameMap& map() { return *StateIngame->Map; }

    harness::TestGame game;
};

TEST_F(Player, FacesItsMovement) {
    Play("far", "AddAntimatter(20, 20)");
    struct Case {
        int dx, dy;
        float rotation, scale;
    } cases[] = {
        {10, 0, 0, 1},     {-10, 0, 0, -1},  {10, 10, 45, 1},  {-10, 10, 315, -1}, {-10, -10, 45, -1},
        {10, -10, 315, 1}, {0, 10, 90, 1},   {0, -10, 270, 1}, {3, 3, 45, 1},      {-3, 3, 315, -1},
        {2, 3, 123, -1},   {-2, -3, 123, -1}, {0, 0, 123, -1},
    };
    for (const Case& c : cases) {
        Place(500, 400);
        player().Rotation = 123;  // the facing before the move, kept by moves under 4 pixels
        player().Scale = -1;
        // A move of 4 pixels or more turns the player toward it; a leftward move sets Scale -1 and
        // mirrors the angle. For example, (-10, 10) gives 315 and (-10, -10) gives 45. The move
        // (3, 3) is 4.24 pixels long and turns the player, while (2, 3) is 3.6 pixels and keeps
        // 123 and -1.
        UpdateTo(500 + c.dx, 400 + c.dy);
        EXPECT_NEAR(player().Rotation, c.rotation, 1e-3) << "move " << c.dx << "," << c.dy;
        EXPECT_EQ(player().Scale, c.scale) << "move " << c.dx << "," << c.dy;
        // Every angle must end up in the range 0 to 360, including 315 for -45.
        EXPECT_GE(player().Rotation, 0);
        EXPECT_LT(player().Rotation, 360);
    }
}

TEST_F(Player, PicksUpWhatItsWayPassesOrWhatItEndsNear) {
    // The antimatter sits at (300, 300); the pointer jumps from (200, 300 + d) to (400, 300 + d),
    // or ends within 28 pixels of it.
    struct Case {
        int x0, y0, x1, y1;
        bool collected;
    } cases[] = {
        {200, 300, 400, 300, true},   {200, 315, 400, 315, true},   {200, 316, 400, 316, false},
        {200, 330, 400, 330, false},  {400, 285, 200, 285, true},   {100, 100, 328, 300, true},
        {100, 100, 300, 329, false},  {300, 300, 300, 300, true},
    };
    for (const Case& c : cases) {
        // The map is played again for each case so that the first antimatter is fresh. The far
        // second piece keeps the map from being completed.
        Play("one", "AddAntimatter(300, 300) AddAntimatter(900, 700)");
        Place(c.x0, c.y0);
        UpdateTo(c.x1, c.y1);
        auto& first = *map().AntimatterList.ValueAtIndex(0);
        // As the cases show, a way passing within 15 pixels collects the antimatter (315 does, 316
        // does not). An end point 28 pixels away also collects it, while 29 pixels does not.
        EXPECT_EQ(first.Del == 1, c.collected) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
        EXPECT_EQ(map().AntimatterList.ValueAtIndex(1)->Del, 0);
    }
}

TEST_F(Player, OnlyVisibleMirrorsKill) {
    // A vertical mirror at x = 300 across the way from (250, 300) to (350, 300).
    struct Case {
        const char* visibility;
        bool dies;
    } cases[] = {{"1", true}, {"0", false}, {"2", false}, {"257", true}};
    for (const Case& c : cases) {
        // loads counts each run of the map file. The sprite at (320, 300) lies on the way but
        // never kills; only the segments decide. Visibility values of 1 and 257 make the mirrors
        // kill, while 0 and 2 do not.
        Play("wall", std::string("loads = (loads or 0) + 1 AddAntimatter(900, 700)\n"
                                 "AddObject('w', 1, 0) AddSegment(1, 1, 300, 300, 90) AddSprite(1, 2, 'gfx\\\\medal.png', 320, 300, 0)\n"
                                 "AddObject('w', 2, 0) AddSegment(2, 1, 310, 300, 90)\n"
                                 "SetObjectVisibility(1, ") + c.visibility + ") SetObjectVisibility(2, " + c.visibility + ")");
        const double loads = harness::TestGame::LuaNumber("loads");
        Place(250, 300);
        UpdateTo(350, 300);
        // Caged set to 1 marks that the player died.
        EXPECT_EQ(player().Caged == 1, c.dies) << "visibility " << c.visibility;
        // Two touching mirrors reload the map once.
        EXPECT_EQ(harness::TestGame::LuaNumber("loads") - loads, c.dies ? 1 : 0) << "visibility " << c.visibility;
    }
}

TEST_F(Player, SpritesNeverKillAndNearMissesLive) {
    // The mirror's middle is (300, 400) at rotation 0, so it spans x 284 to 316 along y = 400.
    // Each later update starts where the one before ended.
    Play("deco", "AddAntimatter(900, 700) AddObject('d', 1, 0) AddSprite(1, 1, 'gfx\\\\medal.png', 300, 300, 0)\n"
                 "AddSegment(1, 1, 300, 400, 0)");
    Place(250, 300);
    UpdateTo(350, 300);  // straight through the sprite
    EXPECT_EQ(player().Caged, 0);
    UpdateTo(300, 383);  // the mirror runs along y = 400: 17 pixels away, outside all five tests
    EXPECT_EQ(player().Caged, 0);
    UpdateTo(300, 385);  // within the 16-pixel circle
    EXPECT_EQ(player().Caged, 1);
}

TEST_F(Player, MirrorBesideTheWayTouchesAWayShiftedByTen) {
    // Four of the contact tests shift the way 10 px. A mirror whose end lies 8 px beside the way
    // meets the shifted way on that side and reloads the map; one 12 px beside it meets none.
    struct Case {
        const char* side;
        int x0, y0, x1, y1;  // the way
        int mx, my;          // the mirror's middle
        float rotation;
        bool dies;
    } cases[] = {
        {"left, 8 px", 300, 200, 300, 260, 276, 230, 0, true},     // mirror from x 260 to 292
        {"left, 12 px", 300, 200, 300, 260, 272, 230, 0, false},
        {"right, 8 px", 300, 200, 300, 260, 324, 230, 0, true},    // from x 308 to 340
        {"right, 12 px", 300, 200, 300, 260, 328, 230, 0, false},
        {"up, 8 px", 200, 300, 260, 300, 230, 276, 90, true},      // from y 260 to 292
        {"up, 12 px", 200, 300, 260, 300, 230, 272, 90, false},
        {"down, 8 px", 200, 300, 260, 300, 230, 324, 90, true},    // from y 308 to 340
        {"down, 12 px", 200, 300, 260, 300, 230, 328, 90, false},
    };
    for (const Case& c : cases) {
        // The rotation is passed as text such as "0.000000", which Lua reads as a number.
        Play("beside", "AddAntimatter(900, 700) AddObject('w', 1, 0) AddSegment(1, 1, " + std::to_string(c.mx) + ", " +
                           std::to_string(c.my) + ", " + std::to_string(c.rotation) + ")");
        Place(c.x0, c.y0);
        UpdateTo(c.x1, c.y1);
        EXPECT_EQ(player().Caged == 1, c.dies) << c.side;
    }
}

TEST_F(Player, RInTheFrameOfTheLastPickUpReloadsInstead) {
    for (int r : {0, 1}) {
        // SetPlayerPosition gives the map's start, (100, 100), which a reload must put the player
        // back at.
        Play("last", "SetPlayerPosition(100, 100) AddAntimatter(300, 300)");
        Place(290, 300);
        UpdateTo(300, 300, 0, r);
        // The map update removes the antimatter marked Del, so without R the list ends up empty.
        map().Update();
        if (r == 1) {
            // With R held, the reload wins over the last pickup: the map starts again with its
            // antimatter back and the player at the start.
            EXPECT_EQ(player().Caged, 1);
            ASSERT_EQ(map().AntimatterList.Count(), 1);
            EXPECT_EQ(map().AntimatterList.ValueAtIndex(0)->Del, 0);
            EXPECT_EQ(player().Position.X, 100);
        } else {
            EXPECT_TRUE(map().AntimatterList.IsEmpty());
        }
    }
}

TEST_F(Player, ClockStartsAtTheFirstMovement) {
    Play("clock", "SetPlayerPosition(100, 100) AddAntimatter(900, 700)");
    Game->Inputs->Milliseconds = 5000;
    // The pointer has not moved from the start, so the clock stays at -1.
    UpdateTo(100, 100);
    EXPECT_EQ(map().StartTime, -1);
    Game->Inputs->Milliseconds = 5016;
    // A one-pixel move is enough to start the clock, and StartTime takes the snapshot's
    // Milliseconds. Later moves leave it unchanged.
    UpdateTo(101, 100);
    EXPECT_EQ(map().StartTime, 5016);
    Game->Inputs->Milliseconds = 5032;
    UpdateTo(120, 100);
    EXPECT_EQ(map().StartTime, 5016);
}

TEST_F(Player, WinStoresTheTimeAndClickLoadsTheNextMap) {
    ChoosePack("P", "a\nb\n");
    game.folder.Write("maps/b.lua", "b_loads = (b_loads or 0) + 1\n"
                                    "function b_init() SetPlayerPosition(100, 100) AddAntimatter(900, 700)\n"
                                    "AddObject('w', 1, 0) AddSegment(1, 1, 150, 100, 90) end\n");
    // With no antimatter, map "a" counts as finished at its first update.
    Play("a", "SetPlayerPosition(100, 100) SetGoldTime(1000)");
    map().StartTime = 4000;
    map().CurrTime = 250;
    // The stored time is CurrTime, 250, not a value derived from StartTime. The file's second line
    // is 1 because 250 is under the gold time of 1000; the pack run stores 0 for a map without
    // gold.
    UpdateTo(100, 100);  // no click: the time is stored, the map stays
    EXPECT_EQ(map().StartTime, -1);
    EXPECT_EQ(map().BestTime, 250);
    EXPECT_EQ(game.folder.Read("maps/times/a.txt"), "250\r\n1\r\n");
    EXPECT_EQ(map().Name, "a");
    // Only a click count of exactly 1 moves on to the next map.
    UpdateTo(200, 100, 2);  // a count of 2 is no click
    EXPECT_EQ(map().Name, "a");
    UpdateTo(200, 100, 1);
    EXPECT_EQ(map().Name, "b");
    EXPECT_EQ(StateIngame->MapNR, 1);
    // The rest of that update tested the way from b's start to the pointer against b's mirror.
    EXPECT_EQ(harness::TestGame::LuaNumber("b_loads"), 2);
    EXPECT_EQ(Game->ActiveGamestate, StateIngame.get());
}

TEST_F(Player, WinRewritesTheTimesFileOnlyForAFasterFinish) {
    // The stored 300 ms has LF line ends, which a rewrite, even of the same values, would change.
    // A finish at 0 ms or less (no antimatter, a clock that wrapped) is no time and not faster.
    struct Case {
        int finish;
        std::string file;
        int best;
        uint8_t show_best;
    } cases[] = {
        {299, "299\r\n1\r\n", 299, 1},
        {300, "300\n0\n", 300, 0},
        {301, "300\n0\n", 300, 0},
        {0, "300\n0\n", 300, 0},
        {-1, "300\n0\n", 300, 0},
        {INT_MIN, "300\n0\n", 300, 0},
    };
    for (const Case& c : cases) {
        // The file is written again for each case, because a faster finish replaces it.
        game.folder.Write("maps/times/done.txt", "300\n0\n");
        Play("done", "SetPlayerPosition(100, 100) SetGoldTime(1000)");
        ASSERT_EQ(map().BestTime, 300);
        // Any StartTime other than -1 marks the clock as running, so the update records a finish
        // of CurrTime.
        map().StartTime = 1;
        map().CurrTime = c.finish;
        UpdateTo(100, 100);
        EXPECT_EQ(game.folder.Read("maps/times/done.txt"), c.file) << c.finish;
        EXPECT_EQ(map().BestTime, c.best) << c.finish;
        EXPECT_EQ(map().ShowBest, c.show_best) << c.finish;
    }
}

TEST_F(Player, ClickAfterTheLastMapShowsThePackCompletedScreen) {
    ChoosePack("P", "a\nb\n");
    game.folder.Write("maps/a.lua", "function a_init() AddAntimatter(900, 700) end\n");
    // map_nr 1 is the second and last map of the pack.
    Play("b", "SetPlayerPosition(100, 100)", 1);
    UpdateTo(100, 100, 1);
    // There is no next map, so the click switches to the win state and leaves the finished map
    // loaded.
    EXPECT_EQ(Game->ActiveGamestate, StateWin.get());
    EXPECT_EQ(map().Name, "b");
}

TEST_F(Player, ClickWithoutAChosenPackIsIgnored) {
    Play("a", "SetPlayerPosition(100, 100)");
    // Without a pack there is no next map to load, so the click must change nothing.
    StateMenu->ChosenMappack = nullptr;
    UpdateTo(100, 100, 1);
    EXPECT_EQ(Game->ActiveGamestate, StateIngame.get());
    EXPECT_EQ(map().Name, "a");
}

TEST_F(Player, RAfterCompletionStoresTheTimeThenReloads) {
    Play("done", "loads = (loads or 0) + 1 SetPlayerPosition(100, 100)");
    map().StartTime = 1;
    map().CurrTime = 777;
    // R in the frame of a finish first stores 777. The second line is 0 because no gold time was
    // set. Only then does R reload the map, so the counter reaches 2 and the player is caged
    // again.
    UpdateTo(100, 100, 0, 1);
    EXPECT_EQ(game.folder.Read("maps/times/done.txt"), "777\r\n0\r\n");
    EXPECT_EQ(harness::TestGame::LuaNumber("loads"), 2);
    EXPECT_EQ(player().Caged, 1);
}

TEST_F(Player, SetPositionMovesThePointer) {
    auto moves = [] {
        std::vector<std::pair<int, int>> xy;
        for (const auto& m : platform::drive::TakePointerMoves()) xy.push_back({m.x, m.y});
        return xy;
    };
    // Empties the list of earlier pointer moves, so that only this test's moves are compared.
    moves();
    Play("start", "SetPlayerPosition(321, 123)");
    EXPECT_EQ(moves(), (std::vector<std::pair<int, int>>{{321, 123}})) << "the map script's SetPlayerPosition";
    player().SetPosition(7, 8);
    EXPECT_EQ(moves(), (std::vector<std::pair<int, int>>{{7, 8}}));
    // Reading a new snapshot must pick up the position the pointer was moved to.
    Game->Inputs->Update();
    EXPECT_EQ(Game->Inputs->MouseXPos, 7) << "the next snapshot finds the pointer there";
    EXPECT_EQ(Game->Inputs->MouseYPos, 8);
}

TEST_F(Player, DrawsTheElephantWithItsShadowAndTheCage) {
    Play("draw", "SetPlayerPosition(100, 200) AddAntimatter(900, 700)");
    const TProgRessources& gfx = *Game->Ressources;
    player().Rotation = 30;
    player().Scale = -1;
    player().Caged = 1;
    game.Record();
    player().Render();
    auto record = game.Record();
    auto shadows = harness::DrawsOf(record, gfx.gfx_shadow);
    ASSERT_EQ(shadows.size(), 360u);
    // The shadow is a ring of 360 stamps with radius 9 around a centre 3 right of and 4 below the
    // player, stamped one degree at a time. Stamp 0 lies at (112, 204) and stamp 90 at (103, 213).
    EXPECT_EQ(shadows[0].x, 103 + 9);
    EXPECT_EQ(shadows[0].y, 204);
    EXPECT_EQ(shadows[90].x, 103);
    EXPECT_EQ(shadows[90].y, 204 + 9);
    EXPECT_EQ(shadows[45].x, 103 + 6);  // 9 cos 45 = 6.36, truncated
    for (const DrawCall& s : shadows) EXPECT_FLOAT_EQ(s.alpha, 0.02f);
    auto elephant = harness::DrawsOf(record, gfx.gfx_elephant);
    ASSERT_EQ(elephant.size(), 1u);
    EXPECT_EQ(elephant[0].x, 100);
    EXPECT_EQ(elephant[0].rotation, 30);
    // The elephant is drawn at the player's rotation, and its horizontal scale follows Scale. The
    // cage is drawn upright and unflipped.
    EXPECT_EQ(elephant[0].scale_x, -1);
    EXPECT_EQ(elephant[0].scale_y, 1);
    EXPECT_EQ(elephant[0].alpha, 1);
    auto cage = harness::DrawsOf(record, gfx.gfx_cage);
    ASSERT_EQ(cage.size(), 1u);
    EXPECT_EQ(cage[0].rotation, 0);
    EXPECT_EQ(cage[0].scale_x, 1);
    // The drawing state is left as found.
    EXPECT_EQ(platform::GetRotation(), 0);
    EXPECT_EQ(platform::GetAlpha(), 1);
    player().Caged = 0;
    // With Caged at 0, no cage is drawn.
    player().Render();
    EXPECT_TRUE(harness::DrawsOf(game.Record(), gfx.gfx_cage).empty());
}

TEST_F(Player, QuickhopRabbitIsARabbitWithoutShadowOrTurn) {
    const TProgRessources& gfx = *Game->Ressources;
    // Only a pack file named exactly "Quickhop Rabbit" swaps the elephant for the rabbit. A
    // different case or an added extension keeps the elephant.
    for (const char* name : {"Quickhop Rabbit", "quickhop rabbit", "Quickhop Rabbit.txt"}) {
        ChoosePack(name, "draw\n");
        Play("draw", "SetPlayerPosition(100, 200)");
        player().Rotation = 30;
        player().Scale = -1;
        player().Caged = 1;
        game.Record();
        player().Render();
        auto record = game.Record();
        const bool rabbit = std::string(name) == "Quickhop Rabbit";
        auto rabbits = harness::DrawsOf(record, gfx.gfx_rabbit);
        ASSERT_EQ(rabbits.size(), rabbit ? 1u : 0u) << name;
        EXPECT_EQ(harness::DrawsOf(record, gfx.gfx_shadow).size(), rabbit ? 0u : 360u) << name;
        EXPECT_EQ(harness::DrawsOf(record, gfx.gfx_elephant).size(), rabbit ? 0u : 1u) << name;
        EXPECT_EQ(harness::DrawsOf(record, gfx.gfx_cage).size(), 1u) << name;
        // The rabbit ignores Rotation and Scale and has no shadow, but it is still caged.
        if (rabbit) {
            EXPECT_EQ(rabbits[0].rotation, 0);
            EXPECT_EQ(rabbits[0].scale_x, 1);
        }
    }
}

}  // namespace
