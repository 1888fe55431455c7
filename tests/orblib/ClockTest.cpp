/*
 * Tests the 64-bit millisecond counter by installing a fake 32-bit tick source that reads the
 * atomic gTicks, which each test sets by hand. Installing the source fixes the zero point at the
 * current tick, so the counter reports ticks elapsed since then. The cases place the tick just
 * before a 32-bit wrap, feed a reading older than one already seen, or read from several threads
 * at once. TearDown removes the fake so the real-clock test and any later test use the default
 * source.
 */
#include "orblib/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Atomic because ManyThreadsCountAWrapOnce reads it from four threads while the main thread may
// still hold it.
std::atomic<uint32_t> gTicks{0};

uint32_t FakeTicks() { return gTicks.load(); }

class ClockTest : public ::testing::Test {
protected:
    void TearDown() override { orblib::SetTickSource(nullptr); }
};

}  // namespace

TEST_F(ClockTest, CountsFromTheStartValue) {
    gTicks = 1000;
    orblib::SetTickSource(&FakeTicks);
    EXPECT_EQ(orblib::GetTickCount64ms(), 0u);
    gTicks = 1500;
    EXPECT_EQ(orblib::GetTickCount64ms(), 500u);
}

// Wrapped readings count from the start tick 0xFFFFFF00: 0x10 gives 0x100000000 + 0x10 -
// 0xFFFFFF00 = 0x110, and after a second wrap 0x5 gives 0x200000005 - 0xFFFFFF00 = 0x100000105.
TEST_F(ClockTest, KeepsCountingUpwardAcrossAWrap) {
    gTicks = 0xFFFFFF00u;
    orblib::SetTickSource(&FakeTicks);
    gTicks = 0xFFFFFFF0u;
    EXPECT_EQ(orblib::GetTickCount64ms(), 0xF0u);
    gTicks = 0x10u;  // wrapped
    EXPECT_EQ(orblib::GetTickCount64ms(), 0x110u);
    EXPECT_EQ(orblib::GetTickCount64ms(), 0x110u) << "a wrap is counted once";
    gTicks = 0xFFFFFF00u;  // close to the next wrap
    const uint64_t beforeSecondWrap = orblib::GetTickCount64ms();
    EXPECT_EQ(beforeSecondWrap, 0x100000000u);
    gTicks = 0x5u;
    EXPECT_EQ(orblib::GetTickCount64ms(), 0x100000000u + 0x105u);
}

TEST_F(ClockTest, StaleReadingFromARacingThreadIsNotAWrap) {
    gTicks = 5000;
    orblib::SetTickSource(&FakeTicks);
    gTicks = 6000;
    EXPECT_EQ(orblib::GetTickCount64ms(), 1000u);
    // 5999 is below the last recorded 6000, so it could look like a wrap; counting it as one would
    // jump the result by about 2^32 instead of keeping 1000.
    gTicks = 5999;  // read before another thread recorded 6000
    EXPECT_EQ(orblib::GetTickCount64ms(), 1000u);
    gTicks = 6001;
    EXPECT_EQ(orblib::GetTickCount64ms(), 1001u);
}

TEST_F(ClockTest, ManyThreadsCountAWrapOnce) {
    gTicks = 0xFFFFFFFEu;
    orblib::SetTickSource(&FakeTicks);
    // From 0xFFFFFFFE to 0x1 is one wrap, so every read must give 0x100000001 - 0xFFFFFFFE = 3; a
    // wrap added twice by racing threads would give a different value and bump wrong.
    gTicks = 0x1u;
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i)
                if (orblib::GetTickCount64ms() != 3u) ++wrong;
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(ClockTest, RealClockIsMonotonic) {
    uint64_t previous = orblib::GetTickCount64ms();
    for (int i = 0; i < 1000; ++i) {
        const uint64_t now = orblib::GetTickCount64ms();
        ASSERT_GE(now, previous);
        previous = now;
    }
}
