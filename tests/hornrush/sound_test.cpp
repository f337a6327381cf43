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

struct Energy {
    double left = 0, right = 0;
    int frames = 0;
};

// Sums the squared samples of each channel of a 16-bit stereo wave file.
Energy channelEnergy(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto u16 = [&](size_t at) { return uint32_t(bytes[at] | (bytes[at + 1] << 8)); };
    auto u32 = [&](size_t at) { return u16(at) | (u16(at + 2) << 16); };
    Energy energy;
    int channels = 0, bits = 0;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        std::string id(bytes.begin() + at, bytes.begin() + at + 4);
        size_t size = u32(at + 4);
        if (id == "fmt ") {
            channels = int(u16(at + 10));
            bits = int(u16(at + 22));
        } else if (id == "data") {
            EXPECT_EQ(channels, 2);
            EXPECT_EQ(bits, 16);
            size = std::min(size, bytes.size() - at - 8);
            for (size_t i = at + 8; i + 4 <= at + 8 + size; i += 4) {
                double l = int16_t(u16(i)), r = int16_t(u16(i + 2));
                energy.left += l * l;
                energy.right += r * r;
                ++energy.frames;
            }
        }
        at += 8 + size + (size & 1);
    }
    return energy;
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

}  // namespace
