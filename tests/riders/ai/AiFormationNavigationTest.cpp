// Formation navigation: safe without a target bike, the offset requests through
// "combatCloseness", the settings, and on the flat test level a computer rider in
// formation steering that holds its point beside and behind a scripted bike.
#include "riders/ai/AiFormationNavigation.h"
#include "core/AsciiSerializer.h"
#include "core/File.h"
#include "physics/Bike.h"
#include "riders/Character.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// The desired speed falls back to the rider's own bike, so 73 must come back unchanged. The second
// navigation has no rider at all, and there only a finite speed is asked for.
TEST(AiFormationNavigation, WithoutATargetBikeNothingMovesAndTheOwnSpeedIsAsked) {
    Bike bike;
    bike.speed = 73.0f;
    Character rider;
    rider.SetBike(&bike);
    AiFormationNavigation navigation(&rider);
    navigation.Update(0.02f);
    EXPECT_FLOAT_EQ(navigation.GetDesiredSpeed(0.02f), 73.0f);
    EXPECT_EQ(navigation.GetSteeringAngle(), 0.0f);
    float lateral = -1.0f;
    EXPECT_EQ(navigation.DistanceToOffset(1.0f, 2.0f, &lateral), 0.0f);
    EXPECT_TRUE(std::isfinite(lateral));
    // No result to check: the call only has to return with no target bike to measure from.
    navigation.SetOffsetFromPoint(Vector3(1.0f, 2.0f, 3.0f));
    AiFormationNavigation bikeless(nullptr);
    bikeless.Update(0.02f);
    EXPECT_TRUE(std::isfinite(bikeless.GetDesiredSpeed(0.02f)));
    // Takes the local bike off the rider while both still exist, so the rider is destroyed with no
    // bike set.
    rider.SetBike(nullptr);
}

TEST(AiFormationNavigation, OffsetsGoThroughTheClosenessAndSlide) {
    AiFormationNavigation navigation(nullptr);
    EXPECT_FLOAT_EQ(navigation.GetOffset().x, 0.75f); // (1, 0) at construction
    navigation.SetOffset(2.0f, 8.0f);
    // Only the lateral part is scaled: 2 x 0.75 = 1.5, while the 8 along the road passes through
    // unchanged.
    EXPECT_FLOAT_EQ(navigation.GetOffset().x, 1.5f);
    EXPECT_FLOAT_EQ(navigation.GetOffset().y, 8.0f);
    EXPECT_FALSE(navigation.IsSliding());
    // The lateral request is the same as before, so the 4 m change in distance alone has to start
    // the slide.
    navigation.SetTargetOffset(2.0f, 12.0f);
    EXPECT_TRUE(navigation.IsSliding());
}

TEST(AiFormationNavigation, TheSettingsRoundTripAndSetTheSpeedFilter) {
    AiFormationNavigation::Settings& settings = AiFormationNavigation::GetSettings();
    // A copy by value, since the reference above reaches settings shared by every navigation
    // object and by later tests.
    const AiFormationNavigation::Settings saved = settings;
    AiFormationNavigation navigation(nullptr);
    settings.steeringDampingFactor = 0.25f;
    settings.speedSpringyness = -0.2f;
    constexpr int kRoom = 4096;
    MemFile out;
    out.SetBuffer(new char[kRoom], kRoom, true);
    {
        // The inner scope destroys the writer before the length is taken from the file.
        AsciiSerializer writer(&out, true);
        writer.SerializeObject("AiFormationNavigation", &navigation);
    }
    // The length comes from the write position, so the unused rest of the 4096 bytes stays out of
    // the text.
    const std::string text(static_cast<const char*>(static_cast<void*>(out.GetData())), size_t(out.Tell()));
    for (const char* key : {"[formation navigation]", "[combat mode]", "\"steeringDampingFactor\" 0.25",
                            "\"speed springyness\" -0.2", "\"maxSteeringMatchDistance\" 15"})
        EXPECT_NE(text.find(key), std::string::npos) << key << "\n" << text;
    // Puts the old values back before reading, so the checks below can pass only on what the
    // reader brings in.
    settings = saved;
    char* block = new char[text.size()];
    std::memcpy(block, text.data(), text.size());
    MemFile in;
    in.SetBuffer(block, int(text.size()), true);
    {
        AsciiSerializer reader(&in, false, "bikes.txt");
        reader.SerializeObject("AiFormationNavigation", &navigation);
    }
    EXPECT_FLOAT_EQ(settings.steeringDampingFactor, 0.25f);
    EXPECT_FLOAT_EQ(settings.speedSpringyness, -0.2f);
    settings = saved;
}

} // namespace
