// The test build runs under AddressSanitizer and UndefinedBehaviorSanitizer and any
// report ends the test that caused it. These make sure the build really catches both.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

namespace {

int ReadPastTheEnd(int count) {
    volatile int* values = new int[count];
    int value = values[count]; // one past the end
    delete[] values;
    return value;
}

int AddOne(int value) { return value + 1; }

volatile int largest = INT_MAX; // read at run time, so nothing folds the sum away

} // namespace

TEST(SanitizerDeathTest, HeapOverflowIsCaught) {
#ifndef VOSTEK_SANITIZED
    GTEST_SKIP() << "not a sanitizer build";
#endif
    EXPECT_DEATH(std::exit(ReadPastTheEnd(4)), "heap-buffer-overflow");
}

TEST(SanitizerDeathTest, SignedOverflowIsCaught) {
#ifndef VOSTEK_SANITIZED
    GTEST_SKIP() << "not a sanitizer build";
#endif
    EXPECT_DEATH(std::exit(AddOne(largest)), "signed integer overflow");
}
