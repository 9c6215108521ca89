// The menu manager's 3-D scene: the rider the rider selections show standing (drawn
// through an item viewport over each visible "3dcharacter" item, after the screen), the
// showroom the bike selection shows its bike in and the track selection's map, each
// drawn into the menu camera whose picture lands on the screen's target model
// ("biketarget", "maptarget"), and the viewports that screens draw 3-D objects into.
//
// The scene is made by Init (unless the manager runs without it) and released by
// Shutdown. The update, while the screen has "3dcharacter", places the rider of the turn's
// player's character and plays its clip (from the start whenever the character changes
// or the item comes back); it places the chosen bikes, updates the alley and the map's
// clumps, runs the showroom's camera path while the screen has "3dbike" (from its start
// each time such a screen opens) and moves the map while it has "overlandmap"
// (menumap::UpdateMapMotion; the command TrackSelectionLoad places the map at once).
// Render draws the showroom and the map before the screen while their items show, so the
// targets show this frame's picture, and the riders after it.
//
// Every way out of a drawing puts back what it changed: the current camera (and the
// menu camera's projection), the lights (their states, the ambient light's colour and
// intensity, none left in the world) and the render states.
//
// Index
//   [SECTION] The scene's objects
//   [SECTION] Start and end
//   [SECTION] Frame
//   [SECTION] Showroom
//   [SECTION] Map
//   [SECTION] Item viewports
#include "frontend/BrisanMenu.h"

#include "core/Debug.h"
#include "core/FileSystem.h"
#include "core/TimeInfo.h"
#include "frontend/LoadingScreen.h"
#include "frontend/MenuDisplayInfo.h"
#include "frontend/MenuScene.h"
#include "frontend/menu/MenuClump.h"
#include "game/GameParameters.h"
#include "game/SaveData.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/geometry.h"
#include "kit/gfx/texture.h"
#include "physics/Bike.h"
#include "render/Billboard.h"
#include "render/ClumpAlpha.h"
#include "render/RenderStateSaver.h"
#include "render/RwGraphics.h"
#include "render/TextureManager.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace gfx = kit::gfx;

namespace {

constexpr const char* kRiderArchive = "<PP>\\characters\\characters.dat";
constexpr const char* kRiderFolder = "<CP>\\Menu\\Objects\\Riders\\male_";
constexpr const char* kRiderTextureFolder = "<PP>\\Menu\\Objects\\Riders\\male_";
constexpr int kRidersLoadedProgress = 5;
constexpr const char* kBikeArchive = "<PP>\\bikes\\menubikes.dat";
constexpr const char* kMenuBikeFile = "menuBike.dff";
constexpr const char* kShowroomFolder = "<CP>\\Menu\\Objects\\Showroom\\";
constexpr const char* kShowroomTextures = "<PP>\\Menu\\Objects\\<TP>\\";
constexpr const char* kTextureSet = "<TP>\\";
constexpr const char* kDictionaryExtension = ".dict";
constexpr int kBikesLoadedProgress = 6;

constexpr const char* kRiderItem = "3dcharacter";
constexpr const char* kBikeItem = "3dbike";
constexpr const char* kBikeTarget = "biketarget";
constexpr const char* kMapItem = "overlandmap";
constexpr const char* kMapTarget = "maptarget";

constexpr const char* kMapFolder = "<CP>\\Menu\\Objects\\TrackSelection\\";
constexpr const char* kMapTextures = "<CP>\\Menu\\Objects\\TrackSelection\\<TP>\\";
constexpr const char* kMarkerFiles[MenuScene::kMarkers] = {"Map_MkCity.dff", "Map_MkUnlocked.dff",
                                                           "Map_MkCityPulse.dff", "Map_MkPlayer.dff",
                                                           "Map_MkPlayerPulse.dff"};
constexpr float kMapNearClip = 0.05f, kMapFarClip = 50.0f;
constexpr float kMapAmbient = 1.0f;
constexpr float kGrownMarker = 1.2f; // the unlocked marker and the pulse
constexpr float kDegreesToRadians = 0.017453292f;
const Color kOpaqueBlack = Color::FromRGBA(0.0f, 0.0f, 0.0f, 1.0f);

const Vector3 kUp{0.0f, 1.0f, 0.0f};
const Vector3 kAlongX{1.0f, 0.0f, 0.0f};
const Vector3 kAlongZ{0.0f, 0.0f, 1.0f};
const Color kWhite = Color::FromRGBA(1.0f, 1.0f, 1.0f, 1.0f);

// The scene's lights as Init makes them.
constexpr float kAmbientIntensity = 0.5f;
constexpr float kDirectionalIntensity = 1.0f;
constexpr float kDirectionalTilt = 0.7853982f; // 45 degrees about x
constexpr int kMenuTextureFilter = gfx::kFilterMipLinear;

// The rider stands at the origin facing the viewport's camera, lit by a dim ambient light
// and the directional light turned as the rider's display settings say.
constexpr float kRiderTurn = 3.1415927f;
constexpr float kRiderAmbient = 0.2f;

// The showroom: the bike on its stand, turned to the camera's path and leaning on its
// stand, its wheels on the floor (the model's origin is 0.45 m above its tyres' feet).
const Vector3 kBikeStand{0.0f, 0.45f, 0.0f};
constexpr float kBikeYaw = 1.1292279f;   // 64.7 degrees about y
constexpr float kBikeLean = 0.17453292f; // 10 degrees about z
constexpr float kShowroomNearClip = 0.5f, kShowroomFarClip = 20.0f;
constexpr float kShowroomAmbient = 0.1f;
constexpr float kCausticsAmbient = 1.0f;
constexpr float kExtraLightIntensity = 0.5f;
constexpr float kHalfTurn = 3.1415925f;
constexpr float kShowroomEnvMapScale = 5.0f;
const Vector3 kMirrored{1.0f, -1.0f, 1.0f};
const Vector3 kUnscaled{1.0f, 1.0f, 1.0f};

Quaternion StandingBike(float lean) {
    return Quaternion::FromAxisAngle(kBikeYaw, kUp) * Quaternion::FromAxisAngle(lean, kAlongZ);
}

// The bike a player slot (1 or 2) has chosen; -1 outside the bikes.
int ChosenBike(int player) {
    const GameParameters* parameters = GameParameters::Instance();
    if (player < GameParameters::kFirstPlayerSlot || player >= GameParameters::kPlayerSlots) {
        return -1;
    }
    constexpr int kBikesPerCategory = 5;
    const int bike =
        parameters->player_category[player] * kBikesPerCategory + parameters->player_subcatbike[player];
    return bike >= 0 && bike < MenuScene::kBikes ? bike : -1;
}

// The character (0 to 5) of the turn's player.
int ShownCharacter() {
    const GameParameters* parameters = GameParameters::Instance();
    const int player = std::clamp(parameters->turn_player, GameParameters::kFirstPlayerSlot,
                                  GameParameters::kPlayerSlots - 1);
    return std::clamp(parameters->player_character[player], 0, MenuScene::kRiders - 1);
}

// Plays the clip forwards in a loop at real time.
class LoopingClip : public AnimationControl {
public:
    void Update(float dt) override {
        if (!animated) {
            return;
        }
        const float duration = animated->GetDuration();
        const float time = animated->GetTime() + dt;
        animated->SetTime(duration > 0.0f ? std::fmod(time, duration) : 0.0f);
    }
    void SetAnimated(Animated* target) override { animated = target; }
    bool IsFinished() override { return false; }

private:
    Animated* animated = nullptr;
};

// Every textured material of the model takes the texture (one reference each).
void PutTextureOn(Clump& model, gfx::Texture* texture) {
    std::vector<gfx::Atomic*> atomics;
    model.GetAtomics(atomics);
    for (gfx::Atomic* atomic : atomics) {
        if (!atomic->geometry) {
            continue;
        }
        for (gfx::Material* material : atomic->geometry->materials) {
            if (material->texture && material->texture != texture) {
                gfx::MaterialSetTexture(material, texture);
            }
        }
    }
}

void Place(Clump& model, const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
    model.SetPosition(position);
    model.SetRotation(rotation);
    model.SetScale(scale);
    model.Update(0.0f);
}

// Draws the model mirrored in the floor (y = 0): its place mirrored, its rotation the
// mirror's, its scale flipped on y; its own place back afterwards.
void DrawMirrored(Clump& model, const Quaternion& mirroredRotation) {
    const Vector3 position = *model.GetPosition();
    const Quaternion rotation = *model.GetRotation();
    Place(model, Vector3(position.x, -position.y, position.z), mirroredRotation, kMirrored);
    model.Render();
    Place(model, position, rotation, kUnscaled);
}

// The scene's lights in its world for one drawing: the world's lights remembered and
// switched off, the ambient light's colour and intensity remembered; the destructor takes
// every light it added out of the world and puts all back.
class SceneLighting {
public:
    explicit SceneLighting(MenuScene& scene) : scene(scene) {
        scene.world.GetLightStates(states);
        scene.world.DisableLights();
        colour = scene.ambient.GetColor();
        intensity = scene.ambient.GetIntensity();
    }
    ~SceneLighting() {
        for (Light* light : added) {
            scene.world.RemoveLight(light);
        }
        scene.ambient.SetColor(colour, intensity);
        scene.world.SetLightStates(states);
    }
    SceneLighting(const SceneLighting&) = delete;
    SceneLighting& operator=(const SceneLighting&) = delete;

    void Add(Light& light) {
        light.SetEnabled(true);
        scene.world.AddLight(&light, true);
        added.push_back(&light);
    }

private:
    MenuScene& scene;
    std::vector<bool> states;
    std::vector<Light*> added;
    Color colour;
    float intensity = 0.0f;
};

// Makes a camera current for one drawing and the one that was current again after.
class CurrentCamera {
public:
    explicit CurrentCamera(Camera* camera) : previous(RwGraphics::Instance()->GetCamera()) {
        RwGraphics::Instance()->SetCamera(camera, false);
    }
    ~CurrentCamera() { RwGraphics::Instance()->SetCamera(previous, false); }
    CurrentCamera(const CurrentCamera&) = delete;
    CurrentCamera& operator=(const CurrentCamera&) = delete;

private:
    Camera* previous;
};

// A camera's projection for one drawing, the old one back after.
class KeptProjection {
public:
    KeptProjection(Camera& camera, int projection)
        : camera(camera), previous(camera.GetRwCamera()->projection) {
        camera.SetProjection(projection);
    }
    ~KeptProjection() { camera.SetProjection(previous); }
    KeptProjection(const KeptProjection&) = delete;
    KeptProjection& operator=(const KeptProjection&) = delete;

private:
    Camera& camera;
    int previous;
};

// The screen's target model (a MenuClump of that name) takes the scene's picture.
void PutPictureOnTarget(Menu* screen, const char* name, gfx::Texture* picture) {
    if (!screen || !screen->HasItem(name)) {
        return;
    }
    auto* target = dynamic_cast<MenuClump*>(screen->GetItem(name));
    if (target && target->GetClump()) {
        PutTextureOn(*target->GetClump(), picture);
    }
}

bool ShowsItem(Menu& screen, const char* name) {
    for (int n = 0; screen.HasItem(name, n); ++n) {
        if (screen.GetItem(name, n)->IsVisible()) {
            return true;
        }
    }
    return false;
}

} // namespace

// [SECTION] The scene's objects

MenuScene::MenuScene() {
    for (gfx::UVTransform*& matrix : routeMatrices) {
        matrix = gfx::UVTransformCreate();
    }
}

MenuScene::~MenuScene() {
    for (size_t r = 0; r < routeMatrices.size(); ++r) {
        routes[r].reset(); // its materials let go of the matrix
        gfx::UVTransformDestroy(routeMatrices[r]);
    }
    for (const EnvMapFrame& entry : envMapFrames) {
        if (entry.material->envMapFrame == entry.frame) {
            entry.material->envMapFrame = nullptr;
        }
        gfx::FrameDestroy(entry.frame);
    }
    envMapFrames.clear();
    for (Light* light : std::vector<Light*>(world.GetLights())) {
        world.RemoveLight(light);
    }
    if (camera) {
        camera->LeaveWorld();
    }
    if (menuTexture) {
        menuTexture->raster = nullptr; // the camera's: it goes with the camera
        gfx::TextureDestroy(menuTexture);
    }
    if (camera) {
        camera->Destroy();
    }
}

bool MenuScene::Create() {
    lightsMade = ambient.Create() && directional.Create();
    if (lightsMade) {
        ambient.SetColor(kWhite, kAmbientIntensity);
        directional.SetColor(kWhite, kDirectionalIntensity);
        directional.SetRotation(Quaternion::FromAxisAngle(kDirectionalTilt, kAlongX));
    }
    RenderWare::CreateWorld(&world);
    cameraPath = std::make_unique<SplineCameraControl>();
    cameraPath->Activate();
    auto made = std::make_unique<Camera>();
    constexpr bool kZRaster = true, kCameraTexture = true;
    constexpr int kFrameDepth = 32, kZDepth = 24;
    if (!made->Create(kCameraSize, kCameraSize, kZRaster, kCameraTexture, kFrameDepth, kZDepth)) {
        DebugError("BrisanMenu: the menu camera (%d x %d) cannot be made; the 3-D scene is not drawn\n",
                   kCameraSize, kCameraSize);
        return false;
    }
    made->SetProjection(gfx::kPerspective);
    gfx::CameraSetViewWindow(made->GetRwCamera(), {kCameraViewWindow, kCameraViewWindow});
    made->SetClipPlanes(kCameraNearClip, kCameraFarClip);
    menuTexture = gfx::TextureCreate(made->GetRaster());
    if (!menuTexture) {
        DebugError("BrisanMenu: the menu texture cannot be made; the 3-D scene is not drawn\n");
        made->Destroy();
        return false;
    }
    gfx::TextureSetFilterMode(menuTexture, kMenuTextureFilter);
    made->JoinWorld(&world);
    camera = std::move(made);
    return true;
}

std::unique_ptr<Clump> MenuScene::LoadModel(const std::string& file, const char* texturePath, int flags) {
    auto model = std::make_unique<Clump>();
    model->LoadClump(file.c_str(), texturePath, flags);
    AddEnvMapFrames(*model);
    return model;
}

void MenuScene::AddEnvMapFrames(Clump& model) {
    std::vector<gfx::Atomic*> atomics;
    model.GetAtomics(atomics);
    for (gfx::Atomic* atomic : atomics) {
        if (!atomic->geometry) {
            continue;
        }
        for (gfx::Material* material : atomic->geometry->materials) {
            const bool reflects =
                material->effectType == gfx::kEffectEnvMap || material->effectType == gfx::kEffectBumpEnvMap;
            if (reflects && !material->envMapFrame) {
                material->envMapFrame = gfx::FrameCreate();
                envMapFrames.push_back({material, material->envMapFrame});
            }
        }
    }
}

void MenuScene::SetEnvMapFrames(float scale) {
    if (!camera || !camera->GetFrame()) {
        return;
    }
    gfx::Matrix view = gfx::FrameGetLTM(camera->GetFrame());
    view.right = view.right * scale;
    view.up = view.up * scale;
    for (const EnvMapFrame& entry : envMapFrames) {
        gfx::FrameTransform(entry.frame, view, gfx::kCombineReplace);
    }
}

void MenuScene::ResetEnvMapFrames() {
    for (const EnvMapFrame& entry : envMapFrames) {
        gfx::FrameTransform(entry.frame, gfx::Matrix{}, gfx::kCombineReplace);
    }
}

namespace {

// The texture folder's dictionary (the folder's path without its last "\\", ".dict")
// made current: read when its file exists, an empty one made otherwise. The one current
// before comes back when it goes.
class FolderDictionary {
public:
    explicit FolderDictionary(const std::string& folder) : previous(gfx::TexDictionaryGetCurrent()) {
        TextureManager* textures = TextureManager::Instance();
        const std::string file = folder.substr(0, folder.size() - 1) + kDictionaryExtension;
        gfx::TexDictionary* dictionary = nullptr;
        if (FileSystem::Instance()->FileExists(file.c_str())) {
            dictionary = textures->ReadDictionary(file.c_str(), true);
        }
        gfx::TexDictionarySetCurrent(dictionary ? dictionary : textures->CreateDictionary());
    }
    ~FolderDictionary() { gfx::TexDictionarySetCurrent(previous); }
    FolderDictionary(const FolderDictionary&) = delete;
    FolderDictionary& operator=(const FolderDictionary&) = delete;

private:
    gfx::TexDictionary* previous;
};

} // namespace

void MenuScene::LoadRiders() {
    FileSystem* files = FileSystem::Instance();
    files->AddDataFile(kRiderArchive, true);
    for (int n = 1; n <= kRiders; ++n) {
        const std::string number = std::to_string(n);
        const std::string folder = kRiderFolder + number + "\\";
        const std::string riderFolder = kRiderTextureFolder + number + "\\";
        const std::string textures = riderFolder + kTextureSet;
        FolderDictionary dictionary(riderFolder);
        auto rider = std::make_unique<AnimatedClump>();
        rider->LoadClump((folder + "male_0" + number + ".dff").c_str(), textures.c_str(), kRiderFlags);
        AddEnvMapFrames(*rider);
        if (rider->LoadAnimation((folder + "idle_0" + number + ".anm").c_str())) {
            rider->SetAnimation(0, 0.0f);
            rider->SetAnimationControl(new LoopingClip());
        } else {
            DebugWarning("BrisanMenu: rider %d has no standing clip; it stands still\n", n);
        }
        riders[size_t(n - 1)] = std::move(rider);
    }
    files->RemoveDataFile(kRiderArchive);
}

// The first bike of each model loads the model; the others are clones drawn with their
// own folder's textures. Each folder's dictionary is read (an empty one made when its
// file is missing) and current while its bike is made.
void MenuScene::LoadBikes() {
    int firstOfModel[kBikeModelCount];
    std::fill(std::begin(firstOfModel), std::end(firstOfModel), -1);
    for (int bike = 0; bike < kBikes; ++bike) {
        const std::string folder = Bike::VariantFolder(bike);
        FolderDictionary dictionary(folder);
        const std::string texturePath = folder + kTextureSet;
        const int model = Bike::ModelOfVariant(bike);
        if (firstOfModel[model] < 0) {
            firstOfModel[model] = bike;
            bikes[size_t(bike)] = LoadModel("<PP>" + Bike::ModelFolder(model) + kMenuBikeFile,
                                            texturePath.c_str(), kModelFlags);
        } else {
            bikes[size_t(bike)].reset(bikes[size_t(firstOfModel[model])]->Clone());
            ClonedClumpWrapper ownTextures(bikes[size_t(bike)].get(), texturePath.c_str(), "");
            AddEnvMapFrames(*bikes[size_t(bike)]);
        }
    }
}

void MenuScene::LoadShowroom() {
    const std::string folder = kShowroomFolder;
    floor = LoadModel(folder + "alley_floor.dff", kShowroomTextures, kModelFlags);
    walls = LoadModel(folder + "alley_walls.dff", kShowroomTextures, kModelFlags);
    dressing = LoadModel(folder + "alley_dressing.dff", kShowroomTextures, kModelFlags);
    constexpr int kCausticsPerRow = kCaustics / 2;
    for (int n = 0; n < kCausticsPerRow; ++n) {
        for (const char row : {'a', 'b'}) {
            const std::string file = folder + "alley_caustics" + std::to_string(n + 1) + row + ".dff";
            caustics[size_t(n * 2 + (row - 'a'))] = LoadModel(file, kShowroomTextures, kCausticsFlags);
        }
    }
}

void MenuScene::LoadMap() {
    const std::string folder = kMapFolder;
    mapPlate = LoadModel(folder + "Map_Plate.dff", kMapTextures, kModelFlags);
    for (int marker = 0; marker < kMarkers; ++marker) {
        markers[size_t(marker)] = LoadModel(folder + kMarkerFiles[marker], kMapTextures, kModelFlags);
    }
    reticle = LoadModel(folder + "Map_Reticle.dff", kMapTextures, kModelFlags);
    for (int r = 0; r < kRoutes; ++r) {
        const std::string number = std::to_string(r + 1);
        unlockedRoutes[size_t(r)] =
            LoadModel(folder + "UnlockedRoute_" + number + ".dff", kMapTextures, kModelFlags);
        routes[size_t(r)] = LoadModel(folder + "Route_" + number + ".dff", kMapTextures, kModelFlags);
        BindRouteMaterials(r);
    }
}

void MenuScene::BindRouteMaterials(int route) {
    std::vector<gfx::Atomic*> atomics;
    routes[size_t(route)]->GetAtomics(atomics);
    for (gfx::Atomic* atomic : atomics) {
        if (!atomic->geometry) {
            continue;
        }
        for (gfx::Material* material : atomic->geometry->materials) {
            if (material->texture) {
                gfx::MaterialSetUVTransform(material, routeMatrices[size_t(route)]);
            }
        }
    }
}

void MenuScene::LoadObjects() {
    LoadRiders();
    LoadingScreen::Instance()->ShowProgress(kRidersLoadedProgress, true);
    FileSystem* files = FileSystem::Instance();
    files->AddDataFile(kBikeArchive, true);
    LoadBikes();
    LoadingScreen::Instance()->ShowProgress(kBikesLoadedProgress, true);
    LoadShowroom();
    LoadMap();
    files->RemoveDataFile(kBikeArchive);
}

std::vector<Clump*> MenuScene::MapClumps() const {
    std::vector<Clump*> clumps = {mapPlate.get(), reticle.get()};
    for (const std::unique_ptr<Clump>& marker : markers) {
        clumps.push_back(marker.get());
    }
    for (size_t r = 0; r < routes.size(); ++r) {
        clumps.push_back(unlockedRoutes[r].get());
        clumps.push_back(routes[r].get());
    }
    clumps.erase(std::remove(clumps.begin(), clumps.end(), nullptr), clumps.end());
    return clumps;
}

std::vector<Clump*> MenuScene::ShowroomClumps() const {
    std::vector<Clump*> clumps = {dressing.get(), walls.get(), floor.get()};
    for (const std::unique_ptr<Clump>& caustic : caustics) {
        clumps.push_back(caustic.get());
    }
    clumps.erase(std::remove(clumps.begin(), clumps.end(), nullptr), clumps.end());
    return clumps;
}

// [SECTION] Start and end

BrisanMenu::BrisanMenu() = default;
BrisanMenu::~BrisanMenu() = default;

void BrisanMenu::InitScene() {
    scene = std::make_unique<MenuScene>();
    LoadMenuObjects();
    scene->Create();
    bikeScreenShown = false;
}

void BrisanMenu::LoadMenuObjects() { scene->LoadObjects(); }

void BrisanMenu::ShutdownScene() { scene.reset(); }

// [SECTION] Frame

void BrisanMenu::UpdateScene(float dt) {
    if (!scene || !screen) {
        return;
    }
    UpdateRider(dt);
    for (int player : {GameParameters::kFirstPlayerSlot, GameParameters::kFirstPlayerSlot + 1}) {
        const int bike = ChosenBike(player);
        if (Clump* model = bike >= 0 ? scene->bikes[size_t(bike)].get() : nullptr) {
            model->SetPosition(kBikeStand);
            model->SetRotation(StandingBike(-kBikeLean));
            model->Update(dt);
        }
    }
    for (const std::vector<Clump*>& clumps : {scene->ShowroomClumps(), scene->MapClumps()}) {
        for (Clump* clump : clumps) {
            clump->Update(dt);
        }
    }
    if (screen->HasItem(kMapItem)) {
        UpdateMap(dt, true);
    }
    const bool bikeScreen = screen->HasItem(kBikeItem);
    if (bikeScreen && !bikeScreenShown) {
        scene->cameraPath->Restart();
    }
    bikeScreenShown = bikeScreen;
    if (bikeScreen && scene->camera) {
        scene->cameraPath->Update(dt);
        RwFrameWrapper frame(scene->camera->GetFrame());
        scene->cameraPath->ApplyToFrame(frame);
    }
}

void BrisanMenu::UpdateRider(float dt) {
    if (!screen->HasItem(kRiderItem)) {
        scene->shownCharacter = -1; // its clip starts afresh when the item comes back
        return;
    }
    const int character = ShownCharacter();
    AnimatedClump* rider = scene->riders[size_t(character)].get();
    if (!rider) {
        return;
    }
    if (character != scene->shownCharacter) {
        rider->SetTime(0.0f);
        scene->shownCharacter = character;
    }
    rider->SetPosition(Vector3());
    rider->SetRotation(Quaternion::FromAxisAngle(kRiderTurn, kUp));
    rider->Update(dt);
}

void BrisanMenu::DrawRiders() {
    if (!scene || !screen || !scene->lightsMade) {
        return;
    }
    const int character = ShownCharacter();
    AnimatedClump* rider = scene->riders[size_t(character)].get();
    const CharacterDisplayInfo* display = CharacterDisplayInfo::Get(character);
    for (int n = 0; rider && display && screen && screen->HasItem(kRiderItem, n); ++n) {
        MenuItem* item = screen->GetItem(kRiderItem, n);
        if (!item->IsVisible()) {
            continue;
        }
        std::unique_ptr<SubCamera> viewport = BeginItemViewport(
            item->GetRect(), display->viewX, display->viewY, display->idlePosition, display->idleRotation);
        if (!viewport) {
            continue;
        }
        viewport->JoinWorld(&scene->world);
        scene->ResetEnvMapFrames();
        {
            SceneLighting lighting(*scene);
            scene->ambient.SetColor(kWhite, kRiderAmbient);
            lighting.Add(scene->ambient);
            lighting.Add(scene->directional);
            scene->directional.SetRotation(display->lightRotation);
            RenderStateSaver states;
            states.Set(gfx::kStateSrcBlend, gfx::kBlendSrcAlpha);
            states.Set(gfx::kStateDestBlend, gfx::kBlendInvSrcAlpha);
            rider->Render();
        }
        viewport->LeaveWorld();
        EndItemViewport(std::move(viewport));
    }
}

void BrisanMenu::DrawSceneTargets() {
    if (!scene || !screen) {
        return;
    }
    if (ShowsItem(*screen, kBikeItem)) {
        DrawBikeShowroom(GameParameters::Instance()->turn_player); // one picture serves every item
    }
    if (ShowsItem(*screen, kMapItem)) {
        DrawMap();
    }
}

// [SECTION] Showroom

void BrisanMenu::DrawBikeShowroom(int player) {
    const int bike = ChosenBike(player);
    Clump* model = scene && bike >= 0 ? scene->bikes[size_t(bike)].get() : nullptr;
    Camera* camera = scene ? scene->camera.get() : nullptr;
    if (!model || !camera || !scene->lightsMade) {
        return;
    }
    CurrentCamera current(camera);
    camera->SetClipPlanes(kShowroomNearClip, kShowroomFarClip);
    camera->Clear(kWhite, gfx::kClearImage | gfx::kClearZ);
    if (!camera->BeginUpdate()) {
        return;
    }
    DrawShowroom(*model, GameParameters::Instance()->GetSaveData(true)->IsBikeUnlocked(bike));
    camera->EndUpdate();
    PutPictureOnTarget(screen.get(), kBikeTarget, scene->menuTexture);
}

void BrisanMenu::DrawShowroom(Clump& bike, bool unlocked) {
    MenuScene& s = *scene;
    DirectionalLight extra; // outlives the lighting, which takes it out of the world
    extra.Create();
    extra.SetColor(kWhite, kExtraLightIntensity);
    SceneLighting lighting(s);
    s.SetEnvMapFrames(kShowroomEnvMapScale);
    s.ambient.SetColor(kWhite, kShowroomAmbient);
    lighting.Add(s.ambient);
    lighting.Add(s.directional);
    lighting.Add(extra);
    s.directional.SetRotation(Quaternion::FromAxisAngle(kHalfTurn, kUp));

    RenderStateSaver states;
    states.Set(gfx::kStateSrcBlend, gfx::kBlendSrcAlpha);
    states.Set(gfx::kStateDestBlend, gfx::kBlendInvSrcAlpha);
    const std::vector<Clump*> alley = {s.dressing.get(), s.walls.get()};
    for (Clump* clump : alley) {
        if (clump) {
            clump->Render();
        }
    }
    if (unlocked) {
        Place(bike, kBikeStand, StandingBike(-kBikeLean), kUnscaled);
        bike.Render();
    }
    DrawReflection(bike, unlocked);
    if (s.floor) {
        s.floor->Render();
    }
    DrawCaustics();
}

// The bike and the alley mirrored in the floor; mirroring turns the faces inside out, so
// their front faces are culled.
void BrisanMenu::DrawReflection(Clump& bike, bool unlocked) {
    RenderStateSaver states;
    states.Set(gfx::kStateCullMode, gfx::kCullFront);
    if (unlocked) {
        DrawMirrored(bike, StandingBike(kBikeLean));
    }
    for (Clump* clump : {scene->dressing.get(), scene->walls.get()}) {
        if (clump) {
            DrawMirrored(*clump, *clump->GetRotation());
        }
    }
}

// The caustics glow over the floor and the back wall: added to what is drawn, under a
// full ambient light, through everything before them.
void BrisanMenu::DrawCaustics() {
    RenderStateSaver states;
    states.Set(gfx::kStateZTest, 0);
    states.Set(gfx::kStateZWrite, 0);
    states.Set(gfx::kStateSrcBlend, gfx::kBlendSrcAlpha);
    states.Set(gfx::kStateDestBlend, gfx::kBlendOne);
    scene->ambient.SetColor(kWhite, kCausticsAmbient);
    for (const std::unique_ptr<Clump>& caustic : scene->caustics) {
        if (caustic) {
            caustic->Render();
        }
    }
}

void BrisanMenu::SetClumpAlpha(Clump* clump, int alpha) {
    constexpr float kOpaque = 255.0f;
    ::SetClumpAlpha(clump, float(std::clamp(alpha, 0, 255)) / kOpaque);
}

// [SECTION] Map

void BrisanMenu::UpdateMap(float dt, bool draw) {
    if (!scene) {
        return;
    }
    GameParameters* parameters = GameParameters::Instance();
    const SaveData* record = parameters->GetSaveData(true);
    menumap::MapInput input;
    input.currentTrack = parameters->track;
    input.lastStartedTrack = record->GetCurrentProfile().lastStartedMenuTrack;
    input.dt = dt;
    input.draw = draw;
    input.clock = TimeInfo::Instance()->GetTotalTime();
    for (int location = 1; location <= menumap::kLocations; ++location) {
        bool unlocked = false;
        for (int entry = 0; entry < menumap::kEntriesPerLocation; ++entry) {
            unlocked =
                unlocked || record->IsTrackUnlocked(menumap::kEntriesPerLocation * location - 2 + entry);
        }
        input.locationUnlocked[size_t(location - 1)] = unlocked;
    }
    menumap::MapMove move{mapMoveTimer, mapMoving};
    scene->mapFrame =
        menumap::UpdateMapMotion(scene->mapMotion, move, *TrackSelectionDisplayInfo::Instance(), input);
    mapMoveTimer = move.timer;
    mapMoving = move.moving;
}

void BrisanMenu::DrawMap() {
    Camera* camera = scene->camera.get();
    if (!camera || !scene->mapPlate || !scene->lightsMade) {
        return;
    }
    CurrentCamera current(camera);
    KeptProjection parallel(*camera, gfx::kParallel);
    camera->SetClipPlanes(kMapNearClip, kMapFarClip);
    RwFrameWrapper frame(camera->GetFrame());
    frame.SetIdentity();
    frame.SetTranslation(scene->mapFrame.cameraPosition);
    gfx::FrameUpdateObjects(camera->GetFrame());
    camera->Clear(kOpaqueBlack, gfx::kClearImage | gfx::kClearZ);
    if (!camera->BeginUpdate()) {
        return;
    }
    {
        SceneLighting lighting(*scene);
        scene->ambient.SetColor(kWhite, kMapAmbient);
        lighting.Add(scene->ambient);
        RenderStateSaver states;
        states.Set(gfx::kStateSrcBlend, gfx::kBlendSrcAlpha);
        states.Set(gfx::kStateDestBlend, gfx::kBlendInvSrcAlpha);
        const Quaternion turned = Quaternion::FromAxisAngle(kHalfTurn, kUp);
        Place(*scene->mapPlate, Vector3(), turned, kUnscaled);
        scene->mapPlate->Render();
        DrawRoutes(turned);
        DrawMarkers(turned);
    }
    camera->EndUpdate();
    PutPictureOnTarget(screen.get(), kMapTarget, scene->menuTexture);
}

void BrisanMenu::DrawRoutes(const Quaternion& turned) {
    const menumap::MapFrame& shown = scene->mapFrame;
    for (size_t r = 0; r < scene->routes.size(); ++r) {
        gfx::UVTransformIdentity(scene->routeMatrices[r]);
        gfx::UVTransformTranslate(scene->routeMatrices[r], shown.routeOffsets[r], 0.0f);
        if (!shown.routeShown[r]) {
            continue;
        }
        for (Clump* route : {scene->unlockedRoutes[r].get(), scene->routes[r].get()}) {
            if (route) {
                Place(*route, Vector3(), turned, kUnscaled);
                route->Render();
            }
        }
    }
}

// Each location's marker (its pulse round the current one) and the reticle, over
// everything drawn before them.
void BrisanMenu::DrawMarkers(const Quaternion& turned) {
    const menumap::MapFrame& shown = scene->mapFrame;
    RenderStateSaver states;
    states.Set(gfx::kStateZTest, 0);
    states.Set(gfx::kStateZWrite, 0);
    const Vector3 grown(kGrownMarker, kGrownMarker, kGrownMarker);
    for (const menumap::LocationMarker& location : shown.markers) {
        for (int kind = 0; kind < MenuScene::kMarkers; ++kind) {
            if (Clump* marker = scene->markers[size_t(kind)].get()) {
                const bool big = kind == MenuScene::kUnlockedMarker || kind == MenuScene::kCityPulse;
                Place(*marker, location.position, turned, big ? grown : kUnscaled);
            }
        }
        const bool city = location.kind == menumap::MarkerKind::kCity;
        Clump* marker = scene->markers[city ? MenuScene::kCityMarker : MenuScene::kUnlockedMarker].get();
        if (marker) {
            marker->Render();
        }
        if (Clump* pulse = scene->markers[MenuScene::kCityPulse].get(); pulse && location.pulse) {
            SetClumpAlpha(pulse, shown.pulseAlpha);
            pulse->Render();
        }
    }
    const menumap::ReticleState& aim = shown.reticle;
    if (scene->reticle && aim.shown) {
        SetClumpAlpha(scene->reticle.get(), aim.alpha);
        const Quaternion spun = turned * Quaternion::FromAxisAngle(aim.angle * kDegreesToRadians, kAlongZ);
        Place(*scene->reticle, aim.position, spun, Vector3(aim.scale, aim.scale, aim.scale));
        scene->reticle->Render();
    }
}

// [SECTION] Item viewports

std::unique_ptr<SubCamera> BrisanMenu::BeginItemViewport(const MenuRect& rect, float viewWidth,
                                                         float viewHeight, const Vector3& position,
                                                         const Quaternion& rotation) {
    constexpr float kVirtualWidth = 800.0f, kVirtualHeight = 600.0f, kThinnest = 0.015f;
    float area[4] = {rect.x / kVirtualWidth, rect.y / kVirtualHeight, rect.width / kVirtualWidth,
                     rect.height / kVirtualHeight};
    for (int axis = 0; axis < 2; ++axis) { // held inside the screen on both axes
        float& start = area[axis];
        float& length = area[axis + 2];
        if (start < 0.0f) {
            length += start;
            start = 0.0f;
        }
        length = std::min(length, 1.0f - start);
    }
    if (area[2] <= kThinnest || area[3] <= kThinnest) {
        return nullptr;
    }
    RwGraphics* graphics = RwGraphics::Instance();
    Camera* main = graphics->GetCamera();
    if (!main || !main->EndUpdate()) {
        return nullptr;
    }
    auto viewport = std::make_unique<SubCamera>();
    const auto giveUp = [&]() -> std::unique_ptr<SubCamera> {
        viewport.reset();
        graphics->SetCamera(main, false);
        main->BeginUpdate();
        return nullptr;
    };
    if (viewWidth <= 0.0f || viewHeight <= 0.0f || !viewport->Create(main, area, false)) {
        return giveUp();
    }
    constexpr float kNearClip = 1.0f, kFarClip = 20.0f;
    gfx::CameraSetViewWindow(viewport->GetRwCamera(), {viewWidth, viewHeight * area[3] / area[2]});
    gfx::CameraSetViewOffset(viewport->GetRwCamera(), {0.0f, 0.0f});
    viewport->SetClipPlanes(kNearClip, kFarClip);
    graphics->SetCamera(viewport.get(), false);
    RwFrameWrapper frame(viewport->GetFrame());
    frame.SetIdentity();
    frame.SetRotation(rotation);
    frame.Translate(position, RwFrameWrapper::kPostConcat);
    gfx::FrameUpdateObjects(viewport->GetFrame());
    if (!viewport->BeginUpdate()) {
        return giveUp();
    }
    viewport->Clear(kWhite, gfx::kClearZ);
    return viewport;
}

void BrisanMenu::EndItemViewport(std::unique_ptr<SubCamera> viewport) {
    if (!viewport) {
        return;
    }
    Camera* main = viewport->GetParent();
    viewport->EndUpdate();
    viewport.reset();
    RwGraphics::Instance()->SetCamera(main, false);
    if (main) {
        main->BeginUpdate();
    }
}
