// The fuzz input as a file: the readers under test take paths.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz {

// A fresh folder of this process, in memory where there is /dev/shm so that the platform's
// fsync on each write costs nothing; removed when the run ends.
inline const std::string& Folder() {
    static const std::string* folder = [] {
        std::string base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        auto* made = new std::string(base + "/fuzz-XXXXXX");  // lives until exit, for the handler
        if (!::mkdtemp(made->data())) std::abort();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(Folder(), ignored);
        });
        return made;
    }();
    return *folder;
}

// Writes the bytes to the path, plainly: the writer under test must not be the one that
// lays out its own input.
inline void Put(const std::string& path, const uint8_t* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
}

// Stops the run with the input saved, as libFuzzer does for a crash.
inline void Check(bool holds) {
    if (!holds) std::abort();
}

}  // namespace fuzz
