// The lens flares' sprites for a light at a view place (centre, size, angle and faded
// colour, the 0.05 floor of "Do Scale") and the "count" of their settings block.
#include "elements/Lensflares.h"
#include "kit/gfx/engine.h"
#include "tests/elements/ElementTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Compares the sprites that Lensflares::Place works out for a 160 by 120 view with values
// calculated by hand, then reads and edits whole settings blocks. The placement table gets its
// entries from MakeEntry, while the settings tests get their text from Block and look at the
// entries and the log after each read. CountingEditor takes the place of the editor's dialog, so a
// count can be changed on an object that has already been read.
constexpr float kWidth = 160, kHeight = 120;

// The three colour channels differ, so a swapped channel shows up, and the alpha of 0.8 lets the
// fade be seen as a factor on it.
Lensflares::Entry MakeEntry(float distance, float size, float offset = 0, bool rotate = false,
                            bool scale = false, float rotation = 0) {
    Lensflares::Entry entry;
    entry.distance = distance;
    entry.size = size;
    entry.offset = offset;
    entry.doRotate = rotate;
    entry.doScale = scale;
    entry.rotation = rotation;
    entry.colour = Color::FromRGBA(1.0f, 0.5f, 0.25f, 0.8f);
    return entry;
}

TEST(LensflareSprites, EachEntrySitsOnTheLineThroughTheCentreFadedTurnedAndScaled) {
    // The light at (0.2, 0.3): 0.3606 of the view from the centre, fade 0.1394.
    const float d = std::sqrt(0.3f * 0.3f + 0.2f * 0.2f), fade = 0.5f - d;
    struct Case {
        const char* what;
        // The light's place in fractions of the view, while the expected centre below is in
        // pixels.
        float x, y;
        Lensflares::Entry entry;
        // The angle is in radians. The alpha is 0.8 x (0.5 - distance from the middle) and stops
        // at 0: the light at (0.9, 0.05) is 0.602 away, which would otherwise give a negative
        // alpha.
        float centreX, centreY, size, angle, alpha;
    } const cases[] = {
        {"distance 0 sits on the light", 0.2f, 0.3f, MakeEntry(0, 24), 32, 36, 24, 0, 0.8f * fade},
        {"distance 1 on the centre", 0.2f, 0.3f, MakeEntry(1, 24), 80, 60, 24, 0, 0.8f * fade},
        {"distance 1 on the centre from anywhere", 0.9f, 0.05f, MakeEntry(1, 24), 80, 60, 24, 0, 0.0f},
        {"distance 2 mirrored beyond it", 0.2f, 0.3f, MakeEntry(2, 24), 128, 84, 24, 0, 0.8f * fade},
        {"an offset goes sideways", 0.2f, 0.3f, MakeEntry(0, 24, 0.5f), 16, 54, 24, 0, 0.8f * fade},
        {"a rotation of its own", 0.2f, 0.3f, MakeEntry(0, 24, 0, false, false, 0.5f), 32, 36, 24, 0.5f,
         0.8f * fade},
        {"turned with the line", 0.2f, 0.3f, MakeEntry(0, 24, 0, true, false, 0.5f), 32, 36, 24,
         0.5f + std::atan2(0.3f, 0.2f), 0.8f * fade},
        {"scaled by the distance from the centre", 0.2f, 0.3f, MakeEntry(0, 24, 0, false, true), 32, 36,
         24 / d, 0, 0.8f * fade},
        {"on the centre: half the alpha", 0.5f, 0.5f, MakeEntry(0.7f, 24), 80, 60, 24, 0, 0.4f},
        {"on the centre: scaled by the floor", 0.5f, 0.5f, MakeEntry(0, 24, 0, false, true), 80, 60, 480, 0,
         0.4f},
        {"near the centre: the floor still", 0.501f, 0.5f, MakeEntry(0, 24, 0, false, true), 80.16f, 60, 480,
         0, 0.8f * 0.499f},
        {"half the view away: gone", 1.0f, 0.5f, MakeEntry(0, 24), 160, 60, 24, 0, 0.0f},
    };
    for (const Case& c : cases) {
        const Lensflares::Sprite sprite = Lensflares::Place(c.entry, c.x, c.y, kWidth, kHeight);
        EXPECT_NEAR(sprite.x, c.centreX, 1e-3f) << c.what;
        EXPECT_NEAR(sprite.y, c.centreY, 1e-3f) << c.what;
        // The scaled sizes are quotients: 24 / 0.3606 is about 66.6, and at the floor 24 / 0.05 is
        // 480, hence the wider tolerance.
        EXPECT_NEAR(sprite.size, c.size, 1e-2f) << c.what;
        EXPECT_NEAR(sprite.angle, c.angle, 1e-5f) << c.what;
        EXPECT_NEAR(sprite.colour.a, c.alpha, 1e-5f) << c.what;
        // Compared exactly, since the fade may touch the alpha alone, even where that reaches 0.
        EXPECT_EQ(sprite.colour.r, 1.0f) << c.what;
        EXPECT_EQ(sprite.colour.g, 0.5f) << c.what;
        EXPECT_EQ(sprite.colour.b, 0.25f) << c.what;
    }
}

// The count is passed as text so that a case can write a number outside the range. It is the last
// key before the outer brace, which lets a test put an entry's keys right behind it.
std::string Block(const std::string& count) {
    return "[Lensflares] \"sun\"\n{\n[GameElement] \"sun\"\n{\n\"is parented\" 0\n}\n"
           "\"Light Position\" 3000 600 0\n\"count\" " +
           count + "\n}\n";
}

// The editor's dialog, counting the "changed" hints it is given.
class CountingEditor : public elementtest::EditingSerializer {
public:
    void Hint(const char* descriptor, const char* extra) override {
        // The comparison adds 1 or 0, and the hint still goes on to the base class whatever it is.
        changed += std::string(descriptor) == "changed";
        EditingSerializer::Hint(descriptor, extra);
    }
    int changed = 0;
};

TEST(LensflareSettings, RaisingTheCountAddsADefaultEntryAndTheCountIsClamped) {
    Lensflares sun;
    ASSERT_TRUE(testsupport::ReadSettings(Block("2"), sun, "sun"));
    ASSERT_EQ(sun.entries.size(), 2u);
    EXPECT_EQ(sun.GetPosition()->x, 3000.0f);
    // Differs from the default size of 10, so an entry that was rebuilt instead of kept would be
    // noticed.
    sun.entries[0].size = 120.0f;
    CountingEditor editor;
    // Plays the user typing 3 over the 2 that was read.
    editor.ints["count"] = 3;
    sun.Serialize(editor, "sun");
    ASSERT_EQ(sun.entries.size(), 3u);
    EXPECT_EQ(editor.changed, 1) << "the dialog is rebuilt for the new entry";
    EXPECT_EQ(sun.entries[0].size, 120.0f) << "the entries before it stay";
    const Lensflares::Entry& added = sun.entries[2];
    EXPECT_EQ(added.size, 10.0f);
    EXPECT_EQ(added.distance, 0.0f);
    EXPECT_TRUE(added.colour.r == 1 && added.colour.g == 1 && added.colour.b == 1 && added.colour.a == 1);
    // Source alpha with one adds the flare's light to the picture, weighted by its alpha.
    EXPECT_EQ(added.blendSource, kit::gfx::kBlendSrcAlpha);
    EXPECT_EQ(added.blendDestination, kit::gfx::kBlendOne);
    EXPECT_EQ(added.texture, nullptr);
    // This editor holds no value for the count, so it stays at 3 and no rebuild is asked for.
    CountingEditor unchanged;
    sun.Serialize(unchanged, "sun");
    EXPECT_EQ(unchanged.changed, 0);

    struct Case {
        const char* count;
        size_t entries;
    } const cases[] = {{"-3", 0}, {"99", size_t(Lensflares::kMaxEntries)}};
    for (const Case& c : cases) {
        Lensflares read;
        ASSERT_TRUE(testsupport::ReadSettings(Block(c.count), read, "sun"));
        EXPECT_EQ(read.entries.size(), c.entries) << c.count;
        // The log quotes the number as it was written, not the one it was clamped to.
        EXPECT_NE(testsupport::ReadLog().find(std::string("\"count\" ") + c.count + " is outside 0..64"),
                  std::string::npos)
            << c.count;
    }
}

TEST(LensflareSettings, ATextureThatIsNotFoundIsLoggedAndItsFlareHasNone) {
    Lensflares sun;
    // The size comes after the texture, so reading 30 shows that the missing file did not stop the
    // rest of the entry.
    const std::string entry = "\"Texture\" \"<PP>\\Misc\\flares\\no_such_flare.tga\"\n\"Size\" 30\n";
    std::string block = Block("1");
    // The last brace closes the outer block, so the entry lands after the count and not inside the
    // nested GameElement block.
    block.insert(block.rfind('}'), entry);
    ASSERT_TRUE(testsupport::ReadSettings(block, sun, "sun"));
    ASSERT_EQ(sun.entries.size(), 1u);
    EXPECT_EQ(sun.entries[0].size, 30.0f);
    EXPECT_EQ(sun.entries[0].texture, nullptr);
    EXPECT_NE(testsupport::ReadLog().find("no_such_flare.tga"), std::string::npos);
}

} // namespace
