// Byte buffers.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class TBank {
public:
    explicit TBank(int size);
    static std::shared_ptr<TBank> Load(const std::string& path);  // null when unreadable
    bool Save(const std::string& path) const;                      // atomic replacement
    int Size() const { return static_cast<int>(bytes_.size()); }
    // Offsets outside the buffer throw std::out_of_range.
    int PeekByte(int offset) const;
    void PokeByte(int offset, int value);  // stores the low 8 bits

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace platform
