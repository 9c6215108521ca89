// The riders' ranged weapons over plain bikes and puppets without a model: the
// shotgun's aim cone and its lock, the stun gun's side cones, picking weapons up, the
// shot, the stun gun's arc, the throw through the launcher, the landing points and the
// warnings a player hears of throws at it.
#include "RosterRider.h"
#include "core/FileSystem.h"
#include "core/GameModes.h"
#include "core/MathUtil.h"
#include "core/MessageNames.h"
#include "core/MessageServer.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "game/PlayerInfo.h"
#include "game/SaveData.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "physics/BikeTrack.h"
#include "render/Hud.h"
#include "render/TextManager.h"
#include "render/TextureManager.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "riders/CharacterPuppet.h"
#include "riders/LightningArc.h"
#include "riders/ProjectileLauncher.h"
#include "riders/RiderTables.h"
#include "riders/WeaponSettings.h"
#include "tests/core/AudioTestSupport.h"
#include "tests/physics/TestController.h"
#include "tests/render/NullGraphics.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using kit::audio::DeviceKind;
using ridertest::AddRider;

namespace {

// The frame length in seconds for all the timed tests. Times handed to Run are turned into whole
// frames of this length, so 0.56 s means 28 frames, and the tolerances written as multiples of kDt
// count frames.
constexpr float kDt = 0.02f;
constexpr float kDegrees = kPi / 180.0f;

// Sound names in the order the riders asked for them. The list is global because the sound output
// takes a plain function. SetUp empties it, and a test that compares the whole list must clear it
// again before the step it checks.
std::vector<std::string> heard;
int Hear(const char* name, const Vector3*, float) {
    heard.push_back(name);
    return 1;
}
int CountHeard(const std::string& sound) { return int(std::count(heard.begin(), heard.end(), sound)); }

// There is no model to take clip lengths from, so each clip lasts one second whatever its id. The
// tests' timings rest on this: a swing is over after 1.1 s, and the shot's event at 0.6 s falls
// inside its clip.
float OneSecond(int) { return 1.0f; }
// Any action but fire gives "?", so a prompt that asks for the wrong key's name fails the text
// comparison.
std::string KeyF(int, int action) { return action == Character::kKeyFire ? "F" : "?"; }

// A controller that gives no commands of its own. Tests issue commands through ExecuteCommand and
// write lookAngle directly, so what a rider does comes from the test alone.
class Idle : public biketest::TestController {
public:
    explicit Idle(bool computer) { computerControlled = computer ? 1 : 0; }
};

// The throws and markers asked of the elements.
struct Launcher : ProjectileLauncher {
    // The arguments are kept by value, so a test can compare them after the rider has moved on.
    // The thrower is a bare pointer and is good for comparing only while the rider lives.
    struct ThrowCall {
        int kind;
        Character* thrower;
        Vector3 position;
        Quaternion rotation;
        Vector3 spin;
    };
    struct MarkerCall {
        Vector3 point;
        bool flying, humanColours, rotateChannels;
    };
    bool Throw(int kind, Character* thrower, const Vector3& position, const Quaternion& rotation,
               const Vector3& spin) override {
        // Reporting success makes the rider go on as if a projectile had left. The fallback used
        // when no launcher is installed returns false instead.
        throws.push_back({kind, thrower, position, rotation, spin});
        return true;
    }
    bool RenderTargetMarker(const Vector3& point, bool flying, bool humanColours,
                            bool rotateChannels) override {
        markers.push_back({point, flying, humanColours, rotateChannels});
        return true;
    }
    std::vector<ThrowCall> throws;
    std::vector<MarkerCall> markers;
};

// A straight track along +x, 1000 m long and 10 m wide, with the road at y = -1.
struct StraightTrack : BikeTrack {
    // Distances along this track are fractions of the lap and laterals are in units of 10 m. A
    // place of 0.1 and 0.5 is therefore x = 100, z = 5, and going back from a point divides x by
    // the same 1000.
    float GetLength() const override { return 1000.0f; }
    float FindDistance(const Vector3& point, int) override { return point.x / 1000.0f; }
    Vector3 TrackSpaceToWorld(float distance, float lateral, Vector3*) const override {
        return {distance * 1000.0f, -1.0f, lateral * 10.0f};
    }
    // Hits just for rays that go down through the road plane. The factor is the share of the ray
    // above the road: from y = 1 to y = -3 it is 2 / 4, so the hit lies halfway. On a miss the hit
    // point is left untouched.
    bool CastRay(const Vector3& from, const Vector3& to, Vector3* hit) override {
        if (!road || from.y < -1.0f || to.y > -1.0f)
            return false;
        *hit = from + (to - from) * ((from.y + 1.0f) / (from.y - to.y));
        return true;
    }
    // Cleared by a test to take the road away, so that a ray finds nothing and the caller has to
    // fall back to another point.
    bool road = true;
};

class RiderWeapons : public AudioFixture {
protected:
    void SetUp() override {
        Start(DeviceKind::kRecording);
        // The looping sounds a rider holds a voice for must exist as audio events, or GetVoice
        // would have no handle to give. One-shot sounds need none, since they are checked through
        // the heard list.
        for (const char* loop :
             {"gun aim lock on", "projectile target loop", "projectile target loop molotov",
              "incoming grenade launched", "incoming molotov launched"})
            AddEvent(loop, "tone 22050", 0.5f, true);
        // The settings singletons outlive a test, so each is put back to its defaults here. A
        // value changed by one test, such as the race type or the recovery level, would otherwise
        // leak into the next.
        MessageServer::Instance()->Init();
        *GameParameters::Instance() = GameParameters();
        GameParameters::Instance()->game_mode = kGameModeRace;
        GameParameters::Instance()->raceType = kRaceTypeRace;
        GameParameters::Instance()->GetSaveData(true)->Reset();
        *GameSettings::Instance() = GameSettings();
        *WeaponSettings::Instance() = WeaponSettings();
        // The derived values come from the settings assigned just above, so this has to follow the
        // reset.
        WeaponSettings::Instance()->UpdateDerivedValues();
        Hud::Instance()->Reset();
        // The one text line the tests need. With the key name from KeyF in place of the %s it
        // reads "Press F to fire", which the prompt test compares word for word.
        TextManager::Instance()->LoadBytes("3216;Press %s to fire\n");
        Character::SetKeyTextSource(KeyF);
        Character::SetSoundOutput(Hear);
        CharacterPuppet::SetDurationSource(&OneSecond);
        ProjectileLauncher::Install(&launcher);
        heard.clear();
        // A fixed seed makes whatever is drawn at random the same on each run.
        SeedRandom(3);
    }
    void TearDown() override {
        // The riders go first, while the launcher, the message server and the audio they use are
        // still up. The audio fixture is torn down last for the same reason.
        BikerManager::Instance()->Clear();
        // The launcher is a member of this fixture and dies with it, so the global pointer must be
        // cleared before that.
        ProjectileLauncher::Install(nullptr);
        // A test's track is a local of its body. Without this the pointer would be carried over
        // into the next test.
        BikeTrack::Install(nullptr);
        CharacterPuppet::SetDurationSource(nullptr);
        Character::SetSoundOutput(nullptr);
        Character::SetKeyTextSource(nullptr);
        MessageServer::Instance()->Shutdown();
        *GameSettings::Instance() = GameSettings();
        *GameParameters::Instance() = GameParameters();
        AudioFixture::TearDown();
    }
    // A riding rider with a puppet (no model) at a point, facing +x at 50 km/h.
    static Character* Rider(int id, const Vector3& at, int humans = 1) {
        // The id and the number of humans together decide who is a player: ids below humans are.
        // So Rider(0, at) is a player, Rider(1, at) a computer rider, and Rider(0, at, 0) a
        // computer rider with id 0.
        Character* rider = AddRider(id, 0.0f, humans);
        rider->GetBike()->speed = 50.0f;
        rider->CreatePuppet(0);
        rider->SetController(new Idle(id >= humans));
        // The state is set directly instead of starting a race. Target searches and projectile
        // warnings skip riders that are off their bikes, so without it most tests here would find
        // nobody.
        rider->state = CHAR_STATE_RIDING;
        Place(rider, at);
        return rider;
    }
    // No physics runs in these tests to carry the rider along with its bike, so both positions are
    // written together. Moving just one would let the aim, the attack score and the landing points
    // disagree about where the rider is.
    static void Place(Character* rider, const Vector3& at) {
        rider->position = at;
        rider->GetBike()->position = at;
    }
    static void PickUp(Character* rider, int kind) {
        // The kind is passed as the address of this function's own parameter, so it is valid only
        // during the call. The message is handled before the call returns, which is why tests can
        // read the weapon on the next line.
        MessageServer::Instance()->SendMessageTo(rider, messages::kPickedUpWeapon.Id(), &kind);
    }
    // One frame of the passes that weapons use, in the frame's order.
    static void Frame(Character* rider, float dt = kDt) {
        // The aim comes first, so the passes after it see an aimTarget found for the riders'
        // present positions. A test that moves a rider needs no extra aim call before it runs a
        // frame.
        rider->UpdateGunAim();
        rider->UpdateActions(dt);
        rider->UpdateAnimation(dt);
        rider->UpdateTazer(dt);
    }
    static void Run(Character* rider, float seconds) {
        // Rounded and not cut off: a quotient such as 0.56 / 0.02 can come out just below 28 in
        // floating point, and cutting it would lose a frame right next to an event the test is
        // timing.
        for (int frame = 0; frame < int(std::lround(seconds / kDt)); ++frame)
            Frame(rider);
    }

    // A new fixture is built for each test, so the recorded throws and markers start empty without
    // being cleared.
    Launcher launcher;
};

// With the shotgun's model, so that a player's gun shows and aims.
class RiderGuns : public RiderWeapons {
protected:
    // The base comes first, then the graphics device and the textures, because loading the model
    // at the end needs all of them.
    void SetUp() override {
        RiderWeapons::SetUp();
        graphics.Start();
        TextureManager::Instance()->Init();
        FileSystem* files = FileSystem::Instance();
        files->SetPath("<PP>", "data\\pc");
        // The archive is mounted just long enough to read the model's bytes. They are then written
        // as a loose file below the test's folder, so the load at the end finds the model without
        // the archive.
        testsupport::AddRunArchive("weapons");
        // The model loose in the test's folder.
        const std::string model =
            std::string(Weapon::kModelFolder) + Weapon::ModelFile(WEAPON_SAWED_OFF_SHOTGUN);
        const std::vector<uint8_t> bytes = testsupport::ReadGameFile(model);
        testsupport::RemoveRunArchive("weapons");
        // A fatal failure in SetUp makes gtest skip the test's body but still run TearDown.
        // Missing game data therefore ends here with the log and not later with a gun that does
        // not show.
        ASSERT_FALSE(bytes.empty()) << model << testsupport::ReadLog();
        testsupport::WriteFile(testsupport::TestFolder() + "/data/pc/Weapons/" +
                                   Weapon::ModelFile(WEAPON_SAWED_OFF_SHOTGUN),
                               std::string(bytes.begin(), bytes.end()));
        ASSERT_TRUE(Weapon::LoadWeapon(WEAPON_SAWED_OFF_SHOTGUN));
    }
    void TearDown() override {
        // Taken down from the user to the used: riders, then the weapon models, the textures and
        // the device. The base clears the riders again, by then an empty list, before it removes
        // the rest.
        BikerManager::Instance()->Clear();
        Weapon::UnloadModels();
        FileSystem::Instance()->RemovePath("<PP>");
        TextureManager::Instance()->Clear();
        graphics.Stop();
        RiderWeapons::TearDown();
    }
    // The null graphics device the models load on.
    struct Graphics : NullGraphics {
        // The null device is itself a gtest fixture, and TestBody has to be defined before one can
        // be created as a plain member.
        void TestBody() override {}
        void Start() { StartGraphics(160, 120); }
        // gtest does not call TearDown for a fixture held as a member, so the outer fixture has to
        // do it through here.
        void Stop() { NullGraphics::TearDown(); }
    } graphics;
};

// The half cone of the shotgun at distance w: "gunFireSpreadAngle", opening towards
// 140 degrees within 3.5 m.
float HalfCone(float w) {
    // The opening falls off linearly with distance. At 0 m the whole cone is 140 degrees, at 1.75
    // m it is midway between 140 degrees and the set angle, and from 3.5 m on the max() keeps it
    // at the set angle.
    const float a = Character::gunFireSpreadAngle;
    return 0.5f * (a + (140.0f * kDegrees - a) * std::max(0.0f, 3.5f - w) / 3.5f);
}

} // namespace

// [SECTION] the shotgun's aim

TEST_F(RiderWeapons, TheAimConeOpensCloseByAndTakesARiderDeadAhead) {
    Character* shooter = Rider(0, Vector3());
    Character* target = Rider(1, Vector3(), 1);
    const Vector3 ahead(0.0f, 0.0f, 1.0f);
    BikerManager* manager = BikerManager::Instance();
    const float range = 20.0f;
    EXPECT_NEAR(HalfCone(0.0f) * 2.0f, 140.0f * kDegrees, 1e-5f);
    EXPECT_FLOAT_EQ(HalfCone(3.5f) * 2.0f, Character::gunFireSpreadAngle);
    // One distance inside the opening part, one exactly at its end and one well beyond it.
    for (float w : {0.5f, 3.5f, 10.0f}) {
        const float half = HalfCone(w);
        // Just inside and just outside the edge, about 1.1 degrees either way. This pins the
        // cone's width closely without depending on how the edge itself rounds.
        for (float off : {-0.02f, 0.02f}) {
            const float angle = half + off;
            Place(target, Vector3(std::sin(angle), 0.0f, std::cos(angle)) * w);
            const bool inside = off < 0.0f;
            EXPECT_EQ(manager->FindAimTarget(shooter, Vector3(), ahead, Character::gunFireSpreadAngle, range,
                                             nullptr) == target,
                      inside)
                << w << " m at " << angle / kDegrees << " degrees";
        }
    }
    // Dead ahead (the cosine rounds above 1), beyond the range and at the muzzle.
    Vector3 skew(0.3f, 0.1f, 0.9f);
    // A unit vector times itself can come out slightly above 1, and the arc cosine of that is not
    // a number, which compares false with any angle. The narrow 0.1 spread leaves the target
    // inside the cone only if its angle is taken as zero.
    skew.Normalize();
    Place(target, skew * 7.0f);
    EXPECT_EQ(manager->FindAimTarget(shooter, Vector3(), skew, 0.1f, range, nullptr), target);
    // Exactly at 20 m the rider is already out, so the range excludes its own end.
    Place(target, ahead * 20.0f);
    EXPECT_EQ(manager->FindAimTarget(shooter, Vector3(), ahead, 0.8f, range, nullptr), nullptr);
    // At the muzzle the distance is zero and there is no direction to measure an angle from, so
    // the search must give no target.
    Place(target, Vector3());
    EXPECT_EQ(manager->FindAimTarget(shooter, Vector3(), ahead, 0.8f, range, nullptr), nullptr);
    // A rider off its bike is no target.
    Place(target, ahead * 5.0f);
    // The rider still stands 5 m dead ahead, well within cone and range, so the state alone rules
    // it out.
    target->state = CHAR_STATE_FALLEN;
    EXPECT_EQ(manager->FindAimTarget(shooter, Vector3(), ahead, 0.8f, range, nullptr), nullptr);
}

TEST_F(RiderWeapons, ANewAimTargetMustBeBetterByMoreThanTheHysteresis) {
    Character* shooter = Rider(0, Vector3());
    Character* current = Rider(1, Vector3(0.0f, 0.0f, 5.0f), 1);
    Character* other = Rider(2, Vector3(), 1);
    const Vector3 ahead(0.0f, 0.0f, 1.0f);
    // Dead ahead the score is q / 2: the current one scores 12.5.
    struct Case {
        float otherScore;
        Character* expected;
    } cases[] = {{12.47f, current}, {12.45f, other}, {12.6f, current}};
    for (const Case& c : cases) {
        // Turns a wanted score back into a distance: 12.45 needs the square root of 24.9, about
        // 4.99 m.
        Place(other, ahead * std::sqrt(2.0f * c.otherScore));
        EXPECT_EQ(BikerManager::Instance()->FindAimTarget(shooter, Vector3(), ahead, 0.8f, 20.0f, current),
                  c.expected)
            << c.otherScore;
    }
    // Without a current target the best one wins at once.
    Place(other, ahead * std::sqrt(2.0f * 12.47f));
    // The same 12.47 that lost above wins here, so the margin protects a current target and is not
    // a general threshold.
    EXPECT_EQ(BikerManager::Instance()->FindAimTarget(shooter, Vector3(), ahead, 0.8f, 20.0f, nullptr),
              other);
}

// Weights are applied to the squared distance: twice for a rider of the shooter's own team, half
// for the other team's leader while that team has the bandana. The lowest result wins, so a mate
// is still a possible target, just a worse one.
TEST_F(RiderWeapons, GangWarDoublesTheOwnTeamAndHalvesTheOtherLeaderWithTheBandana) {
    GameParameters::Instance()->raceType = kRaceTypeGangWar;
    Character* shooter = Rider(0, Vector3());
    Character* mate = Rider(1, Vector3(0.0f, 0.0f, 4.0f), 1);
    Character* enemy = Rider(2, Vector3(0.0f, 0.0f, 5.0f), 1);
    shooter->team = mate->team = 0;
    enemy->team = 1;
    mate->teamLeader = shooter;
    const Vector3 ahead(0.0f, 0.0f, 1.0f);
    BikerManager* manager = BikerManager::Instance();
    // The mate nearer (16 x 2 = 32 against 25): the enemy is taken.
    EXPECT_EQ(manager->FindAimTarget(shooter, Vector3(), ahead, 0.8f, 20.0f, nullptr), enemy);
    // The other team's leader with the bandana at 6 m (36 / 2 = 18) beats a member at 5 m.
    Character* leader = Rider(3, Vector3(0.0f, 0.0f, 6.0f), 1);
    leader->team = 1;
    // The leader is known through its members' teamLeader, and the bandana through the manager's
    // bandanaTeam. Both must be set before HasTeamBandana holds, which the assertion makes sure of
    // before the aim is tested.
    enemy->teamLeader = leader;
    manager->bandanaTeam = 1;
    ASSERT_TRUE(leader->HasTeamBandana());
    EXPECT_EQ(manager->FindAimTarget(shooter, Vector3(), ahead, 0.8f, 20.0f, nullptr), leader);
    // With the bandana gone to the shooter's team the leader counts in full, 36 against the
    // member's 25, and the nearer member is taken again.
    manager->bandanaTeam = 0;
    EXPECT_EQ(manager->FindAimTarget(shooter, Vector3(), ahead, 0.8f, 20.0f, nullptr), enemy);
}

// The voice handle is compared and not just tested for presence: a lock set again on the same
// target must go on with the running loop, since a restart each frame would be heard as stutter.
TEST_F(RiderWeapons, TheAimLockPlaysItsVoiceOnlyWhileATargetIsLocked) {
    Character* shooter = Rider(0, Vector3());
    Character* target = Rider(1, Vector3(0.0f, 0.0f, 5.0f), 1);
    shooter->SetAimLock(target);
    ASSERT_NE(shooter->GetVoice(Character::kVoiceAimLockOn), nullptr);
    const AudioVoiceHandle voice = shooter->GetVoice(Character::kVoiceAimLockOn);
    shooter->SetAimLock(target);
    EXPECT_EQ(shooter->GetVoice(Character::kVoiceAimLockOn), voice) << "locked once";
    shooter->SetAimLock(nullptr);
    EXPECT_EQ(shooter->GetVoice(Character::kVoiceAimLockOn), nullptr);
    EXPECT_EQ(shooter->aimLockOn, nullptr);
    // Without the gun shown (no model here) the aim takes the look angle and locks nothing.
    shooter->SetAimLock(target);
    shooter->GetController()->lookAngle = 0.4f;
    // Both the ready flag and a target are set on purpose. The aim pass must clear the target and
    // stop the voice because the gun is not showing, whatever the flag says.
    shooter->gunReady = true;
    shooter->aimTarget = target;
    shooter->UpdateGunAim();
    EXPECT_FLOAT_EQ(shooter->aimAngle, 0.4f);
    EXPECT_EQ(shooter->aimTarget, nullptr);
    EXPECT_EQ(shooter->GetVoice(Character::kVoiceAimLockOn), nullptr);
}

// [SECTION] the stun gun's target

TEST_F(RiderWeapons, TheAttackScoreFindsTheSideWithinItsCone) {
    Character* rider = Rider(0, Vector3());
    Character* target = Rider(1, Vector3(), 1);
    const float range = 5.0f;
    // The bike faces +x; negative z is its left.
    struct Case {
        Vector3 at;
        int side; // 0: no score
    } cases[] = {
        {{0.0f, 0.0f, -2.0f}, -1},  {{0.0f, 0.0f, 2.0f}, 1},  {{1.0f, 0.0f, -4.0f}, -1},
        {{-2.0f, 0.0f, -4.0f}, -1}, {{4.0f, 0.0f, 0.0f}, 0},  {{-4.0f, 0.0f, 0.0f}, 0},
        {{3.0f, 0.0f, 3.0f}, 0},    {{0.0f, 0.0f, -6.0f}, 0}, {{0.0f, 0.0f, 0.0f}, 0},
        {{1.0f, 0.0f, 0.5f}, 1},
    };
    for (const Case& c : cases) {
        Place(target, c.at);
        // Reset for each case, so a side written by the case before cannot pass for this one's
        // answer.
        int side = 0;
        const float score = rider->GetAttackScore(target, &side, range);
        // The case at the rider's own position has zero distance, where a division would give
        // infinity or not a number.
        EXPECT_TRUE(std::isfinite(score));
        EXPECT_EQ(score > 0.0f ? side : 0, c.side) << c.at.x << ", " << c.at.z;
    }
    // Squarely beside at 2 m: (cone - 0) x 50 + (range - 2), the cone opened by 1.5 m.
    Place(target, Vector3(0.0f, 0.0f, -2.0f));
    // At 2 m the target is 1.5 m inside the 3.5 m where the cone begins to open, and 0.2857143 is
    // 1 / 3.5. The cone is 45 + 49.29 = 94.29 degrees, and the score 94.29 x 50 + 3 = 4717.29.
    // Distance adds a few points at most, so the angle decides nearly everything.
    const float cone = 45.0f + 1.5f * 0.2857143f * 115.0f;
    EXPECT_NEAR(rider->GetAttackScore(target, nullptr, range), cone * 50.0f + 3.0f, 0.05f);
    // The bike's own turn counts: turned half round, the rider on its left lies right.
    rider->GetBike()->rotation = Quaternion::FromAxisAngle(kPi, Vector3(0.0f, 1.0f, 0.0f));
    int side = 0;
    // The target has not moved since the last check; turning the bike alone changes its side from
    // left to right.
    EXPECT_GT(rider->GetAttackScore(target, &side, range), 0.0f);
    EXPECT_EQ(side, 1);
}

// Both riders on the left are within reach, at 1.5 m and about 3 m. Taking the better one out,
// first as inactive and then as a team mate, must bring up the other. The rider on the right must
// not stand in when the left side has nobody.
TEST_F(RiderWeapons, TheAttackTargetIsTheBestOnItsSideAndNeverATeamMate) {
    Character* rider = Rider(0, Vector3());
    Character* near = Rider(1, Vector3(0.0f, 0.0f, -1.5f), 1);
    Character* far = Rider(2, Vector3(0.5f, 0.0f, -3.0f), 1);
    Character* right = Rider(3, Vector3(0.0f, 0.0f, 1.5f), 1);
    EXPECT_EQ(rider->FindAttackTarget(-1, 5.0f), near);
    EXPECT_EQ(rider->FindAttackTarget(1, 5.0f), right);
    near->inactive = true;
    EXPECT_EQ(rider->FindAttackTarget(-1, 5.0f), far);
    near->inactive = false;
    GameParameters::Instance()->raceType = kRaceTypeGangWar;
    near->team = rider->team = 0;
    far->team = right->team = 1;
    EXPECT_EQ(rider->FindAttackTarget(-1, 5.0f), far);
    far->team = 0;
    EXPECT_EQ(rider->FindAttackTarget(-1, 5.0f), nullptr);
}

// [SECTION] pick-ups

TEST_F(RiderWeapons, APickUpGivesTheKindsAmmunitionAndTheBoost) {
    const GameSettings* settings = GameSettings::Instance();
    struct Case {
        // One row for each kind of pick-up and who makes it. A computer rider gets no shotgun, so
        // its ammunition is left unchecked with -1, but it still gets the boost. Its pick-ups make
        // no sound, and gunReady is set just for a player's shotgun.
        int kind;
        bool human;
        int heldKind, ammunition; // -1: as it was
        float charge;
        bool gunReady;
        const char* sound;
    } cases[] = {
        {WEAPON_SAWED_OFF_SHOTGUN, true, WEAPON_SAWED_OFF_SHOTGUN, settings->gunAmmunition, 0.0f, true,
         "collect gun weapon"},
        {WEAPON_SAWED_OFF_SHOTGUN, false, WEAPON_NONE, -1, 0.0f, false, nullptr},
        {WEAPON_TAZER, true, WEAPON_TAZER, 1, WeaponSettings::Instance()->GetRate(WEAPON_TAZER), false,
         "collect any weapon"},
        {WEAPON_TAZER, false, WEAPON_TAZER, 1, WeaponSettings::Instance()->GetRate(WEAPON_TAZER), false,
         nullptr},
        {WEAPON_GRENADE, false, WEAPON_GRENADE, settings->grenadeAmmunition, 0.0f, false, nullptr},
        {WEAPON_MOLOTOV, true, WEAPON_MOLOTOV, settings->molotovAmmunition, 0.0f, false, "collect molotov"},
        {WEAPON_CROWBAR, true, WEAPON_CROWBAR, 0, 0.0f, false, "collect any weapon"},
    };
    for (const Case& c : cases) {
        Character* rider = Rider(0, Vector3(), c.human ? 1 : 0);
        // With a maximum of 10 the boost expected is ten times the setting, which is a share of
        // the bike's maximum. The rider is new in each round, so nothing is left from the pick-up
        // before.
        rider->GetBike()->tuning.maxBoostAmount = 10.0f;
        heard.clear();
        PickUp(rider, c.kind);
        EXPECT_EQ(rider->GetWeaponKind(), c.heldKind) << c.kind << (c.human ? " human" : " computer");
        if (c.ammunition >= 0) {
            EXPECT_EQ(rider->ammunition, c.ammunition) << c.kind;
        }
        EXPECT_FLOAT_EQ(rider->weaponCharge, c.charge) << c.kind;
        EXPECT_EQ(rider->gunReady, c.gunReady) << c.kind;
        EXPECT_FLOAT_EQ(rider->GetBike()->handling.boostAmount, settings->boostAddCollectWeapon * 10.0f)
            << c.kind;
        EXPECT_EQ(heard, c.sound ? std::vector<std::string>{c.sound} : std::vector<std::string>{}) << c.kind;
        // The next round adds a rider with id 0 again, so this one has to go first.
        BikerManager::Instance()->Clear();
    }
    // A player's pick-ups count in the profile.
    Character* rider = Rider(0, Vector3());
    // The grenade in the table above went to a computer rider. The count of 1 therefore comes from
    // this pick-up alone and shows that computer riders do not count.
    PickUp(rider, WEAPON_GRENADE);
    SaveData* save = GameParameters::Instance()->GetSaveData(true);
    EXPECT_EQ(save->GetCurrentProfile().weaponUsed[WEAPON_GRENADE], 1);
    // A boost crate.
    rider->GetBike()->tuning.maxBoostAmount = 10.0f;
    // The grenade pick-up has just added boost of its own, which would be mixed into the crate's
    // amount.
    rider->GetBike()->handling.boostAmount = 0.0f;
    heard.clear();
    MessageServer::Instance()->SendMessageTo(rider, messages::kPickedUpBoost.Id(), nullptr);
    EXPECT_FLOAT_EQ(rider->GetBike()->handling.boostAmount, settings->boostAddCrate * 10.0f);
    EXPECT_EQ(heard, std::vector<std::string>{"collect nitro"});
}

TEST_F(RiderWeapons, TheFirePromptShowsAsOftenAsItsCounterAllows) {
    Character* rider = Rider(0, Vector3());
    int shown = 0;
    for (int pick = 0; pick < 4; ++pick) {
        // Cleared before each pick-up, or a text still standing from the last one would be counted
        // again. Of four pick-ups, shotgun and grenade in turn, two show the prompt.
        Hud::Instance()->Reset();
        PickUp(rider, pick % 2 ? WEAPON_GRENADE : WEAPON_SAWED_OFF_SHOTGUN);
        shown += Hud::Instance()->players[0].popupText == "Press F to fire" ? 1 : 0;
    }
    EXPECT_EQ(shown, 2);
    // Asking for the text directly still works after the popups have run out; the limit applies to
    // showing it.
    EXPECT_EQ(rider->GetFireKeyPrompt(), "Press F to fire");
    // Clubs and the stun gun show none.
    GameParameters::Instance()->GetSaveData(true)->Reset();
    Hud::Instance()->Reset();
    // The save data and the popup are both fresh here, so the empty text comes from the kind
    // itself and not from a limit already reached.
    PickUp(rider, WEAPON_TAZER);
    EXPECT_EQ(Hud::Instance()->players[0].popupText, "");
}

TEST_F(RiderWeapons, TheHealthPackKindResurrectsAndKindsWithoutAWeaponWarn) {
    Character* rider = Rider(0, Vector3());
    GameSettings::Instance()->woosyRecoveryLevel = 0.3f;
    rider->stamina = 0.5f;
    PickUp(rider, 9);
    EXPECT_EQ(CountHeard("picked up healthpack"), 1);
    EXPECT_GT(rider->stamina, 0.5f);
    PickUp(rider, WEAPON_GRENADE);
    // Kinds on either side of the health pack, one further up and a negative one. Each must leave
    // the grenade in hand and put its number in the log.
    for (int kind : {8, 10, 12, -1}) {
        PickUp(rider, kind);
        EXPECT_EQ(rider->GetWeaponKind(), WEAPON_GRENADE) << kind;
    }
    const std::string log = testsupport::ReadLog();
    // The comma closes the number, so a longer one that merely starts with the same digits cannot
    // match.
    for (const char* kind : {"kind 8,", "kind 10,", "kind 12,", "kind -1,"})
        EXPECT_NE(log.find(kind), std::string::npos) << kind;
}

// A pick-up that comes while the weapon is busy is held back and given once the weapon is free,
// with its full ammunition at that point. Swapping at once would change the weapon in the middle
// of the clip that uses it.
TEST_F(RiderWeapons, APickUpDuringAnAttackArrivesWhenTheWeaponIsFree) {
    Character* rider = Rider(0, Vector3());
    PickUp(rider, WEAPON_CROWBAR);
    CharacterPuppet* puppet = rider->GetPuppet();
    rider->ExecuteCommand(kCommandAttackLeft, 0.0f, 0, false);
    ASSERT_TRUE(puppet->IsWeaponBusy());
    PickUp(rider, WEAPON_GRENADE);
    EXPECT_EQ(rider->GetWeaponKind(), WEAPON_CROWBAR) << "the swing still holds the club";
    Run(rider, 1.1f); // the swing's clip ends
    EXPECT_FALSE(puppet->IsWeaponBusy());
    EXPECT_EQ(rider->GetWeaponKind(), WEAPON_GRENADE);
    EXPECT_EQ(rider->ammunition, GameSettings::Instance()->grenadeAmmunition);

    // A crate touched during the last throw: the empty grenade goes, the bomb stays.
    rider->ammunition = 1;
    // With one grenade left, this throw both empties the hand and frees it for the waiting bomb.
    // The empty weapon has to go before the bomb arrives; the other way round the drop would take
    // the bomb away.
    rider->ExecuteCommand(kCommandThrow, 0.0f, 0, false);
    ASSERT_TRUE(puppet->IsWeaponBusy());
    PickUp(rider, WEAPON_MOLOTOV);
    Run(rider, 0.7f);
    ASSERT_EQ(launcher.throws.size(), 1u);
    EXPECT_EQ(rider->GetWeaponKind(), WEAPON_MOLOTOV);
    EXPECT_EQ(rider->ammunition, GameSettings::Instance()->molotovAmmunition);
}

// [SECTION] the shot

TEST_F(RiderGuns, TheLockFollowsATargetInTheConeAndEndsWhenItLeaves) {
    Character* shooter = Rider(0, Vector3());
    Character* target = Rider(1, Vector3(8.0f, 0.0f, 0.0f));
    PickUp(shooter, WEAPON_SAWED_OFF_SHOTGUN);
    // Fails early if the model did not load. Without a gun showing the aim locks nothing, and the
    // checks below would fail for a less obvious reason.
    ASSERT_TRUE(shooter->IsShowingGun());
    shooter->UpdateGunAim();
    EXPECT_EQ(shooter->aimTarget, target) << "dead ahead of the bike";
    EXPECT_EQ(shooter->aimLockOn, target);
    EXPECT_NE(shooter->GetVoice(Character::kVoiceAimLockOn), nullptr);
    // The cases run on the same two riders in this order, so each also tests the change from the
    // one before. The point (8, 6) is 10 m away and 0.6435 rad off to the right, so a look angle
    // of -0.64 aims almost exactly at it; negative look angles turn right.
    struct Case {
        const char* what;
        Vector3 at;
        float look;
        bool locked;
    } cases[] = {
        {"ahead", {8.0f, 0.0f, 0.0f}, 0.0f, true},
        {"out of the cone", {8.0f, 0.0f, 6.0f}, 0.0f, false},
        {"looked at", {8.0f, 0.0f, 6.0f}, -0.64f, true},
        {"out of range", {25.0f, 0.0f, 0.0f}, 0.0f, false},
        {"back in range", {15.0f, 0.0f, 0.0f}, 0.0f, true},
    };
    for (const Case& c : cases) {
        Place(target, c.at);
        shooter->GetController()->lookAngle = c.look;
        shooter->UpdateGunAim();
        EXPECT_EQ(shooter->aimTarget == target, c.locked) << c.what;
        EXPECT_EQ(shooter->GetVoice(Character::kVoiceAimLockOn) != nullptr, c.locked) << c.what;
    }
    // Dropped, the gun aims at nothing.
    PickUp(shooter, WEAPON_NONE);
    shooter->UpdateGunAim();
    EXPECT_EQ(shooter->aimTarget, nullptr);
    EXPECT_EQ(shooter->GetVoice(Character::kVoiceAimLockOn), nullptr);
}

// The command starts a clip and the shot itself comes at the clip's event, 0.6 s in. Ammunition,
// tally, sound and the target's fall therefore change at the event and not at the command.
TEST_F(RiderGuns, AShotKnocksAComputerRiderOffAndAMissIsHeard) {
    Character* shooter = Rider(0, Vector3());
    Character* target = Rider(1, Vector3(5.0f, 0.0f, 0.0f));
    PickUp(shooter, WEAPON_SAWED_OFF_SHOTGUN);
    ASSERT_EQ(shooter->ammunition, 2);
    // Without gun ready nothing happens.
    shooter->gunReady = false;
    // Ammunition and a target are there, so the cleared flag is the one thing that stops the shot.
    shooter->ExecuteCommand(kCommandShotgun, 0.0f, 0, false);
    EXPECT_FALSE(shooter->GetPuppet()->IsActionPlaying());
    shooter->gunReady = true;

    // The command is given outside of Frame, so the aim has to be brought up to date by hand to
    // have a target at this point.
    shooter->UpdateGunAim();
    ASSERT_EQ(shooter->aimTarget, target);
    shooter->ExecuteCommand(kCommandShotgun, 0.0f, 0, false);
    // An update of zero length lets the puppet start the requested clip, so it can be checked
    // without using up any of the time measured next.
    shooter->GetPuppet()->Update(0.0f);
    EXPECT_EQ(shooter->GetPuppet()->GetCurrentAnimation(), ANM_SHOOT_GUN_FRONT);
    EXPECT_TRUE(shooter->GetPuppet()->IsWeaponBusy());
    Run(shooter, 0.56f);
    EXPECT_EQ(CountHeard("fire gun"), 0) << "the shot leaves at 0.6 s";
    Run(shooter, 0.08f);
    EXPECT_EQ(CountHeard("fire gun"), 1);
    EXPECT_EQ(target->GetState(), CHAR_STATE_FALLEN);
    EXPECT_EQ(shooter->tally.hits, 1);
    EXPECT_EQ(shooter->ammunition, 1);
    // Brings the total to 1.14 s, past the end of the one second clip, so the next command does
    // not meet a busy weapon.
    Run(shooter, 0.5f);

    // The last shot misses; the empty gun drops 0.3 s later.
    Place(target, Vector3(0.0f, 0.0f, 8.0f));
    // Lean picks the variant of the clip: a positive angle gives the left one. The throw test uses
    // a negative angle for the right one.
    shooter->GetBike()->leanAngle = 0.3f;
    shooter->ExecuteCommand(kCommandShotgun, 0.0f, 0, false);
    shooter->GetPuppet()->Update(0.0f);
    EXPECT_EQ(shooter->GetPuppet()->GetCurrentAnimation(), ANM_LEAN_LEFT_SHOOT_GUN_FRONT);
    // Steps frame by frame and stops in the very frame the last round is spent, so the 0.3 s until
    // the drop is counted from there. The limit of 50 frames, one second, keeps a shot that never
    // comes from hanging the test.
    for (int frame = 0; frame < 50 && shooter->ammunition > 0; ++frame)
        Frame(shooter);
    EXPECT_EQ(CountHeard("gun misses target"), 1);
    EXPECT_EQ(shooter->ammunition, 0);
    EXPECT_EQ(shooter->GetWeaponKind(), WEAPON_SAWED_OFF_SHOTGUN);
    // 13 frames after the last shot the gun is still held; three more make 0.32 s and it is gone.
    Run(shooter, 0.26f);
    EXPECT_EQ(shooter->GetWeaponKind(), WEAPON_SAWED_OFF_SHOTGUN);
    Run(shooter, 0.06f);
    EXPECT_EQ(shooter->GetWeaponKind(), WEAPON_NONE);
    EXPECT_FALSE(shooter->gunReady);
    EXPECT_EQ(shooter->tally.shots, 2);
}

// [SECTION] the stun gun

TEST_F(RiderWeapons, TheStunGunDrainsItsTargetUntilTheChargeIsSpentThenDrops) {
    Character* rider = Rider(0, Vector3());
    Character* target = Rider(1, Vector3(0.0f, 0.0f, -1.5f));
    PickUp(rider, WEAPON_TAZER);
    rider->ExecuteCommand(kCommandAttackLeft, 0.0f, 0, false);
    // 18 frames, just past the event that starts the discharge.
    Run(rider, 0.36f);
    EXPECT_EQ(CountHeard("tazer"), 1);
    EXPECT_EQ(rider->stunGunTarget, target);
    EXPECT_EQ(rider->ammunition, 0) << "the charge is spent at the event";
    ASSERT_NE(rider->GetLightningArc(), nullptr);
    EXPECT_TRUE(rider->GetLightningArc()->IsArmed());
    // The arc aims 1.6 m above the target's position, and its end is compared with a point built
    // the same way.
    const Vector3 head = target->position + Vector3(0.0f, 1.6f, 0.0f);
    EXPECT_LT((rider->GetLightningArc()->end - head).Length(), 1e-5f) << "the arc reaches the head";
    const float drained = 1.0f - target->GetStamina();
    EXPECT_GT(drained, 0.0f);
    // The gun held out at the target, looping, while the arc holds.
    CharacterPuppet* puppet = rider->GetPuppet();
    Run(rider, 0.1f);
    EXPECT_EQ(puppet->GetCurrentAnimation(), ANM_TAZER_LOOP_LEFT);
    EXPECT_TRUE(puppet->IsActionLooping());
    // One second of charge (the stun gun's "rate"), then the drop 0.3 s after the arc.
    Run(rider, 0.8f);
    // 1.26 s after the command the arc still runs and at 1.36 s it is over. With one second of
    // charge it must have begun between 0.26 s and 0.36 s, which fits the event found above.
    EXPECT_GT(rider->stunGunTime, 0.0f);
    Run(rider, 0.1f);
    EXPECT_EQ(rider->stunGunTime, 0.0f);
    EXPECT_FALSE(puppet->IsActionPlaying()) << "the held pose ends with the arc";
    const float perSecond = target->GetHitDamage(WeaponSettings::Instance()->GetDamage(WEAPON_TAZER));
    // The whole charge drains the damage per second times the charge's length. The drain is
    // applied frame by frame, so up to two frames' worth of difference is allowed.
    EXPECT_NEAR(1.0f - target->GetStamina(), perSecond * WeaponSettings::Instance()->GetRate(WEAPON_TAZER),
                2.0f * kDt * perSecond);
    EXPECT_EQ(rider->GetWeaponKind(), WEAPON_TAZER);
    Run(rider, 0.32f);
    EXPECT_EQ(rider->GetWeaponKind(), WEAPON_NONE);
}

// The arc can end early for two reasons, and both take the same way out: the time goes to zero and
// the gun drops 0.3 s later, even though most of its charge was not used.
TEST_F(RiderWeapons, TheStunGunStopsWhenTheTargetLeavesOrTurnsWoosy) {
    struct Case {
        const char* what;
        void (*change)(Character& target);
    } cases[] = {
        {"leaves the cone", [](Character& t) { Place(&t, Vector3(6.0f, 0.0f, 0.0f)); }},
        {"turns woosy", [](Character& t) { t.stamina = 0.001f; }},
    };
    for (const Case& c : cases) {
        Character* rider = Rider(0, Vector3());
        Character* target = Rider(1, Vector3(0.0f, 0.0f, 1.5f));
        PickUp(rider, WEAPON_TAZER);
        rider->ExecuteCommand(kCommandAttackRight, 0.0f, 0, false);
        Run(rider, 0.4f);
        ASSERT_EQ(rider->stunGunTarget, target) << c.what;
        c.change(*target);
        // Two frames are given for the change to be noticed and the arc to end. The charge must
        // still be above 0.5, which shows the arc was cut short and did not simply run out.
        Frame(rider);
        Frame(rider);
        EXPECT_EQ(rider->stunGunTime, 0.0f) << c.what;
        EXPECT_GT(rider->weaponCharge, 0.5f) << c.what;
        Run(rider, 0.32f);
        EXPECT_EQ(rider->GetWeaponKind(), WEAPON_NONE) << c.what;
        // Both ids are used again by the next case.
        BikerManager::Instance()->Clear();
    }
}

TEST_F(RiderWeapons, WithoutATargetTheStunGunDischargesIntoTheAirFor04Seconds) {
    Character* rider = Rider(0, Vector3());
    PickUp(rider, WEAPON_TAZER);
    rider->ExecuteCommand(kCommandAttackLeft, 0.0f, 0, false);
    Run(rider, 0.34f);
    EXPECT_EQ(CountHeard("tazer"), 1);
    EXPECT_EQ(rider->stunGunTarget, nullptr);
    EXPECT_EQ(rider->ammunition, 1) << "a discharge into the air spends nothing";
    int armed = 0;
    // 40 frames are 0.8 s, twice the expected length, so an arc that lasts too long is counted too
    // and fails the check.
    for (int frame = 0; frame < 40; ++frame) {
        Frame(rider);
        LightningArc* arc = rider->GetLightningArc();
        if (arc && arc->IsArmed()) {
            // Rendering below disarms the arc, so it counts here only if this frame's update has
            // armed it again. The number of counted frames is thus the length of the discharge, 20
            // frames for 0.4 s.
            ++armed;
            // On the left, within reach of the hand.
            const Vector3 reach = arc->end - arc->start;
            EXPECT_LE(reach.z, 0.0f);
            EXPECT_LE(std::fabs(reach.z), 1.2f);
            EXPECT_LE(std::fabs(reach.x), 0.6f);
            rider->GetLightningArc()->Render(); // disarms
        }
    }
    EXPECT_NEAR(armed * kDt, 0.4f, 1.5f * kDt);
    // Nothing was spent, so the gun is kept; the drop follows an empty charge or an arc that had a
    // target.
    EXPECT_EQ(rider->GetWeaponKind(), WEAPON_TAZER);
}

// [SECTION] throws

TEST_F(RiderWeapons, AThrowReachesTheLauncherFromAboveTheBike) {
    Character* rider = Rider(0, Vector3(10.0f, 0.0f, 2.0f));
    rider->ExecuteCommand(kCommandThrow, 0.0f, 0, false);
    EXPECT_FALSE(rider->GetPuppet()->IsActionPlaying()) << "nothing to throw";
    PickUp(rider, WEAPON_GRENADE);
    // Two grenades, so that the first throw leaves the weapon in hand and the second one shows the
    // hand being emptied.
    rider->ammunition = 2;
    rider->GetBike()->leanAngle = -0.3f;
    rider->ExecuteCommand(kCommandThrow, 0.0f, 0, false);
    rider->GetPuppet()->Update(0.0f);
    EXPECT_EQ(rider->GetPuppet()->GetCurrentAnimation(), ANM_THROW_GRENADE_LEAN_RIGHT);
    Run(rider, 0.56f);
    EXPECT_TRUE(launcher.throws.empty());
    Run(rider, 0.08f);
    ASSERT_EQ(launcher.throws.size(), 1u);
    const Launcher::ThrowCall& call = launcher.throws[0];
    EXPECT_EQ(call.kind, WEAPON_GRENADE);
    EXPECT_EQ(call.thrower, rider);
    // The rider is at (10, 0, 2) facing +x, so the projectile starts 1.15 m above it and 0.6 m to
    // its left, as negative z is left.
    EXPECT_LT((call.position - Vector3(10.0f, 1.15f, 1.4f)).Length(), 1e-5f);
    EXPECT_EQ(call.rotation.w, 1.0f);
    EXPECT_LT((call.spin - Vector3(0.0f, 0.0f, 7.0f)).Length(), 1e-6f);
    EXPECT_EQ(rider->ammunition, 1);
    EXPECT_EQ(rider->GetWeaponKind(), WEAPON_GRENADE);
    // The last one empties the hand at once.
    Run(rider, 0.5f);
    rider->ExecuteCommand(kCommandThrow, 0.0f, 0, false);
    Run(rider, 0.66f);
    EXPECT_EQ(launcher.throws.size(), 2u);
    // Checked only 0.06 s after the throw at 0.6 s: an empty grenade is gone at once, unlike the
    // shotgun and the stun gun, which are held for another 0.3 s.
    EXPECT_EQ(rider->GetWeaponKind(), WEAPON_NONE);
    EXPECT_EQ(rider->tally.throws, 2);
}

TEST_F(RiderWeapons, WithoutTheElementsAThrowWarnsOnceAndThrowsNothing) {
    ProjectileLauncher::Install(nullptr);
    // With nothing installed Get still returns an object to call, so riders need no null check
    // before they throw.
    ProjectileLauncher* fallback = ProjectileLauncher::Get();
    EXPECT_NE(fallback, &launcher);
    EXPECT_FALSE(fallback->Throw(WEAPON_GRENADE, nullptr, Vector3(), kQuaternionIdentity, Vector3()));
    EXPECT_FALSE(fallback->Throw(WEAPON_MOLOTOV, nullptr, Vector3(), kQuaternionIdentity, Vector3()));
    EXPECT_FALSE(fallback->RenderTargetMarker(Vector3(), true, true, true));
    const std::string log = testsupport::ReadLog();
    const size_t first = log.find("ProjectileLauncher:");
    EXPECT_NE(first, std::string::npos);
    // Three calls of two different kinds were made above, and together they may leave a single
    // line in the log.
    EXPECT_EQ(log.find("ProjectileLauncher:", first + 1), std::string::npos) << "warned once";
}

// [SECTION] landing points

TEST_F(RiderWeapons, TheLandingPointsFollowTheFlightTime) {
    Character* rider = Rider(1, Vector3(100.0f, 0.0f, 5.0f), 1);
    Bike* bike = rider->GetBike();
    // No track path: the bike's own position.
    EXPECT_LT((rider->GetThrowLandingPoint(Vector3(20.0f, 7.0f, 0.0f), 5.0f) - bike->position).Length(),
              1e-6f);
    // Declared here so that it outlives the calls that use it in this test; the fixture removes
    // the pointer afterwards.
    StraightTrack track;
    BikeTrack::Install(&track);
    // Must agree with the bike's position by hand, as no physics updates it: 0.1 of 1000 m is x =
    // 100 and 0.5 of 10 m is z = 5.
    bike->trackPlace.lapFraction = 0.1f;
    bike->trackPlace.lateral = 0.5f;
    // The flight time is 2 x |vy| / 9.8, the time to rise and fall back to the same height: 7 m/s
    // gives 1.43 s and 4.9 m/s gives 1 s. The sign of vy does not matter, and with no vertical
    // speed the flight takes no time.
    struct Case {
        Vector3 velocity;
        float extra;
        float flight;
    } cases[] = {{{20.0f, 7.0f, 0.0f}, 0.0f, 1.4285713f},
                 {{20.0f, -7.0f, 0.0f}, 0.0f, 1.4285713f},
                 {{10.0f, 4.9f, 3.0f}, 2.0f, 1.0f},
                 {{15.0f, 0.0f, 0.0f}, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        EXPECT_NEAR(Character::ThrowFlightTime(c.velocity), c.flight, 1e-5f);
        const Vector3 landing = rider->GetThrowLandingPoint(c.velocity, c.extra);
        // The landing point runs along the track by the forward speed times the flight, plus the
        // extra metres. In the third case that is 100 + 10 x 1 + 2 = 112. The sideways speed of 3
        // changes nothing, so z stays at the bike's own lateral.
        EXPECT_NEAR(landing.x, 100.0f + c.velocity.x * c.flight + c.extra, 1e-2f) << c.velocity.y;
        EXPECT_NEAR(landing.z, 5.0f, 1e-5f);
        // The aim goes straight ahead of the bike, onto the road below.
        const Vector3 aim = rider->GetAimLandingPoint(c.velocity);
        EXPECT_NEAR(aim.x, 100.0f + c.velocity.x * c.flight, 1e-3f);
        EXPECT_NEAR(aim.y, -1.0f, 1e-4f);
        EXPECT_NEAR(aim.z, 5.0f, 1e-5f);
    }
    // The lap wraps.
    bike->trackPlace.lapFraction = 0.99f;
    // No vertical speed means no flight, so only the extra 20 m count: 990 + 20 = 1010 m is 10 m
    // into the next lap.
    EXPECT_NEAR(rider->GetThrowLandingPoint(Vector3(20.0f, 0.0f, 0.0f), 20.0f).x, 10.0f, 1e-2f);
    // No road under the point: the point on the bike's ground plane.
    track.road = false;
    // A quarter turn makes sure the fallback turns the offset with the bike. The length is 20 m/s
    // x 1.42857 s = 28.57 m, and the height stays that of the bike.
    bike->rotation = Quaternion::FromAxisAngle(kHalfPi, Vector3(0.0f, 1.0f, 0.0f));
    const Vector3 aim = rider->GetAimLandingPoint(Vector3(20.0f, 7.0f, 0.0f));
    EXPECT_LT((aim - (bike->position + bike->rotation.Rotate(Vector3(28.571426f, 0.0f, 0.0f)))).Length(),
              1e-3f);
}

// [SECTION] warnings and markers

TEST_F(RiderWeapons, AWarningPlaysItsLoopOnlyWhileItIsRenewed) {
    Character* player = Rider(0, Vector3());
    const Vector3 point(20.0f, 0.0f, 0.0f);
    struct Case {
        bool launched;
        int kind;
        Character::RiderVoice plays, silent;
    } cases[] = {
        {false, WEAPON_GRENADE, Character::kVoiceProjectileTarget, Character::kVoiceIncomingProjectile},
        {true, WEAPON_GRENADE, Character::kVoiceIncomingProjectile, Character::kVoiceProjectileTarget},
        {false, WEAPON_MOLOTOV, Character::kVoiceProjectileTarget, Character::kVoiceIncomingProjectile},
        {true, WEAPON_MOLOTOV, Character::kVoiceIncomingProjectile, Character::kVoiceProjectileTarget},
    };
    for (const Case& c : cases) {
        // Each call renews the warning for one sound update. The update keeps the loop going if it
        // was renewed and stops it if it was not, so the caller has to repeat the call every frame
        // for as long as the threat lasts.
        player->SetIncomingProjectile(point, 0.0f, c.kind, c.launched, false);
        player->UpdateSoundPositions();
        const AudioVoiceHandle voice = player->GetVoice(c.plays);
        ASSERT_NE(voice, nullptr) << c.kind << c.launched;
        EXPECT_EQ(player->GetVoice(c.silent), nullptr);
        player->SetIncomingProjectile(point, 0.0f, c.kind, c.launched, false);
        player->UpdateSoundPositions();
        EXPECT_EQ(player->GetVoice(c.plays), voice) << "one loop while renewed";
        // It plays at the rider, following it.
        Place(player, Vector3(3.0f, 0.0f, -4.0f));
        player->SetIncomingProjectile(point, 0.0f, c.kind, c.launched, false);
        player->UpdateSoundPositions();
        // The loop is heard at the player's own place and not at the projectile's point, which
        // stays at x = 20 throughout.
        EXPECT_FLOAT_EQ(Last(voice, "position")->values[0], 3.0f);
        EXPECT_FLOAT_EQ(Last(voice, "position")->values[2], -4.0f);
        Place(player, Vector3());
        // This update has no renewal before it, so it must end the loop. It also leaves the player
        // silent for the next case, which needs a new voice.
        player->UpdateSoundPositions();
        EXPECT_EQ(player->GetVoice(c.plays), nullptr) << "not renewed";
    }
    // Its countdown far below zero, the warning is over.
    player->SetIncomingProjectile(point, -60.0f, WEAPON_GRENADE, false, false);
    player->UpdateSoundPositions();
    EXPECT_EQ(player->GetVoice(Character::kVoiceProjectileTarget), nullptr);
    // A launched warning is not replaced by an aim until it was heard.
    player->SetIncomingProjectile(point, 0.0f, WEAPON_GRENADE, true, false);
    // No sound update lies between the two calls, so the launch has not been heard yet. Letting
    // the later aim replace it would swallow the more urgent warning.
    player->SetIncomingProjectile(point, 0.0f, WEAPON_MOLOTOV, false, false);
    EXPECT_TRUE(player->incomingLaunched);
    EXPECT_EQ(player->incomingKind, WEAPON_GRENADE);
    // A computer rider hears nothing; a rider off its bike is not warned.
    Character* computer = Rider(1, Vector3());
    computer->SetIncomingProjectile(point, 0.0f, WEAPON_GRENADE, false, false);
    computer->UpdateSoundPositions();
    EXPECT_EQ(computer->GetVoice(Character::kVoiceProjectileTarget), nullptr);
    // The flag was set by the warning before and is cleared by hand, so that the check below shows
    // the second call did not set it.
    computer->incomingProjectile = false;
    computer->state = CHAR_STATE_FALLEN;
    computer->SetIncomingProjectile(point, 0.0f, WEAPON_GRENADE, false, false);
    EXPECT_FALSE(computer->incomingProjectile);
}

TEST_F(RiderWeapons, MarkersForAComputerThrowersAimAndAPlayersHeldThrow) {
    Character* computer = Rider(1, Vector3(), 1);
    computer->SetAimMarker(Vector3(5.0f, 0.0f, 1.0f));
    computer->RenderMarkers();
    // Drawing uses the aim up, so the second pass adds no marker. A computer rider has to set its
    // aim again for each frame in which it is to show.
    computer->RenderMarkers();
    ASSERT_EQ(launcher.markers.size(), 1u) << "once per aim";
    EXPECT_EQ(launcher.markers[0].point.x, 5.0f);
    EXPECT_FALSE(launcher.markers[0].flying || launcher.markers[0].humanColours ||
                 launcher.markers[0].rotateChannels);
    launcher.markers.clear();
    // A player sees where a held grenade or bomb would land; the second player's in its
    // own colours.
    Character* player = Rider(0, Vector3(), 2);
    player->RenderMarkers();
    EXPECT_TRUE(launcher.markers.empty()) << "no throw in hand";
    for (int kind : {WEAPON_GRENADE, WEAPON_MOLOTOV}) {
        PickUp(player, kind);
        player->RenderMarkers();
        ASSERT_EQ(launcher.markers.size(), 1u) << kind;
        // The rider is at the origin facing +x, and 28.57 m is again 20 x 1.42857, as in the
        // landing point test. Both kinds must give the same point.
        EXPECT_NEAR(launcher.markers[0].point.x, 28.57f, 0.01f);
        EXPECT_TRUE(launcher.markers[0].humanColours);
        EXPECT_FALSE(launcher.markers[0].rotateChannels);
        launcher.markers.clear();
    }
    // The player still holds the bomb from the loop, so a marker is drawn; what changes is whose
    // view it is. The current player is put back before the assertion, because a failed one leaves
    // the test at once and would pass the changed value on.
    PlayerInfo::Instance()->currentPlayer = 1;
    player->RenderMarkers();
    PlayerInfo::Instance()->currentPlayer = 0;
    ASSERT_EQ(launcher.markers.size(), 1u);
    EXPECT_TRUE(launcher.markers[0].rotateChannels);
}
