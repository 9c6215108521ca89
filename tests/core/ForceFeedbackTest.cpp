/*
 * Tests which materials rumble, how a motor switches on and off over time, and whether the
 * settings survive being written as text and read back. Motor timing depends on two things shared
 * by the whole process, the TimeInfo clock and the random generator, so the fixture resets the one
 * and seeds the other before each test. Time passes only when a test updates the clock, and
 * UpdateMotor then decides whether the motor flips.
 */
#include "core/ForceFeedback.h"
#include "core/AsciiSerializer.h"
#include "core/File.h"
#include "core/MathUtil.h"
#include "core/TimeInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class ForceFeedbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        TimeInfo::Instance()->Reset();
        // A fixed seed makes the random on and off times the same in each run.
        SeedRandom(1);
    }
    void TearDown() override { TimeInfo::Instance()->Reset(); }
    ForceFeedback feedback;
};

TEST_F(ForceFeedbackTest, EveryMaterialRumblesByDefault) {
    for (int material = 0; material < ForceFeedback::kMaterials; ++material) {
        EXPECT_TRUE(feedback.HasRumble(material)) << ForceFeedback::GetMaterialName(material);
    }
    // A zero maximum speed on either side is enough to stop the material from rumbling.
    feedback.GetMaterial(3).rightMaxSpeed = 0.0f;
    feedback.GetMaterial(5).leftMaxSpeed = 0.0f;
    EXPECT_FALSE(feedback.HasRumble(3));
    EXPECT_FALSE(feedback.HasRumble(5));
    EXPECT_TRUE(feedback.HasRumble(4));
    // Valid materials run from 0 to 7, so -1 and 8 are the nearest values outside the range.
    for (int material : {-1, 8, 1000}) {
        EXPECT_FALSE(feedback.HasRumble(material));
        EXPECT_FALSE(feedback.UpdateMotor(0, 0.0f, material));
    }
    EXPECT_FALSE(feedback.IsMotorOn(0)) << "a bad material changes nothing";
    EXPECT_FALSE(feedback.UpdateMotor(2, 0.0f, 0));
    feedback.Rumble(0, 3, 1.0f, 1.0f, 0);
}

TEST_F(ForceFeedbackTest, MotorTiming) {
    TimeInfo* clock = TimeInfo::Instance();
    clock->Update(0.01f);
    EXPECT_TRUE(feedback.UpdateMotor(0, 0.0f, 0));
    ASSERT_TRUE(feedback.IsMotorOn(0));
    EXPECT_TRUE(feedback.UpdateMotor(0, 0.0f, 0));
    EXPECT_TRUE(feedback.IsMotorOn(0)) << "two calls at one instant flip once";
    EXPECT_FALSE(feedback.IsMotorOn(1));

    // Many switches: each on time in 0.05-0.25 s, each off time in 0.1-1.1 s.
    int switches = 0;
    bool on = true;
    float since = clock->GetTotalTime();
    for (int frame = 0; frame < 20000; ++frame) {
        clock->Update(0.001f);
        feedback.UpdateMotor(0, 0.0f, 0);
        if (feedback.IsMotorOn(0) != on) {
            float lasted = clock->GetTotalTime() - since;
            if (on) {
                // A flip is seen on the first 0.001 s frame after it is due, so a phase can last
                // slightly longer than its limit. The 0.002 s covers that frame and rounding; the
                // lower limits need no slack.
                EXPECT_GE(lasted, 0.05f);
                EXPECT_LE(lasted, 0.25f + 0.002f);
            } else {
                EXPECT_GE(lasted, 0.1f);
                EXPECT_LE(lasted, 1.1f + 0.002f);
            }
            on = !on;
            since = clock->GetTotalTime();
            ++switches;
        }
    }
    // The loop covers 20 s, and one on and off phase take at most about 1.354 s together. That
    // makes at least 14 pairs, or 28 switches, so a motor that got stuck would be noticed.
    EXPECT_GT(switches, 20);
}

TEST_F(ForceFeedbackTest, SettingsRoundTrip) {
    feedback.GetMaterial(0).leftMaxValue = 0.25f;
    // One third has no exact decimal form, so the text needs enough digits to give back the same
    // float.
    feedback.GetMaterial(7).maxOffTime = 1.0f / 3.0f;
    feedback.GetMaterial(4).rightMaxSpeed = 0.0f;
    constexpr int kRoom = 1 << 16;
    MemFile file;
    file.SetBuffer(new char[kRoom], kRoom, true);
    {
        // The braces end the writer's life before the text is taken from the file.
        AsciiSerializer writer(&file, true);
        writer.SerializeObject("forceFeedback", &feedback);
    }
    // Tell gives the number of bytes written; the rest of the 65536-byte block is not part of the
    // text.
    std::string text(static_cast<const char*>(static_cast<void*>(file.GetData())),
                     static_cast<size_t>(file.Tell()));
    EXPECT_NE(text.find("[force feedback]"), std::string::npos) << text;
    EXPECT_NE(text.find("[material rumble] \"C_metal\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"maximum off time\""), std::string::npos);

    MemFile input;
    char* block = new char[text.size() + 1];
    std::memcpy(block, text.data(), text.size());
    input.SetBuffer(block, static_cast<int>(text.size()), true);
    ForceFeedback read;
    AsciiSerializer reader(&input, false, "forceFeedback.txt");
    reader.SerializeObject("forceFeedback", &read);
    for (int i = 0; i < ForceFeedback::kMaterials; ++i) {
        // Compares the raw bytes, so a value that is merely close after the round trip fails.
        EXPECT_EQ(std::memcmp(&read.GetMaterial(i), &feedback.GetMaterial(i),
                              sizeof(ForceFeedback::MaterialRumble)),
                  0)
            << i;
    }
    EXPECT_FALSE(read.HasRumble(4));
}

} // namespace
