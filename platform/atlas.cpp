#include "platform/atlas.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "platform/batch.h"
#include "platform/draw.h"
#include "platform/graphics.h"

namespace platform::atlas {

namespace {
constexpr int kPad = 1;    // the frame's edge texels once more around it, as clamping would give
constexpr int kWhite = 4;  // the white corner's side; sampled in its middle, filtered or not
// A page starts this small and doubles a side while its frames need room, so memory follows
// what the game loads; sides stay powers of two, where texture coordinates are exact.
constexpr int kFirstPageSize = 256;

// A frame's room on a page, padding included. A freed room waits for a frame of its size.
struct Room {
    TImage* image = nullptr;  // null while free
    int frame = 0;
    int x = 0, y = 0, width = 0, height = 0;
    long batch = -1;  // the batch that last drew from it
    bool opaque = false;  // as its frame was last sent
};

struct Shelf {
    int y, height, used;  // used: the width taken from the left
};

struct Page {
    unsigned texture = 0;
    int width = kFirstPageSize, height = kFirstPageSize;
    bool filtered = false;
    bool smooth = false;  // what its filter is set to now
    std::vector<Shelf> shelves;
    int top = 0;  // the first row below every shelf
    std::vector<Room> rooms;
    std::map<std::pair<int, int>, std::vector<int>> free_rooms;  // by width and height
    long free_area = 0;
};

std::pair<int, int> g_last_placed{-1, -1};  // page and room

// Never freed: images held by globals give their rooms back after static objects are gone.
std::vector<Page>& Pages() {
    static auto* pages = new std::vector<Page>;
    return *pages;
}

Page* PageOf(unsigned texture) {
    for (Page& page : Pages()) {
        if (page.texture == texture) return &page;
    }
    return nullptr;
}

bool FitsOnPage(const TImage& image) {
    return image.width + 2 * kPad <= kPageSize && image.height + 2 * kPad <= kPageSize / 2;
}

void SetSampling(bool filtered) {
    GLint filter = filtered ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void ClearShelves(Page& page) {
    page.shelves = {{0, kWhite, kWhite}};  // the white corner opens the first shelf
    page.top = kWhite;
    page.rooms.clear();
    page.free_rooms.clear();
    page.free_area = 0;
}

// Shelf packing: the lowest shelf that takes the room, or a new one when that would waste
// more than the room's own height.
bool Pack(Page& page, int width, int height, int& x, int& y) {
    Shelf* best = nullptr;
    for (Shelf& shelf : page.shelves) {
        if (shelf.height >= height && shelf.used + width <= page.width &&
            (!best || shelf.height < best->height)) {
            best = &shelf;
        }
    }
    if ((!best || best->height > 2 * height) && width <= page.width && page.top + height <= page.height) {
        page.shelves.push_back({page.top, height, 0});
        page.top += height;
        best = &page.shelves.back();
    }
    if (!best) return false;
    x = best->used;
    y = best->y;
    best->used += width;
    return true;
}

int NewRoom(Page& page, int width, int height) {
    Room room;
    room.width = width;
    room.height = height;
    if (!Pack(page, width, height, room.x, room.y)) return -1;
    page.rooms.push_back(room);
    return int(page.rooms.size()) - 1;
}

int TakeFreeRoom(Page& page, int width, int height) {
    auto it = page.free_rooms.find({width, height});
    if (it == page.free_rooms.end() || it->second.empty()) return -1;
    int room = it->second.back();
    it->second.pop_back();
    page.free_area -= long(width) * height;
    return room;
}

// The frame with its padding, sent to the page.
void Upload(const Page& page, Room& room) {
    const TImage& image = *room.image;
    const std::vector<uint32_t>& pixels = image.frames[room.frame];
    room.opaque = std::all_of(pixels.begin(), pixels.end(), [](uint32_t p) {
        return reinterpret_cast<const uint8_t*>(&p)[3] == 255;
    });
    // Row by row, as a font's strip is most of what a game uploads at its start.
    std::vector<uint32_t> padded(size_t(room.width) * room.height);
    for (int y = 0; y < room.height; ++y) {
        const uint32_t* from = &pixels[size_t(std::clamp(y - kPad, 0, image.height - 1)) * image.width];
        uint32_t* to = &padded[size_t(y) * room.width];
        std::fill(to, to + kPad, from[0]);
        std::copy(from, from + image.width, to + kPad);
        std::fill(to + kPad + image.width, to + room.width, from[image.width - 1]);
    }
    glBindTexture(GL_TEXTURE_2D, page.texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, room.x, room.y, room.width, room.height, GL_RGBA,
                    GL_UNSIGNED_BYTE, padded.data());
}

// The page's texture at its size: the white corner and every frame on it sent anew.
void Specify(Page& page) {
    glBindTexture(GL_TEXTURE_2D, page.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, page.width, page.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    std::vector<uint32_t> white(kWhite * kWhite, 0xFFFFFFFFu);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWhite, kWhite, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
    for (Room& room : page.rooms) {
        if (room.image) Upload(page, room);
    }
}

// The smallest page that takes a room of that size beside the white corner.
int NewPage(bool filtered, int width, int height) {
    Page page;
    page.filtered = filtered;
    page.smooth = filtered;
    while (page.width < width) page.width *= 2;
    while (page.height < kWhite + height) page.height *= 2;
    ClearShelves(page);
    glGenTextures(1, &page.texture);
    glBindTexture(GL_TEXTURE_2D, page.texture);
    SetSampling(filtered);
    Specify(page);
    Pages().push_back(std::move(page));
    return int(Pages().size()) - 1;
}

bool CanGrow(const Page& page) { return page.width < kPageSize || page.height < kPageSize; }

// Twice as wide where a room of that width does not fit, else twice its shorter side. The batch
// drawing from the page goes out first, as its texture coordinates change.
void Grow(Page& page, int width) {
    draw::ForgetTexture(page.texture);
    if (page.width < width || (page.width < page.height && page.width < kPageSize) || page.height == kPageSize) {
        page.width *= 2;
    } else {
        page.height *= 2;
    }
    Specify(page);
}

void Settle(int page_index, int room_index, TImage& image, int frame) {
    Room& room = Pages()[page_index].rooms[room_index];
    room.image = &image;
    room.frame = frame;
    Placement::Slot& slot = image.placement->slots[frame];
    slot.texture = Pages()[page_index].texture;
    slot.page = page_index;
    slot.room = room_index;
}

// Packs the page's frames afresh, tallest first, so the room freed between them joins up.
// A frame that no longer fits finds a room elsewhere when it is next drawn.
void Compact(int page_index) {
    Page& page = Pages()[page_index];
    draw::ForgetTexture(page.texture);
    std::vector<Room> live;
    for (const Room& room : page.rooms) {
        if (room.image) live.push_back(room);
    }
    std::stable_sort(live.begin(), live.end(), [](const Room& a, const Room& b) { return a.height > b.height; });
    ClearShelves(page);
    for (const Room& old : live) {
        int room = NewRoom(page, old.width, old.height);
        if (room < 0) {
            old.image->placement->slots[old.frame] = {};
            old.image->placement->dirty[old.frame] = true;
            continue;
        }
        Settle(page_index, room, *old.image, old.frame);
        Upload(page, page.rooms[room]);
    }
}

// A room of that size on a page of that sampling: a freed one, new room on a page, the room
// that compacting a page gains, the room a page gains by growing, or a new page.
std::pair<int, int> FindRoom(bool filtered, int width, int height) {
    std::vector<Page>& pages = Pages();
    for (int p = 0; p < int(pages.size()); ++p) {
        if (pages[p].filtered != filtered) continue;
        int room = TakeFreeRoom(pages[p], width, height);
        if (room >= 0) return {p, room};
    }
    for (int p = 0; p < int(pages.size()); ++p) {
        if (pages[p].filtered != filtered) continue;
        int room = NewRoom(pages[p], width, height);
        if (room >= 0) return {p, room};
    }
    for (int p = 0; p < int(pages.size()); ++p) {
        if (pages[p].filtered != filtered || pages[p].free_area < long(width) * height) continue;
        Compact(p);
        int room = NewRoom(pages[p], width, height);
        if (room >= 0) return {p, room};
    }
    for (int p = 0; p < int(pages.size()); ++p) {
        if (pages[p].filtered != filtered) continue;
        while (CanGrow(pages[p])) {
            Grow(pages[p], width);
            int room = NewRoom(pages[p], width, height);
            if (room >= 0) return {p, room};
        }
    }
    int p = NewPage(filtered, width, height);
    return {p, NewRoom(pages[p], width, height)};
}

Texels OwnTexture(TImage& image, int frame) {
    unsigned& texture = image.placement->slots[frame].texture;
    if (!texture || image.placement->dirty[frame]) {
        draw::ForgetTexture(texture);
        if (!texture) glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        SetSampling(image.flags & FILTEREDIMAGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, image.frames[frame].data());
        image.placement->dirty[frame] = false;
    }
    return {texture, false, false, 0, 0, image.width, image.height};
}
}  // namespace

Texels Place(TImage& image, int frame) {
    if (!GraphicsOpen()) return {};
    if (!FitsOnPage(image)) return OwnTexture(image, frame);
    Placement::Slot& slot = image.placement->slots[frame];
    if (!slot.texture) {
        auto [page, room] = FindRoom(image.flags & FILTEREDIMAGE, image.width + 2 * kPad, image.height + 2 * kPad);
        Settle(page, room, image, frame);
        image.placement->dirty[frame] = true;
    }
    Page& page = Pages()[slot.page];
    Room& room = page.rooms[slot.room];
    // The quads to come go into this batch, so it is the one the room must be stamped with.
    draw::BeginImage(page.texture, true);
    if (image.placement->dirty[frame]) {
        // The batch being filled may still hold the old texels of this room.
        if (room.batch == draw::BatchNumber()) draw::Flush();
        Upload(page, room);
        image.placement->dirty[frame] = false;
    }
    room.batch = draw::BatchNumber();
    g_last_placed = {slot.page, slot.room};
    return {page.texture, true, room.opaque, room.x + kPad, room.y + kPad, page.width, page.height};
}

void Prepare(TImage& image, int frames) {
    image.placement = std::make_unique<Placement>();
    image.placement->slots.assign(size_t(frames), {});
    image.placement->dirty.assign(size_t(frames), true);
}

void MarkDirty(TImage& image, int frame) { image.placement->dirty[size_t(frame)] = true; }

void Release(TImage& image) {
    if (!image.placement) return;
    for (Placement::Slot& slot : image.placement->slots) {
        if (!slot.texture) continue;
        if (slot.page < 0) {
            if (GraphicsOpen()) {
                draw::ForgetTexture(slot.texture);
                glDeleteTextures(1, &slot.texture);
            }
        } else {
            Page& page = Pages()[slot.page];
            Room& room = page.rooms[slot.room];
            room.image = nullptr;
            page.free_rooms[{room.width, room.height}].push_back(slot.room);
            page.free_area += long(room.width) * room.height;
        }
        slot = {};
    }
}

void StampLastPlaced() {
    auto [page, room] = g_last_placed;
    if (page >= 0 && page < int(Pages().size()) && room < int(Pages()[page].rooms.size())) {
        Pages()[page].rooms[room].batch = draw::BatchNumber();
    }
}

bool Filtered(unsigned texture) {
    const Page* page = PageOf(texture);
    return page && page->filtered;
}

void SmoothPage(unsigned texture, bool smooth) {
    Page* page = PageOf(texture);
    if (page && page->filtered && page->smooth != smooth) {
        page->smooth = smooth;
        SetSampling(smooth);
    }
}

}  // namespace platform::atlas
