// gfxcheck: a look at the graphics kit on this machine. Draws five scenes (a
// textured quad, 3-D lines, a split screen, the build's ring-road world, three
// skinned riders riding, leaning and punching) in a window, two seconds each, or
// with --out DIR into DIR/<scene>.png from a hidden window.
#include "kit/gfx/animation.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/hierarchy.h"
#include "kit/gfx/image.h"
#include "kit/gfx/immediate.h"
#include "kit/gfx/texture.h"
#include "kit/gfx/world.h"
#include "render/ImageReadTGA.h"
#include "tools/content/RiderContent.h"

#include <SDL.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace kit::gfx;

namespace {

// The window and the shared camera rasters both use this size. Its 4:3 shape matches the 0.8 by
// 0.6 view window, so nothing is stretched.
constexpr int kWidth = 320, kHeight = 240;

// Positions are pixels, and the corners run from the top left round to the bottom left, with
// texture coordinates from (0,0) to (1,1). The triangles 3-2-0 and 2-1-0 share the diagonal
// between corners 0 and 2 and wind the same way. The scenes call this between CameraBeginUpdate
// and CameraEndUpdate.
void Quad(float x0, float y0, float x1, float y1, uint32_t colour) {
    Im2DVertex v[4];
    const float c[4][4] = {{x0, y0, 0, 0}, {x1, y0, 1, 0}, {x1, y1, 1, 1}, {x0, y1, 0, 1}};
    for (int i = 0; i < 4; ++i) {
        v[i].x = c[i][0];
        v[i].y = c[i][1];
        v[i].u = c[i][2];
        v[i].v = c[i][3];
        v[i].colour = colour;
    }
    Im2DRenderTriangle(v, 4, 3, 2, 0);
    Im2DRenderTriangle(v, 4, 2, 1, 0);
}

// A 64 by 64 checker of 8-pixel squares over two gradients. Pixel (8,0) gives 1 + 0, odd, so its
// second byte is 60; pixel (8,8) gives 2, even, so 220. Columns 48 to 63 get the lower alpha of
// 96. The caller owns the raster.
Raster* MakeTexture() {
    Raster* raster = RasterCreate(64, 64, 32, kRasterTexture | kFormat8888);
    // The pointer simply runs on from row to row, which counts on rows of exactly 64 * 4 = 256
    // bytes.
    uint8_t* p = RasterLock(raster, 0, kLockWrite);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x, p += 4) {
            bool check = ((x / 8) + (y / 8)) % 2 == 0;
            // The largest value is 63 * 4 = 252, so the gradient never wraps within a byte.
            p[0] = uint8_t(x * 4);
            p[1] = check ? 220 : 60;
            p[2] = uint8_t(y * 4);
            p[3] = uint8_t(x < 48 ? 255 : 96);
        }
    }
    RasterUnlock(raster);
    return raster;
}

// Set by main before the scenes run and freed by it afterwards. It stays null when the level file
// cannot be opened.
World* ringWorld = nullptr;

// The first level's world as the content builder wrote it into the run folder.
World* LoadRingWorld() {
    // The run folder is fixed when the tool is compiled, so the content must have been generated
    // there before this scene can show a world.
    std::string level = std::string(GFXCHECK_RUN_DIR) + "/data/pc/level01/";
    FILE* file = std::fopen((level + "objects/level.bsp").c_str(), "rb");
    if (!file) {
        std::fprintf(stderr, "gfxcheck: no ring world in %s\n", level.c_str());
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    uint8_t buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(file);
    // The TGA reader and the picture folder are set before WorldRead, so both are in place while
    // the world is being read.
    ImageRegisterImageFormat("tga", ImageReadTGA, ImageWriteTGA);
    ImageSetPath((level + "pc/").c_str());
    return WorldRead(bytes.data(), bytes.size());
}

// Puts the camera at `position` looking along `direction`, level.
void AimCamera(Camera* camera, V3 position, V3 direction) {
    // The matrix is written in place, so FrameUpdateObjects has to follow the last change.
    Matrix& m = *FrameGetMatrix(CameraGetFrame(camera));
    m.pos = position;
    m.at = Normalize(direction);
    // The cross product with the vertical is zero for a direction straight up or down, so such a
    // direction must not be passed. For a view along +z, right comes out as +x and up as +y.
    m.right = Normalize(Cross({0, 1, 0}, m.at));
    m.up = Cross(m.at, m.right);
    FrameUpdateObjects(CameraGetFrame(camera));
}

// Puts back the matrix a scene saved before AimCamera. The scenes share one camera, and those that
// never aim it rely on finding it where it started.
void RestoreCamera(Camera* camera, const Matrix& saved) {
    *FrameGetMatrix(CameraGetFrame(camera)) = saved;
    FrameUpdateObjects(CameraGetFrame(camera));
}

void SceneRingWorld(Camera* camera) {
    Matrix saved = *FrameGetMatrix(CameraGetFrame(camera));
    // From 45 units up, the centre of the view meets the height 0 at z = -120 + 90 = -30.
    AimCamera(camera, {0, 45, -120}, {0, -45, 90});
    float farPlane = CameraGetFarClipPlane(camera);
    // That point is about 100.6 units away, just past the shared far plane of 100, so the scene
    // widens the range and restores it at the end.
    CameraSetFarClipPlane(camera, 1000);
    CameraBeginUpdate(camera);
    CameraClear(camera, {50, 90, 50, 255}, kClearImage | kClearZ);
    // Without a world the picture is just the clear colour, and the other scenes still run.
    if (ringWorld)
        WorldRender(ringWorld);
    CameraEndUpdate(camera);
    CameraSetFarClipPlane(camera, farPlane);
    RestoreCamera(camera, saved);
}

// A rider at x, posed by a clip at a time (the model and clips as the builder makes them).
struct PosedRider {
    // The clip's name as MakeRiderClip takes it.
    const char* clip;
    float time, x;
};

// A small world for the riders, lit by an ambient light and a low sun.
struct RiderStage {
    // Plain pointers with no destructor: whoever calls OpenStage must hand the stage to CloseStage
    // once, with the same camera.
    World* world = nullptr;
    Light* ambient = nullptr;
    Light* sun = nullptr;
    Frame* sunFrame = nullptr;
};

// Builds the world, then attaches the shared camera and both lights. It has to run before the
// camera update that draws the riders.
RiderStage OpenStage(Camera* camera) {
    RiderStage stage;
    stage.world = WorldCreate({{-10, -10, -10}, {10, 10, 10}});
    WorldAddCamera(stage.world, camera);
    stage.ambient = LightCreate(kLightAmbient);
    LightSetColour(stage.ambient, {0.35f, 0.35f, 0.4f, 1});
    stage.sun = LightCreate(kLightDirectional);
    LightSetColour(stage.sun, {0.8f, 0.75f, 0.7f, 1});
    stage.sunFrame = FrameCreate();
    // The first rotation replaces the frame's matrix with a 40 degree tilt about x; the second is
    // applied after it and turns the tilted light 30 degrees about y.
    FrameRotate(stage.sunFrame, {1, 0, 0}, 40, kCombineReplace);
    FrameRotate(stage.sunFrame, {0, 1, 0}, 30, kCombinePostConcat);
    LightSetFrame(stage.sun, stage.sunFrame);
    WorldAddLight(stage.world, stage.ambient);
    WorldAddLight(stage.world, stage.sun);
    return stage;
}

// Undoes OpenStage: lights leave the world before they are destroyed, and the sun goes before the
// frame it is set on. The camera is only detached, since the later work still needs it.
void CloseStage(RiderStage& stage, Camera* camera) {
    WorldRemoveLight(stage.world, stage.ambient);
    WorldRemoveLight(stage.world, stage.sun);
    LightDestroy(stage.ambient);
    LightDestroy(stage.sun);
    FrameDestroy(stage.sunFrame);
    WorldRemoveCamera(stage.world, camera);
    WorldDestroy(stage.world);
}

// Rider type 0, read back from the file the builder's model makes, once per pose.
struct PosedRiders {
    // DestroyRiders frees everything held here. The clumps and clips are parallel: clips[i] poses
    // clumps[i].
    TexDictionary* dictionary = nullptr;
    std::vector<Clump*> clumps;
    std::vector<Animation*> clips;
};

// Builds the model once, writes it to memory and reads it back for each pose, so the reading and
// writing code is exercised too and each rider has a clump of its own to pose.
PosedRiders PoseRiders() {
    PosedRiders posed;
    posed.dictionary = content::MakeRiderDictionary(0);
    // The riders' dictionary is current only while the model is built and read; the earlier one is
    // put back before returning.
    TexDictionary* saved = TexDictionaryGetCurrent();
    TexDictionarySetCurrent(posed.dictionary);
    Clump* built = content::MakeRiderClump(0);
    std::vector<uint8_t> bytes;
    ClumpWrite(built, bytes);
    ClumpDestroy(built);
    const PosedRider riders[] = {
        {"ride_normal", 0.5f, 1.2f}, {"lean_left", 0.5f, 0}, {"punch_left", 0.3f, -1.2f}};
    for (const PosedRider& rider : riders) {
        Clump* clump = ClumpRead(bytes.data(), bytes.size());
        Hierarchy* hierarchy = FrameGetHierarchy(clump->frame);
        Animation* clip = content::MakeRiderClip(rider.clip);
        FrameTranslate(clump->frame, {rider.x, 0, 0}, kCombineReplace);
        // The clip is set first, then the time within it, and only then are the matrices computed,
        // because they must reflect both.
        InterpolatorSetCurrentAnim(hierarchy->interpolator, clip);
        InterpolatorSetCurrentTime(hierarchy->interpolator, rider.time);
        HierarchyUpdateMatrices(hierarchy);
        // Skinned parts are tied to the hierarchy of their own clump; sharing one would give all
        // three riders the same pose.
        for (Atomic* atomic : clump->atomics)
            SkinAtomicSetHierarchy(atomic, hierarchy);
        posed.clumps.push_back(clump);
        posed.clips.push_back(clip);
    }
    TexDictionarySetCurrent(saved);
    return posed;
}

// The clumps go first, because their interpolators were given the clips, and the dictionary goes
// last.
void DestroyRiders(PosedRiders& posed) {
    for (Clump* clump : posed.clumps)
        ClumpDestroy(clump);
    for (Animation* clip : posed.clips)
        AnimationDestroy(clip);
    TexDictionaryDestroy(posed.dictionary);
}

// The stage and the riders are set up before the camera update opens and torn down after it
// closes. The riders are destroyed before the world they were drawn in.
void SceneRiders(Camera* camera) {
    RiderStage stage = OpenStage(camera);
    PosedRiders posed = PoseRiders();
    Matrix saved = *FrameGetMatrix(CameraGetFrame(camera));
    AimCamera(camera, {1.9f, 1.3f, 2.6f}, {-0.55f, -0.25f, -0.8f});
    CameraBeginUpdate(camera);
    CameraClear(camera, {70, 90, 120, 255}, kClearImage | kClearZ);
    // Rider type 0's parts (B, D, F, M), as the riders show them.
    for (Clump* clump : posed.clumps) {
        for (size_t part = 0; part < clump->atomics.size(); ++part) {
            // The part index becomes a letter, 0 for A, 1 for B and so on, so B, D, F and M pick
            // atomics 1, 3, 5 and 12. The order of the atomics in the clump therefore matters.
            if (std::strchr("BDFM", int('A' + part)))
                AtomicRender(clump->atomics[part]);
        }
    }
    CameraEndUpdate(camera);
    RestoreCamera(camera, saved);
    DestroyRiders(posed);
    CloseStage(stage, camera);
}

void SceneTexturedQuad(Camera* camera, Raster* texture) {
    CameraBeginUpdate(camera);
    CameraClear(camera, {30, 30, 60, 255}, kClearImage | kClearZ);
    RenderStateSet(kStateTextureRaster, RasterHandle(texture));
    RenderStateSet(kStateTextureAddress, kAddressClamp);
    // Leaves a margin of 40 pixels at the sides and 30 at the top and bottom, where the clear
    // colour shows.
    Quad(40, 30, 280, 210, 0xFFFFFFFF);
    // Render state outlives the scene, so the texture is unset to keep it out of the scenes that
    // follow.
    RenderStateSet(kStateTextureRaster, 0);
    CameraEndUpdate(camera);
}

// Eleven parallel lines one unit below the origin, from z = 2 to z = 20, which converge with
// distance. The scene does not aim the camera, so it needs the starting position.
void SceneLines(Camera* camera) {
    CameraBeginUpdate(camera);
    CameraClear(camera, {0, 0, 0, 255}, kClearImage | kClearZ);
    std::vector<Im3DVertex> lines;
    for (int i = -5; i <= 5; ++i) {
        Im3DVertex a, b;
        a.position = {float(i), -1, 2};
        b.position = {float(i), -1, 20};
        a.colour = b.colour = i > 0 ? 0xFFFF4040 : 0xFF40FF40; // +x (red) shows left
        lines.push_back(a);
        lines.push_back(b);
    }
    // Im3DEnd closes only a transform that succeeded, so it stays inside the condition.
    if (Im3DTransform(lines.data(), int(lines.size()), nullptr, 0)) {
        Im3DRenderPrimitive(kPrimLineList);
        Im3DEnd();
    }
    CameraEndUpdate(camera);
}

// Each half has its own camera on a sub-raster of the shared colour raster, borrowing the shared
// frame. The shared camera must not be in an update here, as each player camera opens its own.
void SceneSplitScreen(Camera* camera) {
    const Rgba fills[2] = {{200, 40, 40, 255}, {40, 40, 200, 255}};
    for (int half = 0; half < 2; ++half) {
        Raster sub;
        // The top half starts at row 0 and the lower one at 1 * 240 / 2 = 120.
        RasterSubRaster(&sub, camera->frameBuffer, 0, half * kHeight / 2, kWidth, kHeight / 2);
        Camera* player = CameraCreate();
        CameraSetRaster(player, &sub);
        CameraSetFrame(player, camera->frame);
        CameraBeginUpdate(player);
        // These cameras get no depth raster, so only the image is cleared.
        CameraClear(player, fills[half], kClearImage);
        Quad(10, 10, 60, 40, 0xFFFFFFFF);
        CameraEndUpdate(player);
        // The sub-raster is a local of this pass, so the camera using it has to be destroyed
        // before the pass ends.
        CameraDestroy(player);
    }
}

// Reads the pixels back as tightly packed RGBA; the row stride of 0 tells libpng to work it out
// from the width. False when either the read or the write fails.
bool WritePng(const std::string& path, Raster* raster) {
    std::vector<uint8_t> rgba;
    if (!RasterReadPixels(raster, rgba)) {
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(raster->width);
    image.height = png_uint_32(raster->height);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

// False with the usage on stderr when the arguments are not "--out DIR" or nothing.
bool ParseArguments(int argc, char** argv, std::string& out) {
    for (int i = 1; i < argc; ++i) {
        // An --out with no folder after it falls through to the usage text. When the option is
        // repeated, the last folder wins.
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            out = argv[++i];
        } else {
            std::fprintf(stderr, "usage: gfxcheck [--out DIR]\n");
            return false;
        }
    }
    return true;
}

constexpr size_t kArenaSize = 2 << 20;
constexpr Uint32 kSceneShownMs = 2000;
constexpr Uint32 kFrameMs = 16;

// The window (hidden when the scenes go to files) with the engine started in it; null
// with a line on stderr when there is no GL 3.3.
SDL_Window* OpenWindow(bool hidden) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "gfxcheck: %s\n", SDL_GetError());
        return nullptr;
    }
    // SDL reads the GL attributes when it creates the window, so they must be set before that.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window =
        SDL_CreateWindow("gfxcheck", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight,
                         SDL_WINDOW_OPENGL | (hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN));
    // The order matters: each engine step builds on the one before, and the chain stops at the
    // first that fails.
    if (!window || !EngineInit(kDeviceGL, kArenaSize) || !EngineOpen(window) || !EngineStart()) {
        std::fprintf(stderr, "gfxcheck: no GL 3.3 context (%s)\n", SDL_GetError());
        return nullptr;
    }
    return window;
}

// Takes the engine down in the reverse order of OpenWindow, then the window, then SDL. Every
// raster, camera and world must be gone by now.
void CloseWindow(SDL_Window* window) {
    EngineStop();
    EngineClose();
    EngineTerm();
    SDL_DestroyWindow(window);
    SDL_Quit();
}

// The camera every scene draws with: its colour and depth rasters, the size of the
// window, and the checker texture.
struct CheckCamera {
    // These initialisers run in the order of declaration, before the constructor's body, and they
    // need a started engine.
    Raster* texture = MakeTexture();
    Raster* colour = RasterCreate(kWidth, kHeight, 0, kRasterCamera);
    Raster* depth = RasterCreate(kWidth, kHeight, 24, kRasterZBuffer);
    Frame* frame = FrameCreate();
    Camera* camera = CameraCreate();

    CheckCamera() {
        CameraSetRaster(camera, colour);
        CameraSetZRaster(camera, depth);
        CameraSetFrame(camera, frame);
        CameraSetNearClipPlane(camera, 0.1f);
        CameraSetFarClipPlane(camera, 100);
        CameraSetViewWindow(camera, {0.8f, 0.6f});
    }
    // The camera refers to the frame and the rasters, so it is destroyed before them.
    ~CheckCamera() {
        CameraDestroy(camera);
        FrameDestroy(frame);
        RasterDestroy(colour);
        RasterDestroy(depth);
        RasterDestroy(texture);
    }
    // A copy would destroy the same rasters, frame and camera a second time.
    CheckCamera(const CheckCamera&) = delete;
    CheckCamera& operator=(const CheckCamera&) = delete;
};

struct Scene {
    // Also the name of the picture file, without its extension.
    const char* name;
    void (*draw)(Camera*, Raster*);
};

// Lambdas without captures convert to plain function pointers, which lets scenes with different
// parameters share one signature. The scenes run in this order.
const Scene kScenes[] = {
    {"textured_quad", [](Camera* c, Raster* t) { SceneTexturedQuad(c, t); }},
    {"lines", [](Camera* c, Raster*) { SceneLines(c); }},
    {"split_screen", [](Camera* c, Raster*) { SceneSplitScreen(c); }},
    {"ring_world", [](Camera* c, Raster*) { SceneRingWorld(c); }},
    {"rider", [](Camera* c, Raster*) { SceneRiders(c); }},
};

// False with a line on stderr when the picture cannot be written.
bool WriteScene(const Scene& scene, const std::string& out, Raster* colour) {
    std::string path = out + "/" + scene.name + ".png";
    if (!WritePng(path, colour)) {
        std::fprintf(stderr, "gfxcheck: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("gfxcheck: wrote %s\n", path.c_str());
    return true;
}

// The picture in the window for two seconds; closing the window ends it early.
void ShowScene(Camera* camera, SDL_Window* window) {
    // The scene was drawn once beforehand; this loop only shows the finished raster again and
    // keeps the window answering events.
    for (Uint32 start = SDL_GetTicks(); SDL_GetTicks() - start < kSceneShownMs;) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) {
                start = 0;
            }
        }
        CameraShowRaster(camera, window, 1);
        SDL_Delay(kFrameMs);
    }
}

// Every scene, into a file under `out` or, without it, in the window; the count of
// pictures that could not be written.
int DrawScenes(const CheckCamera& check, SDL_Window* window, const std::string& out) {
    // A picture that fails is counted and the remaining scenes still run.
    int failures = 0;
    if (!out.empty()) {
        std::filesystem::create_directories(out);
    }
    for (const Scene& scene : kScenes) {
        scene.draw(check.camera, check.texture);
        if (out.empty()) {
            // The raster is shared, so it must be shown or written before the next scene clears
            // it.
            ShowScene(check.camera, window);
        } else if (!WriteScene(scene, out, check.colour)) {
            ++failures;
        }
    }
    return failures;
}

} // namespace

int main(int argc, char** argv) {
    std::string out;
    if (!ParseArguments(argc, argv, out)) {
        return 2;
    }
    SDL_Window* window = OpenWindow(!out.empty());
    if (!window) {
        return 1;
    }
    int failures = 0;
    {
        // The inner block makes the camera and its rasters go away before CloseWindow stops the
        // engine.
        CheckCamera check;
        ringWorld = LoadRingWorld();
        failures = DrawScenes(check, window, out);
        WorldDestroy(ringWorld);
    }
    CloseWindow(window);
    return failures ? 1 : 0;
}
