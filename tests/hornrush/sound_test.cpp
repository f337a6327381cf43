// The horn game with the system's OpenAL Soft, its output written to a wave file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "hornrush/audio.h"
#include "hornrush/horn.h"
#include "hornrush/state.h"
#include "platform/input.h"
#include "platform/openal.h"
#include "tests/wav.h"

namespace {

namespace fs = std::filesystem;
using harness::operator+;

// OpenAL Soft reads its configuration when it is loaded: set it up before anything binds.
const fs::path kOutput = [] {
    fs::path dir = fs::temp_directory_path() / ("hornrush-alsoft-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::path output = dir / "out.wav";
    std::ofstream(dir / "alsoft.conf") << "[general]\ndrivers=wave\nchannels=stereo\nsample-type=int16\n"
                                          "frequency=44100\nhrtf=false\nstereo-mode=speakers\n"
                                          "[wave]\nfile="
                                       << output.string() << "\n";
    setenv("ALSOFT_CONF", (dir / "alsoft.conf").c_str(), 1);
    unsetenv("OPENAL_LIBRARY");
    return output;
}();

// One second of a 440 Hz tone, mono, 16 bits.
void writeHornWav(const fs::path& path) {
    const int rate = 22050;
    std::vector<uint8_t> data;
    for (int i = 0; i < rate; ++i) {
        auto v = int16_t(12000 * std::sin(2 * M_PI * 440.0 * i / rate));
        data.push_back(uint8_t(v & 0xFF));
        data.push_back(uint8_t((v >> 8) & 0xFF));
    }
    testwav::WriteWav(path.string(), 1, 16, rate, data);
}

// 220 whole periods of a 441 Hz tone, which loop without a seam, in the left channel of a
// big-endian stereo file; the right channel is silent.
void writeLeftToneRifx(const fs::path& path) {
    const int rate = 22050;
    std::vector<uint8_t> data;
    for (int i = 0; i < 220 * 50; ++i) {
        auto v = uint16_t(int16_t(12000 * std::sin(2 * M_PI * 441.0 * i / rate)));
        data.insert(data.end(), {uint8_t(v >> 8), uint8_t(v & 0xFF), 0, 0});
    }
    testwav::WriteWav(path.string(), 2, 16, rate, data, testwav::Order::Big);
}

// The format and the data chunk's two channels of a 16-bit stereo wave file.
struct Stereo {
    int channels = 0, bits = 0;
    bool data = false;
    std::vector<int> left, right;
};

Stereo readStereo(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto u16 = [&](size_t at) { return uint32_t(bytes[at] | (bytes[at + 1] << 8)); };
    auto u32 = [&](size_t at) { return u16(at) | (u16(at + 2) << 16); };
    Stereo wave;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        std::string id(bytes.begin() + at, bytes.begin() + at + 4);
        size_t size = u32(at + 4);
        if (id == "fmt ") {
            wave.channels = int(u16(at + 10));
            wave.bits = int(u16(at + 22));
        } else if (id == "data") {
            wave.data = true;
            size = std::min(size, bytes.size() - at - 8);
            for (size_t i = at + 8; i + 4 <= at + 8 + size; i += 4) {
                wave.left.push_back(int16_t(u16(i)));
                wave.right.push_back(int16_t(u16(i + 2)));
            }
            return wave;
        }
        at += 8 + size + (size & 1);
    }
    return wave;
}

struct Energy {
    double left = 0, right = 0;
    int frames = 0;
};

// Sums the squared samples of each channel.
Energy channelEnergy(const fs::path& path) {
    const Stereo wave = readStereo(path);
    if (wave.data) {
        EXPECT_EQ(wave.channels, 2);
        EXPECT_EQ(wave.bits, 16);
    }
    Energy energy;
    for (size_t i = 0; i < wave.left.size(); ++i) {
        energy.left += double(wave.left[i]) * wave.left[i];
        energy.right += double(wave.right[i]) * wave.right[i];
        ++energy.frames;
    }
    return energy;
}

// Where the left channel sounds (in windows of 10 ms): its pitch, from the mean time between
// its swings from below -500 to above 500 and back, and the energy of both channels there.
// Pauses longer than a few periods (a busy machine can starve the wave writer) are left out of
// the mean, so they cannot pull the pitch down.
struct Tone {
    double hertz = 0;
    double seconds = 0;
    Energy energy;
};

Tone loudPart(const fs::path& path) {
    const Stereo wave = readStereo(path);
    const std::vector<int>& left = wave.left;
    const std::vector<int>& right = wave.right;
    const int level = 500;
    const size_t window = 441;
    const size_t longest_swing = 200;  // samples: a swing of a tone above 110 Hz
    Tone tone;
    int side = 0, swings = 0;
    size_t last_swing = 0, swing_samples = 0;
    for (size_t start = 0; start + window <= left.size(); start += window) {
        int peak = 0;
        for (size_t i = start; i < start + window; ++i) peak = std::max(peak, std::abs(left[i]));
        if (peak < level) continue;
        for (size_t i = start; i < start + window; ++i) {
            tone.energy.left += double(left[i]) * left[i];
            tone.energy.right += double(right[i]) * right[i];
            int now = left[i] > level ? 1 : left[i] < -level ? -1 : 0;
            if (now == 0 || now == side) continue;
            if (side != 0 && i - last_swing <= longest_swing) {
                ++swings;
                swing_samples += i - last_swing;
            }
            side = now;
            last_swing = i;
        }
        tone.energy.frames += int(window);
    }
    tone.seconds = tone.energy.frames / 44100.0;
    if (swings > 0) tone.hertz = 44100.0 * swings / 2.0 / double(swing_samples);
    return tone;
}

class Sound : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(kOutput.empty());
        restoreStartValues();
        openAlInstalled = platform::OpenALBinding().installed ? 1 : 0;
        ASSERT_EQ(openAlInstalled, 1) << "OpenAL Soft is not installed";
    }
    void TearDown() override { itemList.Clear(); }
    harness::GameFolder folder;
};

// Facing down the window (heading 0), a horn to the listener's left on the window is heard
// on the right, and one to its right on the left.
TEST_F(Sound, AHornIsHeardFromItsSide) {
    writeHornWav(folder.path / "horn.wav");
    struct Case {
        const char* name;
        float hornX;
        bool louderRight;
    } cases[] = {{"horn left on the window", 300, true}, {"horn right on the window", 500, false}};
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        soundEnabled = 1;
        fs::remove(kOutput);
        openAudio();
        ASSERT_EQ(soundEnabled, 1) << "no wave device";
        loadHornSound();
        setListenerPosition(400, 300);
        setListenerVelocity(0, 0);
        setListenerOrientation(0);
        auto horn = u::f(tc.hornX, 300, 0, 0);
        u::yc(2.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        closeAudio();
        itemList.Clear();

        Energy energy = channelEnergy(kOutput);
        ASSERT_GT(energy.frames, 4410) << "less than a tenth of a second written";
        ASSERT_GT(energy.left + energy.right, 0.0);
        if (tc.louderRight) {
            EXPECT_GT(energy.right, 2 * energy.left) << energy.left << " " << energy.right;
        } else {
            EXPECT_GT(energy.left, 2 * energy.right) << energy.left << " " << energy.right;
        }
    }
}

// The whole program with sound: it leaves through the clean exit and writes "db.dat", also
// when horns still sound as the window closes.
TEST_F(Sound, ARunWithSoundExitsCleanlyAndWritesTheProgressFile) {
    writeHornWav(folder.path / "horn.wav");
    struct Case {
        const char* name;
        std::vector<harness::Event> script;
    } cases[] = {
        {"Escape in the menu", harness::press(3, platform::KEY_ESCAPE)},
        {"a round left with Escape", harness::click(3, 400, 10) + harness::hold(5, 40, platform::KEY_UP) +
                                         harness::press(50, platform::KEY_ESCAPE) +
                                         harness::press(60, platform::KEY_ESCAPE)},
        {"window closed mid-round", harness::click(3, 400, 10) + harness::closeRequest(30)},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        folder.remove("db.dat");
        restoreStartValues();
        auto outcome = harness::runProgram(tc.script, {"hornrush"});
        EXPECT_EQ(outcome.exitStatus, std::optional<int>(0)) << outcome.standardError;
        EXPECT_EQ(outcome.standardError, "");
        EXPECT_EQ(soundEnabled, 1);
        auto bytes = folder.read("db.dat");
        ASSERT_EQ(bytes.size(), 5u);
        EXPECT_EQ(bytes[4], 0);
        itemList.Clear();
    }
}

// A whole round with a big-endian stereo horn.wav: the horns sound at twice the file's pitch,
// and what the file holds on its left is heard on the left.
TEST_F(Sound, ARoundSoundsABigEndianStereoHornAtPitchTwoWithItsChannelsInPlace) {
    writeLeftToneRifx(folder.path / "horn.wav");
    fs::remove(kOutput);
    auto outcome = harness::runProgram(harness::click(3, 400, 10) + harness::press(300, platform::KEY_ESCAPE) +
                                           harness::press(310, platform::KEY_ESCAPE),
                                       {"hornrush"});
    ASSERT_EQ(outcome.exitStatus, std::optional<int>(0)) << outcome.standardError;
    ASSERT_EQ(soundEnabled, 1) << "no wave device";
    itemList.Clear();

    Tone tone = loudPart(kOutput);
    ASSERT_GT(tone.seconds, 0.1) << "less than a tenth of a second of sound";
    EXPECT_NEAR(tone.hertz, 882, 10) << tone.seconds << " s";
    EXPECT_GT(tone.energy.left, 1000 * tone.energy.right) << tone.energy.left << " " << tone.energy.right;
}

}  // namespace
