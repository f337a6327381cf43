// The game's module-level state: one table of plain variables that every module reads.
// Start values live in state.cpp; resetRound (round.h) gives the values a round begins with.
#pragma once
#include <array>
#include <memory>

#include "platform/audio_sample.h"
#include "platform/image.h"
#include "platform/list.h"
#include "platform/openal.h"
#include "platform/timer.h"

class ga;  // item base (items.h)
class c;   // achievement (achievements.h)
class na;  // achievement row (achievements.h)

// Sound.
extern int soundEnabled;     // flag; 0 after the quiet option or when OpenAL is missing
extern int openAlInstalled;  // flag
extern platform::ALCdevice* alDevice;
extern platform::ALCcontext* alContext;
extern unsigned hornBuffer;
extern platform::AudioSample hornSample;
extern int hornFormat;

// Images and the frame timer, loaded and made once by initGame.
extern platform::Image hornImage;
extern platform::Image clockImage;
extern platform::Image lightImage;
extern platform::Image shoesImage;
extern platform::Image windImage;
extern platform::Image backgroundImage;
extern platform::Image playerImage;
extern std::unique_ptr<platform::TTimer> frameTimer;

// Lists: itemList owns the items on the field, in the order they were made.
extern platform::TList<std::shared_ptr<ga>> itemList;
extern platform::TList<std::shared_ptr<c>> popupList;
extern std::array<std::shared_ptr<c>, 24> achievements;
extern std::shared_ptr<na> achievementRow1;
extern std::shared_ptr<na> achievementRow2;
extern std::shared_ptr<na> achievementRow3;
extern std::shared_ptr<na> achievementRow4;

// The round.
extern int difficulty;  // 1 "einfach", 2 "mittel", 3 "schwer"; -1 before the first round
extern float difficultyWaterRates[3];
extern float waterRate;
extern int roundStartTime;
extern float playerX;
extern float playerY;
extern float playerAngle;  // degrees; 0 faces down, 90 faces right; never wrapped
extern float playerSpeed;  // pixels per frame
extern float timeScale;
extern float lightFactor;
extern float lightAngle;   // cone width in degrees, 1 to 80
extern float lightRadius;  // cone length in pixels
extern float waterLevel;   // 0 none, 1 reaches the opposite corners; negative under the wind
extern float waterOutline[5][2];  // offsets from (800, 600), x leftward, y upward
extern int windActive;
extern int clockUntil;  // effect deadlines in ms; 0 = none
extern int lightUntil;
extern int windUntil;
extern int hornsCollected;
extern int lastHornTime;
extern int prevHornTime;
extern int victoryCountdown;  // frames the victory text still shows; -1 = none
extern int listenerStill;

// Puts every variable back to its program-start value (the game may start more than once
// in one process, as the tests do).
void restoreStartValues();
