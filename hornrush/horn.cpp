/*
 * Gives each horn an OpenAL source when sound is on and keeps that source's position, velocity and
 * pitch in step with the horn, scaled by kAlUnitsPerPixel. Horns live in itemList from New on, and
 * f places, moves and starts one. Each frame, h draws a horn and watches the player's distance for
 * the near-miss and Doppler achievements. kb is the pickup that counts horns and unlocks the
 * collection achievements, and ca frees the source and leaves itemList, as the destructor does.
 */
#include "hornrush/horn.h"

#include "hornrush/achievements.h"
#include "hornrush/audio.h"
#include "hornrush/clocktime.h"
#include "hornrush/state.h"
#include "platform/clock.h"
#include "platform/image.h"
#include "platform/openal.h"
#include "platform/system.h"

u::~u() {
    ca();
    platform::DebugLog("Delete Horn");
}

std::shared_ptr<u> u::New() {
    auto horn = std::make_shared<u>();
    itemList.AddLast(horn);
    if (soundEnabled) {
        const auto& al = platform::OpenALBinding();
        al.alGenSources(1, &horn->aa);
        al.alSourcei(horn->aa, platform::AL_BUFFER, static_cast<int>(hornBuffer));
        al.alSourcei(horn->aa, platform::AL_LOOPING, 1);
    }
    return horn;
}

std::shared_ptr<u> u::f(float x, float y, float vx, float vy) {
    auto horn = New();
    horn->oi(x, y);
    horn->si(vx, vy);
    horn->xc();
    return horn;
}

int u::yc(float pitch) {
    for (const auto& item : itemList) {
        if (auto* horn = dynamic_cast<u*>(item.get())) horn->ri(pitch);
    }
    return 0;
}

int u::sk() {
    itemList.Clear();
    return 0;
}

int u::tk(float x, float y) {
    for (const auto& item : itemList) {
        if (auto* horn = dynamic_cast<u*>(item.get())) horn->h(x, y);
    }
    return 0;
}

int u::h(float x, float y) {
    platform::DrawImage(hornImage, b + x, a + y, 0);
    double dx = static_cast<double>(b) - playerX;
    double dy = static_cast<double>(a) - playerY;
    // 400 is 20 squared, so within 20 pixels the horn sets sf; at 20 or more after that,
    // achievement 5 unlocks.
    if (dx * dx + dy * dy >= 400.0) {
        if (sf) c::g(5);  // came near once, away again: a near miss
    } else {
        sf = 1;
        if (playerSpeed > 1.201) c::g(14);
    }
    return 0;
}

int u::kb() {
    hornsCollected = hornsCollected + 1;
    c::g(0);
    if (!(timeScale >= 1.0f)) c::g(8);
    int now = platform::Millisecs();
    // A time of 0 counts as unset. For horns at 1000, 4000 and 9000 ms: at 4000 the gap to 1000 is
    // under 6000, so 3 unlocks and prevHornTime becomes 1000; at 9000, 1000 is under 10000 ms
    // back, so 4 and 3 unlock.
    if (prevHornTime != 0 && msBetween(now, prevHornTime) < 10000) {
        c::g(4);
        c::g(3);
    } else if (lastHornTime != 0) {
        if (msBetween(now, lastHornTime) < 6000) c::g(3);
        prevHornTime = lastHornTime;
    }
    lastHornTime = now;
    if (hornsCollected > 1) {
        c::g(1);
        if (hornsCollected > 2) c::g(2);
    }
    ca();  // this horn may be gone from here on
    // Three horns start a 250-frame victory countdown.
    if (hornsCollected >= 3) victoryCountdown = 250;
    return 0;
}

int u::ca() {
    if (aa != 0) {
        // After closeAudio the context is gone; a horn destroyed at process end calls nothing.
        if (audioLive()) platform::OpenALBinding().alDeleteSources(1, &aa);
        aa = 0;
    }
    return ga::ca();
}

int u::oi(float x, float y) {
    b = x;
    a = y;
    if (soundEnabled) {
        platform::OpenALBinding().alSource3f(aa, platform::AL_POSITION, kAlUnitsPerPixel * x, 0.0f,
                                             kAlUnitsPerPixel * y);
    }
    return 0;
}

int u::si(float vx, float vy) {
    s = vx;
    w = vy;
    if (soundEnabled) {
        platform::OpenALBinding().alSource3f(aa, platform::AL_VELOCITY, kAlUnitsPerPixel * vx, 0.0f,
                                             kAlUnitsPerPixel * vy);
    }
    return 0;
}

int u::ri(float pitch) {
    if (soundEnabled) platform::OpenALBinding().alSourcef(aa, platform::AL_PITCH, pitch);
    return 0;
}

int u::xc() {
    if (soundEnabled) platform::OpenALBinding().alSourcePlay(aa);
    return 0;
}
