// The throw target marker on level 1: drawn on the road before the camera under its own
// light, not drawn behind it, the world's lights as they were either way; and the
// weapon crates of level 1's objects.txt registered with the computer riders, and the
// row of three across the straight before the S-bend as a fixed camera sees it.
#include "core/MathUtil.h"
#include "core/Registries.h"
#include "elements/ProjectileElement.h"
#include "elements/WeaponCrate.h"
#include "ingame/GameBrisan.h"
#include "game/GameParameters.h"
#include "render/Camera.h"
#include "render/CameraManager.h"
#include "render/CarTargetCameraControl.h"
#include "tests/support/Picture.h"
#include "render/Light.h"
#include "render/RwGraphics.h"
#include "render/World.h"
#include "riders/ai/AiObstacleManager.h"
#include "tests/ingame/LevelFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ThrowMarkerLevel = gametest::GameBrisanLevel;

TEST_F(ThrowMarkerLevel, TheMarkerDrawsBeforeTheCameraUnderItsOwnLightAndLeavesTheWorldsLights) {
    GameBrisan& game = Load();
    game.Render(); // the camera behind the player's bike on the grid
    RwGraphics* graphics = RwGraphics::Instance();
    PrimaryCamera* primary = graphics->GetPrimaryCamera();
    World* world = graphics->GetWorld();
    ASSERT_NE(world, nullptr);
    Light* markerLight = ProjectileElement::GetMarkerLight();
    ASSERT_NE(markerLight, nullptr);
    EXPECT_FALSE(markerLight->IsEnabled());
    const Vector3 eye = graphics->GetCameraPosition(primary);
    const Vector3 at = graphics->GetCameraAt(primary);
    std::vector<bool> before;
    world->GetLightStates(before);
    ASSERT_TRUE(primary->BeginUpdate());
    const bool ahead = ProjectileElement::RenderTargetMarker(eye + at * 10.0f, false, true, false);
    const bool behind = ProjectileElement::RenderTargetMarker(eye - at * 10.0f, true, true, true);
    primary->EndUpdate();
    EXPECT_TRUE(ahead);
    EXPECT_FALSE(behind);
    std::vector<bool> after;
    world->GetLightStates(after);
    EXPECT_EQ(after, before);
    EXPECT_FALSE(markerLight->IsEnabled());
    Unload();
    EXPECT_EQ(ProjectileElement::GetMarkerLight(), nullptr);
}

// Level 1's fourteen crates: the row at 280, the grenade line after the tunnel with the
// petrol bomb beside it, the stun-gun line past the crest, the shotgun and the nitro.
constexpr int kLevelOneCrates = 14;

TEST_F(ThrowMarkerLevel, LevelOnesCratesAreTheComputerRidersCrateBoxes) {
    Load();
    EXPECT_EQ(WeaponCrate::GetLiveCount(), kLevelOneCrates);
    EXPECT_NE(WeaponCrate::GetGlowTexture(), nullptr) << "the glow of items.dat";
    const AiObstacleManager* registry = AiObstacleManager::Instance();
    int boxes = 0;
    for (int id : registry->GetCrates()) {
        const ASObstacle* box = registry->FindObstacle(id);
        if (box && dynamic_cast<WeaponCrate*>(box->owner))
            ++boxes;
    }
    EXPECT_EQ(boxes, kLevelOneCrates);
    Unload();
    EXPECT_EQ(WeaponCrate::GetLiveCount(), 0);
}

TEST_F(ThrowMarkerLevel, TheRowOfCratesBeforeTheSBendMatchesTheStoredPicture) {
    GameParameters::Instance()->soakTest = true;
    GameBrisan& game = Load();
    // The bat, nitro and crowbar crates stand across the road at lap metre 280
    // (x 137-143, z -174.4); the camera, which looks at the player's bike on the grid,
    // stands 10 m beyond them on the line from the bike, over the road's right edge.
    auto* camera =
        dynamic_cast<CarTargetCameraControl*>(CameraControlRegistry().Create("CarTargetCameraControl"));
    ASSERT_NE(camera, nullptr);
    camera->position = Vector3(146.4f, 3.0f, -182.0f);
    CameraManager* cameras = CameraManager::Instance();
    cameras->cameraControls.push_back(camera);
    cameras->activeIndex[0] = int(cameras->cameraControls.size()) - 1;
    camera->Activate();
    SeedRandom(1234);
    for (int frame = 0; frame < 60; ++frame) // past the screen's fade-in
        game.Update(1.0f / 60.0f);
    // Every crate's ring halfway through its pulse: 2 m and three quarters of its alpha.
    for (GameElement* element : game.GetElements()) {
        if (auto* crate = dynamic_cast<WeaponCrate*>(element))
            crate->SetPhase(0.0f, 0.25f);
    }
    EXPECT_TRUE(testsupport::MatchesStoredPicture("level1_crates", Drawn(game)));
    Unload();
}

} // namespace
