// Any bytes as a WAV file through the platform's decoder, and every conversion of what it
// accepts.
#include <cstdint>

#include "input_file.h"
#include "platform/audio_sample.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::AudioSample sample = platform::DecodeWav(data, size);
    if (!sample) return 0;
    int frame = platform::BytesPerFrame(sample->format);
    fuzz::Check(frame > 0 && sample->length >= 0);
    fuzz::Check(sample->samples.size() == size_t(sample->length) * size_t(frame));
    fuzz::Check(sample->samples.size() <= size);
    for (int format = platform::SF_MONO8; format <= platform::SF_STEREO16BE; ++format) {
        platform::AudioSample converted = sample->Convert(format);
        fuzz::Check(converted && converted->length == sample->length && converted->hertz == sample->hertz);
    }
    return 0;
}
