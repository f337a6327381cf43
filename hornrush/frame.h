// The frame order of every screen: wait for the frame timer, clear, draw, present.
#pragma once

// One frame of a screen: waits for frameTimer's next tick, clears the back buffer, calls draw
// and presents the picture without waiting for the display. The screen reads its input after.
void showFrame(void (*draw)());
