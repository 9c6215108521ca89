// Two players on a split screen: each player's half of the window comes and goes
// with the level, follows the window's size, is drawn from that player's chase
// camera with both bikes lit and both HUDs, and player 2's keys ride player 2's bike.
#include "core/GameModes.h"
#include "core/InputController.h"
#include "core/InputParameters.h"
#include "core/KeyboardInput.h"
#include "core/MathUtil.h"
#include "core/RwAudio.h"
#include "frontend/BrisanMenu.h"
#include "game/GameParameters.h"
#include "game/PlayerInfo.h"
#include "ingame/GameBrisan.h"
#include "ingame/RaceStates.h"
#include "ingame/State.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/raster.h"
#include "kit/gfx/world.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "physics/HumanBikeController.h"
#include "render/Camera.h"
#include "render/CameraControl.h"
#include "render/CameraManager.h"
#include "render/Hud.h"
#include "render/RenderContext.h"
#include "render/RwGraphics.h"
#include "render/World.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "tests/ingame/LevelFixture.h"
#include "tests/support/Picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWidth = 160, kHeight = 120;

class SplitScreenLevel : public gametest::GameBrisanLevel {
protected:
    void SetUp() override {
        GameBrisanLevel::SetUp();
        SetConfig("playerCount", "2");
    }
    SubCamera* Half(int player) const {
        PlayerInfo* info = PlayerInfo::Instance();
        return player == 0 ? info->player1Camera : info->player2Camera;
    }
    // The half's pixel rectangle in the window: x, y, width, height.
    static void ExpectCovers(const SubCamera* half, int y, int height) {
        ASSERT_NE(half, nullptr);
        const kit::gfx::Raster* raster = half->GetRaster();
        ASSERT_NE(raster, nullptr);
        EXPECT_EQ(raster->offsetX, 0);
        EXPECT_EQ(raster->offsetY, y);
        EXPECT_EQ(raster->width, kit::gfx::RasterGetRoot(raster)->width);
        EXPECT_EQ(raster->height, height);
    }
    // Both halves are in the level's world, and no half of before stays in it.
    void ExpectHalvesInTheWorld(GameBrisan& game, size_t cameras) {
        kit::gfx::World* world = game.GetWorld()->GetRpWorld();
        ASSERT_NE(world, nullptr);
        for (int player = 0; player < 2; ++player) {
            ASSERT_NE(Half(player), nullptr);
            EXPECT_EQ(kit::gfx::CameraGetWorld(Half(player)->GetRwCamera()), world) << "player " << player;
        }
        EXPECT_EQ(world->cameras.size(), cameras);
    }
    void StartRace(GameBrisan& game) {
        TypeEnterOnTheMenu(game, kFrame);
        ASSERT_FALSE(game.IsPaused());
    }
};

Bike* PlayerBike(int player) {
    Character* rider = BikerManager::Instance()->GetCharacter(player);
    return rider ? rider->GetBike() : nullptr;
}

// The halves, the listeners and the chase cameras come with each load and go with each
// exit; a restart keeps the same halves; a resized window is followed.
TEST_F(SplitScreenLevel, HalvesComeWithTheLevelAndLeaveNothingBehind) {
    RwAudio* audio = RwAudio::Instance();
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        GameBrisan& game = Load();
        ExpectCovers(Half(0), 0, kHeight / 2);
        ExpectCovers(Half(1), kHeight / 2, kHeight / 2);
        const size_t inWorld = game.GetWorld()->GetRpWorld()->cameras.size();
        ExpectHalvesInTheWorld(game, inWorld);
        EXPECT_EQ(GetRenderContext().playerCameras[0], Half(0));
        EXPECT_EQ(GetRenderContext().playerCameras[1], Half(1));
        EXPECT_EQ(audio->GetListenerCount(), 2);
        // Each half sees through the primary camera's window with half its far plane.
        float width = 0, height = 0, nearPlane = 0, farPlane = 0, halfNear = 0, halfFar = 0;
        PrimaryCamera* primary = RwGraphics::Instance()->GetPrimaryCamera();
        primary->GetViewWindow(width, height);
        primary->GetClipPlanes(nearPlane, farPlane);
        Half(1)->GetClipPlanes(halfNear, halfFar);
        EXPECT_FLOAT_EQ(halfNear, nearPlane);
        EXPECT_FLOAT_EQ(halfFar, farPlane * 0.5f);
        // Same horizontal view, the picture unsquashed: the kit window's height halves.
        EXPECT_FLOAT_EQ(Half(1)->GetRwCamera()->viewWindow.x, primary->GetRwCamera()->viewWindow.x);
        EXPECT_FLOAT_EQ(Half(1)->GetRwCamera()->viewWindow.y, primary->GetRwCamera()->viewWindow.y * 0.5f);

        CameraManager* cameras = CameraManager::Instance();
        CameraControl* controls[2] = {cameras->GetCameraControl(cameras->activeIndex[0]),
                                      cameras->GetCameraControl(cameras->activeIndex[1])};
        ASSERT_NE(controls[0], nullptr);
        ASSERT_NE(controls[1], nullptr);
        EXPECT_NE(controls[0], controls[1]);
        StartRace(game);
        for (int frame = 0; frame < 20; ++frame) {
            game.Update(kFrame);
            game.Render();
        }
        // Each half looks from its own chase camera, and each listener hears from it.
        for (int player = 0; player < 2; ++player) {
            const Vector3 eye = Half(player)->GetPosition();
            const Vector3 ear = audio->GetListenerPosition(player);
            EXPECT_NEAR(ear.x, eye.x, 1e-3f);
            EXPECT_NEAR(ear.z, eye.z, 1e-3f);
        }
        EXPECT_GT((Half(0)->GetPosition() - Half(1)->GetPosition()).Length(), 0.5f);

        game.Restart();
        ExpectHalvesInTheWorld(game, inWorld);
        // A window made smaller is followed at the next frame.
        primary->SetRasterSize(120, 80);
        game.Update(kFrame);
        game.Render();
        ExpectCovers(Half(1), 40, 40);
        ExpectHalvesInTheWorld(game, inWorld);
        primary->SetRasterSize(kWidth, kHeight);

        Unload();
        EXPECT_EQ(PlayerInfo::Instance()->player1Camera, nullptr);
        EXPECT_EQ(PlayerInfo::Instance()->player2Camera, nullptr);
        EXPECT_EQ(GetRenderContext().playerCameras[1], nullptr);
        EXPECT_TRUE(CameraManager::Instance()->cameraControls.empty());
        EXPECT_EQ(audio->GetListenerCount(), 1);
    }
}

// Player 2's keys (the second key layout) ride and steer player 2's bike and leave
// player 1's standing.
TEST_F(SplitScreenLevel, PlayerTwoKeysRidePlayerTwosBikeOnly) {
    GameBrisan& game = Load();
    StartRace(game);
    for (int frame = 0; frame < 240 && !dynamic_cast<RaceState*>(StateStack::GetTop()); ++frame) {
        game.Update(kFrame);
    }
    ASSERT_NE(dynamic_cast<RaceState*>(StateStack::GetTop()), nullptr);
    ASSERT_TRUE(InputParameters::Get()->IsTwoPlayer());
    constexpr int kAccelerate = 0, kSteerLeft = 2; // the key map's actions
    KeyboardInput* keyboard = KeyboardInput::Instance();
    for (int action : {kAccelerate, kSteerLeft}) {
        const int key = InputParameters::Get()->GetKey(1, action);
        ASSERT_NE(key, 0);
        ASSERT_NE(key, InputParameters::Get()->GetKey(0, action));
        keyboard->OnKeyDown(key);
    }
    InputController* input = InputController::Instance();
    for (int frame = 0; frame < 90; ++frame) {
        keyboard->Update(kFrame);
        input->Update(kFrame);
        game.Update(kFrame);
    }
    EXPECT_EQ(input->GetValue(kActionSteer, 0), 0.0f);
    EXPECT_LT(input->GetValue(kActionSteer, 1), 0.0f);
    for (int action : {kAccelerate, kSteerLeft}) {
        keyboard->OnKeyUp(InputParameters::Get()->GetKey(1, action));
    }
    keyboard->Update(kFrame);
    ASSERT_NE(PlayerBike(0), nullptr);
    ASSERT_NE(PlayerBike(1), nullptr);
    EXPECT_LT(PlayerBike(0)->GetSpeed(), 1.0f);
    EXPECT_GT(PlayerBike(1)->GetSpeed(), 10.0f);
    EXPECT_EQ(PlayerBike(0)->driverInput.steering, 0.0f);
    EXPECT_NE(PlayerBike(1)->driverInput.steering, 0.0f);
    Unload();
}

// The two-player grid frame with a fixed seed: two views, each with its own bike lit
// in front of its camera, and each player's HUD in that player's half.
TEST_F(SplitScreenLevel, GridFrameShowsBothPlayersInTheirHalves) {
    GameParameters::Instance()->soakTest = true;
    GameBrisan& game = Load();
    SeedRandom(1234);
    for (int frame = 0; frame < 90; ++frame) {
        game.Update(kFrame);
    }
    ASSERT_NE(dynamic_cast<GridState*>(StateStack::GetTop()), nullptr);
    testsupport::Picture picture = Drawn(game);
    ASSERT_EQ(picture.width, kWidth);
    // The window shows the colours only: the alphas (the world's glow masks, which no
    // full-screen effect reads with two players) are left out.
    for (size_t i = 3; i < picture.rgba.size(); i += 4) {
        picture.rgba[i] = 255;
    }
    // The halves differ: two cameras, not one picture twice.
    int differing = 0;
    for (int y = 0; y < kHeight / 2; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const uint8_t* top = picture.At(x, y);
            const uint8_t* bottom = picture.At(x, y + kHeight / 2);
            differing += std::abs(top[0] - bottom[0]) + std::abs(top[1] - bottom[1]) > 24;
        }
    }
    EXPECT_GT(differing, kWidth * kHeight / 20);
    EXPECT_TRUE(testsupport::MatchesStoredPicture("ingame_split_screen_grid", picture));
    Unload();
}

// Each player's HUD texts and rects, by the layout of the shipped settings file, start
// inside that player's half of an 800 x 600 screen.
TEST_F(SplitScreenLevel, EachHudStaysInItsPlayersHalf) {
    Load();
    Hud* hud = Hud::Instance();
    ASSERT_TRUE(hud->twoPlayers);
    hud->gameMode = kGameModeTwoPlayerRace;
    Hud::Frame frame;
    const float half = frame.screenHeight * 0.5f;
    int texts[2] = {};
    for (const Hud::Draw& draw : hud->Plan(frame)) {
        float top = 0.0f, height = 0.0f;
        if (draw.kind == Hud::Draw::kText) {
            const bool inRect = draw.printRect[2] != 0.0f && draw.printRect[3] != 0.0f;
            if (!inRect && draw.x == 0.0f && draw.y == 0.0f) {
                continue; // a whole-screen message
            }
            top = inRect ? draw.printRect[1] : draw.y;
            ++texts[draw.player];
        } else if (draw.kind != Hud::Draw::kClump) {
            top = draw.rect[1];
            height = draw.rect[3];
        } else {
            continue;
        }
        SCOPED_TRACE(draw.text + " " + draw.texture);
        if (draw.player == 0) {
            EXPECT_GE(top, 0.0f);
            EXPECT_LE(top + height, half);
        } else {
            EXPECT_GE(top, half);
            EXPECT_LE(top + height, frame.screenHeight);
        }
    }
    EXPECT_GT(texts[0], 3);
    EXPECT_EQ(texts[0], texts[1]);
    Unload();
}

} // namespace
