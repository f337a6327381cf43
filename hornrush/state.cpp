/*
 * Defines the shared game state and restoreStartValues, which gives every variable its
 * program-start value. The constant at the end runs it during static initialisation, and
 * hornGameMain runs it again, so a second start in the same process begins from the same values.
 */
#include "hornrush/state.h"

// The start values are set in one place, restoreStartValues, before anything runs.
int soundEnabled;
int openAlInstalled;
platform::ALCdevice* alDevice;
platform::ALCcontext* alContext;
unsigned hornBuffer;
platform::AudioSample hornSample;
int hornFormat;

platform::Image hornImage;
platform::Image clockImage;
platform::Image lightImage;
platform::Image shoesImage;
platform::Image windImage;
platform::Image backgroundImage;
platform::Image playerImage;
std::unique_ptr<platform::TTimer> frameTimer;

platform::TList<std::shared_ptr<ga>> itemList;
platform::TList<std::shared_ptr<c>> popupList;
std::array<std::shared_ptr<c>, 24> achievements;
std::shared_ptr<na> achievementRow1;
std::shared_ptr<na> achievementRow2;
std::shared_ptr<na> achievementRow3;
std::shared_ptr<na> achievementRow4;

int difficulty;
float difficultyWaterRates[3];
float waterRate;
int roundStartTime;
float playerX;
float playerY;
float playerAngle;
float playerSpeed;
float timeScale;
float lightFactor;
float lightAngle;
float lightRadius;
float waterLevel;
float waterOutline[5][2];
int windActive;
int clockUntil;
int lightUntil;
int windUntil;
int hornsCollected;
int lastHornTime;
int prevHornTime;
int victoryCountdown;
int listenerStill;

void restoreStartValues() {
    itemList.Clear();
    popupList.Clear();
    // The achievement slots stay empty until createAchievements fills them.
    achievements = {};
    achievementRow1 = achievementRow2 = achievementRow3 = achievementRow4 = nullptr;

    soundEnabled = 1;
    openAlInstalled = 0;
    alDevice = nullptr;
    alContext = nullptr;
    hornBuffer = 0;
    hornSample = nullptr;
    hornFormat = 0;

    hornImage = clockImage = lightImage = shoesImage = windImage = nullptr;
    backgroundImage = playerImage = nullptr;
    frameTimer = nullptr;

    difficulty = -1;
    // These rates are indexed by difficulty - 1 in beginRound.
    difficultyWaterRates[0] = 0.5f;
    difficultyWaterRates[1] = 1.0f;
    difficultyWaterRates[2] = 2.0f;
    waterRate = 0;
    roundStartTime = 0;
    playerX = playerY = playerAngle = 0;
    playerSpeed = 1.2f;
    timeScale = 1.0f;
    lightFactor = 1.0f;
    // Width and radius stay 0 until resetRound sets the width to 20 and computes the radius.
    lightAngle = 0;
    lightRadius = 0;
    waterLevel = 0;
    for (auto& point : waterOutline) point[0] = point[1] = 0;
    windActive = 0;
    clockUntil = lightUntil = windUntil = 0;
    hornsCollected = 0;
    lastHornTime = prevHornTime = 0;
    victoryCountdown = -1;
    listenerStill = 1;
}

namespace {
// Within one translation unit, definitions initialise in order, so every object above exists
// before this call clears it.
[[maybe_unused]] const bool kStartValuesSet = (restoreStartValues(), true);
}  // namespace
