// Trigonometry in degrees, as both games compute angles.
#pragma once
#include <cmath>

namespace platform {

inline constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
inline double Sin(double degrees) { return std::sin(degrees * kDegToRad); }
inline double Cos(double degrees) { return std::cos(degrees * kDegToRad); }
inline double ATan2(double y, double x) { return std::atan2(y, x) / kDegToRad; }

}  // namespace platform
