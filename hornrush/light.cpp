/*
 * Builds the light cone as a fan of points round the player and sizes its radius so the lit area
 * stays fixed. drawLightCone takes the vertex mean from polygonCentroid and hands it to
 * drawSoftPolygon, which draws the cone additively with a soft edge. litArea turns the same cone
 * into the pixel rectangle that drawRound can limit its later drawing to.
 */
#include "hornrush/light.h"

#include <algorithm>
#include <cmath>

#include "hornrush/state.h"
#include "platform/degrees.h"
#include "platform/draw.h"

std::vector<float> makeLightCone(float x, float y, float angle, float width, float radius, float step) {
    const float start = static_cast<float>(angle - width * 0.5);
    const float end = static_cast<float>(angle + width * 0.5);
    // Example: width 20 and step 0.6 give n = 33, so the cone has the apex, the start, 33 stepped
    // points and the end: 36 vertices in 72 floats, the last stepped point at start + 19.2.
    const int n = static_cast<int>(static_cast<double>(width) / static_cast<double>(step));
    std::vector<float> cone;
    cone.reserve(2 * n + 6);
    auto addPoint = [&](float t) {
        cone.push_back(static_cast<float>(x + radius * platform::Sin(t)));
        cone.push_back(static_cast<float>(y + radius * platform::Cos(t)));
    };
    cone.push_back(x);
    cone.push_back(y);
    addPoint(start);
    float t = start;
    for (int i = 0; i < n; ++i) {
        addPoint(t);
        t += step;  // in Float, so the last point may fall short of the end
    }
    addPoint(end);
    return cone;
}

void updateLightRadius() {
    const float h = lightAngle * 0.5f;
    // A lit triangle with legs r and apex angle w has the area r² sin(w/2) cos(w/2), and solving
    // that for 3000 x lightFactor gives this line. Example: width 20 and factor 1 give about 132
    // pixels, and width 80 gives about 78. The width must lie between 0 and 180 degrees, or the
    // divisor is 0 or negative.
    lightRadius = static_cast<float>(
        std::sqrt(6000.0 * lightFactor / (2.0 * platform::Sin(h) * platform::Cos(h))));
}

void polygonCentroid(const std::vector<float>& polygon, float& cx, float& cy) {
    // This is the mean of the vertices, not the area centroid; most cone vertices lie on the arc,
    // so the point sits nearer the arc than the apex.
    const size_t vertices = polygon.size() / 2;
    double sumX = 0;
    double sumY = 0;
    for (size_t i = 0; i < vertices; ++i) {
        sumX += polygon[2 * i];
        sumY += polygon[2 * i + 1];
    }
    cx = static_cast<float>(sumX / vertices);
    cy = static_cast<float>(sumY / vertices);
}

void drawLightCone(const std::vector<float>& polygon, float factor) {
    float cx = 0;
    float cy = 0;
    polygonCentroid(polygon, cx, cy);
    drawSoftPolygon(polygon, cx, cy, factor);
}

void drawSoftPolygon(const std::vector<float>& polygon, float cx, float cy, float k) {
    platform::SetBlend(platform::Blend::Light);
    std::vector<float> inner(polygon.size());
    for (size_t i = 0; i + 1 < polygon.size(); i += 2) {
        inner[i] = static_cast<float>(cx + (static_cast<double>(polygon[i]) - cx) * k);
        inner[i + 1] = static_cast<float>(cy + (static_cast<double>(polygon[i + 1]) - cy) * k);
    }
    platform::DrawPoly(inner);

    // Black outer vertices add nothing, so the light fades out toward the outline.
    int r = 0, g = 0, b = 0;
    // The current colour is read so the inner ring can reuse it after each black outer vertex; the
    // strip leaves that colour set.
    platform::GetColor(r, g, b);
    const size_t vertices = polygon.size() / 2;
    platform::BeginPrimitive(platform::Primitive::TriangleStrip);
    // The loop runs to vertices inclusive so j wraps to 0 and the last quad closes the ring.
    for (size_t i = 0; i <= vertices; ++i) {
        const size_t j = i % vertices;
        platform::SetColor(0, 0, 0);
        platform::Vertex(polygon[2 * j], polygon[2 * j + 1]);
        platform::SetColor(r, g, b);
        platform::Vertex(inner[2 * j], inner[2 * j + 1]);
    }
    platform::EndPrimitive();
}

void drawEasyBackdrop() {
    platform::Plot(400, 0);
    platform::SetColor(255, 255, 0);
    // A yellow apex at the top centre fans out to reddish corners and covers the whole window.
    platform::BeginPrimitive(platform::Primitive::TriangleFan);
    platform::Vertex(400, 0);
    platform::SetColor(255, 50, 75);
    platform::Vertex(0, 600);
    platform::Vertex(0, 0);
    platform::Vertex(800, 0);
    platform::Vertex(800, 600);
    platform::Vertex(0, 600);
    platform::EndPrimitive();
}

FieldRect litArea(const std::vector<float>& cone, float x, float y, float radius) {
    float left = x - radius, right = x + radius, top = y - radius, bottom = y + radius;
    for (size_t i = 0; i + 1 < cone.size(); i += 2) {
        left = std::min(left, cone[i]);
        right = std::max(right, cone[i]);
        top = std::min(top, cone[i + 1]);
        bottom = std::max(bottom, cone[i + 1]);
    }
    // A triangle touches only pixels whose centres lie inside it, so within its corners' box.
    const int x0 = std::clamp(static_cast<int>(std::floor(left)) - 1, 0, 800);
    const int y0 = std::clamp(static_cast<int>(std::floor(top)) - 1, 0, 600);
    // Clamping the far edge to at least the near one keeps width and height from going negative; a
    // cone lying wholly left of the field gives x0 = x1 = 0, so the width is 0.
    const int x1 = std::clamp(static_cast<int>(std::ceil(right)) + 1, x0, 800);
    const int y1 = std::clamp(static_cast<int>(std::ceil(bottom)) + 1, y0, 600);
    return {x0, y0, x1 - x0, y1 - y0};
}
