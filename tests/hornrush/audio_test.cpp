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
    // Start values are restored before the binding is read, so each test begins with the program's
    // initial audio state.
    void SetUp() override {
        ASSERT_TRUE(kFakeBound);
        restoreStartValues();
        // The environment variable names the fake library before any binding is made, so a failed
        // assertion here means the fake did not load.
        openAlInstalled = platform::OpenALBinding().installed ? 1 : 0;
        ASSERT_EQ(openAlInstalled, 1) << "the fake library did not bind";
        fakeal_reset();
    }
    // Items are cleared before the log is reset, so anything recorded as they are released cannot
    // reach the next test.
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

// The argument count must match exactly; values compare within 1e-6, so float arguments such as
// 0.012 compare against doubles.
void expectArgs(const FakeCall& call, std::vector<double> expected) {
    ASSERT_EQ(call.args.size(), expected.size()) << call.name;
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(call.args[i], expected[i], 1e-6) << call.name << " arg " << i;
}

// After each of the three steps, making the context current, placing the listener and making the
// buffer, both error queries run, first the context's and then the device's.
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
    // alGenBuffers is asked for one buffer, and the name it hands back is the one stored in
    // hornBuffer.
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
        // Each case restarts from start values and a clean log before the switches below are set.
        SetUp();
        // The quiet option is represented by soundEnabled being 0 before openAudio runs.
        soundEnabled = tc.quiet ? 0 : 1;
        openAlInstalled = tc.installed;
        // The fake fails device opening or context creation on request; a failed context still
        // closes the device it opened.
        fakeal_fail_open_device(tc.failDevice);
        fakeal_fail_create_context(tc.failContext);

        openAudio();
        // Every case ends with sound off, including the ones where OpenAL was present.
        EXPECT_EQ(soundEnabled, 0);
        EXPECT_EQ(fakeCallNames(), tc.openCalls);
        fakeal_reset();

        harness::GameFolder folder(false);  // no horn.wav: not even looked for
        loadHornSound();
        setListenerPosition(10, 20);
        setListenerVelocity(1, 1);
        setListenerOrientation(30);
        // A horn made with sound off is expected to keep aa at 0 and to make no OpenAL call
        // through ca, the listener setters, the error check or the close.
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
    // A sample with the given format and bytes; length counts frames, not bytes, and the rate is
    // fixed at 22050.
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
        // Buffer, format, size and rate come first, then the leading data bytes the fake logs.
        // Only four are listed even for eight-byte data, so the fake logs at most four.
        std::vector<double> expected = {double(hornBuffer), double(tc.alFormat), double(tc.size), 22050};
        expected.insert(expected.end(), tc.firstBytes.begin(), tc.firstBytes.end());
        expectArgs(calls[0], expected);
        EXPECT_EQ(hornFormat, tc.alFormat);
        EXPECT_EQ(hornSample->format, tc.storedFormat);
    }
}

TEST_F(Audio, AnUnknownSampleFormatIsFatalBeforeTheBufferIsFilled) {
    openQuietly();
    // Format numbers on either side of the known ones.
    for (int format : {0, 7}) {
        SCOPED_TRACE(format);
        fakeal_reset();
        auto outcome = harness::drive({}, [&] { bufferHornSample(sample(format, {1, 2}, 2)); });
        // An unknown format ends with status -1 and its message before any OpenAL call.
        EXPECT_EQ(outcome.exitStatus, std::optional<int>(-1));
        EXPECT_EQ(outcome.standardError, "Unknown sample format");
        EXPECT_EQ(fakeCallNames(), Names{});
    }
}

void writeWav(const std::string& path, int channels, int bits, const std::vector<uint8_t>& data) {
    // Every file written here plays at 11025 Hz.
    testwav::WriteWav(path, channels, bits, 11025, data);
}

TEST_F(Audio, LoadHornSoundUploadsHornWav) {
    harness::GameFolder folder(false);
    writeWav("horn.wav", 2, 8, {10, 20, 30, 40, 50, 60});  // three stereo frames
    openQuietly();
    loadHornSound();
    auto calls = fakeCalls();
    ASSERT_EQ(fakeCallNames(), Names{"alBufferData"}) << describe(calls);
    // Three stereo 8-bit frames make 6 bytes, uploaded at the file's rate of 11025.
    expectArgs(calls[0], {double(hornBuffer), platform::AL_FORMAT_STEREO8, 6, 11025, 10, 20, 30, 40});
}

TEST_F(Audio, AMissingHornWavStopsTheProgram) {
    harness::GameFolder folder(false);
    openQuietly();
    auto outcome = harness::drive({}, [] { loadHornSound(); });
    // A missing file stops with status 1 and a message naming the file and the system's reason.
    EXPECT_EQ(outcome.exitStatus, std::optional<int>(1));
    EXPECT_EQ(outcome.standardError, "hornrush: cannot load the sound \"horn.wav\": No such file or directory\n");
    EXPECT_EQ(fakeCallNames(), Names{});
}

// A horn.wav that is no WAV, or claims more sound than it holds, stops the start as a missing
// one does, saying why.
TEST_F(Audio, AHornWavThatIsNoWavOrClaimsMoreThanItHoldsStopsTheProgramSayingWhy) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* cause;
    } cases[] = {
        {"a text file", "horn\n", "not a WAV file"},
        {"RIFF claiming 4 GB", testwav::Wav(1, 16, 22050, std::vector<uint8_t>(92, 1), 0xFFFFFFFEu), "cut short"},
        {"RIFX claiming 2 GB", testwav::Wav(testwav::Order::Big, 2, 16, 22050, std::vector<uint8_t>(92, 1), 0x80000000u),
         "cut short"},
        {"RIFX cut short", testwav::Wav(testwav::Order::Big, 1, 16, 22050, std::vector<uint8_t>(92, 1), 200),
         "cut short"},
        {"24-bit", testwav::Wav(1, 24, 22050, std::vector<uint8_t>(90, 1)),
         "not plain PCM of one or two channels of 8 or 16 bits"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        harness::GameFolder folder(false);
        folder.write("horn.wav", std::vector<uint8_t>(tc.bytes.begin(), tc.bytes.end()));
        openQuietly();
        auto outcome = harness::drive({}, [] { loadHornSound(); });
        EXPECT_EQ(outcome.exitStatus, std::optional<int>(1));
        EXPECT_EQ(outcome.standardError, std::string("hornrush: cannot load the sound \"horn.wav\": ") + tc.cause + "\n");
        EXPECT_EQ(fakeCallNames(), Names{});
    }
}

struct ErrorCase {
    // When set, the code is queued as the device's error; otherwise as the context's.
    bool device;  // the device's query, else the context's
    int code;
    const char* message;
};

// The same numbers name different errors for the two queries: 0xA001 is "invalid name" from the
// context but "invalid device" from the device, and numbers outside each table give "unknown
// error".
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
            // This device error would change the message if it were read; the expected call list
            // shows it never is.
            fakeal_queue_alc_error(0xA001);  // never asked: the first error ends the program
        }
        auto outcome = harness::drive({}, [] { checkAlErrors(); });
        EXPECT_EQ(outcome.exitStatus, std::optional<int>(-1));
        EXPECT_EQ(outcome.standardError, tc.message);
        // The device is asked only when the context reported no error.
        const Names asked = tc.device ? Names{"alGetError", "alcGetError"} : Names{"alGetError"};
        EXPECT_EQ(fakeCallNames(), asked);
    }
}

TEST_F(Audio, NoErrorPassesBothQueries) {
    openQuietly();
    auto outcome = harness::drive({}, [] { checkAlErrors(); });
    // No exit and no message: the program goes on after both queries come back clean.
    EXPECT_FALSE(outcome.exitStatus.has_value());
    EXPECT_EQ(outcome.standardError, "");
    EXPECT_EQ(fakeCallNames(), (Names{"alGetError", "alcGetError"}));
}

// The real process: the message on standard error and the status -1, seen as 255.
TEST_F(Audio, AnErrorExitsTheProcessWithStatus255) {
    openQuietly();
    // EXPECT_EXIT runs the body in a child process; the anchored patterns require the message to
    // be exactly that text.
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
    // The first query after making the context current reports an error, so the listener is never
    // placed and no buffer is made.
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
    // 300 and 450 pixels become 3 and 4.5 units, with y moved to z; the velocity 1.2 and -0.6
    // becomes 0.012 and -0.006.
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
    // A horn is alive while the audio closes, and it is released only after the close.
    auto horn = u::f(10, 10, 0, 0);  // still on the field at the end
    fakeal_reset();
    closeAudio();
    auto calls = fakeCalls();
    EXPECT_EQ(fakeCallNames(), (Names{"alGetError", "alcGetError", "alcMakeContextCurrent", "alcDestroyContext",
                                      "alcCloseDevice"}))
        << describe(calls);
    ASSERT_EQ(calls.size(), 5u);
    // The queries run while the context is still current; then none is made current, and context 1
    // and device 1 are released in that order.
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
    // A device error found at close ends the program before any release call.
    auto outcome = harness::drive({}, [] { closeAudio(); });
    EXPECT_EQ(outcome.exitStatus, std::optional<int>(-1));
    EXPECT_EQ(outcome.standardError, "invalid device");
    EXPECT_EQ(fakeCallNames(), (Names{"alGetError", "alcGetError"}));
}

// A whole run: a round played and left, then the menu left with Escape.
std::vector<harness::Event> playAndLeave() {
    // A click in frame 3 at (400, 10), Up held from frame 5 to 40, then Escape in frames 50 and
    // 60.
    return harness::click(3, 400, 10) + harness::hold(5, 40, platform::KEY_UP) +
           harness::press(50, platform::KEY_ESCAPE) + harness::press(60, platform::KEY_ESCAPE);
}

TEST_F(Audio, WithTheQuietOptionTheWholeRunMakesNoOpenALCall) {
    harness::GameFolder folder;  // no horn.wav: it is not even looked for
    // The quiet option skips OpenAL for the whole run, including the horn.wav upload and the
    // round's horns.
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
    // The run opens exactly as openAudio does alone, followed by the single horn upload.
    EXPECT_EQ(Names(names.begin(), names.begin() + 12),
              (Names{"alcOpenDevice", "alcCreateContext", "alcMakeContextCurrent", "alGetError", "alcGetError",
                     "alListener3f", "alGetError", "alcGetError", "alGenBuffers", "alGetError", "alcGetError",
                     "alBufferData"}));
    // The run ends exactly as closeAudio does alone.
    EXPECT_EQ(Names(names.end() - 5, names.end()),
              (Names{"alGetError", "alcGetError", "alcMakeContextCurrent", "alcDestroyContext", "alcCloseDevice"}));
    int made = 0, deleted = 0;
    for (const auto& name : names) {
        made += name == "alGenSources";
        deleted += name == "alDeleteSources";
    }
    EXPECT_EQ(made, 3);     // the round's three horns
    EXPECT_EQ(deleted, 3);  // released by the reset after the round
    // The run also leaves a db.dat of 5 bytes in the game folder.
    EXPECT_EQ(folder.read("db.dat").size(), 5u);
}

using testwav::Order;

std::vector<FakeCall> callsNamed(const std::vector<FakeCall>& calls, const std::string& name) {
    // Keeps every call of that name in log order.
    std::vector<FakeCall> found;
    for (const auto& call : calls) {
        if (call.name == name) found.push_back(call);
    }
    return found;
}

// The first call of that name at or after from; calls.size() when there is none.
size_t findFrom(const std::vector<FakeCall>& calls, size_t from, const std::string& name) {
    while (from < calls.size() && calls[from].name != name) ++from;
    // Returning calls.size() lets callers test for a miss with a size comparison.
    return from;
}

// A whole run with each kind of horn.wav: the buffer holds the sound as OpenAL takes it, the
// left channel first, and the round's three horns play it at pitch 2.0.
TEST_F(Audio, AWholeRunSoundsEveryKindOfHornWavWithItsChannelsInPlace) {
    struct Case {
        const char* name;
        Order order;
        int channels, bits;
        std::vector<uint8_t> data;  // as in the file
        int alFormat;
        std::vector<double> uploaded;  // the buffer's first frames
    } cases[] = {
        {"RIFF mono 8", Order::Little, 1, 8, {0x10, 0x20, 0x30, 0x40}, platform::AL_FORMAT_MONO8, {0x10, 0x20, 0x30, 0x40}},
        {"RIFF mono 16", Order::Little, 1, 16, {0x01, 0x02, 0x03, 0x04}, platform::AL_FORMAT_MONO16, {1, 2, 3, 4}},
        {"RIFF stereo 8", Order::Little, 2, 8, {0x11, 0xEE, 0x22, 0xDD}, platform::AL_FORMAT_STEREO8,
         {0x11, 0xEE, 0x22, 0xDD}},
        {"RIFF stereo 16", Order::Little, 2, 16, {0x02, 0x01, 0x0B, 0x0A, 0x04, 0x03, 0x0D, 0x0C},
         platform::AL_FORMAT_STEREO16, {0x02, 0x01, 0x0B, 0x0A}},
        {"RIFX mono 16", Order::Big, 1, 16, {0x01, 0x02, 0x03, 0x04}, platform::AL_FORMAT_MONO16, {2, 1, 4, 3}},
        {"RIFX stereo 16", Order::Big, 2, 16, {0x01, 0x02, 0x0A, 0x0B, 0x03, 0x04, 0x0C, 0x0D},
         platform::AL_FORMAT_STEREO16, {0x02, 0x01, 0x0B, 0x0A}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        harness::GameFolder folder;
        testwav::WriteWav("horn.wav", tc.channels, tc.bits, 11025, tc.data, tc.order);
        // Each case starts from start values and an empty log, because the fixture set up only
        // once for the loop.
        restoreStartValues();
        fakeal_reset();
        auto outcome = harness::runProgram(playAndLeave(), {"hornrush"});
        EXPECT_EQ(outcome.exitStatus, std::optional<int>(0)) << outcome.standardError;
        auto calls = fakeCalls();

        auto uploads = callsNamed(calls, "alBufferData");
        ASSERT_EQ(uploads.size(), 1u) << describe(calls);
        // The logged size is the file's data length in bytes, at the file's rate.
        std::vector<double> expected = {double(hornBuffer), double(tc.alFormat), double(tc.data.size()), 11025};
        expected.insert(expected.end(), tc.uploaded.begin(), tc.uploaded.end());
        expectArgs(uploads[0], expected);

        auto made = callsNamed(calls, "alGenSources");
        ASSERT_EQ(made.size(), 3u);
        for (const auto& source : made) {
            // args[1] is the source name the fake handed out; args[0] is the count asked for.
            const double name = source.args[1];
            int plays = 0, pitches = 0;
            for (const auto& call : calls) {
                plays += call.name == "alSourcePlay" && call.args[0] == name;
                // Each source must be played once and set to pitch 2.0 once.
                pitches += call.name == "alSourcef" && call.args[0] == name && call.args[1] == double(platform::AL_PITCH) &&
                           call.args[2] == 2.0;
            }
            EXPECT_EQ(plays, 1) << "source " << name;
            EXPECT_EQ(pitches, 1) << "source " << name;
        }
    }
}

// A round begins with all three horns made and then every horn's pitch set to 2.0, before
// the round's first frame asks for the listener's heading.
TEST_F(Audio, ARoundStartsWithEveryHornAtPitchTwoOnceAllThreeAreMade) {
    harness::GameFolder folder;
    writeWav("horn.wav", 1, 8, {0x80, 0x90});
    auto outcome = harness::runProgram(playAndLeave(), {"hornrush"});
    ASSERT_EQ(outcome.exitStatus, std::optional<int>(0)) << outcome.standardError;
    auto calls = fakeCalls();

    std::vector<double> sources;
    size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        // The search for each next source starts just past the previous one, so the three are
        // taken in creation order.
        at = findFrom(calls, at, "alGenSources");
        ASSERT_LT(at, calls.size()) << describe(calls);
        sources.push_back(calls[at].args[1]);
        ++at;
    }
    at = findFrom(calls, at, "alSourcePlay");  // the third horn sounds
    ASSERT_LT(at, calls.size());
    const size_t firstFrame = findFrom(calls, at, "alListenerfv");
    // Between the third horn's play and the first frame's heading there must be exactly three
    // pitch calls, one per source in creation order.
    std::vector<FakeCall> between(calls.begin() + at + 1, calls.begin() + firstFrame);
    ASSERT_EQ(between.size(), 3u) << describe(between);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(between[i].name, "alSourcef");
        expectArgs(between[i], {sources[i], platform::AL_PITCH, 2.0});
    }
}

// The listener stands where the walking player is drawn next, moves by its step and faces
// its heading; once the player stops it is told so once.
TEST_F(Audio, TheListenerFollowsTheWalkingPlayer) {
    harness::GameFolder folder;
    writeWav("horn.wav", 1, 8, {0x80, 0x90});
    const int walkFrom = 20, walkTo = 60;  // Up held for 40 frames, after turning left
    // Left held in frames 8 to 18 turns the player; Up held in frames 20 to 60 walks it 40 frames.
    auto script = harness::click(3, 400, 10) + harness::hold(8, 18, platform::KEY_LEFT) +
                  harness::hold(walkFrom, walkTo, platform::KEY_UP) + harness::press(70, platform::KEY_ESCAPE) +
                  harness::press(80, platform::KEY_ESCAPE);
    auto outcome = harness::runProgram(script, {"hornrush"});
    ASSERT_EQ(outcome.exitStatus, std::optional<int>(0)) << outcome.standardError;
    auto calls = fakeCalls();

    // The round's calls: from its horns' pitch to the reset that follows it.
    size_t from = 0;
    while (from < calls.size() && !(calls[from].name == "alSourcef" && calls[from].args[1] == double(platform::AL_PITCH))) ++from;
    // The round ends at the first source deletion after its pitch calls.
    size_t to = findFrom(calls, from, "alDeleteSources");
    ASSERT_LT(to, calls.size()) << describe(calls);
    std::vector<FakeCall> round(calls.begin() + from, calls.begin() + to);

    std::vector<const platform::drive::DrawCall*> drawn;
    // The player image is drawn once per frame, so this list gives the player's drawn position and
    // rotation in frame order.
    for (const auto& call : outcome.record) {
        if (call.kind == platform::drive::DrawCall::Image && call.image == playerImage.get()) drawn.push_back(&call);
    }
    auto headings = callsNamed(round, "alListenerfv");
    // Every frame of the round sends exactly one heading.
    ASSERT_EQ(headings.size(), drawn.size()) << "one heading a frame";
    ASSERT_GT(drawn.size(), size_t(walkTo));

    // A heading marks the start of a frame's update, so the counter moves on at each one.
    size_t frame = 0;  // the round's frame whose update the calls belong to
    int steps = 0, stops = 0;
    for (const auto& call : round) {
        if (call.name == "alListenerfv") {
            // Turning is drawn in the next frame, whose rotation is 180 minus the heading.
            if (frame + 1 < drawn.size()) {
                // The heading is 180 minus the drawn rotation: a rotation of 90 gives a heading of
                // 90 and the facing (1, 0, 0).
                const double a = (180.0 - drawn[frame + 1]->rotation) * M_PI / 180.0;
                expectArgs(call, {platform::AL_ORIENTATION, std::sin(a), 0, std::cos(a), 0, 1, 0});
            }
            ++frame;
        } else if (call.name == "alListener3f" && call.args[0] == double(platform::AL_POSITION)) {
            ASSERT_LT(frame + 1, drawn.size());
            // The position sent during a frame's update is where the player is drawn at the end of
            // that frame, scaled by 0.01.
            expectArgs(call, {platform::AL_POSITION, 0.01 * drawn[frame + 1]->x, 0, 0.01 * drawn[frame + 1]->y});
            ++steps;
        } else if (call.name == "alListener3f" && call.args[0] == double(platform::AL_VELOCITY)) {
            ASSERT_LT(frame + 1, drawn.size());
            // The velocity is that frame's drawn step; a zero step means the player has stopped.
            const double dx = drawn[frame + 1]->x - drawn[frame]->x, dy = drawn[frame + 1]->y - drawn[frame]->y;
            if (dx == 0 && dy == 0) ++stops;
            expectArgs(call, {platform::AL_VELOCITY, 0.01 * dx, 0, 0.01 * dy});
        }
    }
    // One position update per walking frame: 60 - 20 = 40.
    EXPECT_EQ(steps, walkTo - walkFrom);
    EXPECT_EQ(stops, 1);
    // It walked off at the heading it had turned to, neither straight down nor along the top.
    EXPECT_GT(drawn.back()->x, 10);
    EXPECT_GT(drawn.back()->y, 10);
    // The final drawn position is expected 1.2 x 40 = 48 pixels from (0, 0): 1.2 pixels per step.
    EXPECT_NEAR(std::hypot(drawn.back()->x, drawn.back()->y), 1.2 * steps, 1e-3);
}

}  // namespace
