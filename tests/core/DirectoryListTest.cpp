/*
 * Checks that a folder listing matches names whatever their case, puts A.txt before b.txt although
 * b.txt was written first, and empties the old result when a later read finds nothing.
 */
#include "core/DirectoryList.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

TEST(DirectoryList, ListsMatchingFilesWithTheirFolder) {
    testsupport::WriteFile("data/Levels/b.txt", "");
    testsupport::WriteFile("data/Levels/A.txt", "");
    testsupport::WriteFile("data/Levels/c.tga", "");
    DirectoryList list;
    ASSERT_TRUE(list.Read("data\\levels\\*.TXT"));
    EXPECT_EQ(list.GetDirectory(), "data\\levels\\");
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetName(0), "A.txt");
    EXPECT_EQ(list.GetPath(1), "data\\levels\\b.txt");
    EXPECT_FALSE(list.Read("data\\levels\\*.wav"));
    EXPECT_EQ(list.GetCount(), 0);
    // An over-long name must come back as false.
    EXPECT_FALSE(list.Read(("data\\" + std::string(260, 'x')).c_str()));
}
