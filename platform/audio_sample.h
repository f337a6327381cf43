// Decoded sound samples.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

enum SampleFormat {
    SF_MONO8 = 1,
    SF_MONO16LE = 2,
    SF_MONO16BE = 3,
    SF_STEREO8 = 4,
    SF_STEREO16LE = 5,
    SF_STEREO16BE = 6,
};
int BytesPerFrame(int format);

struct TAudioSample {
    std::vector<uint8_t> samples;
    int length = 0;  // frames
    int hertz = 0;
    int format = 0;
    std::shared_ptr<TAudioSample> Convert(int to_format) const;
};
using AudioSample = std::shared_ptr<TAudioSample>;

// PCM WAV, RIFF (little-endian) or RIFX (big-endian), one or two channels of 8 or 16 bits;
// null when the file cannot be read or is anything else, cut short, or over INT_MAX bytes of
// sound, so that length x BytesPerFrame(format) always fits an int.
AudioSample LoadAudioSample(const std::string& path);
AudioSample DecodeWav(const uint8_t* bytes, size_t size);  // the bytes of a whole file

}  // namespace platform
