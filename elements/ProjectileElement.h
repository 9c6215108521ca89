#pragma once
// A thrown weapon in flight: the base of Grenade and PetrolBomb. Each projectile owns a
// clone of its type's model, a sphere body of 0.2 m flying in the physics world, the
// collision listener on that body and its flight sound. The thrower (a rider, not
// owned) makes it and adds it to the world's render list; from then on it updates,
// bursts and deletes itself (Grenade.h, PetrolBomb.h).
//
// The projectile types come from "<CP>\Items\projectiles.txt", one "name model mass"
// line each ('#' starts a comment line), read by Init at the level's start; a
// projectile's type is an index into that table (0 the petrol bomb, 1 the grenade).
// The models "<PP>\items\objects\<model>.dff" are shared prototypes, loaded on a
// type's first reference and deleted with its last; Init holds one reference on every
// type for the whole level and Shutdown lets them go. Without the file the table is
// empty (one error line) and no projectile gets a model or a body.
//
// The throw target marker (ThrowTargetMarker.cpp) shows where a throw will land: the
// HUD's three-band arrow standing on the road below the point, turned to the camera,
// its bands cycling while a rider aims and blinking while a projectile flies, with the
// HUD's ring laid on the road ("circleVisible"). It is lit by the marker light alone, a
// white ambient light Init puts into the world (with or without the type table) and
// Shutdown takes out.
#include "core/AudioVoice.h"
#include "core/Color.h"
#include "elements/GameElement.h"

#include <array>
#include <string>
#include <vector>

class AmbientLight;
class Character;
class Clump;
class CollisionListener;
class RigidBody;

struct ProjectileType {
    std::string name;  // shown in the editor's type list
    std::string model; // file stem under "<PP>\items\objects\"
    float mass = 0.0f; // of the flight body (0: a fixed body)
};

class ProjectileElement : public GameElement {
public:
    static constexpr int kNoType = -1;
    static constexpr int kPetrolBombType = 0;
    static constexpr int kGrenadeType = 1;
    static constexpr float kBodyRadius = 0.2f;
    static constexpr float kLifeTime = 5.0f;
    static constexpr int kEmitters = 3;
    static constexpr const char* kTypeFile = "<CP>\\Items\\projectiles.txt";

    ProjectileElement() = default;
    ~ProjectileElement() override;
    ProjectileElement(const ProjectileElement&) = delete;
    ProjectileElement& operator=(const ProjectileElement&) = delete;

    const char* GetClassName() const override { return "ProjectileElement"; }
    // Section "ProjectileElement": the element's block and "type" (a combobox of the
    // table's names); reading makes the model and the body of the type again.
    void Serialize(Serializer& serializer, const char* name) override;
    // With a type, the model and the body take the place too; the body stops and sleeps.
    void SetPosition(const Vector3& newPosition) override;
    void SetRotation(const Quaternion& newRotation) override;
    void Render() override;
    void Update(float dt) override = 0;
    // 256 resets the status, 259 wakes the body; nothing while there is no type.
    intptr_t OnMessage(int messageId, void* data) override;
    // The weapon kind: 7 the grenade, 6 the petrol bomb.
    virtual int GetType() const = 0;

    // [SECTION] the type table
    // Level start: reads the table and takes one reference on every type.
    static void Init();
    // Level exit: every prototype deleted, the table and the counts emptied.
    static void Shutdown();
    // A reference on the type, loading its prototype on the first; false (with an
    // error line) for a type outside the table.
    static bool Create(int type);
    static const std::vector<ProjectileType>& GetTypes();
    static int GetReferenceCount(int type);
    static Clump* GetPrototype(int type);

    // [SECTION] flight
    // 2 |v.y| / 9.8: the time a throw with upward speed v.y takes back to its height.
    static float FlightTime(const Vector3& velocity);
    // The velocity of speed `speed` (at most 45 degrees up) that lands from `from` on
    // `target`; a target beyond reach gets the 45-degree throw, which falls short.
    static Vector3 ComputeLaunchVelocity(const Vector3& from, const Vector3& target, float speed);

    // [SECTION] aiming (the "targettedGrenade" and "targettedPetrolBomb" switches)
    // How well a rider at `candidate` suits as the target of a thrower at `from` facing
    // `facing`: 0 beyond "bolaTargetSeekRange", outside the cone of 45 degrees either
    // side of the thrower's heading (widening to 160 degrees as the distance falls below
    // kWideConeDistance) or nearer than kSamePlace; else more the nearer the candidate is
    // to the heading and to the thrower, x "bolaHumanPreference" for a computer rider.
    static constexpr float kSamePlace = 0.01f;
    static constexpr float kWideConeDistance = 3.5f;
    static float ScoreTarget(const Vector3& from, const Quaternion& facing, const Vector3& candidate,
                             bool computerCandidate);
    // The velocity of speed `speed` at the best-scored riding rider (not the thrower, not
    // of its gang-war team): true. Without one the throw goes straight ahead along
    // "grenade velocity" in the bike's frame: false.
    bool AimAtBestTarget(float speed, Vector3& velocity) const;

    // [SECTION] the throw target marker (ThrowTargetMarker.cpp)
    static constexpr int kMarkerBands = 3;
    static constexpr float kMarkerScale = 1.25f;
    static constexpr float kMarkerRayHalfLength = 5.0f;
    static constexpr float kMarkerLift = 0.2f;
    static constexpr float kCircleHalfSide = 2.0f;
    // Draws the marker on the road below `point` for the camera being drawn (see the
    // header's opening); false with no road within 5 m above or below, or outside the
    // view.
    static bool RenderTargetMarker(const Vector3& point, bool flying, bool humanColours, bool rotateChannels);
    // The ring, a square of side 4 lying on the surface of normal `normal` at `ground`.
    static void RenderTargetCircle(const Vector3& ground, const Vector3& normal);
    // The three bands' colours at running time `seconds`: aiming, one band at a time is
    // off, moving on five times a second (the other way with `reverse`); flying, all
    // blink together five times a second. `rotateChannels` turns red to blue, green to
    // red, blue to green (the second player's tint).
    static std::array<Color, kMarkerBands> MarkerBandColours(float seconds, bool flying, bool humanColours,
                                                             bool reverse, bool rotateChannels);
    // The ring's corners in drawing order; finite for every unit normal.
    static std::array<Vector3, 4> CircleCorners(const Vector3& ground, const Vector3& normal);
    // Null before Init and after Shutdown.
    static AmbientLight* GetMarkerLight();

    // This projectile's model, body and type reference let go; the type becomes -1.
    void Destroy();
    // Model and body made again for the current type.
    void Recreate();
    // The common start of a throw: the type's model and body at the place, the body in
    // the physics world (it never meets the thrower's bike).
    void Launch(int type, const Vector3& at, const Quaternion& turn, Character* thrower);
    // The model follows the body, the sound the model, the predicted landing point the
    // thrower's motion; the players near that point are warned.
    void UpdateFlight(float dt);
    // Every player but the thrower whose bike is within "maxWarningDistance" of the
    // point hears the projectile coming and sees its marker there.
    void WarnRiders(const Vector3& point);
    // The throw target marker at the point, drawn in rider `rider`'s view at the next
    // Render.
    void SetTargetMarker(const Vector3& point, bool throwerHuman, int rider);
    bool IsMarkerPending() const { return markerPending; }
    int GetMarkerRider() const { return markerRider; }

    int GetTypeIndex() const { return type; }
    RigidBody* GetBody() const { return body; }
    Clump* GetModel() const { return model; }
    Character* GetThrower() const { return thrower; }
    const Vector3& GetLandingPoint() const { return landingPoint; }
    float GetFlightTime() const { return flightTime; }
    float GetLifeTime() const { return lifeTime; }
    bool IsDone() const { return done; }

    // Live projectiles, for the harness and the tests.
    static int GetLiveCount() { return liveCount; }

protected:
    // The throw of both kinds after Launch: the velocity (V of the setting turned by
    // the thrower's bike for a human, aimed at the thrower's landing point for a
    // computer rider) plus the bike's, the spin, the flight sound and "male throw".
    void Throw(const Vector3& settingVelocity, bool aimed, const char* flightSound, const Vector3& spin);
    // The messages Grenade and PetrolBomb share: a contact sets explode; "delete all
    // airborne projectiles" removes and deletes this projectile (true: it is gone).
    bool HandleThrownMessage(int messageId, void* data);
    // Out of the world's render list and deleted.
    void RemoveAndDelete();
    // At the end of an update: removed and deleted when done (true), else the flight.
    bool FinishUpdate(float dt);

    bool done = false;
    bool explode = false;
    float lifeTime = kLifeTime;
    float emission[kEmitters] = {};
    RigidBody* body = nullptr;
    Character* thrower = nullptr;
    AudioVoiceHandle voice;
    float flightTime = 0.0f;
    Vector3 landingPoint;
    Vector3 carrierVelocity;
    Vector3 releasePosition;
    float elapsed = 0.0f;
    bool markerPending = false;
    Vector3 markerPoint;
    bool markerThrowerHuman = false;
    int markerRider = 0;
    int type = kNoType;
    CollisionListener* collisionListener = nullptr;
    Clump* model = nullptr;

private:
    void Register();
    // The thrower is a player (its controller is not the computer's).
    bool IsHumanThrower() const;
    // The body at rest and asleep (a place set by hand).
    void StopBody();
    bool registered = false;
    static inline int liveCount = 0;
};
