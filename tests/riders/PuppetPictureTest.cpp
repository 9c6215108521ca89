// Puppets on the built rider content, drawn on the GL device and compared with stored
// pictures: riding at 0.5 s into slot 0, the left punch at its blow, rider types 0 and
// 5 side by side, all six types in their own colours; and a ragdoll built on a
// puppet's model that, right after it is thrown, draws as the puppet did.
#include "kit/gfx/clump.h"
#include "kit/gfx/geometry.h"
#include "physics/PhysicsEngine.h"
#include "physics/Ragdoll.h"
#include "render/AnimatedClump.h"
#include "render/ClumpLOD.h"
#include "riders/CharacterAnims.h"
#include "riders/CharacterPuppet.h"
#include "tests/riders/RiderAnimsTable.h"
#include "tests/support/RiderModelPicture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

namespace {

constexpr float kPunchEvent = 0.2f;

// A pixel's colour in steps of 32 a channel, as one number.
int Quantised(const uint8_t* pixel) { return (pixel[0] >> 5) << 6 | (pixel[1] >> 5) << 3 | pixel[2] >> 5; }

class PuppetPictures : public testsupport::RiderModelPicture {
protected:
    void SetUp() override {
        RiderModelPicture::SetUp();
        if (HasFatalFailure())
            return;
        ridertest::ReadShippedAnims();
    }
    void TearDown() override {
        puppets.clear();
        ridertest::ClearAnims();
        RiderModelPicture::TearDown();
    }
    CharacterPuppet* Puppet(int type, const Vector3& at) {
        puppets.push_back(std::make_unique<CharacterPuppet>(type));
        puppets.back()->SetPosition(at);
        return puppets.back().get();
    }
    testsupport::Picture DrawPuppets() {
        return DrawModels([&] {
            for (auto& puppet : puppets)
                puppet->Render();
        });
    }

    std::vector<std::unique_ptr<CharacterPuppet>> puppets;
};

} // namespace

TEST_F(PuppetPictures, RidingHalfASecondIn) {
    CharacterPuppet* puppet = Puppet(0, {});
    ASSERT_TRUE(CharacterPuppet::IsModelLoaded());
    EXPECT_EQ(CharacterAnims::Instance()->GetLoadedCount(), CharacterAnims::kSlots);
    // The fourteen parts, each textured from the type's dictionary, the type's hidden.
    std::vector<kit::gfx::Atomic*> atomics;
    puppet->GetClump()->GetAtomics(atomics);
    ASSERT_EQ(atomics.size(), size_t(CharacterPuppet::kParts));
    for (kit::gfx::Atomic* atomic : atomics)
        EXPECT_NE(atomic->geometry->materials[0]->texture, nullptr);
    EXPECT_EQ(puppet->GetClump()->GetHiddenAtomics(), CharacterPuppet::HiddenParts(0));
    puppet->Update(0.25f);
    puppet->Update(0.25f);
    EXPECT_EQ(puppet->GetCurrentAnimation(), ANM_RIDE_NORMAL);
    EXPECT_FLOAT_EQ(puppet->GetAnimationTime(), 0.5f);
    EXPECT_TRUE(testsupport::MatchesStoredPicture("puppet_ride_half_second", DrawPuppets()));
}

TEST_F(PuppetPictures, TheLeftPunchAtItsBlow) {
    CharacterPuppet* puppet = Puppet(2, {});
    puppet->Update(0.5f);
    puppet->PlayAction(ANM_PUNCH_LEFT);
    puppet->SetHitEvent(kPunchEvent, ANM_PUNCH_LEFT, false);
    puppet->Update(0.0f);
    puppet->Update(kPunchEvent);
    EXPECT_EQ(puppet->TakeHitEvent(), ANM_PUNCH_LEFT);
    EXPECT_TRUE(puppet->IsActionPlaying());
    EXPECT_TRUE(testsupport::MatchesStoredPicture("puppet_punch_left_blow", DrawPuppets()));
    // The weapon hand's bone is the punching hand: left of the body, forward of it.
    const BoneMatrix hand = puppet->GetBoneMatrix(CharacterPuppet::kWeaponHandBone);
    const BoneMatrix head = puppet->GetBoneMatrix(CharacterPuppet::kHeadBone);
    EXPECT_GT(head.pos.y, hand.pos.y);
    EXPECT_GT(puppet->GetBoneCount(), CharacterPuppet::kHeadBone);
}

TEST_F(PuppetPictures, TypesZeroAndFiveSideBySide) {
    // Past the first fade from the bind pose.
    Puppet(0, {0.55f, 0, 0})->Update(0.25f);
    Puppet(5, {-0.55f, 0, 0})->Update(0.25f);
    EXPECT_EQ(CharacterPuppet::GetPuppetCount(), 2);
    EXPECT_TRUE(testsupport::MatchesStoredPicture("puppet_types_0_and_5", DrawPuppets()));
}

// A six-rider race: the first puppet holds the shared model and the five others are
// clones of it, each of which must wear its own type's colours.
TEST_F(PuppetPictures, SixRiderTypesEachInTheirOwnColours) {
    constexpr int kTypes = 6;
    constexpr float kSpacing = 0.62f;
    for (int type = 0; type < kTypes; ++type)
        Puppet(type, {(float(type) - 2.5f) * kSpacing, 0, 0})->Update(0.25f);
    LookAt({0.0f, 1.1f, 2.7f}, {0, 0.75f, 0});
    const testsupport::Picture picture = DrawPuppets();
    EXPECT_TRUE(testsupport::MatchesStoredPicture("puppet_six_types", picture));
    // What a player sees: each rider's most common colour (in steps of 32 a channel,
    // over its column of the picture, the backdrop left out) is no other rider's.
    testsupport::Picture copy = picture;
    const int band = picture.width / kTypes;
    const int backdrop = Quantised(copy.At(0, 0));
    int common[kTypes] = {};
    for (int type = 0; type < kTypes; ++type) {
        std::map<int, int> counts;
        for (int y = 0; y < picture.height; ++y)
            for (int x = type * band; x < (type + 1) * band; ++x) // type 0 on the left
                if (const int colour = Quantised(copy.At(x, y)); colour != backdrop)
                    ++counts[colour];
        ASSERT_FALSE(counts.empty()) << "rider type " << type << " is not in its place";
        common[type] = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                           return a.second < b.second;
                       })->first;
    }
    for (int a = 0; a < kTypes; ++a)
        for (int b = a + 1; b < kTypes; ++b)
            EXPECT_NE(common[a], common[b]) << "rider types " << a << " and " << b << " wear one colour";
}

TEST_F(PuppetPictures, ARagdollJustThrownDrawsAsThePuppetDid) {
    ASSERT_TRUE(PhysicsEngine::Instance()->Init());
    {
        CharacterPuppet* puppet = Puppet(1, {});
        puppet->Update(0.3f);
        puppet->Update(0.3f);
        const testsupport::Picture before = DrawPuppets();
        Clump* model = puppet->GetClump();
        ASSERT_EQ(model, puppet->GetModel()->GetLevel(0));
        Ragdoll ragdoll(model, true);
        ASSERT_FALSE(ragdoll.IsInert());
        EXPECT_EQ(ragdoll.GetClump(), model);
        const BoneMatrix root = puppet->GetBoneMatrix(0);
        ragdoll.Activate(0.5f, root.pos, root.pos, 0.0f);
        ragdoll.Update(0.0f);
        const testsupport::Picture after = DrawModels([&] { ragdoll.Render(); });
        ragdoll.RemoveFromWorld();
        ASSERT_EQ(after.rgba.size(), before.rgba.size());
        int off = 0, drawn = 0;
        for (size_t p = 0; p < before.rgba.size(); p += 4) {
            bool differs = false;
            for (size_t c = 0; c < 3; ++c)
                differs |= std::abs(int(before.rgba[p + c]) - int(after.rgba[p + c])) > 3;
            off += differs;
            // The corner shows the background.
            drawn += std::memcmp(&before.rgba[p], &before.rgba[0], 3) != 0;
        }
        EXPECT_GT(drawn, 500); // the rider is in the picture
        // The picture tolerance: at most 0.2 % of the pixels off.
        EXPECT_LE(off, int(before.rgba.size() / 4 / 500)) << off << " pixels differ";
    }
    puppets.clear();
    PhysicsEngine::Instance()->Shutdown();
}
