/*
 * Tests the WAV loader and the sample converter. LoadAudioSample reads a file, and DecodeWav
 * decodes bytes in memory, into a TAudioSample holding a format, a frame count, a rate and the raw
 * sample bytes; Convert copies such a sample into another format. The testwav helpers build each
 * file in memory, in little-endian RIFF or big-endian RIFX form, and the fixture writes it under
 * TEST_BINARY_DIR. A replaced global operator new records the largest block asked for, so tests
 * can check that sizes declared in a header are measured against the file before any buffer of
 * that size is allocated.
 */
#include "platform/audio_sample.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>

#include "tests/wav.h"

// The largest block that operator new was asked for, so a test sees what a file made it allocate.
static std::atomic<size_t> largest_allocation{0};

// Raises largest_allocation to size with a compare-and-swap loop: when compare_exchange_weak fails
// it reloads seen, and the loop ends once the store succeeds or a value at least as large is
// already there. A zero-byte request still gets a block of its own, and failure throws bad_alloc.
void* operator new(size_t size) {
    size_t seen = largest_allocation.load();
    while (size > seen && !largest_allocation.compare_exchange_weak(seen, size)) {
    }
    if (void* block = std::malloc(size ? size : 1)) return block;
    throw std::bad_alloc();
}
// Out of line, so that the compiler does not pair an inlined free with the new above.
[[gnu::noinline]] void operator delete(void* block) noexcept { std::free(block); }
// The sized form frees the same way, since every block came from malloc above.
[[gnu::noinline]] void operator delete(void* block, size_t) noexcept { std::free(block); }

namespace fs = std::filesystem;
using namespace platform;

namespace {

using Bytes = std::vector<uint8_t>;

using testwav::Wav;

class AudioSampleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every test writes into this one folder; Put truncates, so a name that is used again is
        // rewritten whole.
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
        // length counts frames, the data bytes over channels times bytes per sample: 12 stereo
        // 16-bit bytes are 12 / 4 = 3 frames, and 3 mono 8-bit bytes are 3.
        auto sample = LoadAudioSample(Put(c.name, Wav(c.channels, c.bits, c.hertz, c.data)));
        ASSERT_TRUE(sample) << c.name;
        EXPECT_EQ(sample->format, c.format) << c.name;
        EXPECT_EQ(sample->length, c.length) << c.name;
        EXPECT_EQ(sample->hertz, c.hertz) << c.name;
        EXPECT_EQ(sample->samples, c.data) << c.name;
    }
}

TEST_F(AudioSampleTest, UndecodableFilesGiveNoSample) {
    // whole is a complete mono 16-bit file; its first 30 bytes below end inside the header.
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
    // short-data declares 200 data bytes but carries 50, and six-channels asks for more channels
    // than are taken; each of these, like a missing file, must give no sample at all.
    for (const auto& c : cases) EXPECT_FALSE(LoadAudioSample(Put(c.name, c.bytes))) << c.name;
    EXPECT_FALSE(LoadAudioSample((dir_ / "missing.wav").string()));
}

using testwav::Chunk;
using testwav::FmtBody;
using testwav::Order;
using testwav::Riff;

TEST_F(AudioSampleTest, DecodesBigEndianRifxFiles) {
    struct Case {
        const char* name;
        int channels, bits, hertz;
        Bytes data;  // as in the file
        int format, length;
        Bytes little;  // the same samples little-endian
    } cases[] = {
        {"mono16", 1, 16, 44100, {0x12, 0x34, 0x80, 0x01, 0xFF, 0xFE}, SF_MONO16BE, 3, {0x34, 0x12, 0x01, 0x80, 0xFE, 0xFF}},
        {"stereo16", 2, 16, 22050, {0x01, 0x02, 0xA0, 0xB0, 0x7F, 0xFF, 0x00, 0x10}, SF_STEREO16BE, 2,
         {0x02, 0x01, 0xB0, 0xA0, 0xFF, 0x7F, 0x10, 0x00}},
        {"mono8", 1, 8, 8000, {0x00, 0x80, 0xFF}, SF_MONO8, 3, {0x00, 0x80, 0xFF}},
        {"stereo8", 2, 8, 11025, {0x10, 0x20, 0x30, 0x40}, SF_STEREO8, 2, {0x10, 0x20, 0x30, 0x40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A RIFX file keeps its samples in file order under a big-endian format; 8-bit samples
        // have no byte order, so their format is the same as in RIFF.
        auto sample = LoadAudioSample(Put(std::string("rifx-") + c.name + ".wav",
                                          Wav(Order::Big, c.channels, c.bits, c.hertz, c.data)));
        ASSERT_TRUE(sample);
        EXPECT_EQ(sample->format, c.format);
        EXPECT_EQ(sample->length, c.length);
        EXPECT_EQ(sample->hertz, c.hertz);
        EXPECT_EQ(sample->samples, c.data);
        // The same sound written little-endian decodes to the same values.
        auto riff = LoadAudioSample(Put(std::string("riff-") + c.name + ".wav",
                                        Wav(c.channels, c.bits, c.hertz, c.little)));
        ASSERT_TRUE(riff);
        // Converting the big-endian sample to the RIFF sample's format must swap each 16-bit word:
        // 0x12 0x34 becomes 0x34 0x12.
        auto converted = sample->Convert(riff->format);
        ASSERT_TRUE(converted);
        EXPECT_EQ(converted->samples, riff->samples);
    }
}

// The chunk layouts that real writers produce, and some that only sloppy ones do.
TEST_F(AudioSampleTest, ToleratesChunkLayoutsAroundTheSound) {
    const Bytes sound = {1, 2, 3, 4};
    struct Case {
        const char* name;
        std::string chunks;
        int64_t riff_size;  // -1: the true size
        int format, length;
    };
    // Every layout is tried in both byte orders; only the 16-bit format differs between them.
    for (Order order : {Order::Little, Order::Big}) {
        const std::string fmt = Chunk(order, "fmt ", FmtBody(order, 1, 1, 8000, 16));
        const std::string data = Chunk(order, "data", testwav::Bytes(sound));
        const int mono16 = order == Order::Big ? SF_MONO16BE : SF_MONO16LE;
        // An extensible fmt body: the 16 base bytes with tag 0xFFFE, then a 22-byte extension of
        // valid bits (2), channel mask (4) and a sub-format GUID of 4 + 2 + 2 + 8 = 16 bytes.
        std::string extensible = FmtBody(order, 0xFFFE, 1, 8000, 16);
        testwav::Put(extensible, 22, 2, order);  // extension size
        testwav::Put(extensible, 12, 2, order);  // valid bits, less than the container's
        testwav::Put(extensible, 4, 4, order);   // channel mask
        testwav::Put(extensible, 1, 4, order);   // the PCM sub-format GUID
        testwav::Put(extensible, 0, 2, order);
        testwav::Put(extensible, 0x10, 2, order);
        extensible += std::string("\x80\x00\x00\xAA\x00\x38\x9B\x71", 8);
        // An 18-byte fmt body: the 16 PCM bytes plus an extension size of 0.
        std::string long_fmt = FmtBody(order, 1, 1, 8000, 16);
        testwav::Put(long_fmt, 0, 2, order);  // an empty extension
        // riff_size -1 writes the true size; 0 and 1000 must both still be accepted. When fmt or
        // data appears twice, the first one is used, so the stereo 8-bit fmt and the 8 'x' bytes
        // are ignored.
        const Case cases[] = {
            {"plain", fmt + data, -1, mono16, 2},
            {"a list chunk first", Chunk(order, "LIST", "INFOabc") + fmt + data, -1, mono16, 2},
            {"a fact chunk between", fmt + Chunk(order, "fact", std::string(4, '\0')) + data, -1, mono16, 2},
            {"an 18-byte fmt chunk", Chunk(order, "fmt ", long_fmt) + data, -1, mono16, 2},
            {"extensible PCM", Chunk(order, "fmt ", extensible) + data, -1, mono16, 2},
            {"RIFF size 0", fmt + data, 0, mono16, 2},
            {"RIFF size past the file", fmt + data, 1000, mono16, 2},
            {"the first fmt counts", fmt + Chunk(order, "fmt ", FmtBody(order, 1, 2, 8000, 8)) + data, -1, mono16, 2},
            {"the first data counts", fmt + data + Chunk(order, "data", std::string(8, 'x')), -1, mono16, 2},
            {"bytes after the data", fmt + data + "junk", -1, mono16, 2},
            {"no data", fmt + Chunk(order, "data", ""), -1, mono16, 0},
            {"odd 8-bit data without its pad byte",
             Chunk(order, "fmt ", FmtBody(order, 1, 1, 8000, 8)) + Chunk(order, "data", "abc", false), -1, SF_MONO8, 3},
            {"a block align below the frame size", Chunk(order, "fmt ", FmtBody(order, 1, 2, 8000, 8, 1)) + data, -1,
             SF_STEREO8, 2},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(order == Order::Big ? "RIFX " : "RIFF ") + c.name);
            auto sample = LoadAudioSample(Put("layout.wav", Riff(order, c.chunks, c.riff_size)));
            ASSERT_TRUE(sample);
            EXPECT_EQ(sample->format, c.format);
            EXPECT_EQ(sample->length, c.length);
            EXPECT_EQ(sample->hertz, 8000);
            // The sample holds exactly length frames: 4 mono 16-bit bytes are 2 frames of 2 bytes,
            // and with an empty data chunk both are 0.
            EXPECT_EQ(sample->samples.size(), size_t(c.length) * BytesPerFrame(c.format));
        }
    }
}

TEST_F(AudioSampleTest, MalformedHeadersGiveNoSample) {
    struct Case {
        const char* name;
        std::string file;
    };
    for (Order order : {Order::Little, Order::Big}) {
        auto fmt = [order](int tag, int channels, uint32_t hertz, int bits, int align = -1) {
            return Chunk(order, "fmt ", FmtBody(order, tag, channels, hertz, bits, align));
        };
        auto riff = [order](const std::string& chunks, int64_t size = -1) { return Riff(order, chunks, size); };
        const std::string mono16 = fmt(1, 1, 8000, 16);
        const std::string data = Chunk(order, "data", "abcd");
        std::string extensible = FmtBody(order, 0xFFFE, 1, 8000, 16);
        testwav::Put(extensible, 22, 2, order);
        extensible += std::string(22, '\0');
        // A data header declaring 100 bytes with 4 after it, and a LIST header declaring
        // 0xFFFFFF00 bytes with nothing after it; both declared sizes run past the end of the
        // file.
        std::string data_too_long = "data";
        testwav::Put(data_too_long, 100, 4, order);
        data_too_long += "abcd";
        std::string list_too_long = "LIST";
        testwav::Put(list_too_long, 0xFFFFFF00u, 4, order);
        std::string riff_header = order == Order::Big ? "RIFX" : "RIFF";
        // A PCM fmt body needs 16 bytes, the last two holding bits per sample, so 14 and 15 are
        // too short. Block align may be below the frame, as the tolerated layouts show, but not 0
        // or above it: 4 against a 2-byte mono 16-bit frame. Data must be whole frames, so 5 bytes
        // of mono 16-bit and 6 of stereo 16-bit, whose frames are 4 bytes, are refused.
        const Case cases[] = {
            {"no fmt chunk", riff(data)},
            {"no data chunk", riff(mono16)},
            {"fmt after data", riff(data + mono16)},
            {"fmt of 14 bytes", riff(Chunk(order, "fmt ", FmtBody(order, 1, 1, 8000, 16).substr(0, 14)) + data)},
            {"fmt of 15 bytes", riff(Chunk(order, "fmt ", FmtBody(order, 1, 1, 8000, 16).substr(0, 15)) + data)},
            {"rate 0", riff(fmt(1, 1, 0, 16) + data)},
            {"rate past 2^31 - 1", riff(fmt(1, 1, 0x80000000u, 16) + data)},
            {"no channels", riff(fmt(1, 0, 8000, 16, 2) + data)},
            {"three channels", riff(fmt(1, 3, 8000, 16) + Chunk(order, "data", "abcdef"))},
            {"12 bits", riff(fmt(1, 1, 8000, 12, 2) + data)},
            {"24 bits", riff(fmt(1, 1, 8000, 24) + Chunk(order, "data", "abcdef"))},
            {"32 bits", riff(fmt(1, 1, 8000, 32) + data)},
            {"float samples", riff(fmt(3, 1, 8000, 32) + data)},
            {"ADPCM", riff(fmt(2, 1, 8000, 4, 256) + data)},
            {"extensible with another sub-format", riff(Chunk(order, "fmt ", extensible) + data)},
            {"extensible without its extension", riff(Chunk(order, "fmt ", FmtBody(order, 0xFFFE, 1, 8000, 16)) + data)},
            {"block align 0", riff(fmt(1, 1, 8000, 16, 0) + data)},
            {"block align past the frame", riff(fmt(1, 1, 8000, 16, 4) + data)},
            {"16-bit data of an odd size", riff(mono16 + Chunk(order, "data", "abcde"))},
            {"stereo 16-bit data of half a frame more", riff(fmt(1, 2, 8000, 16) + Chunk(order, "data", "abcdef"))},
            {"data longer than the file", riff(mono16 + data_too_long)},
            {"a chunk before the data longer than the file", riff(mono16 + list_too_long + data)},
            {"an odd chunk without its pad byte first", riff(Chunk(order, "LIST", "abc", false) + mono16 + data)},
            {"RIFF size ending before the data", riff(mono16 + data, 10)},
            {"RIFF size 4", riff(mono16 + data, 4)},
            {"not WAVE", riff_header + std::string("\x28\x00\x00\x00", 4) + "AVI " + mono16 + data},
            {"header cut after its id", riff_header},
            {"header only", riff("")},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(order == Order::Big ? "RIFX " : "RIFF ") + c.name);
            // Put reuses one file name, so each case overwrites the one before.
            EXPECT_FALSE(LoadAudioSample(Put("malformed.wav", c.file)));
        }
    }
}

// A small file that declares a huge sound is refused before anything of that size is allocated.
TEST_F(AudioSampleTest, DeclaredSizesPastTheFileAreRefusedWithoutAllocating) {
    for (Order order : {Order::Little, Order::Big}) {
        // Each declared data size exceeds the 92 bytes present: close to 4 GiB, 1 GiB, and just
        // past the data.
        for (uint32_t declared : {0xFFFFFFFEu, 0x40000000u, 200u}) {
            SCOPED_TRACE(std::to_string(declared) + (order == Order::Big ? " RIFX" : " RIFF"));
            std::string file = Wav(order, 1, 16, 44100, Bytes(92, 7), declared);
            // The file is the 44 header bytes plus the 92 data bytes, with the declared size in
            // its data header.
            ASSERT_EQ(file.size(), 136u);
            std::string path = Put("declares-more.wav", file);
            largest_allocation = 0;
            EXPECT_FALSE(LoadAudioSample(path));
            // Small buffers are allowed, but no block of 1 MiB or more, so the size check must
            // come before any allocation by the declared size.
            EXPECT_LT(largest_allocation.load(), size_t(1) << 20);
        }
    }
}

// A sound of 2^31 bytes or more would overflow the int byte count that OpenAL takes.
TEST(AudioSampleDecode, SoundsOfTwoGigabytesOrMoreAreRefused) {
    // 44 bytes is the canonical header: 12 for the RIFF header, 24 for a fmt chunk with a 16-byte
    // body, and 8 for the data chunk's header.
    const size_t header = 44;
    // 2^31 is the smallest size an int cannot hold; 2^32 - 2 is the largest even size a 32-bit
    // chunk field can state.
    for (uint64_t data_size : {uint64_t(1) << 31, (uint64_t(1) << 32) - 2}) {
        SCOPED_TRACE(data_size);
        const size_t file_size = header + data_size;
        // Untouched pages of an anonymous mapping cost nothing: only the header is written.
        void* mapped = mmap(nullptr, file_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        ASSERT_NE(mapped, MAP_FAILED);
        auto* bytes = static_cast<uint8_t*>(mapped);
        std::string head = Wav(1, 16, 44100, {}, uint32_t(data_size));
        ASSERT_EQ(head.size(), header);
        std::memcpy(bytes, head.data(), header);
        const uint32_t riff_unknown = 0;  // 36 + the data size would not fit its field
        std::memcpy(bytes + 4, &riff_unknown, 4);
        largest_allocation = 0;
        // The length passed is the whole mapping, so the data fits the buffer and only the size
        // limit can refuse it.
        EXPECT_FALSE(DecodeWav(bytes, file_size));
        EXPECT_LT(largest_allocation.load(), size_t(1) << 20);
        // The same header over a sound that fits is taken.
        const uint32_t small = 64;
        // Offset 40 is the data chunk's size field in the 44-byte header; 64 bytes of mono 16-bit
        // are 64 / 2 = 32 frames.
        std::memcpy(bytes + 40, &small, 4);
        auto sample = DecodeWav(bytes, header + small);
        ASSERT_TRUE(sample);
        EXPECT_EQ(sample->length, 32);
        munmap(mapped, file_size);
    }
}

// 8-bit samples are unsigned around 0x80 and 16-bit ones are signed: 0x80 maps to 0x0000, 0xFF to
// 0x7F00 and 0x00 to 0x8000, and the way back keeps the high byte. Mono to stereo copies each
// frame into both channels; stereo to mono averages them, 0x1000 and 0x3000 giving 0x2000.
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
        // length comes from the bytes, so Convert gets consistent input: 4 bytes of stereo 16-bit
        // are 1 frame.
        sample.length = static_cast<int>(c.data.size()) / BytesPerFrame(c.from);
        auto converted = sample.Convert(c.to);
        ASSERT_TRUE(converted) << c.name;
        EXPECT_EQ(converted->format, c.to) << c.name;
        EXPECT_EQ(converted->length, sample.length) << c.name;
        EXPECT_EQ(converted->hertz, 22050) << c.name;
        EXPECT_EQ(converted->samples, c.expected) << c.name;
        // Convert returns a new sample; the source's bytes must stay as they were.
        EXPECT_EQ(sample.samples, c.data) << c.name << ": the original changed";
    }
}

// Formats 0 and 7 must be refused as targets, and 9 as a source. A length of 3 mono 16-bit frames
// needs 6 bytes, but only 4 are present, so that conversion is refused as well.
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
