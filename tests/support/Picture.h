#pragma once
// Picture tests: a GL fixture on a hidden 160 x 120 offscreen window, and the
// comparison of a drawn frame with a stored PNG under tests/fixtures/pictures.
// A pixel is off when any channel differs by more than 3; a picture passes with
// at most 0.2 % of its pixels off. A failure writes <name>.actual.png and
// <name>.diff.png into the test's folder and prints where. Run with
// VOSTEK_UPDATE_PICTURES=1 to rewrite the stored PNGs from what is drawn.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kit::gfx {
class Camera;
class Frame;
class Raster;
} // namespace kit::gfx

namespace testsupport {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba; // rows from the top
    uint8_t* At(int x, int y) { return &rgba[(size_t(y) * width + x) * 4]; }
};

bool ReadPng(const std::string& path, Picture& picture);
bool WritePng(const std::string& path, const Picture& picture);
// The raster's pixels read back; a failed read fails the test.
Picture ReadPicture(kit::gfx::Raster* raster);

// Compares with tests/fixtures/pictures/<name>.png (or rewrites it).
::testing::AssertionResult MatchesStoredPicture(const std::string& name, const Picture& actual);

// A hidden SDL window with the GL 3.3 core attributes (null when there is none).
void* OpenHiddenWindow(int width, int height);
void CloseHiddenWindow(void* window);

// Starts the kit on the GL device with its own hidden window; a missing context
// fails the test. CreateCamera adds a camera on a frame of its own that draws into a
// kWidth x kHeight texture with a z buffer; TearDown destroys them first.
class GLFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120;
    void SetUp() override;
    void TearDown() override;
    void CreateCamera();
    void* window = nullptr; // the SDL window
    bool started = false;
    kit::gfx::Frame* cameraFrame = nullptr;
    kit::gfx::Camera* camera = nullptr;
    kit::gfx::Raster* raster = nullptr;
    kit::gfx::Raster* zRaster = nullptr;
};

} // namespace testsupport
