#include "platform/audio_sample.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/wav.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

using Bytes = std::vector<uint8_t>;

using testwav::Wav;

class AudioSampleTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path(TEST_BINARY_DIR) / "platform_audio_files";
        fs::create_directories(dir_);
    }
    std::string Put(const std::string& name, const std::string& bytes) const {
        std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    fs::path dir_;
};

TEST_F(AudioSampleTest, DecodesPcmWavFilesIntoFormatLengthAndRate) {
    struct Case {
        const char* name;
        int channels, bits, hertz;
        Bytes data;
        int format, length;
    } cases[] = {
        {"mono8.wav", 1, 8, 22050, {0x00, 0x80, 0xFF}, SF_MONO8, 3},
        {"mono16.wav", 1, 16, 44100, {0x01, 0x02, 0x03, 0x04}, SF_MONO16LE, 2},
        {"stereo8.wav", 2, 8, 8000, {0x10, 0x20, 0x30, 0x40}, SF_STEREO8, 2},
        {"stereo16.wav", 2, 16, 11025, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, SF_STEREO16LE, 3},
    };
    for (const auto& c : cases) {
        auto sample = LoadAudioSample(Put(c.name, Wav(c.channels, c.bits, c.hertz, c.data)));
        ASSERT_TRUE(sample) << c.name;
        EXPECT_EQ(sample->format, c.format) << c.name;
        EXPECT_EQ(sample->length, c.length) << c.name;
        EXPECT_EQ(sample->hertz, c.hertz) << c.name;
        EXPECT_EQ(sample->samples, c.data) << c.name;
    }
}

TEST_F(AudioSampleTest, UndecodableFilesGiveNoSample) {
    std::string whole = Wav(1, 16, 44100, Bytes(200, 7));
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"text.wav", "this is not a sound\n"},
        {"empty.wav", ""},
        {"header-only.wav", whole.substr(0, 30)},
        {"short-data.wav", Wav(1, 16, 44100, Bytes(50, 7), 200)},
        {"six-channels.wav", Wav(6, 16, 44100, Bytes(120, 7))},
    };
    for (const auto& c : cases) EXPECT_FALSE(LoadAudioSample(Put(c.name, c.bytes))) << c.name;
    EXPECT_FALSE(LoadAudioSample((dir_ / "missing.wav").string()));
}

TEST(AudioSampleConvert, ConvertsBetweenByteOrdersSizesAndChannels) {
    struct Case {
        const char* name;
        int from;
        Bytes data;
        int to;
        Bytes expected;
    } cases[] = {
        {"mono BE to LE", SF_MONO16BE, {0x12, 0x34, 0xFF, 0x00}, SF_MONO16LE, {0x34, 0x12, 0x00, 0xFF}},
        {"stereo BE to LE", SF_STEREO16BE, {0x12, 0x34, 0x56, 0x78}, SF_STEREO16LE, {0x34, 0x12, 0x78, 0x56}},
        {"LE to BE", SF_MONO16LE, {0x34, 0x12}, SF_MONO16BE, {0x12, 0x34}},
        {"same format", SF_STEREO8, {1, 2}, SF_STEREO8, {1, 2}},
        {"8 to 16 bit", SF_MONO8, {0x80, 0xFF, 0x00}, SF_MONO16LE, {0x00, 0x00, 0x00, 0x7F, 0x00, 0x80}},
        {"16 to 8 bit", SF_MONO16LE, {0x00, 0x7F, 0x00, 0x80}, SF_MONO8, {0xFF, 0x00}},
        {"mono to stereo", SF_MONO16LE, {0x34, 0x12}, SF_STEREO16LE, {0x34, 0x12, 0x34, 0x12}},
        {"stereo to mono", SF_STEREO16LE, {0x00, 0x10, 0x00, 0x30}, SF_MONO16LE, {0x00, 0x20}},
    };
    for (const auto& c : cases) {
        TAudioSample sample;
        sample.format = c.from;
        sample.hertz = 22050;
        sample.samples = c.data;
        sample.length = static_cast<int>(c.data.size()) / BytesPerFrame(c.from);
        auto converted = sample.Convert(c.to);
        ASSERT_TRUE(converted) << c.name;
        EXPECT_EQ(converted->format, c.to) << c.name;
        EXPECT_EQ(converted->length, sample.length) << c.name;
        EXPECT_EQ(converted->hertz, 22050) << c.name;
        EXPECT_EQ(converted->samples, c.expected) << c.name;
        EXPECT_EQ(sample.samples, c.data) << c.name << ": the original changed";
    }
}

TEST(AudioSampleConvert, RefusesUnknownFormatsAndShortData) {
    TAudioSample sample;
    sample.format = SF_MONO16BE;
    sample.length = 2;
    sample.samples = {1, 2, 3, 4};
    EXPECT_FALSE(sample.Convert(0));
    EXPECT_FALSE(sample.Convert(7));
    sample.length = 3;  // claims more frames than the data holds
    EXPECT_FALSE(sample.Convert(SF_MONO16LE));
    sample.format = 9;
    EXPECT_FALSE(sample.Convert(SF_MONO16LE));
}

}  // namespace
