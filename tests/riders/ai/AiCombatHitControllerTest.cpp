// The combat hit controller on riders placed round a computer rider: the gun and melee
// scores as tables, the shot and the throw as seeded frame-by-frame sequences, the
// attack rate, the jack's conditions, the hold-off and the glances at the target.
#include "riders/ai/AiCombatHitController.h"
#include "PlannerRing.h"
#include "core/AsciiSerializer.h"
#include "core/File.h"
#include "core/GameModes.h"
#include "core/MathUtil.h"
#include "core/TimeInfo.h"
#include "game/DifficultySettings.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "game/SaveData.h"
#include "ingame/LevelBikeTrack.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "riders/Weapon.h"
#include "riders/ai/ComputerBikeController.h"
#include "tests/physics/TestController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

using Hit = AiCombatHitController;
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kVariant = 3;

// A controller that only says whether the computer drives.
class FlagController : public biketest::TestController {
public:
    explicit FlagController(int computer) { SetComputerControlled(computer); }
};

class CombatHits : public ::testing::Test {
protected:
    void SetUp() override {
        parameters = *GameParameters::Instance();
        save = *GameParameters::Instance()->GetSaveData(true);
        difficulty = DifficultySettings::Instance()->track;
        *GameSettings::Instance() = GameSettings();
        GameParameters::Instance()->raceType = kRaceTypeRace;
        GameParameters::Instance()->game_mode = kGameModeRace;
        manager->trackLength = 1000.0f;
        TimeInfo::Instance()->Reset();
        SeedRandom(43);
        // Rider index = id, as in a race: the player far away, then the computer rider.
        player = Add(0, Vector3(0.0f, 0.0f, 500.0f));
        self = Add(1, Vector3());
        controller = std::make_unique<Hit>(self);
    }
    void TearDown() override {
        controller.reset();
        manager->Clear();
        manager->Reset();
        manager->trackLength = 0.0f;
        Hit::GetSettings() = Hit::Settings{};
        Hit::UpdateDerivedValues();
        *GameSettings::Instance() = GameSettings();
        DifficultySettings::Instance()->track = difficulty;
        *GameParameters::Instance()->GetSaveData(true) = save;
        *GameParameters::Instance() = parameters;
        TimeInfo::Instance()->Reset();
    }

    // A rider on a plain bike at a world point, heading along +x; ids below 1 are the
    // human's.
    Character* Add(int id, const Vector3& position, float progress = 0.0f) {
        auto* rider = new Character;
        rider->id = id;
        rider->humanPlayers = 1;
        auto* bike = new Bike;
        bike->position = position;
        bike->variant = kVariant;
        bike->trackPlace.totalTrackPosition = progress;
        rider->SetBike(bike);
        rider->Activate();
        rider->SetState(CHAR_STATE_RIDING);
        manager->AddRider(rider);
        manager->AddBike(bike);
        return rider;
    }
    // The player woosy at `position`, and the rider allowed to jack it.
    Character* MakeJackable(const Vector3& position) {
        Character* victim = Human(position);
        victim->SetState(CHAR_STATE_WOOSY);
        victim->stamina = 0.0f;
        self->allowedJackTargets[victim->id] = true;
        GameParameters::Instance()->GetSaveData(true)->UnlockBike(kVariant);
        return victim;
    }
    // Frames until a command comes (0 when none within `limit` seconds), each taken.
    float SecondsUntil(int command, float limit, bool inCombat = false, Character* target = nullptr) {
        for (float t = kFrame; t < limit; t += kFrame) {
            controller->Update(kFrame, inCombat, target);
            const int taken = controller->TakeCommand();
            if (taken == command)
                return t;
            EXPECT_EQ(taken, Hit::kNoCommand) << "at " << t << " s";
        }
        return 0.0f;
    }

    Character* Human(const Vector3& position) {
        player->GetBike()->position = position;
        return player;
    }

    BikerManager* manager = BikerManager::Instance();
    Character* player = nullptr;
    GameParameters parameters;
    SaveData save;
    TrackDifficultySettings difficulty;
    Character* self = nullptr;
    std::unique_ptr<Hit> controller;
};

// [SECTION] scores

TEST(CombatHitScores, TheGunScoresBySectorAndDistance) {
    struct Case {
        const char* what;
        Vector3 local;
        float score;
        int direction;
    } cases[] = {
        {"10 m straight ahead: 45 x 50 + 10", {10.0f, 0.0f, 0.0f}, 2260.0f, Hit::kAimAhead},
        {"30 degrees to the right, 10 m", {8.660254f, 0.0f, 5.0f}, 15.0f * 50.0f + 10.0f, Hit::kAimAhead},
        {"10 m to the left", {0.0f, 0.0f, -10.0f}, 2260.0f, Hit::kAimLeft},
        {"10 m to the right", {0.0f, 0.0f, 10.0f}, 2260.0f, Hit::kAimRight},
        {"beyond 20 m", {20.5f, 0.0f, 0.0f}, 0.0f, Hit::kAimAhead},
        {"straight behind, 10 m", {-10.0f, 0.0f, 0.0f}, 0.0f, Hit::kAimAhead},
        {"straight behind, just beyond 3.5 m", {-3.51f, 0.0f, 0.0f}, 0.0f, Hit::kAimAhead},
        {"behind on the left, 3.6 m", {-3.3f, 0.0f, -1.44f}, 0.0f, Hit::kAimAhead},
        // At 0 m the sector is 160 degrees either side: the left sector (90 off) takes it.
        {"at 0 m", {0.0f, 0.0f, 0.0f}, (160.0f - 90.0f) * 50.0f + 20.0f, Hit::kAimLeft},
        // 1 m straight behind: the sector has opened to 127 degrees, the right one is 90 off.
        {"1 m straight behind",
         {-1.0f, 0.0f, 0.0f},
         (45.0f + 2.5f / 3.5f * 115.0f - 90.0f) * 50.0f + 19.0f,
         Hit::kAimRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int direction = 42;
        const float score = Hit::GunScore(c.local, c.local.Length(), &direction);
        EXPECT_NEAR(score, c.score, 0.05f);
        EXPECT_EQ(direction, c.direction);
    }
}

TEST(CombatHitScores, TheMeleeScoresAlongAndOutFromTheBike) {
    Hit::UpdateDerivedValues();
    struct Case {
        const char* what;
        Vector3 local;
        float score;
        bool left;
    } cases[] = {
        {"level, 1 m to the right: 1.1 / 0.8 + 1.8 / 2", {0.0f, 0.0f, 1.0f}, 2.275f, false},
        {"level, 1 m to the left", {0.0f, 0.0f, -1.0f}, 2.275f, true},
        {"straight ahead counts as left", {0.5f, 0.0f, 0.0f}, 0.6f / 0.8f + 1.4f, true},
        {"1.1 m along, 2.8 m out: the edge of both ranges", {1.1f, 0.0f, 2.8f}, 0.0f, false},
        {"past the reach along, in it out", {-1.5f, 0.0f, 2.0f}, 0.4f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool left = !c.left;
        EXPECT_NEAR(Hit::PunchScore(c.local, &left), c.score, 1e-5f);
        EXPECT_EQ(left, c.left);
    }
}

TEST_F(CombatHits, AHumanAheadIsTheBetterGunTargetAndNothingScoresBeyondTheReach) {
    Character* human = Human(Vector3(10.0f, 0.0f, 0.0f));
    Character* computer = Add(2, Vector3(10.0f, 0.0f, 0.0f));
    int direction = 42;
    EXPECT_FLOAT_EQ(controller->GetGunScore(*human, &direction), 2260.0f);
    EXPECT_EQ(direction, Hit::kAimAhead);
    EXPECT_FLOAT_EQ(controller->GetGunScore(*computer, &direction), 1130.0f);
    // The controller decides, not the id: the player handed to the computer is a
    // computer rider.
    human->SetController(new FlagController(1));
    EXPECT_FLOAT_EQ(controller->GetGunScore(*human, &direction), 1130.0f);
    human->SetController(nullptr);
    // The reach is sqrt(2.8^2 + 1.1^2): 3.02 m out is beyond it, although its along
    // score alone is positive; just inside it scores.
    bool left = false;
    const float reach = std::sqrt(2.8f * 2.8f + 1.1f * 1.1f);
    computer->GetBike()->position = Vector3(0.0f, 0.0f, reach + 0.01f);
    EXPECT_FLOAT_EQ(controller->GetPunchScore(*computer, &left), 0.0f);
    computer->GetBike()->position = Vector3(1.09f, 0.0f, 2.79f);
    EXPECT_GT(controller->GetPunchScore(*computer, &left), 0.0f);
    // A computer rider scores nothing in survival; a human still does.
    human->GetBike()->position = Vector3(1.09f, 0.0f, 2.79f);
    GameParameters::Instance()->game_mode = kGameModeSurvival;
    EXPECT_FLOAT_EQ(controller->GetPunchScore(*computer, &left), 0.0f);
    EXPECT_GT(controller->GetPunchScore(*human, &left), 0.0f);
    // The own bike turned a quarter to the left: the rider ahead is now on the right.
    GameParameters::Instance()->game_mode = kGameModeRace;
    self->GetBike()->rotation = Quaternion::FromAxisAngle(kHalfPi, Vector3(0.0f, 1.0f, 0.0f));
    human->GetBike()->position = Vector3(10.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(controller->GetGunScore(*human, &direction), 2260.0f);
    EXPECT_EQ(direction, Hit::kAimRight);
}

// [SECTION] the shot

TEST_F(CombatHits, AHumanTenMetresAheadIsAimedAtOnceAndShotHalfASecondToOneAndAHalfLater) {
    Character* human = Human(Vector3(10.0f, 0.0f, 0.0f));
    self->weapon.SetKind(WEAPON_SAWED_OFF_SHOTGUN);
    self->gunReady = true;
    controller->Update(kFrame, false, nullptr);
    EXPECT_EQ(controller->GetGunTarget(), human);
    EXPECT_EQ(controller->TakeCommand(), ComputerBikeController::kCommandAimAhead);
    const float aim = controller->GetAimTimer() + kFrame;
    EXPECT_GE(aim, 0.5f);
    EXPECT_LE(aim, 1.5f);
    const float shot = SecondsUntil(kCommandShotgun, 2.0f) + kFrame;
    EXPECT_NEAR(shot, aim, 1.5f * kFrame);
    EXPECT_EQ(controller->GetGunTarget(), nullptr);
    // The aim stays ahead: the next round sends no aim command, only the next shot.
    EXPECT_GT(SecondsUntil(kCommandShotgun, 2.0f), 0.0f);
    // With the weapon-ready flag clear nothing is chosen.
    self->gunReady = false;
    EXPECT_EQ(SecondsUntil(kCommandShotgun, 2.0f), 0.0f);
}

TEST_F(CombatHits, BelowTheAimScoreTheGunTargetIsDroppedAndBelowThePutAwayScoreNothingChanges) {
    Character* human = Human(Vector3(10.0f, 0.0f, 0.0f));
    self->weapon.SetKind(WEAPON_SAWED_OFF_SHOTGUN);
    self->gunReady = true;
    controller->Update(kFrame, false, nullptr);
    ASSERT_EQ(controller->GetGunTarget(), human);
    // 30 degrees to the right at 10 m scores 760: between the two thresholds.
    human->GetBike()->position = Vector3(8.660254f, 0.0f, 5.0f);
    controller->Update(kFrame, false, nullptr);
    EXPECT_EQ(controller->GetGunTarget(), nullptr);
    // 40 degrees: 260, below "put gun away score": the target stays as it was.
    human->GetBike()->position = Vector3(10.0f, 0.0f, 0.0f);
    controller->Update(kFrame, false, nullptr);
    ASSERT_EQ(controller->GetGunTarget(), human);
    human->GetBike()->position = Vector3(7.66f, 0.0f, 6.43f);
    controller->Update(kFrame, false, nullptr);
    EXPECT_EQ(controller->GetGunTarget(), human);
}

// [SECTION] melee

TEST_F(CombatHits, ARiderLevelAndOneMetreAsideIsAttackedAboutOnceIn26FramesAt60Fps) {
    // A computer rider: the walk considers every other rider.
    Add(2, Vector3(0.0f, 0.0f, 1.0f));
    constexpr int kFrames = 60000;
    int attacks = 0;
    for (int i = 0; i < kFrames; ++i) {
        controller->Update(kFrame, false, nullptr);
        const int command = controller->TakeCommand();
        if (command == kCommandAttackRight)
            ++attacks;
        else
            ASSERT_EQ(command, Hit::kNoCommand);
    }
    // "hitProbability" 1 x 2.275 x 1/60 = 0.0379 a frame.
    EXPECT_NEAR(float(attacks) / kFrames, 2.275f / 60.0f, 0.003f);
}

TEST_F(CombatHits, InGangWarTheOwnTeamIsLeftAlone) {
    GameParameters::Instance()->raceType = kRaceTypeGangWar;
    GameParameters::Instance()->game_mode = kGameModeGangWar;
    Character* mate = Add(2, Vector3(0.0f, 0.0f, -1.0f));
    mate->team = self->team;
    EXPECT_EQ(SecondsUntil(kCommandAttackLeft, 10.0f), 0.0f);
    mate->team = self->team ^ 1;
    EXPECT_GT(SecondsUntil(kCommandAttackLeft, 10.0f), 0.0f);
}

TEST_F(CombatHits, AnAttackHoldsOffEverythingForTheHitIntervalOverTheHitFrequency) {
    GameSettings::Instance()->averageTimeBetweenHits = 2.5f;
    GameSettings::Instance()->hitIntervalSpread = 1.0f;
    DifficultySettings::Instance()->track.raceHitFrequency = 2.0f;
    const float frequency = DifficultySettings::Instance()->GetRaceHitFrequency();
    ASSERT_GT(frequency, 1.0f);
    Character* victim = MakeJackable(Vector3(0.0f, 0.0f, 1.0f));
    self->weapon.SetKind(WEAPON_WOODEN_BASEBALL_BAT);
    GameSettings::Instance()->aiFinishingMoveProbability = 1.0f;
    controller->ChoosePunch(*victim, false);
    EXPECT_EQ(controller->TakeCommand(), kCommandFinishRight);
    const float holdOff = controller->GetAttackHoldOff();
    EXPECT_GE(holdOff, 2.0f / frequency);
    EXPECT_LE(holdOff, 3.0f / frequency);
    // While it runs nothing is chosen, not even the jack of the woosy rider alongside;
    // then the jack comes.
    const float jack = SecondsUntil(kCommandJack, 4.0f);
    EXPECT_NEAR(jack, holdOff + kFrame, 1.5f * kFrame);

    // In gang war a computer leader's rider divides by the gang-war frequency; the rider
    // of a human leader does not.
    GameParameters::Instance()->raceType = kRaceTypeGangWar;
    DifficultySettings::Instance()->track.gangwarHitFrequency = 4.0f;
    const float gangFrequency = DifficultySettings::Instance()->GetGangwarHitFrequency();
    SeedRandom(7);
    controller->ChoosePunch(*victim, true);
    EXPECT_EQ(controller->TakeCommand(), kCommandFinishLeft);
    const float computerLed = controller->GetAttackHoldOff();
    EXPECT_GE(computerLed, 2.0f / gangFrequency);
    EXPECT_LE(computerLed, 3.0f / gangFrequency);
    self->teamLeader = victim; // a human leader
    SeedRandom(7);
    controller->ChoosePunch(*victim, true);
    EXPECT_NEAR(controller->GetAttackHoldOff(), computerLed * gangFrequency, 1e-4f);
    self->teamLeader = nullptr;
}

// [SECTION] jacks

TEST_F(CombatHits, AWoosyRiderIsJackedOnlyWhenEveryRuleAllows) {
    struct Case {
        const char* what;
        bool jacks;
        int gameMode = kGameModeRace;
        int raceType = kRaceTypeRace;
        float secondsSinceLastJack = -1.0f; // -1: never jacked
        bool permission = true;
        float jackDelay = 0.0f;
        bool unlocked = true;
        bool computerVictim = false;
    } cases[] = {
        {"a woosy human", true},
        {"jack bike", false, kGameModeJackBike},
        {"jacked 100 s ago", false, kGameModeRace, kRaceTypeRace, 100.0f},
        {"jacked 181 s ago", true, kGameModeRace, kRaceTypeRace, 181.0f},
        {"no jack permission", false, kGameModeRace, kRaceTypeRace, -1.0f, false},
        {"its jack delay runs", false, kGameModeRace, kRaceTypeRace, -1.0f, true, 0.5f},
        {"the own bike is locked in the profile", false, kGameModeRace, kRaceTypeRace, -1.0f, true, 0.0f,
         false},
        {"a computer rider in a race", false, kGameModeRace, kRaceTypeRace, -1.0f, true, 0.0f, true, true},
        {"a computer leader of the other gang", true, kGameModeGangWar, kRaceTypeGangWar, -1.0f, true, 0.0f,
         false, true},
    };
    Character* victim = MakeJackable(Vector3(5.0f, 0.0f, 0.0f));
    victim->team = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameParameters::Instance()->game_mode = c.gameMode;
        GameParameters::Instance()->raceType = c.raceType;
        TimeInfo::Instance()->Reset();
        TimeInfo::Instance()->Update(200.0f);
        self->lastCombatTime[0] = c.secondsSinceLastJack < 0.0f ? 0.0f : 200.0f - c.secondsSinceLastJack;
        self->allowedJackTargets[0] = c.permission;
        victim->aiJackDelay = c.jackDelay;
        victim->humanPlayers = c.computerVictim ? 0 : 1;
        SaveData* profile = GameParameters::Instance()->GetSaveData(true);
        profile->GetCurrentProfile().unlockedBikes = c.unlocked ? ~0u : 0u;
        controller->Update(kFrame, false, nullptr);
        EXPECT_EQ(controller->TakeCommand(), c.jacks ? kCommandJack : Hit::kNoCommand);
    }
}

TEST_F(CombatHits, AfterAJackTheSameRiderIsLeftAloneForThreeMinutes) {
    Character* victim = MakeJackable(Vector3(5.0f, 0.0f, 0.0f));
    TimeInfo::Instance()->Update(10.0f);
    controller->Update(kFrame, false, nullptr);
    ASSERT_EQ(controller->TakeCommand(), kCommandJack);
    // The rider carries the command out; the jacker keeps the jack's time.
    ASSERT_TRUE(self->PrepareJack());
    self->SetState(CHAR_STATE_RIDING);
    ASSERT_TRUE(victim->IsWoosy());
    TimeInfo::Instance()->Update(179.0f);
    controller->Update(kFrame, false, nullptr);
    EXPECT_EQ(controller->TakeCommand(), Hit::kNoCommand);
    TimeInfo::Instance()->Update(1.1f);
    controller->Update(kFrame, false, nullptr);
    EXPECT_EQ(controller->TakeCommand(), kCommandJack);
}

// [SECTION] the empty race, looks and settings

TEST_F(CombatHits, WithNoOtherRiderNothingIsChosen) {
    self->weapon.SetKind(WEAPON_GRENADE);
    controller->Update(kFrame, false, nullptr);
    EXPECT_EQ(controller->TakeCommand(), Hit::kNoCommand);
    manager->Clear();
    manager->Reset();
    Character alone;
    Bike bike;
    alone.id = 1;
    alone.SetBike(&bike);
    alone.Activate();
    Hit lonely(&alone);
    lonely.Update(kFrame, true, nullptr);
    EXPECT_EQ(lonely.TakeCommand(), Hit::kNoCommand);
    alone.SetBike(nullptr);
    self = nullptr;
}

TEST_F(CombatHits, InCombatTheRiderGlancesAtItsTargetEveryTwoToSixSeconds) {
    struct Case {
        const char* what;
        Vector3 position;
        float progress;
        int command;
    } cases[] = {
        {"level on the left", {0.0f, 0.0f, -4.0f}, 0.0f, kCommandLookNearLeft},
        {"level on the right", {0.0f, 0.0f, 4.0f}, 0.0f, kCommandLookNearRight},
        {"6 m behind on the left", {-6.0f, 0.0f, -4.0f}, -0.006f, kCommandLookFarLeft},
        {"6 m behind on the right", {-6.0f, 0.0f, 4.0f}, -0.006f, kCommandLookFarRight},
    };
    Character* target = player;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        controller->Reset();
        target->GetBike()->position = c.position;
        target->GetBike()->trackPlace.totalTrackPosition = c.progress;
        controller->Update(kFrame, true, target);
        EXPECT_EQ(controller->TakeCommand(), c.command);
        const float next = SecondsUntil(c.command, 7.0f, true, target);
        EXPECT_GE(next, 2.0f);
        EXPECT_LE(next, 6.0f + kFrame);
    }
    // More than 1 m ahead of the rider the target is not looked at; out of combat neither.
    controller->Reset();
    target->GetBike()->trackPlace.totalTrackPosition = 0.0011f;
    EXPECT_EQ(SecondsUntil(kCommandLookNearLeft, 1.0f, true, target), 0.0f);
    target->GetBike()->trackPlace.totalTrackPosition = 0.0f;
    EXPECT_EQ(SecondsUntil(kCommandLookNearRight, 1.0f, false, target), 0.0f);
}

TEST_F(CombatHits, TheSettingsRoundTripAndTheReachFollowsThem) {
    Hit::GetSettings().punchRangeMaxAlongBike = 2.0f;
    controller->projectileWarningSfxScore = 0.25f;
    constexpr int kRoom = 8192;
    MemFile out;
    out.SetBuffer(new char[kRoom], kRoom, true);
    {
        AsciiSerializer writer(&out, true);
        writer.SerializeObject("AiCombatHitController", controller.get());
    }
    const std::string text(static_cast<const char*>(static_cast<void*>(out.GetData())), size_t(out.Tell()));
    EXPECT_NE(text.find("[combat strategy]"), std::string::npos) << text;
    EXPECT_NE(text.find("\"scoreHitThreshold(<2.0)\" 0.1"), std::string::npos) << text;
    Hit::GetSettings() = Hit::Settings{};
    Hit::UpdateDerivedValues();
    controller->projectileWarningSfxScore = 0.05f;
    char* block = new char[text.size()];
    std::memcpy(block, text.data(), text.size());
    MemFile in;
    in.SetBuffer(block, int(text.size()), true);
    {
        AsciiSerializer reader(&in, false, "ai.txt");
        reader.SerializeObject("AiCombatHitController", controller.get());
    }
    EXPECT_FLOAT_EQ(Hit::GetSettings().punchRangeMaxAlongBike, 2.0f);
    EXPECT_FLOAT_EQ(controller->projectileWarningSfxScore, 0.25f);
    EXPECT_FLOAT_EQ(Hit::GetDerived().alongScale, 1.0f / 1.7f);
    EXPECT_FLOAT_EQ(Hit::GetDerived().reachSquared, 2.8f * 2.8f + 4.0f);
    // A range of no width scores nothing along it instead of dividing by zero.
    Hit::GetSettings().punchRangeMinAlongBike = 2.0f;
    Hit::UpdateDerivedValues();
    bool left = false;
    EXPECT_FLOAT_EQ(Hit::PunchScore(Vector3(0.0f, 0.0f, 2.8f), &left), 0.0f);
}

// [SECTION] the throw, on a ring road

class CombatThrows : public plannertest::PlannerRing {
protected:
    void SetUp() override {
        PlannerRing::SetUp();
        BikeTrack::Install(&track);
        parameters = *GameParameters::Instance();
        *GameSettings::Instance() = GameSettings();
        GameParameters::Instance()->raceType = kRaceTypeRace;
        GameParameters::Instance()->game_mode = kGameModeRace;
        BikerManager::Instance()->trackLength = Length();
        SeedRandom(2026);
        thrower = Place(1, 0.25f);
        controller = std::make_unique<Hit>(thrower);
    }
    void TearDown() override {
        controller.reset();
        BikerManager::Instance()->Clear();
        BikerManager::Instance()->Reset();
        BikerManager::Instance()->trackLength = 0.0f;
        BikerManager::Instance()->bandanaTeam = 0;
        *GameParameters::Instance() = parameters;
        *GameSettings::Instance() = GameSettings();
        BikeTrack::Install(nullptr);
        PlannerRing::TearDown();
    }
    // A rider riding along the ring's middle at a lap fraction.
    Character* Place(int id, float distance) {
        auto* rider = new Character;
        rider->id = id;
        rider->humanPlayers = 1;
        auto* bike = new Bike;
        rider->SetBike(bike);
        MoveTo(rider, distance);
        rider->Activate();
        rider->SetState(CHAR_STATE_RIDING);
        BikerManager::Instance()->AddRider(rider);
        BikerManager::Instance()->AddBike(bike);
        return rider;
    }
    void MoveTo(Character* rider, float distance) {
        Bike* bike = rider->GetBike();
        Vector3 direction;
        bike->position = path.TrackSpaceToWorld(distance, 0.5f, &direction);
        bike->rotation =
            Quaternion::FromAxisAngle(std::atan2(-direction.z, direction.x), Vector3(0.0f, 1.0f, 0.0f));
        bike->trackPlace.totalTrackPosition = distance;
        bike->trackPlace.lapFraction = distance;
        bike->trackPlace.lateral = 0.5f;
    }
    // One frame, with the warnings cleared first as the rider's drawing does.
    int Step(Character* target) {
        target->incomingProjectile = false;
        thrower->aimMarker = false;
        controller->Update(kFrame, false, nullptr);
        return controller->TakeCommand();
    }

    LevelBikeTrack track{&path};
    GameParameters parameters;
    Character* thrower = nullptr;
    std::unique_ptr<Hit> controller;
};

TEST_F(CombatThrows, AGrenadeIsLinedUpArmedThrownAndHeldOffInTurn) {
    // The grenade lands 20 x 2 x 7 / 9.8 = 28.6 m ahead of the thrower; the human rides
    // 10 m ahead, so the landing point leads it by 18.6 m and its aim point (1 m ahead
    // of its bike) lies within 20 m of it.
    Character* human = Place(0, 0.25f + 10.0f / Length());
    thrower->weapon.SetKind(WEAPON_GRENADE);
    ASSERT_NEAR(human->GetBike()
                    ->rotation.Rotate(Vector3(1.0f, 0.0f, 0.0f))
                    .Dot(path.TrackSpaceToWorld(0.25f + 11.0f / Length(), 0.5f) - human->GetBike()->position),
                1.0f, 0.01f);

    EXPECT_EQ(Step(human), Hit::kNoCommand);
    const float delay = controller->GetThrowTargetDelay();
    EXPECT_GE(delay, 2.5f);
    EXPECT_LE(delay, 3.5f);
    EXPECT_NEAR(controller->GetLandingLead(), 28.57f - 10.0f, 0.3f);
    EXPECT_TRUE(human->incomingProjectile);
    EXPECT_EQ(human->incomingKind, WEAPON_GRENADE);
    EXPECT_FALSE(human->incomingLaunched);
    EXPECT_TRUE(thrower->aimMarker);

    // The delay runs down, then the throw is armed for 0.5 to 1 s and released.
    float t = kFrame, armedAt = 0.0f, thrownAt = 0.0f;
    for (; t < 6.0f && thrownAt == 0.0f; t += kFrame) {
        const int command = Step(human);
        if (controller->IsThrowArmed() && armedAt == 0.0f)
            armedAt = t + kFrame;
        if (command == kCommandThrow)
            thrownAt = t + kFrame;
        else
            ASSERT_EQ(command, Hit::kNoCommand) << t;
        if (thrownAt == 0.0f) {
            EXPECT_TRUE(human->incomingProjectile) << t;
        }
    }
    EXPECT_NEAR(armedAt, delay + kFrame, 2.5f * kFrame);
    EXPECT_GE(thrownAt - armedAt, 0.5f - kFrame);
    EXPECT_LE(thrownAt - armedAt, 1.0f + kFrame);
    EXPECT_FLOAT_EQ(controller->GetAttackHoldOff(), Hit::kThrowHoldOff);
    EXPECT_FLOAT_EQ(controller->GetThrowInterval(), 5.0f);
    EXPECT_FLOAT_EQ(controller->GetThrowTargetDelay(), -1.0f);

    // The warning goes on for 0.6 s after the throw, then stops; the next throw is
    // lined up when the 5 s interval is over, not before.
    float linedUp = 0.0f;
    for (float since = kFrame; since < 5.5f; since += kFrame) {
        ASSERT_EQ(Step(human), Hit::kNoCommand) << since;
        if (controller->GetThrowTargetDelay() >= 0.0f && linedUp == 0.0f)
            linedUp = since;
        if (since < 0.55f) {
            EXPECT_TRUE(human->incomingProjectile) << since;
        }
        if (since > 0.65f && linedUp == 0.0f) {
            EXPECT_FALSE(human->incomingProjectile) << since;
        }
        if (since < 3.0f - kFrame) {
            EXPECT_GT(controller->GetAttackHoldOff(), 0.0f) << since;
        }
    }
    EXPECT_NEAR(linedUp, 5.0f, 2.5f * kFrame);
}

TEST_F(CombatThrows, NoThrowAtAComputerRiderNorWhenTheLandingPointIsNotAheadOfTheTarget) {
    thrower->weapon.SetKind(WEAPON_MOLOTOV);
    // A computer rider: no score and no warning.
    Character* computer = Place(2, 0.25f + 10.0f / Length());
    EXPECT_FLOAT_EQ(controller->GetThrowScore(*computer), 0.0f);
    EXPECT_FLOAT_EQ(controller->GetThrowTargetDelay(), -1.0f);
    EXPECT_FALSE(computer->incomingProjectile);
    // A human beyond the petrol bomb's landing point (28.6 - 10 = 18.6 m ahead): the
    // landing lead is negative, nothing is lined up.
    Character* human = Place(0, 0.25f + 25.0f / Length());
    EXPECT_FLOAT_EQ(controller->GetThrowScore(*human), 0.0f);
    EXPECT_LT(controller->GetLandingLead(), 0.0f);
    EXPECT_FLOAT_EQ(controller->GetThrowTargetDelay(), -1.0f);
    EXPECT_FALSE(human->incomingProjectile);
    // Gang war with the own team holding the bandana: no throw at all.
    MoveTo(human, 0.25f + 12.0f / Length());
    GameParameters::Instance()->raceType = kRaceTypeGangWar;
    human->team = 1;
    BikerManager::Instance()->bandanaTeam = thrower->team;
    EXPECT_FLOAT_EQ(controller->GetThrowScore(*human), 0.0f);
    EXPECT_FLOAT_EQ(controller->GetThrowTargetDelay(), -1.0f);
    BikerManager::Instance()->bandanaTeam = 1;
    EXPECT_FLOAT_EQ(controller->GetThrowScore(*human), 0.0f); // lined up, not ready yet
    EXPECT_GE(controller->GetThrowTargetDelay(), 2.5f);
    EXPECT_TRUE(human->incomingProjectile);
}

} // namespace
