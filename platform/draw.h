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

// Used by the image and font modules and the window.
namespace draw {
void Flush();                // sends the batched geometry to OpenGL
long BatchNumber();          // counts the batches, so a texture page knows what the open one drew
// What the batches sent to OpenGL since the last take (benchmarks and draw-count tests).
struct Stats {
    long draw_calls = 0;
    long vertices = 0;
};
Stats TakeStats();
void ResetGLState();         // the window's context is new: set OpenGL's state from ours
void ForgetTexture(unsigned texture);  // about to be deleted or refilled: the batch using it goes out
// Makes the open batch one that draws from this texture in the current blend.
void BeginImage(unsigned texture, bool page);
// A textured quad with corners (x0, y0)-(x1, y1) relative to the drawing position (x, y),
// before scale and rotation, in the current colour, alpha and blend. A page (see atlas.h)
// shares its batch with shapes.
// Opaque: every texel of the frame has full alpha.
void TexturedQuad(unsigned texture, bool page, bool opaque, float x, float y, float x0, float y0,
                  float x1, float y1, float u0, float v0, float u1, float v1);
}  // namespace draw

}  // namespace platform
