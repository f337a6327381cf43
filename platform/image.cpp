#include "platform/image.h"

#include <GL/gl.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/draw.h"
#include "platform/drive.h"
#include "platform/graphics.h"

namespace platform {

namespace {
bool g_auto_mid_handle = false;

std::string FilePath(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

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
    image->textures.assign(size_t(frames), 0);
    image->dirty.assign(size_t(frames), true);
    if (g_auto_mid_handle) MidHandleImage(image);
    return image;
}

}  // namespace

unsigned FrameTexture(TImage& image, int frame) {
    if (!GraphicsOpen()) return 0;
    unsigned& texture = image.textures[frame];
    if (texture && !image.dirty[frame]) return texture;
    draw::ForgetTexture(texture);
    if (!texture) glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint filter = (image.flags & FILTEREDIMAGE) ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image.frames[frame].data());
    image.dirty[frame] = false;
    draw::ForgetTexture(texture);  // the binding above changed OpenGL's current texture
    return texture;
}

namespace {
bool ValidFrame(const Image& image, int frame) {
    return image && frame >= 0 && frame < int(image->frames.size()) && image->width > 0 &&
           image->height > 0;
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

TImage::~TImage() {
    for (unsigned texture : textures) {
        if (!texture || !GraphicsOpen()) continue;
        draw::ForgetTexture(texture);
        glDeleteTextures(1, &texture);
    }
}

Image LoadImage(const std::string& path, int flags) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, FilePath(path).c_str())) return nullptr;
    bool has_alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    png.format = PNG_FORMAT_RGBA;
    Image image;
    try {
        image = NewImage(int(png.width), int(png.height), 1, flags);
    } catch (const std::bad_alloc&) {
        png_image_free(&png);
        return nullptr;
    }
    if (!png_image_finish_read(&png, nullptr, image->frames[0].data(), 0, nullptr)) {
        png_image_free(&png);
        return nullptr;
    }
    if (!has_alpha) {
        if (flags & MASKEDIMAGE) ApplyMask(image->frames[0]);
        else for (uint32_t& p : image->frames[0]) reinterpret_cast<uint8_t*>(&p)[3] = 255;
    }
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
    image->dirty[frame] = true;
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
    unsigned texture = FrameTexture(*image, frame);
    if (!texture) return;
    float x0 = -image->handle_x, y0 = -image->handle_y;
    draw::TexturedQuad(texture, x, y, x0, y0, x0 + image->width, y0 + image->height, 0, 0, 1, 1);
}

// Tiles ignore rotation and scale: they cover the window in the image's own size.
void TileImage(const Image& image, float x, float y, int frame) {
    if (!ValidFrame(image, frame)) return;
    if (drive::Recording()) drive::Record(ImageCall(drive::DrawCall::Tile, image, x, y));
    unsigned texture = FrameTexture(*image, frame);
    if (!texture) return;
    float w = float(image->width), h = float(image->height);
    float start_x = std::fmod(x - image->handle_x, w), start_y = std::fmod(y - image->handle_y, h);
    if (start_x > 0) start_x -= w;
    if (start_y > 0) start_y -= h;
    float rotation = GetRotation(), scale_x, scale_y;
    GetScale(scale_x, scale_y);
    SetRotation(0);
    SetScale(1, 1);
    for (float ty = start_y; ty < GraphicsHeight(); ty += h) {
        for (float tx = start_x; tx < GraphicsWidth(); tx += w) {
            draw::TexturedQuad(texture, tx, ty, 0, 0, w, h, 0, 0, 1, 1);
        }
    }
    SetRotation(rotation);
    SetScale(scale_x, scale_y);
}

}  // namespace platform
