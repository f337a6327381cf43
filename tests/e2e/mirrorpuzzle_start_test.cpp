// Trunkwell started as a person starts it: the built program under an X server, from another
// folder, its window found by title and measured, then Escape typed through the X server.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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

// Starts a program with extra environment entries; stdout and stderr go to the given files.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env_extra,
            const std::string& out_file = "/dev/null", const std::string& err_file = "/dev/null") {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        bool replaced = false;
        for (const std::string& extra : env_extra) {
            replaced |= entry.compare(0, extra.find('=') + 1, extra, 0, extra.find('=') + 1) == 0;
        }
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), env_extra.begin(), env_extra.end());
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    args.push_back(nullptr);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The exit status once the process ends within the time, or nothing.
std::optional<int> WaitExit(pid_t pid, std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            if (WIFEXITED(status)) return WEXITSTATUS(status);
            return 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
}

std::string Capture(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class XServer {
public:
    XServer() {
        for (int n = 140 + getpid() % 300; n < 1000 && pid_ < 0; n += 7) {
            if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) || fs::exists("/tmp/.X" + std::to_string(n) + "-lock"))
                continue;
            display_ = ":" + std::to_string(n);
            pid_ = Spawn({"Xvfb", display_, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, {});
            for (int i = 0; i < 100 && !fs::exists("/tmp/.X11-unix/X" + std::to_string(n)); ++i) {
                std::this_thread::sleep_for(50ms);
            }
            if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(n))) Stop();
        }
    }
    ~XServer() { Stop(); }
    bool Running() const { return pid_ > 0; }
    const std::string& Display() const { return display_; }
    std::string X(const std::string& command) const { return Capture("DISPLAY=" + display_ + " " + command + " 2>/dev/null"); }

private:
    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            WaitExit(pid_, 5s);
        }
        pid_ = -1;
    }
    pid_t pid_ = -1;
    std::string display_;
};

TEST(MirrorpuzzleStart, OpensTrunkwellWindowAndEndsOnEscape) {
    const fs::path program = fs::path(TEST_BINARY_DIR) / "mirrorpuzzle" / "mirrorpuzzle";
    ASSERT_TRUE(fs::exists(program)) << program;
    XServer x;
    ASSERT_TRUE(x.Running()) << "Xvfb did not start";

    const fs::path work = fs::path(TEST_BINARY_DIR) / ("mirrorpuzzle_start." + std::to_string(getpid()));
    fs::create_directories(work);
    fs::current_path(work);  // not the program's folder: it must find its data by itself
    const pid_t game = Spawn({program.string()}, {"DISPLAY=" + x.Display(), "SDL_VIDEODRIVER=x11"},
                             (work / "stdout").string(), (work / "stderr").string());
    ASSERT_GT(game, 0);

    std::string window;
    for (int i = 0; i < 200 && window.empty(); ++i) {
        std::string found = x.X("xdotool search --name '^Trunkwell$'");
        window = found.substr(0, found.find('\n'));
        if (window.empty()) std::this_thread::sleep_for(50ms);
    }
    if (window.empty()) {
        kill(game, SIGKILL);
        WaitExit(game, 5s);
        FAIL() << "no window titled Trunkwell; stderr: " << ReadFile(work / "stderr");
    }
    EXPECT_EQ(x.X("xdotool getwindowname " + window), "Trunkwell\n");
    const std::string info = x.X("xwininfo -id " + window);
    EXPECT_NE(info.find("Width: 1024\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Height: 768\n"), std::string::npos) << info;

    // Let a few frames pass, then type Escape into the focused window.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(WaitExit(game, 0ms), std::nullopt) << "the game ended before Escape";
    x.X("xdotool windowfocus --sync " + window);
    x.X("xdotool mousemove --window " + window + " 500 400");
    x.X("xdotool key Escape");
    std::optional<int> status = WaitExit(game, 15s);
    if (!status) {
        kill(game, SIGKILL);
        WaitExit(game, 5s);
    }
    EXPECT_EQ(status, std::optional<int>(0)) << "stderr: " << ReadFile(work / "stderr");
    EXPECT_EQ(ReadFile(work / "stdout"), "");
    fs::current_path(TEST_BINARY_DIR);
    if (!::testing::Test::HasFailure()) fs::remove_all(work);
}

}  // namespace
