// The riders' content: "characters.dat" holds the three model levels, the six
// dictionaries and a 42-node clip for every slot; "anims.txt" reads back as the
// table; the T-pose clip skins to the bind pose; the builder gives the same bytes
// every time.
#include "tools/content/RiderContent.h"
#include "core/AsciiSerializer.h"
#include "core/FileSystem.h"
#include "core/Object.h"
#include "kit/gfx/animation.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/hierarchy.h"
#include "tests/support/TestSupport.h"
#include "tools/content/RiderSkeleton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

namespace gfx = kit::gfx;

// The archive added by its in-game name for the test.
class RiderContent : public ::testing::Test {
protected:
    // Each test gets a freshly built archive: it is built in memory, written to the test folder,
    // then added under its in-game name. The file has to be written before it is added. Mapping
    // "<PP>" to data\pc lets the tests use the same paths as the slot table. If the build fails,
    // the fatal assertion ends the set-up and GoogleTest skips the test body.
    void SetUp() override {
        std::vector<uint8_t> archive;
        ASSERT_TRUE(content::BuildCharacterArchive(archive));
        testsupport::WriteFile(testsupport::TestFolder() + "/data/characters.dat",
                               std::string(archive.begin(), archive.end()));
        FileSystem::Instance()->AddDataFile("data\\characters.dat", false);
        FileSystem::Instance()->SetPath("<PP>", "data\\pc");
    }
    // Undoes both registrations, because the FileSystem instance outlives the fixture and the next
    // test's SetUp registers the same names again.
    void TearDown() override {
        FileSystem::Instance()->RemoveDataFile("data\\characters.dat");
        FileSystem::Instance()->RemovePath("<PP>");
    }
};

// Reads the slot table as the game's settings reader does: the repeated keys in order.
class SlotReader : public Object {
public:
    const char* GetClassName() const override { return "CharacterAnims"; }
    // Every slot uses the same keys for its flags and time scale, so a value belongs to a slot
    // only by its position. The calls must therefore follow the order in which the text lists
    // them: file, mirror, delta, time scale.
    void Serialize(Serializer& serializer, const char* name) override {
        serializer.BeginSection("Male Animations", name);
        for (const content::RiderAnimRow& row : content::RiderAnimTable()) {
            content::RiderAnimRow read;
            // The slot name comes from the table and serves as the key to read, so only the other
            // four fields carry values from the text.
            read.slot = row.slot;
            serializer.SerializeString(row.slot, read.file);
            serializer.SerializeBool("Mirror", read.mirror);
            serializer.SerializeBool("Delta Anim", read.delta);
            serializer.SerializeFloat("Time Scale", read.timeScale);
            rows.push_back(read);
        }
        serializer.EndSection();
    }
    std::vector<content::RiderAnimRow> rows;
};

} // namespace

TEST_F(RiderContent, TheModelLevelsHaveFourteenSkinnedPartsOnTheSkeleton) {
    size_t vertices[content::kRiderLevels] = {};
    // The level picks the letter at the end of the file name: level 0 reads charA.dff and level 2
    // reads charC.dff.
    for (int level = 0; level < content::kRiderLevels; ++level) {
        std::vector<uint8_t> bytes = testsupport::ReadGameFile(std::string("<PP>\\Characters\\Male_1\\char") +
                                                               char('A' + level) + ".dff");
        gfx::Clump* clump = gfx::ClumpRead(bytes.data(), bytes.size(), false);
        ASSERT_NE(clump, nullptr) << level;
        ASSERT_EQ(clump->atomics.size(), size_t(content::kRiderParts));
        gfx::Hierarchy* hierarchy = gfx::FrameGetHierarchy(clump->frame);
        ASSERT_NE(hierarchy, nullptr);
        ASSERT_EQ(gfx::HierarchyGetNumNodes(hierarchy), rider::kBoneCount);
        EXPECT_EQ(hierarchy->parentFrame, clump->frame->children[0]) << "the root's first child holds it";
        // Nodes are matched to bones by index, so the hierarchy must keep the order of
        // rider::kBones and not merely hold the same names.
        for (int node = 0; node < rider::kBoneCount; ++node) {
            ASSERT_NE(hierarchy->nodes[size_t(node)].frame, nullptr);
            EXPECT_EQ(gfx::FrameGetName(hierarchy->nodes[size_t(node)].frame),
                      rider::kBones[size_t(node)].name);
        }
        for (gfx::Atomic* atomic : clump->atomics) {
            EXPECT_EQ(atomic->frame, clump->frame) << "skinned atomics hang on the root";
            ASSERT_NE(gfx::GeometryGetSkin(atomic->geometry), nullptr);
            // No dictionary has been read at this point, so this asks only that the material
            // refers to a texture, not what image it has.
            ASSERT_NE(atomic->geometry->materials[0]->texture, nullptr);
            vertices[level] += atomic->geometry->positions.size();
        }
        gfx::ClumpDestroy(clump);
    }
    // Vertices are summed over all the parts of a level, and each level must be strictly lighter
    // than the one before it.
    EXPECT_GT(vertices[0], vertices[1]);
    EXPECT_GT(vertices[1], vertices[2]);
    // Types count from 1 in the file names, while levels count from 0.
    for (int type = 1; type <= content::kRiderTypes; ++type)
        EXPECT_FALSE(
            testsupport::ReadGameFile("<PP>\\Characters\\Male_" + std::to_string(type) + ".dict").empty())
            << type;
}

TEST_F(RiderContent, EverySlotHasAClipOfFortyTwoNodesThatEndTogether) {
    const std::vector<content::RiderAnimRow>& table = content::RiderAnimTable();
    ASSERT_EQ(table.size(), size_t(content::kAnimationSlots));
    for (size_t slot = 0; slot < table.size(); ++slot) {
        std::vector<uint8_t> bytes = testsupport::ReadGameFile(table[slot].file);
        gfx::Animation* clip = gfx::AnimationRead(bytes.data(), bytes.size());
        ASSERT_NE(clip, nullptr) << table[slot].slot;
        EXPECT_EQ(gfx::AnimationGetNumNodes(clip), rider::kBoneCount);
        std::vector<int> nodes = gfx::AnimationKeyNodes(clip);
        // Starts at 0 so that a node without any key fails the comparison below whenever the clip
        // has a length.
        std::vector<float> last(rider::kBoneCount, 0);
        // A later key overwrites an earlier one, so each entry ends up with the time of the node's
        // last stored key.
        for (size_t k = 0; k < nodes.size(); ++k)
            last[size_t(nodes[k])] = clip->keys[k].time;
        // The comparison is exact: every node's final key must carry the very same float as the
        // clip's duration.
        for (float end : last)
            EXPECT_EQ(end, clip->duration) << table[slot].slot;
        gfx::AnimationDestroy(clip);
    }
    // Durations of the families.
    const struct {
        int slot;
        float seconds;
    } durations[] = {{0, 2}, {3, 0.5f}, {6, 0.5f}, {25, 0.6f}, {48, 0.8f}, {54, 1}, {32, 2}, {81, 2}};
    for (const auto& d : durations) {
        // These clips are built directly instead of being read from the archive; the stem taken
        // from the slot's file is the name the builder knows the clip by.
        gfx::Animation* clip = content::MakeRiderClip(content::RiderClipStem(table[size_t(d.slot)].file));
        EXPECT_FLOAT_EQ(gfx::AnimationGetDuration(clip), d.seconds) << d.slot;
        gfx::AnimationDestroy(clip);
    }
    // Right-hand weaponless slots mirror the left clip; the weapon families have their own.
    EXPECT_TRUE(table[7].mirror);
    // Slots 6 and 7 share one file and the mirror flag tells them apart, whereas slot 51 has a
    // file different from slot 48's and no flag.
    EXPECT_EQ(table[7].file, table[6].file);
    EXPECT_TRUE(table[33].mirror);
    EXPECT_FALSE(table[51].mirror);
    EXPECT_NE(table[51].file, table[48].file);
    for (int slot : {8, 9, 12, 45, 46})
        EXPECT_TRUE(table[size_t(slot)].delta) << slot;
}

TEST_F(RiderContent, AnimsTextReadsBackAsTheTable) {
    std::string text = content::RiderAnimsText();
    // The settings loader hands the reader the block after its two heading lines.
    for (int line = 0; line < 2; ++line)
        text.erase(0, text.find('\n') + 1);
    auto file = std::make_unique<MemFile>();
    char* block = new char[text.size() + 1];
    std::memcpy(block, text.data(), text.size());
    file->SetBuffer(block, int(text.size()), true);
    // The serializer works on a raw pointer, so the file is declared first and is destroyed after
    // it.
    AsciiSerializer reader(file.get(), false, "anims.txt");
    SlotReader slots;
    reader.SerializeObject("Game Animations", &slots);
    const std::vector<content::RiderAnimRow>& table = content::RiderAnimTable();
    // Serialize adds one row per table entry whatever the text holds, so this shows that it ran
    // exactly once; the values are checked below.
    ASSERT_EQ(slots.rows.size(), table.size());
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(slots.rows[i].file, table[i].file) << table[i].slot;
        EXPECT_EQ(slots.rows[i].mirror, table[i].mirror) << table[i].slot;
        EXPECT_EQ(slots.rows[i].delta, table[i].delta) << table[i].slot;
        // Exact equality means the text must print the time scale with enough digits to give back
        // the same float.
        EXPECT_EQ(slots.rows[i].timeScale, table[i].timeScale) << table[i].slot;
    }
}

TEST_F(RiderContent, TheTPoseSkinsToTheBindPoseAndRidingStartsTheRamps) {
    gfx::Clump* clump = content::MakeRiderClump(0);
    gfx::Hierarchy* hierarchy = gfx::FrameGetHierarchy(clump->frame);
    gfx::Animation* tpose = content::MakeRiderClip("tpose");
    ASSERT_TRUE(gfx::InterpolatorSetCurrentAnim(hierarchy->interpolator, tpose));
    // The order matters: the clip and its time set the pose, the matrices are updated from it, and
    // only then can the palettes be taken.
    gfx::InterpolatorSetCurrentTime(hierarchy->interpolator, 0.5f);
    gfx::HierarchyUpdateMatrices(hierarchy);
    for (gfx::Atomic* atomic : clump->atomics) {
        gfx::SkinAtomicSetHierarchy(atomic, hierarchy);
        std::vector<gfx::Matrix> palette;
        gfx::SkinPalette(gfx::GeometryGetSkin(atomic->geometry), hierarchy, palette);
        std::vector<gfx::V3> positions, normals;
        // With every bone at its bind pose the palette should move nothing, so the skinned
        // positions must match the stored ones within rounding. The normals are computed but not
        // compared.
        gfx::SkinVertices(atomic->geometry, palette, positions, normals);
        for (size_t v = 0; v < positions.size(); ++v) {
            EXPECT_NEAR(positions[v].x, atomic->geometry->positions[v].x, 1e-5f);
            EXPECT_NEAR(positions[v].y, atomic->geometry->positions[v].y, 1e-5f);
            EXPECT_NEAR(positions[v].z, atomic->geometry->positions[v].z, 1e-5f);
        }
    }
    // The ramps start where riding starts and loops end where they start.
    gfx::Animation* riding = content::MakeRiderClip("ride_normal");
    // "ride_normal" is compared with a second build of itself, and "walk_bike_backwards" only has
    // to exist, as it does not start from the riding pose check.
    for (const char* stem : {"brake", "lean_left", "stoppie", "ride_normal", "walk_bike_backwards"}) {
        gfx::Animation* clip = content::MakeRiderClip(stem);
        ASSERT_NE(clip, nullptr) << stem;
        std::vector<int> nodes = gfx::AnimationKeyNodes(clip);
        for (int node = 0; node < rider::kBoneCount; ++node) {
            if (std::string(stem) != "walk_bike_backwards") {
                // The first 42 keys are taken as one opening key per node in node order, so
                // keys[node] is that node's start. One rotation and one translation component
                // stand for the pose, compared exactly.
                EXPECT_EQ(clip->keys[size_t(node)].q.x, riding->keys[size_t(node)].q.x) << stem;
                EXPECT_EQ(clip->keys[size_t(node)].t.y, riding->keys[size_t(node)].t.y) << stem;
            }
        }
        gfx::AnimationDestroy(clip);
    }
    const std::vector<int> nodes = gfx::AnimationKeyNodes(riding);
    // Starts after the opening keys. If nodes[k] is 5 and the key lies at the clip's end, it must
    // match keys[5], node 5's opening key, or the loop would jump when it wraps.
    for (size_t k = size_t(rider::kBoneCount); k < nodes.size(); ++k) {
        if (riding->keys[k].time == riding->duration) {
            EXPECT_EQ(riding->keys[k].q.x, riding->keys[size_t(nodes[k])].q.x);
        }
    }
    gfx::AnimationDestroy(riding);
    gfx::AnimationDestroy(tpose);
    gfx::ClumpDestroy(clump);
}

// Needs no mounted archive, so it is a plain TEST, and under another suite name because GoogleTest
// does not allow TEST and TEST_F to share one. Comparing whole vectors covers the length as well
// as each byte.
TEST(RiderContentBuild, TwoRunsGiveTheSameBytes) {
    std::vector<uint8_t> first, second;
    ASSERT_TRUE(content::BuildCharacterArchive(first));
    ASSERT_TRUE(content::BuildCharacterArchive(second));
    EXPECT_EQ(first, second);
    EXPECT_EQ(content::RiderAnimsText(), content::RiderAnimsText());
}
