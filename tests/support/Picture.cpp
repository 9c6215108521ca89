/*
 * Moves pictures between PNG files, engine rasters and memory as packed RGBA bytes, and judges a
 * drawn picture against its stored one. A test on GLFixture gets a window and a running engine,
 * may call CreateCamera, draws, reads the raster back with ReadPicture and passes the result to
 * MatchesStoredPicture. Setup goes from window to engine to camera objects, and TearDown goes back
 * in the opposite order.
 */
#include "tests/support/Picture.h"

#include "kit/gfx/camera.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/raster.h"
#include "tests/support/TestSupport.h"

#include <SDL.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace testsupport {

bool ReadPng(const std::string& path, Picture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        return false;
    }
    // Set before the size is computed and the pixels are read: libpng converts whatever the file
    // holds to this format, and PNG_IMAGE_SIZE depends on it. A 160 x 120 picture takes 160 * 120
    // * 4 = 76800 bytes.
    image.format = PNG_FORMAT_RGBA;
    picture.width = int(image.width);
    picture.height = int(image.height);
    picture.rgba.assign(PNG_IMAGE_SIZE(image), 0);
    // A row stride of 0 means packed rows. On failure the picture already has its new size, so its
    // contents mean nothing after false.
    if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    return true;
}

bool WritePng(const std::string& path, const Picture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(picture.width);
    image.height = png_uint_32(picture.height);
    image.format = PNG_FORMAT_RGBA;
    std::filesystem::path p(path);
    // A bare file name has no parent to create. A folder that cannot be created throws instead of
    // returning false.
    if (p.has_parent_path()) {
        std::filesystem::create_directories(p.parent_path());
    }
    return png_image_write_to_file(&image, path.c_str(), 0, picture.rgba.data(), 0, nullptr) != 0;
}

Picture ReadPicture(kit::gfx::Raster* raster) {
    Picture picture;
    picture.width = raster->width;
    picture.height = raster->height;
    // EXPECT rather than ASSERT, because a fatal assertion cannot return from a function that has
    // a result.
    EXPECT_TRUE(kit::gfx::RasterReadPixels(raster, picture.rgba));
    return picture;
}

::testing::AssertionResult MatchesStoredPicture(const std::string& name, const Picture& actual) {
    std::string stored = FixturesFolder() + "/pictures/" + name + ".png";
    const char* update = std::getenv("VOSTEK_UPDATE_PICTURES");
    // Unset, empty and "0" all mean compare; any other text overwrites the stored picture.
    if (update && *update && std::string(update) != "0") {
        if (!WritePng(stored, actual)) {
            return ::testing::AssertionFailure() << "cannot write " << stored;
        }
        return ::testing::AssertionSuccess();
    }
    Picture expected;
    std::string actualPath = TestFolder() + "/" + name + ".actual.png";
    if (!ReadPng(stored, expected)) {
        WritePng(actualPath, actual);
        return ::testing::AssertionFailure() << "no stored picture " << stored << " (actual: " << actualPath
                                             << "; VOSTEK_UPDATE_PICTURES=1 stores it)";
    }
    // The loop below uses one index for both pictures, so it relies on equal sizes.
    if (expected.width != actual.width || expected.height != actual.height) {
        WritePng(actualPath, actual);
        return ::testing::AssertionFailure() << name << ": size " << actual.width << "x" << actual.height
                                             << ", stored " << expected.width << "x" << expected.height;
    }
    Picture diff = actual;
    size_t off = 0, pixels = size_t(actual.width) * actual.height;
    for (size_t i = 0; i < pixels; ++i) {
        int worst = 0;
        for (int c = 0; c < 4; ++c) {
            // Widened to int so that the difference can go negative; alpha counts like the
            // colours.
            worst = std::max(worst, std::abs(int(actual.rgba[i * 4 + c]) - int(expected.rgba[i * 4 + c])));
        }
        bool bad = worst > 3;
        off += bad;
        uint8_t* d = &diff.rgba[i * 4];
        // Pixels that are off turn pure red, the rest keep a quarter of their brightness (200
        // becomes 50), so the red stands out.
        d[0] = bad ? 255 : uint8_t(actual.rgba[i * 4] / 4);
        d[1] = bad ? 0 : uint8_t(actual.rgba[i * 4 + 1] / 4);
        d[2] = bad ? 0 : uint8_t(actual.rgba[i * 4 + 2] / 4);
        d[3] = 255;
    }
    // The 0.2 % limit in whole numbers: of 19200 pixels, 38 off passes (38000 <= 38400) and 39
    // fails.
    if (off * 1000 <= pixels * 2) {
        return ::testing::AssertionSuccess();
    }
    std::string diffPath = TestFolder() + "/" + name + ".diff.png";
    WritePng(actualPath, actual);
    WritePng(diffPath, diff);
    std::printf("picture %s: %zu of %zu pixels off; actual %s, diff %s\n", name.c_str(), off, pixels,
                actualPath.c_str(), diffPath.c_str());
    return ::testing::AssertionFailure() << name << ": " << off << " of " << pixels << " pixels off (actual "
                                         << actualPath << ", diff " << diffPath << ")";
}

void* OpenHiddenWindow(int width, int height) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return nullptr;
    }
    // SDL reads these attributes when it creates the window, so they must come first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_Window* window = SDL_CreateWindow("test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                                          height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
        // Undoes the init here, since CloseHiddenWindow does nothing for a null window.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    return window;
}

void CloseHiddenWindow(void* window) {
    if (window) {
        SDL_DestroyWindow(static_cast<SDL_Window*>(window));
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

void GLFixture::SetUp() {
    window = OpenHiddenWindow(kWidth, kHeight);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    ASSERT_TRUE(kit::gfx::EngineInit(kit::gfx::kDeviceGL, 2 << 20));
    ASSERT_TRUE(kit::gfx::EngineOpen(window)) << "no GL 3.3 context on the offscreen window";
    ASSERT_TRUE(kit::gfx::EngineStart());
    started = true;
}

// Call it at most once per test: a second call would overwrite the four pointers that TearDown
// destroys.
void GLFixture::CreateCamera() {
    using namespace kit::gfx;
    cameraFrame = FrameCreate();
    camera = CameraCreate();
    raster = RasterCreate(kWidth, kHeight, 0, kRasterCameraTexture);
    zRaster = RasterCreate(kWidth, kHeight, 24, kRasterZBuffer);
    CameraSetFrame(camera, cameraFrame);
    CameraSetRaster(camera, raster);
    CameraSetZRaster(camera, zRaster);
}

// The window goes last because the engine was opened on it.
void GLFixture::TearDown() {
    kit::gfx::CameraDestroy(camera);
    kit::gfx::FrameDestroy(cameraFrame);
    kit::gfx::RasterDestroy(raster);
    kit::gfx::RasterDestroy(zRaster);
    kit::gfx::EngineStop();
    kit::gfx::EngineClose();
    kit::gfx::EngineTerm();
    CloseHiddenWindow(window);
    window = nullptr;
}

} // namespace testsupport
