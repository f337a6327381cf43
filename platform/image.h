// Images: PNG loading, masks, handles, drawing, tiling, grabbing from the back buffer.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

namespace atlas {
struct Placement;
}

enum ImageFlags {
    MASKEDIMAGE = 1,    // no alpha channel: pure black becomes transparent, the rest opaque
    FILTEREDIMAGE = 2,  // smoothed when drawn rotated or scaled
    DYNAMICIMAGE = 4,   // frames can be filled from the back buffer
    DEFAULT_IMAGE_FLAGS = MASKEDIMAGE | FILTEREDIMAGE,
};

struct TImage {
    int width = 0;
    int height = 0;
    int flags = DEFAULT_IMAGE_FLAGS;
    float handle_x = 0;
    float handle_y = 0;
    std::vector<std::vector<uint32_t>> frames;  // RGBA pixels per frame, row-major, byte order R,G,B,A
    // Where each frame lies in OpenGL: the texture pages' own record (atlas.h).
    std::unique_ptr<atlas::Placement> placement;
    ~TImage();
};
using Image = std::shared_ptr<TImage>;

Image LoadImage(const std::string& path, int flags = DEFAULT_IMAGE_FLAGS);  // null when unreadable
Image CreateImage(int width, int height, int frames = 1, int flags = DEFAULT_IMAGE_FLAGS | DYNAMICIMAGE);
void GrabImage(const Image& image, int x, int y, int frame = 0);  // applies the mask when masked

void AutoMidHandle(bool on);  // images loaded or created later get their handle at their centre
void MidHandleImage(const Image& image);
void SetImageHandle(const Image& image, float x, float y);
int ImageWidth(const Image& image);
int ImageHeight(const Image& image);

// Draws frame with its handle on (x, y) under colour, alpha, blend, rotation and scale.
// A null image draws nothing.
void DrawImage(const Image& image, float x, float y, int frame = 0);
void TileImage(const Image& image, float x = 0, float y = 0, int frame = 0);  // over the whole window

}  // namespace platform
