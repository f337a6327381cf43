// Positions and rotations that scripts may give anything: NaN and numbers beyond the Int range
// reach the drawing and the player's tests clamped, NaN as 0.
#include <climits>
#include <cmath>
#include <limits>

#include "harness.h"
#include "mirrorpuzzle/antimatter.h"
#include "mirrorpuzzle/object.h"
#include "platform/font.h"
#include "platform/graphics.h"
#include "platform/image.h"

namespace {

using harness::DrawCall;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kTop = static_cast<float>(INT_MAX);  // 2^31: the Float nearest to INT_MAX
constexpr float kBottom = static_cast<float>(INT_MIN);

struct Spot {
    float x, y;
    bool operator==(const Spot&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Spot& s) { return out << "(" << s.x << ", " << s.y << ")"; }

std::vector<Spot> Spots(const std::vector<DrawCall>& calls) {
    std::vector<Spot> spots;
    for (const DrawCall& call : calls) spots.push_back({call.x, call.y});
    return spots;
}

TEST(FarValues, ElectronsOfAnAtomFarOutOrAtNaN) {
    harness::TestGame game;
    game.Init();
    struct Case {
        float x, y;
        Spot electron;  // both electrons land there at frame 0
    } cases[] = {
        {kNaN, kNaN, {0, 0}},
        {kInf, -kInf, {kTop, kBottom}},
        {kTop, kBottom, {kTop, kBottom}},  // AddAntimatter at the ends of the Int range
        {kNaN, 1e30f, {0, kTop}},
    };
    for (const Case& c : cases) {
        TAntimatter atom;
        atom.Position.Init(c.x, c.y);
        game.Record();
        atom.Render();
        const std::vector<Spot> spots = Spots(game.Record());
        ASSERT_EQ(spots.size(), 6u);
        for (size_t i = 2; i < 6; ++i) EXPECT_EQ(spots[i], c.electron) << "atom at " << Spot{c.x, c.y} << ", call " << i;
    }
}

TEST(FarValues, MirrorShadowFarOutOrAtNaN) {
    harness::TestGame game;
    game.Init();
    struct Case {
        float x, y, rotation;
        bool at_origin;  // all 32 stamps at (0, 0); else at the top end of the range
    } cases[] = {
        {kNaN, kNaN, 0, true},
        {100, 200, kNaN, true},
        {100, 200, kInf, true},
        {kTop, kTop, 0, false},
    };
    for (const Case& c : cases) {
        TSegment segment;
        auto middle = std::make_shared<platform::TVector>();
        middle->Init(c.x, c.y);
        segment.Init(1, middle, c.rotation);
        game.Record();
        segment.RenderShadow();
        const std::vector<Spot> spots = Spots(game.Record());
        ASSERT_EQ(spots.size(), 32u);
        for (int i = 0; i < 32; ++i) {
            const Spot want = c.at_origin ? Spot{0, 0} : Spot{kTop, kTop};
            EXPECT_EQ(spots[i], want) << "segment at " << Spot{c.x, c.y} << " turned " << c.rotation << ", stamp " << i;
        }
    }
}

TEST(FarValues, TextSpriteWiderThanOpenGLCanDrawHasNoImage) {
    harness::TestGame game;
    game.Init();
    game.InitStates();
    const int most = platform::MaxTextureSize();
    ASSERT_GT(most, 0);
    const int w = platform::TextWidth("x");
    const int fits = most / w;  // the longest run of x that OpenGL can still hold as one image
    game.folder.Write("maps/Signs.lua", "function Signs_init() AddObject('ticker', 1, 0) "
                                        "AddTextSprite(1, 1, string.rep('x', " + std::to_string(fits) + "), 0, 0, 0) "
                                        "AddTextSprite(1, 2, string.rep('x', " + std::to_string(fits + 1) + "), 0, 0, 0) "
                                        "AddTextSprite(1, 3, string.rep('x', 2^22), 0, 0, 0) end");
    game.PlayMap("Signs");
    const auto& sprites = StateIngame->Map->ObjectList.ValueAtIndex(0)->SpriteList;
    ASSERT_EQ(sprites.Count(), 3);
    ASSERT_NE(sprites.ValueAtIndex(0)->Img, nullptr);
    EXPECT_EQ(sprites.ValueAtIndex(0)->Img->width, fits * w);
    EXPECT_EQ(sprites.ValueAtIndex(1)->Img, nullptr);
    EXPECT_EQ(sprites.ValueAtIndex(2)->Img, nullptr);
}

class FarPlayer : public ::testing::Test {
protected:
    FarPlayer() {
        game.folder.Remove("maps");
        game.Init();
        game.InitStates();
    }
    TPlayer& Play(const std::string& start) {
        game.folder.Write("maps/Far.lua", "function Far_init() SetPlayerPosition(" + start +
                                              ") AddAntimatter(500, 500) AddObject('ticker', 1, 0) end");
        game.PlayMap("Far");
        return *StateIngame->Player;
    }
    harness::TestGame game;
};

TEST_F(FarPlayer, ShadowAtTheEndsOfTheIntRange) {
    TPlayer& player = Play("2^40, -2^40");  // clamped to INT_MAX and INT_MIN
    game.Record();
    player.RenderShadow();
    const std::vector<Spot> spots = Spots(game.Record());
    ASSERT_EQ(spots.size(), 360u);
    // Every stamp is within 9 pixels of the range's ends, which a Float there cannot tell apart.
    for (const Spot& s : spots) EXPECT_EQ(s, (Spot{kTop, kBottom}));
}

TEST_F(FarPlayer, MovesFromAStartAtTheBottomOfTheIntRange) {
    TPlayer& player = Play("-2^31 - 1, -2^31 - 1");
    player.Caged = 0;
    TProgInput& in = *Game->Inputs;
    in.MouseXPos = 100;
    in.MouseYPos = 100;
    player.Update();
    // The way from the start runs right and down: Int differences that do not overflow say so.
    EXPECT_FLOAT_EQ(player.Rotation, 45);
    EXPECT_EQ(player.Scale, 1);
    EXPECT_EQ(StateIngame->Map->AntimatterList.Count(), 1);
    EXPECT_EQ(player.Position.X, 100);
}

}  // namespace
