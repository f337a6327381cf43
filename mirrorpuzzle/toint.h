// Float to Int as the game truncates drawing positions: toward zero, clamped to the Int range,
// NaN gives 0. Scripts may place things anywhere, and a plain cast of a value outside the
// range is undefined.
#pragma once
#include <climits>
#include <cmath>

inline int TruncToInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}
