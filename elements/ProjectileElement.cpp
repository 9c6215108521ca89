/*
 * Keeps the table of projectile types with one shared model each, and flies single projectiles
 * made from them. Init reads the table and loads the models; a projectile then goes through
 * Launch, which gives it a clone and a body, Throw, which sets it moving, and updates until
 * FinishUpdate deletes it. While it flies the physics body leads, and the model, the sound and the
 * riders' warnings follow. The table, the reference counts and the prototypes are shared by all
 * projectiles, with the type number as the key.
 */
#include "elements/ProjectileElement.h"

#include "core/Debug.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "core/MessageNames.h"
#include "core/MessageServer.h"
#include "core/RwAudio.h"
#include "core/Serializer.h"
#include "core/GameModes.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "render/Light.h"
#include "render/RwGraphics.h"
#include "render/World.h"
#include "elements/ThrowEffects.h"
#include "game/PlayerInfo.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "physics/CollisionListener.h"
#include "physics/PhysicsEngine.h"
#include "physics/PhysicsUtil.h"
#include "physics/RigidBody.h"
#include "render/Clump.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "riders/ProjectileLauncher.h"
#include "riders/ai/AiCombatHitController.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace {

constexpr const char* kModelFolder = "<PP>\\items\\objects\\";
constexpr const char* kTextureFolder = "<PP>\\items\\<TP>";
constexpr const char* kThrowSound = "male throw";
constexpr int kLineSize = 200;
constexpr const char* kSeparators = " \t\r\n";
// 1 / 9.8 and 1 / 9.81: the flight time uses the one, the aimed throw the other.
constexpr float kInverseGravity = 0.10204081f;
constexpr float kAimGravity = 9.81f;
constexpr float kInverseAimGravity = 0.10193679f;

constexpr float kDegrees = 57.29578f;
constexpr float kNarrowCone = 45.0f;
constexpr float kWideConeExtra = 115.0f; // 160 degrees at the thrower
constexpr float kHalfTurnDegrees = 180.0f;
constexpr float kHeadingWeight = 50.0f;
// Lights atomics and the world, kept attached (the marker light).
constexpr int kMarkerLightFlags = Light::kLightAtomics | Light::kLightWorld | Light::kDynamicLighting;

// A type's number is its place in this list, so the order of the lines in the type file decides
// which number means which projectile.
std::vector<ProjectileType> types;
std::map<int, int> referenceCounts;
std::map<int, Clump*> prototypes;
AmbientLight* markerLight = nullptr;
World* markerWorld = nullptr;

void CreateMarkerLight() {
    World* world = RwGraphics::Instance()->GetWorld();
    if (!world || !world->GetRpWorld())
        return;
    auto* light = new AmbientLight();
    if (!light->Create()) {
        delete light;
        return;
    }
    light->SetColor(Color::FromRGBA(1.0f, 1.0f, 1.0f, 1.0f), 1.0f);
    light->SetFlags(kMarkerLightFlags);
    light->SetEnabled(false);
    world->AddLight(light, true);
    markerLight = light;
    // The world is remembered so that DestroyMarkerLight can tell whether the current world is
    // still the one the light was added to.
    markerWorld = world;
}

void DestroyMarkerLight() {
    if (!markerLight)
        return;
    // Out of the world it joined while that world is still the current one.
    World* world = RwGraphics::Instance()->GetWorld();
    if (world && world == markerWorld) {
        const std::vector<Light*>& lights = world->GetLights();
        if (std::find(lights.begin(), lights.end(), markerLight) != lights.end())
            world->RemoveLight(markerLight);
    }
    delete markerLight;
    markerLight = nullptr;
    markerWorld = nullptr;
}

bool IsType(int type) { return type >= 0 && type < static_cast<int>(types.size()); }

// The record of one line; false for a comment or a line of fewer than two words.
bool ParseTypeLine(char* line, ProjectileType& record) {
    if (line[0] == '#')
        return false;
    const char* words[3] = {};
    int count = 0;
    // strtok cuts the line up in place and the words point into it, so the record copies them
    // before the next line is read. Words after the third are ignored, and a line of two words
    // gets mass 0.
    for (char* word = std::strtok(line, kSeparators); word && count < 3;
         word = std::strtok(nullptr, kSeparators))
        words[count++] = word;
    if (count < 2)
        return false;
    record.name = words[0];
    record.model = words[1];
    record.mass = words[2] ? static_cast<float>(std::atof(words[2])) : 0.0f;
    return true;
}

void ReadTypes() {
    FileSystem* files = FileSystem::Instance();
    File* file = files->OpenRead(ProjectileElement::kTypeFile);
    if (!file) {
        DebugError("ProjectileElement::Init File <CP>\\Items\\projectiles.txt not found\n");
        return;
    }
    char line[kLineSize];
    while (file->ReadLine(line, kLineSize)) {
        ProjectileType record;
        if (ParseTypeLine(line, record))
            types.push_back(record);
    }
    files->Close(file);
}

void DeletePrototype(int type) {
    auto found = prototypes.find(type);
    if (found == prototypes.end())
        return;
    delete found->second;
    prototypes.erase(found);
}

} // namespace

// [SECTION] the type table

void ProjectileElement::Init() {
    // Must come first: ReadTypes appends to the list, so a second Init would otherwise double the
    // types and shift no longer matching counts onto them.
    Shutdown(); // a table left from before goes with its models
    ReadTypes();
    // This takes one reference per type that no projectile owns. With two bombs in the air the
    // count is 3, and when both are gone it is back at 1, so the model stays loaded between
    // throws.
    for (int index = 0; index < static_cast<int>(types.size()); ++index)
        Create(index);
    // Made without the table too: the riders' aim markers draw with it.
    CreateMarkerLight();
}

AmbientLight* ProjectileElement::GetMarkerLight() { return markerLight; }

// Projectiles should have been destroyed before this: one that still holds a type would later
// lower a count that starts again from 0, and Destroy would log an error.
void ProjectileElement::Shutdown() {
    for (auto& [index, prototype] : prototypes)
        delete prototype;
    prototypes.clear();
    referenceCounts.clear();
    types.clear();
    DestroyMarkerLight();
}

bool ProjectileElement::Create(int index) {
    // Refused before the count is touched, so after a false return there is no reference to give
    // back. Recreate relies on this.
    if (!IsType(index)) {
        DebugError("ProjectileElement::Create illegal type specified (%d)\n", index);
        return false;
    }
    const int count = ++referenceCounts[index];
    const ProjectileType& record = types[static_cast<size_t>(index)];
    // From the second reference on the prototype is already there; the caller makes its own clone
    // from it.
    if (count > 1) {
        DebugTrace("ProjectileElement::Create cloning %s (reference count=%d)\n", record.model.c_str(),
                   count);
        return true;
    }
    DebugTrace("ProjectileElement::Create %s\n", record.model.c_str());
    const std::string path = kModelFolder + record.model + ".dff";
    auto* prototype = new Clump;
    // A failed load is just logged: the clump is stored all the same and the reference counts, so
    // Destroy can treat it like a loaded one.
    if (!prototype->LoadClump(path.c_str(), kTextureFolder, Clump::kLoadBindPose) || prototype->IsDummy())
        DebugError("ProjectileElement::Create cannot load %s\n", path.c_str());
    DeletePrototype(index);
    prototypes[index] = prototype;
    return true;
}

const std::vector<ProjectileType>& ProjectileElement::GetTypes() { return types; }

int ProjectileElement::GetReferenceCount(int index) {
    auto found = referenceCounts.find(index);
    return found == referenceCounts.end() ? 0 : found->second;
}

Clump* ProjectileElement::GetPrototype(int index) {
    auto found = prototypes.find(index);
    return found == prototypes.end() ? nullptr : found->second;
}

// [SECTION] one projectile's model and body

ProjectileElement::~ProjectileElement() {
    if (voice) {
        voice->Stop();
        RwAudio::Instance()->DestroyVoice(voice);
    }
    // Projectiles that were never launched are not registered, so the flag keeps liveCount in step
    // with Register.
    if (registered) {
        MessageServer::Instance()->UnregisterListener(this);
        --liveCount;
    }
    // Does nothing when FinishUpdate or a message has already called it, since the type is then
    // kNoType.
    Destroy();
}

void ProjectileElement::Register() {
    if (registered)
        return;
    MessageListener::Register();
    registered = true;
    ++liveCount;
}

// Gives back what Recreate took: the model, the body and one reference. It runs under the type the
// projectile was made with, so it must be called before the type changes.
void ProjectileElement::Destroy() {
    if (type == kNoType)
        return;
    delete model;
    model = nullptr;
    if (body) {
        // The engine lets go of the body first, then the listener that was built on it is deleted,
        // and the body itself last.
        PhysicsEngine::Instance()->RemoveRigidBody(body);
        delete collisionListener;
        collisionListener = nullptr;
        delete body;
        body = nullptr;
    }
    int& count = referenceCounts[type];
    if (--count < 0)
        DebugError("ProjectileElement::Destroy reference count error\n");
    if (count == 0)
        DeletePrototype(type);
    type = kNoType;
}

// Builds the model and the body for the type that is already set. It frees nothing, so the caller
// runs Destroy first, or the old clone and body would be lost.
void ProjectileElement::Recreate() {
    if (type == kNoType)
        return;
    done = false;
    std::fill(std::begin(emission), std::end(emission), 0.0f);
    if (!Create(type)) {
        // Not a type of the table: nothing to fly, and no reference to give back.
        type = kNoType;
        return;
    }
    Clump* prototype = GetPrototype(type);
    model = prototype ? prototype->Clone() : nullptr;
    // The body is made at the origin with the mass from the table; Launch moves it to the release
    // point before the engine gets it.
    body = PhysicsUtil::CreateSphereBody(Vector3(), kBodyRadius, types[static_cast<size_t>(type)].mass);
    if (body)
        collisionListener = new CollisionListener(body, this, 0);
}

void ProjectileElement::SetPosition(const Vector3& newPosition) {
    RenderObject::SetPosition(newPosition);
    if (type == kNoType)
        return;
    if (model)
        model->SetPosition(newPosition);
    if (body)
        body->SetPosition(newPosition);
    // Placing a projectile also halts it, so a throw has to come after the placement. UpdateFlight
    // goes round this setter for the same reason.
    StopBody();
}

void ProjectileElement::SetRotation(const Quaternion& newRotation) {
    RenderObject::SetRotation(newRotation);
    if (type == kNoType)
        return;
    if (model)
        model->SetRotation(newRotation);
    if (body)
        body->SetRotation(newRotation);
    StopBody();
}

void ProjectileElement::StopBody() {
    if (!body)
        return;
    body->SetAngularVelocity(Vector3());
    body->SetLinearVelocity(Vector3());
    body->Deactivate();
}

// Destroy runs while the old type is still set, so the right reference is returned. Without a body
// the projectile is still placed and has its thrower, but it never joins the physics.
void ProjectileElement::Launch(int newType, const Vector3& at, const Quaternion& turn,
                               Character* newThrower) {
    Register();
    Destroy();
    type = newType;
    Recreate();
    SetPosition(at);
    SetRotation(turn);
    thrower = newThrower;
    releasePosition = at;
    if (!body)
        return;
    Bike* bike = thrower ? thrower->GetBike() : nullptr;
    // Set before the body joins the engine, so the bomb leaving the hand does not collide with the
    // bike it is thrown from.
    if (bike && bike->GetChassis())
        body->GetBody()->SetIgnoredBody(bike->GetChassis()->GetBody());
    PhysicsEngine::Instance()->AddRigidBody(body);
}

// [SECTION] the throw and the flight

float ProjectileElement::FlightTime(const Vector3& velocity) {
    // Up and back down to the release height: an upward speed of 4.9 gives 1 second. The sign is
    // dropped, so a downward throw gets the same time.
    return 2.0f * std::fabs(velocity.y) * kInverseGravity;
}

Vector3 ProjectileElement::ComputeLaunchVelocity(const Vector3& from, const Vector3& target, float speed) {
    const Vector3 d = target - from;
    const float range = d.Length();
    const float reach = speed > 0.0f ? range * kAimGravity / (speed * speed) : 1.0f;
    // asin is defined up to 1, so a target beyond reach is held there, which gives 45 degrees.
    const float s = std::min(reach, 1.0f);
    const float angle = std::asin(s) * 0.5f;
    const float up = speed * std::sin(angle);
    const float time = 2.0f * up * kInverseAimGravity;
    // Beyond reach the throw keeps its speed at 45 degrees and falls short; range / time
    // would speed it up to reach any distance.
    const float along = reach >= 1.0f ? speed * std::cos(angle) : (time > 0.0f ? range / time : 0.0f);
    const float heading = std::atan2(d.z, d.x);
    return {along * std::cos(heading), up, along * std::sin(heading)};
}

void ProjectileElement::Throw(const Vector3& settingVelocity, bool aimed, const char* flightSound,
                              const Vector3& spin) {
    Bike* bike = thrower ? thrower->GetBike() : nullptr;
    BikeController* controller = thrower ? thrower->GetController() : nullptr;
    const Quaternion bikeTurn = bike ? bike->rotation : Quaternion();
    Vector3 velocity = bikeTurn.Rotate(settingVelocity);
    // Aiming comes before the computer's own landing point. The result is not needed, because
    // AimAtBestTarget sets the velocity whether or not it finds a rider.
    if (aimed) {
        AimAtBestTarget(settingVelocity.Length(), velocity);
    } else if (controller && controller->IsComputerControlled()) {
        const Vector3 target = thrower->GetThrowLandingPoint(settingVelocity, 0.0f);
        velocity = ComputeLaunchVelocity(thrower->GetPosition(), target, settingVelocity.Length());
    }
    flightTime = FlightTime(velocity);
    carrierVelocity = bike ? bike->GetLinearVelocity() : Vector3();
    // Worked out without the bike's speed, which UpdateFlight adds as time passes. A throw of (10,
    // 4.9, 0) lands 10 ahead; from a bike doing 20, the warned point is 30 ahead after 1 second.
    landingPoint = position + Vector3(velocity.x, 0.0f, velocity.z) * flightTime;
    elapsed = 0.0f;
    explode = false;
    if (body) {
        body->SetLinearVelocity(velocity + carrierVelocity);
        body->SetAngularVelocity(spin);
        // The setters in Launch deactivated the body, so it is woken once its velocities are in.
        body->Activate();
    }
    voice = RwAudio::Instance()->CreateVoiceByName(flightSound, false);
    if (voice) {
        voice->SetPosition(position);
        voice->Play();
    }
    throw_effects::PlaySound(kThrowSound, position, 1.0f);
}

// Rates a rider as a target, 0 meaning none. Each degree nearer to the heading is worth as much as
// 50 units of distance, so direction decides and distance mostly settles near ties.
float ProjectileElement::ScoreTarget(const Vector3& from, const Quaternion& facing, const Vector3& candidate,
                                     bool computerCandidate) {
    const GameSettings* settings = GameSettings::Instance();
    const float range = settings->bolaTargetSeekRange;
    const Vector3 offset = candidate - from;
    if (offset.LengthSquared() > range * range)
        return 0.0f;
    const float d = offset.Length();
    if (d < kSamePlace)
        return 0.0f; // no heading to a rider in the same place
    // In the thrower's frame x points ahead and z to the side, so the sine of the angle is z / d.
    // The clamp keeps rounding from pushing it out of asin's range.
    const Vector3 local = facing.Inverse().Rotate(offset);
    float angle = std::asin(std::clamp(local.z / d, -1.0f, 1.0f)) * kDegrees;
    // Behind the thrower the angle runs on past 90 degrees (straight behind: 180).
    if (local.x < 0.0f)
        angle = local.z >= 0.0f ? kHalfTurnDegrees - angle : -kHalfTurnDegrees - angle;
    const float maxAngle =
        d >= kWideConeDistance ? kNarrowCone
                               : (kWideConeDistance - d) / kWideConeDistance * kWideConeExtra + kNarrowCone;
    if (std::fabs(angle) > maxAngle)
        return 0.0f;
    const float score = (maxAngle - std::fabs(angle)) * kHeadingWeight + (range - d);
    // The setting multiplies computer riders alone, so a value below 1 makes human riders the
    // preferred targets.
    return computerCandidate ? score * settings->bolaHumanPreference : score;
}

// Picks the rider with the highest score and replaces the velocity with a throw at that rider's
// present position. The scoring starts from the bike, the throw from the thrower.
bool ProjectileElement::AimAtBestTarget(float speed, Vector3& velocity) const {
    Bike* bike = thrower ? thrower->GetBike() : nullptr;
    const Quaternion bikeTurn = bike ? bike->rotation : Quaternion();
    const Vector3 from = bike ? bike->position : position;
    const bool gangWar = GameParameters::Instance()->raceType == kRaceTypeGangWar;
    BikerManager* manager = BikerManager::Instance();
    const Character* best = nullptr;
    float bestScore = 0.0f;
    for (int index = 0; index < manager->GetRiderCount(); ++index) {
        const Character* rider = manager->GetCharacter(index);
        if (!rider || rider == thrower || !rider->IsRiding() || !rider->GetBike())
            continue;
        if (gangWar && thrower && rider->team == thrower->team)
            continue;
        BikeController* controller = rider->GetController();
        const float score = ScoreTarget(from, bikeTurn, rider->GetBike()->position, controller &&
                                        controller->IsComputerControlled());
        // Starting from 0 with a strict comparison, a rider out of range or outside the cone is
        // never chosen, and of two equal scores the first stays.
        if (score > bestScore) {
            bestScore = score;
            best = rider;
        }
    }
    if (best) {
        velocity = ComputeLaunchVelocity(thrower ? thrower->GetPosition() : from, best->GetBike()->position,
                                         speed);
        return true;
    }
    // With no target the throw goes ahead of the bike. The grenade setting gives just the
    // direction here; the strength is the speed passed in.
    Vector3 ahead = GameSettings::Instance()->grenadeVelocity;
    ahead.Normalize();
    velocity = bikeTurn.Rotate(ahead * speed);
    return false;
}

void ProjectileElement::UpdateFlight(float dt) {
    if (type == kNoType)
        return;
    if (body) {
        // The base class setters are called by name, because this class's own would zero the
        // body's velocity and put it to sleep in mid-flight.
        RenderObject::SetRotation(body->GetRotation());
        RenderObject::SetPosition(body->GetPosition());
    }
    if (model) {
        model->SetRotation(rotation);
        model->SetPosition(position);
    }
    if (voice)
        voice->SetPosition(position);
    if (model)
        model->Update(dt);
    elapsed += dt;
    WarnRiders(landingPoint + carrierVelocity * elapsed);
}

// Tells human riders near the expected landing point that something is coming. A rider without a
// controller counts as human here, while IsHumanThrower counts such a thrower as not human.
void ProjectileElement::WarnRiders(const Vector3& point) {
    BikerManager* manager = BikerManager::Instance();
    const float reach = AiCombatHitController::GetSettings().maxWarningDistance;
    const bool throwerHuman = IsHumanThrower();
    for (int index = 0; index < manager->GetRiderCount(); ++index) {
        Character* rider = manager->GetCharacter(index);
        if (!rider || rider->IsInactive() || rider == thrower || !rider->GetBike())
            continue;
        BikeController* controller = rider->GetController();
        if ((controller && controller->IsComputerControlled()) ||
            (rider->GetBike()->position - point).LengthSquared() >= reach * reach)
            continue;
        rider->SetIncomingProjectile(point, 0.0f, GetType(), true, throwerHuman);
        SetTargetMarker(point, throwerHuman, rider->GetId());
    }
}

void ProjectileElement::SetTargetMarker(const Vector3& point, bool throwerHuman, int rider) {
    // There is one slot for the marker, so when several riders are warned in one update the last
    // of them keeps it.
    markerPending = true;
    markerPoint = point;
    markerThrowerHuman = throwerHuman;
    markerRider = rider;
}

bool ProjectileElement::IsHumanThrower() const {
    BikeController* controller = thrower ? thrower->GetController() : nullptr;
    return controller && !controller->IsComputerControlled();
}

void ProjectileElement::Render() {
    if (type == kNoType || !model)
        return;
    model->Render();
    // The marker is drawn when the warned rider is the current player, then the flag is cleared.
    // The next warning has to set it again, so the marker goes once the warnings stop.
    if (markerPending && PlayerInfo::Instance()->currentPlayer == markerRider) {
        ProjectileLauncher::Get()->RenderTargetMarker(markerPoint, true, markerThrowerHuman,
                                                      markerThrowerHuman);
        markerPending = false;
    }
}

void ProjectileElement::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("ProjectileElement", name);
    GameElement::Serialize(serializer, name);
    std::string choices;
    for (const ProjectileType& record : types)
        choices += "[" + record.name + "]";
    serializer.Hint("combobox", choices.c_str());
    // Read into a local, because Destroy needs the old type to return its reference. A number
    // outside the table is turned into kNoType by Recreate.
    int read = type;
    serializer.SerializeInt("type", read);
    if (serializer.IsReading()) {
        Destroy();
        type = read;
        Recreate();
        ResetStatus();
        SetWorldTransform(position, rotation);
    }
    serializer.EndSection();
}

// [SECTION] messages and the end

intptr_t ProjectileElement::OnMessage(int messageId, void* data) {
    if (type == kNoType)
        return 0;
    if (messageId == kMessageReset)
        ResetStatus();
    else if (messageId == kMessageWakeBody && body)
        body->Activate();
    (void)data;
    return 0;
}

// Returns true when the projectile has been deleted; the caller must not touch it after that. A
// contact just raises the flag, and the burst is left to the next update.
bool ProjectileElement::HandleThrownMessage(int messageId, void* data) {
    if (messageId == kMessageContactAdded) {
        explode = true;
        return false;
    }
    if (messageId == messages::kDeleteAllAirborneProjectiles.Id()) {
        Destroy();
        RemoveAndDelete();
        return true;
    }
    ProjectileElement::OnMessage(messageId, data);
    return false;
}

void ProjectileElement::RemoveAndDelete() {
    // Leaves the render list before the delete, or the list would keep a dead pointer. The
    // projectile must have been made with new.
    throw_effects::LeaveRenderList(this);
    delete this;
}

// Either flies one more step or ends the projectile. After true the object is gone, so a caller
// returns at once.
bool ProjectileElement::FinishUpdate(float dt) {
    if (!done) {
        UpdateFlight(dt);
        return false;
    }
    Destroy();
    RemoveAndDelete();
    return true;
}
