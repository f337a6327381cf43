#include "mirrorpuzzle/layout.h"

#include "platform/font.h"

bool RowHovered(int k, int mouse_x, int mouse_y) {
    // 64-bit so that a row far down the list cannot overflow its reference line.
    const long long y = kFirstRowY + static_cast<long long>(kRowHeight) * k;
    return mouse_x > kRowBoxLeft && mouse_x < kRowBoxRight && mouse_y > y - kRowBoxHalfHeight &&
           mouse_y < y + kRowBoxHalfHeight;
}

int RowAt(int mouse_y) { return (mouse_y - (kFirstRowY - kRowHeight / 2)) / kRowHeight; }

int RowUnder(int mouse_x, int mouse_y) {
    // Each box lies in its row's band, so only the band's row can be hovered; 64-bit, floored.
    const long long from_band = static_cast<long long>(mouse_y) - (kFirstRowY - kRowHeight / 2);
    if (from_band < 0) return -1;
    const int k = static_cast<int>(from_band / kRowHeight);
    return RowHovered(k, mouse_x, mouse_y) ? k : -1;
}

void DrawCentred(const std::string& text, float y) {
    platform::DrawText(text, static_cast<float>(kCentreX - platform::TextWidth(text) / 2), y);
}
