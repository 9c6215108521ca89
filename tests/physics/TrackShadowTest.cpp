// The track's shade map: file forms, the bilinear sample with its one-texel offset,
// clamping and wrapping.
#include "physics/TrackShadow.h"
#include "core/FileSystem.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

struct Shadow : ::testing::Test {
    void SetUp() override {
        mkdir("level", 0755);
        FileSystem::Instance()->SetPath("<CLP>", "level");
        TrackShadow::Instance()->Unload();
    }
    void TearDown() override {
        TrackShadow::Instance()->Unload();
        FileSystem::Instance()->RemovePath("<CLP>");
    }
    static uint32_t Channel(uint32_t colour, int channel) { return (colour >> (8 * channel)) & 0xFF; }
};

} // namespace

TEST_F(Shadow, WithoutAFileTheMapIsMidGrey) {
    TrackShadow* shadow = TrackShadow::Instance();
    ASSERT_TRUE(shadow->Load());
    EXPECT_FALSE(shadow->Load()); // the first map stays
    for (float d : {0.0f, 0.3f, 0.999f}) {
        EXPECT_EQ(shadow->GetColor(d, 0.5f), 0x8F8F8Fu);
    }
    EXPECT_TRUE(shadow->Unload());
    EXPECT_FALSE(shadow->Unload());
}

TEST_F(Shadow, GreyFileSamples) {
    // Row 0 is 0, the other rows 255; column c of row 5 holds 10 c (a lateral ramp).
    std::string bytes(16 * 1024, char(255));
    for (int c = 0; c < 16; ++c) {
        bytes[size_t(c)] = 0;
        bytes[size_t(5 * 16 + c)] = char(10 * c);
    }
    testsupport::WriteFile("level/trackshadow.raw", bytes);
    TrackShadow* shadow = TrackShadow::Instance();
    ASSERT_TRUE(shadow->Load());
    const float row4 = 4.0f / 1024.0f; // row coordinate 5
    struct Case {
        float distance, lateral;
        uint32_t value;
    } cases[] = {
        {0.0f, 0.5f, 255},            // row coordinate 1
        {1023.0f / 1024.0f, 0.5f, 0}, // row coordinate 1024 wraps to row 0
        {1.5f, 0.5f, 255},            // like distance 1 (row coordinate 1025)
        {-0.2f, 0.5f, 255},           // like distance 0
        {row4, 1.0f, 150},            // column 15 only
        {row4, 3.0f, 150},
        {row4, -0.1f, 3},                 // 0.6 x 0 + 0.4 x 10, the fraction dropped
        {row4, 0.25f, 50},                // x = 5
        {row4, 0.25f + 1.0f / 32.0f, 55}, // x = 5.5
    };
    for (const Case& c : cases) {
        const uint32_t colour = shadow->GetColor(c.distance, c.lateral);
        EXPECT_EQ(Channel(colour, 0), c.value) << c.distance << " " << c.lateral;
        EXPECT_EQ(Channel(colour, 1), c.value);
        EXPECT_EQ(Channel(colour, 2), c.value);
        EXPECT_EQ(colour >> 24, 0u);
    }
}

TEST_F(Shadow, ColourFileAndAShortOne) {
    std::string colour(16 * 1024 * 3, 0);
    for (size_t i = 0; i < 16 * 1024; ++i) {
        colour[i * 3] = 10;
        colour[i * 3 + 1] = 20;
        colour[i * 3 + 2] = 30;
    }
    testsupport::WriteFile("level/trackshadow.raw", colour);
    TrackShadow* shadow = TrackShadow::Instance();
    ASSERT_TRUE(shadow->Load());
    EXPECT_EQ(shadow->GetColor(0.5f, 0.5f), 10u | 20u << 8 | 30u << 16);
    shadow->Unload();

    // 20,000 bytes: 6666 texels (rows 0 to 415 and part of 416) read, the rest 143.
    testsupport::WriteFile("level/trackshadow.raw", colour.substr(0, 20000));
    ASSERT_TRUE(shadow->Load());
    EXPECT_EQ(shadow->GetColor(100.0f / 1024.0f, 0.5f), 10u | 20u << 8 | 30u << 16);
    EXPECT_EQ(shadow->GetColor(600.0f / 1024.0f, 0.5f), 0x8F8F8Fu);
    EXPECT_NE(testsupport::ReadLog().find("***WARNING: TrackShadow::Load"), std::string::npos);
}
