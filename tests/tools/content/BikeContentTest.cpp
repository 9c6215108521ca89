// The bikes' archive: models with their frames and body material, the variants'
// dictionaries, the chassis hulls; the same bytes on every build.
#include "kit/gfx/clump.h"
#include "kit/gfx/texture.h"
#include "tools/content/BikeModels.h"
#include "tools/content/Content.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace kit::gfx;

// Builds twice in one process and compares byte for byte; the size check keeps two equal but
// nearly empty archives from passing.
TEST(BikeContent, TheArchiveIsTheSameEveryTime) {
    std::vector<uint8_t> first, second;
    ASSERT_TRUE(content::BuildBikeArchive(first));
    ASSERT_TRUE(content::BuildBikeArchive(second));
    EXPECT_EQ(first, second);
    EXPECT_GT(first.size(), 1000u);
}

TEST(BikeContent, ModelsHaveTheirFramesWheelsAndBodyMaterial) {
    // Both tables are indexed by model. The frame count holds for all four levels of a model, so a
    // level may not drop or add frames.
    const int frames[6] = {16, 8, 7, 6, 7, 6};
    const char frontWheel[6] = {'P', 'H', 'G', 'F', 'G', 'F'};
    for (int model = 0; model < 6; ++model) {
        for (int level = 0; level < 4; ++level) {
            Clump* built = content::MakeBikeClump(model, level);
            std::vector<uint8_t> bytes;
            // Checks the clump after a write and a read, so the test covers what survives in the
            // stored bytes and not just what was built in memory.
            ASSERT_TRUE(ClumpWrite(built, bytes));
            ClumpDestroy(built);
            Clump* clump = ClumpRead(bytes.data(), bytes.size(), false);
            ASSERT_NE(clump, nullptr);
            std::vector<Frame*> list = FrameListHierarchy(clump->frame);
            ASSERT_EQ(static_cast<int>(list.size()), frames[model]) << model;
            // A is the root, B, C ... its children in order.
            for (size_t i = 0; i < list.size(); ++i) {
                EXPECT_EQ(FrameGetName(list[i]), std::string(1, char('A' + i)));
                if (i > 0) {
                    EXPECT_EQ(list[i]->parent, clump->frame);
                }
            }
            // Turns the letter into an index: 'P' - 'A' is 15, the last of model 0's 16 frames. In
            // all six models the front wheel is the last frame, so a frame added after it breaks
            // this table.
            Frame* wheel = list[static_cast<size_t>(frontWheel[model] - 'A')];
            EXPECT_FLOAT_EQ(wheel->modelling.pos.z, 0.7f);
            // The body's material reflects the environment map.
            ASSERT_FALSE(clump->atomics.empty());
            EXPECT_EQ(clump->atomics[0]->frame, clump->frame);
            EXPECT_EQ(clump->atomics[0]->geometry->materials[0]->effectType, kEffectEnvMap);
            EXPECT_TRUE(clump->extensions.empty());
            ClumpDestroy(clump);
        }
    }
}

TEST(BikeContent, FrontWheelReachesTheGroundAtRadiusPointFour) {
    Clump* clump = content::MakeBikeClump(1, 0);
    std::vector<Frame*> list = FrameListHierarchy(clump->frame);
    const Atomic* wheel = nullptr;
    // Model 1 has its front wheel on frame H, index 7 of 8.
    for (const Atomic* atomic : clump->atomics)
        if (atomic->frame == list['H' - 'A'])
            wheel = atomic;
    ASSERT_NE(wheel, nullptr);
    float lowest = 0.0f;
    // Positions are taken as stored in the geometry, without the frame's own offset, so -0.4 is
    // measured from the wheel's own origin.
    for (const V3& p : wheel->geometry->positions)
        lowest = std::min(lowest, p.y);
    EXPECT_NEAR(lowest, -0.4f, 1e-4f);
    ClumpDestroy(clump);
}

} // namespace

// Each bike's own settings file puts its lights on its model's lamps: within 5 cm,
// with "front size right" 0 on the one-lamp models.
TEST(BikeContent, EachBikesLightsSitOnItsModelsLamps) {
    const struct {
        const char* file;
        int model;
    } bikes[] = {{"Veloka", 0}, {"Kestov", 1}, {"Soltara", 2}, {"Tarsk 950", 3}, {"Orvan", 4}, {"Vortan", 5}};
    // Returns the numbers that follow a quoted key on its line, or none when the key is absent.
    // The quotes are part of the search, so a longer key that merely contains this one does not
    // match.
    const auto value = [](const std::string& text, const std::string& key) {
        std::vector<float> numbers;
        const size_t at = text.find("\"" + key + "\"");
        if (at == std::string::npos)
            return numbers;
        // Skips the key and its two quotes: "rear offset" has 11 letters, so reading starts 13
        // characters after the opening quote. On a last line without a newline the count becomes
        // huge, and substr stops at the end of the text.
        std::istringstream line(text.substr(at + key.size() + 2, text.find('\n', at) - at - key.size() - 2));
        float x = 0.0f;
        while (line >> x)
            numbers.push_back(x);
        return numbers;
    };
    const auto near = [](const std::vector<float>& a, const V3& b) {
        // The size is checked first, so a missing or incomplete offset counts as not near and is
        // never indexed.
        return a.size() == 3 && std::hypot(a[0] - b.x, a[1] - b.y, a[2] - b.z) <= 0.05f;
    };
    for (const auto& bike : bikes) {
        const content::BikeLamps lamps = content::BikeLampsOf(bike.model);
        for (int version = 1; version <= 3; ++version) {
            const std::string name = std::string(bike.file) + " v" + std::to_string(version);
            std::ifstream in(std::string(VOSTEK_SOURCE_DIR) + "/data/common/settings/global/" + name +
                             ".txt");
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // A file that cannot be opened also reads as empty, so this catches a missing file as
            // well.
            ASSERT_FALSE(text.empty()) << name;
            EXPECT_TRUE(near(value(text, "front offset left"), lamps.head[0])) << name;
            EXPECT_TRUE(near(value(text, "rear offset"), lamps.tail)) << name;
            // The brake light and the rear light are both held to the one tail lamp.
            EXPECT_TRUE(near(value(text, "brake offset"), lamps.tail)) << name;
            if (lamps.heads == 2) {
                EXPECT_TRUE(near(value(text, "front offset right"), lamps.head[1])) << name;
            } else {
                // Exactly one number, 0, is expected; a missing key yields an empty list and
                // fails.
                EXPECT_EQ(value(text, "front size right"), std::vector<float>{0.0f}) << name;
            }
        }
    }
}
