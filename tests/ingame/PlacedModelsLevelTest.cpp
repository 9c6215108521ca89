// Level 1's placed models in the running level: every model block of its objects.txt
// becomes an element with its model, the windmill turns while it is in display range and
// stands 600 m away, and the start straight seen from a fixed camera (grass, the gantry,
// the grandstands and the lamp posts) matches the stored picture.
#include "core/FileSystem.h"
#include "core/MathUtil.h"
#include "core/Registries.h"
#include "elements/AnimatedClumpElement.h"
#include "elements/ModelElement.h"
#include "game/GameParameters.h"
#include "render/CameraManager.h"
#include "render/CarTargetCameraControl.h"
#include "tests/ingame/LevelFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using gametest::GameBrisanLevel;

constexpr float kFrame = 1.0f / 60.0f;
// The level reads its settings from its archive while it loads.
constexpr const char* kLevelArchive = "<LP>\\level01.dat";
constexpr const char* kObjectsFile = "<CLP>\\settings\\objects\\objects.txt";
constexpr const char* kWindmill = "Windmill";

struct ModelBlock {
    std::string className;
    std::string name;
};

// The text between the first two double quotes of a line.
std::string Quoted(const std::string& line) {
    const size_t open = line.find('"'), close = line.find('"', open + 1);
    return open == std::string::npos || close == std::string::npos ? ""
                                                                   : line.substr(open + 1, close - open - 1);
}

// The model element blocks of the level's objects.txt.
std::vector<ModelBlock> ModelBlocks() {
    FileSystem::Instance()->AddDataFile(kLevelArchive, false);
    const std::vector<uint8_t> bytes = testsupport::ReadGameFile(kObjectsFile);
    FileSystem::Instance()->RemoveDataFile(kLevelArchive);
    const std::string text(bytes.begin(), bytes.end());
    std::vector<ModelBlock> blocks;
    size_t at = 0;
    while ((at = text.find("OBJECT START\n", at)) != std::string::npos) {
        const size_t typeLine = text.find('\n', at) + 1, nameLine = text.find('\n', typeLine) + 1;
        std::string type = Quoted(text.substr(typeLine, nameLine - typeLine));
        type = type.substr(type.find(' ') + 1);
        if (type == "ClumpElement" || type == "AnimatedClumpElement") {
            blocks.push_back({type, Quoted(text.substr(nameLine, text.find('\n', nameLine) - nameLine))});
        }
        at = nameLine;
    }
    return blocks;
}

GameElement* FindElement(GameBrisan& game, const std::string& name) {
    for (GameElement* element : game.GetElements()) {
        if (element->GetName() == name) {
            return element;
        }
    }
    return nullptr;
}

// Player 1 watches the start line from `position`.
void WatchFrom(const Vector3& position) {
    auto* camera =
        dynamic_cast<CarTargetCameraControl*>(CameraControlRegistry().Create("CarTargetCameraControl"));
    ASSERT_NE(camera, nullptr);
    camera->position = position;
    camera->trackPosition = 0.0f;
    CameraManager* cameras = CameraManager::Instance();
    cameras->cameraControls.push_back(camera);
    cameras->activeIndex[0] = int(cameras->cameraControls.size()) - 1;
    camera->Activate();
}

void Ride(GameBrisan& game, float seconds) {
    for (int frame = 0; frame < int(std::lround(seconds / kFrame)); ++frame) {
        game.Update(kFrame);
    }
}

TEST_F(GameBrisanLevel, EveryModelBlockOfLevelOneBecomesAnElementWithItsModel) {
    GameBrisan& game = Load();
    const std::vector<ModelBlock> blocks = ModelBlocks();
    EXPECT_GE(blocks.size(), 18u); // gantry, 2 grandstands, 8 lamp posts, 4 houses, shed, tower, windmill
    for (const ModelBlock& block : blocks) {
        auto* element = dynamic_cast<ModelElement*>(FindElement(game, block.name));
        ASSERT_NE(element, nullptr) << block.name;
        EXPECT_STREQ(element->GetClassName(), block.className.c_str()) << block.name;
        EXPECT_FALSE(element->GetModel().IsDummy()) << block.name << " has no model of its own";
        EXPECT_TRUE(element->hasWorldTransform) << block.name;
    }
    Unload();
}

TEST_F(GameBrisanLevel, TheWindmillTurnsInItsDisplayRangeAndStands600MetresAway) {
    GameParameters::Instance()->soakTest = true;
    GameBrisan& game = Load();
    auto* windmill = dynamic_cast<AnimatedClumpElement*>(FindElement(game, kWindmill));
    ASSERT_NE(windmill, nullptr);
    AnimatedClump& model = windmill->GetAnimatedModel();
    const float turn = model.GetDuration();
    ASSERT_GT(turn, 0.0f) << "the windmill's clip is not playing";
    // From the grid the windmill is within its 500 m.
    const float start = model.GetTime();
    Ride(game, 2.0f);
    EXPECT_NEAR(std::fmod(model.GetTime() - start + turn, turn), std::fmod(2.0f, turn), 0.02f);

    WatchFrom(windmill->GetWorldPosition() + Vector3(600.0f, 20.0f, 0.0f));
    Ride(game, kFrame); // the camera moves there
    const float away = model.GetTime();
    Ride(game, 1.0f);
    EXPECT_EQ(model.GetTime(), away);
    Unload();
}

TEST_F(GameBrisanLevel, TheStartStraightFromAFixedCameraMatchesTheStoredPicture) {
    GameParameters::Instance()->soakTest = true;
    GameBrisan& game = Load();
    SeedRandom(1234);
    // Above the start straight, 170 m before the start line, looking at it: the lamp
    // posts on the left, the grandstands on the right, the gantry ahead.
    WatchFrom(Vector3(-170.0f, 7.0f, -2.0f));
    Ride(game, 1.0f); // past the screen's fade-in
    EXPECT_TRUE(testsupport::MatchesStoredPicture("level1_start_straight", Drawn(game)));
    Unload();
}

} // namespace
