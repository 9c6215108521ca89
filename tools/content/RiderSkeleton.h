#pragma once
// The riders' skeleton: 42 bones, depth first, named "Biped_" + the part. Forward is
// +z, up +y, the rider's left +x. The bind pose is a T-pose standing on y = 0 with
// every bone unrotated, so it is symmetric under x -> -x with the mirror table.
// Shared by the content builder (the models and clips), the tests and the ragdolls.
#include <array>
#include <cstddef>

namespace rider {

constexpr int kBoneCount = 42;

enum Bone {
    kRoot = 0,
    kHips = 1,
    kPelvis = 2,
    kLeftThigh = 3,
    kLeftCalf = 4,
    kLeftFoot = 5,
    kLeftToe = 6,
    kRightThigh = 7,
    kRightCalf = 8,
    kRightFoot = 9,
    kRightToe = 10,
    kSpine0 = 11,
    kSpine1 = 12,
    kSpine2 = 13,
    kLeftClavicle = 14,
    kLeftUpperArm = 15,
    kLeftForeArm = 16,
    kLeftHand = 17,
    kLeftFinger0 = 18, // three fingers of three joints: 18-20, 21-23, 24-26
    kNeck = 27,
    kHead = 28,
    kRightClavicle = 29,
    kRightUpperArm = 30,
    kRightForeArm = 31,
    kRightHand = 32,
    kRightFinger0 = 33, // 33-35, 36-38, 39-41
};

constexpr int kHeadBone = kHead;
constexpr int kWeaponHandBone = kLeftHand;

struct BoneInfo {
    const char* name;
    int parent;    // -1 for the root
    float bind[3]; // bind-pose offset from the parent (metres)
};

inline constexpr std::array<BoneInfo, kBoneCount> kBones = {{
    {"Biped_Root", -1, {0, 0, 0}},
    {"Biped_Hips", 0, {0, 0.95f, 0}},
    {"Biped_Pelvis", 1, {0, 0, 0}},
    {"Biped_L_Thigh", 2, {0.1f, -0.05f, 0}},
    {"Biped_L_Calf", 3, {0, -0.42f, 0}},
    {"Biped_L_Foot", 4, {0, -0.42f, 0}},
    {"Biped_L_Toe0", 5, {0, -0.06f, 0.12f}},
    {"Biped_R_Thigh", 2, {-0.1f, -0.05f, 0}},
    {"Biped_R_Calf", 7, {0, -0.42f, 0}},
    {"Biped_R_Foot", 8, {0, -0.42f, 0}},
    {"Biped_R_Toe0", 9, {0, -0.06f, 0.12f}},
    {"Biped_Spine0", 2, {0, 0.1f, 0}},
    {"Biped_Spine1", 11, {0, 0.15f, 0}},
    {"Biped_Spine2", 12, {0, 0.15f, 0}},
    {"Biped_L_Clavicle", 13, {0.05f, 0.12f, 0}},
    {"Biped_L_UpperArm", 14, {0.13f, 0, 0}},
    {"Biped_L_ForeArm", 15, {0.28f, 0, 0}},
    {"Biped_L_Hand", 16, {0.26f, 0, 0}},
    {"Biped_L_Finger00", 17, {0.08f, 0, 0.03f}},
    {"Biped_L_Finger01", 18, {0.03f, 0, 0}},
    {"Biped_L_Finger02", 19, {0.03f, 0, 0}},
    {"Biped_L_Finger10", 17, {0.08f, 0, 0}},
    {"Biped_L_Finger11", 21, {0.03f, 0, 0}},
    {"Biped_L_Finger12", 22, {0.03f, 0, 0}},
    {"Biped_L_Finger20", 17, {0.08f, 0, -0.03f}},
    {"Biped_L_Finger21", 24, {0.03f, 0, 0}},
    {"Biped_L_Finger22", 25, {0.03f, 0, 0}},
    {"Biped_Neck", 13, {0, 0.17f, 0}},
    {"Biped_Head", 27, {0, 0.1f, 0}},
    {"Biped_R_Clavicle", 13, {-0.05f, 0.12f, 0}},
    {"Biped_R_UpperArm", 29, {-0.13f, 0, 0}},
    {"Biped_R_ForeArm", 30, {-0.28f, 0, 0}},
    {"Biped_R_Hand", 31, {-0.26f, 0, 0}},
    {"Biped_R_Finger00", 32, {-0.08f, 0, 0.03f}},
    {"Biped_R_Finger01", 33, {-0.03f, 0, 0}},
    {"Biped_R_Finger02", 34, {-0.03f, 0, 0}},
    {"Biped_R_Finger10", 32, {-0.08f, 0, 0}},
    {"Biped_R_Finger11", 36, {-0.03f, 0, 0}},
    {"Biped_R_Finger12", 37, {-0.03f, 0, 0}},
    {"Biped_R_Finger20", 32, {-0.08f, 0, -0.03f}},
    {"Biped_R_Finger21", 39, {-0.03f, 0, 0}},
    {"Biped_R_Finger22", 40, {-0.03f, 0, 0}},
}};

// The bone a bone becomes in the mirrored pose (left and right swap).
constexpr int MirrorBone(int bone) {
    if (bone >= 3 && bone <= 6)
        return bone + 4;
    if (bone >= 7 && bone <= 10)
        return bone - 4;
    if (bone >= 14 && bone <= 26)
        return bone + 15;
    if (bone >= 29 && bone <= 41)
        return bone - 15;
    return bone;
}

// The hierarchy's node flags (push: a later sibling follows; pop: a leaf), from the
// parents of the depth-first list.
constexpr std::array<int, kBoneCount> NodeFlags() {
    std::array<int, kBoneCount> flags{};
    for (int i = 0; i < kBoneCount; ++i) {
        bool leaf = i + 1 == kBoneCount || kBones[size_t(i + 1)].parent != i;
        bool laterSibling = false;
        for (int j = i + 1; j < kBoneCount; ++j) {
            if (kBones[size_t(j)].parent == kBones[size_t(i)].parent) {
                laterSibling = true;
                break;
            }
        }
        flags[size_t(i)] = (leaf ? 1 : 0) | (laterSibling && i > 0 ? 2 : 0);
    }
    return flags;
}

} // namespace rider
