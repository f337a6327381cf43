// OpenAL bound at run time by name; the games never link it.
#pragma once
#include <string>

namespace platform {

// OpenAL's own C types, declared here so that no game needs the OpenAL headers.
using ALCdevice = struct ALCdevice_struct;
using ALCcontext = struct ALCcontext_struct;

struct OpenAL {
    bool installed = false;  // the library and all 17 entry points were found
    ALCdevice* (*alcOpenDevice)(const char*) = nullptr;
    ALCcontext* (*alcCreateContext)(ALCdevice*, const int*) = nullptr;
    char (*alcMakeContextCurrent)(ALCcontext*) = nullptr;
    void (*alcDestroyContext)(ALCcontext*) = nullptr;
    char (*alcCloseDevice)(ALCdevice*) = nullptr;
    int (*alcGetError)(ALCdevice*) = nullptr;
    int (*alGetError)() = nullptr;
    void (*alListener3f)(int, float, float, float) = nullptr;
    void (*alListenerfv)(int, const float*) = nullptr;
    void (*alGenBuffers)(int, unsigned*) = nullptr;
    void (*alBufferData)(unsigned, int, const void*, int, int) = nullptr;
    void (*alGenSources)(int, unsigned*) = nullptr;
    void (*alDeleteSources)(int, const unsigned*) = nullptr;
    void (*alSourcei)(unsigned, int, int) = nullptr;
    void (*alSourcef)(unsigned, int, float) = nullptr;
    void (*alSource3f)(unsigned, int, float, float, float) = nullptr;
    void (*alSourcePlay)(unsigned) = nullptr;
};

// The library named by the environment variable OPENAL_LIBRARY, or else the system's
// OpenAL Soft ("libopenal.so.1"); loaded on the first call and kept for the run. Unless
// ALSOFT_LOGLEVEL is set, OpenAL Soft's and ALSA's messages are kept off standard error.
const OpenAL& OpenALBinding();
// A binding of the named library on its own; not installed when it or an entry point is missing.
OpenAL BindOpenAL(const std::string& library_name);

// OpenAL's constants that the horn game uses.
enum : int {
    AL_NO_ERROR = 0,
    AL_INVALID_NAME = 0xA001,
    AL_INVALID_ENUM = 0xA002,
    AL_INVALID_VALUE = 0xA003,
    AL_INVALID_OPERATION = 0xA004,
    AL_OUT_OF_MEMORY = 0xA005,
    ALC_INVALID_DEVICE = 0xA001,
    ALC_INVALID_CONTEXT = 0xA002,
    ALC_INVALID_ENUM = 0xA003,
    ALC_INVALID_VALUE = 0xA004,
    ALC_OUT_OF_MEMORY = 0xA005,
    AL_PITCH = 0x1003,
    AL_POSITION = 0x1004,
    AL_VELOCITY = 0x1006,
    AL_LOOPING = 0x1007,
    AL_BUFFER = 0x1009,
    AL_ORIENTATION = 0x100F,
    AL_CONE_OUTER_GAIN = 0x1022,
    AL_FORMAT_MONO8 = 0x1100,
    AL_FORMAT_MONO16 = 0x1101,
    AL_FORMAT_STEREO8 = 0x1102,
    AL_FORMAT_STEREO16 = 0x1103,
};

}  // namespace platform
