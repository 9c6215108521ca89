#pragma once
// What the menu manager's 3-D scene owns (BrisanMenuScene.cpp builds, draws and releases
// it): the showroom bikes and the alley they stand in, the menu camera that draws them
// with the picture it draws into (the menu texture, put on the screen's target model),
// the showroom's camera path, the scene's two lights and the world that holds them
// while the scene draws (the menus have no level of their own), and the environment-map
// frames of the loaded models.
//
// Models are loaded with the manager's loading flags: 10 for the bikes and the alley,
// 2 for the caustics.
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
} // namespace kit::gfx

class MenuScene {
public:
    static constexpr int kBikes = 18;
    static constexpr int kCaustics = 10;
    static constexpr int kCameraSize = 1024;
    static constexpr float kCameraViewWindow = 0.5f;
    static constexpr float kCameraNearClip = 0.2f, kCameraFarClip = 20.0f;
    static constexpr int kModelFlags = 10;
    static constexpr int kCausticsFlags = 2;

    MenuScene() = default;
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

    AmbientLight ambient;
    DirectionalLight directional;
    bool lightsMade = false;
    World world; // holds the lights while the scene draws
    std::unique_ptr<Camera> camera;
    kit::gfx::Texture* menuTexture = nullptr; // over the camera's frame raster, not owning it
    std::unique_ptr<SplineCameraControl> cameraPath;
    std::array<std::unique_ptr<Clump>, kBikes> bikes;
    std::unique_ptr<Clump> floor, walls, dressing;
    std::array<std::unique_ptr<Clump>, kCaustics> caustics;

    struct EnvMapFrame {
        kit::gfx::Material* material;
        kit::gfx::Frame* frame;
    };
    std::vector<EnvMapFrame> envMapFrames;

private:
    std::unique_ptr<Clump> LoadModel(const std::string& file, const char* texturePath, int flags);
    void LoadBikes();
    void LoadShowroom();
};
