#include "platform/audio_sample.h"

#include <SDL.h>

#include <climits>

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

int SampleFormatOf(const SDL_AudioSpec& spec) {
    if (spec.channels != 1 && spec.channels != 2) return 0;
    bool stereo = spec.channels == 2;
    switch (spec.format) {
        case AUDIO_U8: return stereo ? SF_STEREO8 : SF_MONO8;
        case AUDIO_S16LSB: return stereo ? SF_STEREO16LE : SF_MONO16LE;
        case AUDIO_S16MSB: return stereo ? SF_STEREO16BE : SF_MONO16BE;
        default: return 0;
    }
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

AudioSample LoadAudioSample(const std::string& path) {
    // A file cut short is refused rather than played in part.
    SDL_SetHint(SDL_HINT_WAVE_TRUNCATION, "strict");
    SDL_RWops* file = SDL_RWFromFile(NativePath(path).c_str(), "rb");
    if (!file) return nullptr;
    SDL_AudioSpec spec;
    Uint8* data = nullptr;
    Uint32 size = 0;
    if (!SDL_LoadWAV_RW(file, 1, &spec, &data, &size)) return nullptr;
    auto sample = std::make_shared<TAudioSample>();
    sample->format = SampleFormatOf(spec);
    int frame = BytesPerFrame(sample->format);
    if (frame > 0 && size / frame > INT_MAX) frame = 0;
    if (frame > 0) {
        sample->length = static_cast<int>(size / frame);
        sample->hertz = spec.freq;
        sample->samples.assign(data, data + static_cast<size_t>(sample->length) * frame);
    }
    SDL_FreeWAV(data);
    return frame > 0 ? sample : nullptr;
}

}  // namespace platform
