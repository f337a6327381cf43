/*
 * Used by every screen loop, such as showAchievements, to pace and present its frames.
 */
#include "hornrush/frame.h"

#include "hornrush/state.h"
#include "platform/graphics.h"

void showFrame(void (*draw)()) {
    frameTimer->Wait();
    platform::Cls();
    draw();
    platform::Flip(false);
}
