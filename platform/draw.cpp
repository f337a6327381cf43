#include "platform/draw.h"
#include "platform/batch.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "platform/atlas.h"
#include "platform/degrees.h"
#include "platform/drive_hooks.h"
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

// Everything is drawn as indexed triangles from one texture, shapes from a page's white corner,
// so a batch ends only where the blend changes, an image lies on another texture or it is full.
// A batch of shapes alone draws untextured: the software driver's texturing costs every pixel.
struct BatchVertex {
    float x, y, u, v;
    uint8_t rgba[4];
};
std::vector<BatchVertex> g_vertices;
std::vector<GLuint> g_indices;
unsigned g_batch_texture = 0;  // 0 while the batch holds shapes only: drawn untextured
bool g_batch_page = true;      // the texture is a page, so shapes may join
bool g_batch_smooth = false;   // some image in the batch needs its page filtered
long g_batch_sharp_area = 0;   // pixels of images drawn texel for texel
bool g_batch_discards = false; // some pixel may come out with no alpha, which a multiply skips
// Past this many such pixels a filtered image starts a batch of its own: it would make every
// one of them filtered, which costs more than a draw call.
constexpr long kSharpAreaToKeep = 32768;
Blend g_batch_blend = Blend::Alpha;
long g_batch_number = 0;
// A full batch goes out as a draw call of its own, so neither the batch nor the driver's copy of
// it grows with what one frame or one text asks for. Large enough that a frame of a thousand
// walls stays within a few calls.
using draw::kBatchVertices;

// What OpenGL currently has, to skip redundant state changes.
int g_gl_blend = -1;
int g_gl_textured = -1;
int g_gl_alpha_test = -1;

// Buffer objects: OpenGL 1.5, reached through the context as the build has no prototypes.
PFNGLGENBUFFERSPROC gl_gen_buffers = nullptr;
PFNGLBINDBUFFERPROC gl_bind_buffer = nullptr;
PFNGLBUFFERDATAPROC gl_buffer_data = nullptr;
PFNGLBUFFERSUBDATAPROC gl_buffer_sub_data = nullptr;

// One buffer object per stream, reused by every batch and grown when a batch needs more, so
// the driver never copies client memory. Each batch is written from the buffer's start: the
// software driver takes the vertices in at the draw, and there a ring of offsets or a fresh
// store per batch measured slower. A store starts small: the software driver makes all of it
// resident at once, and a menu's batches fit in a few kilobytes.
struct StreamBuffer {
    GLenum target = 0;
    GLuint buffer = 0;
    size_t capacity = 0;
};
constexpr size_t kFirstStreamBytes = size_t(64) << 10;
StreamBuffer g_vertex_stream{GL_ARRAY_BUFFER};
StreamBuffer g_index_stream{GL_ELEMENT_ARRAY_BUFFER};

void Stream(StreamBuffer& s, const void* data, size_t bytes) {
    gl_bind_buffer(s.target, s.buffer);
    if (bytes > s.capacity) {
        s.capacity = std::max({bytes, s.capacity * 2, kFirstStreamBytes});
        gl_buffer_data(s.target, GLsizeiptr(s.capacity), nullptr, GL_STREAM_DRAW);
    }
    gl_buffer_sub_data(s.target, 0, GLsizeiptr(bytes), data);
}

template <class F>
void Load(F& f, const char* name) {
    f = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
}

void SetUpStreams() {
    Load(gl_gen_buffers, "glGenBuffers");
    Load(gl_bind_buffer, "glBindBuffer");
    Load(gl_buffer_data, "glBufferData");
    Load(gl_buffer_sub_data, "glBufferSubData");
    for (StreamBuffer* s : {&g_vertex_stream, &g_index_stream}) {
        if (!s->buffer) gl_gen_buffers(1, &s->buffer);
    }
}

struct RawPrimitive {
    bool open = false;
    Primitive kind = Primitive::TriangleStrip;
    std::vector<BatchVertex> vertices;
};
RawPrimitive g_raw;

draw::Stats g_stats;

// A clear waits for the drawing after it. Sent at once after a present, it would begin a scene
// of the software driver's own, as the present's fence ended the last one, and a glFinish or a
// read before the next drawing would have the driver clear every tile in a pass of its own.
bool g_clear_owed = false;
bool g_clear_clipped = false;  // the scissor test is on: a clear covers the whole window

void SendClear() {
    if (!g_clear_owed) return;
    g_clear_owed = false;
    if (g_clear_clipped) glDisable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT);
    if (g_clear_clipped) glEnable(GL_SCISSOR_TEST);
}

void UpdateColour() {
    g_state.rgba[0] = uint8_t(g_state.r);
    g_state.rgba[1] = uint8_t(g_state.g);
    g_state.rgba[2] = uint8_t(g_state.b);
    g_state.rgba[3] = uint8_t(std::lround(std::clamp(g_state.alpha, 0.0f, 1.0f) * 255));
}

void ApplyBlend(Blend mode) {
    if (g_gl_blend == int(mode)) return;
    g_gl_blend = int(mode);
    switch (mode) {
        case Blend::Solid: glDisable(GL_BLEND); return;
        case Blend::Alpha: glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); break;
        case Blend::Light: glBlendFunc(GL_SRC_ALPHA, GL_ONE); break;
        case Blend::Shade: glBlendFunc(GL_DST_COLOR, GL_ZERO); break;
    }
    glEnable(GL_BLEND);
}

// A multiply has no use for alpha, yet a masked pixel must still leave what lies below. Where
// every pixel has full alpha the test passes anyway, and costs each of them.
void ApplyAlphaTest(bool on) {
    if (g_gl_alpha_test == int(on)) return;
    g_gl_alpha_test = int(on);
    if (on) {
        glAlphaFunc(GL_GREATER, 0.0f);
        glEnable(GL_ALPHA_TEST);
    } else {
        glDisable(GL_ALPHA_TEST);
    }
}

void ApplyTexturing(bool on) {
    if (g_gl_textured == int(on)) return;
    g_gl_textured = int(on);
    on ? glEnable(GL_TEXTURE_2D) : glDisable(GL_TEXTURE_2D);
}

// Drawn upright at unit scale on whole pixels, each pixel's centre meets a texel's centre, where
// filtering gives the texel itself.
bool OnWholePixels(float x, float y) {
    return g_state.cos == 1 && g_state.sin == 0 && g_state.scale_x == 1 && g_state.scale_y == 1 &&
           std::floor(x) == x && std::floor(y) == y;
}

// A new batch, with no texture until an image comes.
void EmptyBatch() {
    g_vertices.clear();
    g_indices.clear();
    ++g_batch_number;
    g_batch_texture = 0;
    g_batch_page = true;
    g_batch_smooth = false;
    g_batch_sharp_area = 0;
    g_batch_discards = false;
}

void StartBatch(unsigned texture, bool page) {
    draw::Flush();
    g_batch_texture = texture;
    g_batch_page = page;
    g_batch_blend = g_state.blend;
}

void BeginShapes() {
    if (g_state.blend != g_batch_blend || !g_batch_page) StartBatch(0, true);
}

// A point relative to the drawing position, scaled and rotated, then moved onto it.
BatchVertex Transformed(float x, float y, float lx, float ly, float u = atlas::kWhiteU,
                        float v = atlas::kWhiteV) {
    float sx = lx * g_state.scale_x, sy = ly * g_state.scale_y;
    BatchVertex out{x + sx * g_state.cos - sy * g_state.sin, y + sx * g_state.sin + sy * g_state.cos,
                    u, v, {}};
    std::copy(std::begin(g_state.rgba), std::end(g_state.rgba), out.rgba);
    return out;
}

GLuint Add(const BatchVertex& v) {
    if (v.rgba[3] < 255) g_batch_discards = true;
    g_vertices.push_back(v);
    return GLuint(g_vertices.size() - 1);
}

void Send();

// Sends the batch when `count` more vertices would overfill it; the batch goes on, as one batch
// for the texture pages, in the next draw call.
void MakeRoom(size_t count) {
    if (g_vertices.size() + count > kBatchVertices) Send();
}

void Triangle(GLuint a, GLuint b, GLuint c) {
    g_indices.push_back(a);
    g_indices.push_back(b);
    g_indices.push_back(c);
}

// Split as the driver splits a quad of its own, so the pixels stay the same.
void Quad(const BatchVertex& a, const BatchVertex& b, const BatchVertex& c, const BatchVertex& d) {
    MakeRoom(4);
    GLuint i = Add(a);
    Add(b);
    Add(c);
    Add(d);
    Triangle(i, i + 1, i + 3);
    Triangle(i + 1, i + 2, i + 3);
}

// A fan or strip longer than a batch is cut into pieces that repeat the shared vertices, so the
// same triangles are drawn in the same order.
void Fan(const std::vector<BatchVertex>& v) {
    for (size_t start = 1; start + 1 < v.size();) {
        const size_t count = std::min(v.size() - start, kBatchVertices - 1);
        MakeRoom(count + 1);
        GLuint first = Add(v[0]);
        for (size_t i = 0; i < count; ++i) Add(v[start + i]);
        for (GLuint i = 2; i <= count; ++i) Triangle(first, first + i - 1, first + i);
        start += count - 1;
    }
}

void Strip(const std::vector<BatchVertex>& v) {
    for (size_t start = 0; start + 2 < v.size();) {
        const size_t count = std::min(v.size() - start, kBatchVertices);
        MakeRoom(count);
        GLuint first = GLuint(g_vertices.size());
        for (size_t i = 0; i < count; ++i) Add(v[start + i]);
        for (GLuint i = 2; i < count; ++i) Triangle(first + i - 2, first + i - 1, first + i);
        start += count - 2;
    }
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
    BeginShapes();
    Quad(Transformed(x, y, 0, 0), Transformed(x, y, width, 0), Transformed(x, y, width, height),
         Transformed(x, y, 0, height));
}

void DrawOval(float x, float y, float width, float height) {
    if (drive::Recording()) drive::Record(Call(drive::DrawCall::Oval, x, y, width, height));
    BeginShapes();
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
    BeginShapes();
    std::vector<BatchVertex> fan;
    for (size_t i = 0; i + 1 < xy.size(); i += 2) fan.push_back(Transformed(0, 0, xy[i], xy[i + 1]));
    Fan(fan);
}

void Plot(float x, float y) {
    if (drive::Recording()) drive::Record(Call(drive::DrawCall::Plot, x, y, 1, 1));
    BeginShapes();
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
    BatchVertex v{x, y, atlas::kWhiteU, atlas::kWhiteV, {}};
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
    BeginShapes();
    switch (g_raw.kind) {
        case Primitive::TriangleStrip: Strip(v); break;
        case Primitive::TriangleFan: Fan(v); break;
        case Primitive::Quads:
            for (size_t i = 0; i + 3 < v.size(); i += 4) Quad(v[i], v[i + 1], v[i + 2], v[i + 3]);
            break;
    }
}

namespace {
// With a buffer bound, OpenGL takes an offset into it in place of a pointer; arithmetic on a
// null pointer would be undefined, so the offset becomes the pointer's value directly.
const void* BufferOffset(size_t offset) { return reinterpret_cast<const void*>(uintptr_t(offset)); }

void Send() {
    if (g_vertices.empty()) return;
    if (GraphicsOpen()) {
        SendClear();
        ApplyBlend(g_batch_blend);
        ApplyAlphaTest(g_batch_blend == Blend::Shade && g_batch_discards);
        ApplyTexturing(g_batch_texture != 0);
        if (g_batch_texture) {
            glBindTexture(GL_TEXTURE_2D, g_batch_texture);
            if (g_batch_page) atlas::SmoothPage(g_batch_texture, g_batch_smooth);
        }
        Stream(g_vertex_stream, g_vertices.data(), g_vertices.size() * sizeof(BatchVertex));
        Stream(g_index_stream, g_indices.data(), g_indices.size() * sizeof(GLuint));
        glVertexPointer(2, GL_FLOAT, sizeof(BatchVertex), BufferOffset(offsetof(BatchVertex, x)));
        glTexCoordPointer(2, GL_FLOAT, sizeof(BatchVertex), BufferOffset(offsetof(BatchVertex, u)));
        glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(BatchVertex), BufferOffset(offsetof(BatchVertex, rgba)));
        glDrawElements(GL_TRIANGLES, GLsizei(g_indices.size()), GL_UNSIGNED_INT, nullptr);
        ++g_stats.draw_calls;
        g_stats.vertices += long(g_vertices.size());
    }
    g_vertices.clear();
    g_indices.clear();
}
}  // namespace

namespace draw {

void Flush() {
    if (g_vertices.empty()) {
        if (GraphicsOpen()) SendClear();
        return;
    }
    Send();
    EmptyBatch();
}

void Clear(bool clipped) {
    Flush();
    g_clear_owed = true;
    g_clear_clipped = clipped;
}

long BatchNumber() { return g_batch_number; }

Stats TakeStats() {
    Stats taken = g_stats;
    g_stats = {};
    return taken;
}

void ResetGLState() {
    EmptyBatch();
    SetUpStreams();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    g_gl_blend = -1;
    g_gl_textured = -1;
    g_gl_alpha_test = -1;
}

void ForgetTexture(unsigned texture) {
    if (texture && texture == g_batch_texture) Flush();
}

void BeginImage(unsigned texture, bool page) {
    if (g_state.blend != g_batch_blend) {
        StartBatch(texture, page);
    } else if (texture != g_batch_texture) {
        if (page && g_batch_texture == 0) {
            g_batch_texture = texture;  // shapes so far: they draw from this page as well
        } else {
            StartBatch(texture, page);
        }
    }
}

void TexturedQuad(unsigned texture, bool page, bool opaque, float x, float y, float x0, float y0,
                  float x1, float y1, float u0, float v0, float u1, float v1) {
    BeginImage(texture, page);
    if (OnWholePixels(x + x0, y + y0) && OnWholePixels(x + x1, y + y1)) {
        g_batch_sharp_area += long(std::fabs((x1 - x0) * (y1 - y0)));
    } else {
        if (!g_batch_smooth && g_batch_sharp_area >= kSharpAreaToKeep && atlas::Filtered(texture)) {
            StartBatch(texture, page);
            atlas::StampLastPlaced();
        }
        g_batch_smooth = true;
    }
    if (!opaque) g_batch_discards = true;
    Quad(Transformed(x, y, x0, y0, u0, v0), Transformed(x, y, x1, y0, u1, v0),
         Transformed(x, y, x1, y1, u1, v1), Transformed(x, y, x0, y1, u0, v1));
}

void Transform(float x, float y, float lx, float ly, float& out_x, float& out_y) {
    const BatchVertex v = Transformed(x, y, lx, ly);
    out_x = v.x;
    out_y = v.y;
}

}  // namespace draw
}  // namespace platform
