// Test harness of the horn game: a temporary game folder with tiny images, the test drive
// with a script, captured standard error, and the draw record.
#pragma once
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "hornrush/achievements.h"
#include "hornrush/shell.h"
#include "hornrush/state.h"
#include "platform/drive.h"
#include "platform/graphics.h"
#include "platform/system.h"

namespace harness {

namespace fs = std::filesystem;
using platform::drive::DrawCall;
using platform::drive::Event;

// The seven images that the game loads at start.
inline const std::vector<std::string> kImageFiles = {"horn.png", "clock.png", "light.png", "shoes.png",
                                                     "wind.png", "bg.png",    "player.png"};

// An RGBA picture as a PNG file; pixels are R, G, B, A bytes, row by row.
inline void writePng(const fs::path& path, int width, int height, const std::vector<uint8_t>& rgba) {
    auto be32 = [](std::string& out, uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char((v >> shift) & 0xFF));
    };
    auto chunk = [&](std::string& out, const char* type, const std::string& data) {
        be32(out, uint32_t(data.size()));
        std::string body = std::string(type, 4) + data;
        out += body;
        be32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
    };
    std::string header;
    be32(header, uint32_t(width));
    be32(header, uint32_t(height));
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter, no interlace
    std::string raw;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // filter: none
        raw.append(reinterpret_cast<const char*>(rgba.data()) + size_t(y) * width * 4, size_t(width) * 4);
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::string packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
             uLong(raw.size()));
    packed.resize(packedSize);
    std::string file("\x89PNG\r\n\x1a\n", 8);
    chunk(file, "IHDR", header);
    chunk(file, "IDAT", packed);
    chunk(file, "IEND", "");
    std::ofstream(path, std::ios::binary) << file;
}

inline void writePng(const fs::path& path, int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> rgba;
    for (int i = 0; i < width * height; ++i) rgba.insert(rgba.end(), {r, g, b, 255});
    writePng(path, width, height, rgba);
}

// A fresh folder that is the current directory while the object lives.
class GameFolder {
public:
    explicit GameFolder(bool withImages = true) {
        char name[] = "/tmp/hornrush-test-XXXXXX";
        path = mkdtemp(name);
        previous_ = fs::current_path();
        fs::current_path(path);
        if (withImages) writeImages();
    }
    ~GameFolder() {
        std::error_code ec;
        fs::current_path(previous_, ec);
        fs::remove_all(path, ec);
    }
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    // Small distinct pictures: 16 x 16 items, an 8 x 8 background, a 10 x 20 player.
    void writeImages() const {
        writePng(path / "horn.png", 16, 16, 250, 200, 40);
        writePng(path / "clock.png", 16, 16, 200, 200, 200);
        writePng(path / "light.png", 16, 16, 255, 255, 120);
        writePng(path / "shoes.png", 16, 16, 150, 90, 40);
        writePng(path / "wind.png", 16, 16, 120, 200, 255);
        writePng(path / "bg.png", 8, 8, 60, 160, 60);
        writePng(path / "player.png", 10, 20, 230, 60, 60);
    }
    void write(const std::string& file, const std::vector<uint8_t>& bytes) const {
        std::ofstream(path / file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::vector<uint8_t> read(const std::string& file) const {
        std::ifstream in(path / file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    bool exists(const std::string& file) const { return fs::exists(path / file); }
    void remove(const std::string& file) const { fs::remove(path / file); }

    fs::path path;

private:
    fs::path previous_;
};

// Standard error goes to a file while the object lives; text() ends the capture.
class StderrCapture {
public:
    StderrCapture() {
        std::fflush(stderr);
        char name[] = "/tmp/hornrush-stderr-XXXXXX";
        fd_ = mkstemp(name);
        file_ = name;
        saved_ = dup(2);
        dup2(fd_, 2);
    }
    ~StderrCapture() { text(); }
    std::string text() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            dup2(saved_, 2);
            close(saved_);
            close(fd_);
            saved_ = -1;
            std::ifstream in(file_);
            text_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            std::remove(file_.c_str());
        }
        return text_;
    }

private:
    int fd_ = -1;
    int saved_ = -1;
    std::string file_;
    std::string text_;
};

// What a driven run left behind.
struct Outcome {
    std::optional<int> exitStatus;  // set when the game called platform::Exit
    bool timedOut = false;          // the script ran out of frames
    int frames = 0;                 // timer waits made
    std::vector<DrawCall> record;   // every draw call of the run
    std::string standardError;
};

// Runs body under the test drive; the clock starts at startMs and every timer wait is a frame.
inline Outcome drive(std::vector<Event> script, const std::function<void()>& body, int maxFrames = 20000,
                     int startMs = 100000) {
    Outcome outcome;
    StderrCapture capture;
    platform::drive::Start(std::move(script), startMs, maxFrames);
    platform::drive::StartRecording();
    try {
        body();
    } catch (const platform::ProgramExit& exit) {
        outcome.exitStatus = exit.status;
    } catch (const platform::drive::DriveTimeout&) {
        outcome.timedOut = true;
    }
    outcome.frames = platform::drive::Frame();
    outcome.record = platform::drive::TakeRecord();
    platform::drive::Stop();
    outcome.standardError = capture.text();
    return outcome;
}

// The 800 x 600 window of the game, opened once per test program.
inline void ensureWindow() {
    static bool open = platform::Graphics(800, 600, 0, 60, 0);
    if (!open) std::abort();
}

// The start values, no sound, the window and initGame with the images of the current folder.
// Call it inside a drive body when initGame may stop the program.
inline void startGame() {
    restoreStartValues();
    soundEnabled = 0;
    ensureWindow();
    initGame();
}

// The start values with a fresh achievement table, on difficulty 2.
inline void freshTable() {
    restoreStartValues();
    createAchievements();
    difficulty = 2;
}

// The indices of the achievements whose popups wait, in order.
inline std::vector<int> popups() {
    std::vector<int> result;
    for (const auto& popup : popupList) {
        for (int i = 0; i < c::gb; ++i) {
            if (achievements[i] == popup) result.push_back(i);
        }
    }
    return result;
}

// The whole program as started with these arguments (the program's path first) in the
// current folder; "--quiet" keeps the tests silent unless the arguments say otherwise.
inline Outcome runProgram(std::vector<Event> script, std::vector<std::string> arguments = {"hornrush", "--quiet"},
                          int maxFrames = 20000, int startMs = 100000) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const fs::path folder = fs::current_path();
    platform::Start(int(arguments.size()), argv.data());
    fs::current_path(folder);  // Start went to the test program's folder
    return drive(std::move(script), [] { hornGameMain(); }, maxFrames, startMs);
}

// Script pieces; join them with +  (using harness::operator+;).
inline std::vector<Event> press(int frame, int key) {
    return {{frame, Event::KeyDown, key}, {frame + 1, Event::KeyUp, key}};
}
inline std::vector<Event> hold(int fromFrame, int toFrame, int key) {
    return {{fromFrame, Event::KeyDown, key}, {toFrame, Event::KeyUp, key}};
}
inline std::vector<Event> holdButton(int fromFrame, int toFrame, int button) {
    return {{fromFrame, Event::ButtonDown, button}, {toFrame, Event::ButtonUp, button}};
}
inline std::vector<Event> click(int frame, int x, int y, int button = 1) {
    return {{frame, Event::MouseMove, 0, x, y}, {frame, Event::ButtonDown, button}, {frame + 1, Event::ButtonUp, button}};
}
inline std::vector<Event> closeRequest(int frame) { return {{frame, Event::CloseRequest}}; }
inline std::vector<Event> operator+(std::vector<Event> a, const std::vector<Event>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The calls between two presents: frame n (from 0) of a record.
inline std::vector<DrawCall> frameOf(const std::vector<DrawCall>& record, int n) {
    auto frames = platform::drive::SplitFrames(record);
    return n >= 0 && n < int(frames.size()) ? frames[n] : std::vector<DrawCall>{};
}

inline bool drewText(const std::vector<DrawCall>& calls, const std::string& text) {
    for (const DrawCall& call : calls) {
        if (call.kind == DrawCall::Text && call.text == text) return true;
    }
    return false;
}

}  // namespace harness
