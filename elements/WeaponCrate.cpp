/*
 * Runs a pick-up crate frame by frame: it waits for its return, animates ring and icon, tests
 * nearby bikes and hands a weapon or boost to the rider as a message. Update stores the frame time
 * and goes through TestBikes, TryPickUp, IsRefused and GiveTo; GiveTo turns the crate off and
 * starts the timer that Update runs down. Reading the settings writes straight into the fields, so
 * SetWeaponType must follow to carry place and turn to the billboards and the inverse rotation.
 * The glow texture, offset, spin speed and tally are shared by the crates.
 */
#include "elements/WeaponCrate.h"

#include "core/Debug.h"
#include "core/GameModes.h"
#include "core/MathUtil.h"
#include "core/MessageNames.h"
#include "core/MessageServer.h"
#include "core/Serializer.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "kit/gfx/engine.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "physics/Track.h"
#include "physics/TrackPath.h"
#include "render/DisplaySettings.h"
#include "render/Hud.h"
#include "render/TextureManager.h"
#include "render/WorldPVS.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "riders/Weapon.h"

#include <cmath>

namespace {

// The names stand in the order of the kinds, 0 for the bat to 8 for nitro; the health pack, 9, is
// not offered.
constexpr const char* kTypeChoices = "[Baseball Bat][Lead Pipe][Crowbar][Spiked Club][Stun Gun]"
                                     "[Sawed-Off Shotgun][Molotov Cocktail][Grenade][Nitro]";
constexpr float kFullTurn = 6.283185f;
constexpr float kPulseStartSpan = 2.0f;
// The ring's size per second of pulse: kGlowSize at the end of a period.
constexpr float kGlowGrowth = WeaponCrate::kGlowSize / WeaponCrate::kPulsePeriod;
// The bike's footprint: a corner's offset from its centre (x along, z across).
const Vector3 kFootprintCorner(1.0f, 0.0f, 0.4f);
constexpr int kFootprintCorners = 4;
// The footprint is tested at these shares of the frame's movement back from now.
constexpr float kSweepSteps[] = {0.0f, 0.25f, 0.5f, 0.75f};
// In a gang-war race the players take only the clubs from crates.
constexpr int kFirstPlayerRefusedKind = WEAPON_TAZER;
// The health pack's kind, 9, lies above this range, so a player in a gang war may still take it.
constexpr int kLastPlayerRefusedKind = WeaponCrate::kNitro;
constexpr int kFirstRider = 0;

const Color kClubGlow = Color::FromRGBA(0.12f, 0.78f, 0.74f, 1.0f);
const Color kGlowColours[WeaponCrate::kKinds] = {
    kClubGlow,
    kClubGlow,
    kClubGlow,
    kClubGlow,
    Color::FromRGBA(1.0f, 0.2f, 1.0f, 1.0f), // stun gun
    Color::FromRGBA(1.0f, 0.2f, 0.2f, 1.0f), // shotgun
    Color::FromRGBA(1.0f, 1.0f, 0.2f, 1.0f), // petrol bomb
    Color::FromRGBA(0.2f, 1.0f, 0.2f, 1.0f), // grenade
    Color::FromRGBA(0.2f, 0.2f, 1.0f, 1.0f), // nitro
    Color::FromRGBA(1.0f, 1.0f, 1.0f, 1.0f), // health pack
};

bool IsKind(int kind) { return kind >= 0 && kind < WeaponCrate::kKinds; }

// A bike without a controller counts as not human, so GiveTo books its pick-up under the computer
// riders unless its rider has id 0.
bool HasHumanController(const Bike& bike) {
    BikeController* controller = bike.GetController();
    return controller && !controller->IsComputerControlled();
}

Character* RiderOf(const Bike& bike) { return dynamic_cast<Character*>(bike.rider); }

} // namespace

WeaponCrate::WeaponCrate() : boxSize(GameSettings::Instance()->crateSize) {
    // The first live crate fetches the shared texture, and must do so before BuildBillboards hands
    // it to the ring.
    if (liveCount++ == 0)
        glowTexture = TextureManager::Instance()->GetTexture(kGlowTexture, nullptr, false);
    BuildBillboards();
    spinAngle = Random01() * kFullTurn;
    pulse = kPulseStartSpan * Random01();
    MessageListener::Register();
}

WeaponCrate::~WeaponCrate() {
    // The server must forget this listener before the object goes, or a later message would reach
    // a destroyed crate.
    MessageServer::Instance()->UnregisterListener(this);
    if (--liveCount == 0)
        glowTexture = nullptr; // forgotten, not released: the texture manager owns it
}

Color WeaponCrate::GlowColour(int kind) { return kGlowColours[IsKind(kind) ? kind : 0]; }

void WeaponCrate::SetWeaponType(int kind) {
    // The kind is written nowhere else, so this check keeps it within 0..9 for the whole life of
    // the crate.
    if (!IsKind(kind)) {
        DebugWarning("WeaponCrate - weapon type %d is no crate kind (0-%d): it holds a baseball bat\n", kind,
                     kKinds - 1);
        kind = WEAPON_WOODEN_BASEBALL_BAT;
    }
    weaponType = kind;
    BuildBillboards();
}

void WeaponCrate::BuildBillboards() {
    // This blend adds the ring's light to the scene, scaled by its alpha; the icon is blended over
    // the scene instead.
    glow.Init(glowTexture, kit::gfx::kBlendSrcAlpha, kit::gfx::kBlendOne);
    glow.SetColor(GlowColour(weaponType));
    glow.size = kGlowSize;
    icon.Init(Hud::Instance()->GetWeaponIconTexture(weaponType), kit::gfx::kBlendSrcAlpha,
              kit::gfx::kBlendInvSrcAlpha);
    icon.size = kIconSize;
    icon.SetAngle(kIconAngle);
    // Passes the stored place and turn on to both billboards; after a read this also brings
    // inverseRotation in line with rotation.
    SetPosition(position);
    SetRotation(rotation);
}

void WeaponCrate::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("WeaponCrate", name);
    GameElement::Serialize(serializer, name);
    serializer.SerializeVector3("position", position);
    serializer.SerializeQuaternion("rotation", rotation);
    serializer.SerializeFloat("global y offset", globalYOffset);
    serializer.SerializeFloat("rotation speed", rotationSpeed);
    serializer.Hint("combobox", kTypeChoices);
    int kind = weaponType;
    serializer.SerializeInt("weapon type", kind);
    if (serializer.IsReading()) {
        SetWeaponType(kind);
        const TrackPath* path = Track::Instance()->GetTrackPath();
        // Serves the view-range test in Render. SetPosition does not renew it.
        trackPosition = path ? path->WorldToTrackSpace(position).distance : 0.0f;
    }
    serializer.EndSection();
}

void WeaponCrate::SetPosition(const Vector3& newPosition) {
    RenderObject::SetPosition(newPosition);
    // Just the pictures are raised: Contains and IsNear measure from the place itself. A changed
    // offset reaches another crate's pictures when its own SetPosition next runs.
    const Vector3 raised = newPosition + Vector3(0.0f, globalYOffset, 0.0f);
    glow.SetPosition(raised);
    icon.SetPosition(raised);
}

void WeaponCrate::SetRotation(const Quaternion& newRotation) {
    RenderObject::SetRotation(newRotation);
    glow.SetRotation(newRotation);
    icon.SetRotation(newRotation);
    inverseRotation = newRotation.Inverse();
}

void WeaponCrate::ResetStatus() {
    GameElement::ResetStatus();
    respawnTimer = 0.0f;
    available = true;
}

void WeaponCrate::SetPhase(float spin, float pulseSeconds) {
    spinAngle = spin;
    pulse = pulseSeconds;
    // A step of 0 seconds applies the new angle, size and alpha without moving time on; a pulse
    // above kPulsePeriod falls to 0.
    UpdateSpinAndPulse(0.0f);
}

bool WeaponCrate::IsLiveInMode() const {
    if (weaponType != kHealthPack)
        return true;
    const int mode = GameParameters::Instance()->game_mode;
    return mode == kGameModeGangWar || mode == kGameModeTwoPlayerGangWar;
}

// [SECTION] the frame

void WeaponCrate::Update(float dt) {
    if (!IsLiveInMode())
        return;
    if (!available) {
        respawnTimer -= dt;
        if (respawnTimer <= 0.0f) {
            available = true;
            respawnTimer = 0.0f;
        }
        // Leaves even in the frame the crate comes back, so its first pick-up test is one frame
        // later.
        return;
    }
    UpdateSpinAndPulse(dt);
    frameTime = dt;
    TestBikes();
}

void WeaponCrate::UpdateSpinAndPulse(float dt) {
    spinAngle += rotationSpeed * dt;
    glow.Update(dt);
    glow.SetAngle(spinAngle);
    pulse += dt;
    // Starting again from 0, without the excess, keeps the share below within 0..1 and the alpha
    // from going negative.
    if (pulse > kPulsePeriod)
        pulse = 0.0f;
    const float grown = pulse / kPulsePeriod;
    // At 0.25 s the share is 0.5, so the alpha is 1 - 0.25 = 0.75 and the size 0.25 * 8 = 2; at
    // 0.5 s the alpha is 0 at the full size of 4.
    glow.SetAlpha(1.0f - grown * grown);
    glow.size = pulse * kGlowGrowth;
    icon.Update(dt);
}

void WeaponCrate::Render() {
    if (!available || !IsLiveInMode())
        return;
    const DisplaySettings* display = DisplaySettings::Instance();
    if (!WorldPVS::IsInViewRange(trackPosition, display->weaponPickupCullDistance,
                                 display->weaponPickupCullOffset))
        return;
    glow.Render();
    icon.Render();
}

// [SECTION] the pick-up

bool WeaponCrate::Contains(const Vector3& point) const {
    // In the box's own axes half the size bounds the point: a box 2 m wide takes local x from -1
    // to 1.
    const Vector3 local = inverseRotation.Rotate(point - position);
    return std::fabs(local.x) <= 0.5f * boxSize.x && std::fabs(local.y) <= 0.5f * boxSize.y &&
           std::fabs(local.z) <= 0.5f * boxSize.z;
}

bool WeaponCrate::SweptFootprintTouches(const Vector3& bikePosition, const Quaternion& bikeRotation,
                                        const Vector3& movement) const {
    for (int k = 0; k < kFootprintCorners; ++k) {
        // For k = 0..3 the x and z offsets are (1, 0.4), (-1, 0.4), (1, -0.4) and (-1, -0.4).
        const Vector3 offset((k % 2) ? -kFootprintCorner.x : kFootprintCorner.x, kFootprintCorner.y,
                             k >= 2 ? -kFootprintCorner.z : kFootprintCorner.z);
        const Vector3 corner = bikePosition + bikeRotation.Rotate(offset);
        for (float share : kSweepSteps) {
            // A bike that moved 2 m is tested at 0, 0.5, 1 and 1.5 m back. The full 2 m is about
            // where the frame before tested its share of 0. The present rotation serves for all
            // four.
            if (Contains(corner - movement * share))
                return true;
        }
    }
    return false;
}

bool WeaponCrate::IsNear(const Vector3& point) const {
    // Height plays no part here; the test spares far bikes the sixteen point tests of the sweep.
    return std::fabs(point.x - position.x) <= kNearReach && std::fabs(point.z - position.z) <= kNearReach;
}

void WeaponCrate::TestBikes() {
    for (Bike* bike : BikerManager::Instance()->GetBikes()) {
        if (bike && IsNear(bike->position))
            TryPickUp(*bike, frameTime);
    }
}

bool WeaponCrate::TryPickUp(Bike& bike, float dt) {
    // The touch test comes first, so that a refusal is counted just for a bike in the box.
    if (!SweptFootprintTouches(bike.position, bike.rotation, bike.GetLinearVelocity() * dt))
        return false;
    if (!bike.rider || IsRefused(bike)) {
        ++tally.refused;
        return false;
    }
    GiveTo(bike);
    return true;
}

bool WeaponCrate::IsRefused(const Bike& bike) const {
    const bool gangWar = GameParameters::Instance()->raceType == kRaceTypeGangWar;
    if (gangWar && HasHumanController(bike) && weaponType >= kFirstPlayerRefusedKind &&
        weaponType <= kLastPlayerRefusedKind)
        return true;
    // Boost is held by the bike, not among the rider's weapons, so nitro must be settled before
    // the weapon test.
    if (weaponType == kNitro)
        return bike.IsBoostFull();
    const Character* rider = RiderOf(bike);
    return rider && rider->IsWeaponFull(weaponType);
}

void WeaponCrate::GiveTo(Bike& bike) {
    // Turned off before the message goes out, so that a look at the crate during the call finds it
    // taken.
    available = false;
    respawnTimer = GameSettings::Instance()->crateRespawnDelay;
    MessageListener* listener = bike.rider->GetListener();
    // A local, so the pointer sent is good only until this method returns.
    int data = weaponType == kNitro ? 0 : weaponType;
    const int message = weaponType == kNitro ? messages::kPickedUpBoost.Id() : messages::kPickedUpWeapon.Id();
    if (listener)
        MessageServer::Instance()->SendMessageTo(listener, message, &data);
    // Keeps the kind itself, 8 for nitro, although the message's data is 0 then.
    if (Character* rider = RiderOf(bike))
        rider->lastCrateWeapon = weaponType;
    ++tally.pickUps;
    // Rider 0 is counted here whoever steers; another human rider raises pickUps alone.
    if (bike.rider->GetId() == kFirstRider)
        ++tally.byFirstRider;
    else if (!HasHumanController(bike))
        ++tally.byComputerRiders;
}

// [SECTION] messages and the registry

intptr_t WeaponCrate::OnMessage(int messageId, void* /*data*/) {
    if (messageId == messages::kCrateReportPosition.Id())
        AiObstacleManager::Instance()->AddCrate(this);
    return 0;
}

bool WeaponCrate::IsCrateDecided(int riderId) const {
    return IsKnownRider(riderId) && decided[static_cast<size_t>(riderId)];
}

void WeaponCrate::SetCrateDecided(int riderId, bool value) {
    if (IsKnownRider(riderId))
        decided[static_cast<size_t>(riderId)] = value;
}

bool WeaponCrate::IsCrateSkipped(int riderId) const {
    return IsKnownRider(riderId) && skipped[static_cast<size_t>(riderId)];
}

void WeaponCrate::SetCrateSkipped(int riderId, bool value) {
    if (IsKnownRider(riderId))
        skipped[static_cast<size_t>(riderId)] = value;
}
