// The periodic frame timer.
#pragma once
#include <memory>

namespace platform {

class TTimer {
public:
    explicit TTimer(float hertz);  // period 1000 / hertz ms, truncated (60 Hz gives 16 ms)
    int Period() const { return period_ms_; }
    // Blocks until at least one tick since the previous wait; missed ticks count as one.
    // Returns the ticks that passed.
    int Wait();

private:
    int period_ms_;
    int last_tick_;  // ticks counted up to the previous wait
    int start_ms_;
};

}  // namespace platform
