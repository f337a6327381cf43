#include "mirrorpuzzle/layout.h"

#include "platform/font.h"

bool RowHovered(int k, int mouse_x, int mouse_y) {
    // 64-bit so that a row far down the list cannot overflow its reference line.
    const long long y = kFirstRowY + static_cast<long long>(kRowHeight) * k;
    return mouse_x > kRowBoxLeft && mouse_x < kRowBoxRight && mouse_y > y - kRowBoxHalfHeight &&
           mouse_y < y + kRowBoxHalfHeight;
}

int RowAt(int mouse_y) { return (mouse_y - (kFirstRowY - kRowHeight / 2)) / kRowHeight; }

void DrawCentred(const std::string& text, float y) {
    platform::DrawText(text, static_cast<float>(kCentreX - platform::TextWidth(text) / 2), y);
}
