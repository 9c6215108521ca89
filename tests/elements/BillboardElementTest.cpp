// The placed billboard: its blink timeline and the restart of the blink at a settings
// read.
#include "elements/BillboardElement.h"
#include "render/Billboard.h"
#include "tests/elements/ElementTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Lit or dark at each step of a timeline advanced in frames of `dt` from minus the
// start delay.
std::vector<bool> Timeline(float delay, float on, float off, float dt, int frames) {
    std::vector<bool> lit;
    float timer = -delay;
    for (int i = 0; i < frames; ++i) {
        timer = BillboardElement::AdvanceBlink(timer, dt, on, off);
        lit.push_back(BillboardElement::IsLit(timer, on));
    }
    return lit;
}

TEST(BillboardBlink, TimelineTable) {
    const struct Case {
        const char* name;
        float delay, on, off, dt;
        int frames;
        std::vector<bool> lit;
    } cases[] = {
        // Lit for 1 s, dark for 1 s (dark from the timer at 1 s, lit again at 2 s), in
        // frames of 0.25 s.
        {"on 1 off 1", 0, 1, 1, 0.25f, 10, {1, 1, 1, 0, 0, 0, 0, 1, 1, 1}},
        // The start delay lengthens the first lit phase to 1.5 s (the timer from -0.5).
        {"start delay 0.5", 0.5f, 1, 1, 0.25f, 11, {1, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1}},
        // No off time: never dark, not even a frame that ends on a whole period.
        {"off 0", 0, 1, 0, 0.25f, 8, {1, 1, 1, 1, 1, 1, 1, 1}},
        // Frames of three and a quarter periods: the timer 0.5, 1 and 1.5 s into a
        // period, not beyond it.
        {"frames of three periods", 0, 1, 1, 6.5f, 3, {1, 0, 0}},
        // On + off 0: the timer is never reduced, and never below the on time.
        {"on + off 0", 0, 0, 0, 0.5f, 3, {0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Timeline(c.delay, c.on, c.off, c.dt, c.frames), c.lit) << c.name;
    // The timer after a frame of three periods is within one period.
    EXPECT_FLOAT_EQ(BillboardElement::AdvanceBlink(0.25f, 6.0f, 1, 1), 0.25f);
    EXPECT_FLOAT_EQ(BillboardElement::AdvanceBlink(0.25f, 6.0f, 0, 0), 6.25f);
}

TEST(BillboardBlink, ASettingsReadRestartsTheBlinkAndTheBillboardGoesDarkWithIt) {
    BillboardElement element;
    element.blinkOnTime = 0.5f;
    element.blinkOffTime = 0.5f;
    element.blinkStartDelay = 0.25f;
    element.color = Color::FromRGBA(1, 0.5f, 0, 0.8f);
    elementtest::EditingSerializer reading;
    element.Serialize(reading, "Glow");
    EXPECT_FLOAT_EQ(element.GetBlinkTimer(), -0.25f);
    element.Update(0.5f); // 0.25: lit, at the colour's alpha
    EXPECT_FLOAT_EQ(element.GetBillboard().color.a, 0.8f);
    element.Update(0.5f); // 0.75: dark
    EXPECT_FLOAT_EQ(element.GetBillboard().color.a, 0.0f);
    element.Serialize(reading, "Glow");
    EXPECT_FLOAT_EQ(element.GetBlinkTimer(), -0.25f);
    element.Update(1.0f);
    element.ResetStatus();
    EXPECT_FLOAT_EQ(element.GetBlinkTimer(), -0.25f);
}

} // namespace
