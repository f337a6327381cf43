// Preloaded into a game by the frame benchmark: at the game's first present it writes how long
// the process took to get there, wall time from FIRST_PRESENT_SINCE (the starter's monotonic
// clock in nanoseconds) and CPU time of all its threads, and its peak resident memory, to the
// descriptor FIRST_PRESENT_FD; then it ends the process. It knows nothing of the game, so the
// same library measures any build.
#include <SDL.h>
#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {
double Ms(const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; }
}  // namespace

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
    using Swap = void (*)(SDL_Window*);
    using Finish = void (*)();
    static const Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    real(window);
    // The frame counts as there once the driver has drawn it.
    if (auto finish = reinterpret_cast<Finish>(SDL_GL_GetProcAddress("glFinish"))) finish();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const char* since = std::getenv("FIRST_PRESENT_SINCE");
    const char* fd = std::getenv("FIRST_PRESENT_FD");
    const double wall = (now.tv_sec * 1e9 + now.tv_nsec - (since ? std::atof(since) : 0)) / 1e6;
    dprintf(fd ? std::atoi(fd) : 2, "FIRST_PRESENT\t%.3f\t%.3f\t%ld\n", wall, Ms(usage.ru_utime) + Ms(usage.ru_stime),
            usage.ru_maxrss);
    _exit(0);
}
