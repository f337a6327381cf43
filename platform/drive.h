// The test drive: a script replaces the clock and the input, and every draw call can be
// recorded, so a test plays a whole map or round at full speed and checks what was drawn.
#pragma once
#include <string>
#include <vector>

#include "draw.h"
#include "image.h"

namespace platform::drive {

struct Event {
    enum Kind { KeyDown, KeyUp, ButtonDown, ButtonUp, MouseMove, CloseRequest };
    int frame;  // applied when this many timer waits have passed
    Kind kind;
    int code = 0;  // key code or mouse button
    int x = 0;     // pointer position for MouseMove
    int y = 0;
};

// From now on the clock starts at start_ms and advances by the timer's period at each
// TTimer::Wait (which no longer blocks), input comes only from the script, and Exit throws
// ProgramExit. After max_frames waits, Wait throws DriveTimeout so a test never hangs.
void Start(std::vector<Event> script, int start_ms = 100000, int max_frames = 100000);
void Stop();
bool Active();
struct DriveTimeout {};

int Frame();                 // waits so far
void AddEvents(std::vector<Event> events);  // more events, frames counted as above
void AdvanceClock(int ms);  // move the virtual clock without a frame

struct DrawCall {
    enum Kind { Rect, Oval, Poly, Plot, Image, Tile, Text, Primitive, Cls, Flip } kind;
    const TImage* image = nullptr;
    std::string text;
    float x = 0, y = 0, width = 0, height = 0;
    float rotation = 0, scale_x = 1, scale_y = 1;
    int r = 255, g = 255, b = 255;
    float alpha = 1;
    Blend blend = Blend::Solid;
    std::vector<float> points;  // Poly and Primitive: x0, y0, x1, y1, ...
    platform::Primitive primitive = platform::Primitive::TriangleStrip;  // for Primitive
    bool vsync = false;         // Flip: the present waits for the vertical blank
    bool pointer_shown = true;  // Flip: the mouse pointer is shown over this picture
};
void StartRecording();
void StopRecording();  // what was recorded stays for TakeRecord
std::vector<DrawCall> TakeRecord();  // the calls since StartRecording or the last take
// The record cut into frames at each Flip; the last part holds what follows the last Flip.
std::vector<std::vector<DrawCall>> SplitFrames(const std::vector<DrawCall>& record);

// The mouse pointer as the game set it. Shown or hidden is the platform's state and outlasts
// Start and Stop, as the real pointer does; the moves are the MoveMouse calls made since Start
// (a driven MoveMouse only feeds the input, the system pointer stays where it is).
struct PointerMove {
    int frame;  // waits so far when it moved
    int x, y;
};
bool PointerShown();
std::vector<PointerMove> TakePointerMoves();  // the moves since Start or the last take

}  // namespace platform::drive
