// The millisecond clock and the seedable random generator.
#pragma once

namespace platform {

int Millisecs();  // milliseconds since the system started, wrapping as a signed 32-bit value

void SeedRnd(int seed);
int Rand(int low, int high);           // closed range [low, high]
double Rnd(double low, double high);   // half-open range [low, high)

}  // namespace platform
