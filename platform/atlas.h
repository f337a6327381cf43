// Texture pages: the frames of small images share a few large textures, so one batch can draw
// many images, and shapes sample a white corner that every page keeps at the same place.
#pragma once
#include <vector>

#include "platform/image.h"

namespace platform::atlas {

constexpr int kPageSize = 2048;  // the largest page
// Texture coordinates inside the white corner on a page of any size up to the largest.
constexpr float kWhiteU = 2.0f / kPageSize, kWhiteV = 2.0f / kPageSize;

// Where each frame of an image lies in OpenGL; a frame marked dirty is uploaded again before it
// is next drawn.
struct Placement {
    struct Slot {
        unsigned texture = 0;  // 0: not uploaded yet
        int page = -1;         // its shared page, or -1 for a texture of its own
        int room = -1;         // its room on that page
    };
    std::vector<Slot> slots;
    std::vector<bool> dirty;
};
// A new image's record: none of its frames is uploaded yet.
void Prepare(TImage& image, int frames);
// The frame's pixels changed: they are uploaded again before it is next drawn.
void MarkDirty(TImage& image, int frame);

// Where a frame's texels lie: (x, y) is its top-left texel on a texture of width x height.
struct Texels {
    unsigned texture = 0;  // 0 while no window is open
    bool page = false;     // a shared page, white corner included
    bool opaque = false;   // every texel of the frame has full alpha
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
// The bound page is about to draw a batch: a filtered page filters only when an image in the
// batch needs it, as sampling the texel itself costs the software driver far less.
void SmoothPage(unsigned texture, bool smooth);
bool Filtered(unsigned texture);  // a page whose images are filtered where they need it
// The quads of the frame placed last go into the batch that has just begun.
void StampLastPlaced();

}  // namespace platform::atlas
