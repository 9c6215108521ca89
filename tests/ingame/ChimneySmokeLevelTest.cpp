// Level 1's chimney smoke in the running level: the system stands on House 1's chimney
// top (its parent carries it), keeps making smoke, and House 1 with its smoke seen from
// a fixed camera matches the stored picture. The smoke draws from the scenery's
// generator, so the picture does not depend on the race's random sequence.
#include "core/MainProgram.h"
#include "core/MathUtil.h"
#include "core/Registries.h"
#include "elements/GeFastParticleSystem.h"
#include "game/GameParameters.h"
#include "render/CameraManager.h"
#include "render/FreeCameraControl.h"
#include "tests/ingame/LevelFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using gametest::GameBrisanLevel;

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kChimneyTop = 9.7f; // metres above the ground the house stands on

GameElement* FindElement(GameBrisan& game, const std::string& name) {
    for (GameElement* element : game.GetElements()) {
        if (element->GetName() == name)
            return element;
    }
    return nullptr;
}

TEST_F(GameBrisanLevel, SmokeRisesFromHouseOnesChimney) {
    // A parent is found through the main program's state.
    GameParameters::Instance()->soakTest = true;
    MainProgram* program = MainProgram::Instance();
    program->RequestGame("GameBrisan");
    program->SetGame();
    auto* game = dynamic_cast<GameBrisan*>(program->GetCurrentState());
    ASSERT_NE(game, nullptr);
    SeedRandom(1234); // the race's sequence moves; the smoke's does not follow it
    auto* smoke = dynamic_cast<GeFastParticleSystem*>(FindElement(*game, "Chimney smoke"));
    GameElement* house = FindElement(*game, "House 1");
    ASSERT_NE(smoke, nullptr);
    ASSERT_NE(house, nullptr);

    // West of the house, a little above its eaves, looking at it.
    auto* camera = dynamic_cast<FreeCameraControl*>(CameraControlRegistry().Create("FreeCameraControl"));
    ASSERT_NE(camera, nullptr);
    camera->position = house->GetWorldPosition() + Vector3(22.0f, 6.0f, 20.0f);
    camera->angleY = -2.31f; // towards the house
    camera->angleX = 0.12f;  // a little down
    CameraManager* cameras = CameraManager::Instance();
    cameras->cameraControls.push_back(camera);
    cameras->activeIndex[0] = int(cameras->cameraControls.size()) - 1;
    camera->Activate();
    for (int frame = 0; frame < 360; ++frame)
        game->Update(kFrame);

    const Vector3 at = *smoke->GetSystem()->GetPosition();
    const Vector3 foot = house->GetWorldPosition();
    EXPECT_NEAR(at.y - foot.y, kChimneyTop, 0.2f) << "on the chimney top";
    EXPECT_LT((Vector3(at.x, 0, at.z) - Vector3(foot.x, 0, foot.z)).Length(), 4.0f) << "over the house";
    EXPECT_GT(smoke->GetParticleSystem()->GetLiveCount(), 20);
    EXPECT_TRUE(testsupport::MatchesStoredPicture("level1_chimney_smoke", Drawn(*game)));
    program->Exit();
    program->RequestGame("");
}

} // namespace
