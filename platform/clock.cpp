#include "platform/clock.h"

#include <time.h>

#include <cstdint>
#include <utility>

#include "platform/drive_hooks.h"

namespace platform {

namespace {
// xorshift64*: small, fast and the same sequence for a seed on every machine.
uint64_t g_rng_state = 0x9E3779B97F4A7C15ull;

uint64_t NextRandom() {
    g_rng_state ^= g_rng_state >> 12;
    g_rng_state ^= g_rng_state << 25;
    g_rng_state ^= g_rng_state >> 27;
    return g_rng_state * 0x2545F4914F6CDD1Dull;
}
}  // namespace

int Millisecs() {
    if (drive::Active()) return drive::Now();
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    uint64_t ms = uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u;
    return int32_t(uint32_t(ms));  // wraps like a 32-bit tick counter
}

void SeedRnd(int seed) {
    // Spread the seed so that neighbouring seeds start far apart; zero would stick forever.
    uint64_t s = uint64_t(uint32_t(seed)) * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull;
    g_rng_state = s ? s : 1;
}

int Rand(int low, int high) {
    if (low > high) std::swap(low, high);
    uint64_t span = uint64_t(int64_t(high) - int64_t(low)) + 1;
    return int(int64_t(low) + int64_t(NextRandom() % span));
}

double Rnd(double low, double high) {
    double unit = double(NextRandom() >> 11) * (1.0 / 9007199254740992.0);  // [0, 1)
    double value = low + (high - low) * unit;
    return value < high || low == high ? value : low;  // rounding must not reach the top
}

}  // namespace platform
