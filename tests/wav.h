// PCM WAV files made by the tests that load sound.
#pragma once
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace testwav {

inline void PutLE(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

// data_size_field lets a test claim more data than the file holds.
inline std::string Wav(int channels, int bits, int hertz, const std::vector<uint8_t>& data,
                       uint32_t data_size_field = 0) {
    uint32_t data_size = data_size_field ? data_size_field : static_cast<uint32_t>(data.size());
    std::string out = "RIFF";
    PutLE(out, 36 + data_size, 4);
    out += "WAVEfmt ";
    PutLE(out, 16, 4);
    PutLE(out, 1, 2);  // PCM
    PutLE(out, channels, 2);
    PutLE(out, hertz, 4);
    PutLE(out, hertz * channels * bits / 8, 4);
    PutLE(out, channels * bits / 8, 2);
    PutLE(out, bits, 2);
    out += "data";
    PutLE(out, data_size, 4);
    out.append(data.begin(), data.end());
    return out;
}

inline void WriteWav(const std::string& path, int channels, int bits, int hertz,
                     const std::vector<uint8_t>& data) {
    std::ofstream(path, std::ios::binary) << Wav(channels, bits, hertz, data);
}

}  // namespace testwav
