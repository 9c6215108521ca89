// A rider's ragdoll on the GL device, compared with a stored picture: dropped 1 m onto a
// box and drawn from its bodies after 3 s, lying at rest.
#include "kit/gfx/texture.h"
#include "kit/phys/Body.h"
#include "kit/phys/Shape.h"
#include "kit/phys/World.h"
#include "physics/PhysicsEngine.h"
#include "physics/Ragdoll.h"
#include "physics/RigidBody.h"
#include "render/AnimatedClump.h"
#include "render/RenderUtil.h"
#include "tests/support/RiderModelPicture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

namespace gfx = kit::gfx;

class RagdollPicture : public testsupport::RiderModelPicture {
protected:
    RagdollPicture() : RiderModelPicture(kSunTilt) {}

    void SetUp() override {
        RiderModelPicture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(PhysicsEngine::Instance()->Init());
    }
    void TearDown() override {
        PhysicsEngine::Instance()->Shutdown();
        if (dictionary)
            gfx::TexDictionaryDestroy(dictionary);
        RiderModelPicture::TearDown();
    }
    // The first rider type's model in its bind pose, textured from its dictionary.
    void LoadRider() {
        std::vector<uint8_t> bytes = testsupport::ReadGameFile("<PP>\\Characters\\Male_1.dict");
        dictionary = gfx::TexDictionaryRead(bytes.data(), bytes.size());
        ASSERT_NE(dictionary, nullptr);
        gfx::TexDictionary* saved = gfx::TexDictionaryGetCurrent();
        gfx::TexDictionarySetCurrent(dictionary);
        ASSERT_TRUE(rider.LoadClump("<PP>\\Characters\\Male_1\\charA.dff", "", 1));
        gfx::TexDictionarySetCurrent(saved);
        std::vector<int> hidden;
        for (int part = 0; part < 14; ++part) {
            if (part != 1 && part != 3 && part != 5 && part != 12) // B, D, F and M
                hidden.push_back(part);
        }
        rider.SetHiddenAtomics(hidden);
        rider.Update(0);
    }

    // The sun higher than over a standing rider's model.
    static constexpr float kSunTilt = 1.0f;

    AnimatedClump rider;
    gfx::TexDictionary* dictionary = nullptr;
};

} // namespace

TEST_F(RagdollPicture, AtRestThreeSecondsAfterADrop) {
    kit::phys::World* physics = PhysicsEngine::Instance()->GetWorld();
    kit::phys::BodyInfo info;
    info.shape = kit::phys::CreateBoxShape({5, 0.5f, 5});
    info.position = {0, -0.5f, 0};
    kit::phys::Body* ground = kit::phys::Body::Create(info);
    info.shape->RemoveReference();
    physics->AddBody(ground);

    LoadRider();
    Ragdoll ragdoll(&rider, true);
    ragdoll.Activate(0.5f, Vector3(0, 1, 0), Vector3(0.3f, 1, 0), 0);
    for (int frame = 0; frame < 150; ++frame) {
        PhysicsEngine::Instance()->Update(0.02f);
        ragdoll.Update(0.02f);
    }
    ASSERT_TRUE(ragdoll.IsActive());
    const Vector3 spine = ragdoll.GetSpineBody()->GetPosition();
    LookAt({spine.x + 1.0f, 1.3f, spine.z + 1.1f}, {spine.x, 0.1f, spine.z});
    // The box's top under the ragdoll, as a strip of two triangles.
    const Vector3 floor[4] = {{spine.x - 1.2f, 0, spine.z - 1.2f},
                              {spine.x + 1.2f, 0, spine.z - 1.2f},
                              {spine.x - 1.2f, 0, spine.z + 1.2f},
                              {spine.x + 1.2f, 0, spine.z + 1.2f}};
    const float whole[4] = {0, 0, 1, 1};
    const testsupport::Picture picture = DrawModels([&] {
        RenderUtil::DrawQuad3D(floor, nullptr, whole, Color::FromRGBA(0.45f, 0.45f, 0.42f, 1));
        ragdoll.Render();
    });
    EXPECT_FALSE(ragdoll.WasCulled());
    EXPECT_TRUE(testsupport::MatchesStoredPicture("ragdoll_at_rest_after_3s", picture));

    ragdoll.RemoveFromWorld();
    physics->RemoveBody(ground);
    ground->RemoveReference();
}
