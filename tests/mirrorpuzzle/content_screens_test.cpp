// Screenshots of the shipped game through the real OpenGL path: the menu and a map in play,
// written as PNGs into the build folder and checked for what a person would see.
#include <png.h>

#include <cstring>

#include "content_paths.h"
#include "harness.h"
#include "mirrorpuzzle/mappack.h"
#include "mirrorpuzzle/resources.h"
#include "mirrorpuzzle/game.h"
#include "platform/atlas.h"
#include "tests/texture_size.h"

namespace {

struct Shot {
    std::vector<uint8_t> rgba;  // 1024 x 768, top row first

    struct Colour {
        int r, g, b;
    };
    Colour At(int x, int y) const {
        const uint8_t* p = &rgba[(size_t(y) * 1024 + x) * 4];
        return {p[0], p[1], p[2]};
    }
    // Pixels of the rectangle for which the test holds.
    template <class Test>
    int Count(int x0, int y0, int x1, int y1, Test test) const {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) n += test(At(x, y)) ? 1 : 0;
        }
        return n;
    }
};

bool White(Shot::Colour c) { return c.r > 230 && c.g > 230 && c.b > 230; }
bool Gold(Shot::Colour c) { return c.r > 200 && c.g > 140 && c.b < 110; }
bool Background(Shot::Colour c) { return c.r == 90 && c.g == 90 && c.b == 90; }

std::string Save(const Shot& shot, const std::string& name) {
    std::filesystem::path dir = std::filesystem::path(TEST_BINARY_DIR) / "mirrorpuzzle_screens";
    std::filesystem::create_directories(dir);
    std::string path = (dir / name).string();
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = 1024;
    image.height = 768;
    image.format = PNG_FORMAT_RGBA;
    EXPECT_NE(png_image_write_to_file(&image, path.c_str(), 0, shot.rgba.data(), 1024 * 4, nullptr), 0) << path;
    return path;
}

// One frame as the frame loop runs it, with the picture read back before it is presented.
Shot FrameShot() {
    Game->Inputs->Update();
    Game->ActiveGamestate->Execute();
    Shot shot{platform::ReadBackBuffer(0, 0, 1024, 768)};
    Game->Settings->Frametimer->Wait();
    platform::Flip(true);
    platform::Cls();
    return shot;
}

TEST(Screens, MenuShowsTitleElephantRowsMedalAndFact) {
    harness::TestGame game({content::data_fixture});
    for (const std::string& map : content::Lines(content::DataDir() / "mappacks/Quickhop Rabbit")) {
        game.folder.Write("maps/times/" + map + ".txt", "1500\r\n1\r\n");
    }
    game.Init();
    game.InitStates();
    game.Input({{0, harness::Event::MouseMove, 0, 600, 700}});
    game.Frame();  // the first frame lies on the black of start-up
    Shot shot = FrameShot();
    Save(shot, "menu.png");

    EXPECT_TRUE(Background(shot.At(1000, 740)));
    EXPECT_GT(shot.Count(380, 50, 650, 110, White), 400) << "the title Trunkwell";
    auto elephant = [](Shot::Colour c) { return c.b > c.r + 10 && c.r > 110 && c.r < 200; };
    EXPECT_GT(shot.Count(470, 70, 515, 105, elephant), 200) << "the elephant under the title";
    EXPECT_GT(shot.Count(420, 120, 610, 160, White), 200) << "the heading Mappackauswahl";
    EXPECT_GT(shot.Count(700, 280, 1024, 300, White), 60) << "the fun fact";

    int k = 0;
    for (const auto& pack : *StateMenu->MappackList) {
        const int y = 250 + 50 * k++;
        EXPECT_GT(shot.Count(120, y - 8, 300, y + 10, White), 60) << "row of " << pack->Name;
        const int medal = shot.Count(90, y - 10, 110, y + 10, Gold);
        if (pack->Name == "Quickhop Rabbit") {
            EXPECT_GT(medal, 60) << "the medal beside the completed pack";
        } else {
            EXPECT_EQ(medal, 0) << "no medal beside " << pack->Name;
        }
    }
    EXPECT_EQ(k, 2);
}

// The menu's fonts and pictures share one page no larger than they need, 2 MiB: a page of the
// largest size would hold 16 MiB, mostly empty, from start-up on.
TEST(Screens, MenuDrawsFromOnePageAnEighthOfTheLargest) {
    harness::TestGame game({content::data_fixture});
    game.Init();
    game.InitStates();
    game.Frame();
    game.Frame();
    const auto [width, height] = TextureSize(Game->Ressources->gfx_elephant->placement->slots[0].texture);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 512);
}

TEST(Screens, MapInPlayShowsElephantAntimatterMirrorsAndShadows) {
    harness::TestGame game({content::data_fixture});
    game.Init();
    game.InitStates();
    for (const auto& pack : *StateMenu->MappackList) {
        if (pack->Name == "Grundkurs.txt") StateMenu->ChosenMappack = pack;
    }
    ASSERT_NE(StateMenu->ChosenMappack, nullptr);
    game.Frame();
    game.PlayMap("Die Mauer", 1);
    Shot caged = FrameShot();
    while (StateIngame->Player->Caged == 1) game.Frame();
    Shot shot = FrameShot();
    Save(caged, "map_caged.png");
    Save(shot, "map.png");
    game.Record();

    // The elephant stands on its start (150, 384): its grey-blue body, and a shadow darker than the floor.
    const TPlayer& player = *StateIngame->Player;
    ASSERT_EQ(player.Position.X, 150);
    ASSERT_EQ(player.Position.Y, 384);
    auto skin = [](Shot::Colour c) { return c.b > c.r + 10 && c.r > 110 && c.r < 200; };
    EXPECT_GT(shot.Count(135, 372, 165, 396, skin), 150) << "the elephant";
    EXPECT_EQ(shot.Count(130, 370, 170, 400, [](Shot::Colour c) { return c.r == 180 && c.g == 180; }), 0)
        << "no cage once it is open";
    EXPECT_GT(caged.Count(134, 368, 166, 400, [](Shot::Colour c) { return c.r > 150 && c.r == c.g && c.g == c.b; }),
              100)
        << "the cage over the elephant while it is held";

    // Antimatter at (300, 200): the blue nucleus and its shadow below.
    EXPECT_GT(shot.Count(294, 196, 304, 204, [](Shot::Colour c) { return c.b > 200 && c.r < 60; }), 10);
    EXPECT_GT(shot.Count(295, 205, 306, 212, [](Shot::Colour c) { return c.r < 80; }), 10) << "antimatter shadow";

    // The wall along y = 400 from x = 620 to 876: bright glass on the line, shadow 6 px lower.
    EXPECT_GT(shot.Count(630, 398, 870, 403, [](Shot::Colour c) { return c.b > 170 && c.b > c.r + 20; }), 400)
        << "mirrors";
    EXPECT_GT(shot.Count(640, 404, 870, 412, [](Shot::Colour c) { return c.r < 75 && c.r == c.b; }), 600)
        << "mirror shadows";
    EXPECT_TRUE(Background(shot.At(750, 440))) << "nothing below the shadow";

    // The HUD in the top-left corner.
    EXPECT_GT(shot.Count(10, 10, 200, 45, White), 80) << "Zeit and Gold";
}

}  // namespace
