// Crashes and falls on plain bikes with real ragdolls on the riders' models: which crash
// the bike is told of, who gets a body, the throw, the air's drag, the crash timer and
// the respawn, and the switch of a rider's activity.
#include "RiderModels.h"
#include "RosterRider.h"
#include "core/GameModes.h"
#include "core/MessageNames.h"
#include "core/MessageServer.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "physics/PhysicsEngine.h"
#include "physics/PhysicsUtil.h"
#include "physics/Ragdoll.h"
#include "physics/RigidBody.h"
#include "render/Hud.h"
#include "render/TextManager.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "riders/CharacterPuppet.h"
#include "riders/WeaponSettings.h"
#include "tests/physics/TestController.h"
#include "tests/render/NullGraphics.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// The answer the installed view test gives for any position. A test sets it before the crash,
// since the choice between a visible and an invisible crash is made then.
bool seen = true;
bool Seen(const Vector3&) { return seen; }

// Lets the tests compare messages as readable names. It asks the message server, so it works only
// between the server's Init and Shutdown.
std::string NameOf(int messageId) {
    std::string name;
    MessageServer::Instance()->GetMessageName(messageId, name);
    return name;
}

std::vector<std::string> sounds;
// Keeps the names in the order they were played and ignores place and the last value, so a test
// can compare the whole list at once.
int RecordSound(const char* name, const Vector3*, float) {
    sounds.push_back(name);
    return 1;
}

// The messages a bike is sent, by name, before the bike handles them.
class RecordingBike : public Bike {
public:
    intptr_t OnMessage(int messageId, void* data) override {
        // Noted before the bike handles it, so a message the bike sends itself while handling this
        // one is listed after it. The real handler still runs, so the bike's crash state changes
        // as in the game.
        received.push_back(NameOf(messageId));
        return Bike::OnMessage(messageId, data);
    }
    // Looks through what has arrived since the list was last cleared. Tests clear it after the
    // crash so that only the respawn's messages count.
    bool Got(const char* name) const {
        for (const std::string& each : received)
            if (each == name)
                return true;
        return false;
    }
    std::vector<std::string> received;
};

// Hears the broadcasts.
class Broadcasts : public MessageListener {
public:
    intptr_t OnMessage(int messageId, void*) override {
        heard.push_back(NameOf(messageId));
        return 0;
    }
    std::vector<std::string> heard;
};

class Idle : public biketest::TestController {
public:
    // Counts the calls, so that a test can tell one notice from a repeated one.
    void OnRespawn() override { ++respawns; }
    int respawns = 0;
};

// Ragdolls are assigned by rider id, so the ids used here stay below this number.
constexpr int kPool = 4;
// 50 frames make one second; the frame counts in the tests below are worked out from this.
constexpr float kDt = 0.02f;

class RiderCrashTest : public NullGraphics {
protected:
    // The order matters: the riders' models must be there before Rider() creates puppets, and the
    // message server must be initialized before the listener is registered. The view test and
    // sound output are static hooks, set for each test and taken off in TearDown.
    void SetUp() override {
        StartGraphics(160, 120);
        ridertest::AddRiderModels();
        ASSERT_TRUE(PhysicsEngine::Instance()->Init());
        MessageServer::Instance()->Init();
        *GameParameters::Instance() = GameParameters();
        *GameSettings::Instance() = GameSettings();
        Hud::Instance()->Reset();
        Character::SetCrashSeenTest(Seen);
        Character::SetSoundOutput(RecordSound);
        seen = true;
        sounds.clear();
        MessageServer::Instance()->RegisterListener(&broadcasts);
    }
    void TearDown() override {
        // Riders go first, while the ragdolls, the message server and the physics they use still
        // exist. The shared pool follows, before the physics engine is shut down.
        BikerManager::Instance()->Clear();
        Character::DestroyRagdollPool();
        Character::SetCrashSeenTest(nullptr);
        Character::SetSoundOutput(nullptr);
        MessageServer::Instance()->Shutdown();
        PhysicsEngine::Instance()->Shutdown();
        ridertest::RemoveRiderModels();
        NullGraphics::TearDown();
    }
    // Rider `id` of type 0 with its pool ragdoll, riding a recording bike at x = 10 id.
    Character* Rider(int id, int humans = 1) {
        Character* rider = new Character;
        rider->id = id;
        // A rider is human when its id is below this count: Rider(0, 1) and Rider(2, 3) are
        // players, while Rider(0, 0) and Rider(1, 1) are computer riders.
        rider->humanPlayers = humans;
        EXPECT_TRUE(rider->CreatePuppet(0));
        auto* bike = new RecordingBike;
        rider->SetBike(bike);
        rider->SetController(new Idle);
        rider->Activate();
        BikerManager::Instance()->AddRider(rider);
        BikerManager::Instance()->AddBike(bike);
        // The pool is static and is built once, from the first rider, which therefore needs its
        // puppet already. Later riders in the same test take their ragdoll from it, even after the
        // manager has been cleared.
        if (Character::GetRagdollPoolSize() == 0)
            Character::CreateRagdollPool(rider, kPool);
        rider->AssignRagdoll(id);
        rider->state = CHAR_STATE_RIDING;
        rider->position = Vector3(10.0f * id, 1.0f, 0.0f);
        // With both places equal the rider has not moved in the last frame, so a ragdoll started
        // now gets no speed from the rider's motion unless a test moves one of the two.
        rider->previousPosition = rider->position;
        rider->lastFrameTime = kDt;
        return rider;
    }
    // The cast holds because Rider() gives its riders a RecordingBike.
    static RecordingBike& BikeOf(Character* rider) { return *static_cast<RecordingBike*>(rider->GetBike()); }
    // Passes the address of its own parameter, so the message must be handled before this returns;
    // the tests check the results straight after the call. The kind shows up as the bike's
    // crashVariant when the crash is seen.
    static void Crash(Character* rider, int kind = 2) {
        MessageServer::Instance()->SendMessageTo(rider, messages::kBikeCrash.Id(), &kind);
    }
    Broadcasts broadcasts;
};

} // namespace

TEST_F(RiderCrashTest, TheCrashByStateViewKindAndTheBodiesInTheAir) {
    // A null bikeMessage marks a crash that is to be ignored: the state stays, the bike hears
    // nothing and the weapon is kept.
    struct Case {
        int state;
        bool seen, human;
        int flying; // other riders' bodies in the air already
        const char* bikeMessage;
        bool body;
        int after;
    } cases[] = {
        {CHAR_STATE_RIDING, true, false, 0, "activate crashing bike", true, CHAR_STATE_CRASHED},
        {CHAR_STATE_WOOSY, true, false, 1, "activate crashing bike", true, CHAR_STATE_CRASHED},
        {CHAR_STATE_RIDING, true, false, 2, "activate crashing bike", false, CHAR_STATE_CRASHED},
        {CHAR_STATE_RIDING, true, true, 2, "activate crashing bike", true, CHAR_STATE_CRASHED},
        {CHAR_STATE_RIDING, false, false, 0, "activate invisible crash", false, CHAR_STATE_CRASHED},
        {CHAR_STATE_RIDING, false, true, 0, "activate invisible crash", true, CHAR_STATE_CRASHED},
        {CHAR_STATE_FALLEN, true, false, 0, nullptr, false, CHAR_STATE_FALLEN},
        {CHAR_STATE_JACKING, true, true, 0, nullptr, false, CHAR_STATE_JACKING},
        {CHAR_STATE_NONE, true, true, 0, nullptr, false, CHAR_STATE_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.state << " seen " << c.seen << " human " << c.human << " flying " << c.flying);
        Character* rider = Rider(0, c.human ? 1 : 0);
        // The other bodies are put into the world before the crash, because they count against the
        // limit. With one out a computer rider still gets a body, with two it crashes without one,
        // and a human gets one either way.
        for (int other = 1; other <= c.flying; ++other)
            Rider(other)->GetRagdoll()->Activate(kDt, Vector3(0, 5, 0), Vector3(0, 5, 0), 0.0f);
        rider->state = static_cast<CharState>(c.state);
        // Something to lose: a crash that counts empties the hands, an ignored one leaves the
        // crowbar.
        rider->weapon.SetKind(WEAPON_CROWBAR);
        seen = c.seen;
        sounds.clear();
        Crash(rider);
        RecordingBike& bike = BikeOf(rider);
        EXPECT_EQ(rider->GetState(), c.after);
        EXPECT_EQ(rider->GetRagdoll()->IsActive(), c.body);
        if (c.bikeMessage) {
            // Compares the whole list, so a second message to the bike would fail as well. An
            // unseen crash leaves crashVariant at -1, though kind 2 was sent.
            EXPECT_EQ(bike.received, std::vector<std::string>{c.bikeMessage});
            EXPECT_EQ(bike.crash.crashVariant, c.seen ? 2 : -1);
            EXPECT_FLOAT_EQ(rider->crashTimer, Character::kCrashTime);
            EXPECT_EQ(sounds, (std::vector<std::string>{"bike crash", "Kur_crashing"}));
            EXPECT_EQ(rider->GetWeaponKind(), WEAPON_NONE);
            // A second crash in the 2.0 s is ignored.
            rider->crashTimer = 1.0f;
            Crash(rider, 1);
            // The timer was moved to 1.0 first so that a restart would show as kCrashTime. Neither
            // a new message nor a new timer may come of the second crash.
            EXPECT_EQ(bike.received.size(), 1u);
            EXPECT_FLOAT_EQ(rider->crashTimer, 1.0f);
        } else {
            EXPECT_TRUE(bike.received.empty());
            EXPECT_EQ(rider->GetWeaponKind(), WEAPON_CROWBAR);
        }
        // Holds in each row, ignored crashes included; the finishing move in the next test is what
        // clears it.
        EXPECT_TRUE(rider->crashedAlone);
        // Clearing the riders must also take their bodies out of the world, or the next row would
        // start with too many in the air.
        BikerManager::Instance()->Clear();
        EXPECT_EQ(Ragdoll::GetCountInWorld(), 0);
    }
}

TEST_F(RiderCrashTest, AFinishingMoveOutOfViewThrowsTheBodyWithTheBikesMotion) {
    Character* rider = Rider(1, 1); // a computer rider
    seen = false;
    RecordingBike& bike = BikeOf(rider);
    bike.speed = 30.0f; // no slow rider's throw
    const Vector3 bikeMotion(12.0f, 1.0f, -3.0f);
    bike.crash.crashLinearVelocity = bikeMotion; // a plain bike keeps what it has
    // This message carries no crash kind, so the data is null, and it leads to a bike message of
    // its own even though the crash is out of view.
    MessageServer::Instance()->SendMessageTo(rider, messages::kFinishingMoveBikeCrash.Id(), nullptr);
    EXPECT_EQ(bike.received, std::vector<std::string>{"activate final crashing bike"});
    EXPECT_FALSE(rider->crashedAlone);
    Ragdoll* body = rider->GetRagdoll();
    ASSERT_TRUE(body->IsActive());
    // The rider has the same place in both frames, so its own motion adds nothing and the bones
    // must carry exactly the bike's velocity. Checking each bone also shows that the body starts
    // without spin.
    for (RigidBody* each : body->GetBodies()) {
        const Vector3 v = each->GetLinearVelocity();
        EXPECT_NEAR(v.x, bikeMotion.x, 1e-3f);
        EXPECT_NEAR(v.y, bikeMotion.y, 1e-3f);
        EXPECT_NEAR(v.z, bikeMotion.z, 1e-3f);
    }
}

TEST_F(RiderCrashTest, TheThrowStartsAtTheLastFrameLiftedByTheLeanAndSpeed) {
    // from and to are offsets from the previous place. Without lift, to is from plus the motion: a
    // rise of 0.5 over a start 0.2864789 up gives 0.7864789. With lift, the height is replaced,
    // not added to: the motion (3, -1, 4) has length 5.099, and 0.1333 of that gives about 0.68,
    // the fall of 1 being dropped.
    struct Case {
        float lean, speed;
        Vector3 motion;
        bool lift;
        Vector3 from, to;
    } cases[] = {
        // Still and upright: from and to at the previous place.
        {0.0f, 0.0f, {0, 0, 0}, true, {0, 0, 0}, {0, 0, 0}},
        // Fast (200 and up): the lean's full lift, 0.5 x 2.864789 x 0.2.
        {0.5f, 250.0f, {1, 0.5f, 0}, false, {0, 0.2864789f, 0}, {1, 0.7864789f, 0}},
        {-0.5f, -250.0f, {0, 0, 2}, false, {0, 0.2864789f, 0}, {0, 0.2864789f, 2}},
        // Slower: the lift shrinks with the speed (100 x 0.005 = half).
        {0.5f, 100.0f, {0, 0, 0}, false, {0, 0.14323945f, 0}, {0, 0.14323945f, 0}},
        // Lifted: a share of the motion's length, whatever its own rise.
        {0.0f, 100.0f, {3, -1, 4}, true, {0, 0, 0}, {3, 5.0990195f * 0.13333334f, 4}},
    };
    const Vector3 previous(5.0f, 1.0f, -2.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lean << " " << c.speed << " " << c.lift);
        const Character::ThrowPoints p =
            Character::RagdollThrowPoints(c.lean, c.speed, previous, previous + c.motion, c.lift);
        for (int axis = 0; axis < 3; ++axis) {
            // Steps through x, y and z by index, which relies on Vector3 holding them as three
            // floats in a row.
            EXPECT_NEAR((&p.from.x)[axis], (&previous.x)[axis] + (&c.from.x)[axis], 1e-5f);
            EXPECT_NEAR((&p.to.x)[axis], (&previous.x)[axis] + (&c.to.x)[axis], 1e-5f);
        }
    }
    // A slow rider is thrown up and forward in its own axes; a fast one only moves on.
    for (float speed : {5.0f, 25.0f}) {
        SCOPED_TRACE(speed);
        Character* rider = Rider(0);
        BikeOf(rider).speed = speed;
        rider->StartRagdoll(kDt, 0.3f, false);
        RigidBody* spine = rider->GetRagdoll()->GetSpineBody();
        ASSERT_NE(spine, nullptr);
        // The slow throw is an impulse of 600 up and 1000 forward, so the speed depends on the
        // spine's mass. The fast rider expects zero because it has not moved since the last frame;
        // on a moving rider that motion would remain.
        const Vector3 expected = speed < 20.0f ? Vector3(0, 12, 20) * (50.0f / spine->GetMass()) : Vector3();
        const Vector3 v = spine->GetLinearVelocity();
        EXPECT_NEAR(v.x, expected.x, 1e-3f);
        EXPECT_NEAR(v.y, expected.y, 1e-3f);
        EXPECT_NEAR(v.z, expected.z, 1e-3f);
        BikerManager::Instance()->Clear();
    }
}

// Needs no fixture: AirResistance is a static function that takes the velocity, the factor and the
// frame time.
TEST(RiderCrash, TheAirSlowsAThrownBodyWithoutTurningItRound) {
    for (float fps : {30.0f, 50.0f, 60.0f}) {
        SCOPED_TRACE(fps);
        const float dt = 1.0f / fps;
        Vector3 v(40.0f, 0.0f, 0.0f);
        for (int frame = 0; frame < 3 * static_cast<int>(fps); ++frame) {
            const Vector3 next = v + Character::AirResistance(v, 0.005f, dt);
            // The drag may take away the whole speed in a frame but no more. The plain formula at
            // 40 m/s would give 0.005 x 1600 x 40 = 320, eight times the speed, and throw the body
            // backwards.
            ASSERT_GE(next.x, 0.0f);
            ASSERT_LE(next.x, v.x);
            v = next;
        }
        EXPECT_LT(v.x, 10.0f);
    }
    // At 50 frames a second and below 14 m/s, k |v|^2 v each frame.
    const Vector3 v(0.0f, -10.0f, 0.0f);
    // 0.005 x 100 x 10 = 5, upwards against the fall. The factor times the squared speed reaches 1
    // at about 14.1 m/s, where the drag would equal the speed itself.
    EXPECT_NEAR(Character::AirResistance(v, 0.005f, 0.02f).y, 0.005f * 100.0f * 10.0f, 1e-5f);
}

TEST_F(RiderCrashTest, TheAirActsOnTheSpineAfterItsDelayWhileTheBikeCrashes) {
    // Five frames of 0.02 s, so most of the half second simulated below lies after the delay.
    GameSettings::Instance()->ragdollAirResistanceDelay = 0.1f;
    struct Case {
        bool bikeCrashing;
        bool slowed;
    } cases[] = {{true, true}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bikeCrashing);
        Character* rider = Rider(0);
        // The state is set by hand and no crash message is sent, so the bike's crashState can be
        // chosen separately from the rider's.
        rider->state = CHAR_STATE_CRASHED;
        BikeOf(rider).speed = 30.0f;
        BikeOf(rider).crash.crashState = c.bikeCrashing ? kCrashed : kCrashRiding;
        rider->previousPosition = Vector3(0, 20, 0);
        rider->position = rider->previousPosition + Vector3(0.6f, 0, 0); // 30 m/s along x
        rider->StartRagdoll(kDt, 0.0f, false);
        Ragdoll* body = rider->GetRagdoll();
        // Adds up the momentum of the whole body. The joints pass speed from bone to bone, so the
        // spine's own velocity would not show what the air took away.
        auto momentumX = [&] {
            float sum = 0.0f;
            for (RigidBody* each : body->GetBodies())
                sum += each->GetLinearVelocity().x * each->GetMass();
            return sum;
        };
        const float before = momentumX();
        // 25 frames are 0.5 s. The physics moves the body first, then UpdateAnimation applies the
        // air to the result.
        for (int frame = 0; frame < 25; ++frame) {
            PhysicsEngine::Instance()->Update(kDt);
            rider->UpdateAnimation(kDt);
        }
        if (c.slowed)
            EXPECT_LT(momentumX(), 0.8f * before);
        else
            EXPECT_NEAR(momentumX(), before, 0.05f * before); // the bodies' own damping
        BikerManager::Instance()->Clear();
    }
}

TEST_F(RiderCrashTest, AfterTwoSecondsTheCrashedRiderRidesTheResetBike) {
    struct Case {
        bool human;
        bool projectilesCleared;
    } cases[] = {{true, true}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.human);
        Character* rider = Rider(0, c.human ? 1 : 0);
        Crash(rider);
        // Lowered so that the refill to 1.0 at the respawn can be seen.
        rider->stamina = 0.2f;
        ASSERT_TRUE(rider->GetRagdoll()->IsActive());
        // Forgets what the crash itself sent, so that the checks below see just the messages of
        // the respawn.
        broadcasts.heard.clear();
        BikeOf(rider).received.clear();
        auto frame = [&] {
            rider->Update(kDt);
            rider->UpdateStates(kDt);
        };
        for (int n = 0; n < 99; ++n) // 1.98 s
            frame();
        EXPECT_EQ(rider->GetState(), CHAR_STATE_CRASHED);
        EXPECT_FALSE(BikeOf(rider).Got("deactivate crashing bike"));
        // Two frames and not one: 100 steps of 0.02 s add up to the 2.0 s only within rounding,
        // while 101 are clearly past it.
        frame();
        frame();
        EXPECT_EQ(rider->GetState(), CHAR_STATE_RIDING);
        EXPECT_TRUE(rider->justRespawned);
        EXPECT_FLOAT_EQ(rider->GetStamina(), 1.0f);
        EXPECT_FALSE(rider->GetRagdoll()->IsActive());
        EXPECT_TRUE(BikeOf(rider).Got("deactivate crashing bike"));
        // Projectiles in the air are deleted for everyone by a broadcast, so it goes out when a
        // human respawns and not for a computer rider.
        bool cleared = false;
        for (const std::string& each : broadcasts.heard)
            cleared |= each == "delete all airborne projectiles";
        EXPECT_EQ(cleared, c.projectilesCleared);
        BikerManager::Instance()->Clear();
    }
}

TEST_F(RiderCrashTest, AFallenRiderRidesAgainAfterItsDelay) {
    Character* rider = Rider(0);
    // Builds the fall by hand: body out, delay chosen, state set. Stamina and knockedOff are given
    // the values a knocked-off rider would have, so that the respawn has something to undo.
    rider->StartRagdoll(kDt, 0.0f, false);
    rider->SetRespawnDelay();
    rider->SetState(CHAR_STATE_FALLEN);
    rider->stamina = 0.0f;
    rider->GetController()->knockedOff = true;
    const float delay = rider->respawnDelay;
    ASSERT_GT(delay, 0.0f);
    // Rounded down, then run one frame short and two more. A delay of 1.01 s gives 50: the loop
    // stops after 49 frames at 0.98 s, still fallen, and the two extra frames reach 1.02 s.
    const int frames = static_cast<int>(delay / kDt);
    for (int n = 0; n + 1 < frames; ++n)
        rider->UpdateStates(kDt);
    EXPECT_EQ(rider->GetState(), CHAR_STATE_FALLEN);
    EXPECT_FALSE(BikeOf(rider).Got("reset"));
    rider->UpdateStates(kDt);
    rider->UpdateStates(kDt);
    EXPECT_EQ(rider->GetState(), CHAR_STATE_RIDING);
    // A fall ends with a plain reset of the bike, where a crash ends with the crashing bike being
    // deactivated.
    EXPECT_TRUE(BikeOf(rider).Got("reset"));
    EXPECT_FLOAT_EQ(rider->GetStamina(), 1.0f);
    EXPECT_FALSE(rider->GetController()->knockedOff);
    EXPECT_FALSE(rider->GetRagdoll()->IsActive());
    EXPECT_TRUE(rider->justRespawned);
}

TEST_F(RiderCrashTest, GoingInactiveTakesTheBodyOutAndTellsTheController) {
    Character* rider = Rider(0);
    Crash(rider);
    ASSERT_TRUE(rider->GetRagdoll()->IsActive());
    // This is only a request; the change happens in UpdateActiveState, so both calls are needed.
    rider->RequestInactive(true);
    rider->UpdateActiveState();
    EXPECT_TRUE(rider->IsInactive());
    EXPECT_FALSE(rider->GetRagdoll()->IsActive());
    EXPECT_EQ(static_cast<Idle*>(rider->GetController())->respawns, 1);
    // The request still stands but the rider is already inactive, so the controller must not be
    // told again.
    rider->UpdateActiveState(); // nothing more
    EXPECT_EQ(static_cast<Idle*>(rider->GetController())->respawns, 1);
    rider->RequestInactive(false);
    rider->UpdateActiveState();
    EXPECT_FALSE(rider->IsInactive());
}

TEST_F(RiderCrashTest, ARagdollStillOutWhileRidingIsTakenOut) {
    Character* rider = Rider(0);
    // Puts the body out while the state stays riding, which the normal course of a crash does not
    // produce. UpdateAnimation has to repair it and write a log line.
    rider->GetRagdoll()->Activate(kDt, Vector3(0, 5, 0), Vector3(0, 5, 0), 0.0f);
    rider->UpdateAnimation(kDt);
    EXPECT_FALSE(rider->GetRagdoll()->IsActive());
    EXPECT_NE(testsupport::ReadLog().find("Ragdoll was still active, must not happen!"), std::string::npos);
}

TEST_F(RiderCrashTest, AGrenadeBlowsRidersOffWithinTheirRadiusAndShakesThemBeyond) {
    // fallen, wobbles and staminaLost are the expected results; underJack and affectsHealth set
    // the scene. A distance equal to the radius counts as outside, as the rows at 20 m and 40 m
    // show.
    struct Case {
        bool human;
        float distance;
        bool underJack, affectsHealth;
        bool fallen, wobbles, staminaLost;
        float stamina = 1.0f; // before the blast
        bool woosy = false;
    } cases[] = {
        {true, 10.0f, false, false, true, false, false},               // inside the player's 20 m
        {true, 20.0f, false, false, false, true, false},               // at it: a wobble
        {true, 30.0f, false, false, false, true, false},               //
        {true, 30.0f, false, true, false, true, true},                 // "grenadeAffectsHealth"
        {true, 30.0f, false, true, false, true, true, 1e-4f, true},    // the last stamina: woosy
        {true, 30.0f, false, false, false, true, false, 1e-4f, false}, // the setting off: riding on
        {false, 30.0f, false, false, true, false, false},              // inside a computer rider's 40 m
        {false, 40.0f, false, true, false, true, true},                // at it
        {false, 10.0f, true, false, false, false, false},              // under a jack: nothing
    };
    WeaponSettings::Instance()->character.stamina = 1.0f;
    // The derived values must be worked out again after the stamina setting is changed.
    WeaponSettings::Instance()->UpdateDerivedValues();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "human " << c.human << " d " << c.distance << " jack "
                                        << c.underJack << " health " << c.affectsHealth);
        // A static switch that SetUp does not restore, so it is set for each row and turned off
        // again after the loop.
        Character::grenadeAffectsHealth = c.affectsHealth;
        Character* rider = Rider(0, c.human ? 1 : 0);
        BikeOf(rider).speed = 30.0f; // no slow rider's throw
        BikeOf(rider).trackPlace.lapFraction = 0.25f;
        rider->stamina = c.stamina;
        // The test makes the chassis itself, so that the push on the bike can be measured on a
        // real body. It stays owned by this unique_ptr; the bike just borrows the pointer.
        std::unique_ptr<RigidBody> chassis(
            PhysicsUtil::CreateBoxBody(rider->position, Vector3(1.0f, 1.0f, 1.0f), 100.0f));
        PhysicsEngine::Instance()->AddRigidBody(chassis.get());
        BikeOf(rider).chassis = chassis.get();
        if (c.underJack) {
            // A rider counts as under a jack when another one in the jacking state has its bike as
            // the target.
            Character* jacker = Rider(1);
            jacker->state = CHAR_STATE_JACKING;
            jacker->jackTargetBike = rider->GetBike();
        }
        // With id 2 of 3 humans the thrower counts as a player, so a fall it causes is added to
        // enemiesKilled.
        Character* thrower = Rider(2, 3); // a player
        rider->weapon.SetKind(WEAPON_CROWBAR);
        // The count is not reset between rows, so the check compares with the value before this
        // blast.
        const int knockOffs = GameParameters::Instance()->enemiesKilled;
        const Vector3 blast = rider->position + Vector3(c.distance, 0.0f, 0.0f);
        rider->ApplyGrenadeBlast(blast, 10.0f, thrower);
        EXPECT_EQ(rider->GetState(),
                  c.fallen ? CHAR_STATE_FALLEN : (c.woosy ? CHAR_STATE_WOOSY : CHAR_STATE_RIDING));
        EXPECT_EQ(rider->GetRagdoll()->IsActive(), c.fallen);
        EXPECT_EQ(GameParameters::Instance()->enemiesKilled, knockOffs + (c.fallen ? 1 : 0));
        // The jacked rider is neither thrown nor shaken, but its count of woosy hits is set one
        // short of the number that makes it fall off.
        EXPECT_EQ(rider->woosyHitCount,
                  c.underJack ? GameSettings::Instance()->numWoozyHitsToFallOff - 1 : 0);
        EXPECT_EQ(rider->GetStamina() < c.stamina, c.staminaLost);
        EXPECT_EQ(rider->GetController()->wobble.velocity != 0.0f, c.wobbles);
        if (c.fallen) {
            // Away from a point 15 m below the blast: up and back.
            const Vector3 away =
                Vector3(-c.distance, 15.0f, 0.0f) * (1.0f / std::sqrt(c.distance * c.distance + 225.0f));
            // The force falls with the square of the distance: at 10 m it is 10 x 0.25 x 0.25 =
            // 0.625, at 30 m about 0.069. The direction at 10 m is (-10, 15) over 18.03, so the
            // push is more up than back.
            const float f = 10.0f * (2.5f / c.distance) * (2.5f / c.distance);
            const Vector3 bike = chassis->GetLinearVelocity();
            // Bike and body get the same blast with separate scales, each divided by its own mass.
            EXPECT_NEAR(bike.x, away.x * f * Character::bikeImpulseScale / chassis->GetMass(), 1e-3f);
            EXPECT_NEAR(bike.y, away.y * f * Character::bikeImpulseScale / chassis->GetMass(), 1e-3f);
            RigidBody* spine = rider->GetRagdoll()->GetSpineBody();
            const Vector3 v = spine->GetLinearVelocity();
            EXPECT_NEAR(v.x, away.x * f * Character::ragdollImpulseScale / spine->GetMass(), 1e-3f);
            EXPECT_NEAR(v.y, away.y * f * Character::ragdollImpulseScale / spine->GetMass(), 1e-3f);
            EXPECT_EQ(rider->GetWeaponKind(), WEAPON_NONE);
            EXPECT_TRUE(rider->GetController()->knockedOff);
            // The place on the lap is kept at the moment of the fall, here the 0.25 set above.
            EXPECT_FLOAT_EQ(rider->GetController()->storedLapFraction, 0.25f);
        }
        // The chassis belongs to the test, so the bike lets go of it and the physics engine drops
        // it before the riders are cleared and the pointer frees it.
        BikeOf(rider).chassis = nullptr;
        PhysicsEngine::Instance()->RemoveRigidBody(chassis.get());
        BikerManager::Instance()->Clear();
    }
    Character::grenadeAffectsHealth = false;
}

TEST_F(RiderCrashTest, ABlastAtTheGrenadeWithoutAForceRadiusStaysANumber) {
    // With a radius of zero the usual ratio of radius to distance would be 0 / 0 right at the
    // grenade, which is not a number and would spread through the whole ragdoll.
    Character::grenadeMaxForceRadius = 0.0f;
    // The arguments are force, distance and radius. At the centre the full force comes back, and
    // outside a zero radius nothing does. With radius 2, a distance of 4 gives 8 x (2 / 4)^2 = 2,
    // and a distance of 2 gives the full 8.
    EXPECT_EQ(Character::BlastForce(7.0f, 0.0f, 0.0f), 7.0f);
    EXPECT_EQ(Character::BlastForce(7.0f, 2.0f, 0.0f), 0.0f);
    EXPECT_EQ(Character::BlastForce(8.0f, 4.0f, 2.0f), 2.0f);
    EXPECT_EQ(Character::BlastForce(8.0f, 2.0f, 2.0f), 8.0f);
    Character* rider = Rider(1, 0);
    // The blast is at the rider's own place, so the distance is zero; the null thrower stands for
    // a blast that nobody is credited with.
    rider->ApplyGrenadeBlast(rider->position, 10.0f, nullptr);
    ASSERT_EQ(rider->GetState(), CHAR_STATE_FALLEN);
    // The push is measured from a point 15 m below the blast, so it still has a direction when the
    // distance is zero.
    const Vector3 v = rider->GetRagdoll()->GetSpineBody()->GetLinearVelocity();
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    EXPECT_GT(v.y, 0.0f); // straight up
    // The radius is static and SetUp does not restore it, so it is put back for the tests that
    // follow.
    Character::grenadeMaxForceRadius = 2.5f;
}

TEST_F(RiderCrashTest, TheOtherHumanLeaderHearsThatTheBandanasLeaderIsDown) {
    GameParameters::Instance()->raceType = kRaceTypeGangWar;
    // Each event has two texts in the table, told apart by a trailing 2. The checks below expect
    // the first form for both events.
    TextManager::Instance()->LoadBytes("3227;Their leader crashed\n3228;Their leader was blown off\n"
                                       "3250;Their leader crashed 2\n3251;Their leader was blown off 2\n");
    Rider(0, 1); // the human leader, 10 m away
    Character* holder = Rider(1, 1);
    // The message depends on the rider's team being the one that holds the bandana, so both are
    // set to 1.
    holder->team = 1;
    BikerManager::Instance()->bandanaTeam = 1;
    holder->ApplyGrenadeBlast(holder->position, 10.0f, nullptr);
    EXPECT_EQ(Hud::Instance()->players[0].popupText, "Their leader was blown off");
    EXPECT_EQ(Hud::Instance()->players[0].popupPriority, Character::kLeaderPopupPriority);
    // Back to riding first, since a fallen rider ignores a crash. The HUD is reset so that the
    // blast's popup is gone before the crash's text is checked.
    holder->Respawn();
    Hud::Instance()->Reset();
    Crash(holder);
    EXPECT_EQ(Hud::Instance()->players[0].popupText, "Their leader crashed");
    GameParameters::Instance()->raceType = kRaceTypeRace;
}
