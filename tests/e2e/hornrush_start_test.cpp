// Hornrush started as a person starts it: the built program with the README's option, from
// another folder, under an X server; its menu read from the server's screen, then Escape
// typed through the server.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
            const std::string& errFile = "/dev/null") {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const std::string& extra : extraEnv) replaced |= entry.rfind(extra.substr(0, extra.find('=') + 1), 0) == 0;
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    args.push_back(nullptr);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

std::optional<int> waitExit(pid_t pid, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    do {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < end);
    return std::nullopt;
}

std::string capture(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An X server whose screen is also a file (XWD format), so the test can look at it.
class XServer {
public:
    explicit XServer(const fs::path& screenFolder) : screenFile_(screenFolder / "Xvfb_screen0") {
        for (int n = 160 + getpid() % 300; n < 1000 && pid_ < 0; n += 11) {
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            if (fs::exists(socket) || fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
            display_ = ":" + std::to_string(n);
            pid_ = spawn({"Xvfb", display_, "-screen", "0", "1024x768x24", "-fbdir", screenFolder.string(),
                          "-nolisten", "tcp"},
                         {});
            for (int i = 0; i < 100 && !fs::exists(socket); ++i) std::this_thread::sleep_for(50ms);
            if (!fs::exists(socket)) stop();
        }
    }
    ~XServer() { stop(); }
    bool running() const { return pid_ > 0; }
    const std::string& display() const { return display_; }
    std::string x(const std::string& command) const {
        return capture("DISPLAY=" + display_ + " " + command + " 2>/dev/null");
    }

    // The screen as it is now.
    std::string screenshot() const { return readFile(screenFile_); }

private:
    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitExit(pid_, 5s);
        }
        pid_ = -1;
    }
    fs::path screenFile_;
    pid_t pid_ = -1;
    std::string display_;
};

// The colour at (x, y) of a screenshot in XWD format as 0xRRGGBB; all ones when outside.
uint32_t pixel(const std::string& xwd, int px, int py) {
    auto field = [&](int i) {
        const auto* p = reinterpret_cast<const unsigned char*>(xwd.data()) + 4 * i;
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    };
    if (xwd.size() < 100) return 0xFFFFFFFF;
    const uint32_t headerSize = field(0), bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
    const size_t at = headerSize + 12 * colours + size_t(py) * bytesPerLine + size_t(px) * bitsPerPixel / 8;
    if (bitsPerPixel != 32 || at + 4 > xwd.size()) return 0xFFFFFFFF;
    const auto* p = reinterpret_cast<const unsigned char*>(xwd.data()) + at;
    const bool lsbFirst = field(7) == 0;
    const uint32_t value = lsbFirst ? (uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0])
                                    : (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
    return value & 0xFFFFFF;
}

int brightPixels(const std::string& xwd, int left, int top, int width, int height) {
    int bright = 0;
    for (int py = top; py < top + height; ++py) {
        for (int px = left; px < left + width; ++px) {
            const uint32_t c = pixel(xwd, px, py);
            bright += c != 0xFFFFFFFF && (c >> 16 & 0xFF) > 128 && (c >> 8 & 0xFF) > 128 && (c & 0xFF) > 128;
        }
    }
    return bright;
}

TEST(HornrushStart, ShowsTheMenuAndEndsWithStatusZeroOnEscape) {
    const fs::path built = fs::path(TEST_BINARY_DIR) / "hornrush";
    ASSERT_TRUE(fs::exists(built / "hornrush")) << built;

    // A copy of the program's folder, so that the "db.dat" it writes is this test's own.
    const fs::path work = fs::temp_directory_path() / ("hornrush_start." + std::to_string(getpid()));
    fs::remove_all(work);
    fs::create_directories(work / "game");
    fs::create_directories(work / "screen");
    for (const auto& entry : fs::directory_iterator(built)) {
        if (entry.is_regular_file() && entry.path().filename() != "db.dat") {
            fs::copy_file(entry.path(), work / "game" / entry.path().filename());
        }
    }
    fs::permissions(work / "game" / "hornrush", fs::perms::owner_all);

    XServer x(work / "screen");
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    fs::current_path(work);  // not the program's folder: it must find its data by itself
    const pid_t game = spawn({(work / "game" / "hornrush").string(), "--quiet"},
                             {"DISPLAY=" + x.display(), "SDL_VIDEODRIVER=x11"}, (work / "stderr").string());
    ASSERT_GT(game, 0);

    std::string window;
    for (int i = 0; i < 200 && window.empty(); ++i) {
        const std::string found = x.x("xdotool search --onlyvisible --pid " + std::to_string(game));
        window = found.substr(0, found.find('\n'));
        if (window.empty()) std::this_thread::sleep_for(50ms);
    }
    if (window.empty()) {
        kill(game, SIGKILL);
        waitExit(game, 5s);
        FAIL() << "no window; stderr: " << readFile(work / "stderr");
    }
    const std::string info = x.x("xwininfo -id " + window);
    EXPECT_NE(info.find("Width: 800\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Height: 600\n"), std::string::npos) << info;

    // The menu: white words along the top line and the achievements line, black below.
    const std::string geometry = x.x("xdotool getwindowgeometry --shell " + window);
    int left = 0, top = 0;
    std::sscanf(geometry.c_str() + geometry.find("X="), "X=%d\nY=%d", &left, &top);
    std::string screen;
    for (int i = 0; i < 100 && brightPixels(screen, left + 200, top, 60, 18) == 0; ++i) {  // "einfach"
        std::this_thread::sleep_for(50ms);
        screen = x.screenshot();
    }
    EXPECT_GT(brightPixels(screen, left + 200, top, 60, 18), 10) << "no text where \"einfach\" is drawn";
    EXPECT_GT(brightPixels(screen, left, top + 20, 150, 16), 10) << "no text where \"Errungenschaften\" is drawn";
    EXPECT_EQ(brightPixels(screen, left + 200, top + 200, 400, 300), 0) << "the field below the menu is not dark";

    EXPECT_EQ(waitExit(game, 0ms), std::nullopt) << "the game ended before Escape";
    x.x("xdotool windowfocus --sync " + window);
    x.x("xdotool key Escape");
    const auto status = waitExit(game, 10s);
    if (!status) {
        kill(game, SIGKILL);
        waitExit(game, 5s);
    }
    EXPECT_EQ(status, 0) << readFile(work / "stderr");

    const std::string progress = readFile(work / "game" / "db.dat");
    ASSERT_EQ(progress.size(), 5u);
    EXPECT_EQ(progress[4], 0) << "the clean end clears the run flag";
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(work);
}

}  // namespace
