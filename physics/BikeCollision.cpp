// The bike's contacts: whether a contact crashes the bike and how hard, the sounds,
// sparks and health damage of the ones that do not, the glance off a wall met at a
// shallow angle, and the sounds of crash pieces hitting things.
#include "core/ForceFeedback.h"
#include "core/MathUtil.h"
#include "core/MessageNames.h"
#include "core/MessageServer.h"
#include "core/TimeInfo.h"
#include "game/GameSettings.h"
#include "kit/phys/Shape.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "physics/BikeRiders.h"
#include "physics/BikeTrack.h"
#include "physics/CollisionListener.h"
#include "physics/RigidBody.h"
#include "physics/Track.h"
#include "render/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kCrashVariantTrackHit = 4;
// The crash speed's factors: doubled against another bike and for a human against
// traffic, a fifth of it for a wheelie or stoppie onto a ramp or a car.
constexpr float kBikeOnBikeThresholdFactor = 2.0f;
constexpr float kHumanTrafficThresholdFactor = 2.0f;
constexpr float kBalancingThresholdFactor = 0.2f;
constexpr int kWallRumbleEffect = 2;
// The impact effect where the shape key names no track material.
constexpr int kDefaultImpactEffect = 5;
constexpr float kFragmentInterval[3] = {0.25f, 0.5f, 0.5f};
constexpr const char* kFragmentSounds[3] = {"bike fragment small", "bike fragment medium",
                                            "bike fragment big"};
constexpr const char* kWallSounds[4] = {"bike hits wall", "bike hits wall 2", "bike hits wall 3",
                                        "bike hits wall 4"};

const char* DynamicElementSound(int kind) {
    switch (kind) {
    case 2:
        return "bike hits barrel";
    case 3:
        return "bike hits sign";
    case 4:
        return "bike hits trashbag";
    case 5:
        return "bike hits cone";
    default:
        return nullptr;
    }
}

Vector3 ToVector(const float v[3]) { return {v[0], v[1], v[2]}; }

// A wall met at up to 45 degrees glances the bike off it; a steeper hit is the crash
// rules' and the bounce's. A face whose normal is less level than this (a slope of 45
// degrees) is ground, not wall.
constexpr float kGlancingSine = 0.70710677f;
constexpr float kWallNormalLevelShare = 0.70710677f;
const Vector3 kUp(0.0f, 1.0f, 0.0f);
// What a glance leaves of the speed along the wall (the wall's friction) and the speed
// it pushes the bike off the wall with (m/s).
constexpr float kWallSlideKept = 0.9f;
constexpr float kWallPushSpeed = 1.5f;
// Slower than this along the wall (15 km/h, in m/s) the bike is left to the wall: one
// held against it is the watchdog's to put back.
constexpr float kMinGlanceSpeed = 4.1666667f;

} // namespace

void Bike::OnCollision(const ContactAddedData& record) {
    ContactRules rules = JudgeContactedBody(record);
    if (crash.crashState != kCrashRiding) {
        RetriggerCrashOnTrack(rules);
        return;
    }
    if (record.other)
        JudgeContactedElement(*record.other, rules);
    Vector3 wallNormal;
    const bool wall = IsWallContact(record, rules, wallNormal);
    if (wall)
        ++life.wallContacts;
    const float i = record.projectedVelocity;
    if (i > 10.0f)
        handling.boostRamp *= 1.0f - std::clamp((i - 5.0f) * 0.0666667f, 0.0f, 1.0f);
    if (IsHumanRider())
        ThrowContactSparks(record);
    if (i > rules.threshold && rules.crashAllowed && !(rider && rider->IsJackVictim())) {
        CrashFromContact(record, rules);
        return;
    }
    FeelContact(i, rules);
    if (wall)
        GlanceOffWall(wallNormal);
}

Bike::ContactRules Bike::JudgeContactedBody(const ContactAddedData& record) {
    const GameSettings* settings = GameSettings::Instance();
    ContactRules rules;
    rules.threshold =
        CrashThreshold(settings->minSpeedToCrash, ToVector(record.normal), settings->crashSpeedFactorY);
    const RigidBody* otherBody = RigidBody::FromEntity(record.other);
    if (otherBody && BikeRoster::Get()->FindBikeIndex(otherBody) >= 0) {
        life.contactCounter += 1.0f;
        if (record.projectedVelocity > 1.0f)
            PlaySound("bike hits another bike", position, 1.0f);
        rules.damageAllowed = false;
        crash.crashDampingTimer = tuning.crashDampingTime;
        rules.threshold *= kBikeOnBikeThresholdFactor;
    }
    rules.trackContact = EntityHasProperty(record.other, kPropertyTrack);
    if (rules.trackContact) {
        BikeTrack* track = BikeTrack::Get();
        rules.damageAllowed = track && track->GetMaterialFriction(record.shapeKey) == 0.0f;
    }
    return rules;
}

void Bike::RetriggerCrashOnTrack(const ContactRules& rules) {
    // The crash pieces hitting the track set the crash going again.
    if (crash.crashState == kCrashed && crash.crashRetriggerTimer <= 0.0f && rules.trackContact &&
        crashPieceListener) {
        crash.crashVariant = kCrashVariantTrackHit;
        crash.crashState = kCrashRequested;
    }
}

void Bike::JudgeContactedElement(const kit::phys::Body& other, ContactRules& rules) {
    if (EntityHasProperty(&other, kPropertyDynamicElement)) {
        if (const char* sound = DynamicElementSound(EntityGetProperty(&other, kPropertyDynamicElement)))
            PlaySound(sound, position, 1.0f);
        rules.crashAllowed = rules.damageAllowed = false;
    }
    if (EntityHasProperty(&other, kPropertyRamp)) {
        rules.obstacle = true;
        rules.ramp = true;
    }
    if (EntityHasProperty(&other, kPropertyRampNoCrash)) {
        rules.crashAllowed = rules.damageAllowed = false;
        rules.ramp = true;
    }
    if (EntityHasProperty(&other, kPropertyCrashPiece))
        rules.crashAllowed = rules.damageAllowed = false;
    if (EntityHasProperty(&other, kPropertyTraffic)) {
        rules.traffic = true;
        rules.threshold = IsHumanRider() ? rules.threshold * kHumanTrafficThresholdFactor
                                         : GameSettings::Instance()->aiTrafficMinSpeedToCrash;
        crash.crashDampingTimer = tuning.crashDampingTime;
        life.trafficContact = true;
        handling.freeSteerTimer = tuning.trafficCrashDampingTime;
    }
    // A wheelie or stoppie onto a ramp or a car ends in a crash far sooner.
    if ((rules.ramp || rules.traffic) && handling.wheelie) {
        rules.crashAllowed = true;
        rules.threshold *= kBalancingThresholdFactor;
    }
    if ((rules.ramp || rules.traffic) && handling.stoppie) {
        rules.crashAllowed = true;
        rules.threshold *= kBalancingThresholdFactor;
    }
}

void Bike::ThrowContactSparks(const ContactAddedData& record) {
    const GameSettings* settings = GameSettings::Instance();
    const float i = record.projectedVelocity;
    if (handling.wheelie || (i > settings->sparkMinCollVel && IsMovingForward())) {
        effects.sparkIntensity = i * 0.25f * (handling.wheelie ? 1.0f : settings->sparkCollVelFact);
        effects.sparkTimer = 0.25f;
        life.scraping = true;
        effects.sparkTrailAccumulator = 0.0f;
    }
    effects.sparkOffset = rotation.Inverse().Rotate((ToVector(record.position) - position) * 0.75f);
    effects.sparkIntensity = std::min(effects.sparkIntensity, 1.0f);
}

void Bike::CrashFromContact(const ContactAddedData& record, const ContactRules& rules) {
    const GameSettings* settings = GameSettings::Instance();
    MessageServer* server = MessageServer::Instance();
    int severity = CrashSeverity(record.projectedVelocity, rules.threshold, settings->crashType2Factor,
                                 settings->crashType3Factor);
    if (rules.traffic) {
        crash.crashKind = kCrashKindTraffic;
        server->SendMessage(0, messages::kAccident.Id(), record.other);
    } else {
        crash.crashKind = rules.obstacle ? kCrashKindObstacle : kCrashKindWall;
    }
    if (rider)
        server->SendMessageTo(rider->GetListener(), messages::kBikeCrash.Id(), &severity);
}

void Bike::FeelContact(float i, const ContactRules& rules) {
    const GameSettings* settings = GameSettings::Instance();
    const bool human = IsHumanRider();
    const float r = rules.threshold > 0.0f ? std::clamp(i / rules.threshold, 0.0f, 1.0f) : 1.0f;
    if (r > 0.2f) {
        PlaySound(kWallSounds[RandomInt(4)], position, 1.0f);
        if (human)
            ForceFeedback::Instance()->Rumble(rider->GetId(), kWallRumbleEffect, r, r, 0);
    }
    if (human && rider->IsRiding() && r > settings->minForceForHealthDamage && rules.damageAllowed) {
        rider->ReduceStamina(r * settings->healthDamageFactor);
        rider->EmitHeadHitParticles();
        rider->MakeWoosy(nullptr);
    }
}

void Bike::GlanceOffWall(const Vector3& normal) {
    // Only a bike riding forwards, headed and moving into the wall at a shallow angle,
    // glances off it.
    const Vector3 before = life.storedVelocity;
    const Vector3 forward = LevelForward();
    const float into = -before.Dot(normal);
    const float levelSpeed = Vector3(before.x, 0.0f, before.z).Length();
    const bool shallow = into > 0.0f && into <= levelSpeed * kGlancingSine &&
                         std::fabs(forward.Dot(normal)) <= kGlancingSine;
    if (!chassis || !shallow || !(before.Dot(forward) > 0.0f))
        return;
    const Vector3 along = before + normal * into;
    if (along.Length() < kMinGlanceSpeed)
        return;
    chassis->SetLinearVelocity(along * kWallSlideKept + normal * kWallPushSpeed);
    TurnAlongWall(normal, forward);
}

bool Bike::IsWallContact(const ContactAddedData& record, const ContactRules& rules, Vector3& normal) const {
    // The track's faces and the bodies that never move are walls where they stand up.
    const bool fixed = record.other && record.other->GetInverseMass() == 0.0f;
    if (!(rules.trackContact || fixed) || rules.ramp)
        return false;
    normal = Vector3(record.normal[0], 0.0f, record.normal[2]);
    if (normal.Length() < kWallNormalLevelShare)
        return false;
    normal.Normalize();
    return true;
}

Vector3 Bike::LevelForward() const {
    Vector3 forward = GetForward();
    forward.y = 0.0f;
    if (forward.Length() > 0.0f)
        forward.Normalize();
    return forward;
}

void Bike::TurnAlongWall(const Vector3& normal, const Vector3& forward) {
    // The heading turns to the way along the wall nearer to it; the hit's spin is gone.
    Vector3 wayAlong = normal.Cross(kUp);
    if (wayAlong.Dot(forward) < 0.0f)
        wayAlong = wayAlong * -1.0f;
    const float turn = std::atan2(forward.Cross(wayAlong).y, forward.Dot(wayAlong));
    rotation = Quaternion::FromAxisAngle(turn, kUp) * rotation;
    chassis->SetRotation(rotation);
    chassis->SetAngularVelocity(Vector3());
}

void Bike::OnCrashPieceImpact(const ContactAddedData& record) {
    const RigidBody* otherBody = RigidBody::FromEntity(record.other);
    const float mass = otherBody ? otherBody->GetMass() : (record.other ? record.other->GetMass() : 0.0f);
    const int size = FragmentSize(mass);
    const GameSettings2* settings = GameSettings2::Instance();
    const float minSpeed[3] = {settings->smallMinImpactSpeedToMakeSound,
                               settings->medMinImpactSpeedToMakeSound,
                               settings->largeMinImpactSpeedToMakeSound};
    const float maxSpeed[3] = {settings->smallMaxImpactSpeedToMakeSound,
                               settings->medMaxImpactSpeedToMakeSound,
                               settings->largeMaxImpactSpeedToMakeSound};
    const float minVolume[3] = {settings->smallMinImpactVolume, settings->medMinImpactVolume,
                                settings->largeMinImpactVolume};
    const float maxVolume[3] = {settings->smallMaxImpactVolume, settings->medMaxImpactVolume,
                                settings->largeMaxImpactVolume};
    const float i = record.projectedVelocity;
    const float now = life.clock;
    if (i > minSpeed[size] && now - effects.fragmentSoundTime[size] >= kFragmentInterval[size]) {
        float volume = maxVolume[size];
        if (maxSpeed[size] > minSpeed[size])
            volume = minVolume[size] + (maxVolume[size] - minVolume[size]) * (i - minSpeed[size]) /
                                           (maxSpeed[size] - minSpeed[size]);
        PlaySound(kFragmentSounds[size], ToVector(record.position), std::min(volume, 1.0f));
        effects.fragmentSoundTime[size] = now;
    }
    // Impacts on the track throw up the particles of the material hit.
    BikeTrack* track = BikeTrack::Get();
    if (i >= 2.0f && track && rider && EntityHasProperty(record.other, kPropertyTrack)) {
        const int index = record.shapeKey >= 0 ? kit::phys::SubPartOf(record.shapeKey) : -1;
        const Track::MaterialProperty* material =
            index >= 0 ? Track::Instance()->GetMaterial(index) : nullptr;
        ParticleEmitter* emitter = track->GetParticleSystem(
            material ? material->particleEffect : kDefaultImpactEffect, rider->GetId());
        if (emitter) {
            const int count =
                Emit(effects.impactAccumulator, std::clamp((i - 0.1f) * 0.2f, 0.0f, 1.0f) * 20.0f);
            for (int n = 0; n < count; ++n) {
                EmittedParticle particle;
                particle.position = ToVector(record.position);
                if (!emitter->Emit(particle))
                    break;
            }
        }
    }
}

void Bike::OnContactEnded(const ContactRemovedData& record) {
    if (EntityHasProperty(record.other, kPropertyTraffic))
        life.trafficContact = false;
    life.scraping = false;
}
