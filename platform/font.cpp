#include "platform/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/atlas.h"
#include "platform/draw.h"
#include "platform/drive.h"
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
    atlas->slots.assign(1, {});
    atlas->dirty.assign(1, true);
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

Font MakeFont(FT_Face face, int pixel_size, bool smooth) {
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixel_size)) != 0) return nullptr;
    auto font = std::make_shared<TImageFont>();
    const FT_Size_Metrics& m = face->size->metrics;
    // A font's height is its line height, ascender to descender rounded up, whatever the text.
    font->ascender = int((m.ascender + 63) >> 6);
    font->line_height = int((m.ascender - m.descender + 63) >> 6);
    for (int code = 0; code < 256; ++code) {
        if (!RasteriseGlyph(face, code, smooth, font->glyphs[code])) return nullptr;
    }
    font->atlas = BuildAtlas(font->glyphs, smooth);
    return font;
}

Font LoadFace(const std::string* path, int pixel_size, bool smooth) {
    FT_Library lib = Library();
    if (!lib || pixel_size <= 0) return nullptr;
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
    if (FT_New_Memory_Face(lib, data, size, 0, &face) != 0) return nullptr;
    Font font = (face->face_flags & FT_FACE_FLAG_SCALABLE) ? MakeFont(face, pixel_size, smooth) : nullptr;
    FT_Done_Face(face);
    return font;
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
    int pen = 0;
    for (unsigned char c : text) {
        const Glyph& g = font->glyphs[c];
        if (g.width > 0) {
            float x0 = float(pen + g.left), y0 = float(font->ascender - g.top);
            draw::TexturedQuad(t.texture, t.page, false, x, y, x0, y0, x0 + g.width, y0 + g.height, t.U(g.atlas_x),
                               t.V(g.atlas_y), t.U(g.atlas_x + g.width), t.V(g.atlas_y + g.height));
        }
        pen += g.advance;
    }
}

}  // namespace platform
