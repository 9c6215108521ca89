// The built rider model on the GL device, compared with stored pictures: posed at the
// end of a clip, two rider types side by side, and a mirrorable clump halfway through
// a cross-fade with a delta animation on top.
#include "kit/gfx/animation.h"
#include "kit/gfx/texture.h"
#include "render/AnimatedClump.h"
#include "tests/support/RiderModelPicture.h"
#include "tests/support/TestSupport.h"
#include "tools/content/RiderContent.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

namespace gfx = kit::gfx;

// Rider type 0..5's visible parts (atomics A to N).
constexpr const char* kVisibleParts[content::kRiderTypes] = {"BDFM",   "CEFGHK", "AFIJLN",
                                                             "CEFGHK", "BDFM",   "F"};

// Builds textured riders through Rider(), lets a test pose them through the returned pointers,
// then draws all riders built so far into one picture. Clumps, clips and dictionaries are held by
// the fixture until TearDown, so a test frees none of them itself.
class RiderPictures : public testsupport::RiderModelPicture {
protected:
    void TearDown() override {
        // Clumps go before the clips and dictionaries they were built from, and the base teardown
        // comes last, after all three.
        clumps.clear();
        for (gfx::Animation* clip : clips)
            gfx::AnimationDestroy(clip);
        for (gfx::TexDictionary* dictionary : dictionaries)
            gfx::TexDictionaryDestroy(dictionary);
        RiderModelPicture::TearDown();
    }
    // charA.dff textured from the type's dictionary, showing the type's parts, with the
    // clips of the given slots (a delta slot's clip made a delta, as the game loads it).
    AnimatedMirrorableClump* Rider(int type, std::initializer_list<int> slots) {
        // File numbers are one above the type: type 0 reads Male_1.dict and type 5 reads
        // Male_6.dict.
        std::vector<uint8_t> dictionaryBytes =
            testsupport::ReadGameFile("<PP>\\Characters\\Male_" + std::to_string(type + 1) + ".dict");
        gfx::TexDictionary* dictionary =
            gfx::TexDictionaryRead(dictionaryBytes.data(), dictionaryBytes.size());
        EXPECT_NE(dictionary, nullptr);
        dictionaries.push_back(dictionary);
        gfx::TexDictionary* saved = gfx::TexDictionaryGetCurrent();
        // The model file is the same for all types, so the dictionary that is current during the
        // load decides which textures the rider gets. The previous one is put back afterwards, so
        // that later loads don't look in this rider's dictionary.
        gfx::TexDictionarySetCurrent(dictionary);
        auto clump = std::make_unique<AnimatedMirrorableClump>();
        EXPECT_TRUE(clump->LoadClump("<PP>\\Characters\\Male_1\\charA.dff", "", 1));
        gfx::TexDictionarySetCurrent(saved);
        std::vector<int> hidden;
        for (int part = 0; part < content::kRiderParts; ++part) {
            // Part 0 is 'A'. For type 0, "BDFM" leaves parts 1, 3, 5 and 12 showing and hides the
            // others.
            if (!std::strchr(kVisibleParts[type], 'A' + part))
                hidden.push_back(part);
        }
        clump->SetHiddenAtomics(hidden);
        std::vector<AnimSlot> table(content::kAnimationSlots);
        for (int slot : slots) {
            const content::RiderAnimRow& row = content::RiderAnimTable()[size_t(slot)];
            std::vector<uint8_t> bytes = testsupport::ReadGameFile(row.file);
            gfx::Animation* clip = gfx::AnimationRead(bytes.data(), bytes.size());
            EXPECT_NE(clip, nullptr) << row.file;
            // The conversion works on the clip itself, so it is done before the clump is given the
            // clip.
            if (row.delta)
                gfx::AnimationMakeDelta(clip, 0);
            // The count is read before AddAnimation, so it is the index this clip is about to
            // take. The table maps sparse slots to dense indices: from a count of 0, slots 0, 12
            // and 25 get 0, 1 and 2.
            table[size_t(slot)].animationIndex = clump->GetAnimationCount();
            table[size_t(slot)].deltaAnim = row.delta;
            clump->AddAnimation(clip);
            clips.push_back(clip);
        }
        clump->SetAnimSlots(table);
        clumps.push_back(std::move(clump));
        // The vector owns the clump through a unique_ptr, so this pointer stays good when a later
        // Rider() call makes the vector grow.
        return clumps.back().get();
    }
    testsupport::Picture Draw() {
        return DrawModels([&] {
            for (auto& clump : clumps)
                clump->Render();
        });
    }

    std::vector<std::unique_ptr<AnimatedMirrorableClump>> clumps;
    std::vector<gfx::Animation*> clips;
    std::vector<gfx::TexDictionary*> dictionaries;
};

} // namespace

TEST_F(RiderPictures, AtTheEndOfTheLeftLean) {
    AnimatedMirrorableClump* rider = Rider(0, {6});
    rider->SetAnimation(6, 0);
    rider->SetTime(rider->GetAnimationDuration(6));
    // A step of zero applies the pose at the time just set without moving past the clip's end.
    rider->Update(0);
    EXPECT_TRUE(testsupport::MatchesStoredPicture("rider_lean_left_end", Draw()));
}

TEST_F(RiderPictures, TypesZeroAndFiveSideBySide) {
    for (int type : {0, 5}) {
        AnimatedMirrorableClump* rider = Rider(type, {0});
        rider->SetPosition({type == 0 ? 0.55f : -0.55f, 0, 0});
        rider->SetAnimation(0, 0);
        rider->Update(0);
    }
    EXPECT_TRUE(testsupport::MatchesStoredPicture("rider_types_0_and_5", Draw()));
}

TEST_F(RiderPictures, HalfwayThroughAFadeWithADelta) {
    AnimatedMirrorableClump* rider = Rider(2, {0, 12, 25});
    rider->SetAnimation(0, 0);
    rider->SetDeltaAnimation(12, 0);
    rider->SetBlendTime(0.5f);
    // Poses the rider in slot 0 first, so that the fade below has something to start from.
    rider->Update(0);
    rider->SetAnimation(25, 0.4f);
    rider->SetDeltaAnimation(12, 0.4f);
    rider->SetTime(0.3f);
    // 0.2 s into a fade of 0.4 s gives the progress of 0.5 expected below.
    rider->Update(0.2f);
    EXPECT_TRUE(rider->IsCrossFading());
    EXPECT_FLOAT_EQ(rider->GetCrossFadeProgress(), 0.5f);
    EXPECT_TRUE(testsupport::MatchesStoredPicture("rider_fade_with_delta", Draw()));
}
