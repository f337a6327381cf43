// The fuzz input as a file: the readers under test take paths.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

// A fresh folder of this process, in memory where there is /dev/shm so that the platform's
// fsync on each write costs nothing.
inline const std::string& Folder() {
    static const std::string folder = [] {
        std::string base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = base + "/fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data())) std::abort();
        return pattern;
    }();
    return folder;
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
