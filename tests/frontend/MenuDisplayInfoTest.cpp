// The showroom riders' and the track-selection map's settings: written and read back as
// the level's settings file holds them, the shipped riders and map navigation (locations
// 1-4 above 5-8), and a neighbour outside the map read as none.
#include "core/AsciiSerializer.h"
#include "frontend/MenuDisplayInfo.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using Direction = TrackSelectionDisplayInfo::Direction;

// Reads the file from the source tree and not from the run's data folder, so tests that write data
// files cannot change it. Callers check that the text is not empty before they parse it.
std::string ShippedLevelSettings() {
    return testsupport::ReadFile(std::string(VOSTEK_SOURCE_DIR) + "/data/common/Menu/settings/level/level.txt");
}

void ExpectDefaultRider(const CharacterDisplayInfo& info, const std::string& what) {
    EXPECT_EQ(info.idlePosition, (Vector3{0.0f, 1.5f, -1.8f})) << what;
    EXPECT_EQ(info.idleRotation, Quaternion{}) << what;
    EXPECT_EQ(info.viewX, 0.2f) << what;
    EXPECT_EQ(info.viewY, 0.17f) << what;
    EXPECT_EQ(info.lightRotation, Quaternion{}) << what;
}

TEST(CharacterDisplayInfo, TenExistWithTheirDefaultsAndEveryValueGoesThroughTheText) {
    for (int index = 0; index < CharacterDisplayInfo::kCount; ++index) {
        ASSERT_NE(CharacterDisplayInfo::Get(index), nullptr) << index;
    }
    // The two indices just outside the valid range, 0 to kCount - 1, give null instead of a
    // neighbouring entry.
    for (int outside : {-1, CharacterDisplayInfo::kCount}) {
        EXPECT_EQ(CharacterDisplayInfo::Get(outside), nullptr) << outside;
    }
    // The defaults are checked on a fresh object, since the shared ones behind Get can be changed
    // by whoever loads settings into them.
    ExpectDefaultRider(CharacterDisplayInfo(), "a new one");

    CharacterDisplayInfo written;
    // All of these differ from the defaults, so a key that is not read back shows up. They are
    // whole numbers or sums of powers of two, which a float holds exactly, so they can be compared
    // for equality after the trip through text.
    written.idlePosition = {1.0f, 2.0f, 3.0f};
    written.idleRotation = {0.5f, 0.5f, 0.5f, 0.5f};
    written.viewX = 0.25f;
    written.viewY = 0.125f;
    written.lightRotation = {0.0f, 0.0f, 1.0f, 0.0f};
    const std::string text = testsupport::WrittenSettings(written, "Menu Display Rider 2");
    CharacterDisplayInfo read;
    ASSERT_TRUE(testsupport::ReadSettings(text, read, "Menu Display Rider 2"));
    EXPECT_EQ(read.idlePosition, written.idlePosition);
    EXPECT_EQ(read.idleRotation, written.idleRotation);
    EXPECT_EQ(read.viewX, written.viewX);
    EXPECT_EQ(read.viewY, written.viewY);
    EXPECT_EQ(read.lightRotation, written.lightRotation);
    const size_t position = text.find("\"idle position\"");
    const size_t light = text.find("\"light rotation\"");
    ASSERT_NE(position, std::string::npos);
    ASSERT_NE(light, std::string::npos);
    EXPECT_LT(position, light) << "the keys keep their order";
}

TEST(CharacterDisplayInfo, TheShippedFileTunesTheSixMenuRiders) {
    const std::string text = ShippedLevelSettings();
    ASSERT_FALSE(text.empty());
    CharacterDisplayInfo first;
    for (int rider = 1; rider <= CharacterDisplayInfo::kMenuRiders; ++rider) {
        const std::string name = "Menu Display Rider " + std::to_string(rider);
        CharacterDisplayInfo info;
        constexpr float kNotGiven = -1.0f; // the file must give every value
        info.idlePosition = {kNotGiven, kNotGiven, kNotGiven};
        // A key missing from the file leaves the member as it was, so the -1 would remain and fail
        // the check for a value above 0.
        info.viewX = info.viewY = kNotGiven;
        info.idleRotation = info.lightRotation = {kNotGiven, 0.0f, 0.0f, 0.0f};
        // The closing quote is part of the search, so "Rider 1" cannot match a "Rider 10". The
        // text handed to the reader starts at this block and runs on to the end of the file.
        const size_t block = text.find("[Display Info] \"" + name + "\"");
        // Must stop the test here: substr throws when it is given npos.
        ASSERT_NE(block, std::string::npos) << name;
        ASSERT_TRUE(testsupport::ReadSettings(text.substr(block), info, name.c_str())) << name;
        EXPECT_GT(info.viewX, 0.0f) << name;
        EXPECT_GT(info.viewY, 0.0f) << name;
        EXPECT_LT(info.idlePosition.z, 0.0f) << name << ": the camera stands in front of the rider";
        EXPECT_NE(info.idleRotation.w, kNotGiven) << name;
        EXPECT_NE(info.lightRotation.w, kNotGiven) << name;
        // Rider 1 sets the position that riders 2 and up are compared with, so the loop has to
        // begin with it.
        if (rider == 1) {
            first = info;
        } else {
            EXPECT_EQ(info.idlePosition, first.idlePosition) << name << ": one stand for all riders";
        }
    }
}

TEST(TrackSelectionDisplayInfo, EveryValueGoesThroughTheSettingsText) {
    TrackSelectionDisplayInfo written;
    written.cameraEndOffset = {1.0f, 2.0f, 3.0f};
    // The arrays count from 0 and the keys from 1: index 7 is "Track 8", and index 12 of the
    // routes is "Route 13". The stored values are location numbers and count from 1 too.
    written.trackPositions[7] = {0.25f, 0.5f, 0.75f};
    written.swappingSpeed = 0.125f;
    written.movement[2][TrackSelectionDisplayInfo::kLeft] = 2;
    written.routeDestination[12] = 8;
    const std::string text = testsupport::WrittenSettings(written, "Track Selection Display");
    // The keys are searched for letter by letter, so "Treshold" has to stay spelt this way in the
    // class and here alike.
    for (const char* key : {"Camera Basic Offset (0,0,0)", "Swapping Speed (Vudiruro)", "Track 8 Movement",
                            "Route 13 Course", "Minimum Treshold"}) {
        EXPECT_NE(text.find(key), std::string::npos) << key;
    }
    TrackSelectionDisplayInfo read;
    ASSERT_TRUE(testsupport::ReadSettings(text, read, "Track Selection Display"));
    EXPECT_EQ(read.cameraEndOffset.z, 3.0f);
    EXPECT_EQ(read.trackPositions[7].y, 0.5f);
    EXPECT_EQ(read.swappingSpeed, 0.125f);
    // GetNeighbour takes a location number, so location 3 reads movement[2], where the 2 was
    // stored above.
    EXPECT_EQ(read.GetNeighbour(3, TrackSelectionDisplayInfo::kLeft), 2);
    EXPECT_EQ(read.routeDestination[12], 8);
    EXPECT_EQ(read.minimumStepsize, 0.03f); // defaults as they were
}

TEST(TrackSelectionDisplayInfo, TheShippedMapHasLocationsOneToFourAboveFiveToEight) {
    TrackSelectionDisplayInfo info;
    const std::string text = ShippedLevelSettings();
    ASSERT_FALSE(text.empty());
    ASSERT_TRUE(testsupport::ReadSettings(text, info, "Track Selection Display"));
    // Two rows of four: down adds 4 and up takes 4 away, so 1 leads down to 5 and 6 leads up to 2.
    // A result of 0 means no neighbour, as at the edges (4 to the right, 8 down) and for 9, which
    // is not a location at all.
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
    // The entry belongs to location 1. A stored 12 lies past the last location, 8, and
    // GetNeighbour gives 0 for it, so a caller never gets a location that does not exist.
    info.movement[0][TrackSelectionDisplayInfo::kUp] = 12; // beyond the map
    EXPECT_EQ(info.GetNeighbour(1, TrackSelectionDisplayInfo::kUp), 0);
}

} // namespace
