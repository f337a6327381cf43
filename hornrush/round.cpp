/*
 * Runs a round: playRound sets the difficulty, then repeats roundFrame, drawing with drawRound and
 * updating with updateRound until a result other than kRoundGoesOn comes back. Drawing lays the
 * light down first and multiplies the background, items and water onto it, so only lit parts show.
 * The update moves and turns the player, grows or drives back the water, ends expired effects and
 * checks the exit keys, all through the shared state of state.h.
 */
#include "hornrush/round.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "hornrush/achievements.h"
#include "hornrush/audio.h"
#include "hornrush/clocktime.h"
#include "hornrush/frame.h"
#include "hornrush/horn.h"
#include "hornrush/items.h"
#include "hornrush/light.h"
#include "hornrush/shell.h"
#include "hornrush/state.h"
#include "hornrush/water.h"
#include "platform/clock.h"
#include "platform/degrees.h"
#include "platform/draw.h"
#include "platform/font.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/system.h"

void drawRound() {
    platform::SetBlend(platform::Blend::Alpha);
    // Difficulty 1 lays a faint light over the whole window, so the multiplied background shows
    // dimly everywhere.
    if (difficulty == 1) {
        platform::SetAlpha(0.3f);
        drawEasyBackdrop();
        platform::SetAlpha(1.0f);
    }
    platform::SetColor(255, 255, 255);
    // The step is 0.6 degrees, so at the start width of 20 the cone has 36 vertices.
    const std::vector<float> cone = makeLightCone(playerX, playerY, playerAngle, lightAngle, lightRadius, 0.6f);
    drawLightCone(cone, 0.8f);
    platform::SetAlpha(0.6f);
    platform::DrawOval(playerX - 20, playerY - 20, 40, 40);
    platform::SetAlpha(1.0f);

    // Multiplied onto the light: the background shows only where light was drawn. Without the
    // backdrop that is only round the cone and the glow, and the black elsewhere stays black.
    if (difficulty != 1) {
        const FieldRect lit = litArea(cone, playerX, playerY, 20);
        platform::SetViewport(lit.x, lit.y, lit.width, lit.height);
    }
    platform::SetBlend(platform::Blend::Shade);
    platform::TileImage(backgroundImage, 0, 0);
    for (auto it = itemList.begin(); it != itemList.end(); ++it) {
        std::shared_ptr<ga> item = *it;  // stays alive while it removes itself
        if (isInWater(item->b, item->a)) {
            // An item the water covers removes itself instead of being drawn, so it can no longer
            // be collected.
            item->ca();
        } else {
            item->h(0, 0);
        }
    }
    platform::SetColor(0, 0, 255);
    platform::SetBlend(platform::Blend::Shade);
    drawWater();
    platform::SetViewport(0, 0, 800, 600);
    platform::SetBlend(platform::Blend::Alpha);

    platform::SetRotation(180 - playerAngle);
    platform::SetAlpha(1.0f);
    platform::SetColor(255, 255, 255);
    platform::DrawImage(playerImage, playerX, playerY);
    platform::SetRotation(0);

    if (victoryCountdown > 0) {
        // The text is drawn at full alpha while 50 or more frames remain, then fades; a countdown
        // of 25 draws at alpha 0.5, and once the countdown reaches 0 the text stops.
        platform::SetAlpha(victoryCountdown >= 50 ? 1.0f : victoryCountdown / 50.0f);
        platform::DrawText("Sieg. Druecke [Esc] zum Beenden", 0, 0);
        platform::SetAlpha(1.0f);
        --victoryCountdown;
    }
    drawAchievementPopups();
}

namespace {

void movePlayer() {
    const double stepX = platform::Sin(playerAngle) * playerSpeed * timeScale;
    const double stepY = platform::Cos(playerAngle) * playerSpeed * timeScale;
    playerX = static_cast<float>(playerX + stepX);
    playerY = static_cast<float>(playerY + stepY);
    // Leaving the field unlocks achievement 21 before the position is clamped back onto it.
    if (playerX < 0 || playerX > 800 || playerY < 0 || playerY > 600) c::g(21);
    playerX = std::clamp(playerX, 0.0f, 800.0f);
    playerY = std::clamp(playerY, 0.0f, 600.0f);
    setListenerPosition(playerX, playerY);
    setListenerVelocity(static_cast<float>(stepX), static_cast<float>(stepY));
    for (auto it = itemList.begin(); it != itemList.end(); ++it) {
        std::shared_ptr<ga> item = *it;
        // A pick-up within 10 pixels on both axes, a 20 by 20 square, is collected; the copied
        // pointer keeps it alive if collecting removes it.
        if (std::fabs(item->b - playerX) < 10 && std::fabs(item->a - playerY) < 10) item->kb();
    }
    // Marks the listener as moving, so the first frame without Up sets its velocity to zero once.
    listenerStill = 0;
}

void growWater() {
    if (windActive) {
        // Wind drives the water back by 0.001 to 0.01 of its full size per frame, times the time
        // scale and the difficulty rate. Without wind the water grows by up to 0.0003, so at rate
        // 1 it takes about 6700 frames on average to reach the corners.
        addWater(static_cast<float>(platform::Rnd(-0.01, -0.001) * timeScale * waterRate));
        return;
    }
    addWater(static_cast<float>(platform::Rnd(0, 0.0003) * timeScale * waterRate));
    // This test runs only in frames without wind, so water that the wind drove to 0 or below is
    // caught once the wind has ended; the negated test also catches NaN.
    if (!(waterLevel > 0)) {
        platform::DebugLog("water reset");
        c::g(16);
        windActive = 0;
        windUntil = 0;
    }
}

bool deadlinePassed(int until) { return until != 0 && msBetween(platform::Millisecs(), until) > 0; }

void endEffects() {
    if (deadlinePassed(clockUntil)) {
        platform::DebugLog("time reset");
        timeScale = 1.0f;
        clockUntil = 0;
        u::yc(2.0f);
    }
    if (deadlinePassed(lightUntil)) {
        platform::DebugLog("light reset");
        lightFactor = 1.0f;
        lightUntil = 0;
        updateLightRadius();
    }
    if (deadlinePassed(windUntil)) {
        windActive = 0;
        windUntil = 0;
    }
}

// Input and update of one frame: a result of playRound, or kRoundGoesOn.
int updateRound() {
    if (platform::KeyDown(platform::KEY_UP)) {
        movePlayer();
    } else if (listenerStill == 0) {
        setListenerVelocity(0, 0);
        listenerStill = 1;
    }
    // Water on the player ends the round: Escape on the game-over screen gives 0, and closing the
    // window gives -1.
    if (isInWater(playerX, playerY)) return showGameOver() == 1 ? 0 : -1;

    const int left = platform::KeyDown(platform::KEY_LEFT) ? 1 : 0;
    const int right = platform::KeyDown(platform::KEY_RIGHT) ? 1 : 0;
    // Holding both keys or neither gives no turn; one key turns 3 x playerSpeed degrees per frame,
    // 3.6 at the start speed, scaled by time.
    playerAngle = static_cast<float>(playerAngle + (left - right) * playerSpeed * 3.0 * timeScale);

    if (platform::KeyDown(platform::KEY_PAGEDOWN)) {
        // Each frame the key is held widens the cone by a degree, up to 80; the radius is
        // recomputed so the lit area stays the same, about 78 pixels at 80.
        lightAngle = std::min(lightAngle + 1, 80.0f);
        updateLightRadius();
    } else if (platform::KeyDown(platform::KEY_PAGEUP)) {
        lightAngle = std::max(lightAngle - 1, 1.0f);
        updateLightRadius();
    }
    setListenerOrientation(playerAngle);
    growWater();
    endEffects();

    if (platform::MouseDown(platform::MOUSE_RIGHT)) c::g(20);
    // Escape counts as a win only once all three horns are collected; otherwise it just leaves the
    // round.
    if (platform::KeyHit(platform::KEY_ESCAPE)) return hornsCollected == 3 ? 1 : 0;
    if (platform::KeyHit(platform::KEY_SPACE) && showAchievements() == 0) return -1;
    if (platform::AppTerminate()) return -1;
    platform::GCCollect();
    return kRoundGoesOn;
}

}  // namespace

void beginRound(int d) {
    difficulty = d;
    // d must be 1 to 3; it indexes the rates 0.5, 1 and 2.
    waterRate = difficultyWaterRates[d - 1];
    roundStartTime = platform::Millisecs();
}

int playRound(int d) {
    beginRound(d);
    for (;;) {
        const int result = roundFrame();
        if (result != kRoundGoesOn) return result;
    }
}

int roundFrame() {
    showFrame(drawRound);
    return updateRound();
}

void resetRound() {
    itemList.Clear();
    playerX = playerY = playerAngle = waterLevel = 0;
    addWater(0);
    playerSpeed = 1.2f;
    timeScale = 1.0f;
    lightFactor = 1.0f;
    windActive = 0;
    hornsCollected = 0;
    clockUntil = lightUntil = windUntil = 0;
    victoryCountdown = -1;
    lightAngle = 20.0f;
    // The width is set before the radius, because the radius needs a width above 0.
    updateLightRadius();
    u::yc(2.0f);
    listenerStill = 1;
    setListenerPosition(0, 0);
    setListenerVelocity(0, 0);
    setListenerOrientation(0);
    lastHornTime = prevHornTime = 0;
    popupList.Clear();
    platform::GCCollect();
}

void spawnItems() {
    for (int i = 0; i < 5; ++i) spawnPickup();
    for (int i = 0; i < 3; ++i) spawnHorn();
    u::yc(2.0f);
    platform::GCCollect();
}

void randomItemPosition(float& x, float& y) {
    // Keeps clear of the player's start corner and of the far corner, where the water begins.
    x = static_cast<float>(platform::Rnd(0, 790));
    // Points left of x 20 start at y 20, and points right of x 750 end at y 570.
    if (x < 20) {
        y = static_cast<float>(platform::Rnd(20, 590));
    } else if (x > 750) {
        y = static_cast<float>(platform::Rnd(0, 570));
    } else {
        y = static_cast<float>(platform::Rnd(0, 590));
    }
}

void spawnPickup() {
    float x = 0;
    float y = 0;
    randomItemPosition(x, y);
    std::shared_ptr<ga> pickup;
    switch (platform::Rand(1, 4)) {
        case 1: pickup = std::make_shared<cg>(); break;
        case 2: pickup = std::make_shared<dg>(); break;
        case 3: pickup = std::make_shared<eg>(); break;
        default: pickup = std::make_shared<fg>(); break;
    }
    pickup->b = x;
    pickup->a = y;
    itemList.AddLast(pickup);
}

void spawnHorn() {
    float x = 0;
    float y = 0;
    randomItemPosition(x, y);
    u::f(x, y, 0, 0);
}
