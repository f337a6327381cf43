#include "platform/image.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "platform/atlas.h"
#include "platform/batch.h"
#include "platform/draw.h"
#include "platform/drive_hooks.h"
#include "platform/graphics.h"
#include "platform/stream.h"

namespace platform {

namespace {
bool g_auto_mid_handle = false;

void ApplyMask(std::vector<uint32_t>& pixels) {
    for (uint32_t& p : pixels) {
        uint8_t* c = reinterpret_cast<uint8_t*>(&p);
        c[3] = (c[0] | c[1] | c[2]) ? 255 : 0;
    }
}

Image NewImage(int width, int height, int frames, int flags) {
    auto image = std::make_shared<TImage>();
    image->width = width;
    image->height = height;
    image->flags = flags;
    image->frames.assign(size_t(frames), std::vector<uint32_t>(size_t(width) * height, 0));
    atlas::Prepare(*image, frames);
    if (g_auto_mid_handle) MidHandleImage(image);
    return image;
}

}  // namespace

namespace {
bool ValidFrame(const Image& image, int frame) {
    return image && frame >= 0 && frame < int(image->frames.size()) && image->width > 0 &&
           image->height > 0;
}

// libpng through its classic interface: the simplified one turns 16-bit values into sRGB.
struct PngReader {
    FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    char error[160] = "";  // libpng's message; no C++ object may be built where libpng jumps
    ~PngReader() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        if (file) std::fclose(file);
    }
};

// A file that cannot be read is no image: no abort, and the message is kept for the caller.
void PngError(png_structp png, png_const_charp message) {
    char* error = static_cast<char*>(png_get_error_ptr(png));
    std::snprintf(error, sizeof PngReader::error, "%s", message);
    png_longjmp(png, 1);
}
void PngWarning(png_structp, png_const_charp) {}

// Larger sides could not become one texture, and the header alone must not make us allocate
// gigabytes for a small file.
constexpr png_uint_32 kMaxPngSide = 8192;

png_uint_32 MaxPngSide() {
    int gl_side = MaxTextureSize();
    return gl_side > 0 ? std::min(kMaxPngSide, png_uint_32(gl_side)) : kMaxPngSide;
}

uint32_t BigEndian32(const png_byte* bytes) {
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

// What the signature and the first chunk's sides say against the file, in plain words, or
// "". libpng refuses the same files, but with less telling messages ("Invalid IHDR data").
std::string HeaderProblem(FILE* file) {
    png_byte head[24];  // signature, then the first chunk's length, type, width and height
    size_t got = std::fread(head, 1, sizeof head, file);
    std::rewind(file);
    if (got < 8 || png_sig_cmp(head, 0, 8) != 0) return "not a PNG file";
    if (got < sizeof head || std::memcmp(head + 12, "IHDR", 4) != 0) return "";
    uint32_t width = BigEndian32(head + 16), height = BigEndian32(head + 20), most = MaxPngSide();
    if (width <= most && height <= most) return "";
    return std::to_string(width) + " x " + std::to_string(height) + " pixels, " + std::to_string(most) +
           " pixels at most";
}

bool OpenPng(PngReader& r, const std::string& path) {
    r.file = OpenRegularFileForReading(path);
    if (!r.file) return false;  // the stream module said why
    std::string problem = HeaderProblem(r.file);
    if (!problem.empty()) {
        FailLoad(problem);
        return false;
    }
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, r.error, PngError, PngWarning);
    r.info = r.png ? png_create_info_struct(r.png) : nullptr;
    if (!r.info) {
        FailLoad("out of memory");
        return false;
    }
    png_set_user_limits(r.png, MaxPngSide(), MaxPngSide());  // checked when the header is read
    return true;
}

// No C++ object may live in the two functions that libpng can jump out of.
bool ReadPngHeader(PngReader& r, uint32_t& width, uint32_t& height, bool& has_alpha) {
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_init_io(r.png, r.file);
    png_read_info(r.png, r.info);
    int colour = png_get_color_type(r.png, r.info);
    has_alpha = (colour & PNG_COLOR_MASK_ALPHA) || png_get_valid(r.png, r.info, PNG_INFO_tRNS);
    png_set_expand(r.png);  // palettes, small grey depths and tRNS to 8-bit channels
    png_set_strip_16(r.png);
    png_set_gray_to_rgb(r.png);
    png_set_filler(r.png, 0xFF, PNG_FILLER_AFTER);  // opaque where the file has no alpha
    png_set_interlace_handling(r.png);
    png_read_update_info(r.png, r.info);
    width = png_get_image_width(r.png, r.info);
    height = png_get_image_height(r.png, r.info);
    return png_get_rowbytes(r.png, r.info) == size_t(width) * 4;
}

bool ReadPngRows(PngReader& r, png_bytep* rows) {
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_read_image(r.png, rows);
    png_read_end(r.png, nullptr);
    return true;
}

drive::DrawCall ImageCall(drive::DrawCall::Kind kind, const Image& image, float x, float y) {
    drive::DrawCall call = drive::StateCall(kind);
    call.image = image.get();
    call.x = x;
    call.y = y;
    call.width = float(image->width);
    call.height = float(image->height);
    return call;
}
}  // namespace

TImage::~TImage() { atlas::Release(*this); }

Image LoadImage(const std::string& path, int flags) {
    PngReader reader;
    uint32_t width = 0, height = 0;
    bool has_alpha = false;
    if (!OpenPng(reader, path)) return nullptr;
    if (!ReadPngHeader(reader, width, height, has_alpha)) {
        return FailLoad(*reader.error ? reader.error : "an unusual pixel layout");
    }
    Image image;
    std::vector<png_bytep> rows;
    try {
        image = NewImage(int(width), int(height), 1, flags);
        rows.resize(height);
    } catch (const std::bad_alloc&) {
        return FailLoad("out of memory");
    }
    for (uint32_t y = 0; y < height; ++y) {
        rows[y] = reinterpret_cast<png_bytep>(&image->frames[0][size_t(y) * width]);
    }
    if (!ReadPngRows(reader, rows.data())) return FailLoad(reader.error);
    if (!has_alpha && (flags & MASKEDIMAGE)) ApplyMask(image->frames[0]);
    return image;
}

Image CreateImage(int width, int height, int frames, int flags) {
    if (width <= 0 || height <= 0 || frames <= 0) return nullptr;
    return NewImage(width, height, frames, flags);
}

void GrabImage(const Image& image, int x, int y, int frame) {
    if (!ValidFrame(image, frame)) return;
    std::vector<uint8_t> rgba = ReadBackBuffer(x, y, image->width, image->height);
    std::vector<uint32_t>& pixels = image->frames[frame];
    std::memcpy(pixels.data(), rgba.data(), rgba.size());
    if (image->flags & MASKEDIMAGE) ApplyMask(pixels);
    atlas::MarkDirty(*image, frame);
}

void AutoMidHandle(bool on) { g_auto_mid_handle = on; }

void MidHandleImage(const Image& image) {
    if (!image) return;
    image->handle_x = image->width * 0.5f;
    image->handle_y = image->height * 0.5f;
}

void SetImageHandle(const Image& image, float x, float y) {
    if (!image) return;
    image->handle_x = x;
    image->handle_y = y;
}

int ImageWidth(const Image& image) { return image ? image->width : 0; }
int ImageHeight(const Image& image) { return image ? image->height : 0; }

void DrawImage(const Image& image, float x, float y, int frame) {
    if (!ValidFrame(image, frame)) return;
    if (drive::Recording()) drive::Record(ImageCall(drive::DrawCall::Image, image, x, y));
    atlas::Texels t = atlas::Place(*image, frame);
    if (!t.texture) return;
    float x0 = -image->handle_x, y0 = -image->handle_y;
    draw::TexturedQuad(t.texture, t.page, t.opaque, x, y, x0, y0, x0 + image->width, y0 + image->height, t.U(0), t.V(0),
                       t.U(image->width), t.V(image->height));
}

// Tiles ignore rotation and scale: they cover the window in the image's own size.
void TileImage(const Image& image, float x, float y, int frame) {
    if (!ValidFrame(image, frame)) return;
    if (drive::Recording()) drive::Record(ImageCall(drive::DrawCall::Tile, image, x, y));
    atlas::Texels t = atlas::Place(*image, frame);
    if (!t.texture) return;
    float w = float(image->width), h = float(image->height);
    float u0 = t.U(0), v0 = t.V(0), u1 = t.U(image->width), v1 = t.V(image->height);
    float start_x = std::fmod(x - image->handle_x, w), start_y = std::fmod(y - image->handle_y, h);
    if (start_x > 0) start_x -= w;
    if (start_y > 0) start_y -= h;
    float rotation = GetRotation(), scale_x, scale_y;
    GetScale(scale_x, scale_y);
    SetRotation(0);
    SetScale(1, 1);
    for (float ty = start_y; ty < GraphicsHeight(); ty += h) {
        for (float tx = start_x; tx < GraphicsWidth(); tx += w) {
            draw::TexturedQuad(t.texture, t.page, t.opaque, tx, ty, 0, 0, w, h, u0, v0, u1, v1);
        }
    }
    SetRotation(rotation);
    SetScale(scale_x, scale_y);
}

}  // namespace platform
