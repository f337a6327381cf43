#include "platform/timer.h"

#include <time.h>

#include <cstdint>

#include "platform/clock.h"
#include "platform/drive_hooks.h"
#include "platform/input.h"

namespace platform {

namespace {
// Milliseconds between two readings of the wrapping 32-bit clock.
uint32_t Elapsed(int from, int to) { return uint32_t(to) - uint32_t(from); }

void SleepMs(uint32_t ms) {
    timespec t{time_t(ms / 1000), long(ms % 1000) * 1000000L};
    nanosleep(&t, nullptr);
}
}  // namespace

// A frequency above 1000 Hz would give a period of 0 ms; one millisecond is the finest tick.
TTimer::TTimer(float hertz)
    : period_ms_(hertz > 0 && 1000.0f / hertz >= 1.0f ? int(1000.0f / hertz) : 1),
      last_tick_(0),
      start_ms_(Millisecs()) {}

int TTimer::Wait() {
    PollEvents();
    if (drive::Active()) {
        drive::TimerWait(period_ms_);
        return 1;
    }
    for (;;) {
        uint32_t elapsed = Elapsed(start_ms_, Millisecs());
        uint32_t ticks = elapsed / uint32_t(period_ms_);
        if (ticks != uint32_t(last_tick_)) {
            int passed = int(ticks - uint32_t(last_tick_));
            last_tick_ = int(ticks);  // ticks missed meanwhile are not made up for
            return passed;
        }
        uint32_t next = (ticks + 1) * uint32_t(period_ms_);
        SleepMs(next - elapsed);
        PollEvents();
    }
}

}  // namespace platform
