// The test drive's hooks in the platform's own modules: internal to the platform; tests and
// games use drive.h.
#pragma once

#include "platform/drive.h"

namespace platform::drive {

void Record(const DrawCall& call);
void NotePointerShown(bool shown);
void NotePointerMove(int x, int y);
bool Recording();
DrawCall StateCall(DrawCall::Kind kind);  // a call of that kind carrying the current drawing state
int Now();                     // the virtual clock
void TimerWait(int period_ms);  // one frame: clock, frame counter, that frame's events

}  // namespace platform::drive
