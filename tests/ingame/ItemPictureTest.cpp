// The loose items and the jump ramp as the game draws them, on the GL device: the five
// items of the shipped table in a row on the ground, and three jump ramps side by side
// whose guide arrows were scrolled at 0, 0.25 and 0.5 s.
#include "core/FileSystem.h"
#include "core/MainProgram.h"
#include "core/MessageServer.h"
#include "core/TalvernFileSystem.h"
#include "core/TimeInfo.h"
#include "elements/RampElement.h"
#include "elements/RigidBodyElement.h"
#include "kit/gfx/image.h"
#include "physics/PhysicsEngine.h"
#include "render/ImageReadTGA.h"
#include "tests/support/GLGraphics.h"
#include "tests/support/SceneLights.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr const char* kJumpRamp = "<PP>\\items\\objects\\ramps\\ramp_jump.dff";

class ItemPicture : public testsupport::GLGraphics {
protected:
    void SetUp() override {
        StartGraphics(&world);
        if (HasFatalFailure())
            return;
        FileSystem* files = FileSystem::Instance();
        files->SetPath("<PP>", "data\\pc\\");
        files->SetPath("<CP>", commonPath.c_str());
        files->SetPath("<TP>", "pc\\\\");
        RwInstallFileSystem();
        // The ramp's arrows are found by their texture's name: the textures are read.
        kit::gfx::ImageRegisterImageFormat("tga", ImageReadTGA, ImageWriteTGA);
        testsupport::AddRunArchive("items");
        MessageServer::Instance()->Init();
        PhysicsEngine::Instance()->Init();
        ASSERT_TRUE(lights.Add(world, testsupport::LevelLighting()));
    }
    void TearDown() override {
        items.clear();
        ramps.clear();
        RigidBodyElement::Shutdown();
        lights.Remove();
        PhysicsEngine::Instance()->Shutdown();
        MessageServer::Instance()->Shutdown();
        testsupport::RemoveRunArchive("items");
        RwUninstallFileSystem();
        for (const char* path : {"<PP>", "<CP>", "<TP>"})
            FileSystem::Instance()->RemovePath(path);
        StopGraphics(&world);
    }
    World world;
    testsupport::SceneLights lights;
    std::vector<std::unique_ptr<RigidBodyElement>> items;
    std::vector<std::unique_ptr<RampElement>> ramps;
};

TEST_F(ItemPicture, TheFiveItemsStandInARow) {
    RigidBodyElement::Init();
    const std::vector<RigidBodyElement::Item>& table = RigidBodyElement::GetItems();
    ASSERT_EQ(table.size(), 5u);
    // Each on the ground (y = 0) by its body's half height, 1.2 m apart along x.
    const float halfHeights[] = {0.5f, 0.45f, 0.7f, 0.35f, 0.25f};
    for (int type = 0; type < 5; ++type) {
        items.push_back(std::make_unique<RigidBodyElement>());
        items.back()->SetType(type);
        items.back()->SetPosition(Vector3(1.2f * float(type - 2), halfHeights[type], 0.0f));
        items.back()->ResetStatus();
        items.back()->Update(0.0f);
        ASSERT_NE(items.back()->GetModel(), nullptr) << table[size_t(type)].name;
    }
    LookAt({0.0f, 1.3f, -4.3f}, {0.0f, 0.45f, 0.0f});
    EXPECT_TRUE(testsupport::MatchesStoredPicture("elements_items_in_a_row",
                                                  DrawPicture(testsupport::LevelLighting().sky, [&] {
                                                      for (auto& item : items)
                                                          item->Render();
                                                  })));
}

TEST_F(ItemPicture, TheRampsArrowsScrollWithTheClock) {
    // Three ramps rising away from the camera, drawn (from the left) at 0, 0.25 and 0.5 s:
    // the texture holds two chevrons, so the middle one's stand half a chevron on and the
    // right one's a whole chevron, where the left one's stand.
    const float across[] = {3.6f, 0.0f, -3.6f};
    TimeInfo::Instance()->Reset();
    for (int i = 0; i < 3; ++i) {
        ramps.push_back(std::make_unique<RampElement>());
        ramps.back()->position = Vector3(across[i], 0.0f, 0.0f);
        ramps.back()->Load(kJumpRamp);
        ASSERT_NE(ramps.back()->GetGuideTransform(), nullptr);
        ramps.back()->Update(0.0f);
        TimeInfo::Instance()->Update(0.25f);
    }
    LookAt({0.0f, 5.0f, -9.5f}, {0.0f, 0.3f, 0.5f});
    EXPECT_TRUE(testsupport::MatchesStoredPicture("elements_ramp_arrows_three_times",
                                                  DrawPicture(testsupport::LevelLighting().sky, [&] {
                                                      for (auto& ramp : ramps)
                                                          ramp->Render();
                                                  })));
}

} // namespace
