/*
 * Models the water as one level and a five-point outline reaching in from the bottom-right corner.
 * addWater changes the level and rebuilds the outline, drawWater draws it with a soft edge, and
 * isInWater tests a point against it. Both of those see a new level only after addWater has run.
 */
#include "hornrush/water.h"

#include <cmath>
#include <vector>

#include "hornrush/state.h"
#include "platform/draw.h"

void addWater(float delta) {
    waterLevel += delta;
    const float rx = 800 * waterLevel;
    const float ry = 600 * waterLevel;
    // Example: level 0.5 gives rx 400 and ry 300, so the middle point (0.7, 0.7) becomes (280,
    // 210), which is the window point (520, 390).
    const float shape[5][2] = {{1.0f, 0.0f}, {0.9f, 0.3f}, {0.7f, 0.7f}, {0.3f, 0.9f}, {0.0f, 1.0f}};
    for (int i = 0; i < 5; ++i) {
        waterOutline[i][0] = static_cast<float>(static_cast<double>(shape[i][0]) * rx);
        waterOutline[i][1] = static_cast<float>(static_cast<double>(shape[i][1]) * ry);
    }
}

void drawWater() {
    std::vector<float> polygon;
    for (const auto& point : waterOutline) {
        polygon.push_back(800 - point[0]);
        polygon.push_back(600 - point[1]);
    }
    polygon.push_back(800);
    polygon.push_back(600);
    platform::DrawPoly(polygon);

    // A band a tenth of the water's size wide fades from the water's tint to no change.
    platform::BeginPrimitive(platform::Primitive::TriangleStrip);
    for (const auto& point : waterOutline) {
        platform::SetColor(0, 0, 255);
        platform::Vertex(800 - point[0], 600 - point[1]);
        platform::SetColor(255, 255, 255);
        platform::Vertex(static_cast<float>(800 - 1.1 * point[0]), static_cast<float>(600 - 1.1 * point[1]));
    }
    platform::SetAlpha(1.0f);
    platform::EndPrimitive();
}

int isInWater(float x, float y) {
    const float X = 800 - x;
    const float Y = 600 - y;
    for (const auto& point : waterOutline) {
        if (point[0] == X) return Y < point[1] ? 1 : 0;
    }
    for (int i = 0; i < 4; ++i) {
        const float x0 = waterOutline[i][0], y0 = waterOutline[i][1];
        const float x1 = waterOutline[i + 1][0], y1 = waterOutline[i + 1][1];
        // Outline x falls from point to point, so segment i covers X from x1 to x0.
        if (X > x0 || X < x1) continue;
        if (Y > y0 && Y > y1) continue;
        if (Y < y0 && Y < y1) return 1;
        // X lies strictly between x1 and x0 here, so neither division is by zero.
        const float edgeSlope = std::fabs(y0 - y1) / std::fabs(x0 - x1);
        const float pointSlope = std::fabs(y1 - Y) / std::fabs(x1 - X);
        // Example at level 0.5: X 300, Y 150 lies on the segment from (360, 90) to (280, 210); the
        // edge slope is 1.5 and the point slope is 60 / 20 = 3, so the point is in water.
        if (pointSlope > edgeSlope) return 1;
    }
    return 0;
}
