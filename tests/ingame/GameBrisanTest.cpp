// The in-game state loads level 1 from a copy of the run folder, unloads it without
// a trace, reloads and restarts it; an editor save wins over the level archive.
#include "ingame/GameBrisan.h"
#include "app/RegisterAllClasses.h"
#include "core/Cast.h"
#include "core/CastManager.h"
#include "core/FileSystem.h"
#include "core/ForceFeedback.h"
#include "core/MainProgram.h"
#include "core/MathUtil.h"
#include "core/Registries.h"
#include "core/RwAudio.h"
#include "core/SettingsManager.h"
#include "core/TalvernFileSystem.h"
#include "elements/GameElement.h"
#include "elements/GeParticleSystem.h"
#include "elements/ParticleElement.h"
#include "frontend/BrisanMenu.h"
#include "game/GameMissions.h"
#include "game/GameParameters.h"
#include "game/LevelSettings.h"
#include "ingame/RaceStates.h"
#include "ingame/State.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/raster.h"
#include "kit/gfx/world.h"
#include "kit/phys/World.h"
#include "physics/Bike.h"
#include "physics/PhysicsEngine.h"
#include "physics/HumanBikeController.h"
#include "physics/Track.h"
#include "physics/TrackPath.h"
#include "physics/Vehicle.h"
#include "render/Camera.h"
#include "render/DisplaySettings.h"
#include "render/CameraManager.h"
#include "render/DeferredShader.h"
#include "render/DriverCameraControl2.h"
#include "render/EffectsCamera.h"
#include "render/FastParticleSystem.h"
#include "render/Font.h"
#include "render/FreeCameraControl.h"
#include "render/FullscreenEffects.h"
#include "render/FullscreenEffectsParams.h"
#include "render/Hud.h"
#include "render/ProjectedShadow.h"
#include "render/Rain.h"
#include "render/RwGraphics.h"
#include "render/TextDisplay.h"
#include "render/TextManager.h"
#include "render/TrackTriangles.h"
#include "render/World.h"
#include "render/WorldPVS.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "riders/ai/ComputerBikeController.h"
#include "tests/ingame/LevelFixture.h"
#include "tests/support/Picture.h"
#include "tests/support/ScriptedInput.h"
#include "tests/support/TestSupport.h"
#include "tools/packer/packer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#if defined(VOSTEK_SANITIZED)
// The sanitizer runtime's count of bytes allocated and not yet freed.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace fs = std::filesystem;

namespace {

constexpr const char* kCasts[] = {
    "global",   "tracks",  "hud",      "particles", "forceFeedback", "sfx",      "anims",
    "aiglobal", "weapons", "misc",     "bikes",     "display",       "objects",  "levelparticles",
    "level",    "levelai", "levelsfx", "traffic",   "tutorials",     "platform", "banner"};

bool HasMember(const char* castName, const char* member) {
    Cast* cast = CastManager::Instance()->GetCast(castName);
    if (!cast) {
        return false;
    }
    for (const auto& record : cast->GetMembers()) {
        if (record->GetName() == member) {
            return true;
        }
    }
    return false;
}

size_t AllocatedBytes() {
#if defined(VOSTEK_SANITIZED)
    return __sanitizer_get_current_allocated_bytes();
#else
    return 0;
#endif
}

// Six riders on six grid spots at the level's start distance: the player (rider 0,
// human) and the five computer riders of the level's slots, each with its planner.
void ExpectSixRidersOnTheGrid(GameBrisan& game) {
    BikerManager* manager = BikerManager::Instance();
    const std::vector<Bike*>& bikes = manager->GetBikes();
    ASSERT_EQ(bikes.size(), 6u);
    ASSERT_EQ(manager->GetRiderCount(), 6);
    TrackPath* path = game.GetTrackPath();
    const float start = path->GetStartDistance(LevelSettings::Instance()->startLineBehindDistance);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const Character* rider = manager->GetCharacter(i);
        const Bike* bike = rider->GetBike();
        ASSERT_NE(bike, nullptr);
        EXPECT_FALSE(rider->IsInactive());
        EXPECT_EQ(rider->GetStartingBike(), bike);
        EXPECT_EQ(rider->IsHuman(), i == 0);
        const auto* computer = dynamic_cast<const ComputerBikeController*>(rider->GetController());
        EXPECT_EQ(computer != nullptr, i > 0);
        EXPECT_EQ(dynamic_cast<const HumanBikeController*>(rider->GetController()) != nullptr, i == 0);
        EXPECT_EQ(manager->GetPlanner(i) != nullptr, i > 0);
        if (computer) {
            EXPECT_EQ(computer->GetPlannedPath(), manager->GetPlanner(i));
        }
        EXPECT_EQ(bike->slot, i);
        EXPECT_NE(bike->GetChassis(), nullptr);
        const float expected =
            start + Bike::GridOffset(i, path->GetLength(), GameParameters::Instance()->game_mode, 0);
        EXPECT_NEAR(bike->trackPlace.totalTrackPosition, expected, 1e-4f);
        const Vector3 spot = path->TrackSpaceToWorld(expected - std::floor(expected), Bike::GridLateral(i));
        EXPECT_NEAR(bike->position.x, spot.x, 1.0f);
        EXPECT_NEAR(bike->position.z, spot.z, 1.0f);
    }
}

using gametest::GameBrisanLevel;

TEST_F(GameBrisanLevel, LoadsLevelOneExitsReloadsAndRestarts) {
    // The settings come from the archives; no loose copy stands beside them.
    for (const char* packed :
         {"data/pc/settings/settings.dat", "data/pc/level01/level01.dat", "data/pc/hud/hud.dat"}) {
        EXPECT_TRUE(fs::is_regular_file(packed)) << packed;
    }
    for (const char* loose :
         {"data/common/settings/global/global.txt", "data/common/level01/settings/level/level.txt",
          "data/pc/level01/settings/objects/levelparticles.txt"}) {
        EXPECT_FALSE(fs::exists(loose)) << loose;
    }

    GameBrisan& game = Load();
    EXPECT_TRUE(game.IsRunning());
    EXPECT_EQ(game.GetLevelNumber(), 1);
    for (const char* cast : kCasts) {
        EXPECT_NE(CastManager::Instance()->GetCast(cast), nullptr) << cast;
    }
    for (auto [cast, member] : {std::pair{"global", "Game Settings"},
                                {"level", "Level Settings"},
                                {"level", "World"},
                                {"level", "Track"},
                                {"level", "Track Path"},
                                {"particles", "Boost Particles 3"},
                                {"particles", "Skid Particles"},
                                {"particles", "Spark Glow Particles 3"},
                                {"display", "Directional Light"},
                                {"traffic", "Traffic Manager"}}) {
        EXPECT_TRUE(HasMember(cast, member)) << cast << " " << member;
    }
    EXPECT_FALSE(HasMember("particles", "Spark Particles 1 P2"));
    EXPECT_EQ(GameParameters::Instance()->laps, 3);
    EXPECT_FLOAT_EQ(LevelSettings::Instance()->startLineBehindDistance, 16.0f);
    EXPECT_TRUE(game.IsPaused());
    EXPECT_EQ(game.GetPauseKind(), 2);
    EXPECT_TRUE(game.IsOnStartScreen());

    // The track's body is in the physics world; the six bikes stand on the grid behind
    // the start line.
    ASSERT_NE(game.GetTrackPath(), nullptr);
    ASSERT_NE(Track::Instance()->GetStaticBody(), nullptr);
    EXPECT_GE(PhysicsEngine::Instance()->GetWorld()->GetBodyCount(), 1);
    ExpectSixRidersOnTheGrid(game);

    // The ground particles are track element 7, no longer a level element; the skid
    // particles are element 20.
    GameElement* ground = dynamic_cast<GameElement*>(Track::Instance()->GetElement(7));
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->GetName(), "groundparticles_7");
    for (GameElement* element : game.GetElements()) {
        EXPECT_NE(element, ground);
    }
    EXPECT_EQ(Track::Instance()->GetElement(20), game.GetParticleSystem("Skid Particles"));

    // Of the two probes only the one of priority 0 is made.
    EXPECT_TRUE(HasMember("objects", "Start Marker"));
    EXPECT_FALSE(HasMember("objects", "Unused Marker"));

    Unload();
    EXPECT_EQ(CastManager::Instance()->GetCount(), 0);
    const size_t afterFirst = AllocatedBytes();

    GameBrisan& again = Load();
    EXPECT_TRUE(HasMember("level", "Level Settings"));
    for (int restart = 0; restart < 2; ++restart) {
        Bike* bike = BikerManager::Instance()->GetBikes().at(0);
        bike->SetTrackPosition(bike->trackPlace.totalTrackPosition + 0.3f); // ridden away
        again.Restart();
        ExpectSixRidersOnTheGrid(again);
    }
    EXPECT_TRUE(again.IsRunning());
    Unload();

    Load();
    Unload();
    const size_t afterThird = AllocatedBytes();
    EXPECT_LT(afterThird, afterFirst + 64 * 1024)
        << "after the first exit " << afterFirst << ", after the third " << afterThird;
}

// The world's visibility is measured along level 1's lap: a track place half a lap from
// the camera is out of the view range, the sectors at the camera's place on the road are in
// its frame and some of the level's sectors are not; the exit forgets the lap.
TEST_F(GameBrisanLevel, TheWorldsVisibilityFollowsTheLapOfTheLevel) {
    GameBrisan& game = Load();
    const TrackPath* path = game.GetTrackPath();
    ASSERT_NE(path, nullptr);
    const float length = path->GetLength();
    const DisplaySettings* display = DisplaySettings::Instance();
    const float far = 0.5f * length; // beyond every cull distance
    ASSERT_GT(far, display->instancingCullDist);
    EXPECT_FLOAT_EQ(WorldPVS::GetTrackLength(), length);
    constexpr float kCamera = 0.25f;
    WorldPVS::SetCameraTrackPosition(kCamera, false);
    EXPECT_TRUE(WorldPVS::IsInViewRange(kCamera, display->trafficCullDistance, display->trafficCullOffset));
    EXPECT_FALSE(
        WorldPVS::IsInViewRange(kCamera + far / length, display->trafficCullDistance, display->trafficCullOffset));

    const uint64_t frame =
        WorldPVS::ComputeFrameMask(kCamera, false, WorldPVS::VisibleSegments(length, display->instancingCullDist));
    const Vector3 road = path->TrackSpaceToWorld(kCamera, 0.5f);
    std::vector<kit::gfx::WorldSector*> sectors;
    game.GetWorld()->GetSectors(sectors);
    int underTheCamera = 0, outOfTheFrame = 0;
    for (kit::gfx::WorldSector* sector : sectors) {
        const uint64_t mask = WorldPVS::GetSectorMask(sector);
        const bool holdsTheRoad = sector->box.inf.x <= road.x && road.x <= sector->box.sup.x &&
                                  sector->box.inf.z <= road.z && road.z <= sector->box.sup.z;
        if (holdsTheRoad) {
            ++underTheCamera;
            EXPECT_NE(mask & frame, 0u) << "a sector at the camera's place on the road";
        }
        outOfTheFrame += (mask & frame) == 0;
    }
    EXPECT_GT(underTheCamera, 0);
    EXPECT_GT(outOfTheFrame, 0);
    Unload();
    EXPECT_EQ(WorldPVS::GetTrackLength(), 0.0f);
    EXPECT_EQ(WorldPVS::GetCameraTrackPosition(), 0.0f);
}

// The HUD's two fonts come from their font files, and the HUD font draws its suffixes
// and units as glyph art, wider than a digit.
TEST_F(GameBrisanLevel, HudFontsAreReadFromTheirFontFilesWithTheirGlyphArt) {
    Load();
    const std::string log = testsupport::ReadLog();
    EXPECT_EQ(log.find("the image is used"), std::string::npos);
    for (const char* name : {"hud", "hud_lcd"}) {
        Font* font = TextDisplay::Instance()->GetFont(name);
        ASSERT_NE(font, nullptr) << name;
        EXPECT_TRUE(font->IsFromFontFile()) << name;
        EXPECT_NE(font->GetRaster(), nullptr) << name;
    }
    Font* hud = TextDisplay::Instance()->GetFont("hud");
    const float zero = hud->GetCharWidth('0', true);
    ASSERT_GT(zero, 0.0f);
    for (char art : {'s', 'n', 'r', 't', 'k'})
        EXPECT_GE(hud->GetCharWidth(art, true), 1.3f * zero) << art;
    EXPECT_FALSE(TextDisplay::Instance()->GetFont("normal")->IsFromFontFile());
    Unload();
}

// The fast system a particle element wraps (null for none).
FastParticlePool* FastSystem(RenderObject* element) {
    auto* particles = dynamic_cast<ParticleElement*>(element);
    return particles ? dynamic_cast<FastParticlePool*>(particles->GetSystem()) : nullptr;
}

// Every particle system of the level has its settings, pool and sprite; the road
// takes the shadow; the player's bike fills the boost, ground and spark systems, and a restart empties the
// sparks.
TEST_F(GameBrisanLevel, ParticleSystemsFillFromTheBikeAndARestartEmptiesTheSparks) {
    GameBrisan& game = Load();
    Cast* particles = CastManager::Instance()->GetCast("particles");
    ASSERT_NE(particles, nullptr);
    ASSERT_GE(particles->GetCount(), 29);
    for (const auto& member : particles->GetMembers()) {
        FastParticlePool* system = FastSystem(dynamic_cast<RenderObject*>(member->object));
        ASSERT_NE(system, nullptr) << member->GetName();
        EXPECT_GT(system->GetPoolSize(), 0) << member->GetName();
        if (auto* textured = dynamic_cast<FastParticleSystem*>(system)) {
            EXPECT_NE(textured->GetTexture(), nullptr) << member->GetName();
        }
    }
    for (int ground : {6, 7}) {
        FastParticleSystem* system =
            dynamic_cast<FastParticleSystem*>(FastSystem(Track::Instance()->GetElement(ground)));
        ASSERT_NE(system, nullptr) << ground;
        EXPECT_GT(system->GetPoolSize(), 0);
        EXPECT_NE(system->GetTexture(), nullptr);
    }

    // The smoke by the start line rises from its sheet.
    GeParticleSystem* smoke = nullptr;
    for (GameElement* element : game.GetElements()) {
        if (element->GetName() == "startline_smoke")
            smoke = dynamic_cast<GeParticleSystem*>(element);
    }
    ASSERT_NE(smoke, nullptr);
    ASSERT_NE(smoke->GetTexture()->GetRaster(), nullptr);
    EXPECT_EQ(smoke->GetFactory()->rows, 2);
    smoke->Update(1.0f);
    EXPECT_GT(smoke->GetParticleSystem()->GetLiveCount(), 0);

    Bike* bike = BikerManager::Instance()->GetBikes().at(0);
    const float dt = 1.0f / 60.0f;
    // The road under the bike faces up for its shadow.
    ASSERT_NE(bike->projectedShadow, nullptr);
    EXPECT_TRUE(bike->projectedShadow->IsCreated());
    std::vector<Vector3> corners;
    TrackTriangles::Get().QuerySphere(bike->position, ProjectedTexture::kSearchRadius, corners);
    EXPECT_FALSE(corners.empty());
    EXPECT_EQ(ProjectedTexture::FacingUp(corners).size(), corners.size());

    // One second of boost gives the first boost system its rate in particles.
    auto* flames = dynamic_cast<FastParticleSystem*>(FastSystem(game.GetParticleSystem("Boost Particles 1")));
    ASSERT_NE(flames, nullptr);
    ASSERT_EQ(bike->effects.boostEmitters[0], flames);
    auto longLife = std::make_unique<ConstantEmitter>();
    longLife->value = 5.0f;
    flames->lifeTimeEmitter.Set(std::move(longLife));
    flames->Clear();
    for (int frame = 0; frame < 60; ++frame) {
        bike->UpdateBoostParticles(dt);
        flames->Update(dt);
    }
    EXPECT_NEAR(float(flames->GetLiveCount()), flames->rate, 1.0f);

    // Both wheels on the grass verge throw up the grass particles.
    FastParticlePool* grass = FastSystem(Track::Instance()->GetElement(6));
    int grassMaterial = -1;
    for (int i = 0; i < Track::Instance()->GetMaterialCount(); ++i) {
        if (std::string(Track::Instance()->GetMaterial(i)->GetName()) == "C_grass")
            grassMaterial = i;
    }
    ASSERT_GE(grassMaterial, 0);
    bike->speed = 60.0f;
    for (int frame = 0; frame < 30; ++frame) {
        bike->GetVehicle()->wheelMaterial[0] = bike->GetVehicle()->wheelMaterial[1] = grassMaterial;
        bike->UpdateWheelParticles(dt);
    }
    EXPECT_GT(grass->GetLiveCount(), 5);

    // Scraping a wall at 80 km/h: the player's spark trail, sparks and glow fill.
    FastParticlePool* sparkSystems[3] = {FastSystem(game.GetParticleSystem("Spark Particles 1")),
                                         FastSystem(game.GetParticleSystem("Spark Particles 2")),
                                         FastSystem(game.GetParticleSystem("Spark Glow Particles 3"))};
    bike->speed = 80.0f;
    for (int frame = 0; frame < 10; ++frame) {
        bike->life.scraping = true;
        bike->effects.sparkIntensity = 1.0f;
        bike->effects.sparkTimer = 0.25f;
        bike->UpdateSparks(dt);
    }
    for (FastParticlePool* system : sparkSystems) {
        ASSERT_NE(system, nullptr);
        EXPECT_GT(system->GetLiveCount(), 0) << system->GetClassName();
    }
    EXPECT_EQ(sparkSystems[0]->GetFollowedObject(), bike) << "the trail is drawn at the bike";

    game.Restart();
    for (FastParticlePool* system : sparkSystems) {
        EXPECT_EQ(system->GetLiveCount(), 0);
        EXPECT_EQ(system->GetFollowedObject(), nullptr);
        system->Update(dt); // the old sparks do not come back with the next update
        EXPECT_EQ(system->GetLiveCount(), 0);
    }
    Unload();
}

// A single player's scene goes through the exact-size effects camera (the shipped
// configuration's key) and reaches the window through the motion blur: the effects raster
// keeps its colours with every alpha 1, and the frame is more than the clear colour.
TEST_F(GameBrisanLevel, SinglePlayerFramesGoThroughTheEffectsCamera) {
    GameBrisan& game = Load();
    EffectsCamera* effects = game.GetEffectsCamera();
    ASSERT_NE(effects, nullptr);
    EXPECT_EQ(effects->GetWidth(), 160.0f);
    EXPECT_EQ(effects->GetHeight(), 120.0f);
    ASSERT_NE(game.GetFullscreenEffects(), nullptr);
    EXPECT_TRUE(game.GetFullscreenEffects()->IsBuilt());
    EXPECT_EQ(game.GetFullscreenEffects()->GetEffectsCamera(), effects);
    EXPECT_EQ(game.GetRain(0), nullptr); // level 1 stays dry
    TypeEnterOnTheMenu(game, 1.0f / 60.0f);
    for (int frame = 0; frame < 10; ++frame) {
        game.Update(1.0f / 60.0f);
    }
    game.Render();
    testsupport::Picture scene = testsupport::ReadPicture(effects->GetRaster());
    std::set<uint32_t> colours;
    size_t glowMasks = 0;
    for (size_t i = 0; i + 3 < scene.rgba.size(); i += 4) {
        colours.insert(uint32_t(scene.rgba[i]) | uint32_t(scene.rgba[i + 1]) << 8 |
                       uint32_t(scene.rgba[i + 2]) << 16);
        glowMasks += scene.rgba[i + 3] != 255;
    }
    EXPECT_GT(colours.size(), 16u);
    // The scene's alphas keep the world's glow masks (alphas below 1) through the blur,
    // which reads them as 1 (EffectsPictures.TwoFrameBlurAtStrength127): no
    // full-screen clear of the alphas is spent on them.
    EXPECT_GT(glowMasks, 0u);
    Unload();
}

// A loose level file with "Raining" 1: two rains, the wet road glow, rain drawn every
// frame, then a restart and an exit.
TEST_F(GameBrisanLevel, RainyLevelRainsAndReloadsCleanly) {
    std::string rainy = testsupport::ReadFile(std::string(VOSTEK_SOURCE_DIR) +
                                              "/data/common/level01/settings/level/level.txt");
    ASSERT_NE(rainy.find("\"Raining\" 0"), std::string::npos);
    rainy.replace(rainy.find("\"Raining\" 0"), 11, "\"Raining\" 1");
    testsupport::WriteFile("data/common/level01/settings/level/level.txt", rainy);
    GameBrisan& game = Load();
    ASSERT_TRUE(LevelSettings::Instance()->raining);
    ASSERT_NE(game.GetRain(0), nullptr);
    ASSERT_NE(game.GetRain(1), nullptr);
    EXPECT_TRUE(HasMember("display", "Rain 2"));
    FullscreenEffects* effects = game.GetFullscreenEffects();
    ASSERT_NE(effects, nullptr);
    EXPECT_EQ(effects->GetChain(2)->GetSteps()[0]->Describe(), "AddToScreen destAlpha 0.5");
    TypeEnterOnTheMenu(game, 1.0f / 60.0f);
    for (int frame = 0; frame < 20; ++frame) {
        game.Update(1.0f / 60.0f);
        game.Render();
    }
    EXPECT_FLOAT_EQ(game.GetRain(0)->fadeSpeed, 2.5f); // on the grid, out of the tunnel
    EXPECT_EQ(game.GetRain(0)->intensity, 1.0f);
    game.Restart();
    game.Update(1.0f / 60.0f);
    game.Render();
    Unload();
}

TEST_F(GameBrisanLevel, AnEditorSaveIsSeenAtTheNextLoad) {
    // The level archive holds the delivered level settings with its start distance.
    const std::string entry = "data\\common\\level01\\settings\\level\\level.txt";
    const std::string delivered = testsupport::ReadFile(std::string(VOSTEK_SOURCE_DIR) +
                                                        "/data/common/level01/settings/level/level.txt");
    std::vector<uint8_t> archive;
    std::string error;
    ASSERT_TRUE(packer::PackEntries({{entry, std::vector<uint8_t>(delivered.begin(), delivered.end())}}, true,
                                    archive, error))
        << error;
    testsupport::WriteFile("data/pc/level01/level01.dat", std::string(archive.begin(), archive.end()));
    const auto now = fs::file_time_type::clock::now();
    fs::last_write_time("data/pc/level01/level01.dat", now - std::chrono::hours(1));

    // A loose file older than the archive is ignored.
    std::string stale = delivered;
    stale.replace(stale.find("\"startLineBehindDistance\" 16"), 28, "\"startLineBehindDistance\" 30");
    testsupport::WriteFile("data/common/level01/settings/level/level.txt", stale);
    fs::last_write_time("data/common/level01/settings/level/level.txt", now - std::chrono::hours(2));
    GameBrisan& game = Load();
    EXPECT_FLOAT_EQ(LevelSettings::Instance()->startLineBehindDistance, 16.0f);

    // The editor saves "level" with a changed value; the next load reads it.
    LevelSettings::Instance()->startLineBehindDistance = 21.5f;
    game.SaveSettings(CastManager::Instance()->GetCast("level"), "<CLP>\\settings\\level\\", "level.txt",
                      false);
    EXPECT_EQ(game.GetSavedFilesText(), "    level.txt\n");
    Unload();
    LevelSettings::Instance()->startLineBehindDistance = 0.0f;
    Load();
    EXPECT_FLOAT_EQ(LevelSettings::Instance()->startLineBehindDistance, 21.5f);
    Unload();
}

} // namespace

namespace {

TEST(GameBrisanConfig, EffectsCameraForOnePlayerAtVideoQualityOne) {
    struct Case {
        int players, quality, width, height;
        bool exact, made;
        int cameraWidth, cameraHeight;
    };
    const Case cases[] = {{1, 1, 800, 600, false, true, 1024, 1024},
                          {1, 1, 800, 600, true, true, 800, 600},
                          {1, 1, 1280, 720, false, true, 2048, 1024},
                          {2, 1, 800, 600, false, false, 0, 0},
                          {1, 0, 800, 600, true, false, 0, 0}};
    for (const Case& c : cases) {
        int width = 0, height = 0;
        EXPECT_EQ(
            GameBrisan::EffectsCameraSize(c.players, c.quality, c.width, c.height, c.exact, width, height),
            c.made);
        EXPECT_EQ(width, c.cameraWidth);
        EXPECT_EQ(height, c.cameraHeight);
    }
}

TEST(GameBrisanConfig, TwoPlayerLevelsWrapOntoTheEightMultiplayerTracks) {
    GameMissions& missions = *GameMissions::Instance();
    const GameMissions saved = missions;
    for (int k = 1; k < GameMissions::kMpTracks; ++k) {
        missions.mpTrackType[k] = k % 2;
    }
    missions.missionType[5] = 3;
    struct Case {
        int level, players, mode;
        bool warned;
    } cases[] = {{5, 1, 3, false}, {3, 2, 9, false}, {8, 2, 8, false}, {11, 2, 9, true}, {0, 2, 8, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << " " << c.players);
        const size_t before = testsupport::ReadLog().size();
        EXPECT_EQ(GameBrisan::ConfigGameMode(c.level, c.players), c.mode);
        EXPECT_EQ(testsupport::ReadLog().size() > before, c.warned);
    }
    missions = saved;
}

} // namespace

TEST_F(GameBrisanLevel, StartScreenGridAndRaceRunUnderTheChaseCamera) {
    GameBrisan& game = Load();
    CameraManager* cameras = CameraManager::Instance();
    ASSERT_GE(cameras->cameraControls.size(), 5u); // four chase cameras and the free one
    EXPECT_NE(dynamic_cast<DriverCameraControl2*>(cameras->GetCameraControl(0)), nullptr);
    EXPECT_NE(dynamic_cast<FreeCameraControl*>(cameras->GetCameraControl(4)), nullptr);
    EXPECT_EQ(cameras->activeIndex[0], 0);
    // The start screen's texts exist, also those a two-player start of level 1 shows.
    for (const char* variable :
         {"%start_button_text%", "%start_level_description1%", "%start_level_description2%"}) {
        EXPECT_EQ(BrisanMenu::Instance()->textVariables[variable].find("NOT*FOUND"), std::string::npos)
            << variable;
    }
    EXPECT_TRUE(TextManager::Instance()->HasText(12600));
    EXPECT_TRUE(TextManager::Instance()->HasText(12650));
    float width = 0.0f, height = 0.0f;
    RwGraphics::Instance()->GetPrimaryCamera()->GetViewWindow(width, height);

    // The start screen waits behind the menu; the confirmation starts the race.
    ASSERT_TRUE(game.IsPaused());
    TypeEnterOnTheMenu(game, 1.0f / 60.0f);
    EXPECT_FALSE(game.IsPaused());
    for (int frame = 0; frame < 200; ++frame) {
        game.Update(1.0f / 60.0f);
        game.Render();
    }
    EXPECT_NE(dynamic_cast<RaceState*>(StateStack::GetTop()), nullptr);
    EXPECT_GT(GameParameters::Instance()->raceTime, 0.0f);
    // Standing on the grid the camera is not distorted.
    float nowWidth = 0.0f, nowHeight = 0.0f;
    RwGraphics::Instance()->GetPrimaryCamera()->GetViewWindow(nowWidth, nowHeight);
    EXPECT_GE(nowWidth, width);
    // Riding on, the blur of ordinary riding ("normalFactor" 0.3) is asked for.
    ASSERT_NE(FullscreenEffectsParams::Instance()->effects, nullptr);
    EXPECT_EQ(FullscreenEffectsParams::Instance()->effects->strength, 76);
    EXPECT_EQ(FullscreenEffectsParams::Instance()->effects->mode, 0);
    // The sound is heard from the chase camera.
    Vector3 listener = RwAudio::Instance()->GetListenerPosition(0);
    Vector3 eye = RwGraphics::Instance()->GetPrimaryCamera()->GetPosition();
    EXPECT_NEAR(listener.x, eye.x, 1e-3f);
    EXPECT_NEAR(listener.z, eye.z, 1e-3f);

    // A request for the menus asks for the menu state, which opens the screen named.
    ASSERT_TRUE(GameStateRegistry().Has("GameBrisanMenu"));
    GameParameters::Instance()->SetNextMenu("debriefing");
    game.ReturnToMenu();
    EXPECT_EQ(MainProgram::Instance()->GetRequestedGame(), "GameBrisanMenu");
    EXPECT_STREQ(GameParameters::Instance()->nextMenu, "debriefing");
    MainProgram::Instance()->RequestGame("");
    GameParameters::Instance()->SetNextMenu("");
    Unload();
}

// The in-game menu's pause: the riders stand where they are and force feedback is off
// while it lasts; going on switches force feedback on and the race rides on.
TEST_F(GameBrisanLevel, PauseHoldsTheRidersAndSwitchesForceFeedbackOff) {
    GameBrisan& game = Load();
    TypeEnterOnTheMenu(game, 1.0f / 60.0f);
    ASSERT_FALSE(game.IsPaused());
    EXPECT_TRUE(ForceFeedback::Instance()->IsEnabled());
    for (int frame = 0; frame < 300; ++frame) { // past the grid's countdown
        game.Update(1.0f / 60.0f);
    }
    Character* rider = BikerManager::Instance()->GetCharacter(1);
    ASSERT_NE(rider, nullptr);
    game.Pause(false, kPauseMenu);
    EXPECT_FALSE(ForceFeedback::Instance()->IsEnabled());
    const Vector3 held = rider->position;
    for (int frame = 0; frame < 30; ++frame) {
        game.Update(1.0f / 60.0f);
    }
    EXPECT_EQ((rider->position - held).Length(), 0.0f);
    game.Unpause();
    EXPECT_TRUE(ForceFeedback::Instance()->IsEnabled());
    for (int frame = 0; frame < 30; ++frame) {
        game.Update(1.0f / 60.0f);
    }
    EXPECT_GT((rider->position - held).Length(), 1.0f);
    Unload();
}

// The mean of a picture's red, green and blue.
float MeanBrightness(const testsupport::Picture& picture) {
    double sum = 0.0;
    for (size_t i = 0; i + 3 < picture.rgba.size(); i += 4) {
        sum += picture.rgba[i] + picture.rgba[i + 1] + picture.rgba[i + 2];
    }
    return float(sum / (3.0 * double(picture.rgba.size() / 4)));
}

// The screen fades in from black over the first second of a level and of a restart.
TEST_F(GameBrisanLevel, TheScreenFadesInOverTheFirstSecond) {
    GameParameters::Instance()->soakTest = true;
    GameBrisan& game = Load();
    const auto framesFor = [&game](float seconds) {
        for (int frame = 0; frame < int(seconds * 60.0f + 0.5f); ++frame) {
            game.Update(1.0f / 60.0f);
        }
    };
    const float atLoad = MeanBrightness(Drawn(game));
    framesFor(0.5f);
    const float halfWay = MeanBrightness(Drawn(game));
    framesFor(1.0f);
    const float after = MeanBrightness(Drawn(game));
    EXPECT_LT(atLoad, 0.1f * after); // the HUD draws over the fade
    EXPECT_GT(halfWay, 0.3f * after);
    EXPECT_LT(halfWay, 0.7f * after);
    game.Restart();
    EXPECT_LT(MeanBrightness(Drawn(game)), 0.1f * after);
    Unload();
}

// One frame of level 1 on the GL device: the world, the bike and the gates are drawn,
// so the picture is more than the clear colour.
TEST_F(GameBrisanLevel, RendersTheRaceFrameOfLevelOne) {
    GameBrisan& game = Load();
    TypeEnterOnTheMenu(game, 1.0f / 60.0f);
    for (int frame = 0; frame < 30; ++frame) {
        game.Update(1.0f / 60.0f);
    }
    ASSERT_NE(RwGraphics::Instance()->GetPrimaryCamera(), nullptr);
    const testsupport::Picture picture = Drawn(game);
    ASSERT_EQ(picture.rgba.size(), size_t(160 * 120 * 4));
    // Count the distinct colours: a uniform frame has one.
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 3 < picture.rgba.size(); i += 4) {
        colours.insert(uint32_t(picture.rgba[i]) | uint32_t(picture.rgba[i + 1]) << 8 |
                       uint32_t(picture.rgba[i + 2]) << 16);
    }
    EXPECT_GT(colours.size(), 16u);
    Unload();
}

// The frame 1.5 s into the grid of a soak start (no start screen) with a fixed seed
// under chase camera 1: the track, the bike on the grid and the HUD with the
// countdown, as stored.
TEST_F(GameBrisanLevel, GridFrameAtOneAndAHalfSecondsMatchesTheStoredPicture) {
    GameParameters::Instance()->soakTest = true;
    GameBrisan& game = Load();
    ASSERT_FALSE(game.IsPaused());
    SeedRandom(1234);
    CameraManager* cameras = CameraManager::Instance();
    ASSERT_EQ(cameras->activeIndex[0], 0);
    for (int frame = 0; frame < 90; ++frame) { // 1.5 s
        game.Update(1.0f / 60.0f);
    }
    ASSERT_NE(dynamic_cast<GridState*>(StateStack::GetTop()), nullptr);
    // The HUD counts down from the level's texts, in the layout of its settings file.
    Hud* hud = Hud::Instance();
    EXPECT_EQ(hud->players[0].popupText, "<scale 2><font hud>2</font></scale>");
    EXPECT_EQ(hud->players[0].lap, 1);
    EXPECT_EQ(hud->totalLaps, GameParameters::Instance()->laps);
    EXPECT_FLOAT_EQ(hud->positionNumber.x, 690.0f);
    EXPECT_EQ(TextManager::Instance()->GetText(3207), "GO!");
    ASSERT_NE(TextDisplay::Instance()->GetFont("hud"), nullptr);
    EXPECT_NE(TextDisplay::Instance()->GetFont("hud")->GetGlyph('2'), nullptr);
    EXPECT_TRUE(testsupport::MatchesStoredPicture("ingame_grid_frame", Drawn(game)));
    Unload();
}

// The same frame on the grid of each other venue's circuit (its first level, started
// from the configuration as `make run` starts it): each circuit's own start straight,
// roadside, horizon and fog.
class GameBrisanCircuit : public GameBrisanLevel, public ::testing::WithParamInterface<int> {};

TEST_P(GameBrisanCircuit, GridFrameAtOneAndAHalfSecondsMatchesTheStoredPicture) {
    const int level = GetParam();
    SetConfig("level", std::to_string(level));
    GameParameters::Instance()->soakTest = true;
    GameBrisan& game = Load();
    ASSERT_EQ(game.GetLevelNumber(), level);
    SeedRandom(1234);
    for (int frame = 0; frame < 90; ++frame) { // 1.5 s
        game.Update(1.0f / 60.0f);
    }
    ASSERT_NE(dynamic_cast<GridState*>(StateStack::GetTop()), nullptr);
    EXPECT_TRUE(testsupport::MatchesStoredPicture("circuit" + std::to_string(level) + "_grid", Drawn(game)));
    Unload();
}

INSTANTIATE_TEST_SUITE_P(VenuesTwoToEight, GameBrisanCircuit, ::testing::Range(2, 9),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "circuit" + std::to_string(info.param);
                         });

// The accelerator held from the load through the start screen and the countdown: every
// bike stays on its grid spot until "race start"; then the computer riders ride off.
TEST_F(GameBrisanLevel, EveryBikeIsHeldOnTheGridUntilTheRaceStarts) {
    testsupport::ScriptedInput input; // registered before the game's mapper: its answers win
    input.Set(kActionAccelerate, 1.0f);
    GameBrisan& game = Load();
    BikerManager* manager = BikerManager::Instance();
    ASSERT_EQ(manager->GetBikes().size(), 6u);
    std::vector<Vector3> spots;
    for (const Bike* bike : manager->GetBikes()) {
        spots.push_back(bike->position);
    }
    const auto expectOnTheGrid = [&](const char* when) {
        for (size_t i = 0; i < spots.size(); ++i) {
            EXPECT_LT((manager->GetBikes()[i]->position - spots[i]).Length(), 0.5f) << when << ", bike " << i;
        }
    };
    for (int frame = 0; frame < 30; ++frame) { // the start screen
        game.Update(1.0f / 60.0f);
    }
    expectOnTheGrid("start screen");
    TypeEnterOnTheMenu(game, 1.0f / 60.0f);
    int frames = 0;
    while (manager->GetCharacter(0)->GetState() == CHAR_STATE_NONE && frames < 600) {
        expectOnTheGrid("countdown");
        game.Update(1.0f / 60.0f);
        ++frames;
    }
    EXPECT_GT(frames, 120); // seconds of countdown before the start
    for (int frame = 0; frame < 120; ++frame) {
        game.Update(1.0f / 60.0f);
    }
    for (int i = 0; i < manager->GetRiderCount(); ++i) {
        EXPECT_EQ(manager->GetCharacter(i)->GetState(), CHAR_STATE_RIDING) << i;
        EXPECT_GT(
            (manager->GetBikes()[static_cast<size_t>(i)]->position - spots[static_cast<size_t>(i)]).Length(),
            5.0f)
            << "rider " << i << " rides off";
    }
    Unload();
}

// Three seconds after "GO" under the chase camera, the player's throttle held: the
// computer riders ride their planned lines ahead on the road.
TEST_F(GameBrisanLevel, ComputerRidersThreeSecondsAfterTheStartMatchTheStoredPicture) {
    testsupport::ScriptedInput input; // registered before the game's mapper: its answers win
    input.Set(kActionAccelerate, 1.0f);
    GameParameters::Instance()->soakTest = true;
    GameBrisan& game = Load();
    SeedRandom(1234);
    BikerManager* manager = BikerManager::Instance();
    int frames = 0;
    while (manager->GetCharacter(0)->GetState() == CHAR_STATE_NONE && frames < 900) {
        game.Update(1.0f / 60.0f);
        ++frames;
    }
    ASSERT_EQ(manager->GetCharacter(0)->GetState(), CHAR_STATE_RIDING);
    for (int frame = 0; frame < 180; ++frame) { // 3 s
        game.Update(1.0f / 60.0f);
    }
    // The field rides bunched here: the riders ahead of the player ease off until it
    // has caught up, and one may ride a wheel's width onto the verge to pass.
    constexpr float kVerge = 0.2f; // of the road's width
    for (int i = 1; i < manager->GetRiderCount(); ++i) {
        const Bike* bike = manager->GetBikes()[static_cast<size_t>(i)];
        EXPECT_GE(bike->trackPlace.lateral, -kVerge) << "rider " << i << " on the road";
        EXPECT_LE(bike->trackPlace.lateral, 1.0f + kVerge) << "rider " << i << " on the road";
    }
    EXPECT_TRUE(testsupport::MatchesStoredPicture("ingame_computer_riders", Drawn(game)));
    Unload();
}
