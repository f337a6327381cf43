// Where the screens put things: the fixed centre line and the rows of the menu's lists.
#pragma once
#include <string>

// Half the 1024-pixel window; fixed, never read from the settings.
constexpr int kCentreX = 512;

// Row k of a menu list has its reference line at kFirstRowY + k * kRowHeight; the pointer
// hovers it strictly inside kRowBoxHalfHeight of that line and between kRowBoxLeft and
// kRowBoxRight.
constexpr int kFirstRowY = 250;
constexpr int kRowHeight = 50;
constexpr int kRowBoxHalfHeight = 16;
constexpr int kRowBoxLeft = 70;
constexpr int kRowBoxRight = 300;
constexpr int kRowTextX = 120;
constexpr int kRowTextRise = 8;  // the name's top lies this far above the reference line
constexpr int kRowMedalX = 100;

// Each row's box lies inside its band of kRowHeight centred on the line, so RowAt gives k for
// every pointer height that hovers row k.
static_assert(kRowBoxHalfHeight <= kRowHeight / 2);

// Row k hovered by the pointer at (x, y).
bool RowHovered(int k, int mouse_x, int mouse_y);
// The row whose band holds the height y, truncated toward zero as the game's Int division.
int RowAt(int mouse_y);
// The one row k >= 0 that the pointer at (x, y) hovers, or -1: RowHovered(k, x, y) holds for it
// alone, found without trying each row.
int RowUnder(int mouse_x, int mouse_y);

// The text with its middle on kCentreX and its top at y, in the current font.
void DrawCentred(const std::string& text, float y);
