#include "platform/system.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <set>

#include "platform/drive_hooks.h"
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

// Hang-up (a closed terminal), interrupt and terminate ask the program to end as a person
// leaving it would. Code that never returns to a frame (a long C call inside a script) cannot
// answer: it is ended at once, with 128 + the first signal as a shell reports a kill, by the
// deadline kQuitGraceSeconds after that signal, or by a further signal when the program has not
// looked at the request within kSecondSignalPatienceMs of it. A further signal sooner, or after
// a look, comes while the program answers (a closing terminal sends SIGHUP twice, a moment
// apart) and must not cut its end short. Only async-signal-safe calls here.
constexpr int kQuitSignals[] = {SIGHUP, SIGINT, SIGTERM};
constexpr unsigned kQuitGraceSeconds = 3;
constexpr long kSecondSignalPatienceMs = 1000;
volatile sig_atomic_t g_quit_signal = 0;
timespec g_first_signal_time{};

long MillisecondsSinceTheFirstSignal() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - g_first_signal_time.tv_sec) * 1000 + (now.tv_nsec - g_first_signal_time.tv_nsec) / 1000000;
}

void Say(const char* text) {
    size_t length = 0;
    while (text[length] != '\0') ++length;
    while (length > 0) {
        ssize_t n = ::write(2, text, length);
        if (n <= 0) return;
        text += n;
        length -= static_cast<size_t>(n);
    }
}

[[noreturn]] void EndAtOnce(const char* why) {
    Say(program_invocation_short_name);
    Say(": ");
    Say(why);
    ::_exit(128 + g_quit_signal);
}

void OnQuitSignal(int signal) {
    // A request that a test has taken back (input::ResetState) no longer counts.
    switch (input::QuitRequestState()) {
    case input::QuitState::None:
        g_quit_signal = signal;
        clock_gettime(CLOCK_MONOTONIC, &g_first_signal_time);
        input::FeedQuitRequest();
        ::alarm(kQuitGraceSeconds);
        return;
    case input::QuitState::Waiting:
        if (MillisecondsSinceTheFirstSignal() >= kSecondSignalPatienceMs) {
            EndAtOnce("ended at once on a second signal to end\n");
        }
        return;
    case input::QuitState::Seen:
        return;  // answering; the deadline still ends it should it get stuck later
    }
}

void OnQuitDeadline(int) {
    if (input::QuitRequestState() != input::QuitState::None) {
        EndAtOnce("ended at once: still busy 3 s after the signal to end\n");
    }
}

// A descriptor 0-2 that the program was started without would be the next file's (often the X
// connection's), and output meant for the terminal would go into that file.
void FillClosedStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        // The lowest free descriptor is this one, as those below it are open.
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) ::open("/dev/null", O_RDWR);
    }
}
}  // namespace

void Start(int argc, char** argv) {
    FillClosedStandardDescriptors();
    KeepHeap();
    g_args.assign(argv, argv + argc);
    std::set_terminate(UncaughtError);
    // Output into a closed pipe fails and is dropped instead of ending the program.
    ::signal(SIGPIPE, SIG_IGN);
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
    sigemptyset(&action.sa_mask);
    for (int signal : kQuitSignals) sigaddset(&action.sa_mask, signal);
    sigaddset(&action.sa_mask, SIGALRM);
    action.sa_flags = SA_RESTART;  // a read or write under way goes on; sleeps end early anyway
    action.sa_handler = OnQuitSignal;
    for (int signal : kQuitSignals) {
        // Ignored from the start, as nohup and a shell's background jobs ask: it stays so.
        struct sigaction inherited {};
        if (sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
    action.sa_handler = OnQuitDeadline;
    sigaction(SIGALRM, &action, nullptr);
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
            ::signal(SIGPIPE, SIG_DFL);  // an ignored signal would stay ignored in the opener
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

void SayOnce(const std::string& line) {
    static std::set<std::string> said;
    if (said.insert(line).second) std::fprintf(stderr, "%s\n", line.c_str());
}

void GCSetMode(GCMode) {}
void GCCollect() {}

}  // namespace platform
