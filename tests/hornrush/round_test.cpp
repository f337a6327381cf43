/*
 * Drives playRound and its helpers frame by frame under scripted key, mouse and close events, then
 * checks the globals the round leaves behind and the draw calls it recorded. The Round fixture's
 * play starts the game, lets the test build its scene, clears the record and runs one round, so
 * the record holds only that round's frames, which playerDraws and harness::frameOf then read.
 * Effect deadlines are placed on exact frames through the fixed clock of kStartMs plus kFrameMs
 * per frame. The RoundSetup tests call spawnItems and resetRound directly and replay the random
 * generator from a seed to predict every draw.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <typeinfo>
#include <vector>

#include "harness.h"
#include "hornrush/achievements.h"
#include "hornrush/horn.h"
#include "hornrush/items.h"
#include "hornrush/light.h"
#include "hornrush/round.h"
#include "hornrush/state.h"
#include "hornrush/water.h"
#include "platform/clock.h"
#include "platform/input.h"

namespace {

using harness::DrawCall;
using harness::Event;
using harness::hold;
using harness::press;
using harness::operator+;
using platform::Blend;

constexpr int kStartMs = 100000;  // the drive's clock at the first frame
// Frame n runs at kStartMs + n * kFrameMs, so a deadline of kStartMs + 3 * kFrameMs (100048)
// equals frame 3's clock, and 20 frames after a start cover 320 ms.
constexpr int kFrameMs = 16;

// Every play replaces outcome, so playerDraws and any frame taken from the record describe only
// the most recent play in a test.
class Round : public ::testing::Test {
protected:
    // Runs playRound(d) under the script after the game's set-up; prepare sets the scene.
    int play(int d, std::vector<Event> script, const std::function<void()>& prepare = [] {},
             int startMs = kStartMs) {
        // Stays -99 only if the drive ends before playRound returns; the two EXPECTs below then
        // report the timeout or the exit.
        int result = -99;
        outcome = harness::drive(std::move(script), [&] {
            harness::startGame();
            prepare();
            // With the set-up's calls gone, frame 0 of the record is the round's first frame,
            // which FrameDrawingOrder and GameOverIsWhiteTextAtTheTopLeft index directly.
            platform::drive::TakeRecord();  // keep only the round's calls
            result = playRound(d);
        }, 20000, startMs);
        EXPECT_FALSE(outcome.timedOut);
        EXPECT_FALSE(outcome.exitStatus.has_value());
        return result;
    }

    // The pointers point into outcome.record, so they are only valid until the next call of play
    // replaces outcome.
    std::vector<const DrawCall*> playerDraws() const {
        std::vector<const DrawCall*> draws;
        for (const DrawCall& call : outcome.record) {
            if (call.kind == DrawCall::Image && call.image == playerImage.get()) draws.push_back(&call);
        }
        return draws;
    }

    // A null entry counts as locked.
    static bool unlocked(int index) { return achievements[index] && achievements[index]->qb == 0; }

    // One folder per test, shared by every play that test makes.
    harness::GameFolder folder;
    harness::Outcome outcome;
};

// hold(1, 11) gives ten steps of 1.2 pixels. Frame 10 is drawn at y 12, the draw showing the state
// before that frame's update. Moving straight down along x 0 never leaves the field, so 21 stays
// locked.
TEST_F(Round, StartsAtTheTopLeftFacingDownAndWalksDownTheEdge) {
    const int result = play(2, hold(1, 11, platform::KEY_UP) + press(11, platform::KEY_ESCAPE));
    EXPECT_EQ(result, 0);
    auto draws = playerDraws();
    ASSERT_EQ(draws.size(), 11u);  // frames 0 to 10, each drawn before its update
    for (size_t frame = 0; frame < draws.size(); ++frame) {
        EXPECT_FLOAT_EQ(draws[frame]->x, 0) << "frame " << frame;
        EXPECT_NEAR(draws[frame]->y, 1.2 * frame, 1e-4) << "frame " << frame;
        EXPECT_FLOAT_EQ(draws[frame]->rotation, 180) << "frame " << frame;
    }
    EXPECT_FALSE(unlocked(21));
}

TEST_F(Round, TurningAndHeadings) {
    // Each frame a turn key is held adds or removes 3.6 degrees, left positive: 25 frames give 90
    // and 75 give 270. Ten steps of 1.2 then move 12 pixels along (sin, cos) of the angle, so 90
    // ends at x 412 and 180 at y 288.
    struct Case {
        int left, right, both;  // frames each key is held first
        float angle, x, y;      // after 10 steps from (400, 300)
    } cases[] = {
        {0, 0, 0, 0, 400, 312},   {25, 0, 0, 90, 412, 300},  {50, 0, 0, 180, 400, 288},
        {75, 0, 0, 270, 388, 300}, {0, 25, 0, -90, 388, 300}, {0, 0, 20, 0, 400, 312},
    };
    for (const Case& c : cases) {
        std::vector<Event> script;
        int frame = 1;
        // The comma advances frame, so each key starts when the one before it ends and the walk
        // comes after every turn.
        if (c.left) script = script + hold(frame, frame + c.left, platform::KEY_LEFT), frame += c.left;
        if (c.right) script = script + hold(frame, frame + c.right, platform::KEY_RIGHT), frame += c.right;
        // With both keys held together the turns cancel, and the angle stays at 0.
        if (c.both) {
            script = script + hold(frame, frame + c.both, platform::KEY_LEFT) +
                     hold(frame, frame + c.both, platform::KEY_RIGHT);
            frame += c.both;
        }
        script = script + hold(frame, frame + 10, platform::KEY_UP) + press(frame + 10, platform::KEY_ESCAPE);
        play(2, script, [] {
            playerX = 400;
            playerY = 300;
        });
        EXPECT_NEAR(playerAngle, c.angle, 1e-3) << "left " << c.left << " right " << c.right;
        EXPECT_NEAR(playerX, c.x, 1e-3) << "left " << c.left << " right " << c.right;
        EXPECT_NEAR(playerY, c.y, 1e-3) << "left " << c.left << " right " << c.right;
        // The player is drawn at 180 minus the angle, so angle 0, which moves down the screen,
        // draws at 180.
        EXPECT_NEAR(playerDraws().back()->rotation, 180 - c.angle, 1e-3);
    }
}

TEST_F(Round, StepsBeyondTheFieldAreClampedAndUnlock21) {
    // From x 798 at speed 2 facing 90, one step lands exactly on 800 and leaves 21 locked. Two
    // steps would reach 802, which is clamped to 800 and unlocks 21, so only a clamped step
    // counts.
    struct Case {
        int steps;
        float x;
        bool unlocks;
    } cases[] = {
        {0, 798, false},  // standing at the edge
        {1, 800, false},  // ends exactly on the edge
        {2, 800, true},   // beyond it, clamped
    };
    for (const Case& c : cases) {
        std::vector<Event> script = press(1 + c.steps, platform::KEY_ESCAPE);
        // With 0 steps only the Escape is scripted, and it arrives in frame 1.
        if (c.steps) script = script + hold(1, 1 + c.steps, platform::KEY_UP);
        play(2, script, [] {
            playerX = 798;
            playerY = 300;
            playerAngle = 90;
            playerSpeed = 2;
        });
        EXPECT_FLOAT_EQ(playerX, c.x) << c.steps << " steps";
        EXPECT_EQ(unlocked(21), c.unlocks) << c.steps << " steps";
    }
    // Up at the top edge while facing up: clamped to 0.
    play(2, hold(1, 4, platform::KEY_UP) + press(4, platform::KEY_ESCAPE), [] { playerAngle = 180; });
    EXPECT_FLOAT_EQ(playerY, 0);
    // Facing 180, the sine of the heading in float is not exactly zero, so x drifts by a tiny
    // amount and is checked with a tolerance.
    EXPECT_NEAR(playerX, 0, 1e-5);
    EXPECT_TRUE(unlocked(21));
}

TEST_F(Round, CollectsEveryItemStrictlyWithinTenPixels) {
    // The strict offset of 10 on either axis misses, yet (9.99, 9.99), about 14.1 pixels away
    // diagonally, is collected, so the reach is tested per axis and not as a distance.
    struct Case {
        float dx, dy;
        bool collected;
    } cases[] = {{10, 0, false}, {0, 10, false}, {-10, 0, false}, {0, -10, false},
                 {9.99f, 9.99f, true}, {-9.99f, -9.99f, true}, {0, 0, true}};
    std::vector<std::shared_ptr<ga>> items;
    play(2, hold(1, 2, platform::KEY_UP) + press(2, platform::KEY_ESCAPE), [&] {
        playerX = 400;
        playerY = 300;  // one step down gives 301.2
        for (const auto& c : cases) {
            auto shoes = std::make_shared<eg>();
            shoes->b = 400 + c.dx;
            shoes->a = 301.2f + c.dy;
            itemList.AddLast(shoes);
            items.push_back(shoes);
        }
    });
    for (size_t i = 0; i < items.size(); ++i) {
        bool inList = false;
        // Compares the shared pointers, so an item counts as present only if this very object is
        // still in itemList.
        for (const auto& item : itemList) inList = inList || item == items[i];
        EXPECT_EQ(!inList, cases[i].collected) << "offset (" << cases[i].dx << ", " << cases[i].dy << ")";
    }
}

TEST_F(Round, ThirdHornWinsWithAFadingVictoryText) {
    // Three horns under the first step; Escape long after the text has faded.
    const int result = play(2, hold(1, 2, platform::KEY_UP) + press(300, platform::KEY_ESCAPE), [] {
        for (float y : {3.0f, 5.0f, 8.0f}) u::f(0, y, 0, 0);
    });
    // A win returns 1, unlike the 0 that Escape gives in the other tests.
    EXPECT_EQ(result, 1);
    EXPECT_EQ(hornsCollected, 3);
    std::vector<float> alphas;
    for (const DrawCall& call : outcome.record) {
        if (call.kind == DrawCall::Text && call.text == "Sieg. Druecke [Esc] zum Beenden") alphas.push_back(call.alpha);
    }
    // The text is drawn in 250 frames before it stops; Escape at frame 300 comes after all of
    // them.
    ASSERT_EQ(alphas.size(), 250u);
    for (size_t i = 0; i < alphas.size(); ++i) {
        // Full alpha up to index 200, then (250 - i) / 50: index 225 gives 0.5 and the last, 249,
        // gives 0.02, so the text stops being drawn before its alpha reaches 0.
        const float expected = i < 201 ? 1.0f : (250 - i) / 50.0f;
        EXPECT_FLOAT_EQ(alphas[i], expected) << "text frame " << i;
    }
}

TEST_F(Round, EscapeBeforeTheThirdHornLosesIt) {
    const int result = play(2, hold(1, 2, platform::KEY_UP) + press(3, platform::KEY_ESCAPE), [] {
        u::f(0, 3, 0, 0);
        u::f(0, 5, 0, 0);
        u::f(300, 300, 0, 0);
    });
    // Two horns are taken but not the third, so there is no win and the Escape ends the round with
    // 0.
    EXPECT_EQ(hornsCollected, 2);
    EXPECT_EQ(result, 0);
}

TEST_F(Round, WaterReachingThePlayerEndsWithTheGameOverScreen) {
    struct Case {
        std::vector<Event> onGameOver;
        int result;
    } cases[] = {
        {press(4, platform::KEY_ESCAPE), 0},
        {harness::closeRequest(4), -1},
    };
    // Water at 0.5 reaches the player at (700, 500) in the first frame. The game-over screen then
    // decides the result: Escape gives 0, a close request gives -1.
    for (const Case& c : cases) {
        const int result = play(2, c.onGameOver, [] {
            playerX = 700;
            playerY = 500;
            addWater(0.5f);
        });
        EXPECT_EQ(result, c.result);
        EXPECT_TRUE(harness::drewText(outcome.record, "Game Over"));
        EXPECT_EQ(playerDraws().size(), 1u);  // the round drew one frame
        EXPECT_TRUE(unlocked(18));
    }
}

TEST_F(Round, GameOverIsWhiteTextAtTheTopLeft) {
    play(2, press(3, platform::KEY_ESCAPE), [] {
        playerX = 700;
        playerY = 500;
        addWater(0.5f);
        difficulty = 2;
        c::g(5);  // its popup, drawn last in the round's frame, leaves its own colour behind
    });
    const DrawCall popup = harness::frameOf(outcome.record, 0).back();  // a copy: the frame is a temporary
    ASSERT_EQ(popup.kind, DrawCall::Text);
    // A popup colour other than white makes the check below meaningful: white "Game Over" text
    // shows the screen sets its colour itself instead of keeping the one the popup left.
    ASSERT_NE(popup.r + popup.g + popup.b, 3 * 255);
    int shown = 0;
    for (const DrawCall& call : outcome.record) {
        if (call.kind != DrawCall::Text || call.text != "Game Over") continue;
        ++shown;
        EXPECT_EQ((std::vector<float>{call.x, call.y}), (std::vector<float>{0, 0}));
        EXPECT_EQ((std::vector<int>{call.r, call.g, call.b}), (std::vector<int>{255, 255, 255}));
        EXPECT_EQ(call.alpha, 1);
        EXPECT_EQ(call.rotation, 0);
    }
    EXPECT_EQ(shown, 2);  // the screen's two frames, the second taking the Escape
}

TEST_F(Round, ItemsInTheWaterAreRemovedWhileTheFieldIsDrawn) {
    std::shared_ptr<ga> dry = std::make_shared<cg>(), wet = std::make_shared<eg>();
    play(2, press(1, platform::KEY_ESCAPE), [&] {
        dry->b = 100;
        dry->a = 100;
        wet->b = 790;
        wet->a = 590;
        // The wet item goes first, so it is removed before the walk reaches dry; clocksDrawn of 1
        // shows the walk still visits the item after the removed one.
        itemList.AddLast(wet);
        itemList.AddLast(dry);
        addWater(0.1f);
    });
    // The wet item is gone both from the list and from the drawing, so removal happens during the
    // same pass that draws.
    ASSERT_EQ(itemList.Count(), 1);
    EXPECT_EQ(itemList.ValueAtIndex(0), dry);
    int shoesDrawn = 0, clocksDrawn = 0;
    for (const DrawCall& call : outcome.record) {
        shoesDrawn += call.kind == DrawCall::Image && call.image == shoesImage.get();
        clocksDrawn += call.kind == DrawCall::Image && call.image == clockImage.get();
    }
    EXPECT_EQ(shoesDrawn, 0);
    EXPECT_EQ(clocksDrawn, 1);
}

// The drawing steps of a frame with their blend modes, colours and alpha.
TEST_F(Round, FrameDrawingOrder) {
    for (int d : {1, 2}) {
        play(d, press(1, platform::KEY_ESCAPE), [] {
            playerX = 300;
            playerY = 200;
            auto light = std::make_shared<dg>();
            light->b = 320;
            light->a = 220;
            itemList.AddLast(light);
            addWater(0.2f);
        });
        struct Step {
            DrawCall::Kind kind;
            Blend blend;
            int r, g, b;
            float alpha;
        };
        // On difficulty 1 a Plot and a Primitive at alpha 0.3 follow the clear; on 2 the light
        // steps come straight after it.
        std::vector<Step> expected = {{DrawCall::Cls, Blend::Alpha, 0, 0, 0, 1}};
        if (d == 1) {
            expected.push_back({DrawCall::Plot, Blend::Alpha, 255, 255, 255, 0.3f});
            expected.push_back({DrawCall::Primitive, Blend::Alpha, 255, 50, 75, 0.3f});
        }
        std::vector<Step> rest = {
            {DrawCall::Poly, Blend::Light, 255, 255, 255, 1},       // the cone's inner ring
            {DrawCall::Primitive, Blend::Light, 255, 255, 255, 1},  // its fading rim
            {DrawCall::Oval, Blend::Light, 255, 255, 255, 0.6f},    // the disc round the player
            {DrawCall::Tile, Blend::Shade, 255, 255, 255, 1},
            {DrawCall::Image, Blend::Shade, 255, 255, 255, 1},      // the item
            {DrawCall::Poly, Blend::Shade, 0, 0, 255, 1},           // the water
            {DrawCall::Primitive, Blend::Shade, 255, 255, 255, 1},  // its band
            {DrawCall::Image, Blend::Alpha, 255, 255, 255, 1},      // the player
        };
        expected.insert(expected.end(), rest.begin(), rest.end());
        std::vector<DrawCall> frame = harness::frameOf(outcome.record, 0);
        // Cls carries the state left by the set-up; compare it by kind only.
        ASSERT_EQ(frame.size(), expected.size()) << "difficulty " << d;
        for (size_t i = 0; i < frame.size(); ++i) {
            EXPECT_EQ(frame[i].kind, expected[i].kind) << "difficulty " << d << " step " << i;
            if (i == 0) continue;
            EXPECT_EQ(frame[i].blend, expected[i].blend) << "difficulty " << d << " step " << i;
            EXPECT_EQ(frame[i].r, expected[i].r) << "difficulty " << d << " step " << i;
            EXPECT_EQ(frame[i].g, expected[i].g) << "difficulty " << d << " step " << i;
            EXPECT_EQ(frame[i].b, expected[i].b) << "difficulty " << d << " step " << i;
            EXPECT_FLOAT_EQ(frame[i].alpha, expected[i].alpha) << "difficulty " << d << " step " << i;
        }
        // The round's eight steps end every frame, so their positions from the end are fixed: the
        // disc is sixth from last, the tile fifth, the item fourth, the water third. The player at
        // (300, 200) with a disc at (280, 180) of 40 by 40 puts the disc's centre on the player
        // with radius 20.
        const DrawCall& disc = frame[frame.size() - 6];
        EXPECT_FLOAT_EQ(disc.x, 280);
        EXPECT_FLOAT_EQ(disc.y, 180);
        EXPECT_FLOAT_EQ(disc.width, 40);
        EXPECT_FLOAT_EQ(disc.height, 40);
        EXPECT_EQ(frame[frame.size() - 5].image, backgroundImage.get());
        EXPECT_EQ(frame[frame.size() - 4].image, lightImage.get());
        EXPECT_EQ(frame.back().image, playerImage.get());
        // Six points of two coordinates each give the 12 values.
        EXPECT_EQ(frame[frame.size() - 3].points.size(), 12u);  // five outline points and the corner
    }
}

TEST_F(Round, ConeWidthKeys) {
    // The width starts at 20 and changes by 1 per frame, within 1 to 80. Seventy frames of
    // PageDown would reach 90 but stop at 80, and thirty of PageUp would reach -10 but stop at 1.
    // With both keys held, the result is 25, which is PageDown's change alone.
    struct Case {
        std::vector<Event> keys;
        int frames;
        float angle;
    } cases[] = {
        {hold(1, 71, platform::KEY_PAGEDOWN), 70, 80},
        {hold(1, 31, platform::KEY_PAGEUP), 30, 1},
        {hold(1, 6, platform::KEY_PAGEUP), 5, 15},
        {hold(1, 6, platform::KEY_PAGEUP) + hold(1, 6, platform::KEY_PAGEDOWN), 5, 25},
    };
    for (const Case& c : cases) {
        play(2, c.keys + press(c.frames + 1, platform::KEY_ESCAPE));
        EXPECT_FLOAT_EQ(lightAngle, c.angle) << "after " << c.frames << " frames";
        const float radius = lightRadius;
        // Recomputing gives the same radius only if the round already recomputed it after each
        // change of width.
        updateLightRadius();
        EXPECT_FLOAT_EQ(radius, lightRadius) << "the radius follows the width";
    }
}

TEST_F(Round, EffectsEndStrictlyAfterTheirDeadline) {
    // Slow time until frame 3's clock: frames 1 to 4 step 0.6 pixels, later ones 1.2.
    const int deadline = kStartMs + 3 * kFrameMs;
    play(2, hold(1, 7, platform::KEY_UP) + press(7, platform::KEY_ESCAPE), [&] {
        timeScale = 0.5f;
        clockUntil = deadline;
        lightFactor = 3;
        lightUntil = deadline;
        updateLightRadius();
    });
    // Six steps: four slowed ones of 0.6 and two of 1.2 give 4.8 pixels. So the frame whose clock
    // equals the deadline still runs slowed, and the effect ends only once the clock is past it.
    EXPECT_NEAR(playerY, 0.6 * 4 + 1.2 * 2, 1e-4);
    EXPECT_EQ(timeScale, 1.0f);
    EXPECT_EQ(clockUntil, 0);
    EXPECT_EQ(lightFactor, 1.0f);
    EXPECT_EQ(lightUntil, 0);
    // 132.449 is the radius for width 20 with light factor 1, the same value resetRound leaves.
    EXPECT_NEAR(lightRadius, 132.449, 0.001);
}

TEST_F(Round, EffectsTakenJustBeforeTheClockWrapsLastTheirFullTime) {
    // Collected 100 ms before the 32-bit clock wraps: every deadline lies beyond the wrap.
    const int beforeWrap = std::numeric_limits<int>::max() - 100;
    const auto collectClockLightAndWind = [] {
        cg().kb();
        dg().kb();
        fg().kb();
    };
    // The round starts 100 ms before the int clock's maximum, and the Escape comes 320 ms later,
    // past the wrap. Every effect is still active there, so deadlines taken before the wrap are
    // not seen as already passed.
    play(2, press(20, platform::KEY_ESCAPE), collectClockLightAndWind, beforeWrap);
    EXPECT_EQ(timeScale, 0.5f) << "320 ms after the clock";
    EXPECT_EQ(lightFactor, 3.0f) << "320 ms after the light";
    EXPECT_EQ(windActive, 1) << "320 ms after the wind";

    // At 4800 ms the clock and wind effects have ended while the light effect lasts on, so each
    // effect keeps its own duration across the wrap.
    play(2, press(300, platform::KEY_ESCAPE), collectClockLightAndWind, beforeWrap);
    EXPECT_EQ(timeScale, 1.0f) << "4800 ms after the clock";
    EXPECT_EQ(clockUntil, 0);
    EXPECT_EQ(lightFactor, 3.0f) << "4800 ms after the light";
    EXPECT_EQ(windActive, 0) << "4800 ms after the wind";
    EXPECT_EQ(windUntil, 0);
}

TEST_F(Round, WindPushesTheWaterBelowEmptyAndItsEndUnlocks16) {
    play(2, press(10, platform::KEY_ESCAPE), [] {
        windActive = 1;
        // The wind ends at frame 5's clock, and the Escape at frame 10 leaves time for it to end
        // and unlock 16.
        windUntil = kStartMs + 5 * kFrameMs;
        addWater(0.001f);
    });
    EXPECT_LT(waterLevel, 0);  // not set back to 0
    EXPECT_EQ(windActive, 0);
    EXPECT_TRUE(unlocked(16));
}

TEST_F(Round, WaterGrowsWithTheDifficulty) {
    // The rate multiplies the same random draws, so equal seeds give levels 1 : 2 : 4.
    float levels[3];
    for (int d : {1, 2, 3}) {
        play(d, press(60, platform::KEY_ESCAPE), [] { platform::SeedRnd(7); });
        levels[d - 1] = waterLevel;
    }
    EXPECT_GT(levels[0], 0);
    // After 60 frames mittel stays below 0.018, so its mean growth per frame is under 0.0003.
    EXPECT_LT(levels[1], 60 * 0.0003f);
    EXPECT_NEAR(levels[1], 2 * levels[0], 1e-6);
    EXPECT_NEAR(levels[2], 4 * levels[0], 1e-6);
}

TEST_F(Round, OtherScreensAndTheCloseRequest) {
    struct Case {
        const char* what;
        std::vector<Event> script;
        int result;
    } cases[] = {
        {"close", harness::closeRequest(2), -1},
        {"space, then Escape on the screen, then Escape", press(1, platform::KEY_SPACE) +
                                                              press(3, platform::KEY_ESCAPE) +
                                                              press(6, platform::KEY_ESCAPE), 0},
        {"space, then close on the screen", press(1, platform::KEY_SPACE) + harness::closeRequest(3), -1},
    };
    for (const Case& c : cases) {
        // Space opens another screen from the round. An Escape there goes back into the round,
        // where the next Escape ends it with 0, while a close request on that screen ends
        // everything with -1.
        EXPECT_EQ(play(2, c.script), c.result) << c.what;
    }
}

// Each screen reads its input after its present, in its own order: the round takes an Escape
// before a close request of the same frame, the game-over screen the close.
TEST_F(Round, EscapeAndACloseInOneFrame) {
    EXPECT_EQ(play(2, press(2, platform::KEY_ESCAPE) + harness::closeRequest(2)), 0) << "round";
    const int result = play(2, press(4, platform::KEY_ESCAPE) + harness::closeRequest(4), [] {
        playerX = 700;
        playerY = 500;
        addWater(0.5f);
    });
    // The round ends with 0, while the game-over screen, reading the close first, gives -1.
    EXPECT_EQ(result, -1) << "game over";
}

// Space in a "mittel" round opens the achievements screen right after a frame that drew only
// inside the lit area: the screen must still reach every pixel of the window.
TEST_F(Round, TheAchievementsScreenAfterARoundFrameFillsTheWholeWindow) {
    std::vector<uint8_t> alone, afterRound;
    auto drawScreen = [] {
        platform::Cls();
        drawAchievementRows();
        return platform::ReadBackBuffer(0, 0, 800, 600);
    };
    outcome = harness::drive({}, [&] {
        harness::startGame();
        platform::SetBlend(Blend::Alpha);
        platform::SetViewport(0, 0, 800, 600);  // whatever an earlier test left
        // The screen drawn once with nothing drawn before it is the reference the later drawing
        // must match byte for byte.
        alone = drawScreen();
        beginRound(2);
        platform::Cls();
        drawRound();
        afterRound = drawScreen();
    });
    ASSERT_FALSE(outcome.exitStatus.has_value()) << outcome.standardError;
    ASSERT_EQ(alone.size(), 800u * 600u * 4u);
    const FieldRect lit = litArea(makeLightCone(0, 0, 0, 20, lightRadius, 0.6f), 0, 0, 20);
    // If the lit area were large, a screen drawn only inside it could still match the reference,
    // so the check demands under 120000 of the 480000 pixels.
    ASSERT_LT(lit.width * lit.height, 800 * 600 / 4) << "the round frame lit too much to show a cut";
    size_t differing = 0;
    for (size_t i = 0; i < alone.size(); ++i) differing += alone[i] != afterRound[i];
    EXPECT_EQ(differing, 0u);
}

TEST_F(Round, RightButtonUnlocks20) {
    play(2, harness::holdButton(1, 2, platform::MOUSE_RIGHT) + press(2, platform::KEY_ESCAPE));
    EXPECT_TRUE(unlocked(20));
}

// Forty spawns check the count, that the last three items are of type u, the bounds and the two
// corners kept free, with a reset between spawns.
TEST(RoundSetup, SpawnItemsPlacesFivePickupsThenThreeHornsOffTheCorners) {
    harness::GameFolder folder;
    auto outcome = harness::drive({}, [] {
        harness::startGame();
        for (int round = 0; round < 40; ++round) {
            spawnItems();
            ASSERT_EQ(itemList.Count(), 8);
            int index = 0;
            for (const auto& item : itemList) {
                const bool horn = dynamic_cast<u*>(item.get()) != nullptr;
                EXPECT_EQ(horn, index >= 5) << "item " << index;
                EXPECT_GE(item->b, 0);
                EXPECT_LT(item->b, 790);
                EXPECT_GE(item->a, 0);
                EXPECT_LT(item->a, 590);
                EXPECT_FALSE(item->b < 20 && item->a < 20) << item->b << ", " << item->a;
                EXPECT_FALSE(item->b > 750 && item->a >= 570) << item->b << ", " << item->a;
                ++index;
            }
            // The reset empties the list, so each pass's count of 8 comes from a single spawn.
            resetRound();
            ASSERT_TRUE(itemList.IsEmpty());
        }
    });
    EXPECT_FALSE(outcome.exitStatus.has_value());
}

// Replays the generator from the same seed: per item x, then y from the range that x picks,
// then for a pick-up its kind.
TEST(RoundSetup, SpawnItemsDrawsXThenYThenTheKind) {
    const std::type_info* kinds[] = {&typeid(cg), &typeid(dg), &typeid(eg), &typeid(fg)};
    struct Placed {
        float x, y;
        const std::type_info* kind;
        bool operator==(const Placed&) const = default;
    };
    harness::GameFolder folder;
    int leftEdge = 0, rightEdge = 0;
    auto outcome = harness::drive({}, [&] {
        harness::startGame();
        for (int seed = 1; seed <= 150; ++seed) {
            platform::SeedRnd(seed);
            std::vector<Placed> expected;
            for (int i = 0; i < 8; ++i) {
                // The replay must draw in the same order and ranges as spawnItems: x, then y with
                // 20 as the lower bound near the left edge and 570 as the upper bound near the
                // right, then a kind for the first five only.
                const float x = static_cast<float>(platform::Rnd(0, 790));
                const float y = static_cast<float>(platform::Rnd(x < 20 ? 20 : 0, x > 750 ? 570 : 590));
                expected.push_back({x, y, i < 5 ? kinds[platform::Rand(1, 4) - 1] : &typeid(u)});
                // These counters prove that some seed took each edge rule; otherwise the y ranges
                // would go untested.
                leftEdge += x < 20;
                rightEdge += x > 750;
            }
            // Reseeding hands spawnItems the same sequence the replay used.
            platform::SeedRnd(seed);
            spawnItems();
            std::vector<Placed> placed;
            for (const auto& item : itemList) {
                const ga& drawn = *item;
                // Through a reference, typeid gives the item's dynamic type, which is what the
                // expected kinds hold.
                placed.push_back({drawn.b, drawn.a, &typeid(drawn)});
            }
            ASSERT_TRUE(placed == expected) << "seed " << seed;
            resetRound();
        }
    });
    EXPECT_FALSE(outcome.exitStatus.has_value());
    EXPECT_GT(leftEdge, 0) << "no item came near the left edge: the rule for it went untried";
    EXPECT_GT(rightEdge, 0);
}

TEST(RoundSetup, ResetRestoresTheRoundValues) {
    harness::GameFolder folder;
    harness::drive({}, [] {
        harness::startGame();
        spawnItems();
        // Every round value is set away from its start, so each check below can only pass if
        // resetRound restored it.
        playerX = playerY = 50;
        playerAngle = 33;
        playerSpeed = 3;
        timeScale = 0.25f;
        lightFactor = 9;
        lightAngle = 70;
        windActive = 1;
        clockUntil = lightUntil = windUntil = 5;
        hornsCollected = 2;
        lastHornTime = prevHornTime = 7;
        victoryCountdown = 30;
        listenerStill = 0;
        difficulty = 3;
        addWater(0.4f);
        c::g(5);
        resetRound();
    });
    EXPECT_TRUE(itemList.IsEmpty());
    EXPECT_TRUE(popupList.IsEmpty());
    EXPECT_EQ(playerX, 0);
    EXPECT_EQ(playerY, 0);
    EXPECT_EQ(playerAngle, 0);
    EXPECT_FLOAT_EQ(playerSpeed, 1.2f);
    EXPECT_EQ(timeScale, 1);
    EXPECT_EQ(lightFactor, 1);
    EXPECT_EQ(lightAngle, 20);
    EXPECT_NEAR(lightRadius, 132.449, 0.001);
    EXPECT_EQ(waterLevel, 0);
    for (const auto& point : waterOutline) EXPECT_TRUE(point[0] == 0 && point[1] == 0);
    EXPECT_EQ(windActive, 0);
    EXPECT_EQ(clockUntil + lightUntil + windUntil, 0);
    EXPECT_EQ(hornsCollected, 0);
    EXPECT_EQ(lastHornTime + prevHornTime, 0);
    EXPECT_EQ(victoryCountdown, -1);
    EXPECT_EQ(listenerStill, 1);
    // Difficulty is the one value set above that resetRound keeps.
    EXPECT_EQ(difficulty, 3);  // kept between rounds
}

}  // namespace
