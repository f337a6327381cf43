// Any bytes as a PNG file through the platform's image loader.
#include <cstdint>

#include "input_file.h"
#include "platform/image.h"

// Each input is loaded with no flags and then with the default flags. A failed load is skipped,
// but any image that loads must be 1 to 8192 pixels on each side, with one frame of width times
// height pixels.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzz::Folder() + "/input.png";
    fuzz::Put(path, data, size);
    for (int flags : {0, int(platform::DEFAULT_IMAGE_FLAGS)}) {
        platform::Image image = platform::LoadImage(path, flags);
        if (!image) continue;
        fuzz::Check(image->width > 0 && image->width <= 8192 && image->height > 0 && image->height <= 8192);
        fuzz::Check(image->frames.size() == 1 &&
                    image->frames[0].size() == size_t(image->width) * size_t(image->height));
    }
    return 0;
}
