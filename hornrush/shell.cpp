/*
 * Starts the game, runs the main menu and ends the program in order. hornGameMain resets the
 * shared state, checks for OpenAL, reads the quiet option, switches the collector to manual and
 * opens an 800 x 600 window. It then hands over to runMenu, which never returns. runMenu first
 * calls initGame, then loops one frame at a time, turning left clicks through menuAction into
 * rounds or the achievements screen. Every round ends in finishRound, and an orderly exit goes
 * through shutdownGame, which saves progress.
 */
#include "hornrush/shell.h"

#include <cstdio>
#include <cstdlib>

#include "hornrush/achievements.h"
#include "hornrush/audio.h"
#include "hornrush/clocktime.h"
#include "hornrush/frame.h"
#include "hornrush/progress.h"
#include "hornrush/round.h"
#include "hornrush/state.h"
#include "platform/clock.h"
#include "platform/draw.h"
#include "platform/font.h"
#include "platform/graphics.h"
#include "platform/image.h"
#include "platform/input.h"
#include "platform/openal.h"
#include "platform/stream.h"
#include "platform/system.h"
#include "platform/timer.h"

namespace {

constexpr const char* kDefaultInstallerAddress = "http://connect.creativelabs.com/openal/Downloads/oalinst.zip";

// Every image is drawn from the first frame on, so a missing one ends the start at once.
platform::Image loadImageOrStop(const std::string& file) {
    platform::Image image = platform::LoadImage(file);
    if (!image) {
        std::fprintf(stderr, "hornrush: cannot load the image \"%s\": %s\n", file.c_str(),
                     platform::LoadError().c_str());
        platform::Exit(1);
    }
    return image;
}

void loadImages() {
    hornImage = loadImageOrStop("horn.png");
    clockImage = loadImageOrStop("clock.png");
    lightImage = loadImageOrStop("light.png");
    shoesImage = loadImageOrStop("shoes.png");
    windImage = loadImageOrStop("wind.png");
    backgroundImage = loadImageOrStop("bg.png");
    // Only the horn and player images get handles: the horn's sits in its middle and the player's
    // at (5, 0).
    platform::MidHandleImage(hornImage);
    playerImage = loadImageOrStop("player.png");
    platform::SetImageHandle(playerImage, 5, 0);
}

void drawMenu() {
    platform::DrawText("Spielen:", 0, 0);
    platform::DrawText("einfach", 200, 0);
    platform::DrawText("mittel", 400, 0);
    platform::DrawText("schwer", 600, 0);
    platform::DrawText("Errungenschaften", 0, 20);
    if (!openAlInstalled) platform::DrawText("OpenAL download", 0, 50);
}

void actOnClick(int x, int y) {
    switch (menuAction(x, y, !openAlInstalled)) {
        // Items are placed before each round, and finishRound resets the round after it.
        case MenuAction::Play1: spawnItems(); finishRound(playRound(1)); break;
        case MenuAction::Play2: spawnItems(); finishRound(playRound(2)); break;
        case MenuAction::Play3: spawnItems(); finishRound(playRound(3)); break;
        case MenuAction::Achievements:
            // A 0 from the achievements screen means the window was closed, so the program ends.
            if (showAchievements() == 0) shutdownGame();
            break;
        case MenuAction::OpenAlDownload: platform::OpenURL(openAlInstallerAddress()); break;
        case MenuAction::None: break;
    }
}

}  // namespace

void finishRound(int result) {
    if (result == -1) shutdownGame();
    if (result == 1) {
        c::g(22);
        // Example: a win 15000 ms after the start unlocks 22 and then 23.
        if (msBetween(platform::Millisecs(), roundStartTime) < 20000) c::g(23);
    }
    resetRound();
}

bool isQuietOption(const std::string& argument) {
    // Example: "-q" counts because it is part of "--quiet", and "--quieter" does not.
    return std::string("--quiet").find(argument) != std::string::npos;
}

void scanQuietOption(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        platform::DebugLog("arg: " + argument);
        if (isQuietOption(argument)) {
            platform::DebugLog("quiet");
            soundEnabled = 0;
            return;
        }
    }
}

MenuAction menuAction(int x, int y, bool openAlMissing) {
    // The top row splits at x 350 and 550 from x 151 on; a top-row click at x 150 or less falls
    // through to the achievements row, since y is also under 39.
    if (y < 19 && x > 150) {
        if (x < 350) return MenuAction::Play1;
        return x < 550 ? MenuAction::Play2 : MenuAction::Play3;
    }
    if (y < 39) return MenuAction::Achievements;
    if (openAlMissing && 49 < y && y < 70) return MenuAction::OpenAlDownload;
    return MenuAction::None;
}

std::string openAlInstallerAddress() {
    const char* address = std::getenv("HORNRUSH_OPENAL_URL");
    // An empty value counts as unset.
    return address && *address ? address : kDefaultInstallerAddress;
}

void hornGameMain() {
    restoreStartValues();
    openAlInstalled = platform::OpenALBinding().installed ? 1 : 0;
    scanQuietOption(platform::AppArgs());
    // Collection is manual, so each loop calls GCCollect once per frame.
    platform::GCSetMode(platform::GCMode::Manual);
    platform::SetGraphicsDriver(platform::GraphicsDriver::OpenGL, 2);
    // Nothing can be shown without the window; Graphics has said why on standard error.
    if (!platform::Graphics(800, 600, 0, 60, 0)) platform::Exit(1);
    platform::SeedRnd(platform::Millisecs());
    runMenu();
}

void initGame() {
    openAudio();
    loadHornSound();
    createAchievements();
    // loadProgress writes the locked flags into the achievement objects, so those must exist
    // first; the display-lost hook is set only after that load.
    loadProgress();
    platform::SetDisplayLostHook(saveProgress);  // a lost display ends the run as cleanly as it can
    loadImages();
    frameTimer = std::make_unique<platform::TTimer>(60.0f);
    // Gives the first round its start values, such as the cone width of 20 and its radius.
    resetRound();
}

void runMenu() {
    initGame();
    platform::SetColor(255, 255, 255);
    for (;;) {
        showFrame(drawMenu);
        if (platform::MouseHit(platform::MOUSE_LEFT)) {
            actOnClick(platform::MouseX(), platform::MouseY());
            // A round or the achievements screen may leave another colour set, so white is
            // restored.
            platform::SetColor(255, 255, 255);
        }
        platform::GCCollect();
        if (platform::KeyHit(platform::KEY_ESCAPE) || platform::AppTerminate()) shutdownGame();
    }
}

int showGameOver() {
    c::g(18);
    platform::SetColor(255, 255, 255);
    for (;;) {
        showFrame([] { platform::DrawText("Game Over", 0, 0); });
        if (platform::AppTerminate()) return 0;
        platform::GCCollect();
        if (platform::KeyHit(platform::KEY_ESCAPE)) return 1;
    }
}

void shutdownGame() {
    closeAudio();
    saveProgress();
    platform::GCCollect();
    platform::Exit(0);
}
