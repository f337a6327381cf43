// Test harness of the puzzle game: a temporary game folder filled from fixtures, the platform's
// test drive (scripted clock and input, draw record), and the game's globals set up the way
// RunProgram sets them up, so a test can run single frames or the whole program.
#pragma once
#include <gtest/gtest.h>
#include <lua.hpp>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "mirrorpuzzle/game.h"
#include "mirrorpuzzle/map.h"
#include "mirrorpuzzle/menu.h"
#include "mirrorpuzzle/player.h"
#include "mirrorpuzzle/script.h"
#include "mirrorpuzzle/states.h"
#include "platform/draw.h"
#include "platform/drive.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/system.h"

namespace harness {

namespace fs = std::filesystem;
using platform::drive::DrawCall;
using platform::drive::Event;

inline fs::path FixturePath(const std::string& name) { return fs::path(TEST_SOURCE_DIR) / "fixtures" / name; }

inline std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A fresh folder under the build tree holding the given fixture folders (copied in order, later
// files over earlier ones), the DejaVu fonts as fonts/verdana.ttf and fonts/verdanab.ttf unless
// a fixture brings its own, and an empty maps/times/. It is the current directory while it lives.
class GameFolder {
public:
    explicit GameFolder(std::initializer_list<std::string> fixtures = {"engine"}, bool fonts = true) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "game";
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        path_ = fs::path(TEST_BINARY_DIR) / "mirrorpuzzle_games" / (name + "." + std::to_string(::getpid()));
        fs::remove_all(path_);
        fs::create_directories(path_ / "maps" / "times");
        for (const std::string& fixture : fixtures) {
            fs::copy(FixturePath(fixture), path_, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        }
        if (fonts) {
            const fs::path dejavu = "/usr/share/fonts/truetype/dejavu";
            fs::create_directories(path_ / "fonts");
            fs::copy_file(dejavu / "DejaVuSans.ttf", path_ / "fonts" / "verdana.ttf", fs::copy_options::skip_existing);
            fs::copy_file(dejavu / "DejaVuSans-Bold.ttf", path_ / "fonts" / "verdanab.ttf",
                          fs::copy_options::skip_existing);
        }
        previous_ = fs::current_path();
        fs::current_path(path_);
    }
    ~GameFolder() {
        std::error_code ec;
        fs::current_path(previous_, ec);
        if (!::testing::Test::HasFailure()) fs::remove_all(path_, ec);  // kept for a look when a test failed
    }
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    const fs::path& Path() const { return path_; }
    void Write(const std::string& relative, const std::string& bytes) const { WriteBytes(path_ / relative, bytes); }
    std::string Read(const std::string& relative) const { return ReadBytes(path_ / relative); }
    bool Exists(const std::string& relative) const { return fs::exists(path_ / relative); }
    void Remove(const std::string& relative) const { fs::remove_all(path_ / relative); }

private:
    fs::path path_;
    fs::path previous_;
};

// The game under the test drive. Construct, optionally change files in `folder`, then call
// Init() (Lua and Game->Init: window, resources) and InitStates(), or Run() for the whole
// program. The destructor drops every global and stops the drive.
class TestGame {
public:
    explicit TestGame(std::initializer_list<std::string> fixtures = {"engine"}, std::vector<Event> script = {},
                      int start_ms = 100000, int max_frames = 20000)
        : folder(fixtures) {
        platform::drive::Start(std::move(script), start_ms, max_frames);
        platform::drive::StartRecording();
    }
    ~TestGame() {
        StateWin.reset();
        StateIngame.reset();
        StateMenu.reset();
        Game.reset();
        if (LuaState) lua_close(LuaState);
        LuaState = nullptr;
        platform::drive::Stop();
    }
    TestGame(const TestGame&) = delete;
    TestGame& operator=(const TestGame&) = delete;

    // RunProgram's steps 2 and 3.
    void Init() {
        InitLua();
        Game = std::make_unique<TGame>();
        Game->Init();
    }

    // RunProgram's steps 4 to 6, after Init.
    void InitStates() {
        StateMenu = std::make_unique<TStateMenu>();
        StateMenu->Init();
        StateIngame = std::make_unique<TStateIngame>();
        StateWin = std::make_unique<TStateWin>();
        Game->ActiveGamestate = StateMenu.get();
    }

    // What a click on a map row does, after InitStates.
    void PlayMap(const std::string& name, int map_nr = 0) { StartMap(name, map_nr); }

    // One frame exactly as the frame loop runs it.
    void Frame() { Game->Frame(); }

    // The whole program from RunProgram until it exits; the exit status, or `timeout` when the
    // drive's frame limit ran out first.
    static constexpr int timeout = -1000;
    int Run() {
        try {
            RunProgram();
        } catch (const platform::ProgramExit& e) {
            return e.status;
        } catch (const platform::drive::DriveTimeout&) {
            return timeout;
        }
    }

    // Events relative to the frames already run (frame 0 = before the next wait).
    void Input(std::vector<Event> events) {
        for (Event& e : events) e.frame += platform::drive::Frame();
        platform::drive::AddEvents(std::move(events));
    }

    std::vector<DrawCall> Record() { return platform::drive::TakeRecord(); }

    // A global of the Lua state as a number (0 when it is not a number).
    static double LuaNumber(const char* name) {
        lua_getglobal(LuaState, name);
        double value = lua_tonumber(LuaState, -1);
        lua_pop(LuaState, 1);
        return value;
    }

    GameFolder folder;
};

// The texts of a draw record in order, with their positions.
struct TextAt {
    std::string text;
    float x, y;
    bool operator==(const TextAt&) const = default;
};
inline std::vector<TextAt> Texts(const std::vector<DrawCall>& record) {
    std::vector<TextAt> texts;
    for (const DrawCall& call : record) {
        if (call.kind == DrawCall::Text) texts.push_back({call.text, call.x, call.y});
    }
    return texts;
}
inline std::ostream& operator<<(std::ostream& out, const TextAt& t) {
    return out << '"' << t.text << "\" at (" << t.x << ", " << t.y << ")";
}

// Whether a text is among the record's calls.
inline bool Shows(const std::vector<DrawCall>& record, const std::string& text) {
    for (const DrawCall& call : record) {
        if (call.kind == DrawCall::Text && call.text == text) return true;
    }
    return false;
}

// Script pieces: a left click, an Escape press and a pointer move in one frame.
inline void Click(std::vector<Event>& script, int frame) {
    script.push_back({frame, Event::ButtonDown, platform::MOUSE_LEFT});
    script.push_back({frame, Event::ButtonUp, platform::MOUSE_LEFT});
}
inline void Escape(std::vector<Event>& script, int frame) {
    script.push_back({frame, Event::KeyDown, platform::KEY_ESCAPE});
    script.push_back({frame, Event::KeyUp, platform::KEY_ESCAPE});
}
inline void Move(std::vector<Event>& script, int frame, int x, int y) {
    script.push_back({frame, Event::MouseMove, 0, x, y});
}

// The calls that drew this image.
inline std::vector<DrawCall> DrawsOf(const std::vector<DrawCall>& record, const platform::Image& image) {
    std::vector<DrawCall> draws;
    for (const DrawCall& call : record) {
        if (call.kind == DrawCall::Image && call.image == image.get()) draws.push_back(call);
    }
    return draws;
}

}  // namespace harness
