#pragma once
// What the menu manager's 3-D scene owns (BrisanMenuScene.cpp builds, draws and releases
// it): the showroom riders, one per character, each playing its standing clip in a loop;
// the showroom bikes and the alley they stand in, the menu camera that draws them
// with the picture it draws into (the menu texture, put on the screen's target model),
// the showroom's camera path, the scene's two lights and the world that holds them
// while the scene draws (the menus have no level of their own), and the environment-map
// frames of the loaded models; the track selection's map (its plate, the markers, the
// reticle, the routes with the texture matrices that scroll their dashes) and its motion.
//
// Models are loaded with the manager's loading flags: 9 for the riders, 10 for the bikes,
// the alley and the map, 2 for the caustics.
#include "frontend/MenuMap.h"
#include "render/AnimatedClump.h"
#include "render/Camera.h"
#include "render/Clump.h"
#include "render/Light.h"
#include "render/SplineCameraControl.h"
#include "render/World.h"

#include <array>
#include <memory>
#include <vector>

namespace kit::gfx {
class Frame;
class Material;
class Texture;
class UVTransform;
} // namespace kit::gfx

class MenuScene {
public:
    static constexpr int kRiders = 6;
    static constexpr int kRiderFlags = 9;
    static constexpr int kBikes = 18;
    static constexpr int kCaustics = 10;
    static constexpr int kCameraSize = 1024;
    static constexpr float kCameraViewWindow = 0.5f;
    static constexpr float kCameraNearClip = 0.2f, kCameraFarClip = 20.0f;
    static constexpr int kModelFlags = 10;
    static constexpr int kCausticsFlags = 2;
    static constexpr int kRoutes = menumap::kRoutes;
    enum Marker { kCityMarker, kUnlockedMarker, kCityPulse, kPlayerMarker, kPlayerPulse, kMarkers };

    MenuScene();
    MenuScene(const MenuScene&) = delete;
    MenuScene& operator=(const MenuScene&) = delete;
    ~MenuScene();

    // The lights, the world, the menu camera and its texture, the camera path; false
    // (logged) when the camera or its texture cannot be made: the scene then draws nothing.
    bool Create();
    // The bikes (the archive "<PP>\bikes\menubikes.dat" added meanwhile) and the alley.
    void LoadObjects();
    // Every model whose environment-mapped materials have no frame gets one for each.
    void AddEnvMapFrames(Clump& model);
    // The frames follow the menu camera's, x and y scaled by `scale`; or stand at rest.
    void SetEnvMapFrames(float scale);
    void ResetEnvMapFrames();
    // The alley's clumps: dressing, walls, floor, then the caustics.
    std::vector<Clump*> ShowroomClumps() const;
    // The map's clumps: the plate, the markers, the reticle and the routes.
    std::vector<Clump*> MapClumps() const;
    // Every textured material of route r's dashes moves its texture by route r's matrix.
    void BindRouteMaterials(int route);

    AmbientLight ambient;
    DirectionalLight directional;
    bool lightsMade = false;
    World world; // holds the lights while the scene draws
    std::unique_ptr<Camera> camera;
    kit::gfx::Texture* menuTexture = nullptr; // over the camera's frame raster, not owning it
    std::unique_ptr<SplineCameraControl> cameraPath;
    std::array<std::unique_ptr<AnimatedClump>, kRiders> riders;
    int shownCharacter = -1; // the rider the last update placed; -1 while none shows
    std::array<std::unique_ptr<Clump>, kBikes> bikes;
    std::unique_ptr<Clump> floor, walls, dressing;
    std::array<std::unique_ptr<Clump>, kCaustics> caustics;
    std::unique_ptr<Clump> mapPlate, reticle;
    std::array<std::unique_ptr<Clump>, kMarkers> markers;
    std::array<std::unique_ptr<Clump>, kRoutes> routes, unlockedRoutes;
    std::array<kit::gfx::UVTransform*, kRoutes> routeMatrices = {}; // owned
    // The map's motion and what its last update asked to draw.
    menumap::MapMotion mapMotion;
    menumap::MapFrame mapFrame;

    struct EnvMapFrame {
        kit::gfx::Material* material;
        kit::gfx::Frame* frame;
    };
    std::vector<EnvMapFrame> envMapFrames;

private:
    std::unique_ptr<Clump> LoadModel(const std::string& file, const char* texturePath, int flags);
    void LoadRiders();
    void LoadBikes();
    void LoadShowroom();
    void LoadMap();
};
