// The performance counter in milliseconds against the platform's sleep.
#include <gtest/gtest.h>

#include "platform/platform.h"

TEST(PlatformClock, SleepAdvancesTheCounterByAboutItsLength) {
    const double before = Lyra::Platform::PerformanceCounterMilliseconds();
    Lyra::Platform::SleepMilliseconds(30);
    const double slept = Lyra::Platform::PerformanceCounterMilliseconds() - before;
    // Windows may wake up to a clock tick early; a wrong unit is off by 1000.
    EXPECT_GE(slept, 15.0);
    EXPECT_LT(slept, 5000.0);
}

TEST(PlatformClock, KeepsSubMillisecondDigits) {
    // Two readings a few microseconds apart differ by less than a millisecond
    // but, sooner or later, by more than nothing. The smallest such step of
    // many: a thread put aside between two readings stretches only one.
    double smallest = 0;
    for (int i = 0; i < 1000; ++i) {
        const double first = Lyra::Platform::PerformanceCounterMilliseconds();
        const double step = Lyra::Platform::PerformanceCounterMilliseconds() - first;
        if (step > 0 && (smallest == 0 || step < smallest)) smallest = step;
    }
    EXPECT_GT(smallest, 0.0);
    EXPECT_LT(smallest, 1.0);
}
