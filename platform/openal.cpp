#include "platform/openal.h"

#include <dlfcn.h>

#include <cstdlib>

namespace platform {

namespace {
template <class F>
bool Resolve(void* library, const char* name, F& entry) {
    entry = reinterpret_cast<F>(dlsym(library, name));
    return entry != nullptr;
}
}  // namespace

OpenAL BindOpenAL(const std::string& library_name) {
    OpenAL al;
    // The library stays loaded for the rest of the run: the entry points point into it.
    if (library_name.empty()) return al;  // dlopen would hand back the program itself
    void* lib = dlopen(library_name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) return al;
    bool all = true;
    all &= Resolve(lib, "alcOpenDevice", al.alcOpenDevice);
    all &= Resolve(lib, "alcCreateContext", al.alcCreateContext);
    all &= Resolve(lib, "alcMakeContextCurrent", al.alcMakeContextCurrent);
    all &= Resolve(lib, "alcDestroyContext", al.alcDestroyContext);
    all &= Resolve(lib, "alcCloseDevice", al.alcCloseDevice);
    all &= Resolve(lib, "alcGetError", al.alcGetError);
    all &= Resolve(lib, "alGetError", al.alGetError);
    all &= Resolve(lib, "alListener3f", al.alListener3f);
    all &= Resolve(lib, "alListenerfv", al.alListenerfv);
    all &= Resolve(lib, "alGenBuffers", al.alGenBuffers);
    all &= Resolve(lib, "alBufferData", al.alBufferData);
    all &= Resolve(lib, "alGenSources", al.alGenSources);
    all &= Resolve(lib, "alDeleteSources", al.alDeleteSources);
    all &= Resolve(lib, "alSourcei", al.alSourcei);
    all &= Resolve(lib, "alSourcef", al.alSourcef);
    all &= Resolve(lib, "alSource3f", al.alSource3f);
    all &= Resolve(lib, "alSourcePlay", al.alSourcePlay);
    if (!all) {
        dlclose(lib);
        return OpenAL{};
    }
    al.installed = true;
    return al;
}

namespace {
void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// Without a sound device OpenAL Soft and the ALSA library below it write some ten lines to the
// terminal; the game says it in one line of its own. Whoever sets ALSOFT_LOGLEVEL gets both.
void QuietSoundLibraries() {
    if (std::getenv("ALSOFT_LOGLEVEL")) return;
    setenv("ALSOFT_LOGLEVEL", "0", 0);  // read when OpenAL Soft starts up
    // ALSA's handler is for the whole process, and OpenAL Soft's own load of it shares it.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    auto set_handler = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set_handler) set_handler(IgnoreAlsaMessage);
}
}  // namespace

const OpenAL& OpenALBinding() {
    static const OpenAL binding = [] {
        QuietSoundLibraries();
        const char* name = std::getenv("OPENAL_LIBRARY");
        return BindOpenAL(name && *name ? name : "libopenal.so.1");
    }();
    return binding;
}

}  // namespace platform
