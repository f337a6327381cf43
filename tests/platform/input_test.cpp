/*
 * Checks the input layer's keys and mouse buttons, fed either straight through input::FeedKey and
 * input::FeedButton or as SDL events pushed into an open window's queue. A hit count holds the
 * presses since the last query of that key or button, and the query zeroes it; the down state
 * follows the latest press or release. The window tests query right after pushing, so the queries
 * must take in pending events, and in drive mode those events are dropped.
 */
#include "platform/input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "fixtures/gfx/window.h"

namespace {
using namespace platform;

// Builds a zeroed key event and pushes it onto the SDL queue, so it counts only once the input
// layer reads that queue; repeat marks an auto-repeat of a held key.
void PushKey(SDL_Keycode key, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    e.key.repeat = repeat;
    SDL_PushEvent(&e);
}

// Does the same for a mouse button, with the pointer position that the event carries.
void PushButton(Uint8 button, bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

// Worked case: down, up, down, up gives 2 hits and leaves the key up, while down, down gives 1
// hit, since a down on a held key is no press.
TEST(Input, HitsCountPressesSinceTheLastQueryOfThatKey) {
    input::ResetState();
    struct Case {
        const char* name;
        std::vector<bool> events;  // down / up in order, before the query
        int hits;
        bool down;
    } cases[] = {
        {"nothing", {}, 0, false},
        {"press and release between queries", {true, false}, 1, false},
        {"two presses in one frame", {true, false, true, false}, 2, false},
        {"held", {true}, 1, true},
        {"a second down while held is no press", {true, true}, 1, true},
    };
    for (const Case& c : cases) {
        // Resetting per case keeps a key left held by one case, such as "held", from turning the
        // next case's first down into no press.
        input::ResetState();
        for (bool down : c.events) input::FeedKey(KEY_R, down);
        EXPECT_EQ(KeyHit(KEY_R), c.hits) << c.name;
        EXPECT_EQ(KeyDown(KEY_R), c.down) << c.name;
        EXPECT_EQ(KeyHit(KEY_R), 0) << c.name << ": the query resets the count";
        // The same sequence through the left button shows that buttons follow the key rules.
        for (bool down : c.events) input::FeedButton(MOUSE_LEFT, down);
        EXPECT_EQ(MouseHit(MOUSE_LEFT), c.hits) << c.name << " (button)";
        EXPECT_EQ(MouseDown(MOUSE_LEFT), c.down) << c.name << " (button)";
        EXPECT_EQ(MouseHit(MOUSE_LEFT), 0) << c.name << " (button)";
    }
}

TEST(Input, KeysAndButtonsCountApart) {
    input::ResetState();
    input::FeedKey(KEY_ESCAPE, true);
    input::FeedKey(KEY_ESCAPE, false);
    input::FeedButton(MOUSE_RIGHT, true);
    EXPECT_EQ(KeyHit(KEY_R), 0);
    EXPECT_EQ(KeyHit(KEY_SPACE), 0);
    EXPECT_EQ(MouseHit(MOUSE_LEFT), 0);
    EXPECT_TRUE(MouseDown(MOUSE_RIGHT));
    EXPECT_EQ(KeyHit(KEY_ESCAPE), 1);
    EXPECT_EQ(MouseHit(MOUSE_RIGHT), 1);
    // Codes outside the table read as 0 and false rather than failing.
    EXPECT_EQ(KeyHit(-1), 0);
    EXPECT_EQ(KeyHit(100000), 0);
    EXPECT_FALSE(MouseDown(99));
}

// Letters and digits map to the ASCII codes of the uppercase letter and of the digit, so SDLK_r
// gives 82.
TEST(Input, WindowKeysBecomeVirtualKeyCodes) {
    gfxtest::OpenWindow();
    struct Case {
        SDL_Keycode sdl;
        int code;
    } cases[] = {{SDLK_ESCAPE, 27}, {SDLK_SPACE, 32}, {SDLK_PAGEUP, 33}, {SDLK_PAGEDOWN, 34},
                 {SDLK_LEFT, 37},   {SDLK_UP, 38},    {SDLK_RIGHT, 39},  {SDLK_DOWN, 40},
                 {SDLK_r, 82},      {SDLK_a, 65},     {SDLK_z, 90},      {SDLK_0, 48},
                 {SDLK_9, 57},      {SDLK_RETURN, 13}};
    for (const Case& c : cases) {
        PushKey(c.sdl, true);
        PushKey(c.sdl, true, true);  // auto-repeat of a held key is no new press
        EXPECT_TRUE(KeyDown(c.code)) << c.code;
        PushKey(c.sdl, false);
        // There is one hit although two downs were pushed.
        EXPECT_EQ(KeyHit(c.code), 1) << c.code;
        EXPECT_FALSE(KeyDown(c.code)) << c.code;
    }
}

TEST(Input, WindowButtonsAndPointer) {
    gfxtest::OpenWindow();
    PushButton(SDL_BUTTON_LEFT, true, 12, 34);
    PushButton(SDL_BUTTON_LEFT, false, 12, 34);
    PushButton(SDL_BUTTON_RIGHT, true, 40, 50);
    EXPECT_EQ(MouseHit(MOUSE_LEFT), 1);
    EXPECT_EQ(MouseHit(MOUSE_RIGHT), 1);
    EXPECT_TRUE(MouseDown(MOUSE_RIGHT));
    // The pointer follows the latest button event, here the right press at 40, 50.
    EXPECT_EQ(MouseX(), 40);
    EXPECT_EQ(MouseY(), 50);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 7;
    motion.motion.y = 9;
    SDL_PushEvent(&motion);
    EXPECT_EQ(MouseX(), 7);
    EXPECT_EQ(MouseY(), 9);
    MoveMouse(30, 20);
    EXPECT_EQ(MouseX(), 30);
    EXPECT_EQ(MouseY(), 20);
}

TEST(Input, WindowEventsAreDroppedWhileDriven) {
    gfxtest::OpenWindow();
    // Drive mode is started with an empty argument; the key and quit events pushed meanwhile must
    // leave no hit and no termination.
    drive::Start({});
    PushKey(SDLK_r, true);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_EQ(KeyHit(KEY_R), 0);
    EXPECT_EQ(AppTerminate(), 0);
    drive::Stop();
}

}  // namespace
