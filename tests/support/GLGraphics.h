#pragma once
// Picture tests through RwGraphics: the GL device on a hidden 160 x 120 window with
// its primary camera, set on its own or in a world of the test's. A missing GL
// context fails the test.
//
//     void SetUp() override { StartGraphics(&world); }     // or StartGraphics(nullptr)
//     void TearDown() override { StopGraphics(&world); }
#include "kit/gfx/camera.h"
#include "render/Camera.h"
#include "render/RwGraphics.h"
#include "render/World.h"
#include "render/WorldPVS.h"
#include "tests/support/Picture.h"

#include <gtest/gtest.h>

#include <functional>

namespace testsupport {

class GLGraphics : public ::testing::Test {
protected:
    static constexpr int kWidth = 160, kHeight = 120;

    // With a world, it is created and set, and the camera goes into it.
    void StartGraphics(World* world) {
        window = OpenHiddenWindow(kWidth, kHeight);
        ASSERT_NE(window, nullptr);
        RwGraphics* graphics = RwGraphics::Instance();
        graphics->SetDevice(kit::gfx::kDeviceGL);
        graphics->SetWindow(window, -1);
        graphics->SetScreenSize(kWidth, kHeight);
        graphics->SetFullScreen(false);
        ASSERT_TRUE(graphics->Initialise()) << "no GL 3.3 context on the offscreen window";
        graphics->CreateCamera();
        primary = graphics->GetPrimaryCamera();
        if (world) {
            ASSERT_TRUE(RenderWare::CreateWorld(world));
            graphics->SetWorld(world);
        }
        graphics->SetCamera(primary, world != nullptr);
    }
    // The world given to StartGraphics, if any, is destroyed.
    void StopGraphics(World* world) {
        RwGraphics* graphics = RwGraphics::Instance();
        if (world)
            graphics->SetWorld(nullptr);
        graphics->SetCamera(nullptr, false);
        if (world) {
            world->DestroyRwWorld();
            WorldPVS::Reset();
        }
        if (graphics->GetPrimaryCamera())
            graphics->DestroyCamera();
        graphics->Exit();
        CloseHiddenWindow(window);
    }

    // Puts the camera at `eye` looking at `target` (y up).
    void LookAt(kit::gfx::V3 eye, kit::gfx::V3 target) {
        kit::gfx::Matrix m;
        m.at = kit::gfx::Normalize(target - eye);
        m.right = kit::gfx::Normalize(kit::gfx::Cross({0, 1, 0}, m.at));
        m.up = kit::gfx::Cross(m.at, m.right);
        m.pos = eye;
        *kit::gfx::FrameGetMatrix(primary->GetFrame()) = m;
        kit::gfx::FrameUpdateObjects(primary->GetFrame());
    }
    // What the primary camera has drawn.
    Picture Read() { return ReadPicture(primary->GetRaster()); }
    // One frame on the primary camera: image and depth cleared, the image to
    // `background`, then `draw`; what the camera shows after it.
    Picture DrawPicture(const Color& background, const std::function<void()>& draw) {
        const bool drawing = primary->BeginUpdate();
        EXPECT_TRUE(drawing) << "the primary camera cannot draw";
        if (drawing) {
            primary->Clear(background, kit::gfx::kClearImage | kit::gfx::kClearZ);
            draw();
            primary->EndUpdate();
        }
        return Read();
    }

    void* window = nullptr;
    PrimaryCamera* primary = nullptr;
};

} // namespace testsupport
