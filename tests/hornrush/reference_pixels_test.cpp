// A round frame with the shipped pictures on each difficulty, compared pixel for pixel with
// pictures kept beside this file: the cone and the glow round the player, the background and
// the items multiplied onto them, the water and its band, and on "einfach" the faint backdrop.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "harness.h"
#include "hornrush/horn.h"
#include "hornrush/items.h"
#include "hornrush/light.h"
#include "hornrush/round.h"
#include "hornrush/state.h"
#include "hornrush/water.h"
#include "platform/atlas.h"
#include "platform/font.h"
#include "platform/graphics.h"
#include "platform/image.h"
#include "tests/reference_png.h"
#include "tests/texture_size.h"

namespace {

namespace fs = std::filesystem;

// The player heads down-right with the light pick-up's long cone into the water; one item
// lies in the cone, one in the water's band and one in the dark beside the cone.
void SetScene() {
    playerX = 470;
    playerY = 330;
    playerAngle = 45;
    lightFactor = 3;
    updateLightRadius();
    addWater(0.3f);
    const struct {
        std::shared_ptr<ga> item;
        float x, y;
    } items[] = {
        {std::make_shared<cg>(), 520, 390},
        {std::make_shared<dg>(), 600, 455},
        {std::make_shared<eg>(), 430, 500},
    };
    for (const auto& placed : items) {
        placed.item->b = placed.x;
        placed.item->a = placed.y;
        itemList.AddLast(placed.item);
    }
}

void CopyShippedImages(const fs::path& to) {
    for (const std::string& file : harness::kImageFiles) {
        fs::copy_file(fs::path(TEST_SOURCE_DIR) / "../../hornrush/data" / file, to / file);
    }
}

TEST(ReferencePixels, RoundFrameOnEachDifficulty) {
    struct Case {
        int difficulty;
        const char* name;
        reference::Rect rect;
        int tolerance;  // levels per channel; see ExpectPixels
    } cases[] = {
        // The lit area with dark around it, and the backdrop's colours there.
        {1, "round_einfach", {400, 280, 320, 260}, 0},
        // Mostly black, so the whole window costs little to keep.
        {2, "round_mittel", {0, 0, 800, 600}, 0},
        {3, "round_schwer", {0, 0, 800, 600}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        harness::GameFolder folder(false);
        CopyShippedImages(folder.path);
        auto outcome = harness::drive({}, [&] {
            harness::startGame();
            SetScene();
            difficulty = c.difficulty;
            waterRate = difficultyWaterRates[c.difficulty - 1];
            platform::Cls();
            drawRound();
            reference::ExpectPixels(c.name, c.rect, c.tolerance);
        });
        EXPECT_FALSE(outcome.exitStatus.has_value()) << outcome.standardError;
    }
}

// The round's pictures and the built-in font share one page no larger than they need: a page of
// the largest size would hold 16 MiB, mostly empty, from start-up on.
TEST(ReferencePixels, RoundDrawsFromOnePageASixteenthOfTheLargest) {
    harness::GameFolder folder(false);
    CopyShippedImages(folder.path);
    auto outcome = harness::drive({}, [&] {
        harness::startGame();
        SetScene();
        difficulty = 1;
        platform::Cls();
        drawRound();
        platform::DrawText("Sieg", 0, 0);
        const auto [width, height] = TextureSize(backgroundImage->placement->slots[0].texture);
        EXPECT_EQ(playerImage->placement->slots[0].texture, backgroundImage->placement->slots[0].texture);
        EXPECT_EQ(width, 1024);
        EXPECT_EQ(height, 256);
    });
    EXPECT_FALSE(outcome.exitStatus.has_value()) << outcome.standardError;
}

}  // namespace
