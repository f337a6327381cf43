// The built programs started as a person would, with no SDL_VIDEODRIVER: without a display they
// end at once with status 1 and say why, instead of running in a window that nobody sees; with
// an X server that never answers they do so after a while; with an X server they show their
// window there.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "desktop.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A display number that no X server holds here.
std::string UnusedDisplay() {
    for (int n = 900;; ++n) {
        const std::string number = std::to_string(n);
        if (!fs::exists("/tmp/.X11-unix/X" + number) && !fs::exists("/tmp/.X" + number + "-lock")) return ":" + number;
    }
}

struct Game {
    const char* name;
    std::vector<std::string> arguments;
};
const Game kGames[] = {{"mirrorpuzzle", {}}, {"hornrush", {"--quiet"}}};

// The built program and its arguments.
std::vector<std::string> Command(const Game& game) {
    std::vector<std::string> argv = {(fs::path(TEST_BINARY_DIR) / game.name / game.name).string()};
    argv.insert(argv.end(), game.arguments.begin(), game.arguments.end());
    return argv;
}

// An empty runtime folder, so that no Wayland compositor of the machine is found either.
class Session {
public:
    Session() : folder_(fs::path(TEST_BINARY_DIR) / ("no_display." + std::to_string(getpid()))) {
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "runtime");
        fs::permissions(folder_ / "runtime", fs::perms::owner_all);
    }
    ~Session() {
        if (!::testing::Test::HasFailure()) fs::remove_all(folder_);
    }
    std::vector<std::string> environment(const std::string& display) const {
        std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + (folder_ / "runtime").string()};
        if (!display.empty()) env.push_back("DISPLAY=" + display);
        return env;
    }
    const fs::path& folder() const { return folder_; }

private:
    fs::path folder_;
};

TEST(NoDisplay, EachGameEndsAtOnceSayingWhy) {
    struct Case {
        const char* what;
        std::string display;  // empty: not set
        std::string cause;
    } cases[] = {
        {"DISPLAY not set", "", "no display (DISPLAY is not set)"},
        {"DISPLAY names no server", UnusedDisplay(), ""},
    };
    cases[1].cause = "no display (no X server answers at DISPLAY=" + cases[1].display + ")";
    Session session;
    for (const Game& game : kGames) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(game.name) + ": " + c.what);
            const fs::path err = session.folder() / "stderr";
            const pid_t pid = desktop::Spawn(Command(game), session.environment(c.display),
                                             {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}, "/dev/null", err);
            ASSERT_GT(pid, 0);
            const std::optional<int> status = desktop::WaitExit(pid, 10s);
            if (!status) {
                ::kill(pid, SIGKILL);
                desktop::WaitExit(pid, 5s);
            }
            EXPECT_EQ(status, std::optional<int>(1)) << "it ran on unseen";
            const std::string said = desktop::ReadFile(err);
            EXPECT_NE(said.find(std::string(game.name) + ": cannot open a window: " + c.cause + "\n"), std::string::npos)
                << said;
        }
    }
}

// A listening TCP socket that takes connections and never says a word, as an X connection
// forwarded to a host that hangs does. Its display numbers lie far from UnusedDisplay's, which
// Xlib also tries over TCP.
class SilentXServer {
public:
    SilentXServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        for (int n = 5000; fd_ >= 0 && n < 5100 && number_ < 0; ++n) {
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<uint16_t>(6000 + n));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd_, 8) == 0) number_ = n;
        }
    }
    ~SilentXServer() {
        if (fd_ >= 0) ::close(fd_);
    }
    SilentXServer(const SilentXServer&) = delete;
    SilentXServer& operator=(const SilentXServer&) = delete;
    std::string display() const { return number_ < 0 ? std::string() : "localhost:" + std::to_string(number_); }

private:
    int fd_ = -1;
    int number_ = -1;
};

TEST(NoDisplay, AnXServerThatNeverAnswersEndsEachGameAfterAWhileSayingWhy) {
    Session session;
    SilentXServer silent;
    ASSERT_FALSE(silent.display().empty()) << "no port to listen on";
    std::vector<pid_t> pids;
    for (const Game& game : kGames) {  // side by side: each waits a while
        pids.push_back(desktop::Spawn(Command(game), session.environment(silent.display()),
                                      {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}, "/dev/null",
                                      session.folder() / (std::string(game.name) + ".stderr")));
    }
    for (size_t i = 0; i < pids.size(); ++i) {
        const Game& game = kGames[i];
        SCOPED_TRACE(game.name);
        ASSERT_GT(pids[i], 0);
        const std::optional<int> status = desktop::WaitExit(pids[i], 30s);
        if (!status) {
            ::kill(pids[i], SIGKILL);
            desktop::WaitExit(pids[i], 5s);
        }
        EXPECT_EQ(status, std::optional<int>(1)) << "it waited on";
        const std::string said = desktop::ReadFile(session.folder() / (std::string(game.name) + ".stderr"));
        EXPECT_EQ(said, std::string(game.name) + ": cannot open a window: the X server at DISPLAY=" + silent.display() +
                            " does not answer\n");
    }
}

TEST(NoDisplay, WithAnXServerEachGameShowsItsWindowThere) {
    Session session;
    desktop::XServer x("1280x1024x24");
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    for (const Game& game : kGames) {
        SCOPED_TRACE(game.name);
        desktop::Program program(x, Command(game), session.environment(""), {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY"},
                                 session.folder());
        ASSERT_TRUE(program.waitForWindow()) << program.standardError();
        ::kill(program.pid(), SIGTERM);
        EXPECT_EQ(program.exitStatus(10s), std::optional<int>(0)) << program.standardError();
    }
}

}  // namespace
