/*
 * A byte buffer, either zeroed at a given size or filled from a whole file, that saves back whole
 * and is read or written one byte at a time, with each access checked against Size().
 */
#include "platform/bank.h"

#include <stdexcept>

#include "platform/stream.h"

namespace platform {

TBank::TBank(int size) {
    if (size < 0) throw std::invalid_argument("TBank: negative size");
    bytes_.resize(static_cast<size_t>(size));
}

std::shared_ptr<TBank> TBank::Load(const std::string& path) {
    auto bytes = ReadWholeFile(path);
    // Files over INT32_MAX bytes are refused, so Size() and every offset fit an int.
    if (!bytes || bytes->size() > static_cast<size_t>(INT32_MAX)) return nullptr;
    auto bank = std::make_shared<TBank>(0);
    bank->bytes_ = std::move(*bytes);
    return bank;
}

bool TBank::Save(const std::string& path) const {
    return WriteWholeFile(path, bytes_.data(), bytes_.size());
}

int TBank::PeekByte(int offset) const {
    if (offset < 0 || offset >= Size()) throw std::out_of_range("TBank::PeekByte: offset outside the bank");
    // The stored byte comes back as a value from 0 to 255.
    return bytes_[static_cast<size_t>(offset)];
}

void TBank::PokeByte(int offset, int value) {
    if (offset < 0 || offset >= Size()) throw std::out_of_range("TBank::PokeByte: offset outside the bank");
    bytes_[static_cast<size_t>(offset)] = static_cast<uint8_t>(value);
}

}  // namespace platform
