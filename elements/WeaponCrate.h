#pragma once
// A pick-up on the road: a glowing ring pulsing round the HUD's icon of a weapon kind
// (or of nitro), both spinning above the crate's place. A bike that drives through the
// crate's box gives its rider the weapon ("picked up weapon", data the kind) or a boost
// ("picked up boost", data 0); the crate is then gone for "crate respawn delay"
// seconds. Settings (section "WeaponCrate", after the element's block): "position",
// "rotation", "global y offset" and "rotation speed" (shared by every crate: the last
// crate read sets them), "weapon type" 0-9 (the kinds of riders/Weapon.h, 8 nitro, 9
// the health pack, live only in the gang wars; another value reads as 0 with a
// warning).
//
// The box ("crate size" of the game settings) stands at the crate's place, turned with
// it. The pick-up test sweeps each bike's footprint back along its last frame's
// movement, so that a fast bike does not jump the box between two frames; bikes more
// than kNearReach metres away on x or z are not tested. Refused: in a gang-war race a
// player's bike takes no stun gun, shotgun, thrown weapon or nitro; a rider already
// full of the kind (or of boost, for nitro) leaves the crate in place. Two bikes in the
// box in one frame both take it.
//
// The crate is an obstacle of the computer riders' registry: it answers "crate report
// position" with AiObstacleManager::AddCrate and keeps each rider's decision on it
// (rider ids 0..kCrateRiders-1; another id is neither stored nor read).
#include "core/Color.h"
#include "core/Quaternion.h"
#include "elements/GameElement.h"
#include "render/Billboard.h"
#include "riders/ai/AiObstacleManager.h"

#include <array>

class Bike;
class Texture;

// The crates' pick-ups since the start; a refusal is counted for every frame a bike
// stands refused in a box.
struct CrateTally {
    int pickUps = 0;
    int byFirstRider = 0;
    int byComputerRiders = 0;
    int refused = 0;
};

class WeaponCrate : public GameElement, public AiObstacleOwner {
public:
    static constexpr int kNitro = 8;
    static constexpr int kHealthPack = 9;
    static constexpr int kKinds = 10;
    static constexpr float kNearReach = 20.0f;
    static constexpr float kGlowSize = 4.0f;
    static constexpr float kIconSize = 1.0f;
    static constexpr float kIconAngle = 0.7853982f;
    // The ring grows to kGlowSize and fades out every kPulsePeriod seconds.
    static constexpr float kPulsePeriod = 0.5f;
    static constexpr const char* kGlowTexture = "<PP>\\Items\\<TP>\\weaponglow";

    WeaponCrate();
    ~WeaponCrate() override;
    WeaponCrate(const WeaponCrate&) = delete;
    WeaponCrate& operator=(const WeaponCrate&) = delete;

    const char* GetClassName() const override { return "WeaponCrate"; }
    void Serialize(Serializer& serializer, const char* name) override;
    // The billboards stand "global y offset" above the place.
    void SetPosition(const Vector3& newPosition) override;
    void SetRotation(const Quaternion& newRotation) override;
    void Render() override;
    void Update(float dt) override;
    void ResetStatus() override;
    intptr_t OnMessage(int messageId, void* data) override;

    // [SECTION] the obstacle registry's view
    bool IsCrateActive() const override { return available; }
    int GetCrateWeaponKind() const override { return weaponType; }
    Vector3 GetCrateWorldPosition() const override { return position; }
    bool IsCrateDecided(int riderId) const override;
    void SetCrateDecided(int riderId, bool value) override;
    bool IsCrateSkipped(int riderId) const override;
    void SetCrateSkipped(int riderId, bool value) override;

    // [SECTION] the pick-up
    // The kind and the billboards built for it (a kind outside 0..9 becomes 0, warned).
    void SetWeaponType(int kind);
    int GetWeaponType() const { return weaponType; }
    // The crate is live in this game mode (the health pack only in the gang wars).
    bool IsLiveInMode() const;
    // A point in the crate's box, bounds included.
    bool Contains(const Vector3& point) const;
    // A corner of the bike's footprint (at `bikePosition` turned by `bikeRotation`),
    // swept back along `movement`, lies in the box.
    bool SweptFootprintTouches(const Vector3& bikePosition, const Quaternion& bikeRotation,
                               const Vector3& movement) const;
    // Within kNearReach on x and on z.
    bool IsNear(const Vector3& point) const;
    bool IsAvailable() const { return available; }
    float GetRespawnTimer() const { return respawnTimer; }
    const Billboard& GetGlow() const { return glow; }
    const Billboard& GetIcon() const { return icon; }
    float GetSpinAngle() const { return spinAngle; }
    // The start of the spin and the pulse (random at construction), for pictures.
    void SetPhase(float spin, float pulseSeconds);

    // [SECTION] shared by every crate
    static Color GlowColour(int kind);
    static int GetLiveCount() { return liveCount; }
    static Texture* GetGlowTexture() { return glowTexture; }
    static float GetGlobalYOffset() { return globalYOffset; }
    static float GetRotationSpeed() { return rotationSpeed; }
    // Every pick-up and refusal since the start, for the race harness.
    static const CrateTally& GetTally() { return tally; }

private:
    void BuildBillboards();
    void UpdateSpinAndPulse(float dt);
    void TestBikes();
    // True when the bike's rider took the crate.
    bool TryPickUp(Bike& bike, float dt);
    // The rider may not take the kind (counted as a refusal).
    bool IsRefused(const Bike& bike) const;
    void GiveTo(Bike& bike);
    static bool IsKnownRider(int riderId) { return riderId >= 0 && riderId < kCrateRiders; }

    std::array<bool, kCrateRiders> decided{};
    std::array<bool, kCrateRiders> skipped{};
    Quaternion inverseRotation;
    Vector3 boxSize;
    int weaponType = 0;
    Billboard glow;
    Billboard icon;
    bool available = true;
    float respawnTimer = 0.0f;
    float trackPosition = 0.0f;
    float spinAngle = 0.0f;
    float pulse = 0.0f;
    float frameTime = 0.0f;

    static inline int liveCount = 0;
    static inline Texture* glowTexture = nullptr;
    static inline float globalYOffset = 1.2f;
    static inline float rotationSpeed = 1.5707964f;
    static inline CrateTally tally;
};
