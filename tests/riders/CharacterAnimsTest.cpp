// The riders' animation table: loading with its fallbacks, mirroring, key-frame packing,
// the settings text and the shipped table on the generated clips.
#include "riders/CharacterAnims.h"

#include "core/AsciiSerializer.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/hierarchy.h"
#include "riders/CharacterPuppet.h"
#include "riders/detail/AnimUtil.h"
#include "tests/support/TestSupport.h"
#include "tools/content/RiderContent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

namespace gfx = kit::gfx;

// Two nodes, three keys each, nothing symmetric: node n turns about x, y and z.
gfx::Animation* SmallClip(float scale = 1.0f) {
    // Keys lie at 0, 0.5 and 1 s. The scale changes only the y part of the rotation and the x part
    // of the translation. Node 1's last key at scale 1 is (0.3, 0.2, 0.3, 1) before normalising,
    // moved by (0.5, 1, -0.5).
    std::vector<std::vector<gfx::KeyFrame>> keys(2);
    for (int node = 0; node < 2; ++node)
        for (int k = 0; k < 3; ++k) {
            gfx::KeyFrame key;
            key.time = 0.5f * float(k);
            key.q = gfx::QuatNormalize({0.1f * float(k + node), 0.2f * scale, 0.3f, 1.0f});
            key.t = {0.25f * float(k) * scale, float(node), -0.5f};
            keys[size_t(node)].push_back(key);
        }
    return gfx::AnimationCreateFromNodeKeys(0, keys);
}

// Files named "ok*" read as a small clip, all others fail.
gfx::Animation* FakeReader(const std::string& file) {
    // An empty name fails as well, since it does not begin with "ok". The doubled scale makes
    // "ok2" a clip with different keys from the rest.
    return file.rfind("ok", 0) == 0 ? SmallClip(file == "ok2" ? 2.0f : 1.0f) : nullptr;
}

// Works on the one shared animation table: the slots are saved and blanked before each test and
// put back afterwards, so a test names only the slots it cares about.
class CharacterAnimsLoad : public ::testing::Test {
protected:
    void SetUp() override {
        saved = anims->GetSlots();
        for (int slot = 0; slot < CharacterAnims::kSlots; ++slot)
            *anims->GetSlot(slot) = AnimSlot();
        // From here on Load gets its clips from FakeReader and needs no files on disk.
        AnimUtil::SetClipReader(&FakeReader);
    }
    void TearDown() override {
        // The clips are released before the saved slots return, because Unload leaves the indices
        // in place and the copy then overwrites them.
        anims->Unload();
        AnimUtil::SetClipReader(nullptr);
        for (int slot = 0; slot < CharacterAnims::kSlots; ++slot)
            *anims->GetSlot(slot) = saved[size_t(slot)];
    }
    void SetFile(int slot, const char* file) { anims->GetSlot(slot)->file = file; }
    // The index counts loaded clips, not slots: with clips in slots 0 and 3 only, slot 3 has index
    // 1.
    int Index(int slot) { return anims->GetSlot(slot)->animationIndex; }
    CharacterAnims* anims = CharacterAnims::Instance();
    std::vector<AnimSlot> saved;
};

// The link to the previous key must match exactly, the numbers within the tolerance; a tolerance
// of 0 asks for equal values. A different key count ends only this helper, and the calling test
// goes on.
void ExpectSameKeys(const gfx::Animation* a, const gfx::Animation* b, float tolerance) {
    ASSERT_EQ(a->keys.size(), b->keys.size());
    for (size_t k = 0; k < a->keys.size(); ++k) {
        EXPECT_EQ(a->keys[k].previous, b->keys[k].previous) << k;
        EXPECT_NEAR(a->keys[k].time, b->keys[k].time, tolerance) << k;
        EXPECT_NEAR(a->keys[k].q.x, b->keys[k].q.x, tolerance) << k;
        EXPECT_NEAR(a->keys[k].q.y, b->keys[k].q.y, tolerance) << k;
        EXPECT_NEAR(a->keys[k].q.z, b->keys[k].q.z, tolerance) << k;
        EXPECT_NEAR(a->keys[k].q.w, b->keys[k].q.w, tolerance) << k;
        EXPECT_NEAR(a->keys[k].t.x, b->keys[k].t.x, tolerance) << k;
        EXPECT_NEAR(a->keys[k].t.y, b->keys[k].t.y, tolerance) << k;
        EXPECT_NEAR(a->keys[k].t.z, b->keys[k].t.z, tolerance) << k;
    }
}

// Slots without a clip of their own share slot 0's index, so five slots are checked here while
// only two clips are loaded.
TEST_F(CharacterAnimsLoad, EmptyMissingAndUnreadableSlotsPlaySlotZeros) {
    SetFile(0, "ok");
    SetFile(2, "missing");
    SetFile(3, "ok2");
    anims->Load();
    EXPECT_EQ(anims->GetLoadedCount(), 2);
    EXPECT_EQ(Index(0), 0);
    EXPECT_EQ(Index(1), 0); // empty
    EXPECT_EQ(Index(2), 0); // unreadable
    EXPECT_EQ(Index(3), 1);
    EXPECT_EQ(Index(86), 0);
    // Unload keeps the indices; a second call does nothing.
    anims->Unload();
    anims->Unload();
    EXPECT_EQ(anims->GetLoadedCount(), 0);
    EXPECT_EQ(Index(3), 1);
    // Slot 0 failing: -1 runs through, and no index is left from the last load.
    SetFile(0, "missing");
    // Slot 3 had index 1 from the first load and is now empty, so a stale index would show up as 1
    // in place of -1.
    SetFile(3, "");
    anims->Load();
    EXPECT_EQ(anims->GetLoadedCount(), 0);
    for (int slot : {0, 1, 2, 3, 86})
        EXPECT_EQ(Index(slot), -1) << slot;
}

TEST_F(CharacterAnimsLoad, MirrorAndDeltaTogetherMirrorFirst) {
    SetFile(0, "ok");
    SetFile(5, "ok");
    anims->GetSlot(5)->mirror = 1;
    anims->GetSlot(5)->deltaAnim = 1;
    anims->Load();
    gfx::Animation* clip = SmallClip();
    // The expected clip is built by the same two steps in the required order. MirrorAnimation
    // returns a new clip and leaves its source as it was, while MakeDelta changes the clip it is
    // given, so there are two clips to destroy.
    gfx::Animation* expected = AnimUtil::MirrorAnimation(clip);
    ASSERT_TRUE(AnimUtil::MakeDelta(expected));
    ExpectSameKeys(AnimUtil::LoadedClip(*anims, Index(5)), expected, 0.0f);
    gfx::AnimationDestroy(expected);
    gfx::AnimationDestroy(clip);
}

// The sampled pairs show two mirrored blocks: 3 to 6 swap with 7 to 10, four apart, and 14 to 26
// with 29 to 41, fifteen apart. Nodes such as 0, 11 and 27 lie on the middle line and map to
// themselves. Pairs are listed in both directions, since the mapping must undo itself.
TEST(AnimUtil, MirroringSwapsTheSidesAndReflectsTheKeys) {
    const struct {
        int node, mirrored;
    } nodes[] = {{0, 0},   {2, 2},   {3, 7},   {6, 10},  {7, 3},   {10, 6},  {11, 11},
                 {13, 13}, {14, 29}, {26, 41}, {27, 27}, {28, 28}, {29, 14}, {41, 26}};
    for (const auto& n : nodes)
        EXPECT_EQ(AnimUtil::MirrorNode(n.node), n.mirrored) << n.node;

    gfx::Animation* clip = content::MakeRiderClip("punch_left");
    ASSERT_NE(clip, nullptr);
    gfx::Animation* mirrored = AnimUtil::MirrorAnimation(clip);
    ASSERT_NE(mirrored, nullptr);
    // Node 3's first key is node 7's mirrored: (x, -y, -z, w), x of the translation negated.
    const gfx::KeyFrame& from = clip->keys[3];
    // A clip's keys open with one key per node in node order, so entry 7 is node 7's first key.
    const gfx::KeyFrame& to = mirrored->keys[7];
    EXPECT_EQ(to.q.x, from.q.x);
    EXPECT_EQ(to.q.y, -from.q.y);
    EXPECT_EQ(to.q.z, -from.q.z);
    EXPECT_EQ(to.q.w, from.q.w);
    EXPECT_EQ(to.t.x, -from.t.x);
    EXPECT_EQ(to.t.y, from.t.y);
    EXPECT_EQ(mirrored->numNodes, clip->numNodes);
    EXPECT_EQ(mirrored->duration, clip->duration);
    // Mirroring is its own inverse, so a second pass has to give back the first clip. Each pass
    // makes a new clip, hence three to destroy.
    gfx::Animation* twice = AnimUtil::MirrorAnimation(mirrored);
    ExpectSameKeys(twice, clip, 1e-6f);
    for (gfx::Animation* a : {clip, mirrored, twice})
        gfx::AnimationDestroy(a);
}

TEST(AnimUtil, PackingUndoesUnpackingAndBreaksTiesByNodeThenRecord) {
    for (const char* stem : {"ride_normal", "swing_club_left", "jack_left"}) {
        gfx::Animation* clip = content::MakeRiderClip(stem);
        ASSERT_NE(clip, nullptr) << stem;
        gfx::Animation* packed =
            AnimUtil::PackKeyFrames(clip->numNodes, clip->flags, AnimUtil::UnpackKeyFrames(clip));
        ASSERT_NE(packed, nullptr) << stem;
        // Compared byte by byte, not by value, so unpacking and packing may not alter even the
        // last bit of a float.
        EXPECT_EQ(std::memcmp(&packed->duration, &clip->duration, sizeof(float)), 0) << stem;
        ASSERT_EQ(packed->keys.size(), clip->keys.size()) << stem;
        EXPECT_EQ(
            std::memcmp(packed->keys.data(), clip->keys.data(), clip->keys.size() * sizeof(gfx::KeyFrame)), 0)
            << stem;
        gfx::AnimationDestroy(packed);
        gfx::AnimationDestroy(clip);
    }
    // Records given out of order: node 1's two keys at time 1 keep their record order
    // (marked by y); node 0 ends early and is passed over once it has no records left.
    using R = AnimUtil::KeyFrameRecord;
    // The y value serves as a tag that tells the records apart once packing has reordered them;
    // times alone could not, as three records share time 1.
    std::vector<R> records = {
        {1, 1.0f, {}, {0, 1, 0}}, {0, 0.0f, {}, {0, 0, 0}}, {1, 0.0f, {}, {0, 0, 0}},
        {1, 1.0f, {}, {0, 2, 0}}, {1, 2.0f, {}, {0, 3, 0}}, {0, 1.0f, {}, {0, 4, 0}},
    };
    gfx::Animation* packed = AnimUtil::PackKeyFrames(2, 0, records);
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(packed->duration, 2.0f);
    // Here previous is the position of the same node's earlier key in the packed list, or -1 for
    // its first. At time 1 node 0 (y = 4) comes before node 1, whose keys follow as y = 1 and y =
    // 2; the second of them points to entry 3, the first.
    const struct {
        int previous;
        float time, y;
    } expected[] = {{-1, 0, 0}, {-1, 0, 0}, {0, 1, 4}, {1, 1, 1}, {3, 1, 2}, {4, 2, 3}};
    ASSERT_EQ(packed->keys.size(), std::size(expected));
    for (size_t k = 0; k < std::size(expected); ++k) {
        EXPECT_EQ(packed->keys[k].previous, expected[k].previous) << k;
        EXPECT_EQ(packed->keys[k].time, expected[k].time) << k;
        EXPECT_EQ(packed->keys[k].t.y, expected[k].y) << k;
    }
    // Unpacking returns the records in packed order, not in the order they were first given.
    const std::vector<R> back = AnimUtil::UnpackKeyFrames(packed);
    const int nodes[] = {0, 1, 0, 1, 1, 1};
    for (size_t k = 0; k < back.size(); ++k)
        EXPECT_EQ(back[k].node, nodes[k]) << k;
    gfx::AnimationDestroy(packed);
    EXPECT_EQ(AnimUtil::PackKeyFrames(2, 0, {{2, 0.0f, {}, {}}}), nullptr); // no node 2
}

// The file is given the length of the text alone; the extra byte in the block is not part of it.
std::unique_ptr<MemFile> TextFile(const std::string& text) {
    auto file = std::make_unique<MemFile>();
    char* block = new char[text.size() + 1];
    std::memcpy(block, text.data(), text.size());
    file->SetBuffer(block, int(text.size()), true);
    return file;
}

// The slots are written under repeated keys, so only their order ties a value to its slot. Mirror
// changes every second slot and delta every third, which gives all four combinations and makes a
// shift by one slot visible.
TEST_F(CharacterAnimsLoad, TheRepeatedKeysRoundTripInOrder) {
    for (int slot = 0; slot < CharacterAnims::kSlots; ++slot) {
        AnimSlot* entry = anims->GetSlot(slot);
        entry->file = "<PP>\\Characters\\Anims\\clip" + std::to_string(slot) + ".anm";
        entry->mirror = slot % 2;
        entry->deltaAnim = slot % 3 == 0;
        // Sevenths mostly have no exact binary form, so the exact comparison at the end requires
        // the text to carry enough digits to restore the same float.
        entry->timeScale = 1.0f + float(slot) / 7.0f;
    }
    // A copy taken before the slots are blanked, to compare with what is read back.
    const std::vector<AnimSlot> written = anims->GetSlots();
    constexpr int kRoom = 1 << 20;
    MemFile file;
    file.SetBuffer(new char[kRoom], kRoom, true);
    {
        AsciiSerializer writer(&file, true);
        writer.SerializeObject("Game Animations", anims);
    }
    std::string text(static_cast<const char*>(static_cast<void*>(file.GetData())), size_t(file.Tell()));
    EXPECT_NE(text.find("[Male Animations] \"Game Animations\""), std::string::npos);
    for (int slot = 0; slot < CharacterAnims::kSlots; ++slot)
        *anims->GetSlot(slot) = AnimSlot();
    text.erase(0, text.find('[')); // the reader takes the block from its section line
    auto input = TextFile(text);
    AsciiSerializer reader(input.get(), false, "anims.txt");
    reader.SerializeObject("Game Animations", anims);
    for (int slot = 0; slot < CharacterAnims::kSlots; ++slot) {
        const AnimSlot& entry = *anims->GetSlot(slot);
        EXPECT_EQ(entry.file, written[size_t(slot)].file) << slot;
        EXPECT_EQ(entry.mirror, written[size_t(slot)].mirror) << slot;
        EXPECT_EQ(entry.deltaAnim, written[size_t(slot)].deltaAnim) << slot;
        EXPECT_EQ(entry.timeScale, written[size_t(slot)].timeScale) << slot;
    }
}

TEST_F(CharacterAnimsLoad, TheShippedTableLoadsEveryClipWithNoFallback) {
    // A null reader brings back the built-in one, so this test goes through the file system and
    // the generated archive instead of FakeReader.
    AnimUtil::SetClipReader(nullptr);
    std::vector<uint8_t> archive;
    ASSERT_TRUE(content::BuildCharacterArchive(archive));
    testsupport::WriteFile(testsupport::TestFolder() + "/data/characters.dat",
                           std::string(archive.begin(), archive.end()));
    // The archive and the "<PP>" path must both be in place before Load, since the table's file
    // names are resolved through them.
    FileSystem::Instance()->AddDataFile("data\\characters.dat", false);
    FileSystem::Instance()->SetPath("<PP>", "data\\pc");
    std::string text = content::RiderAnimsText();
    // Drops the first two lines, so that the reader begins at the block itself.
    for (int line = 0; line < 2; ++line)
        text.erase(0, text.find('\n') + 1);
    auto input = TextFile(text);
    AsciiSerializer reader(input.get(), false, "anims.txt");
    reader.SerializeObject("Game Animations", anims);
    anims->Load();
    EXPECT_EQ(anims->GetLoadedCount(), CharacterAnims::kSlots);
    for (int slot = 0; slot < CharacterAnims::kSlots; ++slot) {
        // An index equal to the slot means that no slot fell back to slot 0, and that slots naming
        // the same file still get a clip each, as a mirrored one needs.
        EXPECT_EQ(Index(slot), slot) << RiderAnimationName(slot);
        EXPECT_EQ(gfx::AnimationGetNumNodes(AnimUtil::LoadedClip(*anims, slot)), AnimUtil::kSkeletonNodes);
    }
    // The archive and path are registered with a shared file system, so they are removed again for
    // the tests that follow.
    FileSystem::Instance()->RemoveDataFile("data\\characters.dat");
    FileSystem::Instance()->RemovePath("<PP>");
}

} // namespace

namespace {

// The world position of a bone of the generated skeleton in a clip at a time.
gfx::V3 BoneAt(gfx::Clump* clump, gfx::Animation* clip, int bone, float time) {
    // The order matters: the clip is chosen first, then the time within it, and only the matrix
    // update turns that into bone positions. The clump is left posed this way, so callers cannot
    // count on an earlier pose.
    gfx::Hierarchy* hierarchy = gfx::FrameGetHierarchy(clump->frame);
    gfx::InterpolatorSetCurrentAnim(hierarchy->interpolator, clip);
    gfx::InterpolatorSetCurrentTime(hierarchy->interpolator, time);
    gfx::HierarchyUpdateMatrices(hierarchy);
    return hierarchy->matrices[size_t(bone)].pos;
}

// How far a bone travels from its start over the clip's first `until` seconds.
float Reach(gfx::Clump* clump, gfx::Animation* clip, int bone, float until) {
    // Measures the farthest distance from the starting point, not the length of the path, so a
    // hand that swings out and returns keeps its outermost value. It samples at steps of 0.05 s
    // and can miss a peak between two samples.
    const gfx::V3 start = BoneAt(clump, clip, bone, 0.0f);
    float reach = 0.0f;
    for (float t = 0.0f; t <= until; t += 0.05f)
        reach = std::max(reach, gfx::Length(BoneAt(clump, clip, bone, t) - start));
    return reach;
}

// The rider code lands a blow at a fixed time, so a clip shorter than that would be over before
// its blow. For weapon moves the weapon hand must also have travelled farther than the right hand
// by then.
TEST(RiderClipChecks, ActionsOutlastTheirBlowsAndTheWeaponHandDoesTheWork) {
    constexpr int kRightHand = 32;
    struct Family {
        const char* what;
        int first, last;
        float event; // when the rider code's blow lands
        bool weapon;
    };
    // Each row covers the slots from first to last, both included, and so relies on a family's
    // slots being numbered without gaps.
    const Family families[] = {
        {"punch", ANM_PUNCH_LEFT, ANM_PUNCH_RIGHT_LEAN_RIGHT, 0.2f, false},
        {"club", ANM_SWING_CLUB_LEFT, ANM_SWING_CLUB_RIGHT_LEAN_RIGHT, 0.3f, true},
        {"shotgun strike", ANM_SHOTGUN_STRIKE_LEFT, ANM_SHOTGUN_STRIKE_RIGHT_LEAN_RIGHT, 0.3f, true},
        {"stun gun", ANM_TAZER_OUT_LEFT, ANM_TAZER_OUT_RIGHT_LEAN_RIGHT, 0.3f, true},
        {"finishing move", ANM_FINISHINGMOVE_LEFT, ANM_FINISHINGMOVE_RIGHT_LEAN_RIGHT, 0.5f, true},
        {"throw", ANM_THROW_GRENADE, ANM_THROW_GRENADE_LEAN_RIGHT, 0.6f, true},
        {"shot", ANM_LEAN_LEFT_SHOOT_GUN_FRONT, ANM_SHOOT_GUN_FRONT, 0.6f, true},
        {"jack (its end)", ANM_JACK_LEFT, ANM_JACK_RIGHT, 1.9f, false},
    };
    const std::vector<content::RiderAnimRow>& table = content::RiderAnimTable();
    gfx::Clump* clump = content::MakeRiderClump(0);
    ASSERT_NE(clump, nullptr);
    for (const Family& family : families) {
        for (int slot = family.first; slot <= family.last; ++slot) {
            SCOPED_TRACE(testing::Message() << family.what << " " << RiderAnimationName(slot));
            gfx::Animation* clip = content::MakeRiderClip(content::RiderClipStem(table[size_t(slot)].file));
            ASSERT_NE(clip, nullptr);
            // Strictly longer: a club clip of exactly 0.3 s would end at the moment of the blow
            // and fail.
            EXPECT_GT(clip->duration, family.event);
            if (family.weapon) {
                EXPECT_FALSE(table[size_t(slot)].mirror); // a clip of its own per side
                EXPECT_GT(Reach(clump, clip, CharacterPuppet::kWeaponHandBone, family.event),
                          Reach(clump, clip, kRightHand, family.event));
            }
            gfx::AnimationDestroy(clip);
        }
    }
    // The race's start, win and lose poses last 2 s (the T-pose skinning to the bind
    // pose is the content's own test).
    for (int slot = ANM_BEGIN_RACE; slot <= ANM_LOSE_RACE2; ++slot) {
        gfx::Animation* clip = content::MakeRiderClip(content::RiderClipStem(table[size_t(slot)].file));
        EXPECT_FLOAT_EQ(gfx::AnimationGetDuration(clip), 2.0f) << RiderAnimationName(slot);
        gfx::AnimationDestroy(clip);
    }
    // One clump carried all the clips in turn, so it is destroyed only after the last of them has
    // been measured.
    gfx::ClumpDestroy(clump);
}

TEST(RiderClipChecks, TheWeaponlessRightSlotsMirrorTheLeftOnesAndTheDeltasAreFlagged) {
    const std::vector<content::RiderAnimRow>& table = content::RiderAnimTable();
    // Mirroring swaps the lean along with the arm: the right punch while leaning left is paired
    // with the left punch while leaning right.
    const struct {
        int right, left;
    } mirrored[] = {{ANM_LEAN_RIGHT, ANM_LEAN_LEFT},
                    {ANM_LOOK_RIGHT, ANM_LOOK_LEFT},
                    {ANM_SLIDE_FULL_RIGHT, ANM_SLIDE_FULL_LEFT},
                    {ANM_PUNCH_RIGHT, ANM_PUNCH_LEFT},
                    {ANM_PUNCH_RIGHT_LEAN_LEFT, ANM_PUNCH_LEFT_LEAN_RIGHT},
                    {ANM_JACK_RIGHT, ANM_JACK_LEFT},
                    {ANM_WOOSY_LEAN_RIGHT, ANM_WOOSY_LEAN_LEFT},
                    {ANM_FALL_OFF_RIGHT, ANM_FALL_OFF_LEFT},
                    {ANM_HIT_FROM_RIGHT, ANM_HIT_FROM_LEFT}};
    for (const auto& pair : mirrored) {
        EXPECT_TRUE(table[size_t(pair.right)].mirror) << RiderAnimationName(pair.right);
        EXPECT_FALSE(table[size_t(pair.left)].mirror) << RiderAnimationName(pair.left);
        // Both sides name the same file and only the right slot carries the mirror flag, so the
        // right-hand clip is made when the table is loaded.
        EXPECT_EQ(table[size_t(pair.right)].file, table[size_t(pair.left)].file)
            << RiderAnimationName(pair.right);
    }
    int deltas = 0;
    for (int slot = 0; slot < CharacterAnims::kSlots; ++slot)
        deltas += table[size_t(slot)].delta;
    // A total of five, together with the five slots checked next, leaves no other slot flagged.
    // Looking right and being hit from the right are both mirrored and deltas, the case in which
    // Load has to mirror first.
    EXPECT_EQ(deltas, 5);
    for (int slot : {ANM_LOOK_LEFT, ANM_LOOK_RIGHT, ANM_TUCK_IN, ANM_HIT_FROM_LEFT, ANM_HIT_FROM_RIGHT})
        EXPECT_TRUE(table[size_t(slot)].delta) << RiderAnimationName(slot);
}

} // namespace
