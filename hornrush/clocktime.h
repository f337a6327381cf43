// Times on the millisecond clock, which wraps as a signed 32-bit value: sums and differences
// wrap with it, so they stay right across the wrap.
#pragma once
#include <cstdint>

inline int msBetween(int later, int earlier) {
    return static_cast<int32_t>(static_cast<uint32_t>(later) - static_cast<uint32_t>(earlier));
}

inline int msAfter(int time, int ms) {
    return static_cast<int32_t>(static_cast<uint32_t>(time) + static_cast<uint32_t>(ms));
}
