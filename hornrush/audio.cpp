#include "hornrush/audio.h"

#include <cstdio>
#include <utility>

#include "hornrush/state.h"
#include "platform/audio_sample.h"
#include "platform/degrees.h"
#include "platform/openal.h"
#include "platform/stream.h"
#include "platform/system.h"

namespace {

bool live = false;  // a device and a current context are open

const platform::OpenAL& al() { return platform::OpenALBinding(); }

// Sound off for the rest of the run, as when no OpenAL runtime was found; the player is told once.
void soundOff(const char* why) {
    soundEnabled = 0;
    platform::DebugLog("NOTICE: FOR OPTIMAL GAMEPLAY, IT IS RECOMMENTED TO USE OpenAL!");
    std::fprintf(stderr, "hornrush: %s, playing without sound\n", why);
}

const char* alErrorText(int code) {
    switch (code) {
        case platform::AL_INVALID_NAME: return "invalid name";
        case platform::AL_INVALID_ENUM: return "invalid enum";
        case platform::AL_INVALID_VALUE: return "invalid value";
        case platform::AL_INVALID_OPERATION: return "invalid command";
        case platform::AL_OUT_OF_MEMORY: return "out of memory";
        default: return "unknown error";
    }
}

const char* alcErrorText(int code) {
    switch (code) {
        case platform::ALC_INVALID_DEVICE: return "invalid device";
        case platform::ALC_INVALID_CONTEXT: return "invalid context";
        case platform::ALC_INVALID_ENUM: return "invalid enum";
        case platform::ALC_INVALID_VALUE: return "invalid value";
        default: return "unknown error";  // out of memory included
    }
}

// How each sample format reaches OpenAL; big-endian data is converted first.
struct SampleLayout {
    int format;
    int convertTo;  // 0 = as it is
    int alFormat;
    int bytesPerFrame;
    const char* name;
};

constexpr SampleLayout kLayouts[] = {
    {platform::SF_MONO8, 0, platform::AL_FORMAT_MONO8, 1, "MONO8"},
    {platform::SF_MONO16LE, 0, platform::AL_FORMAT_MONO16, 2, "MONO16LE"},
    {platform::SF_MONO16BE, platform::SF_MONO16LE, platform::AL_FORMAT_MONO16, 2, "MONO16BE"},
    {platform::SF_STEREO8, 0, platform::AL_FORMAT_STEREO8, 2, "STEREO8"},
    {platform::SF_STEREO16LE, 0, platform::AL_FORMAT_STEREO16, 4, "STEREO16LE"},
    {platform::SF_STEREO16BE, platform::SF_STEREO16LE, platform::AL_FORMAT_STEREO16, 4, "STEREO16BE"},
};

const SampleLayout* findLayout(int format) {
    for (const auto& layout : kLayouts) {
        if (layout.format == format) return &layout;
    }
    return nullptr;
}

}  // namespace

bool audioLive() { return live; }

void openAudio() {
    if (!soundEnabled) return;
    if (!openAlInstalled) {
        soundOff("no OpenAL runtime found (libopenal1)");
        return;
    }
    // No sound card or a busy device: play silently rather than fail on the next query.
    alDevice = al().alcOpenDevice(nullptr);
    if (!alDevice) {
        soundOff("no sound device found");
        return;
    }
    alContext = al().alcCreateContext(alDevice, nullptr);
    if (!alContext) {
        al().alcCloseDevice(alDevice);
        alDevice = nullptr;
        soundOff("the sound device would not start");
        return;
    }
    live = true;
    al().alcMakeContextCurrent(alContext);
    checkAlErrors();
    al().alListener3f(platform::AL_POSITION, 0.0f, 0.0f, 0.0f);
    checkAlErrors();
    al().alGenBuffers(1, &hornBuffer);
    checkAlErrors();
}

void loadHornSound() {
    if (!soundEnabled) return;
    platform::AudioSample sample = platform::LoadAudioSample("horn.wav");
    if (!sample) {
        // A missing data file stops the start as a missing image does.
        std::fprintf(stderr, "hornrush: cannot load the sound \"horn.wav\": %s\n", platform::LoadError().c_str());
        platform::Exit(1);
    }
    bufferHornSample(std::move(sample));
}

void bufferHornSample(platform::AudioSample sample) {
    hornSample = std::move(sample);
    const SampleLayout* layout = findLayout(hornSample->format);
    if (!layout) platform::RuntimeError("Unknown sample format");
    if (layout->convertTo != 0) hornSample = hornSample->Convert(layout->convertTo);
    hornFormat = layout->alFormat;
    platform::DebugLog(layout->name);
    al().alBufferData(hornBuffer, hornFormat, hornSample->samples.data(),
                      hornSample->length * layout->bytesPerFrame, hornSample->hertz);
}

void closeAudio() {
    if (!soundEnabled) return;
    // Query while the context is still current: once it is gone OpenAL Soft reports an
    // error to every query, which would fail every clean exit.
    checkAlErrors();
    al().alcMakeContextCurrent(nullptr);
    al().alcDestroyContext(alContext);
    al().alcCloseDevice(alDevice);
    live = false;
}

void checkAlErrors() {
    if (!soundEnabled) return;
    int code = al().alGetError();
    if (code != 0) platform::RuntimeError(alErrorText(code));
    code = al().alcGetError(alDevice);
    if (code != 0) platform::RuntimeError(alcErrorText(code));
}

void setListenerPosition(float x, float y) {
    if (soundEnabled) al().alListener3f(platform::AL_POSITION, kAlUnitsPerPixel * x, 0.0f, kAlUnitsPerPixel * y);
}

void setListenerVelocity(float vx, float vy) {
    if (soundEnabled) al().alListener3f(platform::AL_VELOCITY, kAlUnitsPerPixel * vx, 0.0f, kAlUnitsPerPixel * vy);
}

void setListenerOrientation(float degrees) {
    if (!soundEnabled) return;
    const float orientation[6] = {
        static_cast<float>(platform::Sin(degrees)), 0.0f, static_cast<float>(platform::Cos(degrees)),
        0.0f, 1.0f, 0.0f,
    };
    al().alListenerfv(platform::AL_ORIENTATION, orientation);
}
