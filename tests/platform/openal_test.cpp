/*
 * Checks BindOpenAL, which loads an OpenAL library by name and resolves its entry points into an
 * OpenAL record: either all of them, with installed set, or none at all. A fake library writes the
 * name of each function called into its fake_last_call variable, and a partial fake must not count
 * as installed. OpenALBinding gives the process a single binding, chosen by OPENAL_LIBRARY at the
 * first call and returned again on every later one.
 */
#include "platform/openal.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace platform;

namespace {

// Counts the non-null entry points; casting each to const void* lets pointers of different types
// share one array.
int CountBound(const OpenAL& al) {
    const void* entries[] = {
        reinterpret_cast<const void*>(al.alcOpenDevice), reinterpret_cast<const void*>(al.alcCreateContext),
        reinterpret_cast<const void*>(al.alcMakeContextCurrent), reinterpret_cast<const void*>(al.alcDestroyContext),
        reinterpret_cast<const void*>(al.alcCloseDevice), reinterpret_cast<const void*>(al.alcGetError),
        reinterpret_cast<const void*>(al.alGetError), reinterpret_cast<const void*>(al.alListener3f),
        reinterpret_cast<const void*>(al.alListenerfv), reinterpret_cast<const void*>(al.alGenBuffers),
        reinterpret_cast<const void*>(al.alBufferData), reinterpret_cast<const void*>(al.alGenSources),
        reinterpret_cast<const void*>(al.alDeleteSources), reinterpret_cast<const void*>(al.alSourcei),
        reinterpret_cast<const void*>(al.alSourcef), reinterpret_cast<const void*>(al.alSource3f),
        reinterpret_cast<const void*>(al.alSourcePlay),
    };
    int bound = 0;
    for (const void* e : entries) bound += e != nullptr;
    return bound;
}

TEST(OpenALBinding, MissingLibraryOrEntryPointIsNotInstalled) {
    // Tries a library that does not exist, an empty name and the partial fake.
    for (std::string name : {"libno-such-openal.so.1", "", FAKE_OPENAL_PARTIAL}) {
        OpenAL al = BindOpenAL(name);
        EXPECT_FALSE(al.installed) << name;
        EXPECT_EQ(CountBound(al), 0) << name << ": a half binding is left";
    }
}

TEST(OpenALBinding, SystemLibraryResolvesAllEntryPoints) {
    OpenAL al = BindOpenAL("libopenal.so.1");
    ASSERT_TRUE(al.installed);
    // 17 is the number of entry points that CountBound checks.
    EXPECT_EQ(CountBound(al), 17);
}

TEST(OpenALBinding, EachEntryPointCallsTheFunctionOfItsName) {
    OpenAL al = BindOpenAL(FAKE_OPENAL);
    ASSERT_TRUE(al.installed);
    // RTLD_NOLOAD returns only a library that is already loaded, so the counter read below is the
    // one that the bound functions write.
    void* lib = dlopen(FAKE_OPENAL, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_TRUE(lib);
    auto last = static_cast<const char**>(dlsym(lib, "fake_last_call"));
    ASSERT_TRUE(last);
    // names holds one id, and values has room for the six floats that an orientation takes.
    unsigned names[1] = {0};
    float values[6] = {0};
    struct Case {
        const char* name;
        std::function<void()> call;
    } cases[] = {
        {"alcOpenDevice", [&] { al.alcOpenDevice(nullptr); }},
        {"alcCreateContext", [&] { al.alcCreateContext(nullptr, nullptr); }},
        {"alcMakeContextCurrent", [&] { al.alcMakeContextCurrent(nullptr); }},
        {"alcDestroyContext", [&] { al.alcDestroyContext(nullptr); }},
        {"alcCloseDevice", [&] { al.alcCloseDevice(nullptr); }},
        {"alcGetError", [&] { EXPECT_EQ(al.alcGetError(nullptr), ALC_INVALID_VALUE); }},
        {"alGetError", [&] { EXPECT_EQ(al.alGetError(), AL_INVALID_VALUE); }},
        {"alListener3f", [&] { al.alListener3f(AL_POSITION, 0, 0, 0); }},
        {"alListenerfv", [&] { al.alListenerfv(AL_ORIENTATION, values); }},
        {"alGenBuffers", [&] { al.alGenBuffers(1, names); }},
        {"alBufferData", [&] { al.alBufferData(1, AL_FORMAT_MONO16, values, 4, 22050); }},
        {"alGenSources", [&] { al.alGenSources(1, names); }},
        {"alDeleteSources", [&] { al.alDeleteSources(1, names); }},
        {"alSourcei", [&] { al.alSourcei(1, AL_LOOPING, 1); }},
        {"alSourcef", [&] { al.alSourcef(1, AL_PITCH, 2); }},
        {"alSource3f", [&] { al.alSource3f(1, AL_VELOCITY, 0, 0, 0); }},
        {"alSourcePlay", [&] { al.alSourcePlay(1); }},
    };
    for (const auto& c : cases) {
        *last = "";
        c.call();
        EXPECT_STREQ(*last, c.name);
    }
}

TEST(OpenALBinding, TheRunsBindingFollowsTheSetting) {
    // OPENAL_LIBRARY is read once, at the first call; this test program sets nothing else.
    setenv("OPENAL_LIBRARY", FAKE_OPENAL, 1);
    const OpenAL& al = OpenALBinding();
    ASSERT_TRUE(al.installed);
    // The fake answers AL_INVALID_VALUE, which shows that the binding came from the fake library.
    EXPECT_EQ(al.alGetError(), AL_INVALID_VALUE) << "not the library that was named";
    // A second call returns the same record.
    EXPECT_EQ(&OpenALBinding(), &al);
}

}  // namespace
