// The batch behind the drawing state: internal to the platform (the image and font modules
// and the window), its tests and the benchmarks; the games never include it.
#pragma once

namespace platform::draw {

// The most vertices one draw call carries: a fuller batch goes on in the next call.
inline constexpr unsigned long kBatchVertices = 65536;
void Flush();                // sends the batched geometry to OpenGL, and a clear owed before it
// Clears the whole window, whatever the viewport, before what is drawn next. Clipped: the
// scissor test is on now, as it will be when the clear is sent.
void Clear(bool clipped);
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
// shares its batch with shapes. Opaque: every texel of the frame has full alpha.
void TexturedQuad(unsigned texture, bool page, bool opaque, float x, float y, float x0, float y0,
                  float x1, float y1, float u0, float v0, float u1, float v1);
// Where the point (lx, ly) relative to the drawing position (x, y) lands in the window, scaled
// and rotated exactly as the quads above place their corners.
void Transform(float x, float y, float lx, float ly, float& out_x, float& out_y);
}  // namespace platform::draw
