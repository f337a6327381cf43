#include "platform/draw.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/degrees.h"
#include "platform/drive.h"
#include "platform/graphics.h"

namespace platform {

namespace {
struct State {
    int r = 255, g = 255, b = 255;
    float alpha = 1;
    Blend blend = Blend::Alpha;
    float rotation = 0;
    float cos = 1, sin = 0;
    float scale_x = 1, scale_y = 1;
    uint8_t rgba[4] = {255, 255, 255, 255};
};
State g_state;

// Quads and triangles are batched; a batch ends where the texture, the blend or the kind of
// primitive changes.
struct BatchVertex {
    float x, y, u, v;
    uint8_t rgba[4];
};
std::vector<BatchVertex> g_batch;
unsigned g_batch_texture = 0;
Blend g_batch_blend = Blend::Alpha;
GLenum g_batch_mode = GL_TRIANGLES;

// What OpenGL currently has, to skip redundant state changes.
int g_gl_blend = -1;
long g_gl_texture = -1;

struct RawPrimitive {
    bool open = false;
    Primitive kind = Primitive::TriangleStrip;
    std::vector<BatchVertex> vertices;
};
RawPrimitive g_raw;

draw::Stats g_stats;

void UpdateColour() {
    g_state.rgba[0] = uint8_t(g_state.r);
    g_state.rgba[1] = uint8_t(g_state.g);
    g_state.rgba[2] = uint8_t(g_state.b);
    g_state.rgba[3] = uint8_t(std::lround(std::clamp(g_state.alpha, 0.0f, 1.0f) * 255));
}

void ApplyBlend(Blend mode) {
    if (g_gl_blend == int(mode)) return;
    g_gl_blend = int(mode);
    // A multiply has no use for alpha, yet a masked pixel must still leave what lies below.
    if (mode == Blend::Shade) {
        glAlphaFunc(GL_GREATER, 0.0f);
        glEnable(GL_ALPHA_TEST);
    } else {
        glDisable(GL_ALPHA_TEST);
    }
    switch (mode) {
        case Blend::Solid: glDisable(GL_BLEND); return;
        case Blend::Alpha: glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); break;
        case Blend::Light: glBlendFunc(GL_SRC_ALPHA, GL_ONE); break;
        case Blend::Shade: glBlendFunc(GL_DST_COLOR, GL_ZERO); break;
    }
    glEnable(GL_BLEND);
}

void ApplyTexture(unsigned texture) {
    if (g_gl_texture == long(texture)) return;
    if (texture) {
        if (g_gl_texture <= 0) {
            glEnable(GL_TEXTURE_2D);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        glBindTexture(GL_TEXTURE_2D, texture);
    } else {
        glDisable(GL_TEXTURE_2D);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    g_gl_texture = long(texture);
}

void Begin(unsigned texture, GLenum mode) {
    if (texture != g_batch_texture || g_state.blend != g_batch_blend || mode != g_batch_mode) {
        draw::Flush();
        g_batch_texture = texture;
        g_batch_blend = g_state.blend;
        g_batch_mode = mode;
    }
}

// A point relative to the drawing position, scaled and rotated, then moved onto it.
BatchVertex Transformed(float x, float y, float lx, float ly, float u = 0, float v = 0) {
    float sx = lx * g_state.scale_x, sy = ly * g_state.scale_y;
    BatchVertex out{x + sx * g_state.cos - sy * g_state.sin, y + sx * g_state.sin + sy * g_state.cos,
                    u, v, {}};
    std::copy(std::begin(g_state.rgba), std::end(g_state.rgba), out.rgba);
    return out;
}

void Triangle(const BatchVertex& a, const BatchVertex& b, const BatchVertex& c) {
    g_batch.push_back(a);
    g_batch.push_back(b);
    g_batch.push_back(c);
}

void Quad(const BatchVertex& a, const BatchVertex& b, const BatchVertex& c, const BatchVertex& d) {
    g_batch.push_back(a);
    g_batch.push_back(b);
    g_batch.push_back(c);
    g_batch.push_back(d);
}

void Fan(const std::vector<BatchVertex>& v) {
    for (size_t i = 2; i < v.size(); ++i) Triangle(v[0], v[i - 1], v[i]);
}

void Strip(const std::vector<BatchVertex>& v) {
    for (size_t i = 2; i < v.size(); ++i) Triangle(v[i - 2], v[i - 1], v[i]);
}

drive::DrawCall Call(drive::DrawCall::Kind kind, float x, float y, float w, float h) {
    drive::DrawCall call = drive::StateCall(kind);
    call.x = x;
    call.y = y;
    call.width = w;
    call.height = h;
    return call;
}
}  // namespace

drive::DrawCall drive::StateCall(DrawCall::Kind kind) {
    DrawCall call;
    call.kind = kind;
    call.rotation = g_state.rotation;
    call.scale_x = g_state.scale_x;
    call.scale_y = g_state.scale_y;
    call.r = g_state.r;
    call.g = g_state.g;
    call.b = g_state.b;
    call.alpha = g_state.alpha;
    call.blend = g_state.blend;
    return call;
}

void SetColor(int r, int g, int b) {
    g_state.r = std::clamp(r, 0, 255);
    g_state.g = std::clamp(g, 0, 255);
    g_state.b = std::clamp(b, 0, 255);
    UpdateColour();
}

void GetColor(int& r, int& g, int& b) {
    r = g_state.r;
    g = g_state.g;
    b = g_state.b;
}

void SetAlpha(float alpha) {
    g_state.alpha = alpha;
    UpdateColour();
}

float GetAlpha() { return g_state.alpha; }
void SetBlend(Blend mode) { g_state.blend = mode; }
Blend GetBlend() { return g_state.blend; }

void SetRotation(float degrees) {
    g_state.rotation = degrees;
    g_state.cos = float(Cos(degrees));
    g_state.sin = float(Sin(degrees));
}

float GetRotation() { return g_state.rotation; }

void SetScale(float x, float y) {
    g_state.scale_x = x;
    g_state.scale_y = y;
}

void GetScale(float& x, float& y) {
    x = g_state.scale_x;
    y = g_state.scale_y;
}

void DrawRect(float x, float y, float width, float height) {
    if (drive::Recording()) drive::Record(Call(drive::DrawCall::Rect, x, y, width, height));
    Begin(0, GL_QUADS);
    Quad(Transformed(x, y, 0, 0), Transformed(x, y, width, 0), Transformed(x, y, width, height),
         Transformed(x, y, 0, height));
}

void DrawOval(float x, float y, float width, float height) {
    if (drive::Recording()) drive::Record(Call(drive::DrawCall::Oval, x, y, width, height));
    Begin(0, GL_TRIANGLES);
    float rx = width * 0.5f, ry = height * 0.5f;
    float reach = (std::fabs(rx * g_state.scale_x) + std::fabs(ry * g_state.scale_y));
    int segments = std::clamp(int(reach * 2), 12, 360);
    std::vector<BatchVertex> fan{Transformed(x, y, rx, ry)};
    for (int i = 0; i <= segments; ++i) {
        double a = 2 * 3.14159265358979323846 * i / segments;
        fan.push_back(Transformed(x, y, rx + rx * float(std::cos(a)), ry + ry * float(std::sin(a))));
    }
    Fan(fan);
}

void DrawPoly(const std::vector<float>& xy) {
    if (drive::Recording()) {
        drive::DrawCall call = Call(drive::DrawCall::Poly, xy.size() >= 2 ? xy[0] : 0,
                                    xy.size() >= 2 ? xy[1] : 0, 0, 0);
        call.points = xy;
        drive::Record(call);
    }
    if (xy.size() < 6) return;
    Begin(0, GL_TRIANGLES);
    std::vector<BatchVertex> fan;
    for (size_t i = 0; i + 1 < xy.size(); i += 2) fan.push_back(Transformed(0, 0, xy[i], xy[i + 1]));
    Fan(fan);
}

void Plot(float x, float y) {
    if (drive::Recording()) drive::Record(Call(drive::DrawCall::Plot, x, y, 1, 1));
    Begin(0, GL_QUADS);
    float px = std::floor(x), py = std::floor(y);
    BatchVertex a = Transformed(px, py, 0, 0);
    BatchVertex b = a, c = a, d = a;  // one whole pixel, whatever the rotation and scale
    b.x += 1;
    c.x += 1;
    c.y += 1;
    d.y += 1;
    Quad(a, b, c, d);
}

void BeginPrimitive(Primitive kind) {
    g_raw.open = true;
    g_raw.kind = kind;
    g_raw.vertices.clear();
}

void Vertex(float x, float y) {
    if (!g_raw.open) return;
    BatchVertex v{x, y, 0, 0, {}};
    std::copy(std::begin(g_state.rgba), std::end(g_state.rgba), v.rgba);
    g_raw.vertices.push_back(v);
}

void EndPrimitive() {
    if (!g_raw.open) return;
    g_raw.open = false;
    const auto& v = g_raw.vertices;
    if (drive::Recording()) {
        drive::DrawCall call = Call(drive::DrawCall::Primitive, v.empty() ? 0 : v[0].x,
                                    v.empty() ? 0 : v[0].y, 0, 0);
        call.primitive = g_raw.kind;
        for (const BatchVertex& p : v) {
            call.points.push_back(p.x);
            call.points.push_back(p.y);
        }
        drive::Record(call);
    }
    switch (g_raw.kind) {
        case Primitive::TriangleStrip: Begin(0, GL_TRIANGLES); Strip(v); break;
        case Primitive::TriangleFan: Begin(0, GL_TRIANGLES); Fan(v); break;
        case Primitive::Quads:
            Begin(0, GL_QUADS);
            for (size_t i = 0; i + 3 < v.size(); i += 4) Quad(v[i], v[i + 1], v[i + 2], v[i + 3]);
            break;
    }
}

namespace draw {

void Flush() {
    if (g_batch.empty()) return;
    if (GraphicsOpen()) {
        ApplyBlend(g_batch_blend);
        ApplyTexture(g_batch_texture);
        const BatchVertex* v = g_batch.data();
        glVertexPointer(2, GL_FLOAT, sizeof(BatchVertex), &v->x);
        glTexCoordPointer(2, GL_FLOAT, sizeof(BatchVertex), &v->u);
        glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(BatchVertex), v->rgba);
        glDrawArrays(g_batch_mode, 0, GLsizei(g_batch.size()));
        ++g_stats.draw_calls;
        g_stats.vertices += long(g_batch.size());
    }
    g_batch.clear();
}

Stats TakeStats() {
    Stats taken = g_stats;
    g_stats = {};
    return taken;
}

void ResetGLState() {
    g_batch.clear();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    g_gl_blend = -1;
    g_gl_texture = 0;
}

void ForgetTexture(unsigned texture) {
    if (texture == g_batch_texture) Flush();
    g_gl_texture = -1;
}

void TexturedQuad(unsigned texture, float x, float y, float x0, float y0, float x1, float y1,
                  float u0, float v0, float u1, float v1) {
    Begin(texture, GL_QUADS);
    Quad(Transformed(x, y, x0, y0, u0, v0), Transformed(x, y, x1, y0, u1, v0),
         Transformed(x, y, x1, y1, u1, v1), Transformed(x, y, x0, y1, u0, v1));
}

}  // namespace draw
}  // namespace platform
