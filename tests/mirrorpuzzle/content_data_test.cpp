// The shipped data of the puzzle game: fun facts, pictures, the object kinds and the maps'
// layout, loaded through the real game.
#include <cmath>

#include "content_paths.h"
#include "harness.h"
#include "mirrorpuzzle/resources.h"
#include "platform/drive.h"

namespace {

class Content : public ::testing::Test {
protected:
    void SetUp() override {
        game.Init();
        game.InitStates();
    }
    harness::TestGame game{{content::data_fixture}};
};

TEST_F(Content, FactsAreGermanLatin1AndFitBesideTheMenu) {
    std::string bytes = harness::ReadBytes(content::DataDir() / "data/facts.txt");
    EXPECT_EQ(bytes.find('\xC3'), std::string::npos) << "UTF-8 umlauts: the file must be ISO 8859-1";
    EXPECT_NE(bytes.find_first_of("\xE4\xF6\xFC\xDF"), std::string::npos) << "German text has umlauts";

    const auto& facts = Game->Ressources->FactList;
    EXPECT_GE(facts.Count(), 40);
    platform::SetImageFont(Game->Ressources->NormalFont);
    for (const std::string& fact : facts) {
        EXPECT_FALSE(fact.empty()) << "an empty line shows an empty fact";
        // The menu draws the fact at x = 700 on one line.
        EXPECT_LE(platform::TextWidth(fact), 1024 - 700) << fact;
    }
}

TEST_F(Content, PicturesHaveTheirSizesAndAlpha) {
    const TProgRessources& r = *Game->Ressources;
    struct Case {
        const char* name;
        const platform::Image& image;
        int min_w, max_w, min_h, max_h;
    } cases[] = {
        {"elephant", r.gfx_elephant, 32, 40, 20, 40}, {"rabbit", r.gfx_rabbit, 24, 40, 24, 40},
        {"mirror", r.gfx_mirror, 32, 32, 2, 6},       {"shadow", r.gfx_shadow, 8, 24, 8, 24},
        {"medal", r.gfx_medal, 16, 20, 16, 22},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.image, nullptr) << c.name;
        EXPECT_GE(c.image->width, c.min_w) << c.name;
        EXPECT_LE(c.image->width, c.max_w) << c.name;
        EXPECT_GE(c.image->height, c.min_h) << c.name;
        EXPECT_LE(c.image->height, c.max_h) << c.name;
        EXPECT_FLOAT_EQ(c.image->handle_x, c.image->width * 0.5f) << c.name;
    }
    // Figures, medal and shadow are cut out: their corners are transparent.
    for (const platform::Image& image : {r.gfx_elephant, r.gfx_rabbit, r.gfx_medal, r.gfx_shadow}) {
        const auto& px = image->frames[0];
        for (size_t corner : {size_t(0), size_t(image->width - 1), px.size() - 1}) {
            EXPECT_EQ(px[corner] >> 24, 0u) << "corner of a " << image->width << " px wide picture";
        }
    }
    // The shadow is black and soft: its middle is the most opaque and not fully so.
    const auto& shadow = r.gfx_shadow->frames[0];
    uint32_t middle = shadow[(r.gfx_shadow->height / 2) * r.gfx_shadow->width + r.gfx_shadow->width / 2];
    EXPECT_EQ(middle & 0xFFFFFFu, 0u);
    for (uint32_t p : shadow) EXPECT_LE(p >> 24, middle >> 24);
    EXPECT_LT(middle >> 24, 255u);
    // The mirror is opaque along its whole 32 px, so the drawn mirror is the one that kills.
    for (int x = 0; x < 32; ++x) EXPECT_EQ(r.gfx_mirror->frames[0][x + 32] >> 24, 255u) << "x " << x;
}

// Each kind placed alone by a tiny map, then the clock moved on by t ms in one jump before a
// single frame: a kind that moved by frames instead of by the clock would lag behind.
struct KindCase {
    const char* what;
    const char* add;  // the AddObject call
    int t;            // ms after the load
    int segment;
    float x, y, rotation;
    int visible;
};

const KindCase kind_cases[] = {
    {"wall lies along its angle", "AddObject('wall', 1, 4, 100, 200, 3, 90)", 16, 2, 100, 280, 90, 1},
    {"rotor after a quarter turn", "AddObject('rotor', 1, 7, 500, 400, 3, 1, 90, 0, 0)", 1000, 0, 500, 368, 90, 1},
    {"rotor after an eighth", "AddObject('rotor', 1, 7, 500, 400, 3, 1, 90, 0, 0)", 500, 0, 477, 377, 45, 1},
    {"rotor cross, second bar", "AddObject('rotor', 1, 7, 500, 400, 1, 2, 90, 0, 0)", 500, 1, 500, 400, 135, 1},
    {"slider at the far end", "AddObject('slider', 1, 9, 100, 300, 500, 300, 1, 0, 2000, 0, 0)", 1000, 0, 500, 300,
     0, 1},
    {"slider half way", "AddObject('slider', 1, 9, 100, 300, 500, 300, 1, 0, 2000, 0, 0)", 500, 0, 300, 300, 0, 1},
    {"slider with a delay", "AddObject('slider', 1, 9, 100, 300, 500, 300, 1, 0, 2000, 500, 0)", 500, 0, 500, 300,
     0, 1},
    {"pendulum at its widest", "AddObject('pendulum', 1, 7, 400, 100, 2, 30, 2000, 0, 0)", 500, 1, 376, 142, 120,
     1},
    {"gate still shut", "AddObject('gate', 1, 9, 300, 300, 2, 90, -90, 1000, 1000, 0, 0)", 500, 0, 300, 316, 90, 1},
    {"gate half open", "AddObject('gate', 1, 9, 300, 300, 2, 90, -90, 1000, 1000, 0, 0)", 1200, 0, 311, 311, 45, 1},
    {"gate open", "AddObject('gate', 1, 9, 300, 300, 2, 90, -90, 1000, 1000, 0, 0)", 1400, 0, 316, 300, 0, 1},
    {"blinker shown", "AddObject('blinker', 1, 8, 100, 100, 2, 0, 700, 300, 0, 0)", 500, 0, 116, 100, 0, 1},
    {"blinker hidden", "AddObject('blinker', 1, 8, 100, 100, 2, 0, 700, 300, 0, 0)", 800, 0, 116, 100, 0, 0},
    {"blinker back", "AddObject('blinker', 1, 8, 100, 100, 2, 0, 700, 300, 0, 0)", 1100, 0, 116, 100, 0, 1},
    {"follower creeps toward the player", "AddObject('follower', 1, 4, 100, 100, 50, 0)", 1000, 0, 150, 100, 90, 1},
};

TEST_F(Content, KindsMoveByTheClock) {
    for (const KindCase& c : kind_cases) {
        SCOPED_TRACE(c.what);
        game.folder.Write("maps/kind.lua",
                          std::string("function kind_init() SetPlayerPosition(900, 100) ") + c.add + " end");
        game.Frame();
        game.PlayMap("kind");
        if (c.t > 16) platform::drive::AdvanceClock(c.t - 16);
        game.Frame();
        game.Record();
        ASSERT_EQ(StateIngame->Map->ObjectList.Count(), 1);
        const TObject& object = *StateIngame->Map->ObjectList.ValueAtIndex(0);
        EXPECT_EQ(object.Visible, c.visible);
        ASSERT_GT(object.SegmentList.Count(), c.segment);
        const TSegment& s = *object.SegmentList.ValueAtIndex(c.segment);
        EXPECT_NEAR(s.MP->X, c.x, 0.01);
        EXPECT_NEAR(s.MP->Y, c.y, 0.01);
        EXPECT_NEAR(std::fmod(s.Rotation + 360, 360), c.rotation, 0.01);
    }
}

TEST_F(Content, SignShowsItsHint) {
    game.folder.Write("maps/kind.lua", "function kind_init() AddObject('sign', 1, 3, 500, 600, 1) end");
    game.Frame();
    game.PlayMap("kind");
    const TObject& sign = *StateIngame->Map->ObjectList.ValueAtIndex(0);
    ASSERT_EQ(sign.SpriteList.Count(), 1);
    const TSprite& sprite = *sign.SpriteList.ValueAtIndex(0);
    ASSERT_NE(sprite.Img, nullptr);
    platform::SetImageFont(Game->Ressources->NormalFont);
    EXPECT_EQ(sprite.Img->width, platform::TextWidth("Sammle alle Antimaterie ein!"));
    EXPECT_EQ(sprite.Position->X, 500);
}

// Every shipped map builds without a script fault (every object got its mirrors or sprites,
// every sprite its picture) and keeps the HUD corner and the window's edges clear.
TEST_F(Content, ShippedMapsBuildInsideThePlaySpace) {
    for (const content::ShippedMap& map : content::ShippedMaps()) {
        SCOPED_TRACE(map.name);
        game.Frame();
        game.PlayMap(map.name, map.index);
        const TGameMap& m = *StateIngame->Map;
        EXPECT_GT(m.AntimatterList.Count(), 0);
        EXPECT_GT(m.ObjectList.Count(), 0);
        const platform::TVector& start = StateIngame->Player->Position;
        EXPECT_TRUE(start.X > 30 && start.X < 994 && start.Y > 80 && start.Y < 740) << start.X << ", " << start.Y;
        for (const auto& a : m.AntimatterList) {
            EXPECT_TRUE(a->Position.X > 30 && a->Position.X < 994 && a->Position.Y > 80 && a->Position.Y < 740)
                << "antimatter at " << a->Position.X << ", " << a->Position.Y;
        }
        for (const auto& object : m.ObjectList) {
            EXPECT_GT(object->SegmentList.Count() + object->SpriteList.Count(), 0) << object->Name;
            for (const auto& sprite : object->SpriteList) {
                EXPECT_NE(sprite->Img, nullptr) << object->Name;
                if (sprite->Img) {
                    EXPECT_GT(sprite->Img->width, 0) << object->Name;
                }
            }
            for (const auto& s : object->SegmentList) {
                for (const platform::TVector& p : {s->P1, s->P2}) {
                    EXPECT_FALSE(p.X < 210 && p.Y < 75) << object->Name << " under the HUD";
                }
            }
        }
    }
}

}  // namespace
