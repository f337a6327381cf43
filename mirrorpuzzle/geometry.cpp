/*
 * Contact tests that give 1 or 0. Two circles are compared by the distance between their centres
 * and the sum of their radii. Two segments have their lines intersected, and the crossing point is
 * checked against both segments' extents. A segment and a circle are first rejected by a bounding
 * box, then judged by the sign of a quadratic's discriminant.
 */
#include "mirrorpuzzle/geometry.h"

#include <algorithm>
#include <cmath>

int CirclesOverlap(const platform::TVector& a, int ra, const platform::TVector& b, int rb) {
    double dx = static_cast<double>(b.X) - a.X;
    double dy = static_cast<double>(b.Y) - a.Y;
    double d = std::sqrt(dx * dx + dy * dy);
    // Touching counts as overlap: centres 5 apart with radii 3 and 2 give 1.
    return d > static_cast<double>(ra) + rb ? 0 : 1;
}

namespace {

bool InClosed(double v, double a, double b) { return std::min(a, b) <= v && v <= std::max(a, b); }

// |a - b| rounded to Float: the crossing point is compared in single precision.
double FloatDistance(double a, double b) { return static_cast<float>(std::fabs(a - b)); }

}  // namespace

int LinesIntersect(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4) {
    // Two vertical segments on one x have no single crossing point, so their y ranges are checked
    // for overlap instead.
    if (x1 == x2 && x3 == x4 && x1 == x3) {
        if (std::min(y1, y2) <= std::max(y3, y4) && std::max(y1, y2) >= std::min(y3, y4)) return 1;
    }
    if (x1 == x2 && y3 == y4) {
        if (InClosed(x1, x3, x4) && InClosed(y3, y1, y2)) return 1;
    }
    if (x3 == x4 && y1 == y2) {
        if (InClosed(x3, x1, x2) && InClosed(y1, y3, y4)) return 1;
    }
    // Vertical segments have no slope; shift them a little so the line formula still applies.
    const float nudge = 0.1f;
    // The sum is done in double and rounded back to float, the type of x1.
    if (x1 == x2) x1 = static_cast<float>(static_cast<double>(x1) + nudge);
    if (x3 == x4) x3 = static_cast<float>(static_cast<double>(x3) + nudge);

    double m1 = (static_cast<double>(y1) - y2) / (static_cast<double>(x1) - x2);
    double m2 = (static_cast<double>(y3) - y4) / (static_cast<double>(x3) - x4);
    double b1 = y1 - m1 * x1;
    double b2 = y3 - m2 * x3;
    if (m1 == m2) m1 += 0.0001f;  // parallel lines would divide by zero

    float xi = static_cast<float>((b2 - b1) / (m1 - m2));
    float yi = static_cast<float>(b1 + m1 * xi);

    double wa = std::fabs(static_cast<double>(x1) - x2), ha = std::fabs(static_cast<double>(y1) - y2);
    double wb = std::fabs(static_cast<double>(x3) - x4), hb = std::fabs(static_cast<double>(y3) - y4);
    // Example: (0,0)-(4,4) against (0,4)-(4,0) gives m1 = 1, b1 = 0, m2 = -1, b2 = 4, so the point
    // is (2, 2). It lies within 4 of every end on both axes, and the result is 1.
    bool on_a = FloatDistance(xi, x1) <= wa && FloatDistance(xi, x2) <= wa &&
                FloatDistance(yi, y1) <= ha && FloatDistance(yi, y2) <= ha;
    bool on_b = FloatDistance(xi, x3) <= wb && FloatDistance(xi, x4) <= wb &&
                FloatDistance(yi, y3) <= hb && FloatDistance(yi, y4) <= hb;
    return on_a && on_b ? 1 : 0;
}

int LineIntersectsCircle(float x, float y, float dx, float dy, float cx, float cy, float r) {
    double X = x, Y = y, DX = dx, DY = dy, CX = cx, CY = cy, R = r;
    // The box test on each axis depends on the extent's sign, and a zero extent takes the else
    // branch. So a segment from (0,0) with extent (10,0) misses a circle at (5,3) of radius 2,
    // since 3 - 2 > 0.
    if (DX > 0) {
        if (CX + R < X || CX - R > X + DX) return 0;
    } else {
        if (CX - R > X || CX + R < X + DX) return 0;
    }
    if (DY > 0) {
        if (CY + R < Y || CY - R > Y + DY) return 0;
    } else {
        if (CY - R > Y || CY + R < Y + DY) return 0;
    }
    // Only the line through the segment is tested against the circle; the boxes above bound it.
    double A = DX * DX + DY * DY;
    double B = 2 * DX * (X - CX) + 2 * DY * (Y - CY);
    double C = CX * CX + CY * CY + X * X + Y * Y - 2 * (X * CX + Y * CY) - R * R;
    // With a segment from (0,0) with extent (10,0) and a circle at (5,1) of radius 2: A = 100, B =
    // -100, C = 22, and the discriminant is 1200 > 0, so the result is 1. A tangent line, whose
    // discriminant is 0, gives 0.
    return B * B - 4 * A * C > 0 ? 1 : 0;
}
