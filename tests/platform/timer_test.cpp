/*
 * Tests the frame timer, the clock and the random helpers. A TTimer's period is a thousand over
 * its frequency, truncated, and Wait blocks until the next tick and returns how many ticks passed,
 * counting missed ones once without replaying them. Under drive::Start a wait blocks on nothing
 * and instead moves a virtual clock on by one period and the frame count by one.
 */
#include "platform/timer.h"

#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <thread>

#include "platform/clock.h"
#include "platform/drive.h"

namespace {
using namespace platform;

// 62.5 Hz divides evenly to 16, and the 5000 Hz case expects 1 where a thousand over it would
// truncate to 0.
TEST(Timer, PeriodIsAThousandOverTheFrequencyTruncated) {
    struct Case {
        float hertz;
        int period;
    } cases[] = {{60, 16}, {62.5f, 16}, {30, 33}, {1, 1000}, {1000, 1}, {5000, 1}};
    for (const Case& c : cases) EXPECT_EQ(TTimer(c.hertz).Period(), c.period) << c.hertz << " Hz";
}

TEST(Timer, WaitBlocksUntilTheNextTick) {
    TTimer timer(10);  // 100 ms
    // This first wait lines the timer up with a tick, so the timed wait starts right after one.
    timer.Wait();
    int before = Millisecs();
    int ticks = timer.Wait();
    int took = Millisecs() - before;
    EXPECT_GE(ticks, 1);
    EXPECT_GE(took, 50) << "a wait right after a tick lasts until the next one";
}

TEST(Timer, MissedTicksCountOnceAndAreNotMadeUp) {
    TTimer timer(20);  // 50 ms
    timer.Wait();
    // 280 ms at a 50 ms period passes five ticks and part of a sixth, hence at least 5.
    std::this_thread::sleep_for(std::chrono::milliseconds(280));
    int before = Millisecs();
    int missed = timer.Wait();
    EXPECT_GE(missed, 5);
    EXPECT_LT(Millisecs() - before, 40) << "ticks already passed: no blocking";
    // Were missed ticks made up, these two waits would return at once.
    timer.Wait();
    timer.Wait();
    EXPECT_GE(Millisecs() - before, 50);
}

TEST(Timer, DrivenWaitAdvancesTheVirtualClockByOnePeriod) {
    // The second argument starts the virtual clock at 5000 ms; each wait at 60 Hz adds the 16 ms
    // period, so after frame 3 it reads 5048.
    drive::Start({}, 5000);
    TTimer timer(60);
    EXPECT_EQ(Millisecs(), 5000);
    for (int frame = 1; frame <= 3; ++frame) {
        EXPECT_EQ(timer.Wait(), 1);
        EXPECT_EQ(Millisecs(), 5000 + 16 * frame);
        EXPECT_EQ(drive::Frame(), frame);
    }
    drive::Stop();
}

TEST(Clock, MillisecsAreTheTimeSinceBootAsASigned32BitValue) {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    long long ms = (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
    // Boot milliseconds pass through uint32_t into int, so the value wraps negative past 2^31 ms
    // of uptime.
    int expected = int(uint32_t(ms));
    EXPECT_LT(std::abs((long long)Millisecs() - expected), 1000);
    int a = Millisecs();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(Millisecs() - a, 19);
}

TEST(Random, RangesAndSeeds) {
    struct Case {
        int low, high;
    } cases[] = {{0, 0}, {1, 6}, {-3, 3}, {0, 1}, {-2147483647 - 1, 2147483647}};
    SeedRnd(42);
    for (const Case& c : cases) {
        bool hit_low = false, hit_high = false;
        for (int i = 0; i < 2000; ++i) {
            int v = Rand(c.low, c.high);
            ASSERT_GE(v, c.low);
            ASSERT_LE(v, c.high);
            hit_low |= v == c.low;
            hit_high |= v == c.high;
        }
        // The span is taken in 64 bits because high - low overflows int for the full range; only
        // spans under 10 must hit both ends in 2000 draws.
        if (int64_t(c.high) - c.low < 10) {
            EXPECT_TRUE(hit_low && hit_high) << c.low << ".." << c.high;
        }
    }
    for (int i = 0; i < 2000; ++i) {
        double v = Rnd(-1.5, 2.5);
        ASSERT_GE(v, -1.5);
        // Rnd's upper bound is exclusive, unlike Rand's.
        ASSERT_LT(v, 2.5);
    }
    auto sequence = [](int seed) {
        SeedRnd(seed);
        std::vector<int> v;
        for (int i = 0; i < 8; ++i) v.push_back(Rand(0, 1000000));
        return v;
    };
    EXPECT_EQ(sequence(7), sequence(7));
    EXPECT_NE(sequence(7), sequence(8));
}

}  // namespace
