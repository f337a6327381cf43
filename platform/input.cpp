/*
 * Keeps the polled keyboard and mouse state: SDL events are mapped to virtual-key and button codes
 * and fed into per-control records, and every query first drains pending events. A press counts as
 * a hit only when a control goes from up to down, and a hit query returns the count and clears it.
 * Window close requests are counted atomically and taken one at a time. An outside quit request
 * goes from None to Waiting, and the program's first look marks it Seen. While the test drive is
 * active, events are still taken off the queue but not dispatched.
 */
#include "platform/input.h"

#include <SDL.h>

#include <array>
#include <atomic>
#include <utility>

#include "platform/drive_hooks.h"

namespace platform {

namespace {
// hits are presses not yet queried; down is the last state fed.
struct Control {
    int hits = 0;
    bool down = false;
};
// Indexed by virtual-key code; codes outside 0..255 get a null Control, so feeding them does
// nothing and querying them gives 0 or false.
std::array<Control, 256> g_keys;
std::array<Control, 8> g_buttons;
int g_mouse_x = 0;
int g_mouse_y = 0;
// Both may be fed from another thread or a signal handler while a long script call runs.
std::atomic<int> g_close_requests{0};
std::atomic<input::QuitState> g_quit{input::QuitState::None};
static_assert(std::atomic<input::QuitState>::is_always_lock_free);

Control* KeyControl(int key) { return key >= 0 && key < int(g_keys.size()) ? &g_keys[key] : nullptr; }
Control* ButtonControl(int b) { return b >= 0 && b < int(g_buttons.size()) ? &g_buttons[b] : nullptr; }

void Press(Control* c, bool down) {
    if (!c) return;
    // For example, down, down, up, down gives hits 2, because the repeated down adds nothing.
    if (down && !c->down) ++c->hits;  // a held key counts once until it is released
    c->down = down;
}

int TakeHits(Control* c) {
    if (!c) return 0;
    return std::exchange(c->hits, 0);
}

// SDL key codes to Windows virtual-key codes; 0 for keys the games never ask for.
int VirtualKey(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
    if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
    // F1..F12 become 112..123, and keypad 1..9 become 97..105.
    if (k >= SDLK_F1 && k <= SDLK_F12) return 112 + (k - SDLK_F1);
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return 97 + (k - SDLK_KP_1);
    switch (k) {
        case SDLK_BACKSPACE: return 8;
        case SDLK_TAB: return 9;
        case SDLK_RETURN: case SDLK_KP_ENTER: return 13;
        case SDLK_LSHIFT: case SDLK_RSHIFT: return 16;
        case SDLK_LCTRL: case SDLK_RCTRL: return 17;
        case SDLK_LALT: case SDLK_RALT: return 18;
        case SDLK_PAUSE: return 19;
        case SDLK_CAPSLOCK: return 20;
        case SDLK_ESCAPE: return 27;
        case SDLK_SPACE: return 32;
        case SDLK_PAGEUP: return 33;
        case SDLK_PAGEDOWN: return 34;
        case SDLK_END: return 35;
        case SDLK_HOME: return 36;
        case SDLK_LEFT: return 37;
        case SDLK_UP: return 38;
        case SDLK_RIGHT: return 39;
        case SDLK_DOWN: return 40;
        case SDLK_INSERT: return 45;
        case SDLK_DELETE: return 46;
        case SDLK_KP_0: return 96;
        default: return 0;
    }
}

int Button(Uint8 sdl_button) {
    switch (sdl_button) {
        case SDL_BUTTON_LEFT: return 1;
        case SDL_BUTTON_RIGHT: return 2;
        case SDL_BUTTON_MIDDLE: return 3;
        default: return 0;
    }
}

void Dispatch(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: input::FeedCloseRequest(); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Auto-repeat events are skipped, so holding a key never adds hits.
            if (e.key.repeat) break;
            if (int vk = VirtualKey(e.key.keysym.sym)) input::FeedKey(vk, e.type == SDL_KEYDOWN);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (int b = Button(e.button.button)) input::FeedButton(b, e.type == SDL_MOUSEBUTTONDOWN);
            // The pointer follows button events too, even for buttons that Button maps to 0.
            input::FeedPointer(e.button.x, e.button.y);
            break;
        case SDL_MOUSEMOTION: input::FeedPointer(e.motion.x, e.motion.y); break;
        default: break;
    }
}
}  // namespace

void PollEvents() {
    // Without the video subsystem there is no event queue to read.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // Events are removed from the queue either way, so window input received while driving is
        // lost rather than delayed.
        if (!drive::Active()) Dispatch(e);  // the script is the only input while driving
    }
}

int KeyHit(int key) {
    PollEvents();
    return TakeHits(KeyControl(key));
}

bool KeyDown(int key) {
    PollEvents();
    Control* c = KeyControl(key);
    return c && c->down;
}

int MouseHit(int button) {
    PollEvents();
    return TakeHits(ButtonControl(button));
}

bool MouseDown(int button) {
    PollEvents();
    Control* c = ButtonControl(button);
    return c && c->down;
}

int MouseX() {
    PollEvents();
    return g_mouse_x;
}

int MouseY() {
    PollEvents();
    return g_mouse_y;
}

namespace input {

void FeedKey(int key, bool down) { Press(KeyControl(key), down); }
void FeedButton(int button, bool down) { Press(ButtonControl(button), down); }

void FeedPointer(int x, int y) {
    g_mouse_x = x;
    g_mouse_y = y;
}

void FeedCloseRequest() { ++g_close_requests; }

bool TakeCloseRequest() {
    int pending = g_close_requests.load();
    // The count is decremented only while it is positive. A failed compare_exchange_weak reloads
    // pending, so concurrent feeds and takes cannot push the count below zero.
    while (pending > 0 && !g_close_requests.compare_exchange_weak(pending, pending - 1)) {
    }
    return pending > 0;
}

bool CloseRequested() { return g_close_requests > 0; }
// A request that comes after the program has already seen one sets the state back to Waiting.
void FeedQuitRequest() { g_quit.store(QuitState::Waiting, std::memory_order_relaxed); }

bool QuitRequested() {
    const QuitState state = g_quit.load(std::memory_order_relaxed);
    if (state == QuitState::Waiting) g_quit.store(QuitState::Seen, std::memory_order_relaxed);
    return state != QuitState::None;
}

QuitState QuitRequestState() { return g_quit.load(std::memory_order_relaxed); }

// Clears every key, button, pointer, close and quit record back to its starting value.
void ResetState() {
    g_keys = {};
    g_buttons = {};
    g_mouse_x = g_mouse_y = 0;
    g_close_requests = 0;
    g_quit = QuitState::None;
}

}  // namespace input
}  // namespace platform
