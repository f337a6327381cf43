// Image fonts from TrueType files, the built-in font, text drawing and measures.
// Text is one byte per character, the byte's value being the ISO 8859-1 code.
#pragma once
#include <memory>
#include <string>

namespace platform {

enum FontStyle { SMOOTHFONT = 1 };

struct TImageFont;  // defined by the font module
using Font = std::shared_ptr<TImageFont>;

Font LoadImageFont(const std::string& path, int pixel_size, int style = SMOOTHFONT);  // null when unreadable
void SetImageFont(const Font& font);  // null selects the built-in font
Font GetImageFont();                  // null while the built-in font is current

int TextWidth(const std::string& text);   // whole pixels in the current font
int TextHeight(const std::string& text);  // the current font's height, whatever the text
void DrawText(const std::string& text, float x, float y);  // top-left corner on (x, y)

}  // namespace platform
