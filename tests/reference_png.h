// Pixel references: a rectangle of the back buffer compared with a PNG kept in the source tree.
// With UPDATE_PIXEL_REFERENCES=1 in the environment the rectangle is written as the new
// reference instead (look at it before committing it).
#pragma once
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/graphics.h"

namespace reference {

struct Rect {
    int x, y, width, height;
};

inline bool WritePng(const std::filesystem::path& path, int width, int height, const std::vector<uint8_t>& rgba) {
    std::filesystem::create_directories(path.parent_path());
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGB;  // the back buffer's alpha means nothing to a picture
    std::vector<uint8_t> rgb;
    rgb.reserve(rgba.size() / 4 * 3);
    for (size_t i = 0; i < rgba.size(); i += 4) rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
    return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), width * 3, nullptr) != 0;
}

// RGBA bytes, empty when the file cannot be read.
inline std::vector<uint8_t> ReadPng(const std::filesystem::path& path, int& width, int& height) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return {};
    width = int(image.width);
    height = int(image.height);
    return rgba;
}

// Compares the back buffer's rectangle with references/<name>.png beside the test source.
// tolerance: how many levels a channel may differ. Keep it 0 unless a drawing change makes
// filtered samples come from other texels; then name it and say why where it is set.
// A mismatch leaves the frame as <name>.actual.png in the build folder.
inline void ExpectPixels(const std::string& name, Rect rect, int tolerance = 0) {
    const std::filesystem::path file = std::filesystem::path(TEST_SOURCE_DIR) / "references" / (name + ".png");
    const std::vector<uint8_t> actual = platform::ReadBackBuffer(rect.x, rect.y, rect.width, rect.height);
    const char* update = std::getenv("UPDATE_PIXEL_REFERENCES");
    if (update && std::string(update) == "1") {
        ASSERT_TRUE(WritePng(file, rect.width, rect.height, actual)) << file;
        return;
    }
    int width = 0, height = 0;
    const std::vector<uint8_t> expected = ReadPng(file, width, height);
    ASSERT_FALSE(expected.empty()) << "no reference " << file;
    ASSERT_EQ(width, rect.width) << name;
    ASSERT_EQ(height, rect.height) << name;
    long differing = 0;
    int worst = 0;
    std::ostringstream first;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t i = (size_t(y) * width + x) * 4;
            int diff = 0;
            for (int c = 0; c < 3; ++c) diff = std::max(diff, std::abs(int(actual[i + c]) - int(expected[i + c])));
            if (diff <= tolerance) continue;
            if (differing++ == 0) {
                first << "first at window (" << rect.x + x << ", " << rect.y + y << "): drawn " << int(actual[i]) << ","
                      << int(actual[i + 1]) << "," << int(actual[i + 2]) << " expected " << int(expected[i]) << ","
                      << int(expected[i + 1]) << "," << int(expected[i + 2]);
            }
            worst = std::max(worst, diff);
        }
    }
    if (differing > 0) {
        const std::filesystem::path dump = std::filesystem::path(TEST_BINARY_DIR) / "pixel_references" / (name + ".actual.png");
        WritePng(dump, rect.width, rect.height, actual);
        ADD_FAILURE() << name << ": " << differing << " pixels differ by more than " << tolerance << " (at most " << worst
                      << "); " << first.str() << "; drawn frame in " << dump;
    }
}

}  // namespace reference
