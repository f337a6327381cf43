#include "platform/audio_sample.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>

#include "platform/stream.h"

namespace platform {

int BytesPerFrame(int format) {
    switch (format) {
        case SF_MONO8: return 1;
        case SF_MONO16LE: case SF_MONO16BE: case SF_STEREO8: return 2;
        case SF_STEREO16LE: case SF_STEREO16BE: return 4;
        default: return 0;
    }
}

namespace {

int Channels(int format) { return format >= SF_STEREO8 ? 2 : 1; }
bool Is8Bit(int format) { return format == SF_MONO8 || format == SF_STEREO8; }
bool IsBigEndian(int format) { return format == SF_MONO16BE || format == SF_STEREO16BE; }

// One channel value of a frame as signed 16 bits; 8-bit samples are unsigned around 128.
int ReadValue(const uint8_t* p, int format) {
    if (Is8Bit(format)) return (p[0] - 128) * 256;
    int hi = IsBigEndian(format) ? p[0] : p[1];
    int lo = IsBigEndian(format) ? p[1] : p[0];
    return static_cast<int16_t>(static_cast<uint16_t>(hi << 8 | lo));
}

void WriteValue(uint8_t* p, int format, int value) {
    if (Is8Bit(format)) {
        p[0] = static_cast<uint8_t>((value >> 8) + 128);
        return;
    }
    auto bits = static_cast<uint16_t>(value);
    p[IsBigEndian(format) ? 0 : 1] = static_cast<uint8_t>(bits >> 8);
    p[IsBigEndian(format) ? 1 : 0] = static_cast<uint8_t>(bits & 0xFF);
}

// A WAV file's bytes; RIFX files hold every number big-endian.
struct WavBytes {
    const uint8_t* data;
    bool big_endian;

    uint32_t U16(uint64_t at) const {
        const uint8_t* p = data + at;
        return big_endian ? uint32_t(p[0]) << 8 | p[1] : uint32_t(p[1]) << 8 | p[0];
    }
    uint32_t U32(uint64_t at) const {
        return big_endian ? U16(at) << 16 | U16(at + 2) : U16(at + 2) << 16 | U16(at);
    }
    bool Is(uint64_t at, const char* id) const { return std::memcmp(data + at, id, 4) == 0; }
};

struct WavFormat {
    uint32_t tag, channels, hertz, block_align, bits;
};

constexpr uint32_t kPcm = 1;
constexpr const char* kNotWav = "not a WAV file";
constexpr const char* kNoFormat = "no format chunk before the sound data";
constexpr const char* kNotPlainPcm = "not plain PCM of one or two channels of 8 or 16 bits";
constexpr uint32_t kExtensible = 0xFFFE;
constexpr uint8_t kGuidTail[8] = {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// The "fmt " chunk at body; an extensible header counts as PCM when its sub-format is PCM.
std::optional<WavFormat> ReadFormat(const WavBytes& wav, uint64_t body, uint64_t size) {
    if (size < 16) return std::nullopt;
    WavFormat f{wav.U16(body), wav.U16(body + 2), wav.U32(body + 4), wav.U16(body + 12), wav.U16(body + 14)};
    if (f.tag == kExtensible) {
        if (size < 40 || wav.U16(body + 16) < 22) return std::nullopt;
        const uint64_t guid = body + 24;
        const bool pcm = wav.U32(guid) == kPcm && wav.U16(guid + 4) == 0 && wav.U16(guid + 6) == 0x10 &&
                         std::memcmp(wav.data + guid + 8, kGuidTail, sizeof kGuidTail) == 0;
        f.tag = pcm ? kPcm : 0;
    }
    return f;
}

// 0 for anything but PCM of one or two channels, 8 or 16 bits, at a rate an int holds.
// A block align below the frame size is let through: sloppy writers leave it so.
int SampleFormatOf(const WavFormat& f, bool big_endian) {
    if (f.tag != kPcm || f.hertz == 0 || f.hertz > INT_MAX) return 0;
    if ((f.channels != 1 && f.channels != 2) || (f.bits != 8 && f.bits != 16)) return 0;
    if (f.block_align == 0 || f.block_align > f.channels * f.bits / 8) return 0;
    const bool stereo = f.channels == 2;
    if (f.bits == 8) return stereo ? SF_STEREO8 : SF_MONO8;
    if (big_endian) return stereo ? SF_STEREO16BE : SF_MONO16BE;
    return stereo ? SF_STEREO16LE : SF_MONO16LE;
}

// Whole frames only: a file cut short is refused rather than played in part. At most
// INT_MAX bytes, so that length x bytes per frame fits the int that OpenAL takes.
AudioSample MakeSample(const WavBytes& wav, const WavFormat& f, uint64_t body, uint64_t size) {
    const int format = SampleFormatOf(f, wav.big_endian);
    const uint64_t frame = BytesPerFrame(format);
    if (frame == 0) return FailLoad(kNotPlainPcm);
    if (size % frame != 0) return FailLoad("cut short");
    if (size > INT_MAX) return FailLoad("over 2 GB of sound");
    auto sample = std::make_shared<TAudioSample>();
    sample->format = format;
    sample->hertz = static_cast<int>(f.hertz);
    sample->length = static_cast<int>(size / frame);
    sample->samples.assign(wav.data + body, wav.data + body + size);
    return sample;
}

}  // namespace

std::shared_ptr<TAudioSample> TAudioSample::Convert(int to_format) const {
    int from_size = BytesPerFrame(format);
    int to_size = BytesPerFrame(to_format);
    if (from_size == 0 || to_size == 0 || length < 0 ||
        samples.size() < static_cast<size_t>(length) * from_size) {
        return nullptr;
    }
    auto out = std::make_shared<TAudioSample>();
    out->length = length;
    out->hertz = hertz;
    out->format = to_format;
    out->samples.resize(static_cast<size_t>(length) * to_size);
    int from_channels = Channels(format), to_channels = Channels(to_format);
    int from_step = from_size / from_channels, to_step = to_size / to_channels;
    for (size_t frame = 0; frame < static_cast<size_t>(length); ++frame) {
        const uint8_t* in = samples.data() + frame * from_size;
        uint8_t* dst = out->samples.data() + frame * to_size;
        int left = ReadValue(in, format);
        int right = from_channels == 2 ? ReadValue(in + from_step, format) : left;
        if (to_channels == 2) {
            WriteValue(dst, to_format, left);
            WriteValue(dst + to_step, to_format, right);
        } else {
            WriteValue(dst, to_format, (left + right) / 2);
        }
    }
    return out;
}

AudioSample DecodeWav(const uint8_t* bytes, size_t size) {
    if (size < 12) return FailLoad(kNotWav);
    const bool big_endian = std::memcmp(bytes, "RIFX", 4) == 0;
    if (!big_endian && std::memcmp(bytes, "RIFF", 4) != 0) return FailLoad(kNotWav);
    const WavBytes wav{bytes, big_endian};
    if (!wav.Is(8, "WAVE")) return FailLoad(kNotWav);
    // Chunks start within the RIFF size (0 from writers that never filled it in: the whole
    // file), and each one's contents must lie in the file.
    const uint64_t riff_size = wav.U32(4);
    const uint64_t end = riff_size == 0 ? size : std::min<uint64_t>(size, 8 + riff_size);
    std::optional<WavFormat> format;
    for (uint64_t at = 12; at + 8 <= end;) {
        const uint64_t body = at + 8;
        const uint64_t chunk_size = wav.U32(at + 4);
        if (chunk_size > size - body) return FailLoad("cut short");
        if (wav.Is(at, "data")) return format ? MakeSample(wav, *format, body, chunk_size) : FailLoad(kNoFormat);
        if (wav.Is(at, "fmt ") && !format) {
            format = ReadFormat(wav, body, chunk_size);
            if (!format) return FailLoad(kNotPlainPcm);
        }
        at = body + chunk_size + (chunk_size & 1);
    }
    return FailLoad("no sound data");
}

AudioSample LoadAudioSample(const std::string& path) {
    auto bytes = ReadWholeFile(path);
    if (!bytes) return nullptr;
    return DecodeWav(bytes->data(), bytes->size());
}

}  // namespace platform
