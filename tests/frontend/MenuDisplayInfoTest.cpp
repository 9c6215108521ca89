// The track-selection map's settings: written and read back as the level's settings file
// holds them, the shipped map navigation (locations 1-4 above 5-8), and a neighbour
// outside the map read as none.
#include "core/AsciiSerializer.h"
#include "frontend/MenuDisplayInfo.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using Direction = TrackSelectionDisplayInfo::Direction;

TEST(TrackSelectionDisplayInfo, EveryValueGoesThroughTheSettingsText) {
    TrackSelectionDisplayInfo written;
    written.cameraEndOffset = {1.0f, 2.0f, 3.0f};
    written.trackPositions[7] = {0.25f, 0.5f, 0.75f};
    written.swappingSpeed = 0.125f;
    written.movement[2][TrackSelectionDisplayInfo::kLeft] = 2;
    written.routeDestination[12] = 8;
    const std::string text = testsupport::WrittenSettings(written, "Track Selection Display");
    for (const char* key : {"Camera Basic Offset (0,0,0)", "Swapping Speed (Vudiruro)", "Track 8 Movement",
                            "Route 13 Course", "Minimum Treshold"}) {
        EXPECT_NE(text.find(key), std::string::npos) << key;
    }
    TrackSelectionDisplayInfo read;
    ASSERT_TRUE(testsupport::ReadSettings(text, read, "Track Selection Display"));
    EXPECT_EQ(read.cameraEndOffset.z, 3.0f);
    EXPECT_EQ(read.trackPositions[7].y, 0.5f);
    EXPECT_EQ(read.swappingSpeed, 0.125f);
    EXPECT_EQ(read.GetNeighbour(3, TrackSelectionDisplayInfo::kLeft), 2);
    EXPECT_EQ(read.routeDestination[12], 8);
    EXPECT_EQ(read.minimumStepsize, 0.03f); // defaults as they were
}

TEST(TrackSelectionDisplayInfo, TheShippedMapHasLocationsOneToFourAboveFiveToEight) {
    TrackSelectionDisplayInfo info;
    const std::string text = testsupport::ReadFile(std::string(VOSTEK_SOURCE_DIR) +
                                                   "/data/common/Menu/settings/level/level.txt");
    ASSERT_FALSE(text.empty());
    ASSERT_TRUE(testsupport::ReadSettings(text, info, "Track Selection Display"));
    struct Case {
        int from;
        Direction direction;
        int to;
    } cases[] = {
        {1, TrackSelectionDisplayInfo::kDown, 5},  {1, TrackSelectionDisplayInfo::kRight, 2},
        {1, TrackSelectionDisplayInfo::kLeft, 0},  {1, TrackSelectionDisplayInfo::kUp, 0},
        {4, TrackSelectionDisplayInfo::kRight, 0}, {6, TrackSelectionDisplayInfo::kUp, 2},
        {6, TrackSelectionDisplayInfo::kLeft, 5},  {8, TrackSelectionDisplayInfo::kDown, 0},
        {8, TrackSelectionDisplayInfo::kLeft, 7},  {9, TrackSelectionDisplayInfo::kUp, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(info.GetNeighbour(c.from, c.direction), c.to) << c.from << " " << c.direction;
    }
    info.movement[0][TrackSelectionDisplayInfo::kUp] = 12; // beyond the map
    EXPECT_EQ(info.GetNeighbour(1, TrackSelectionDisplayInfo::kUp), 0);
}

} // namespace
