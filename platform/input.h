// Polled keyboard and mouse. Key codes are the Windows virtual-key codes.
#pragma once

namespace platform {

enum Key {
    KEY_ESCAPE = 27,
    KEY_SPACE = 32,
    KEY_PAGEUP = 33,
    KEY_PAGEDOWN = 34,
    KEY_LEFT = 37,
    KEY_UP = 38,
    KEY_RIGHT = 39,
    KEY_DOWN = 40,
    KEY_R = 82,
};
enum MouseButton { MOUSE_LEFT = 1, MOUSE_RIGHT = 2 };

// Presses since the previous query of that key or button; the query resets the count.
int KeyHit(int key);
bool KeyDown(int key);
int MouseHit(int button);
bool MouseDown(int button);
int MouseX();
int MouseY();

// Moves the window's pending events into the input state. Flip, TTimer::Wait and every
// query call it; under the test drive the window's input events are dropped.
void PollEvents();

namespace input {
// Feeding the state, for the window's events and the test drive's script.
void FeedKey(int key, bool down);
void FeedButton(int button, bool down);
void FeedPointer(int x, int y);
void FeedCloseRequest();  // safe from any thread
bool TakeCloseRequest();  // true once per request
bool CloseRequested();    // a request is waiting; takes nothing
void FeedQuitRequest();   // the end asked for from outside; it stays; safe in a signal handler
bool QuitRequested();     // the program's look at it, which marks it Seen
// Seen: the program has looked at the request since it came (a frame or the script watchdog),
// so it is answering it. Safe in a signal handler; takes no look.
enum class QuitState { None, Waiting, Seen };
QuitState QuitRequestState();
void ResetState();
}  // namespace input

}  // namespace platform
