// The light-sprite queues: what is queued and dropped, the batches drawn on the null
// device, and the sprite textures the traffic init finds in the built run folder.
#include "core/FileSystem.h"
#include "core/Quaternion.h"
#include "core/TalvernFileSystem.h"
#include "elements/traffic/TrafficVehicle.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/null.h"
#include "physics/BikeLights.h"
#include "render/Camera.h"
#include "render/Immediate3DCache.h"
#include "render/RwGraphics.h"
#include "render/Texture.h"
#include "render/TextureManager.h"
#include "tests/render/NullGraphics.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Brings up the null graphics device, the texture manager and the 3D cache, so that queued light
// sprites can run through the real RenderLights and be read back from the device's record of
// draws. The queues, their textures and the count of users are static in TrafficVehicle and
// outlive a test body, so the tests empty the queues they fill and TearDown gives back the inits
// still open.
class LightSprites : public NullGraphics {
protected:
    void SetUp() override {
        StartGraphics(160, 120);
        FileSystem* files = FileSystem::Instance();
        files->SetPath("<PP>", (testsupport::RunFolder() + "/data/pc").c_str());
        files->SetPath("<TP>", "pc");
        RwInstallFileSystem();
        TextureManager::Instance()->Init();
        Immediate3DCache::Instance()->Init();
        Camera* camera = RwGraphics::Instance()->GetPrimaryCamera();
        RwGraphics::Instance()->SetCamera(camera, false);
    }
    void TearDown() override {
        // Each InitKinds adds a user and each ShutdownKinds takes one away, so the loop also
        // covers a test that a failed ASSERT left early. It runs while the texture manager and the
        // device are still up.
        while (TrafficVehicle::GetKindsCount() > 0)
            TrafficVehicle::ShutdownKinds();
        Immediate3DCache::Instance()->Exit();
        TextureManager::Instance()->Clear();
        RwUninstallFileSystem();
        FileSystem::Instance()->ClearPaths();
        NullGraphics::TearDown();
    }
    // The draws of one RenderLights.
    std::vector<kit::gfx::NullDraw> Draw() {
        Camera* camera = RwGraphics::Instance()->GetPrimaryCamera();
        EXPECT_TRUE(camera->BeginUpdate());
        // Emptied only after BeginUpdate, so nothing recorded while the camera opens is counted.
        kit::gfx::NullDeviceRecord().draws.clear();
        TrafficVehicle::RenderLights();
        camera->EndUpdate();
        return kit::gfx::NullDeviceRecord().draws;
    }
};

TEST_F(LightSprites, TheTrafficInitFindsTheTexturesWithoutAnyKindList) {
    TrafficVehicle::InitKinds();
    for (int i = 0; i < TrafficVehicle::kLightQueues; ++i) {
        ASSERT_NE(TrafficVehicle::GetLightTexture(i), nullptr) << i;
        EXPECT_NE(TrafficVehicle::GetLightTexture(i)->GetRaster(), nullptr) << i;
    }
    // A second user: the first shutdown below must leave the textures loaded, and the second one
    // frees them.
    TrafficVehicle::InitKinds();
    TrafficVehicle::ShutdownKinds();
    EXPECT_NE(TrafficVehicle::GetLightTexture(0), nullptr); // still one user
    TrafficVehicle::ShutdownKinds();
    EXPECT_EQ(TrafficVehicle::GetLightTexture(0), nullptr);
}

TEST_F(LightSprites, QueuesDropBadSpritesAndDrawInBatchesOf256) {
    TrafficVehicle::InitKinds();
    // 300 sprites are one full batch of 256 and a rest of 44.
    for (int i = 0; i < 300; ++i)
        TrafficVehicle::AddLight(1, Vector3(float(i), 0.0f, 10.0f), 0.5f, 1.0f);
    TrafficVehicle::AddLight(1, Vector3(), 0.0f, 1.0f);  // size 0
    TrafficVehicle::AddLight(3, Vector3(), 1.0f, 1.0f);  // no such queue
    TrafficVehicle::AddLight(-1, Vector3(), 1.0f, 1.0f); // no such queue
    TrafficVehicle::AddLight(2, Vector3(0.0f, 0.0f, 5.0f), 1.0f, 0.5f);
    EXPECT_EQ(TrafficVehicle::GetLights(1).size(), 300u);
    EXPECT_TRUE(TrafficVehicle::GetLights(0).empty());

    // Queue 0 is empty and adds no draw, queue 1 gives two and queue 2 one, in queue order.
    const std::vector<kit::gfx::NullDraw> draws = Draw();
    ASSERT_EQ(draws.size(), 3u);
    // A sprite is a quad of 4 vertices and two triangles (6 indices), so the full batch has 1024
    // vertices and 1536 indices, the rest 176 and 264.
    const struct {
        int vertices, indices;
        int32_t texture;
    } expected[] = {
        {256 * 4, 256 * 6, kit::gfx::RasterHandle(TrafficVehicle::GetLightTexture(1)->GetRaster())},
        {44 * 4, 44 * 6, kit::gfx::RasterHandle(TrafficVehicle::GetLightTexture(1)->GetRaster())},
        {4, 6, kit::gfx::RasterHandle(TrafficVehicle::GetLightTexture(2)->GetRaster())},
    };
    for (size_t i = 0; i < draws.size(); ++i) {
        EXPECT_EQ(draws[i].vertexCount, expected[i].vertices) << i;
        EXPECT_EQ(draws[i].indexCount, expected[i].indices) << i;
        EXPECT_EQ(draws[i].textureRaster, expected[i].texture) << i;
        EXPECT_EQ(draws[i].primitive, kit::gfx::kPrimTriList) << i;
    }
    // Brightness is the alpha of a white sprite.
    ASSERT_FALSE(draws[2].colours.empty());
    // 0.5 x 255 = 127.5 is cut to 127, the 0x7F in the top byte; rounding up would give 0x80.
    EXPECT_EQ(draws[2].colours[0], 0x7FFFFFFFu);
    // The states are put back.
    int32_t zWrite = 0;
    // zWrite starts at 0, so the check can't pass on a value that was never filled in.
    kit::gfx::RenderStateGet(kit::gfx::kStateZWrite, zWrite);
    EXPECT_EQ(zWrite, 1);

    TrafficVehicle::ClearLights();
    EXPECT_TRUE(Draw().empty());
}

TEST_F(LightSprites, AVehiclesLampIsAsBrightAsItShinesIntoTheCamera) {
    // The camera looks along +z; the vehicle (no model: its own rotation) is turned
    // about +y. Its headlights shine along its +z, the tail lamps along -z.
    struct Case {
        const char* what;
        int queue;
        float turnDegrees;
        float brightness; // 0: not queued
    } cases[] = {
        {"headlights facing the camera (l . c = 1)", 0, 180.0f, 1.0f},
        {"headlights across the view (l . c = 0)", 0, 90.0f, 0.0f},
        {"headlights facing away (l . c = -1)", 0, 0.0f, 0.0f},
        {"tail lamps seen from behind", 1, 0.0f, 1.0f},
        {"brake lamps half turned: (cos 60 - 0.2) x 1.25", 2, 60.0f, 0.375f},
    };
    // Brightness is (l . c - 0.2) x 1.25: 1 gives 1, while 0 gives -0.25 and nothing is queued.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TrafficVehicle vehicle;
        vehicle.rotation = Quaternion::FromAxisAngle(c.turnDegrees * float(M_PI) / 180.0f, Vector3(0, 1, 0));
        vehicle.AddLightFacing(c.queue, Vector3(1.0f, 2.0f, 3.0f), 0.5f, 1.0f);
        const std::vector<LightSprite>& queued = TrafficVehicle::GetLights(c.queue);
        ASSERT_EQ(queued.size(), c.brightness > 0.0f ? 1u : 0u);
        if (!queued.empty()) {
            EXPECT_NEAR(queued[0].brightness, c.brightness, 1e-5f);
            EXPECT_FLOAT_EQ(queued[0].size, 0.5f);
            // The position is queued as given: the vehicle's turn affects the brightness only, so
            // z stays 3 even at 180 degrees.
            EXPECT_FLOAT_EQ(queued[0].position.z, 3.0f);
        }
        // Several cases share a queue, and each expects to find at most its own sprite there.
        TrafficVehicle::ClearLights();
    }
    // Half the intensity: half as bright; an inactive vehicle or no size: nothing.
    TrafficVehicle vehicle;
    // An unturned vehicle's tail lamps face the camera fully, so the intensity alone sets the
    // brightness.
    vehicle.AddLightFacing(1, Vector3(), 0.5f, 0.5f);
    vehicle.AddLightFacing(1, Vector3(), 0.0f, 1.0f);
    vehicle.inactive = true;
    vehicle.AddLightFacing(1, Vector3(), 0.5f, 1.0f);
    ASSERT_EQ(TrafficVehicle::GetLights(1).size(), 1u);
    EXPECT_NEAR(TrafficVehicle::GetLights(1)[0].brightness, 0.5f, 1e-5f);
    TrafficVehicle::ClearLights();
}

TEST_F(LightSprites, WithoutTexturesNothingIsDrawnAlsoForTheBikes) {
    // InitKinds is not called here, so the queues have no textures; sprites are still accepted,
    // and only the drawing skips them.
    TrafficVehicle::InstallBikeLightQueue();
    LightSpriteQueue::Get()->AddLight(0, Vector3(0.0f, 0.0f, 5.0f), 1.0f, 1.0f);
    EXPECT_EQ(TrafficVehicle::GetLights(0).size(), 1u);
    EXPECT_TRUE(Draw().empty());
    // With no queue installed Get() still returns an object that can be called, but its sprites go
    // nowhere. The count stays 1 because drawing doesn't empty a queue.
    LightSpriteQueue::Install(nullptr);
    LightSpriteQueue::Get()->AddLight(0, Vector3(0.0f, 0.0f, 5.0f), 1.0f, 1.0f);
    EXPECT_EQ(TrafficVehicle::GetLights(0).size(), 1u); // dropped
    TrafficVehicle::ClearLights();
}

} // namespace
