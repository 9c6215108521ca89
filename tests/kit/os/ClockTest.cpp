/*
 * Checks that the performance counter has a nonzero frequency and advances across a short sleep.
 */
#include "kit/os/os.h"

#include <gtest/gtest.h>

TEST(Clock, CounterRunsForwardAtItsFrequency) {
    ASSERT_GT(kit::os::PerformanceFrequency(), 0u);
    uint64_t before = kit::os::PerformanceCounter();
    kit::os::SleepMs(2);
    EXPECT_GT(kit::os::PerformanceCounter(), before);
}
