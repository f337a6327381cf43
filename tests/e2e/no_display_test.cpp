// The built programs started as a person would, with no SDL_VIDEODRIVER: without a display they
// end at once with status 1 and say why, instead of running in a window that nobody sees; with
// an X server they show their window there.
#include <gtest/gtest.h>
#include <signal.h>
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
