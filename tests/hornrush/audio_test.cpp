// The game's OpenAL calls, against the recording fake library bound by name.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "fake_openal.h"
#include "harness.h"
#include "hornrush/audio.h"
#include "hornrush/horn.h"
#include "hornrush/state.h"
#include "platform/input.h"
#include "platform/openal.h"
#include "tests/wav.h"

namespace {

// Before anything binds OpenAL: the binding is made once per process.
const bool kFakeBound = [] { return setenv("OPENAL_LIBRARY", FAKE_OPENAL_PATH, 1) == 0; }();

using Names = std::vector<std::string>;
using harness::operator+;

class Audio : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kFakeBound);
        restoreStartValues();
        openAlInstalled = platform::OpenALBinding().installed ? 1 : 0;
        ASSERT_EQ(openAlInstalled, 1) << "the fake library did not bind";
        fakeal_reset();
    }
    void TearDown() override {
        itemList.Clear();
        fakeal_reset();
    }
    // openAudio, then a clean log.
    void openQuietly() {
        openAudio();
        ASSERT_EQ(soundEnabled, 1);
        fakeal_reset();
    }
};

void expectArgs(const FakeCall& call, std::vector<double> expected) {
    ASSERT_EQ(call.args.size(), expected.size()) << call.name;
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(call.args[i], expected[i], 1e-6) << call.name << " arg " << i;
}

TEST_F(Audio, OpenAudioOpensTheDefaultDeviceAndQueriesAfterEachStep) {
    openAudio();
    auto calls = fakeCalls();
    EXPECT_EQ(fakeCallNames(), (Names{"alcOpenDevice", "alcCreateContext", "alcMakeContextCurrent", "alGetError",
                                      "alcGetError", "alListener3f", "alGetError", "alcGetError", "alGenBuffers",
                                      "alGetError", "alcGetError"}))
        << describe(calls);
    ASSERT_EQ(calls.size(), 11u);
    expectArgs(calls[0], {0});     // no device name
    expectArgs(calls[1], {1, 0});  // our device, no attributes
    expectArgs(calls[2], {1});
    expectArgs(calls[4], {1});     // the device's error
    expectArgs(calls[5], {platform::AL_POSITION, 0, 0, 0});
    EXPECT_EQ(calls[8].args[0], 1);
    EXPECT_EQ(double(hornBuffer), calls[8].args[1]);
    EXPECT_NE(hornBuffer, 0u);
    EXPECT_EQ(soundEnabled, 1);
}

// Sound off, from the start or found off by openAudio: nothing after openAudio calls OpenAL.
TEST_F(Audio, WithSoundOffNothingCallsOpenAL) {
    struct Case {
        const char* name;
        int quiet;
        int installed;
        bool failDevice;
        bool failContext;
        Names openCalls;
    } cases[] = {
        {"quiet option", 1, 1, false, false, {}},
        {"no runtime", 0, 0, false, false, {}},
        {"no device", 0, 1, true, false, {"alcOpenDevice"}},
        {"no context", 0, 1, false, true, {"alcOpenDevice", "alcCreateContext", "alcCloseDevice"}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        SetUp();
        soundEnabled = tc.quiet ? 0 : 1;
        openAlInstalled = tc.installed;
        fakeal_fail_open_device(tc.failDevice);
        fakeal_fail_create_context(tc.failContext);

        openAudio();
        EXPECT_EQ(soundEnabled, 0);
        EXPECT_EQ(fakeCallNames(), tc.openCalls);
        fakeal_reset();

        harness::GameFolder folder(false);  // no horn.wav: not even looked for
        loadHornSound();
        setListenerPosition(10, 20);
        setListenerVelocity(1, 1);
        setListenerOrientation(30);
        auto horn = u::f(100, 200, 0, 0);
        u::yc(2.0f);
        EXPECT_EQ(horn->aa, 0u);
        horn->ca();
        checkAlErrors();
        closeAudio();
        EXPECT_EQ(fakeCallNames(), Names{});
    }
}

platform::AudioSample sample(int format, std::vector<uint8_t> bytes, int frames) {
    auto s = std::make_shared<platform::TAudioSample>();
    s->format = format;
    s->samples = std::move(bytes);
    s->length = frames;
    s->hertz = 22050;
    return s;
}

TEST_F(Audio, TheHornBufferGetsEachSampleFormatLittleEndian) {
    struct Case {
        int format;
        std::vector<uint8_t> bytes;
        int frames;
        int alFormat;
        int size;
        std::vector<double> firstBytes;
        int storedFormat;
    } cases[] = {
        {platform::SF_MONO8, {1, 2, 3, 4}, 4, platform::AL_FORMAT_MONO8, 4, {1, 2, 3, 4}, 1},
        {platform::SF_MONO16LE, {1, 2, 3, 4}, 2, platform::AL_FORMAT_MONO16, 4, {1, 2, 3, 4}, 2},
        {platform::SF_MONO16BE, {1, 2, 3, 4}, 2, platform::AL_FORMAT_MONO16, 4, {2, 1, 4, 3}, 2},
        {platform::SF_STEREO8, {1, 2, 3, 4}, 2, platform::AL_FORMAT_STEREO8, 4, {1, 2, 3, 4}, 4},
        {platform::SF_STEREO16LE, {1, 2, 3, 4, 5, 6, 7, 8}, 2, platform::AL_FORMAT_STEREO16, 8, {1, 2, 3, 4}, 5},
        {platform::SF_STEREO16BE, {1, 2, 3, 4, 5, 6, 7, 8}, 2, platform::AL_FORMAT_STEREO16, 8, {2, 1, 4, 3}, 5},
    };
    openQuietly();
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.format);
        fakeal_reset();
        bufferHornSample(sample(tc.format, tc.bytes, tc.frames));
        auto calls = fakeCalls();
        ASSERT_EQ(fakeCallNames(), Names{"alBufferData"});
        std::vector<double> expected = {double(hornBuffer), double(tc.alFormat), double(tc.size), 22050};
        expected.insert(expected.end(), tc.firstBytes.begin(), tc.firstBytes.end());
        expectArgs(calls[0], expected);
        EXPECT_EQ(hornFormat, tc.alFormat);
        EXPECT_EQ(hornSample->format, tc.storedFormat);
    }
}

TEST_F(Audio, AnUnknownSampleFormatIsFatalBeforeTheBufferIsFilled) {
    openQuietly();
    for (int format : {0, 7}) {
        SCOPED_TRACE(format);
        fakeal_reset();
        auto outcome = harness::drive({}, [&] { bufferHornSample(sample(format, {1, 2}, 2)); });
        EXPECT_EQ(outcome.exitStatus, std::optional<int>(-1));
        EXPECT_EQ(outcome.standardError, "Unknown sample format");
        EXPECT_EQ(fakeCallNames(), Names{});
    }
}

void writeWav(const std::string& path, int channels, int bits, const std::vector<uint8_t>& data) {
    testwav::WriteWav(path, channels, bits, 11025, data);
}

TEST_F(Audio, LoadHornSoundUploadsHornWav) {
    harness::GameFolder folder(false);
    writeWav("horn.wav", 2, 8, {10, 20, 30, 40, 50, 60});  // three stereo frames
    openQuietly();
    loadHornSound();
    auto calls = fakeCalls();
    ASSERT_EQ(fakeCallNames(), Names{"alBufferData"}) << describe(calls);
    expectArgs(calls[0], {double(hornBuffer), platform::AL_FORMAT_STEREO8, 6, 11025, 10, 20, 30, 40});
}

TEST_F(Audio, AMissingHornWavStopsTheProgram) {
    harness::GameFolder folder(false);
    openQuietly();
    auto outcome = harness::drive({}, [] { loadHornSound(); });
    EXPECT_EQ(outcome.exitStatus, std::optional<int>(1));
    EXPECT_NE(outcome.standardError.find("horn.wav"), std::string::npos) << outcome.standardError;
    EXPECT_EQ(fakeCallNames(), Names{});
}

struct ErrorCase {
    bool device;  // the device's query, else the context's
    int code;
    const char* message;
};

const ErrorCase kErrors[] = {
    {false, 0xA001, "invalid name"},
    {false, 0xA002, "invalid enum"},
    {false, 0xA003, "invalid value"},
    {false, 0xA004, "invalid command"},
    {false, 0xA005, "out of memory"},
    {false, 0x1234, "unknown error"},
    {false, -1, "unknown error"},
    {true, 0xA001, "invalid device"},
    {true, 0xA002, "invalid context"},
    {true, 0xA003, "invalid enum"},
    {true, 0xA004, "invalid value"},
    {true, 0xA005, "unknown error"},
    {true, 7, "unknown error"},
};

TEST_F(Audio, EveryErrorCodeEndsTheProgramWithItsMessage) {
    openQuietly();
    for (const auto& tc : kErrors) {
        SCOPED_TRACE(std::string(tc.device ? "device " : "context ") + std::to_string(tc.code));
        fakeal_reset();
        if (tc.device) {
            fakeal_queue_alc_error(tc.code);
        } else {
            fakeal_queue_al_error(tc.code);
            fakeal_queue_alc_error(0xA001);  // never asked: the first error ends the program
        }
        auto outcome = harness::drive({}, [] { checkAlErrors(); });
        EXPECT_EQ(outcome.exitStatus, std::optional<int>(-1));
        EXPECT_EQ(outcome.standardError, tc.message);
        const Names asked = tc.device ? Names{"alGetError", "alcGetError"} : Names{"alGetError"};
        EXPECT_EQ(fakeCallNames(), asked);
    }
}

TEST_F(Audio, NoErrorPassesBothQueries) {
    openQuietly();
    auto outcome = harness::drive({}, [] { checkAlErrors(); });
    EXPECT_FALSE(outcome.exitStatus.has_value());
    EXPECT_EQ(outcome.standardError, "");
    EXPECT_EQ(fakeCallNames(), (Names{"alGetError", "alcGetError"}));
}

// The real process: the message on standard error and the status -1, seen as 255.
TEST_F(Audio, AnErrorExitsTheProcessWithStatus255) {
    openQuietly();
    EXPECT_EXIT(
        {
            fakeal_queue_al_error(0xA004);
            checkAlErrors();
        },
        ::testing::ExitedWithCode(255), "^invalid command$");
    EXPECT_EXIT(
        {
            fakeal_queue_alc_error(0xA002);
            checkAlErrors();
        },
        ::testing::ExitedWithCode(255), "^invalid context$");
}

TEST_F(Audio, OpeningFailsOnAnErrorOfItsQueries) {
    fakeal_queue_al_error(0xA003);
    auto outcome = harness::drive({}, [] { openAudio(); });
    EXPECT_EQ(outcome.exitStatus, std::optional<int>(-1));
    EXPECT_EQ(outcome.standardError, "invalid value");
    EXPECT_EQ(fakeCallNames(), (Names{"alcOpenDevice", "alcCreateContext", "alcMakeContextCurrent", "alGetError"}));
}

// One OpenAL unit is 100 pixels; window y is OpenAL z; OpenAL y points up out of the field.
TEST_F(Audio, ListenerVectorsAreConvertedToSoundSpace) {
    openQuietly();
    setListenerPosition(300, 450);
    setListenerVelocity(1.2f, -0.6f);
    auto calls = fakeCalls();
    ASSERT_EQ(calls.size(), 2u);
    expectArgs(calls[0], {platform::AL_POSITION, 3, 0, 4.5});
    expectArgs(calls[1], {platform::AL_VELOCITY, 0.012, 0, -0.006});

    const double h = std::sqrt(0.5);
    struct Case {
        float degrees;
        double x, z;
    } cases[] = {{0, 0, 1}, {90, 1, 0}, {180, 0, -1}, {-90, -1, 0}, {270, -1, 0}, {45, h, h}, {720, 0, 1}};
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.degrees);
        fakeal_reset();
        setListenerOrientation(tc.degrees);
        calls = fakeCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].name, "alListenerfv");
        expectArgs(calls[0], {platform::AL_ORIENTATION, tc.x, 0, tc.z, 0, 1, 0});
    }
}

TEST_F(Audio, CloseAudioQueriesWhileTheContextIsCurrentThenReleasesIt) {
    openQuietly();
    auto horn = u::f(10, 10, 0, 0);  // still on the field at the end
    fakeal_reset();
    closeAudio();
    auto calls = fakeCalls();
    EXPECT_EQ(fakeCallNames(), (Names{"alGetError", "alcGetError", "alcMakeContextCurrent", "alcDestroyContext",
                                      "alcCloseDevice"}))
        << describe(calls);
    ASSERT_EQ(calls.size(), 5u);
    expectArgs(calls[2], {0});  // no context current
    expectArgs(calls[3], {1});
    expectArgs(calls[4], {1});

    fakeal_reset();
    itemList.Clear();  // the horn dies after the close: OpenAL is not called any more
    horn.reset();
    EXPECT_EQ(fakeCallNames(), Names{});
}

TEST_F(Audio, AnErrorAtCloseIsFatalBeforeTheContextIsReleased) {
    openQuietly();
    fakeal_queue_alc_error(0xA001);
    auto outcome = harness::drive({}, [] { closeAudio(); });
    EXPECT_EQ(outcome.exitStatus, std::optional<int>(-1));
    EXPECT_EQ(outcome.standardError, "invalid device");
    EXPECT_EQ(fakeCallNames(), (Names{"alGetError", "alcGetError"}));
}

// A whole run: a round played and left, then the menu left with Escape.
std::vector<harness::Event> playAndLeave() {
    return harness::click(3, 400, 10) + harness::hold(5, 40, platform::KEY_UP) +
           harness::press(50, platform::KEY_ESCAPE) + harness::press(60, platform::KEY_ESCAPE);
}

TEST_F(Audio, WithTheQuietOptionTheWholeRunMakesNoOpenALCall) {
    harness::GameFolder folder;  // no horn.wav: it is not even looked for
    auto outcome = harness::runProgram(playAndLeave(), {"hornrush", "-q"});
    EXPECT_EQ(outcome.exitStatus, std::optional<int>(0)) << outcome.standardError;
    EXPECT_EQ(fakeCallNames(), Names{});
}

TEST_F(Audio, AWholeRunWithSoundOpensPlaysAndClosesInOrder) {
    harness::GameFolder folder;
    writeWav("horn.wav", 1, 8, {0x80, 0x90, 0x70, 0x80});
    auto outcome = harness::runProgram(playAndLeave(), {"hornrush"});
    EXPECT_EQ(outcome.exitStatus, std::optional<int>(0)) << outcome.standardError;
    Names names = fakeCallNames();
    ASSERT_GE(names.size(), 16u);
    EXPECT_EQ(Names(names.begin(), names.begin() + 12),
              (Names{"alcOpenDevice", "alcCreateContext", "alcMakeContextCurrent", "alGetError", "alcGetError",
                     "alListener3f", "alGetError", "alcGetError", "alGenBuffers", "alGetError", "alcGetError",
                     "alBufferData"}));
    EXPECT_EQ(Names(names.end() - 5, names.end()),
              (Names{"alGetError", "alcGetError", "alcMakeContextCurrent", "alcDestroyContext", "alcCloseDevice"}));
    int made = 0, deleted = 0;
    for (const auto& name : names) {
        made += name == "alGenSources";
        deleted += name == "alDeleteSources";
    }
    EXPECT_EQ(made, 3);     // the round's three horns
    EXPECT_EQ(deleted, 3);  // released by the reset after the round
    EXPECT_EQ(folder.read("db.dat").size(), 5u);
}

}  // namespace
