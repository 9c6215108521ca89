/*
 * Loads a track ramp's model and hull, places both, registers a hazard for the computer riders and
 * draws the model in the track's shade. Load drives the set-up: Destroy clears the old resources,
 * LoadModel and LoadBody fill the new ones, and ResetStatus takes the track place before it puts
 * the body into the physics world and registers the obstacle, which needs that place. Update then
 * copies the body's pose to the element and the model, and Render borrows the two level lights
 * shared by the ramps. Code that touches the model first checks that a clump exists.
 */
#include "elements/RampElement.h"

// Index:
//   [SECTION] tables: collision file, obstacle size, light tint
//   [SECTION] loading and destroying
//   [SECTION] placement and the obstacle
//   [SECTION] the frame and messages

#include "core/Debug.h"
#include "core/FileSystem.h"
#include "core/MessageServer.h"
#include "core/Serializer.h"
#include "core/TimeInfo.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/geometry.h"
#include "kit/gfx/texture.h"
#include "kit/phys/Shape.h"
#include "physics/PhysicsEngine.h"
#include "physics/PhysicsUtil.h"
#include "physics/RigidBody.h"
#include "physics/Track.h"
#include "physics/TrackPath.h"
#include "physics/TrackShadow.h"
#include "render/Clump.h"
#include "render/DisplaySettings.h"
#include "render/Light.h"
#include "render/RenderStateSaver.h"
#include "riders/ai/AiObstacleManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kModelFlags = Clump::kLoadBindPose;
constexpr const char* kStartRampPrefix = "start";
constexpr const char* kPhysicsFolder = "Physics\\";
constexpr const char* kCollisionSuffix = "_collision.xml";
constexpr int kFullByte = 255;

Light* ambientLight = nullptr;     // not owned: the level's
Light* directionalLight = nullptr; // not owned: the level's
// Holds raw pointers that the constructor adds and the destructor erases, so an entry lasts
// exactly as long as its ramp.
std::vector<RampElement*> ramps;   // every ramp that exists

// With shade 0x00804020, channel 0 gives 0x20, channel 1 gives 0x40 and channel 2 gives 0x80.
int ShadeByte(uint32_t shade, int channel) { return int(shade >> (8 * channel) & 0xFF); }

// The materials of `geometry` whose texture name holds the guide's name.
std::vector<kit::gfx::Material*> GuideMaterials(kit::gfx::Geometry* geometry) {
    std::vector<kit::gfx::Material*> guides;
    if (!geometry)
        return guides;
    // The name test is a case-sensitive substring search, so a texture called "big_rampguide2"
    // counts as a guide too. Materials without a texture are passed over.
    for (kit::gfx::Material* material : geometry->materials)
        if (material && material->texture &&
            material->texture->name.find(RampElement::kGuideTexture) != std::string::npos)
            guides.push_back(material);
    return guides;
}

} // namespace

// [SECTION] tables: collision file, obstacle size, light tint

RampElement::Collision RampElement::CollisionOf(const std::string& model) {
    // Traced for "items\ramps\start1.dff": base "items\ramps\start1", folder "items\ramps\", name
    // "start1", parent "items\", file "items\Physics\start1_collision.xml", and startRamp is true.
    const size_t dot = model.rfind('.');
    const std::string base = dot == std::string::npos ? model : model.substr(0, dot);
    const size_t slash = base.rfind('\\');
    const std::string folder = slash == std::string::npos ? "" : base.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? base : base.substr(slash + 1);
    std::string parent;
    // The search for the parent starts at size - 2 to step over the folder's own trailing
    // backslash. A folder of one character has no such position, and the subtraction would wrap
    // round, hence the size test.
    if (folder.size() > 1) {
        const size_t above = folder.rfind('\\', folder.size() - 2);
        parent = above == std::string::npos ? "" : folder.substr(0, above + 1);
    }
    Collision collision;
    collision.file = parent + kPhysicsFolder + name + kCollisionSuffix;
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // case-sensitive prefix test.
    collision.startRamp = name.rfind(kStartRampPrefix, 0) == 0;
    return collision;
}

bool RampElement::ObstacleSize(float trackLength, float roadWidth, float& widthShare, float& lengthShare) {
    // Written as negated comparisons so that a NaN is refused along with zero and negative sizes;
    // the outputs are then left untouched.
    if (!(trackLength > 0.0f) || !(roadWidth > 0.0f))
        return false;
    // On a 1500 m lap with a road 12.5 m wide the shares are 10 / 12.5 = 0.8 and 30 / 1500 = 0.02.
    // A road narrower than 10 m gives a width share above 1.
    widthShare = kObstacleWidth / roadWidth;
    lengthShare = kObstacleLength / trackLength;
    return true;
}

RampElement::Tint RampElement::TintOf(uint32_t shade, float factor, const Color& ambient) {
    const int s[3] = {ShadeByte(shade, 0), ShadeByte(shade, 1), ShadeByte(shade, 2)};
    const float own[3] = {ambient.r, ambient.g, ambient.b};
    int tinted[3];
    // The factor blends from white (0) to the shade (1) before the light's own colour scales the
    // result. Shade 128, factor 0.5 and own 0.5 give (127.5 + 64) * 0.5 = 95.75, cut to 95. The
    // directional colour below takes the shade bytes unblended.
    for (int c = 0; c < 3; ++c)
        tinted[c] = int(((1.0f - factor) * float(kFullByte) + factor * float(s[c])) * own[c]) & kFullByte;
    Tint tint;
    tint.directional = Color::FromBytes(s[0], s[1], s[2], kFullByte);
    tint.ambient = Color::FromBytes(tinted[0], tinted[1], tinted[2], kFullByte);
    return tint;
}

void RampElement::SetLights(Light* ambient, Light* directional) {
    ambientLight = ambient;
    directionalLight = directional;
}

// [SECTION] loading and destroying

std::vector<Vector3> RampElement::GetPlacedPositions() {
    std::vector<Vector3> positions;
    for (const RampElement* ramp : ramps)
        positions.push_back(ramp->position);
    return positions;
}

RampElement::RampElement() {
    MessageListener::Register();
    ramps.push_back(this);
}

// Destroy leaves the obstacle alone, because Load calls it as well, so the registry entry has to
// be given up separately here.
RampElement::~RampElement() {
    std::erase(ramps, this);
    MessageServer::Instance()->UnregisterListener(this);
    Destroy();
    RemoveObstacle();
}

void RampElement::Destroy() {
    if (guideTransform) {
        // Runs over a copy of the list, so that detaching a material may change the transform's
        // own list without upsetting the loop. This comes before the clump is released, while its
        // materials still exist.
        for (kit::gfx::Material* material : std::vector<kit::gfx::Material*>(guideTransform->materials))
            kit::gfx::MaterialSetUVTransform(material, nullptr);
        kit::gfx::UVTransformDestroy(guideTransform);
        guideTransform = nullptr;
    }
    clump.reset();
    // The physics world must let go of the body before it is deleted, and the shape's reference is
    // dropped last because the body was built on it. Clearing each pointer lets Destroy run again,
    // as it does on a reload or at destruction.
    if (body)
        PhysicsEngine::Instance()->RemoveRigidBody(body.get());
    body.reset();
    if (shape)
        shape->RemoveReference();
    shape = nullptr;
}

void RampElement::Load(const std::string& file) {
    Destroy();
    // Stored before the two loaders run, since both read the member and not the parameter.
    filename = file;
    LoadModel();
    LoadBody();
    ResetStatus();
}

void RampElement::LoadModel() {
    clump = std::make_unique<Clump>();
    clump->LoadClump(filename.c_str(), kTextureFolder, kModelFlags);
    std::vector<kit::gfx::Atomic*> atomics;
    clump->GetAtomics(atomics);
    for (kit::gfx::Atomic* atomic : atomics) {
        const std::vector<kit::gfx::Material*> guides = GuideMaterials(atomic->geometry);
        if (guides.empty())
            continue;
        // Created at the first guide material and shared by the rest, so one change in Update
        // scrolls them all. A model without guides keeps a null transform.
        if (!guideTransform)
            guideTransform = kit::gfx::UVTransformCreate();
        for (kit::gfx::Material* material : guides)
            kit::gfx::MaterialSetUVTransform(material, guideTransform);
    }
}

void RampElement::LoadBody() {
    const Collision collision = CollisionOf(filename);
    // Set ahead of the early returns, so IsStartRamp answers correctly even for a ramp without a
    // hull.
    startRamp = collision.startRamp;
    if (!FileSystem::Instance()->FileExists(collision.file.c_str())) {
        DebugWarning("RampElement::Load %s has no hull %s: drawn without a body\n", filename.c_str(),
                     collision.file.c_str());
        return;
    }
    shape = PhysicsUtil::WriteObject(collision.file.c_str(), true);
    if (!shape)
        return;
    body.reset(PhysicsUtil::CreateShapeBody(shape, kMass, false));
    if (!body)
        return;
    if (disableCrash && !startRamp)
        body->SetProperty(kPropertyRampNoCrash, 1);
    else
        body->SetProperty(kPropertyRamp, 1);
}

void RampElement::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("RampElement", name);
    GameElement::Serialize(serializer, name);
    serializer.SerializeVector3("position", position);
    serializer.SerializeQuaternion("rotation", rotation);
    serializer.Hint("filename", "");
    serializer.SerializeString("filename", filename);
    serializer.SerializeInt("alpha clip", alphaClip);
    serializer.SerializeBool("disable crash", disableCrash);
    serializer.EndSection();
    // Loading waits until the whole section is read, because LoadBody and ResetStatus depend on
    // "disable crash". Writing the settings reloads nothing.
    if (serializer.IsReading())
        Load(filename);
}

// [SECTION] placement and the obstacle

void RampElement::TakeTrackPlace() {
    const TrackPath* path = Track::Instance()->GetTrackPath();
    // Without a path trackPlace keeps its earlier value; onTrack being false stops Render from
    // looking up a shade with it.
    onTrack = path != nullptr;
    if (path)
        trackPlace = path->WorldToTrackSpace(position);
}

// The clump must exist: both setters and ResetStatus check for it before calling. Clearing the
// velocities keeps old motion from carrying the body off its new place.
void RampElement::PlaceAtRest() {
    clump->SetPosition(position);
    clump->SetRotation(rotation);
    if (!body)
        return;
    body->SetPosition(position);
    body->SetRotation(rotation);
    body->SetLinearVelocity(Vector3());
    body->SetAngularVelocity(Vector3());
}

void RampElement::ResetStatus() {
    GameElement::ResetStatus();
    if (!clump)
        return;
    TakeTrackPlace();
    PlaceAtRest();
    if (!body)
        return;
    PhysicsEngine::Instance()->AddRigidBody(body.get());
    body->Deactivate();
    body->SetKeyframed(true);
    if (!disableCrash)
        RegisterObstacle();
}

void RampElement::RemoveObstacle() {
    if (obstacle != kNoObstacle)
        AiObstacleManager::Instance()->RemoveObstacle(obstacle);
    obstacle = kNoObstacle;
}

void RampElement::RegisterObstacle() {
    // Dropping the previous entry first keeps repeated resets from piling up obstacles. It also
    // means that a reset which fails below leaves the ramp with none.
    RemoveObstacle();
    const TrackPath* path = Track::Instance()->GetTrackPath();
    float widthShare = 0.0f, lengthShare = 0.0f;
    if (!path ||
        !ObstacleSize(path->GetLength(), path->GetWidth(trackPlace.distance), widthShare, lengthShare)) {
        DebugWarning("RampElement::ResetStatus %s: no track place for its obstacle\n", GetName().c_str());
        return;
    }
    obstacle = AiObstacleManager::Instance()->AddObstacle(trackPlace.lateral, trackPlace.distance, widthShare,
                                                          lengthShare, 0.0f, 0.0f, OBSTACLE_HAZARD);
}

void RampElement::SetPosition(const Vector3& newPosition) {
    position = newPosition;
    // Before a model is loaded only the member is stored; the ResetStatus at the end of Load
    // applies it.
    if (!clump)
        return;
    TakeTrackPlace();
    PlaceAtRest();
    if (body)
        body->Deactivate();
}

void RampElement::SetRotation(const Quaternion& newRotation) {
    rotation = newRotation;
    if (!clump)
        return;
    // Turning on the spot leaves the track place as it was, so it is not taken again here.
    PlaceAtRest();
    if (body)
        body->Deactivate();
}

Vector3* RampElement::GetPosition() { return clump ? clump->GetPosition() : &position; }

// [SECTION] the frame and messages

void RampElement::Update(float dt) {
    if (!clump || !IsInDisplayRange())
        return;
    // The body's pose wins over the members here, which is why the setters must move the body as
    // well.
    if (body) {
        position = body->GetPosition();
        rotation = body->GetRotation();
    }
    clump->SetPosition(position);
    clump->SetRotation(rotation);
    clump->Update(dt);
    if (guideTransform) {
        // Only the fraction of the running time is used: 12.75 s gives an offset of 0.75. Starting
        // from identity makes that offset absolute instead of adding to the last frame's.
        const float t = TimeInfo::Instance()->GetTotalTime();
        kit::gfx::UVTransformIdentity(guideTransform);
        kit::gfx::UVTransformTranslate(guideTransform, 0.0f, t - std::floor(t));
    }
}

void RampElement::Render() {
    if (!clump || !IsInDisplayRange())
        return;
    std::vector<kit::gfx::Atomic*> atomics;
    clump->GetAtomics(atomics);
    const kit::gfx::Camera* camera = kit::gfx::CameraGetCurrent();
    // The first atomic's sphere decides for the whole ramp. With no atomics or no current camera
    // the test is skipped and drawing goes on.
    if (!atomics.empty() && camera) {
        const kit::gfx::Sphere sphere = kit::gfx::AtomicGetWorldBoundingSphere(atomics.front());
        if (kit::gfx::CameraFrustumTestSphere(camera, sphere.centre, sphere.radius) ==
            kit::gfx::kFrustumOutside)
            return;
    }
    const bool tinted = ambientLight && directionalLight && onTrack;
    // Colours and intensities are saved before any change, since the lights belong to the level.
    // The early returns all lie above the tinting, so once the lights are changed the restore
    // below is reached.
    const Color ambient = tinted ? ambientLight->GetColor() : Color();
    const float ambientIntensity = tinted ? ambientLight->GetIntensity() : 0.0f;
    const Color directional = tinted ? directionalLight->GetColor() : Color();
    const float directionalIntensity = tinted ? directionalLight->GetIntensity() : 0.0f;
    if (tinted) {
        const uint32_t shade = TrackShadow::Instance()->GetColor(trackPlace.distance, trackPlace.lateral);
        const Tint tint = TintOf(shade, DisplaySettings::Instance()->bikeAmbientLightingFactor, ambient);
        directionalLight->SetColor(tint.directional, directionalIntensity);
        ambientLight->SetColor(tint.ambient, ambientIntensity);
    }
    {
        RenderStateSaver states;
        // A clip value of 128 drops pixels with alpha 127 or less; 0 leaves the alpha test as it
        // was.
        if (alphaClip > 0) {
            states.Set(kit::gfx::kStateAlphaTestFunction, kit::gfx::kAlphaGreaterEqual);
            states.Set(kit::gfx::kStateAlphaTestRef, alphaClip);
        }
        clump->Render();
    }
    if (tinted) {
        ambientLight->SetColor(ambient, ambientIntensity);
        directionalLight->SetColor(directional, directionalIntensity);
    }
}

intptr_t RampElement::OnMessage(int messageId, void*) {
    if (messageId == kMessageReset)
        ResetStatus();
    return 0;
}
