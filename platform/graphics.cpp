#include "platform/graphics.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <dlfcn.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <utility>

#include "platform/batch.h"
#include "platform/draw.h"
#include "platform/drive_hooks.h"
#include "platform/input.h"

namespace platform {

namespace {
SDL_Window* g_window = nullptr;
SDL_GLContext g_context = nullptr;
std::string g_title;
int g_width = 0;
int g_height = 0;
int g_swap_interval = -1;  // unknown until the first present
float g_clear[3] = {0, 0, 0};
bool g_clipped = false;  // the scissor test is on for a viewport smaller than the window

// Without vsync nothing stops the CPU from queueing frames faster than a software driver draws
// them, and each queued frame holds its own copy of the geometry: hundreds of MB over a long
// run. Waiting at each present for the frame two before it keeps the queue short and still lets
// the next frame be built while the last one is drawn.
constexpr int kFramesInFlight = 2;
PFNGLFENCESYNCPROC gl_fence_sync = nullptr;
PFNGLCLIENTWAITSYNCPROC gl_client_wait_sync = nullptr;
PFNGLDELETESYNCPROC gl_delete_sync = nullptr;
GLsync g_fences[kFramesInFlight] = {};
int g_next_fence = 0;

void SetUpFences() {
    if (gl_fence_sync || !SDL_GL_ExtensionSupported("GL_ARB_sync")) return;
    gl_fence_sync = reinterpret_cast<PFNGLFENCESYNCPROC>(SDL_GL_GetProcAddress("glFenceSync"));
    gl_client_wait_sync = reinterpret_cast<PFNGLCLIENTWAITSYNCPROC>(SDL_GL_GetProcAddress("glClientWaitSync"));
    gl_delete_sync = reinterpret_cast<PFNGLDELETESYNCPROC>(SDL_GL_GetProcAddress("glDeleteSync"));
    if (!gl_client_wait_sync || !gl_delete_sync) gl_fence_sync = nullptr;
}

void ThrottleFrames() {
    if (!gl_fence_sync) return;
    GLsync& oldest = g_fences[g_next_fence];
    if (oldest) {
        // A second at most: a stuck driver must not hang the game.
        gl_client_wait_sync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, GLuint64(1000000000));
        gl_delete_sync(oldest);
    }
    oldest = gl_fence_sync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    g_next_fence = (g_next_fence + 1) % kFramesInFlight;
}

void SetProjection() {
    glViewport(0, 0, g_width, g_height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, g_width, g_height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

SDL_Window* NewWindow(int width, int height, int depth) {
    Uint32 flags = SDL_WINDOW_OPENGL | (depth != 0 ? SDL_WINDOW_FULLSCREEN : 0);
    SDL_Window* window = SDL_CreateWindow(g_title.c_str(), SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window) std::fprintf(stderr, "Graphics: %s\n", SDL_GetError());
    return window;
}

// Not every video driver resizes a window's drawable; a new window under the same context does.
bool ReplaceWindow(int width, int height, int depth) {
    draw::Flush();
    SDL_Window* window = NewWindow(width, height, depth);
    if (!window) return false;
    if (SDL_GL_MakeCurrent(window, g_context) != 0) {
        std::fprintf(stderr, "Graphics: %s\n", SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_GL_MakeCurrent(g_window, g_context);
        return false;
    }
    SDL_DestroyWindow(g_window);
    g_window = window;
    return true;
}

// SDL's drivers that draw where nobody sees it; it falls back to them when no display answers.
bool ShowsNothing(const std::string& driver) {
    return driver == "offscreen" || driver == "dummy" || driver == "evdev";
}

// libwayland finds its display only through an absolute WAYLAND_DISPLAY or XDG_RUNTIME_DIR;
// without either, trying it only prints a line about XDG_RUNTIME_DIR that hides the cause.
bool WaylandReachable() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return (display && display[0] == '/') || (runtime && *runtime);
}

std::string NoDisplayCause() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return "no display (DISPLAY is not set)";
    return std::string("no display (no X server answers at DISPLAY=") + display + ")";
}

// Only a driver that shows the window, unless SDL_VIDEODRIVER names one (the tests' offscreen).
bool InitVideo() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked && *asked) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
        std::fprintf(stderr, "%s: cannot open a window: %s\n", program_invocation_short_name, SDL_GetError());
        return false;
    }
    std::string shown;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const std::string driver = SDL_GetVideoDriver(i);
        if (ShowsNothing(driver) || (driver == "wayland" && !WaylandReachable())) continue;
        shown += (shown.empty() ? "" : ",") + driver;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, shown.c_str());  // tried in this order
    if (!shown.empty() && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    std::fprintf(stderr, "%s: cannot open a window: %s\n", program_invocation_short_name, NoDisplayCause().c_str());
    return false;
}

// Xlib ends the process from its handler when the X server goes away; the handler that SDL's
// Xlib calls is set here, through the library that SDL has loaded, so that the hook runs first.
void (*g_display_lost_hook)() = nullptr;
using XIOHandler = int (*)(void*);
XIOHandler g_xlib_io_handler = nullptr;

int OnLostXConnection(void* display) {
    if (void (*hook)() = std::exchange(g_display_lost_hook, nullptr)) hook();
    if (g_xlib_io_handler) g_xlib_io_handler(display);  // says why and exits
    std::exit(1);
}

void WatchXConnection() {
    if (std::string(SDL_GetCurrentVideoDriver()) != "x11") return;
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!xlib) return;
    using SetHandler = XIOHandler (*)(XIOHandler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetIOErrorHandler"))) {
        g_xlib_io_handler = set(OnLostXConnection);
    }
}

bool OpenWindow(int width, int height, int depth) {
    // SDL would turn SIGINT and SIGTERM into window-close requests; platform::Start has its own.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (!InitVideo()) return false;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    g_window = NewWindow(width, height, depth);
    if (!g_window) return false;
    g_context = SDL_GL_CreateContext(g_window);
    if (!g_context) {
        std::fprintf(stderr, "Graphics: %s\n", SDL_GetError());
        SDL_DestroyWindow(g_window);
        g_window = nullptr;
        return false;
    }
    SDL_GL_MakeCurrent(g_window, g_context);
    WatchXConnection();
    SetUpFences();
    // Images held by globals die after this; they must not touch OpenGL while the process ends.
    std::atexit([] { g_context = nullptr; });
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    if (!drive::Active()) input::FeedPointer(x, y);
    return true;
}

// An X server that takes the connection and never answers (a forwarded one that hangs) would
// keep the display library waiting for ever.
bool OpenWindowInTime(int width, int height, int depth) {
    const char* display = std::getenv("DISPLAY");
    const std::string silent = display && *display ? std::string("the X server at DISPLAY=") + display : "the display";
    std::promise<void> opened;
    std::thread watch([done = opened.get_future(), &silent] {
        if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready) return;
        std::fprintf(stderr, "%s: cannot open a window: %s does not answer\n", program_invocation_short_name, silent.c_str());
        std::_Exit(1);
    });
    const bool open = OpenWindow(width, height, depth);
    opened.set_value();
    watch.join();
    return open;
}
}  // namespace

void SetGraphicsDriver(GraphicsDriver, int) {}

void SetDisplayLostHook(void (*hook)()) { g_display_lost_hook = hook; }

void SetAppTitle(const std::string& title) {
    g_title = title;
    if (g_window) SDL_SetWindowTitle(g_window, title.c_str());
}

// A second call reuses the window and its context, so textures made so far stay valid.
bool Graphics(int width, int height, int depth, int, int) {
    if (width <= 0 || height <= 0) {
        std::fprintf(stderr, "Graphics: bad window size %d x %d\n", width, height);
        return false;
    }
    if (g_window) {
        draw::Flush();  // a clear owed comes before the window's own
        SDL_SetWindowTitle(g_window, g_title.c_str());
        if ((width != g_width || height != g_height) && !ReplaceWindow(width, height, depth)) return false;
    } else if (!OpenWindowInTime(width, height, depth)) {
        return false;
    }
    g_width = width;
    g_height = height;
    g_swap_interval = -1;
    SetProjection();
    draw::ResetGLState();
    glDisable(GL_SCISSOR_TEST);
    g_clipped = false;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(g_clear[0], g_clear[1], g_clear[2], 1);
    PollEvents();
    return true;
}

bool GraphicsOpen() { return g_context != nullptr; }

int MaxTextureSize() {
    if (!g_context) return 0;
    static GLint size = 0;  // one context serves the whole run
    if (size == 0) glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return size;
}
int GraphicsWidth() { return g_width; }
int GraphicsHeight() { return g_height; }

void Flip(bool vsync) {
    if (drive::Recording()) {
        drive::DrawCall call = drive::StateCall(drive::DrawCall::Flip);
        call.vsync = vsync;
        call.pointer_shown = drive::PointerShown();
        drive::Record(call);
    }
    if (g_window) {
        draw::Flush();
        // A driven test runs at full speed: never wait for a display there.
        int interval = vsync && !drive::Active() ? 1 : 0;
        if (interval != g_swap_interval) {
            SDL_GL_SetSwapInterval(interval);
            g_swap_interval = interval;
        }
        SDL_GL_SwapWindow(g_window);
        ThrottleFrames();
    }
    PollEvents();
}

void SetClsColor(int r, int g, int b) {
    g_clear[0] = std::clamp(r, 0, 255) / 255.0f;
    g_clear[1] = std::clamp(g, 0, 255) / 255.0f;
    g_clear[2] = std::clamp(b, 0, 255) / 255.0f;
    if (g_context) {
        draw::Flush();
        glClearColor(g_clear[0], g_clear[1], g_clear[2], 1);
    }
}

void Cls() {
    drive::Record(drive::StateCall(drive::DrawCall::Cls));
    if (g_context) draw::Clear(g_clipped);
}

void SetViewport(int x, int y, int width, int height) {
    if (!g_context) return;
    draw::Flush();  // what was batched before belongs to the old viewport
    int x0 = std::clamp(x, 0, g_width), y0 = std::clamp(y, 0, g_height);
    int x1 = std::clamp(x + std::max(width, 0), x0, g_width), y1 = std::clamp(y + std::max(height, 0), y0, g_height);
    g_clipped = x0 > 0 || y0 > 0 || x1 < g_width || y1 < g_height;
    if (!g_clipped) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    glScissor(x0, g_height - y1, x1 - x0, y1 - y0);  // OpenGL's rows run bottom up
    glEnable(GL_SCISSOR_TEST);
}

int AppTerminate() {
    PollEvents();
    if (input::QuitRequested()) return 1;
    return input::TakeCloseRequest() ? 1 : 0;
}

bool AppTerminatePending() { return input::QuitRequested() || input::CloseRequested(); }
bool QuitRequested() { return input::QuitRequested(); }

void ShowMouse() {
    SDL_ShowCursor(SDL_ENABLE);
    drive::NotePointerShown(true);
}

void HideMouse() {
    SDL_ShowCursor(SDL_DISABLE);
    drive::NotePointerShown(false);
}

void MoveMouse(int x, int y) {
    if (g_window && !drive::Active()) SDL_WarpMouseInWindow(g_window, x, y);
    drive::NotePointerMove(x, y);
    input::FeedPointer(x, y);
}

std::vector<uint8_t> ReadBackBuffer(int x, int y, int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    std::vector<uint8_t> out(size_t(width) * height * 4, 0);
    for (size_t i = 3; i < out.size(); i += 4) out[i] = 255;
    if (!g_context) return out;
    draw::Flush();
    // Read only the part inside the window; OpenGL's rows run bottom up.
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    int x1 = std::min(x + width, g_width), y1 = std::min(y + height, g_height);
    if (x0 >= x1 || y0 >= y1) return out;
    int w = x1 - x0, h = y1 - y0;
    std::vector<uint8_t> rows(size_t(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(x0, g_height - y1, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    for (int row = 0; row < h; ++row) {
        const uint8_t* src = &rows[size_t(h - 1 - row) * w * 4];
        uint8_t* dst = &out[(size_t(y0 - y + row) * width + (x0 - x)) * 4];
        for (int i = 0; i < w; ++i) {
            dst[i * 4 + 0] = src[i * 4 + 0];
            dst[i * 4 + 1] = src[i * 4 + 1];
            dst[i * 4 + 2] = src[i * 4 + 2];
            dst[i * 4 + 3] = 255;  // the back buffer's own alpha means nothing to a picture
        }
    }
    return out;
}

}  // namespace platform
