/*
 * Drives single vehicles along their routes and keeps what they share at file scope: the kind
 * list, reference-counted models and shapes, and the light queues. InitKinds must run before a
 * vehicle is set up; Setup takes the references through Create, and Destroy returns them. Per
 * frame, ControlSpeed picks the speed from bend, players, leader and stop timer, Advance moves the
 * route parameter, UpdateTrackPosition derives the lap place, and Update moves body, sound and
 * models there. Render queues lamp sprites, which RenderLights draws and which stay queued until
 * ClearLights.
 */
#include "elements/traffic/TrafficVehicle.h"

#include "core/Debug.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "core/Matrix3.h"
#include "core/Quaternion.h"
#include "core/MathUtil.h"
#include "core/MessageNames.h"
#include "core/RwAudio.h"
#include "core/TimeInfo.h"
#include "elements/traffic/TrafficManager.h"
#include "elements/traffic/TrafficRoute.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/frame.h"
#include "kit/gfx/immediate.h"
#include "kit/gfx/texture.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "kit/phys/Keyframe.h"
#include "physics/Bike.h"
#include "physics/BikeLights.h"
#include "physics/CollisionListener.h"
#include "physics/PhysicsEngine.h"
#include "physics/PhysicsUtil.h"
#include "physics/RigidBody.h"
#include "physics/Track.h"
#include "physics/TrackPath.h"
#include "physics/TrackShadow.h"
#include "render/Clump.h"
#include "render/DisplaySettings.h"
#include "render/Immediate3DCache.h"
#include "render/RenderStateSaver.h"
#include "render/RwGraphics.h"
#include "render/Texture.h"
#include "render/TextureManager.h"
#include "render/WorldPVS.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <sstream>
#include <string>

namespace {

namespace gfx = kit::gfx;

constexpr const char* kLightTextureFolder = "<PP>\\bikes\\lights\\<TP>\\";
constexpr const char* kLightTextureNames[TrafficVehicle::kLightQueues] = {"front", "rear", "brake"};

constexpr const char* kKindListFile = "<CP>\\traffic\\trafficList.txt";
constexpr const char* kModelFolder = "<CP>\\traffic\\objects\\";
// The models' textures and the variants' alternates (the image path is a folder
// the texture names follow).
constexpr const char* kTextureFolder = "<PP>\\traffic\\<TP>\\";
constexpr const char* kVariantSuffix = "_v%d";
constexpr const char* kShadowSuffix = "_shadow";
constexpr int kKindLineSize = 200;
constexpr char kCommentMark = '#';
// Words of a kind line: name, model, mass, then the engine and horn sounds.
constexpr size_t kKindLeastWords = 3;
constexpr size_t kKindWords = 5;

constexpr const char* kShapeFolder = "<CP>\\traffic\\physics\\";

// A kind number is an index into this list, so the order of the lines in the file decides the
// numbers. Skipped lines take none.
std::vector<TrafficKind> kinds;
// The kinds' body shapes by (slot, kind) and the vehicles' references to them.
using ShapeKey = std::pair<int, int>;
// A shape that could not be read is kept as null, so the other vehicles of the kind do not try the
// file again while references remain.
std::map<ShapeKey, kit::phys::Shape*> kindShapes;
std::map<ShapeKey, int> shapeReferences;
int liveBodies = 0;
int bikeContacts = 0;
// Only ever grows; each vehicle takes its serial from it, which staggers the lamp cycles in
// CycleFrame.
int vehiclesMade = 0;

void PlaySoundAtPoint(const char* name, const Vector3& at, float volume) {
    PlaySoundEventAt(name, at.x, at.y, at.z, volume);
}
// Never null: SetSoundOutput puts the default back when it is given null, so Honk calls it without
// a test.
TrafficVehicle::SoundOutput soundOutput = PlaySoundAtPoint;
std::map<int, int> kindReferences;
std::map<int, Clump*> kindModels;
std::map<int, Clump*> kindShadows;

// Shared by the vehicles and, through bikeLightQueue, by the bikes.
std::vector<LightSprite> lightQueues[TrafficVehicle::kLightQueues];
Texture* lightTextures[TrafficVehicle::kLightQueues] = {nullptr, nullptr, nullptr};
// Counts InitKinds calls not yet matched by ShutdownKinds; the shared data lives while it is above
// zero.
int kindsCount = 0;

class TrafficLightQueue : public LightSpriteQueue {
public:
    // The caller's kind is taken as a queue index; TrafficVehicle::AddLight drops one that is out
    // of range.
    void AddLight(int kind, const Vector3& position, float size, float brightness) override {
        TrafficVehicle::AddLight(kind, position, size, brightness);
    }
};
TrafficLightQueue bikeLightQueue;

void LookUpLightTextures() {
    for (int i = 0; i < TrafficVehicle::kLightQueues; ++i) {
        const std::string name = std::string(kLightTextureFolder) + kLightTextureNames[i];
        lightTextures[i] = TextureManager::Instance()->GetTexture(name.c_str(), nullptr, false);
    }
}

gfx::V3 Kit(const Vector3& v) { return {v.x, v.y, v.z}; }

// The corners of a sprite, in the order the two triangles (0, 2, 1) and (0, 3, 2) use.
constexpr float kCornerU[4] = {1.0f, 0.0f, 0.0f, 1.0f};
constexpr float kCornerV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
// Both triangles share the diagonal from corner 0 to corner 2.
constexpr uint16_t kSpriteIndices[6] = {0, 2, 1, 0, 3, 2};

} // namespace

namespace {

// The kind of one line of the list; false for a comment or a line of too few words.
bool ParseKindLine(const char* line, TrafficKind& kind) {
    // The mark counts only as the first character of the line; after a leading blank the line is
    // read as a kind.
    if (line[0] == kCommentMark)
        return false;
    std::istringstream words(line);
    std::vector<std::string> tokens;
    for (std::string word; words >> word;)
        tokens.push_back(word);
    // Blank lines end here too, as they give no words.
    if (tokens.size() < kKindLeastWords)
        return false;
    kind.name = tokens[0];
    kind.model = tokens[1];
    // A word that is no number gives a mass of 0, without a warning.
    kind.mass = float(std::atof(tokens[2].c_str()));
    if (tokens.size() < kKindWords)
        DebugWarning("TrafficVehicle: the kind %s of %s has no %s sound.\n", kind.name.c_str(), kKindListFile,
                     tokens.size() < kKindWords - 1 ? "engine or horn" : "horn");
    // Missing sounds stay empty, which StartEngine and Honk take as silence. A line of four words
    // has an engine sound and no horn; words after the fifth are ignored.
    kind.engineSound = tokens.size() > 3 ? tokens[3] : std::string();
    kind.hornSound = tokens.size() > 4 ? tokens[4] : std::string();
    return true;
}

// Without the file the list stays empty, so IsKind refuses every number and no kind can be
// created.
void ReadKinds() {
    FileSystem* files = FileSystem::Instance();
    File* file = files->OpenRead(kKindListFile);
    if (!file) {
        DebugWarning("TrafficVehicle::Init File <CP>\\traffic\\trafficList.txt not found: no traffic on this level\n");
        return;
    }
    char line[kKindLineSize];
    while (file->ReadLine(line, kKindLineSize)) {
        TrafficKind kind;
        if (ParseKindLine(line, kind))
            kinds.push_back(kind);
    }
    files->Close(file);
}

// Erases the entries as well as deleting the models, so CloneOf finds nothing instead of a
// dangling pointer.
void DeleteKindModels(int kind) {
    for (std::map<int, Clump*>* models : {&kindModels, &kindShadows}) {
        auto found = models->find(kind);
        if (found != models->end()) {
            delete found->second;
            models->erase(found);
        }
    }
}

// Returns a clump even when loading failed, after a warning; the caller owns it.
Clump* LoadModel(const std::string& model, const char* suffix) {
    const std::string path = kModelFolder + model + suffix + ".dff";
    auto* clump = new Clump;
    if (!clump->LoadClump(path.c_str(), kTextureFolder, Clump::kLoadBindPose) || clump->IsDummy())
        DebugWarning("TrafficVehicle::Create cannot load %s\n", path.c_str());
    return clump;
}

// The vehicle owns the copy and deletes it in Destroy; the shared model stays with its map.
Clump* CloneOf(const std::map<int, Clump*>& models, int kind) {
    auto found = models.find(kind);
    return found == models.end() || !found->second ? nullptr : found->second->Clone();
}

// The leaf frames below `frame`, depth first.
void CollectLeafFrames(gfx::Frame* frame, std::vector<gfx::Frame*>& leaves) {
    // The starting frame itself is never collected. SpinWheels takes the leaves for wheels, and
    // their order here sets each wheel's phase.
    for (gfx::Frame* child : frame->children) {
        if (child->children.empty())
            leaves.push_back(child);
        else
            CollectLeafFrames(child, leaves);
    }
}

// A unit turn of `angle` radians about the axis.
Quaternion Turn(float angle, const Vector3& axis) { return Quaternion::FromAxisAngle(angle, axis); }

// The short way round between two lap fractions.
float LapDelta(float to, float from) {
    // From 0.98 to 0.02 the difference -0.96 becomes 0.04: a little ahead, not almost a lap
    // behind. For two lap fractions the result lies between -0.5 and 0.5.
    float delta = to - from;
    if (delta > 0.5f)
        delta -= 1.0f;
    if (delta < -0.5f)
        delta += 1.0f;
    return delta;
}

// Zero stands for a track without a path; callers test for it before they divide.
float TrackLength() {
    const TrackPath* path = Track::Instance()->GetTrackPath();
    return path ? path->GetLength() : 0.0f;
}

} // namespace

// Only the first of several nested calls reads the list and the textures; each call needs its own
// ShutdownKinds.
void TrafficVehicle::InitKinds() {
    if (++kindsCount != 1)
        return;
    LookUpLightTextures();
    kinds.clear();
    ReadKinds();
}

void TrafficVehicle::ShutdownKinds() {
    if (kindsCount > 0 && --kindsCount == 0) {
        // The textures are only let go, not deleted, as they belong to the texture manager.
        for (Texture*& texture : lightTextures)
            texture = nullptr;
        for (auto& [kind, clump] : kindModels)
            delete clump;
        for (auto& [kind, clump] : kindShadows)
            delete clump;
        // The map holds one reference to each shape it could read and gives up just that one.
        for (auto& [kind, shape] : kindShapes)
            if (shape)
                shape->RemoveReference();
        kindShapes.clear();
        shapeReferences.clear();
        kindModels.clear();
        kindShadows.clear();
        kindReferences.clear();
        // With the list empty, a vehicle destroyed later fails IsKind and leaves the model counts
        // alone.
        kinds.clear();
    }
    // Runs on every call, not just the last: the queued lights go.
    ClearLights();
    // Swapping with an empty vector also frees the memory, which clear alone keeps.
    for (std::vector<LightSprite>& queue : lightQueues)
        std::vector<LightSprite>().swap(queue);
}

const std::vector<TrafficKind>& TrafficVehicle::GetKinds() { return kinds; }

bool TrafficVehicle::IsKind(int kind) { return kind >= 0 && kind < int(kinds.size()); }

// Takes one reference on the kind and loads its two models on the first. Destroy gives the
// reference back, so each call from Create needs a matching Destroy.
void TrafficVehicle::CreateKindModels(int kind) {
    if (!IsKind(kind)) {
        DebugWarning("TrafficVehicle::Create illegal type specified (%d)\n", kind);
        return;
    }
    // The map starts a new kind at 0, so its first vehicle gets the count 1.
    const int count = ++kindReferences[kind];
    const TrafficKind& record = kinds[size_t(kind)];
    if (count > 1) {
        DebugTrace("TrafficVehicle::Create cloning %s (reference count=%d)\n", record.model.c_str(), count);
        return;
    }
    DebugTrace("TrafficVehicle::Create %s\n", record.model.c_str());
    DeleteKindModels(kind);
    kindModels[kind] = LoadModel(record.model, "");
    kindShadows[kind] = LoadModel(record.model, kShadowSuffix);
}

int TrafficVehicle::GetKindReferenceCount(int kind) {
    auto found = kindReferences.find(kind);
    return found == kindReferences.end() ? 0 : found->second;
}

// [SECTION] one vehicle

TrafficVehicle::TrafficVehicle() : serial(vehiclesMade++) {}

void TrafficVehicle::SetSoundOutput(SoundOutput output) { soundOutput = output ? output : PlaySoundAtPoint; }

// Destroy leaves the listener and the engine voice alone, so both are ended here first.
TrafficVehicle::~TrafficVehicle() {
    if (listenerId > 0)
        MessageServer::Instance()->UnregisterListener(this);
    StopEngine();
    TrafficVehicle::Destroy();
}

// Stops a running voice first, so a vehicle set up again does not leave its old engine playing.
void TrafficVehicle::StartEngine() {
    StopEngine();
    if (!IsKind(kind) || kinds[size_t(kind)].engineSound.empty())
        return;
    engineVoice = RwAudio::Instance()->PlayEventByName(kinds[size_t(kind)].engineSound.c_str());
    if (AudioVoice* voice = engineVoice.Get())
        voice->SetPosition(position);
}

// Does nothing but reset the handle when there is no voice, so it may be called repeatedly.
void TrafficVehicle::StopEngine() {
    if (AudioVoice* voice = engineVoice.Get()) {
        voice->SetPitch(1.0f);
        voice->SetVolume(0.0f);
        voice->Stop();
        RwAudio::Instance()->DestroyVoice(engineVoice);
    }
    engineVoice = nullptr;
}

// Needs a dt other than 0, which Update makes sure of, and the model's position from before this
// frame's move.
void TrafficVehicle::UpdateEngine(const Vector3& previousModelPosition, float dt) {
    AudioVoice* voice = engineVoice.Get();
    if (!voice)
        return;
    Vector3 velocity = (body ? body->GetPosition() : position) - previousModelPosition;
    velocity = velocity * (1.0f / dt);
    const float speed = velocity.Length();
    // Only the direction of the measured movement survives: its length is replaced by speedMps,
    // the pace given to Setup. A vehicle that did not move gets a zero velocity, not a division by
    // zero.
    velocity = speed > 0.0f ? velocity * (speedMps / speed) : Vector3();
    voice->SetVelocity(velocity);
    voice->SetPosition(position);
    const EngineLevel level = EngineLevelAt(routeSpeed, baseRouteSpeed);
    voice->SetPitch(level.pitch);
    voice->SetVolume(level.volume);
}

// Pitch and volume grow linearly with the share of the base speed. At half speed the share is 0.5;
// driving backwards both speeds are negative and the share is still 0.5.
TrafficVehicle::EngineLevel TrafficVehicle::EngineLevelAt(float speed, float baseSpeed) {
    // A vehicle given no speed stands: it idles (no 0 / 0).
    const float relative = baseSpeed != 0.0f ? speed / baseSpeed : 0.0f;
    return {relative * kEnginePitchBySpeed + kEnginePitchBase, relative * kEngineVolumeBySpeed + kEngineVolumeBase};
}

float TrafficVehicle::RouteLength() const { return route ? route->length : 0.0f; }

// Makes the object a new vehicle, also when it was one before. Route speeds are in route parameter
// per second, while speed is in m/s and serves the engine sound.
void TrafficVehicle::Setup(int newKind, int newVariant, float newLateral, float newRouteParam,
                           float newLateralSpeed, float newRouteSpeed, float newObstacleWidth,
                           float newObstacleLength, TrafficRoute* newRoute, float speed) {
    // Must come before kind changes, because Destroy returns the references of the old kind.
    Destroy();
    kind = newKind;
    variant = newVariant;
    route = newRoute;
    routeParam = newRouteParam;
    lateral = newLateral;
    // Current, base and target speed start equal, so the vehicle enters at cruising speed without
    // accelerating.
    lateralSpeed = baseLateralSpeed = targetLateralSpeed = newLateralSpeed;
    routeSpeed = baseRouteSpeed = targetRouteSpeed = newRouteSpeed;
    obstacleWidth = newObstacleWidth;
    obstacleLength = newObstacleLength;
    speedMps = std::fabs(speed);
    Create();
    const float trackLength = TrackLength();
    // Must follow Create, which sets length. The box is the vehicle plus the excess at both ends,
    // as a lap fraction: a 10 m vehicle with 10 m of excess on a 3000 m lap gives 30 / 3000 =
    // 0.01. Without a track length the given value stays.
    if (trackLength > 0.0f)
        obstacleLength =
            (2.0f * TrafficManager::Instance()->excessLengthOfAiObstacle + length * RouteLength()) /
            trackLength;
}

// Gathers what the vehicle owns or refers to: model copies, obstacle, body, message registration
// and engine voice.
void TrafficVehicle::Create() {
    if (kind == kNoKind)
        return;
    CreateKindModels(kind);
    delete model;
    delete shadowModel;
    model = CloneOf(kindModels, kind);
    shadowModel = CloneOf(kindShadows, kind);
    wheelFrames.clear();
    if (model && variant > 0) {
        char suffix[16];
        // Variant 0 keeps the model's own textures; variant 1 asks for the suffix "_v2".
        std::snprintf(suffix, sizeof suffix, kVariantSuffix, variant + 1);
        ClonedClumpWrapper variantTextures(model, kTextureFolder, suffix);
    }
    if (model && model->GetFrame())
        CollectLeafFrames(model->GetFrame(), wheelFrames);
    AiObstacleManager* obstacles = AiObstacleManager::Instance();
    // Entered at 0, 0 for now; UpdateTrackPosition moves it to its place and gives it the final
    // length.
    obstacleId = obstacles->AddObstacle(0.0f, 0.0f, obstacleWidth, obstacleLength, lateralSpeed, routeSpeed,
                                        OBSTACLE_TRAFFIC);
    obstacles->SetObstacleOwner(obstacleId, this);
    CreateRigidBody();
    // Destroy keeps the registration, so a vehicle set up a second time must not register again.
    if (listenerId <= 0)
        Register();
    const float routeLength = RouteLength();
    // The length as route parameter: 10 m on a 1000 m route would be 0.01.
    length = routeLength > 0.0f ? kVehicleLength / routeLength : 0.0f;
    StartEngine();
    justCreated = true;
}

// Gives back what Create took, except the listener and the voice. A second call does nothing,
// since kind is kNoKind by then.
void TrafficVehicle::Destroy() {
    if (kind == kNoKind)
        return;
    delete model;
    delete shadowModel;
    model = shadowModel = nullptr;
    wheelFrames.clear();
    if (obstacleId != AiObstacleManager::kNoObstacle) {
        AiObstacleManager::Instance()->RemoveObstacle(obstacleId);
        obstacleId = AiObstacleManager::kNoObstacle;
    }
    // Needs kind unchanged, as the shape references are found by slot and kind.
    DestroyRigidBody();
    if (IsKind(kind)) {
        auto found = kindReferences.find(kind);
        const int count = found == kindReferences.end() ? -1 : --found->second;
        if (count < 0)
            DebugWarning("TrafficVehicle::Destroy reference count error\n");
        // The last vehicle of a kind takes the shared models with it; the next one loads them
        // anew.
        if (count <= 0) {
            DeleteKindModels(kind);
            kindReferences.erase(kind);
        }
    }
    kind = kNoKind;
}

// Takes the vehicle out of play while the object lives on: the frame methods and OnMessage return
// at once when inactive is set.
void TrafficVehicle::Deactivate() {
    Destroy();
    StopEngine();
    inactive = true;
}

int TrafficVehicle::GetShapeReferenceCount(int kind, int slot) {
    auto found = shapeReferences.find({slot, kind});
    return found == shapeReferences.end() ? 0 : found->second;
}

int TrafficVehicle::GetLiveBodyCount() { return liveBodies; }

void TrafficVehicle::CreateRigidBody() {
    if (IsKind(kind))
        body = CreateBodyFromShape(kBodySlot, kinds[size_t(kind)].model, collisionListener);
}

// Makes a body from the kind's shared shape, reading the file for the first reference only. Null
// means the vehicle goes without a body, which the callers accept.
RigidBody* TrafficVehicle::CreateBodyFromShape(int slot, const std::string& shapeName,
                                               CollisionListener*& listener) {
    if (!IsKind(kind))
        return nullptr;
    const ShapeKey key{slot, kind};
    // Counted before it is known whether the shape exists, because DestroyRigidBody lowers the
    // count whether or not a body was made.
    if (++shapeReferences[key] == 1) {
        const std::string path = kShapeFolder + shapeName + ".xml";
        kit::phys::Shape* shape = nullptr;
        if (FileSystem::Instance()->FileExists(path.c_str()))
            shape = PhysicsUtil::WriteObject(path.c_str(), true);
        if (!shape)
            DebugWarning("TrafficVehicle: could not read the shape file %s; the %s has no body there.\n",
                         path.c_str(), kinds[size_t(kind)].name.c_str());
        kindShapes[key] = shape;
    }
    kit::phys::Shape* shape = kindShapes[key];
    if (!shape)
        return nullptr;
    RigidBody* made = PhysicsUtil::CreateShapeBody(shape, kinds[size_t(kind)].mass, true);
    if (!made)
        return nullptr;
    made->GetBody()->SetFilter(kit::phys::MakeFilterWord(kTrafficLayer));
    made->SetProperty(kPropertyTraffic, 1);
    made->SetPosition(position);
    made->SetRotation(rotation);
    // The slot's previous listener must go before its pointer is overwritten.
    delete listener;
    listener = new CollisionListener(made, this, 0);
    PhysicsEngine::Instance()->AddRigidBody(made);
    ++liveBodies;
    return made;
}

// Takes both pointers by reference and nulls them, so a second call finds nothing to do. The
// listener goes first, as it was made on the body, and the body leaves the engine before it is
// deleted.
void TrafficVehicle::RemoveBody(RigidBody*& made, CollisionListener*& listener) {
    delete listener;
    listener = nullptr;
    if (!made)
        return;
    PhysicsEngine::Instance()->RemoveRigidBody(made);
    delete made;
    made = nullptr;
    --liveBodies;
}

// Removes the body, then lowers the count of each slot this kind has an entry for. At zero the
// entry goes and the shape's reference is returned.
void TrafficVehicle::DestroyRigidBody() {
    RemoveBody(body, collisionListener);
    for (int slot = 0; slot < kShapeSlots; ++slot) {
        const ShapeKey key{slot, kind};
        auto found = shapeReferences.find(key);
        if (found == shapeReferences.end())
            continue;
        if (--found->second > 0)
            continue;
        if (found->second < 0)
            DebugWarning("TrafficVehicle::DestroyRigidBody reference count error\n");
        shapeReferences.erase(found);
        auto shape = kindShapes.find(key);
        if (shape != kindShapes.end()) {
            if (shape->second)
                shape->second->RemoveReference();
            kindShapes.erase(shape);
        }
    }
}

// Compares the physics body beneath the wrapper, the pointer that the accident message carries. A
// missing body on either side answers false.
bool TrafficVehicle::OwnsBody(const void* physicsBody) const {
    return body && physicsBody && body->GetBody() == physicsBody;
}

void TrafficVehicle::UpdateRigidBody(float dt) {
    if (!body)
        return;
    // A jump is not motion: the body is set down at rest and put to sleep, since a keyframe would
    // carry it across the whole gap within one dt.
    if (teleport) {
        body->SetPosition(position);
        body->SetRotation(rotation);
        body->SetLinearVelocity(Vector3());
        body->SetAngularVelocity(Vector3());
        body->Deactivate();
        teleport = false;
        return;
    }
    // The road decides the pose, so the body is led to it rather than left to the forces; slow
    // motion uses the softer form.
    const kit::phys::Pose pose{ToKit(position), ToKit(rotation)};
    if (GameParameters::Instance()->slowMotion)
        kit::phys::ApplySoftKeyframe(*body->GetBody(), pose, kit::phys::SoftKeyframeParams{}, dt);
    else
        kit::phys::ApplyHardKeyframe(*body->GetBody(), pose, dt);
}

// The route parameter marks the vehicle's front. Its heading is the line to the front from a point
// a few metres back on the path, so it follows bends and slopes.
void TrafficVehicle::PlaceOnRoute() {
    const float routeLength = RouteLength();
    if (!route || !(routeLength > 0.0f))
        return;
    const float back = (kind == kKindBus ? kBusHeadingBack : kHeadingBack) / routeLength;
    // Driving backwards, the road already passed has the larger parameter.
    const float behind = DrivesBackwards() ? routeParam + back : routeParam - back;
    const Vector3 front = route->GetPoint(routeParam);
    const Vector3 d = front - route->GetPoint(behind);
    position = front;
    // Yaw first, then pitch about the turned x axis. With d = (5, 0, 0) the yaw is a quarter turn;
    // with d = (0, 3, 4) the pitch is atan2(-3, 4), about -37 degrees, nose up.
    rotation = Turn(std::atan2(d.x, d.z), Vector3(0.0f, 1.0f, 0.0f)) *
               Turn(std::atan2(-d.y, std::sqrt(d.x * d.x + d.z * d.z)), Vector3(1.0f, 0.0f, 0.0f));
}

// Moves the parameter without storing it, so the prediction can use it too. From 0.98 at 0.5 per
// second, 0.1 s leads to 1.03, answered as 0.03 and true.
std::pair<float, bool> TrafficVehicle::AdvanceParam(float seconds) const {
    const float p = seconds * routeSpeed + routeParam;
    if (p >= 1.0f || p < 0.0f) {
        const float wrapped = p - std::floor(p);
        // A tiny negative p can round to exactly 1 here, which must become 0 to stay below 1.
        return {wrapped < 1.0f ? wrapped : 0.0f, true};
    }
    return {p, false};
}

void TrafficVehicle::Advance(float dt) {
    if (dt == 0.0f || kind == kNoKind || inactive)
        return;
    const auto [next, wrapped] = AdvanceParam(dt);
    routeParam = next;
    // On an open route the end and the start are different places, so passing the end is a jump.
    if (wrapped && route && !route->closed)
        teleport = true;
    // position is still last frame's here, as PlaceOnRoute runs later in Update; a body knocked
    // too far from it is set back at once.
    if (body && (body->GetPosition() - position).Length() > kTeleportDistance)
        teleport = true;
}

void TrafficVehicle::UpdateTrackPosition(float dt) {
    if (dt == 0.0f || kind == kNoKind || inactive || !route)
        return;
    // The obstacle is placed by the vehicle's middle, half a length behind its front: parameter
    // 0.50 and length 0.02 give 0.49, or 0.51 driving backwards.
    const float centre = DrivesBackwards() ? routeParam + length * 0.5f : routeParam - length * 0.5f;
    const TrackSpacePosition place = route->SampleAt(centre);
    lateral = place.lateral;
    trackDistance = place.distance;
    // Looks ahead by time, so a faster vehicle looks further; the sign of routeSpeed gives the
    // side. SlowForBend reads the result in the next frame.
    route->SampleAt(routeParam + TrafficManager::Instance()->curvatureSlowdownLookAhead * routeSpeed,
                    &bendAhead);
    AiObstacleManager::Instance()->UpdateObstacle(obstacleId, lateral, trackDistance, obstacleWidth,
                                                  obstacleLength, 0.0f, 0.0f);
}

// [SECTION] driving

float TrafficVehicle::RateOver(float rate, float dt) {
    // Returned as a full step, so the target speed is reached within this frame.
    if (rate >= kImmediateRate)
        return 1.0f;
    // Makes a per-frame rate independent of the frame time. A rate of 0.1 gives 0.1 for one
    // reference frame and 1 - 0.9 * 0.9 = 0.19 for a frame twice as long.
    return 1.0f - std::pow(1.0f - rate, dt * kRateFrameRate);
}

// The order matters. SlowForBend sets speedFactor afresh and the steps after it lower it or set it
// to zero; each may replace rate, and the last one to do so decides how fast the target is
// approached.
void TrafficVehicle::ControlSpeed(float dt) {
    if (!Drives(dt))
        return;
    SlowForBend();
    braking = false;
    float rate = kCruiseRate;
    BrakeForPlayers(rate);
    FollowLeader(rate);
    CountForcedStop(dt, rate);
    targetLateralSpeed = speedFactor * baseLateralSpeed;
    targetRouteSpeed = speedFactor * baseRouteSpeed;
    // Reads this frame's final factor with the speed before it is moved; a wait drawn here takes
    // effect in the next frame.
    WaitAfterStanding();
    const float share = RateOver(rate, dt);
    lateralSpeed += (targetLateralSpeed - lateralSpeed) * share;
    routeSpeed += (targetRouteSpeed - routeSpeed) * share;
}

// The cosine of the magnified bend is the share of the base speed. With the default multiplier 3,
// a bend of 0.2 gives cos(0.6), about 0.83; one of 0.5 gives cos(1.5), about 0.07, raised to the
// limit 0.2.
void TrafficVehicle::SlowForBend() {
    const TrafficManager* manager = TrafficManager::Instance();
    constexpr float kQuarterTurn = 0.5f * float(M_PI);
    // Past a quarter turn the cosine turns negative and later rises again, so the sharpest bends
    // would not be the slowest without the clamp.
    const float bend = std::clamp(manager->curvatureSlowdownMultiplier * bendAhead, -kQuarterTurn, kQuarterTurn);
    speedFactor = std::max(std::cos(bend), manager->curvatureSlowdownLimit);
}

// Checks every player's bike for two causes, standing in the lane ahead and being in the waiting
// zone. Both turn into a gap in laps, positive when the place to stop lies ahead.
void TrafficVehicle::BrakeForPlayers(float& rate) {
    const GameSettings2* settings = GameSettings2::Instance();
    const BikerManager* riders = BikerManager::Instance();
    const float ahead = DrivesBackwards() ? -1.0f : 1.0f;
    // Turns route parameter into laps: a 1500 m route on a 3000 m lap gives 0.5. It is 0 without a
    // track length, and Brake then does nothing.
    const float routeToLap = route && TrackLength() > 0.0f ? RouteLength() / TrackLength() : 0.0f;
    const bool zone = settings->stopIfPlayerInZone && route && route->zoneStart >= 0.0f;
    for (int player = 0; player < GameParameters::Instance()->player_count; ++player) {
        const Character* rider = riders->GetCharacter(player);
        const Bike* bike = rider ? rider->GetBike() : nullptr;
        if (!bike)
            continue;
        const Bike::TrackPlace& place = bike->trackPlace;
        // In the lane ahead: the short way round the lap, along the way the vehicle drives.
        if (settings->stopIfWayBlocked && std::fabs(place.lateral - lateral) < kLaneGap)
            Brake(LapDelta(place.lapFraction, trackDistance) * ahead * float(route ? route->direction : 1),
                  kLaneBrakeScale, rate);
        // In the waiting zone: the wait point's gap is route parameter, made laps.
        if (zone && place.lapFraction >= route->zoneStart && place.lapFraction <= route->zoneEnd)
            Brake((route->waitPoint - routeParam) * ahead * routeToLap, kZoneBrakeScale, rate);
    }
}

// The limits are metres made laps by the track length: on a 3000 m lap a gap of 0.01 is 30 m. A
// gap of zero or less is beside or behind and is ignored.
void TrafficVehicle::Brake(float gap, float scale, float& rate) {
    const float trackLength = TrackLength();
    if (!(gap > 0.0f) || !(trackLength > 0.0f))
        return;
    // The near band stops the vehicle with its own rate; the outer one only caps the factor and
    // leaves the rate as it was.
    if (gap < scale * kStopMetres / trackLength) {
        speedFactor = 0.0f;
        rate = kPlayerStopRate;
        braking = true;
    } else if (gap < scale * kSlowMetres / trackLength) {
        speedFactor = std::min(speedFactor, kSlowFactor);
        braking = true;
    }
}

// Keeps the distance to the vehicle ahead in three bands, tested from the nearest outward. A
// vehicle alone in its ring leads itself and follows nobody.
void TrafficVehicle::FollowLeader(float& rate) {
    const float routeLength = RouteLength();
    if (!leader || leader == this || !(routeLength > 0.0f))
        return;
    const float perMetre = 1.0f / routeLength;
    // The parameter marks the leader's front, so a long leader needs a larger gap to keep its tail
    // clear.
    const float base = leader->kind == kKindLorry || leader->kind == kKindBus ? kLongLeaderGap : kLeaderGap;
    float g = leader->routeParam;
    const float h = routeParam;
    // Across the end of a closed route the leader is a lap of the route on.
    if (!DrivesBackwards() && g < h && std::fabs(g - h) > 0.5f)
        g += 1.0f;
    if (DrivesBackwards() && g > h && std::fabs(g - h) > 0.5f)
        g -= 1.0f;
    const float gap = DrivesBackwards() ? h - g : g - h;
    if (!(gap > 0.0f))
        return;
    if (gap < (base + kStopBand) * perMetre) {
        speedFactor = std::min(0.0f, leader->speedFactor);
        rate = kImmediateRate;
        braking = true;
    } else if (gap < (base + kCloseBand) * perMetre) {
        // Never faster than the leader, but a slower choice already made for a bend or a player
        // stands.
        speedFactor = std::min(speedFactor, leader->speedFactor);
        if (leader->speedFactor < 1.0f)
            rate = kClosingRate;
        braking = true;
    } else if (gap < (base + kFollowBand) * perMetre) {
        speedFactor = std::min(speedFactor, leader->speedFactor);
        braking = true;
    }
}

// Counts the stop timer down and holds the vehicle while it is above zero. It runs only when
// nothing else has stopped the vehicle this frame.
void TrafficVehicle::CountForcedStop(float dt, float& rate) {
    if (!(stopTimer > kStopTimerFloor && speedFactor > 0.0f))
        return;
    stopTimer -= dt;
    const TrackPath* path = Track::Instance()->GetTrackPath();
    // A changed answer means the vehicle stands in an invalid respawn area; time then runs faster,
    // so it leaves sooner.
    if (path && path->SkipInvalidRespawnArea(trackDistance) != trackDistance)
        stopTimer -= kInvalidAreaExtra * dt;
    // The timer goes on falling after the stop, down to kStopTimerFloor, as WaitAfterStanding
    // compares it with kStandingTime.
    if (stopTimer > 0.0f) {
        speedFactor = 0.0f;
        rate = kForcedStopRate;
    }
}

// A vehicle that has come to rest draws a random wait, so vehicles standing in a queue do not all
// set off at the same moment.
void TrafficVehicle::WaitAfterStanding() {
    if (stopTimer < kStandingTime && std::fabs(speedFactor) < kStandingSpeed &&
        std::fabs(routeSpeed) < kStandingSpeed)
        stopTimer = Random01() * kStandWaitSpread + kStandWait;
}

// Depends on visible from the last Render, which Update clears, so it must run before Update.
void TrafficVehicle::SpinWheels(float dt) {
    if (!Drives(dt) || !visible || !WorldPVS::IsInViewRange(trackDistance, kWheelViewDistance, kWheelViewOffset))
        return;
    // Metres rolled over the radius give radians: 1000 m of route at 0.01 per second for 0.02 s is
    // 0.2 m, and a 0.4 m wheel turns by 0.5.
    const float turn = RouteLength() * routeSpeed * dt / wheelRadius;
    wheelAngle += DrivesBackwards() ? -turn : turn;
    constexpr float kDegreesPerRadian = 180.0f / float(M_PI);
    for (size_t k = 0; k < wheelFrames.size(); ++k) {
        gfx::Frame* wheel = wheelFrames[k];
        // The rotation below replaces the whole matrix, position included, so the wheel's place is
        // saved here and put back after it.
        const gfx::V3 place = wheel->modelling.pos;
        gfx::FrameRotate(wheel, {1.0f, 0.0f, 0.0f}, wheelAngle * kDegreesPerRadian + kWheelPhaseDegrees * float(k),
                         gfx::kCombineReplace);
        wheel->modelling.pos = place;
        gfx::FrameUpdateObjects(wheel);
    }
}

void TrafficVehicle::Update(float dt) {
    if (dt == 0.0f || kind == kNoKind || inactive)
        return;
    // Must be read before the model moves, because UpdateEngine takes its direction of travel from
    // it.
    const Vector3 previousModelPosition = model ? *model->GetPosition() : position;
    PlaceOnRoute();
    UpdateRigidBody(dt);
    UpdateEngine(previousModelPosition, dt);
    if (model) {
        model->SetPosition(position);
        model->SetRotation(rotation);
        model->Update(dt);
    }
    if (shadowModel) {
        // Lifted along the vehicle's own up axis, so the shadow stays clear of the road on slopes
        // too.
        shadowModel->SetPosition(position + rotation.Rotate(Vector3(0.0f, kShadowLift, 0.0f)));
        shadowModel->SetRotation(rotation);
        shadowModel->Update(dt);
    }
    // Looked up only for a vehicle the last Render found in range; the others keep their old
    // colour.
    if (visible)
        shadeColour = ShadeColourAt(trackDistance, lateral);
    justCreated = false;
    // Render sets it again if the vehicle is in range, so the flag tells the next frame's wheel
    // spin and shade whether they are needed.
    visible = false;
}

// The lowest byte is the first colour component: 0x00804020 gives 0x20, 0x40 and 0x80. The top
// byte is ignored and alpha is full.
Color TrafficVehicle::ShadeColourAt(float distance, float across) {
    const uint32_t shade = TrackShadow::Instance()->GetColor(distance, across);
    return Color::FromBytes(int(shade & 0xFFu), int((shade >> 8) & 0xFFu), int((shade >> 16) & 0xFFu),
                            255);
}

void TrafficVehicle::Render() {
    if (kind == kNoKind || inactive || !model)
        return;
    const DisplaySettings* display = DisplaySettings::Instance();
    if (!WorldPVS::IsInViewRange(trackDistance, display->trafficCullDistance, display->trafficCullOffset))
        return;
    // Set ahead of the frustum test, so a vehicle in range but out of view keeps its wheels and
    // shade up to date.
    visible = true;
    if (shadowModel &&
        WorldPVS::IsInViewRange(trackDistance, display->trafficShadowCullDistance, display->trafficShadowCullOffset)) {
        // Puts depth writing back when the block ends, before the vehicle itself is drawn.
        RenderStateSaver states;
        states.Set(gfx::kStateZWrite, 0);
        shadowModel->Render();
    }
    if (!InCameraFrustum(*model))
        return;
    model->Render();
    RenderLamps();
}

// The place in the lamp cycle, from 0 to cycle - 1. The serial shifts each vehicle's start: with a
// cycle of 100 and a step of 7, serial 3 at frame 250 gives 21 + 50 = 71.
int TrafficVehicle::CycleFrame() const {
    const int cycle = LightCycle();
    const int frame = TimeInfo::Instance()->GetFrameCount();
    return ((serial % cycle) * kCycleSerialStep % cycle + frame % cycle + cycle) % cycle;
}

void TrafficVehicle::RenderLamps() {
    const VehicleInfo* info = TrafficManager::Instance()->GetVehicleInfo(kind);
    const int n = CycleFrame();
    // Comes before the test for info, so a kind without a light layout can still honk.
    if (n == 0)
        Honk();
    if (!info)
        return;
    // Two windows of the cycle enlarge the front lamps, which makes a double flash.
    const bool flashing = n < kFlashOn || (n >= kFlashAgain && n <= kFlashAgainEnd);
    const float frontSize = info->frontLightSize * (flashing ? kFlashSizeFactor : 1.0f);
    const Vector3 at = *model->GetPosition();
    const Quaternion turn = *model->GetRotation();
    const auto pair = [&](int queue, const Vector3& lamp, float size, bool rear) {
        // The layout holds one lamp of each pair; the second pass mirrors it in x.
        for (const float side : {1.0f, -1.0f}) {
            const Vector3 local(lamp.x * side, lamp.y, lamp.z);
            AddLightFacing(queue, at + turn.Rotate(rear ? RearLampInModel(local) : local), size, kLampIntensity);
        }
    };
    pair(kFrontLights, info->frontLightPosition, frontSize, false);
    pair(kRearLights, info->rearLightPosition, info->rearLightSize, true);
}

// Relies on Render having checked that there is a model. The distance to the players comes as laps
// and is made metres by the track length.
void TrafficVehicle::Honk() const {
    if (!IsKind(kind) || kinds[size_t(kind)].hornSound.empty())
        return;
    const float metres = BikerManager::Instance()->GetDistanceToPlayers(trackDistance) * TrackLength();
    if (metres < kHornReach)
        soundOutput(kinds[size_t(kind)].hornSound.c_str(), *model->GetPosition(), kHornVolume);
}

// Adds a lamp as bright as it faces the camera, so lamps seen from behind add nothing.
void TrafficVehicle::AddLightFacing(int queue, const Vector3& at, float size, float intensity) const {
    if (queue < 0 || queue >= kLightQueues || inactive || !(size > 0.0f))
        return;
    const Vector3 view = RwGraphics::Instance()->GetCurrentCameraMatrix().Transform(Vector3(0.0f, 0.0f, 1.0f));
    const Quaternion turn = model ? *model->GetRotation() : rotation;
    // Points against the lamp's beam. For a vehicle coming straight at the camera it matches the
    // view direction, the dot product is 1 and the front lamps are at their brightest.
    const Vector3 beamBack = turn.Rotate(Vector3(0.0f, 0.0f, queue == kFrontLights ? -1.0f : 1.0f));
    const float brightness = std::max(0.0f, (beamBack.Dot(view) - kLampFacingStart) * kLampFacingScale) * intensity;
    if (brightness > 0.0f)
        AddLight(queue, at, size, brightness);
}

// The first atomic's sphere stands for the whole model. Without a camera or atomics there is
// nothing to test and the vehicle is drawn.
bool TrafficVehicle::InCameraFrustum(const Clump& clump) {
    std::vector<gfx::Atomic*> atomics;
    const gfx::Camera* camera = gfx::CameraGetCurrent();
    if (!camera || clump.GetAtomics(atomics) == 0)
        return true;
    const gfx::Sphere bounds = gfx::AtomicGetWorldBoundingSphere(atomics[0]);
    return gfx::CameraFrustumTestSphere(camera, bounds.centre, bounds.radius) != gfx::kFrustumOutside;
}

int TrafficVehicle::GetBikeContactCount() { return bikeContacts; }

// What data points to depends on the message, so it is cast or compared only inside the matching
// branch.
intptr_t TrafficVehicle::OnMessage(int messageId, void* data) {
    if (kind == kNoKind || inactive)
        return 0;
    if (messageId == kMessageContactAdded) {
        const auto* contact = static_cast<const ContactAddedData*>(data);
        if (contact && contact->other && kit::phys::LayerOf(contact->other->GetFilter()) == kBikeLayer)
            ++bikeContacts;
    } else if (messageId == kMessageReset)
        ResetStatus();
    else if (messageId == kMessageWakeBody && body)
        body->Activate();
    else if (messages::kAccident.Is(messageId) && OwnsBody(data) && GameSettings2::Instance()->stopAfterCrash)
        stopTimer = kAccidentStop;
    return 0;
}

// Walks the ring to the vehicle that follows this one and gives it this one's leader. In the ring
// A to B to C to A, removing A finds C, which then follows B.
bool TrafficVehicle::RemoveFromRoute() {
    TrafficVehicle* behind = this;
    int ring = 1;
    // The limit ends the walk when the chain never returns to this vehicle.
    while (behind->leader && behind->leader != this && ring <= TrafficManager::kMaxVehicles) {
        behind = behind->leader;
        ++ring;
    }
    // A ring of two or fewer is refused, so at least two vehicles stay on the route.
    if (ring <= 2 || behind->leader != this)
        return false;
    Deactivate();
    behind->leader = leader;
    return true;
}

// Answers a change from the present place, not a place: the sideways difference and the short way
// round the lap, assuming the present speed is held.
TrackSpacePosition TrafficVehicle::PredictTrackPosition(float seconds) const {
    if (!route || kind == kNoKind || inactive)
        return {};
    const float ahead = AdvanceParam(seconds).first;
    const float centre = DrivesBackwards() ? ahead + length * 0.5f : ahead - length * 0.5f;
    const TrackSpacePosition place = route->SampleAt(centre);
    return {place.lateral - lateral, LapDelta(place.distance, trackDistance)};
}

int TrafficVehicle::GetKindsCount() { return kindsCount; }

// The one way into the queues. A bad queue or a size that is not above zero, NaN included, is
// dropped.
void TrafficVehicle::AddLight(int queue, const Vector3& position, float size, float brightness) {
    if (queue < 0 || queue >= kLightQueues || !(size > 0.0f))
        return;
    lightQueues[queue].push_back({position, brightness, size});
}

// Keeps the memory for the next frame. Drawing does not empty the queues, so without this call the
// lights would pile up.
void TrafficVehicle::ClearLights() {
    for (std::vector<LightSprite>& queue : lightQueues)
        queue.clear();
}

// An index out of range answers queue 0, since a reference cannot be null; GetLightTexture answers
// null instead.
const std::vector<LightSprite>& TrafficVehicle::GetLights(int queue) {
    return lightQueues[queue >= 0 && queue < kLightQueues ? queue : 0];
}

Texture* TrafficVehicle::GetLightTexture(int queue) {
    return queue >= 0 && queue < kLightQueues ? lightTextures[queue] : nullptr;
}

void TrafficVehicle::InstallBikeLightQueue() { LightSpriteQueue::Install(&bikeLightQueue); }

void TrafficVehicle::RenderLights() {
    for (int i = 0; i < kLightQueues; ++i)
        RenderLightQueue(i, lightTextures[i]);
}

// Draws one queue as camera-facing quads; a queue without a texture is skipped.
void TrafficVehicle::RenderLightQueue(int queue, Texture* texture) {
    if (queue < 0 || queue >= kLightQueues || !texture || !texture->GetRaster() || lightQueues[queue].empty())
        return;
    RenderStateSaver states;
    states.Set(gfx::kStateTextureRaster, gfx::RasterHandle(texture->GetRaster()));
    states.Set(gfx::kStateVertexAlpha, 1);
    states.Set(gfx::kStateShadeMode, gfx::kShadeGouraud);
    states.Set(gfx::kStateSrcBlend, gfx::kBlendSrcAlpha);
    // Additive blending gives the same sum in any order, so the sprites need no sorting; depth is
    // tested but not written, so they do not hide one another.
    states.Set(gfx::kStateDestBlend, gfx::kBlendOne);
    states.Set(gfx::kStateTextureAddress, gfx::kAddressClamp);
    states.Set(gfx::kStateZWrite, 0);
    states.Set(gfx::kStateZTest, 1);
    // Seen from either side (the camera's axes may turn the corners either way round).
    states.Set(gfx::kStateCullMode, gfx::kCullNone);

    // The camera's right and up axes span the quads that face it.
    const Matrix3& camera = RwGraphics::Instance()->GetCurrentCameraMatrix();
    const Vector3 a(camera.m00, camera.m10, camera.m20);
    const Vector3 b(camera.m01, camera.m11, camera.m21);
    // The corners lie at the ends of the axes, so a sprite is a square standing on its point, with
    // a diagonal of twice its size.
    const Vector3 corners[4] = {a, b, a * -1.0f, b * -1.0f};

    Immediate3DCache* cache = Immediate3DCache::Instance();
    const std::vector<LightSprite>& sprites = lightQueues[queue];
    // Batches keep the vertex numbers within 16 bits; they start from 0 again in each, so
    // kLightBatch times 4 must stay in that range.
    for (size_t first = 0; first < sprites.size(); first += kLightBatch) {
        const size_t count = std::min(sprites.size() - first, size_t(kLightBatch));
        cache->SetPrimitive(gfx::kPrimTriList, true);
        gfx::Im3DVertex* vertices = cache->AllocVertices(int(count) * 4);
        uint16_t* indices = cache->AllocIndices(int(count) * 6);
        for (size_t k = 0; k < count; ++k) {
            const LightSprite& sprite = sprites[first + k];
            // Brightness may exceed 1 and would spill out of the alpha byte without the clamp. A
            // value of 0.5 gives 127, so the colour is 0x7FFFFFFF.
            const uint32_t alpha = uint32_t(std::clamp(sprite.brightness, 0.0f, 1.0f) * 255.0f);
            const uint32_t colour = alpha << 24 | 0x00FFFFFFu;
            for (int c = 0; c < 4; ++c) {
                gfx::Im3DVertex& v = vertices[4 * k + size_t(c)];
                v.position = Kit(sprite.position + corners[c] * sprite.size);
                v.colour = colour;
                v.u = kCornerU[c];
                v.v = kCornerV[c];
            }
            // Sprite 2 of a batch owns vertices 8 to 11 and gets the indices 8, 10, 9 and 8, 11,
            // 10.
            for (int j = 0; j < 6; ++j)
                indices[6 * k + size_t(j)] = uint16_t(4 * k + kSpriteIndices[j]);
        }
        cache->Flush();
    }
}
