// Any text through the text-to-integer rule, with properties that hold for every text.
#include <cstdint>
#include <string>

#include "platform/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    int value = platform::TextToInt(text);
    // White space in front is skipped; a character that is no digit in any base ends the number.
    if (platform::TextToInt(" \t" + text) != value) __builtin_trap();
    if (platform::TextToInt(text + "z") != value) __builtin_trap();
    // A sign in front of a text that starts with a digit negates it, wrapping.
    if (size > 0 && text[0] >= '0' && text[0] <= '9') {
        auto negated = static_cast<int>(0u - static_cast<uint32_t>(value));
        if (platform::TextToInt("-" + text) != negated) __builtin_trap();
    }
    return 0;
}
