// PCM WAV files made by the tests that load sound, in either byte order: RIFF files are
// little-endian, RIFX files big-endian (their sizes, header fields and 16-bit samples).
#pragma once
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace testwav {

enum class Order { Little, Big };

inline void Put(std::string& out, uint32_t value, int bytes, Order order = Order::Little) {
    for (int i = 0; i < bytes; ++i) {
        int shift = order == Order::Big ? 8 * (bytes - 1 - i) : 8 * i;
        out += static_cast<char>(value >> shift & 0xFF);
    }
}

// One chunk: its id, its size and its body, with the pad byte that follows an odd body.
inline std::string Chunk(Order order, const std::string& id, const std::string& body, bool pad = true) {
    std::string out = id;
    Put(out, static_cast<uint32_t>(body.size()), 4, order);
    out += body;
    if (pad && body.size() % 2 == 1) out += '\0';
    return out;
}

// The body of a "fmt " chunk; block_align -1 is the frame size channels x bits / 8.
inline std::string FmtBody(Order order, int tag, int channels, uint32_t hertz, int bits, int block_align = -1) {
    int frame = channels * bits / 8;
    std::string out;
    Put(out, tag, 2, order);
    Put(out, channels, 2, order);
    Put(out, hertz, 4, order);
    Put(out, static_cast<uint32_t>(hertz * static_cast<uint32_t>(frame)), 4, order);
    Put(out, block_align < 0 ? frame : block_align, 2, order);
    Put(out, bits, 2, order);
    return out;
}

// The RIFF (or RIFX) header around the chunks; size_field -1 is the true size.
inline std::string Riff(Order order, const std::string& chunks, int64_t size_field = -1) {
    std::string out = order == Order::Big ? "RIFX" : "RIFF";
    Put(out, static_cast<uint32_t>(size_field < 0 ? chunks.size() + 4 : size_field), 4, order);
    return out + "WAVE" + chunks;
}

inline std::string Bytes(const std::vector<uint8_t>& data) { return std::string(data.begin(), data.end()); }

// data holds the samples as they stand in the file (16-bit ones big-endian in a RIFX file);
// data_size_field lets a test claim more data than the file holds.
inline std::string Wav(Order order, int channels, int bits, int hertz, const std::vector<uint8_t>& data,
                       uint32_t data_size_field = 0) {
    std::string out = Chunk(order, "fmt ", FmtBody(order, 1, channels, hertz, bits));
    out += "data";
    Put(out, data_size_field ? data_size_field : static_cast<uint32_t>(data.size()), 4, order);
    out += Bytes(data);
    return Riff(order, out, data_size_field ? std::min<int64_t>(36 + int64_t(data_size_field), 0xFFFFFFFF) : -1);
}

inline std::string Wav(int channels, int bits, int hertz, const std::vector<uint8_t>& data,
                       uint32_t data_size_field = 0) {
    return Wav(Order::Little, channels, bits, hertz, data, data_size_field);
}

inline void WriteWav(const std::string& path, int channels, int bits, int hertz, const std::vector<uint8_t>& data,
                     Order order = Order::Little) {
    std::ofstream(path, std::ios::binary) << Wav(order, channels, bits, hertz, data);
}

}  // namespace testwav
