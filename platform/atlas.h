// Texture pages: the frames of small images share a few large textures, so one batch can draw
// many images, and shapes sample a white corner that every page keeps at the same place.
#pragma once
#include "platform/image.h"

namespace platform::atlas {

constexpr int kPageSize = 2048;
// Texture coordinates of the white corner, the same on every page.
constexpr float kWhiteU = 2.0f / kPageSize, kWhiteV = 2.0f / kPageSize;

// Where a frame's texels lie: (x, y) is its top-left texel on a texture of width x height.
struct Texels {
    unsigned texture = 0;  // 0 while no window is open
    bool page = false;     // a shared page, white corner included
    int x = 0, y = 0;
    int width = 1, height = 1;

    // Texture coordinates of a point dx, dy texels from the frame's corner.
    float U(int dx) const { return float(x + dx) / float(width); }
    float V(int dy) const { return float(y + dy) / float(height); }
};

// The frame's texels, uploaded now when the frame is new or changed.
Texels Place(TImage& image, int frame);
// The image is going: the room of its frames is free again.
void Release(TImage& image);
// A page for shapes when a batch has no image: the first one, made now when there is none.
unsigned WhitePage();

}  // namespace platform::atlas
