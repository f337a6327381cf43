// The window: open, present, clear, close request, mouse pointer, back-buffer read-back.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class GraphicsDriver { OpenGL };  // the only driver; choosing it is still a call the games make
void SetGraphicsDriver(GraphicsDriver driver, int flags = 2);

void SetAppTitle(const std::string& title);  // takes effect when the window opens

// depth 0 opens a window; any other depth asks for full screen. On failure it prints the
// reason to standard error and returns false. The window comes only from a video driver that
// shows it (X11, Wayland, KMS/DRM), or from the one that SDL_VIDEODRIVER names: with no
// display there is no window, rather than one that nobody sees.
bool Graphics(int width, int height, int depth = 0, int hertz = 60, int flags = 0);
// Runs once when the window's display goes away for good (the X server ends, the connection
// breaks); the display library then ends the process with status 1, so nothing else of the
// program runs. For saving what must not be lost; it must not draw.
void SetDisplayLostHook(void (*hook)());
int GraphicsWidth();
int GraphicsHeight();

void Flip(bool vsync);  // present the back buffer; also pumps the window's events
void SetClsColor(int r, int g, int b);
void Cls();  // the whole window, whatever the viewport
// Drawing changes only the pixels inside this rectangle of the window; the whole window
// after Graphics. A frame uses it to skip work that could not change a pixel.
void SetViewport(int x, int y, int width, int height);

// 1 once per window-close request; the query consumes it. Once the end of the program has been
// asked for from outside (SIGHUP, SIGINT, SIGTERM) it is 1 at every query, so each screen in
// turn leaves as on a window close until the program has ended.
int AppTerminate();
// Whether AppTerminate would give 1 now, from the events already taken in; consumes nothing.
bool AppTerminatePending();
bool QuitRequested();  // the end was asked for from outside

void ShowMouse();
void HideMouse();
void MoveMouse(int x, int y);

// RGBA bytes of a rectangle of the back buffer, top row first (tests and grabbing): what was
// drawn since the last Cls or Flip, for a Flip leaves the back buffer undefined.
// Pixels outside the window read as opaque black.
std::vector<uint8_t> ReadBackBuffer(int x, int y, int width, int height);

bool GraphicsOpen();  // a window and its OpenGL context exist (drawing before that does nothing)
int MaxTextureSize();  // the widest and tallest image OpenGL can draw; 0 before the window opens

}  // namespace platform
