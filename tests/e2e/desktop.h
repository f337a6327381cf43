// What the whole-program tests share: a private X server (Xvfb), the built program started in
// it, its window found and typed or clicked at through xdotool.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace desktop {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline bool OnPath(const std::string& tool) {
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/bin:/bin";
    for (size_t start = 0; start <= dirs.size();) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        if (access((dirs.substr(start, end - start) + "/" + tool).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Starts a program; the environment is ours with `unset` removed and `extra` added (replacing
// entries of the same name). Standard input is empty; an empty `out` or `err` leaves that
// descriptor closed; `pass`, when given, becomes its fd 3.
inline pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extra = {},
                   const std::vector<std::string>& unset = {}, const fs::path& out = "/dev/null",
                   const fs::path& err = "/dev/null", int pass = -1) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool drop = false;
        for (const std::string& name : unset) drop |= entry.rfind(name + "=", 0) == 0;
        for (const std::string& item : extra) drop |= entry.rfind(item.substr(0, item.find('=') + 1), 0) == 0;
        if (!drop) env.push_back(entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    args.push_back(nullptr);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    int fd = 1;
    for (const fs::path& file : {out, err}) {
        if (file.empty()) posix_spawn_file_actions_addclose(&actions, fd++);
        else posix_spawn_file_actions_addopen(&actions, fd++, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    if (pass >= 0) posix_spawn_file_actions_adddup2(&actions, pass, 3);
    // The signals that the tests send act as they do for a program started from a terminal,
    // even when this test runs under nohup or a runner that ignores SIGPIPE.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : {SIGHUP, SIGINT, SIGTERM, SIGPIPE}) sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), envp.data()) != 0) pid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// A line read from `fd` within the time, without its newline; empty when none came.
inline std::string ReadLine(int fd, std::chrono::milliseconds limit) {
    std::string line;
    const auto end = std::chrono::steady_clock::now() + limit;
    char c = 0;
    while (std::chrono::steady_clock::now() < end) {
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        if (read(fd, &c, 1) != 1) return {};  // the writer ended first
        if (c == '\n') return line;
        line += c;
    }
    return {};
}

// The exit status once the process ends within the time (128 + signal when killed), or nothing.
inline std::optional<int> WaitExit(pid_t pid, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    do {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < end);
    return std::nullopt;
}

// An X server of its own on a display that the server picks itself, so that tests running
// side by side can never take the same one. With a screen folder, the server also keeps its
// screen there as a file (XWD format).
class XServer {
public:
    explicit XServer(const std::string& screen, const fs::path& screenFolder = {})
        : screenFile_(screenFolder.empty() ? fs::path() : screenFolder / "Xvfb_screen0") {
        int ready[2];
        if (pipe2(ready, O_CLOEXEC) != 0) return;
        // The server writes its display number to fd 3 once it takes connections. Without
        // -noreset it starts afresh whenever its last client leaves (each xdotool run), and a
        // program connecting in that moment is refused.
        std::vector<std::string> argv = {"Xvfb", "-displayfd", "3", "-noreset", "-screen", "0", screen, "-nolisten", "tcp"};
        if (!screenFolder.empty()) argv.insert(argv.end(), {"-fbdir", screenFolder.string()});
        pid_ = Spawn(argv, {}, {}, "/dev/null", "/dev/null", ready[1]);
        close(ready[1]);
        const std::string number = ReadLine(ready[0], 10s);
        close(ready[0]);
        if (number.empty()) stop();
        display_ = ":" + number;
    }
    ~XServer() { stop(); }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool running() const { return pid_ > 0; }
    // Ends the server, as when a session ends: its clients lose their display.
    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            WaitExit(pid_, 5s);
        }
        pid_ = -1;
    }
    const std::string& display() const { return display_; }

    // Runs an X client (xdotool, xwininfo) on this display to its end; its standard output.
    std::string run(const std::vector<std::string>& argv) const {
        char name[] = "/tmp/desktop-client-XXXXXX";
        close(mkstemp(name));
        const pid_t pid = Spawn(argv, {"DISPLAY=" + display_}, {}, name);
        if (pid > 0) WaitExit(pid, 10s);
        std::string out = ReadFile(name);
        fs::remove(name);
        return out;
    }
    std::string xdotool(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), "xdotool");
        return run(arguments);
    }

    // The screen as it is now; empty without a screen folder.
    std::string screenshot() const { return screenFile_.empty() ? std::string() : ReadFile(screenFile_); }

private:
    fs::path screenFile_;
    pid_t pid_ = -1;
    std::string display_;
};

// A program started on the X server's display, its standard output and error kept in files
// of the `logs` folder (closed without one); killed at the end unless it ended by itself.
class Program {
public:
    Program(const XServer& x, const std::vector<std::string>& argv, std::vector<std::string> env,
            const std::vector<std::string>& unset, const fs::path& logs)
        : x_(x), logs_(logs) {
        env.push_back("DISPLAY=" + x.display());
        pid_ = Spawn(argv, env, unset, logs.empty() ? logs : logs / "stdout", logs.empty() ? logs : logs / "stderr");
    }
    ~Program() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            WaitExit(pid_, 5s);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    pid_t pid() const { return pid_; }
    std::string standardOutput() const { return ReadFile(logs_ / "stdout"); }
    std::string standardError() const { return ReadFile(logs_ / "stderr"); }

    // Waits up to ten seconds for the first window that `xdotool search` finds with these
    // arguments; without any, for a visible window of this program.
    bool waitForWindow(std::vector<std::string> search = {}) {
        if (search.empty()) search = {"--onlyvisible", "--pid", std::to_string(pid_)};
        search.insert(search.begin(), "search");
        for (int i = 0; i < 200 && pid_ > 0 && !window_; ++i) {
            const std::string found = x_.xdotool(search);
            if (!found.empty()) window_ = std::stoul(found);
            if (!window_) std::this_thread::sleep_for(50ms);
        }
        return window_ != 0;
    }
    unsigned long window() const { return window_; }
    std::string windowId() const { return std::to_string(window_); }

    void pointAt(int x, int y) const { x_.xdotool({"mousemove", "--window", windowId(), std::to_string(x), std::to_string(y)}); }
    void click(int x, int y, int button = 1) const {
        pointAt(x, y);
        x_.xdotool({"click", std::to_string(button)});
    }
    void key(const std::string& name) const { x_.xdotool({"key", name}); }
    void holdKey(const std::string& name, std::chrono::milliseconds time) const {
        x_.xdotool({"keydown", name});
        std::this_thread::sleep_for(time);
        x_.xdotool({"keyup", name});
    }
    void holdButton(int button, std::chrono::milliseconds time) const {
        x_.xdotool({"mousedown", std::to_string(button)});
        std::this_thread::sleep_for(time);
        x_.xdotool({"mouseup", std::to_string(button)});
    }

    // The exit status once the program ends within the time, or nothing.
    std::optional<int> exitStatus(std::chrono::milliseconds limit) {
        if (pid_ <= 0) return std::nullopt;
        const std::optional<int> status = WaitExit(pid_, limit);
        exited_ |= status.has_value();
        return status;
    }

private:
    const XServer& x_;
    fs::path logs_;
    pid_t pid_ = -1;
    unsigned long window_ = 0;
    bool exited_ = false;
};

// A copy of the built Trunkwell in work/game, its mappacks/ folder empty, so a test can give it
// packs of its own; work is made afresh.
inline void CopyTrunkwell(const fs::path& work) {
    fs::remove_all(work);
    fs::create_directories(work / "game");
    for (const char* part : {"mirrorpuzzle", "data", "fonts", "gfx", "maps", "mirrors"}) {
        fs::copy(fs::path(TEST_BINARY_DIR) / "mirrorpuzzle" / part, work / "game" / part, fs::copy_options::recursive);
    }
    fs::create_directories(work / "game" / "mappacks");
}

}  // namespace desktop
