#include "core/Debug.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

TEST(Debug, ReportsAreLoggedWithPrefixesOnLinesOfTheirOwn) {
    DebugError("disk %s", "full");
    DebugWarning("100%% sure\n");
    DebugMessageBox("hello");
    EXPECT_EQ(testsupport::ReadLog(), "***ERROR: disk full\n***WARNING: 100% sure\nhello\n");
    ASSERT_EQ(testsupport::RecordedBoxes().size(), 1u);
    EXPECT_EQ(testsupport::RecordedBoxes()[0], "hello");
}
