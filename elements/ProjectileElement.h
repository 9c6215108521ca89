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
#include "core/AudioVoice.h"
#include "elements/GameElement.h"

#include <string>
#include <vector>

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
