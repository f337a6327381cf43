#include "hornrush/state.h"

int soundEnabled = 1;
int openAlInstalled = 0;
platform::ALCdevice* alDevice = nullptr;
platform::ALCcontext* alContext = nullptr;
unsigned hornBuffer = 0;
platform::AudioSample hornSample;
int hornFormat = 0;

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

int difficulty = -1;
float difficultyWaterRates[3] = {0.5f, 1.0f, 2.0f};
float waterRate = 0;
int roundStartTime = 0;
float playerX = 0;
float playerY = 0;
float playerAngle = 0;
float playerSpeed = 1.2f;
float timeScale = 1.0f;
float lightFactor = 1.0f;
float lightAngle = 0;
float lightRadius = 0;
float waterLevel = 0;
float waterOutline[5][2] = {};
int windActive = 0;
int clockUntil = 0;
int lightUntil = 0;
int windUntil = 0;
int hornsCollected = 0;
int lastHornTime = 0;
int prevHornTime = 0;
int victoryCountdown = -1;
int listenerStill = 1;

void restoreStartValues() {
    itemList.Clear();
    popupList.Clear();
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
    difficultyWaterRates[0] = 0.5f;
    difficultyWaterRates[1] = 1.0f;
    difficultyWaterRates[2] = 2.0f;
    waterRate = 0;
    roundStartTime = 0;
    playerX = playerY = playerAngle = 0;
    playerSpeed = 1.2f;
    timeScale = 1.0f;
    lightFactor = 1.0f;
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
