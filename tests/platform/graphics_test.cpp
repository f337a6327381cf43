/*
 * Checks the platform's window and drawing calls against what OpenGL actually renders. Each test
 * opens a window through the gfxtest fixture, draws with the platform calls and reads pixels back
 * with ReadBackBuffer or PixelAt. A glClear shim defined here counts each clear that reaches GL,
 * so a test can tell whether a Cls has been sent yet. The tests share one window in the process,
 * so several of them reset the viewport, clear colour, draw state or signal handling before they
 * return. Others cover memory growth over many frames, bad window sizes and how quit requests are
 * answered.
 */
#include "platform/graphics.h"

#include <GL/gl.h>
#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <fstream>
#include <functional>

#include "fixtures/gfx/window.h"
#include "platform/input.h"
#include "platform/system.h"
#include "tests/sanitizer.h"

// The platform's clears come here on their way to OpenGL, to be counted.
int g_gl_clears = 0;
// Because the program defines glClear itself, the platform's calls bind here; each one bumps the
// counter and then forwards the mask unchanged.
extern "C" void glClear(GLbitfield mask) {
    // Looked up once, on the first clear, with RTLD_NEXT, which finds the next loaded definition
    // of glClear, the GL library's own.
    static const auto real = reinterpret_cast<void (*)(GLbitfield)>(dlsym(RTLD_NEXT, "glClear"));
    ++g_gl_clears;
    real(mask);
}

namespace {
using namespace platform;
using gfxtest::PixelAt;
using gfxtest::Rgb;

// Each case clears, draws one rectangle and checks all 48 x 40 pixels: those in [x, x + w) by [y,
// y + h) take the colour and the rest stay black, so {3, 5, 7, 2} lights columns 3..9 of rows 5
// and 6 and nothing more.
TEST(Graphics, FilledRectangleAtWholeCoordinatesCoversExactlyItsPixels) {
    gfxtest::OpenWindow(48, 40);
    struct Case {
        int x, y, w, h;
    } cases[] = {{0, 0, 1, 1}, {3, 5, 7, 2}, {0, 0, 48, 1}, {40, 30, 8, 10}, {10, 10, 13, 17}};
    for (const Case& c : cases) {
        Cls();
        SetColor(200, 100, 50);
        DrawRect(float(c.x), float(c.y), float(c.w), float(c.h));
        auto pixels = ReadBackBuffer(0, 0, 48, 40);
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 48; ++x) {
                // The read-back holds 4 bytes per pixel, row after row 48 pixels wide, so pixel
                // (x, y) starts at byte (y * 48 + x) * 4.
                const uint8_t* p = &pixels[(y * 48 + x) * 4];
                bool inside = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
                Rgb want = inside ? Rgb{200, 100, 50} : Rgb{0, 0, 0};
                ASSERT_EQ((Rgb{p[0], p[1], p[2]}), want)
                    << "rect (" << c.x << ", " << c.y << ", " << c.w << ", " << c.h << ") pixel " << x
                    << ", " << y;
            }
        }
    }
}

// The pixels expected are the viewport clipped to the window: {-4, -6, 10, 10} reaches x -4 + 10 =
// 6 and y -6 + 10 = 4, giving 0..5 by 0..3, while a zero width or a viewport starting past the
// window gives the empty range 0..0.
TEST(Graphics, ViewportKeepsDrawingInsideItWithinTheWindow) {
    gfxtest::OpenWindow(48, 40);
    struct Case {
        int x, y, w, h;            // the viewport asked for
        int x0, y0, x1, y1;        // the pixels that may change
    } cases[] = {
        {3, 5, 7, 2, 3, 5, 10, 7},     {-4, -6, 10, 10, 0, 0, 6, 4}, {40, 30, 20, 20, 40, 30, 48, 40},
        {10, 10, 0, 5, 0, 0, 0, 0},    {0, 0, 48, 40, 0, 0, 48, 40}, {60, 5, 4, 4, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SetViewport(0, 0, 48, 40);
        SetClsColor(0, 0, 0);
        Cls();
        SetViewport(c.x, c.y, c.w, c.h);
        SetColor(200, 100, 50);
        // The rectangle overhangs the window on every side, so only the viewport limits what
        // changes.
        DrawRect(-5, -5, 60, 50);
        auto pixels = ReadBackBuffer(0, 0, 48, 40);
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 48; ++x) {
                const uint8_t* p = &pixels[(y * 48 + x) * 4];
                bool inside = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
                Rgb want = inside ? Rgb{200, 100, 50} : Rgb{0, 0, 0};
                ASSERT_EQ((Rgb{p[0], p[1], p[2]}), want) << "viewport (" << c.x << ", " << c.y << ", " << c.w << ", "
                                                         << c.h << ") pixel " << x << ", " << y;
            }
        }
    }
    // Clearing ignores the viewport; opening the window again forgets it.
    SetViewport(4, 4, 2, 2);
    SetClsColor(90, 90, 90);
    Cls();
    EXPECT_EQ(PixelAt(0, 0), (Rgb{90, 90, 90}));
    EXPECT_EQ(PixelAt(47, 39), (Rgb{90, 90, 90}));
    // After reopening at the same size, a full-window rectangle reaches the far corner, so the
    // viewport is back to the whole window; the draw colour set in the loop still holds.
    ASSERT_TRUE(Graphics(48, 40));
    DrawRect(0, 0, 48, 40);
    EXPECT_EQ(PixelAt(47, 39), (Rgb{200, 100, 50}));
    SetClsColor(0, 0, 0);
}

TEST(Graphics, ClearsToTheClearColourAndReadsOutsideTheWindowAsBlack) {
    gfxtest::OpenWindow(32, 32);
    SetClsColor(90, 90, 90);
    Cls();
    EXPECT_EQ(PixelAt(0, 0), (Rgb{90, 90, 90}));
    EXPECT_EQ(PixelAt(31, 31), (Rgb{90, 90, 90}));
    // The region is x 30..33 and y -1..0, so only (30, 0) and (31, 0), row 1 and columns 0 and 1
    // of the buffer, lie in the 32 x 32 window.
    auto straddling = ReadBackBuffer(30, -1, 4, 2);  // two pixels in, six out
    // The buffer covers the whole region asked for, outside pixels included: 4 x 2 pixels at 4
    // bytes each.
    ASSERT_EQ(straddling.size(), 4u * 2 * 4);
    const int inside[][2] = {{0, 1}, {1, 1}};
    for (auto [x, y] : inside) EXPECT_EQ(straddling[(y * 4 + x) * 4], 90) << x << ", " << y;
    // The first pixel, (30, -1), lies outside: its red is 0 and its alpha 255.
    EXPECT_EQ(straddling[0], 0);
    EXPECT_EQ(straddling[3], 255);
}

// A clear after a present goes out with the drawing after it: sent at once, a glFinish or a
// read before that drawing had the software driver clear every tile in a pass of its own. What
// comes next still finds the whole window cleared in the colour of the Cls.
TEST(Graphics, ClearWaitsForWhatComesAfterIt) {
    // Each case fills the window white, presents, clears, and checks that the counter has not
    // moved; then the step under test runs and must have sent the clear, seen as at least one more
    // glClear and the corner in the clear colour, or black once the window has been reopened.
    gfxtest::OpenWindow(48, 40);
    struct Case {
        const char* next;
        std::function<void()> before_cls, after_cls;
        Rgb corner;  // at (0, 0) then
    } cases[] = {
        {"a rectangle", [] {}, [] { SetColor(200, 100, 50); DrawRect(40, 30, 8, 10); }, {10, 20, 30}},
        {"a read", [] {}, [] {}, {10, 20, 30}},
        {"a present", [] {}, [] { Flip(false); }, {10, 20, 30}},
        {"a new clear colour", [] {}, [] { SetClsColor(1, 2, 3); }, {10, 20, 30}},
        {"a viewport", [] { SetViewport(40, 30, 8, 10); }, [] { SetViewport(0, 0, 48, 40); }, {10, 20, 30}},
        {"a window opened again", [] {}, [] { ASSERT_TRUE(Graphics(48, 40)); }, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SetViewport(0, 0, 48, 40);
        SetClsColor(10, 20, 30);
        SetColor(255, 255, 255);
        DrawRect(0, 0, 48, 40);
        Flip(false);
        c.before_cls();
        const int clears = g_gl_clears;
        Cls();
        // glFinish is called straight on GL, so the platform gets no cue from it to send the held
        // clear.
        glFinish();
        EXPECT_EQ(g_gl_clears, clears) << "sent before " << c.next;
        c.after_cls();
        // In the "a read" case nothing runs after the Cls, so this read is the step that must send
        // the clear.
        EXPECT_EQ(PixelAt(0, 0), c.corner) << "after " << c.next;
        EXPECT_GE(g_gl_clears, clears + 1) << "after " << c.next;
    }
    SetViewport(0, 0, 48, 40);
    // The loop left the draw colour white; the fixture's reset restores the defaults later tests
    // expect.
    gfxtest::ResetDrawState();
}

// An image made before the window is reopened at a new size still draws at the new far corner (79,
// 49), so the size changed and the texture stayed usable.
TEST(Graphics, ReopeningResizesTheWindowAndKeepsTextures) {
    gfxtest::OpenWindow(32, 32);
    Image dot = CreateImage(1, 1, 1, 0);
    dot->frames[0][0] = 0xFF00FF00;  // opaque green
    DrawImage(dot, 0, 0);
    ASSERT_TRUE(Graphics(80, 50));
    EXPECT_EQ(GraphicsWidth(), 80);
    EXPECT_EQ(GraphicsHeight(), 50);
    Cls();
    DrawImage(dot, 79, 49);
    EXPECT_EQ(PixelAt(79, 49), (Rgb{0, 255, 0}));
}

// The second field of /proc/self/statm counts resident pages; times the page size, divided down
// and truncated to whole MiB.
long ResidentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE) / (1024 * 1024);
}

// Unthrottled, the software driver queues frames and their geometry: this loop grew by
// hundreds of MB.
TEST(Graphics, FramesWithoutVsyncDoNotPileUpInMemory) {
    if (kAddressSanitizer) GTEST_SKIP() << "freed memory waits in the sanitizer's quarantine";
    gfxtest::OpenWindow(640, 480);
    // Each frame clears, draws 60 ovals in changing colours, partly off the window, and presents
    // with Flip(false).
    auto frame = [](int n) {
        Cls();
        for (int i = 0; i < 60; ++i) {
            SetColor(i * 4, 255 - i * 4, (n + i) % 256);
            DrawOval(float((i * 37 + n) % 600) - 50, float((i * 53) % 440) - 50, 100, 100);
        }
        Flip(false);
    };
    // Fifty frames first, so memory taken once is already counted in the baseline.
    for (int n = 0; n < 50; ++n) frame(n);
    const long before = ResidentMb();
    for (int n = 0; n < 500; ++n) frame(n);
    EXPECT_LT(ResidentMb() - before, 40) << "MB grown over 500 frames";
}

// A zero or negative side gives false rather than a window.
TEST(Graphics, BadWindowSizeFails) {
    EXPECT_FALSE(Graphics(0, 600));
    EXPECT_FALSE(Graphics(800, -1));
}

// Each SDL_QUIT pushed is answered by exactly one 1: two pushes give two 1s and then 0.
TEST(Graphics, CloseRequestAnswersOncePerRequest) {
    gfxtest::OpenWindow();
    EXPECT_EQ(AppTerminate(), 0);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    SDL_PushEvent(&quit);
    EXPECT_EQ(AppTerminate(), 1);
    EXPECT_EQ(AppTerminate(), 1);
    EXPECT_EQ(AppTerminate(), 0);
}

// After PollEvents, AppTerminatePending only looks while AppTerminate takes the request; a caught
// SIGTERM instead sets a quit that every later AppTerminate answers with 1.
TEST(Graphics, QuitSignalAnswersEveryQueryAndPeekingConsumesNothing) {
    gfxtest::OpenWindow();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    PollEvents();
    EXPECT_TRUE(AppTerminatePending());
    EXPECT_TRUE(AppTerminatePending()) << "a look takes nothing";
    EXPECT_EQ(AppTerminate(), 1);
    EXPECT_FALSE(AppTerminatePending());

    CatchQuitSignals();
    ASSERT_EQ(::raise(SIGTERM), 0);  // would end this test program were it not caught
    EXPECT_TRUE(QuitRequested());
    EXPECT_TRUE(AppTerminatePending());
    for (int query = 0; query < 3; ++query) EXPECT_EQ(AppTerminate(), 1) << "query " << query;
    ::signal(SIGTERM, SIG_DFL);
    input::ResetState();
}

TEST(Graphics, DrawingBeforeAnyWindowDoesNothing) {
    // Runs in its own process under CTest, where no window exists yet.
    if (GraphicsOpen()) GTEST_SKIP() << "a window is already open in this process";
    // With no window each call has no effect, and the read-back still gives one opaque black
    // pixel.
    DrawRect(0, 0, 10, 10);
    DrawText("x", 0, 0);
    Cls();
    Flip(false);
    EXPECT_EQ(ReadBackBuffer(0, 0, 1, 1), (std::vector<uint8_t>{0, 0, 0, 255}));
}

}  // namespace
