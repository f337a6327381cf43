#include "platform/system.h"

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>

#include "platform/drive.h"
#include "platform/input.h"

namespace platform {

namespace {
std::vector<std::string> g_args;

std::filesystem::path ProgramFolder(const char* argv0) {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec && argv0) self = std::filesystem::absolute(argv0, ec);
    return self.parent_path();
}

// Ends the program like RuntimeError, but without running destructors: the state that let the
// error escape is not one to tidy up from.
[[noreturn]] void UncaughtError() {
    std::string message = "Unhandled exception";
    try {
        if (std::exception_ptr error = std::current_exception()) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
    }
    std::fputs(message.c_str(), stderr);
    std::fflush(nullptr);
    std::_Exit(-1);
}
}  // namespace

void Start(int argc, char** argv) {
    KeepHeap();
    g_args.assign(argv, argv + argc);
    std::set_terminate(UncaughtError);
    CatchQuitSignals();
    auto folder = ProgramFolder(argc > 0 ? argv[0] : nullptr);
    std::error_code ec;
    if (!folder.empty()) std::filesystem::current_path(folder, ec);
}

void KeepHeap() {
    // The software OpenGL driver frees a frame's scene memory once the frame is drawn and takes
    // as much again for the next; under glibc's default trim threshold the heap's top went back
    // to the system and was faulted in anew every frame (dozens of brk calls a frame). The
    // threshold is a bound, not an amount kept: a heap that shrinks by more is still trimmed.
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
    mallopt(M_TOP_PAD, 4 << 20);
}

void CatchQuitSignals() {
    struct sigaction action {};
    action.sa_handler = [](int) { input::FeedQuitRequest(); };
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // a read or write under way goes on; sleeps end early anyway
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

const std::vector<std::string>& AppArgs() { return g_args; }

void Exit(int status) {
    if (drive::Active()) throw ProgramExit{status};
    std::fflush(nullptr);
    std::exit(status);
}

void RuntimeError(const std::string& message) {
    std::fputs(message.c_str(), stderr);
    Exit(-1);
}

void OpenURL(const std::string& address) {
    // The address travels as one argument to the opener: nothing in it can reach a shell.
    // The opener runs as a grandchild that nobody waits for; its parent is reaped at once,
    // so no zombie stays behind and the game never blocks on the browser.
    const char* opener = "xdg-open";
    char* const argv[] = {const_cast<char*>(opener), const_cast<char*>(address.c_str()), nullptr};
    pid_t child = fork();
    if (child == 0) {
        if (fork() == 0) {
            execvp(opener, argv);
            _exit(127);
        }
        _exit(0);
    }
    if (child < 0) return;
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
}

void DebugLog(const std::string&) {}

void GCSetMode(GCMode) {}
void GCCollect() {}

}  // namespace platform
