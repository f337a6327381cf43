// The 2D drawing state and the untextured primitives, in window pixels (0,0 top-left, y down).
#pragma once
#include <vector>

namespace platform {

// Light adds, Shade multiplies. Alpha blending is current until a program sets another mode.
enum class Blend { Solid, Alpha, Light, Shade };

void SetColor(int r, int g, int b);
void GetColor(int& r, int& g, int& b);
void SetAlpha(float alpha);
float GetAlpha();
void SetBlend(Blend mode);
Blend GetBlend();
void SetRotation(float degrees);
float GetRotation();
void SetScale(float x, float y);
void GetScale(float& x, float& y);

void DrawRect(float x, float y, float width, float height);
void DrawOval(float x, float y, float width, float height);  // filled ellipse inside the rectangle
void DrawPoly(const std::vector<float>& xy);                 // filled, as a fan from its first vertex
void Plot(float x, float y);                                 // one pixel

// Raw primitives for the horn game: each vertex takes the colour and alpha current when it is sent.
enum class Primitive { TriangleStrip, TriangleFan, Quads };
void BeginPrimitive(Primitive kind);
void Vertex(float x, float y);
void EndPrimitive();

}  // namespace platform
