// A vehicle as it is drawn, on the null device: its colour variant's textures, its
// wheel frames, the shadow and the model by the display's cull distances and the
// camera's frustum, and the ground's shade it takes when drawn.
#include "TrafficTestSupport.h"

#include "core/TimeInfo.h"
#include "elements/traffic/ArticulatedLorry.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/frame.h"
#include "kit/gfx/geometry.h"
#include "kit/gfx/null.h"
#include "kit/gfx/texture.h"
#include "render/Camera.h"
#include "render/Clump.h"
#include "render/DisplaySettings.h"
#include "render/TextureManager.h"
#include "render/TrackView.h"
#include "render/World.h"
#include "render/WorldPVS.h"
#include "tests/render/NullGraphics.h"
#include "tools/content/Meshes.h"

#include <algorithm>

namespace {

namespace gfx = kit::gfx;
using traffictest::StraightPath;

constexpr float kTrackLength = 2000.0f;
constexpr int kWheels = 4;

// The lap along x: lap fraction x / length.
class StraightTrack : public TrackView {
public:
    float GetLength() const override { return kTrackLength; }
    float WorldToTrackSpace(const Vector3& p) const override { return p.x / kTrackLength; }
    void TrackSpaceToWorld(float d, float lateral, Vector3& point, Vector3& direction) const override {
        point = Vector3(d * kTrackLength, 0, lateral);
        direction = Vector3(1, 0, 0);
    }
};

// A car of one painted box with four wheel frames below its root (one of them on a
// middle frame), and a shadow of one box.
void WriteCarFiles() {
    gfx::Clump* car = content::MakeBoxClump(2.0f, "car");
    gfx::Frame* axle = gfx::FrameCreate();
    gfx::FrameAddChild(car->frame, axle);
    for (int i = 0; i < kWheels; ++i)
        gfx::FrameAddChild(i < 2 ? car->frame : axle, gfx::FrameCreate());
    gfx::Clump* shadow = content::MakeBoxClump(1.0f, "shadow");
    for (auto [clump, file] : {std::pair{car, "cp/traffic/objects/car.dff"},
                               std::pair{shadow, "cp/traffic/objects/car_shadow.dff"}}) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(gfx::ClumpWrite(clump, bytes));
        testsupport::WriteFile(file, std::string(bytes.begin(), bytes.end()));
        gfx::ClumpDestroy(clump);
    }
    const std::vector<uint8_t> texels(4 * 4 * 4, 200);
    const std::vector<uint8_t> tga = content::EncodeTga(4, 4, 24, texels);
    for (const char* name : {"car", "car_v2", "car_v3", "car_v4", "shadow"})
        testsupport::WriteFile(std::string("pp/traffic/pc/") + name + ".tga", std::string(tga.begin(), tga.end()));
}

class TrafficDrawing : public NullGraphics {
protected:
    void SetUp() override {
        StartGraphics(160, 120);
        MessageServer::Instance()->Init();
        std::filesystem::create_directories("cp/traffic/objects");
        std::filesystem::create_directories("pp/traffic/pc");
        testsupport::WriteFile("cp/traffic/trafficList.txt", traffictest::kKindList);
        WriteCarFiles();
        FileSystem* files = FileSystem::Instance();
        files->SetPath("<CP>", "cp");
        files->SetPath("<PP>", "pp");
        files->SetPath("<TP>", "pc");
        RwInstallFileSystem();
        TextureManager::Instance()->Init();
        AiObstacleManager::Instance()->Init();
        manager->Init();
        route.SetName("straight");
        route.SetSpline(StraightPath(100.0f), 100.0f);
        WorldPVS::SetTrack(&track);
        ASSERT_TRUE(RenderWare::CreateWorld(&world));
        WorldPVS::SetupVisData(&world);
    }
    void TearDown() override {
        WorldPVS::Reset();
        manager->Exit();
        AiObstacleManager::Instance()->Exit();
        TextureManager::Instance()->Clear();
        RwUninstallFileSystem();
        FileSystem::Instance()->ClearPaths();
        MessageServer::Instance()->Shutdown();
        NullGraphics::TearDown();
    }

    std::unique_ptr<TrafficVehicle> Car(int variant) {
        auto car = std::make_unique<TrafficVehicle>();
        car->Setup(0, variant, 0, 0.5f, 0, 0.1f, 0.5f, 0.02f, &route, 10);
        car->Update(0.02f);
        return car;
    }

    // The draws of one Render with the camera at `camera` (looking along +z) and at
    // lap metre `cameraMetre`, and whether depth writing was switched off for one.
    struct Frame {
        int draws = 0;
        bool depthWritesOff = false;
    };
    Frame Draw(TrafficVehicle& car, const Vector3& camera, float cameraMetre) {
        Camera* view = RwGraphics::Instance()->GetPrimaryCamera();
        gfx::FrameTranslate(view->GetFrame(), {camera.x, camera.y, camera.z}, gfx::kCombineReplace);
        RwGraphics::Instance()->SetCamera(view, false);
        WorldPVS::SetCameraTrackPosition(cameraMetre / kTrackLength, false);
        EXPECT_TRUE(view->BeginUpdate());
        gfx::NullRecord& record = gfx::NullDeviceRecord();
        record.draws.clear();
        record.stateSets.clear();
        car.Render();
        view->EndUpdate();
        Frame frame;
        frame.draws = int(record.draws.size());
        frame.depthWritesOff = std::any_of(record.stateSets.begin(), record.stateSets.end(), [](const auto& set) {
            return set.first == gfx::kStateZWrite && set.second == 0;
        });
        return frame;
    }

    TrafficManager* manager = TrafficManager::Instance();
    TrafficRoute route;
    StraightTrack track;
    World world;
};

TEST_F(TrafficDrawing, AVariantDrawsItsOwnTexturesAndTheWheelsAreTheLeafFrames) {
    struct Case {
        int variant;
        const char* texture; // while drawn
    } cases[] = {{0, "car"}, {1, "car_v2"}, {2, "car_v3"}, {3, "car_v4"}};
    for (const Case& c : cases) {
        std::unique_ptr<TrafficVehicle> car = Car(c.variant);
        ASSERT_NE(car->model, nullptr);
        ASSERT_FALSE(car->model->IsDummy());
        EXPECT_EQ(car->model->GetAlternateTextureCount(), c.variant > 0 ? 1 : 0) << c.variant;
        gfx::Material* paint = car->model->GetRpClump()->atomics[0]->geometry->materials[0];
        ASSERT_NE(paint->texture, nullptr);
        car->model->SwapInAlternateTextures();
        EXPECT_EQ(paint->texture->name, c.texture) << c.variant;
        car->model->SwapOutAlternateTextures();
        EXPECT_EQ(paint->texture->name, "car") << c.variant;
        EXPECT_EQ(car->wheelFrames.size(), size_t(kWheels)) << c.variant;
    }
}

// The car stands at lap metre 50; the display's traffic distances are 150 + 20 m and
// its shadow's 75 + 15 m (ahead of the camera's lap place). Behind the camera it is
// within reach (it takes its shade) but nothing of it is drawn.
TEST_F(TrafficDrawing, TheShadowAndTheModelAreDrawnByDistanceAndFrustum) {
    struct Case {
        const char* what;
        float cameraMetre;
        float cameraZ; // the car is seen from -z, behind the camera from +z
        int draws;
        bool shadow;
        bool visible;
    } cases[] = {
        {"near: the shadow without depth writes and the model", 40, -20, 2, true, true},
        {"past the shadow's distance: the model", -60, -20, 1, false, true},
        {"past the traffic's distance: nothing", -150, -20, 0, false, false},
        {"near, behind the camera: nothing", 40, 20, 0, true, true},
    };
    std::unique_ptr<TrafficVehicle> car = Car(0);
    car->trackDistance = 50.0f / kTrackLength;
    const DisplaySettings* display = DisplaySettings::Instance();
    ASSERT_FLOAT_EQ(display->trafficCullDistance + display->trafficCullOffset, 170.0f);
    for (const Case& c : cases) {
        car->visible = false;
        const Frame frame = Draw(*car, Vector3(50, 1, c.cameraZ), c.cameraMetre);
        EXPECT_EQ(frame.draws, c.draws) << c.what;
        EXPECT_EQ(frame.depthWritesOff, c.shadow) << c.what;
        EXPECT_EQ(car->visible, c.visible) << c.what;
    }
}

TEST_F(TrafficDrawing, ADrawnVehicleTakesTheGroundsShadeAtItsNextUpdate) {
    std::unique_ptr<TrafficVehicle> car = Car(0);
    car->trackDistance = 50.0f / kTrackLength;
    car->Update(0.02f);
    EXPECT_EQ(car->shadeColour, Color::FromBytes(255, 255, 255, 255)) << "not drawn yet";
    Draw(*car, Vector3(50, 1, -20), 40);
    car->Update(0.02f);
    EXPECT_EQ(car->shadeColour, Color::FromBytes(143, 143, 143, 255));
    EXPECT_FALSE(car->visible);
}

std::vector<std::string> horns;
void HearHorn(const char* name, const Vector3&, float volume) {
    EXPECT_FLOAT_EQ(volume, 1.0f);
    horns.push_back(name);
}

// The car seen from the front at frame `frame` of the game: the driver flashes the
// headlights (twice their size) and honks once a cycle, each vehicle at its own frame
// of it (serial x 37 on), braking every 70 frames instead of 500; a lorry's cycle is
// always the long one.
TEST_F(TrafficDrawing, TheDriverFlashesAndHonksOnceACycleOfFrames) {
    struct Case {
        int serial, frame;
        bool braking, lorry;
        bool flash, horn;
    } cases[] = {
        {0, 0, false, false, true, true},    {0, 6, false, false, true, false},
        {0, 10, false, false, false, false}, {0, 14, false, false, true, false},
        {0, 21, false, false, true, false},  {0, 22, false, false, false, false},
        {1, 0, false, false, false, false},  {1, 463, false, false, true, true},
        {0, 70, false, false, false, false}, {0, 70, true, false, true, true},
        {1, 33, true, false, true, true},    {0, 70, true, true, false, false},
        {1, 463, true, true, true, true},
    };
    for (int kind : {0, TrafficVehicle::kKindLorry}) {
        manager->vehicleInfos[size_t(kind)].frontLightPosition = Vector3(0.6f, 0.7f, 2.2f);
        manager->vehicleInfos[size_t(kind)].frontLightSize = 0.4f;
    }
    TrafficVehicle::SetSoundOutput(HearHorn);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "serial " << c.serial << ", frame " << c.frame
                                        << (c.braking ? ", braking" : "") << (c.lorry ? ", a lorry" : ""));
        std::unique_ptr<TrafficVehicle> vehicle =
            c.lorry ? std::make_unique<ArticulatedLorry>() : std::make_unique<TrafficVehicle>();
        vehicle->Setup(c.lorry ? TrafficVehicle::kKindLorry : 0, 0, 0, 0.5f, 0, 0.1f, 0.5f, 0.02f, &route, 10);
        vehicle->Update(0.02f);
        vehicle->trackDistance = 50.0f / kTrackLength;
        vehicle->serial = c.serial;
        vehicle->braking = c.braking;
        // Facing the camera (-z).
        vehicle->model->SetRotation(Quaternion::FromAxisAngle(float(M_PI), Vector3(0, 1, 0)));
        TimeInfo::Instance()->Reset();
        for (int frame = 0; frame < c.frame; ++frame)
            TimeInfo::Instance()->Update(0.02f);
        horns.clear();
        TrafficVehicle::ClearLights();
        Draw(*vehicle, Vector3(50, 1, -20), 40);
        const std::vector<LightSprite>& heads = TrafficVehicle::GetLights(TrafficVehicle::kFrontLights);
        ASSERT_EQ(heads.size(), 2u);
        EXPECT_FLOAT_EQ(heads[0].size, c.flash ? 0.8f : 0.4f);
        EXPECT_FLOAT_EQ(heads[1].size, heads[0].size);
        EXPECT_NEAR(heads[0].position.x + heads[1].position.x, 2.0f * vehicle->model->GetPosition()->x, 1e-4f)
            << "a pair mirrored across the middle";
        EXPECT_EQ(horns.size(), c.horn ? 1u : 0u);
        if (!horns.empty()) {
            EXPECT_EQ(horns[0], c.lorry ? "traffichornbig" : "traffichornsmall");
        }
    }
    TrafficVehicle::SetSoundOutput(nullptr);
    TrafficVehicle::ClearLights();
    TimeInfo::Instance()->Reset();
}

// A kind list longer than the five light layouts: one warning at the start, and a
// vehicle of the sixth kind is drawn without lamps where one of the first kind has its
// pair of headlights.
TEST_F(TrafficDrawing, AKindBeyondTheLightLayoutsIsDrawnWithoutLamps) {
    manager->Exit();
    testsupport::WriteFile("cp/traffic/trafficList.txt",
                           std::string(traffictest::kKindList) + "Tram car 3000 trafficenginebig traffichornbig\n");
    Debug::Instance()->ClearRecentLines();
    manager->Init();
    constexpr int kSixthKind = 5;
    ASSERT_EQ(TrafficVehicle::GetKinds().size(), size_t(kSixthKind + 1));
    EXPECT_EQ(traffictest::Reports("there are light layouts for 5"), 1);
    manager->vehicleInfos[0].frontLightPosition = Vector3(0.6f, 0.7f, 2.2f);
    manager->vehicleInfos[0].frontLightSize = 0.4f;
    for (const int kind : {0, kSixthKind}) {
        SCOPED_TRACE(kind == 0 ? "the first kind" : "the sixth kind");
        TrafficVehicle vehicle;
        vehicle.Setup(kind, 0, 0, 0.5f, 0, 0.1f, 0.5f, 0.02f, &route, 10);
        vehicle.Update(0.02f);
        vehicle.trackDistance = 50.0f / kTrackLength;
        vehicle.model->SetRotation(Quaternion::FromAxisAngle(float(M_PI), Vector3(0, 1, 0)));
        TrafficVehicle::ClearLights();
        EXPECT_GT(Draw(vehicle, Vector3(50, 1, -20), 40).draws, 0) << "the model is drawn";
        EXPECT_EQ(TrafficVehicle::GetLights(TrafficVehicle::kFrontLights).size(), kind == 0 ? 2u : 0u);
    }
    TrafficVehicle::ClearLights();
}

} // namespace
