// The riders' skeleton: one tree whose node flags the kit walks back to the same
// parents, and a bind pose that the mirror table maps onto itself.
#include "tools/content/RiderSkeleton.h"
#include "kit/gfx/hierarchy.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// "Biped_L_..." for "Biped_R_..." and back.
std::string OtherSide(std::string name) {
    // The left side is sought first and "_R_" only when there is none, so a name with neither
    // keeps npos and comes back unchanged. The match starts at the underscore, which puts the side
    // letter at at + 1.
    size_t at = name.find("_L_") != std::string::npos ? name.find("_L_") : name.find("_R_");
    if (at != std::string::npos)
        name[at + 1] = name[at + 1] == 'L' ? 'R' : 'L';
    return name;
}

} // namespace

TEST(RiderSkeleton, FlagsFormTheParentTreeAndTheMirrorSwapsSides) {
    const std::array<int, rider::kBoneCount> flags = rider::NodeFlags();
    // The ids equal the array indices, so the parent the hierarchy returns for node i can be
    // compared with the table's parent directly.
    std::array<int, rider::kBoneCount> ids{};
    for (int i = 0; i < rider::kBoneCount; ++i)
        ids[size_t(i)] = i;
    kit::gfx::Hierarchy* hierarchy =
        kit::gfx::HierarchyCreate(rider::kBoneCount, ids.data(), flags.data(), 0);
    ASSERT_NE(hierarchy, nullptr);
    for (int i = 0; i < rider::kBoneCount; ++i) {
        const rider::BoneInfo& bone = rider::kBones[size_t(i)];
        // Parents stand before their children. For bone 0 this demands a negative parent, which
        // makes it a root.
        EXPECT_LT(bone.parent, i) << bone.name;
        EXPECT_EQ(kit::gfx::HierarchyGetParentNode(hierarchy, i), bone.parent) << bone.name;
        const int twin = rider::MirrorBone(i);
        EXPECT_EQ(rider::MirrorBone(twin), i);
        const std::string name = bone.name;
        if (twin == i) {
            // Mirroring negates x, so a bone that is its own twin can only sit at x = 0.
            EXPECT_EQ(bone.bind[0], 0.0f) << name << " lies on the middle";
        } else {
            EXPECT_EQ(rider::kBones[size_t(twin)].name, OtherSide(name));
            EXPECT_EQ(rider::kBones[size_t(twin)].bind[0], -bone.bind[0]) << name;
            EXPECT_EQ(rider::kBones[size_t(twin)].bind[1], bone.bind[1]) << name;
            EXPECT_EQ(rider::kBones[size_t(twin)].bind[2], bone.bind[2]) << name;
            // Twins hang from twin parents, or both from one middle bone that mirrors onto itself.
            EXPECT_EQ(rider::MirrorBone(bone.parent), rider::kBones[size_t(twin)].parent) << name;
        }
    }
    EXPECT_STREQ(rider::kBones[rider::kHeadBone].name, "Biped_Head");
    EXPECT_STREQ(rider::kBones[rider::kWeaponHandBone].name, "Biped_L_Hand");
    EXPECT_STREQ(rider::kBones[11].name, "Biped_Spine0");
    kit::gfx::HierarchyDestroy(hierarchy);
}
