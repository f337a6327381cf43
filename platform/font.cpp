#include "platform/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/atlas.h"
#include "platform/batch.h"
#include "platform/degrees.h"
#include "platform/draw.h"
#include "platform/drive_hooks.h"
#include "platform/graphics.h"
#include "platform/image.h"
#include "platform/stream.h"

namespace platform {

extern const unsigned char kBuiltinFontData[];
extern const std::size_t kBuiltinFontSize;

namespace {
// DejaVu Sans at 14 pixels: a line height of 17, so lines stacked 20 pixels apart never touch.
constexpr int kBuiltinPixelSize = 14;

struct Glyph {
    int advance = 0;
    int left = 0, top = 0;  // bitmap offset from the pen on the baseline
    int width = 0, height = 0;
    int atlas_x = 0, atlas_y = 0;
    std::vector<uint8_t> coverage;  // only until the atlas is made
};
}  // namespace

// All 256 codes are rasterised at load time into one atlas image; the face is not kept.
struct TImageFont {
    int ascender = 0;
    int line_height = 0;
    // The union of all glyphs' boxes relative to the pen at the line's top, and whether every
    // advance is forward: then nothing after a pen position reaches left of it.
    int ink_left = 0, ink_top = 0, ink_bottom = 0;
    bool forward = true;
    std::array<Glyph, 256> glyphs;
    Image atlas;
};

namespace {
Font g_current;
Font g_builtin;

FT_Library Library() {
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
        return lib;
    }();
    return library;
}

bool RasteriseGlyph(FT_Face face, int code, bool smooth, Glyph& glyph) {
    FT_UInt index = FT_Get_Char_Index(face, FT_ULong(code));
    if (index == 0) return true;  // no such character in this font: nothing drawn, no advance
    FT_Int32 flags = FT_LOAD_RENDER | (smooth ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO);
    if (FT_Load_Glyph(face, index, flags) != 0) return false;
    FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.advance = int((slot->advance.x + 32) >> 6);
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = int(bitmap.width);
    glyph.height = int(bitmap.rows);
    glyph.coverage.resize(size_t(glyph.width) * glyph.height);
    for (int y = 0; y < glyph.height; ++y) {
        const unsigned char* row = bitmap.buffer + y * bitmap.pitch;
        for (int x = 0; x < glyph.width; ++x) {
            uint8_t value = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                                ? ((row[x >> 3] >> (7 - (x & 7))) & 1) * 255
                                : row[x];
            glyph.coverage[size_t(y) * glyph.width + x] = value;
        }
    }
    return true;
}

// Shelf packing with a pixel of space around each glyph, so filtering never bleeds.
Image BuildAtlas(std::array<Glyph, 256>& glyphs, bool smooth) {
    long area = 0;
    for (const Glyph& g : glyphs) area += long(g.width + 2) * (g.height + 2);
    // Rows that fill a page's width with its padding: a font becomes a short strip, and the
    // strips of several fonts share one page with little left over.
    int side = 1024;
    while (long(side) * side < area * 2) side *= 2;
    const int width = side - 2;
    int x = 1, y = 1, shelf = 0;
    for (Glyph& g : glyphs) {
        if (g.width == 0) continue;
        if (x + g.width + 1 > width) {
            x = 1;
            y += shelf + 2;
            shelf = 0;
        }
        g.atlas_x = x;
        g.atlas_y = y;
        x += g.width + 2;
        shelf = std::max(shelf, g.height);
    }
    int height = y + shelf + 1;
    // Not through CreateImage: the atlas must not pick up the automatic mid-handle.
    auto atlas = std::make_shared<TImage>();
    atlas->width = width;
    atlas->height = height;
    atlas->flags = smooth ? FILTEREDIMAGE : 0;
    atlas->frames.assign(1, std::vector<uint32_t>(size_t(width) * height, 0));
    platform::atlas::Prepare(*atlas, 1);
    for (Glyph& g : glyphs) {
        for (int gy = 0; gy < g.height; ++gy) {
            for (int gx = 0; gx < g.width; ++gx) {
                uint32_t& p = atlas->frames[0][size_t(g.atlas_y + gy) * width + g.atlas_x + gx];
                uint8_t* c = reinterpret_cast<uint8_t*>(&p);
                c[0] = c[1] = c[2] = 255;
                c[3] = g.coverage[size_t(gy) * g.width + gx];
            }
        }
        g.coverage = {};
    }
    return atlas;
}

void MeasureInk(TImageFont& font) {
    bool first = true;
    for (const Glyph& g : font.glyphs) {
        font.forward &= g.advance >= 0;
        if (g.width == 0) continue;
        const int top = font.ascender - g.top;
        font.ink_left = first ? g.left : std::min(font.ink_left, g.left);
        font.ink_top = first ? top : std::min(font.ink_top, top);
        font.ink_bottom = first ? top + g.height : std::max(font.ink_bottom, top + g.height);
        first = false;
    }
}

Font MakeFont(FT_Face face, int pixel_size, bool smooth) {
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixel_size)) != 0) return FailLoad("no size of that many pixels");
    auto font = std::make_shared<TImageFont>();
    const FT_Size_Metrics& m = face->size->metrics;
    // A font's height is its line height, ascender to descender rounded up, whatever the text.
    font->ascender = int((m.ascender + 63) >> 6);
    font->line_height = int((m.ascender - m.descender + 63) >> 6);
    for (int code = 0; code < 256; ++code) {
        if (!RasteriseGlyph(face, code, smooth, font->glyphs[code])) {
            return FailLoad("a letter that cannot be drawn");
        }
    }
    font->atlas = BuildAtlas(font->glyphs, smooth);
    MeasureInk(*font);
    return font;
}

Font LoadFace(const std::string* path, int pixel_size, bool smooth) {
    FT_Library lib = Library();
    if (!lib) return FailLoad("FreeType did not start");
    if (pixel_size <= 0) return FailLoad("a size below one pixel");
    // Read through the stream module rather than by FreeType's path, which would wait on a FIFO.
    // The bytes must outlive the face, which is done with below.
    std::vector<uint8_t> file;
    if (path) {
        auto bytes = ReadWholeFile(*path);
        if (!bytes) return nullptr;
        file = std::move(*bytes);
    }
    const FT_Byte* data = path ? file.data() : kBuiltinFontData;
    FT_Long size = path ? FT_Long(file.size()) : FT_Long(kBuiltinFontSize);
    FT_Face face = nullptr;
    FT_Error error = FT_New_Memory_Face(lib, data, size, 0, &face);
    // A file too short for any font's header ends in a stream error.
    if (error == FT_Err_Unknown_File_Format || error == FT_Err_Invalid_Stream_Operation ||
        error == FT_Err_Invalid_Stream_Read) {
        return FailLoad("not a font file");
    }
    if (error != 0) return FailLoad("a damaged font file (FreeType error " + std::to_string(error) + ")");
    Font font = (face->face_flags & FT_FACE_FLAG_SCALABLE) ? MakeFont(face, pixel_size, smooth)
                                                           : FailLoad("not a scalable font");
    FT_Done_Face(face);
    return font;
}

// The window's edges that a point lies at least a pixel beyond, one bit each (left, right, top,
// bottom); a quad whose corners share a bit covers no pixel.
unsigned Beyond(float px, float py) {
    const float w = float(GraphicsWidth()), h = float(GraphicsHeight());
    return (px <= -1 ? 1u : 0u) | (px >= w + 1 ? 2u : 0u) | (py <= -1 ? 4u : 0u) | (py >= h + 1 ? 8u : 0u);
}

unsigned BeyondAll(float x, float y, float x0, float y0, float x1, float y1) {
    unsigned sides = ~0u;
    for (float lx : {x0, x1}) {
        for (float ly : {y0, y1}) {
            float px = 0, py = 0;
            draw::Transform(x, y, lx, ly, px, py);
            sides &= Beyond(px, py);
        }
    }
    return sides;
}

// The window's edges that a line drawn now runs on away from, one bit each as in Beyond. Along the
// line each coordinate moves one way only, by the sign of scale times cosine or sine, as rounding
// keeps that order; a font with a backward advance runs away from none.
unsigned EdgesLeft(const TImageFont& font) {
    if (!font.forward) return 0;
    float scale_x = 1, scale_y = 1;
    GetScale(scale_x, scale_y);
    const auto sign = [](float v) { return (v > 0) - (v < 0); };
    const int dx = sign(scale_x) * sign(float(Cos(GetRotation()))), dy = sign(scale_x) * sign(float(Sin(GetRotation())));
    return (dx <= 0 ? 1u : 0u) | (dx >= 0 ? 2u : 0u) | (dy <= 0 ? 4u : 0u) | (dy >= 0 ? 8u : 0u);
}

// True when nothing from pen position `from` on can show: the start of the text's band lies
// beyond one of the edges `left` behind.
bool RestUnseen(const TImageFont& font, float x, float y, float from, unsigned left) {
    if (!left) return false;
    float ax = 0, ay = 0, bx = 0, by = 0;
    draw::Transform(x, y, from, float(font.ink_top), ax, ay);
    draw::Transform(x, y, from, float(font.ink_bottom), bx, by);
    return (Beyond(ax, ay) & Beyond(bx, by) & left) != 0;
}

const TImageFont* Current() {
    if (g_current) return g_current.get();
    if (!g_builtin) g_builtin = LoadFace(nullptr, kBuiltinPixelSize, true);
    return g_builtin.get();
}
}  // namespace

Font LoadImageFont(const std::string& path, int pixel_size, int style) {
    return LoadFace(&path, pixel_size, (style & SMOOTHFONT) != 0);
}

void SetImageFont(const Font& font) { g_current = font; }
Font GetImageFont() { return g_current; }

int TextWidth(const std::string& text) {
    const TImageFont* font = Current();
    if (!font) return 0;
    // 64-bit: some hundred million characters would overflow an Int.
    int64_t width = 0;
    for (unsigned char c : text) width += font->glyphs[c].advance;
    return static_cast<int>(std::clamp<int64_t>(width, INT_MIN, INT_MAX));
}

int TextHeight(const std::string&) {
    const TImageFont* font = Current();
    return font ? font->line_height : 0;
}

void DrawText(const std::string& text, float x, float y) {
    const TImageFont* font = Current();
    if (!font) return;
    if (drive::Recording()) {
        drive::DrawCall call = drive::StateCall(drive::DrawCall::Text);
        call.text = text;
        call.x = x;
        call.y = y;
        call.width = float(TextWidth(text));
        call.height = float(font->line_height);
        drive::Record(call);
    }
    atlas::Texels t = atlas::Place(*font->atlas, 0);
    if (!t.texture) return;
    // A glyph that lands wholly outside the window draws no pixel, and once the rest of the
    // line cannot come back into it the text ends, however long it is.
    const unsigned left = EdgesLeft(*font);
    int64_t pen = 0;
    for (unsigned char c : text) {
        if (RestUnseen(*font, x, y, float(pen + font->ink_left), left)) break;
        const Glyph& g = font->glyphs[c];
        const float x0 = float(pen + g.left), y0 = float(font->ascender - g.top);
        if (g.width > 0 && !BeyondAll(x, y, x0, y0, x0 + g.width, y0 + g.height)) {
            draw::TexturedQuad(t.texture, t.page, false, x, y, x0, y0, x0 + g.width, y0 + g.height, t.U(g.atlas_x),
                               t.V(g.atlas_y), t.U(g.atlas_x + g.width), t.V(g.atlas_y + g.height));
        }
        pen += g.advance;
    }
}

}  // namespace platform
