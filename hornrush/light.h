// The light cone, the light radius and the faint backdrop of difficulty 1.
// Polygons are flat arrays x0, y0, x1, y1, ... in window pixels.
#pragma once
#include <vector>

// Apex, the start point, the points from start in steps (the first repeats the start point),
// then the end point.
std::vector<float> makeLightCone(float x, float y, float angle, float width, float radius, float step);
// Keeps the cone's lit triangle at 3000 x lightFactor square pixels whatever its width.
void updateLightRadius();
void polygonCentroid(const std::vector<float>& polygon, float& cx, float& cy);
void drawLightCone(const std::vector<float>& polygon, float factor);
// Additive: the polygon shrunk by k toward (cx, cy) in full colour, fading to nothing at its outline.
void drawSoftPolygon(const std::vector<float>& polygon, float cx, float cy, float k);
void drawEasyBackdrop();

// A rectangle of the 800 x 600 field in whole pixels.
struct FieldRect {
    int x, y, width, height;
};
// Every pixel that the cone polygon or a disc of the radius round (x, y) can touch, with a
// pixel to spare, clipped to the field; empty (width or height 0) when neither lies on it.
FieldRect litArea(const std::vector<float>& cone, float x, float y, float radius);
