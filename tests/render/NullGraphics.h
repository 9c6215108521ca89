/*
 * Brings the graphics singleton up on a device that needs no real window, and resets the shared
 * settings after each test. A derived SetUp calls StartGraphics; a derived TearDown must still run
 * this one, because the singleton and the null device outlive the fixture.
 */
#pragma once
// RwGraphics started on the kit's null device (a stand-in window handle), with the
// primary camera made at the given size.
#include "kit/gfx/engine.h"
#include "kit/gfx/null.h"
#include "render/RwGraphics.h"

#include <gtest/gtest.h>

class NullGraphics : public ::testing::Test {
protected:
    void StartGraphics(int width = 800, int height = 600, bool fullScreen = false) {
        RwGraphics* graphics = RwGraphics::Instance();
        graphics->SetDevice(kit::gfx::kDeviceNull);
        graphics->SetWindow(&fakeWindow, -1);
        graphics->SetScreenSize(width, height);
        graphics->SetFullScreen(fullScreen);
        ASSERT_TRUE(graphics->Initialise());
        graphics->CreateCamera();
    }
    void TearDown() override {
        RwGraphics* graphics = RwGraphics::Instance();
        graphics->SetWorld(nullptr);
        graphics->SetCamera(nullptr, false);
        if (graphics->GetPrimaryCamera()) {
            graphics->DestroyCamera();
        }
        graphics->Exit();
        graphics->SetFullScreen(false);
        graphics->SetDevice(kit::gfx::kDeviceGL);
        kit::gfx::NullDeviceSetVideoModes({{800, 600, 32, 0, 60, 0x500}});
        // Withdraws a raster failure a test may have armed, so it cannot reach the next test.
        kit::gfx::NullDeviceFailRasterCreates(0, 0);
    }
    int fakeWindow = 0;
};
