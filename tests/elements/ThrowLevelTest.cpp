// Grenades, petrol bombs, their bursts and fires on the flat test level: where a throw
// lands, who it knocks off or sets alight, how long things live, the fire limit with the
// planner's hazard boxes, and what a restart or a missing projectile table leaves.
#include "ThrowLevel.h"

#include "elements/Explosion.h"
#include "elements/ThrownWeaponLauncher.h"
#include "game/PlayerInfo.h"
#include "physics/Track.h"
#include "physics/TrackPath.h"
#include "riders/ProjectileLauncher.h"

#include <cmath>

namespace {

using throwtest::kDt;
using throwtest::kStraightX;

class ThrowLevelTest : public throwtest::ThrowLevel {
protected:
    // The live explosion in the world (null when none).
    Explosion* FindExplosion() const {
        // Bursts are looked for in the opaque list, and the first one found is returned. The
        // pointer holds only while the burst lives, so tests fetch it again after running frames.
        for (RenderObject* object : world.GetOpaqueObjects())
            if (auto* explosion = dynamic_cast<Explosion*>(object))
                return explosion;
        return nullptr;
    }
};

TEST_F(ThrowLevelTest, AGrenadeThrownAtRestLandsAheadAndKnocksOffTheComputerRidersNearIt) {
    Character* thrower = StandingRider(0, true, 0.0f);
    Character* near = StandingRider(1, false, 55.0f, 3.0f); // about 25 m beyond the burst
    Character* far = StandingRider(2, false, 80.0f, 3.0f);  // about 50 m beyond it
    ThrowFrom(thrower, WEAPON_GRENADE);
    // No frame has run since the throw, so the bike hasn't moved and this is the very point the
    // grenade left from.
    const Vector3 release = throwtest::ThrowPoint(*thrower->GetBike());
    ASSERT_EQ(ProjectileElement::GetLiveCount(), 1);
    // The burst count isn't reset by the fixture, so only its growth is checked.
    const int burstsBefore = throw_effects::GetBurstCount();
    RunUntil([&] { return FindExplosion() != nullptr; }, 3.0f);
    Explosion* explosion = FindExplosion();
    ASSERT_NE(explosion, nullptr) << "no burst";
    EXPECT_EQ(ProjectileElement::GetLiveCount(), 0);
    EXPECT_EQ(throw_effects::GetBurstCount(), burstsBefore + 1);
    // The throw's 20 m/s ahead and 7 m/s up from the hand, 1.8 m above the road: 28.6 m
    // from height to height and some 4 m more down to the road.
    const Vector3 burst = *explosion->GetPosition();
    // The body's centre stops one radius above the road, so it falls that much less than the
    // release height.
    const float drop = release.y - ProjectileElement::kBodyRadius;
    // The later root of 7t - 4.9t² = -drop. A drop of 1.6 m, for example, gives (7 + 8.96) / 9.8 =
    // 1.63 s, which at 20 m/s is 32.6 m.
    const float flight = (7.0f + std::sqrt(49.0f + 2.0f * 9.8f * drop)) / 9.8f;
    EXPECT_NEAR(burst.x - release.x, 20.0f * flight, 1.0f);
    // A second bound that doesn't use the formula above, so a mistake shared by the formula and
    // the physics constants would still show.
    EXPECT_NEAR(burst.x - release.x, 29.0f, 4.0f);
    EXPECT_LT(burst.y, 0.5f) << "burst in the air";
    // The throw point lies 0.6 m to the side of the bike, and the grenade flies straight ahead
    // from there.
    EXPECT_NEAR(burst.z, throwtest::kStraightZ - 0.6f, 0.5f);
    // Within the computer riders' 40 m the rider is blown off; beyond, it wobbles on.
    EXPECT_EQ(near->GetState(), CHAR_STATE_FALLEN);
    EXPECT_TRUE(near->GetController()->knockedOff);
    EXPECT_TRUE(far->IsRiding());
    // A wobble speed other than zero shows that the blast did reach the far rider, though it left
    // him on the bike.
    EXPECT_NE(far->GetController()->wobble.velocity, 0.0f);
    EXPECT_TRUE(thrower->IsRiding());
    // The thrower's screen flashes white.
    EXPECT_GT(ScreenFlash::Instance()->GetSlot(0).startAlpha, 0.0f);
}

// Released at 30 m, it should burst once it is below 20 m. Rising at 7 m/s first, it takes about
// 2.3 s to get there, well inside its five seconds of flight. It then falls about 0.3 m a frame,
// so the 18 m bound leaves room for several frames of delay.
TEST_F(ThrowLevelTest, AGrenadeFallingTenMetresBelowItsReleaseBurstsInTheAir) {
    Character* thrower = StandingRider(0, true, 0.0f);
    const Vector3 high(kStraightX, 30.0f, throwtest::kStraightZ);
    world.AddRenderObject(new Grenade(thrower, high, Quaternion(), Vector3()), false);
    RunUntil([&] { return FindExplosion() != nullptr; }, 5.0f);
    Explosion* explosion = FindExplosion();
    ASSERT_NE(explosion, nullptr);
    EXPECT_LT(explosion->GetPosition()->y, 20.0f);
    EXPECT_GT(explosion->GetPosition()->y, 18.0f);
}

TEST_F(ThrowLevelTest, AGrenadeFliesAtMostFiveSecondsAndItsBurstLastsFive) {
    Character* thrower = StandingRider(0, true, 0.0f);
    ProjectileElement* grenade = ThrowFrom(thrower, WEAPON_GRENADE);
    // Held in the air: it neither touches anything nor falls.
    grenade->GetBody()->SetKeyframed(true);
    // The launch velocity is cleared so that neither the road nor the ten-metre fall can end the
    // flight before its time runs out.
    grenade->GetBody()->SetLinearVelocity(Vector3());
    // The limit of 6 s is longer than the life time, so a grenade that never expires shows up as a
    // wrong time instead of hanging the test.
    const float flown = RunUntil([] { return ProjectileElement::GetLiveCount() == 0; }, 6.0f);
    // RunUntil counts whole frames of 0.02 s, hence the tolerance of two frames.
    EXPECT_NEAR(flown, ProjectileElement::kLifeTime, 2.0f * kDt);
    EXPECT_EQ(FindExplosion(), nullptr) << "it burst";
    EXPECT_EQ(ObjectsInWorld(world), 0);

    world.AddRenderObject(new Explosion(Vector3(0, 1, 0), Quaternion()), false);
    const float burning = RunUntil([] { return Explosion::GetLiveCount() == 0; }, 6.0f);
    EXPECT_NEAR(burning, Explosion::kLifeTime, 2.0f * kDt);
    EXPECT_EQ(ObjectsInWorld(world), 0);
}

TEST_F(ThrowLevelTest, APetrolBombLeavesAFireOnTheRoadThatSetsRidersAlightItsThrowerOnlyAfterASecond) {
    Character* thrower = StandingRider(0, true, 0.0f);
    // Placed close to where the bomb comes down, about 29 m ahead and 0.6 m to the side, so that
    // the fire reaches him.
    Character* victim = StandingRider(1, false, 31.0f, -2.5f);
    ThrowFrom(thrower, WEAPON_MOLOTOV);
    RunUntil([] { return !RoadFireExplosion::GetFires().empty(); }, 3.0f);
    ASSERT_EQ(RoadFireExplosion::GetFires().size(), 1u);
    const RoadFireExplosion* fire = RoadFireExplosion::GetFires().front();
    EXPECT_EQ(fire->GetOwner(), 0);
    EXPECT_NEAR(fire->position.y, PetrolBomb::kFireHeight, 0.1f) << "not on the road";
    EXPECT_NEAR(fire->position.x - kStraightX, 29.0f, 4.0f);
    // The fire takes riders while frames run, so one frame has to pass before the victim is
    // checked.
    Frame();
    EXPECT_TRUE(victim->IsOnFire());

    // A fire on the thrower itself: protected for "molotovImmunityTime".
    auto* own = new RoadFireExplosion(thrower->GetPosition(), Quaternion(), thrower->GetId());
    world.AddRenderObject(own, false);
    // The time counts from the making of this fire. The bomb's own fire burns some 29 m ahead, out
    // of the thrower's reach.
    const float spared = RunUntil([&] { return thrower->IsOnFire(); }, 3.0f);
    EXPECT_GE(spared, GameSettings::Instance()->molotovImmunityTime);
    EXPECT_LE(spared, GameSettings::Instance()->molotovImmunityTime + 3.0f * kDt);
    // RunUntil also returns when its 3 s are over, so this tells a late fire from one that never
    // took the rider.
    EXPECT_TRUE(thrower->IsOnFire());
}

// The fires burning after `made` fires with "maxMolotovRoadFires" at `limit`: the
// newest first, each with its hazard box; the ones put out leave no box behind.
struct FireLimitCase {
    float limit;
    int made;
    int burning;
};

TEST_F(ThrowLevelTest, ANewFireBeyondTheLimitPutsOutTheOldestWithItsHazardBox) {
    // With a limit of 2, the third fire puts out the first and two are left. A limit of 0 still
    // leaves one, as the newest fire always burns.
    const FireLimitCase cases[] = {{2.0f, 3, 2}, {3.0f, 3, 3}, {0.0f, 3, 1}, {2.0f, 1, 1}};
    TrackPath* path = Track::Instance()->GetTrackPath();
    ASSERT_NE(path, nullptr);
    for (const FireLimitCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "limit " << c.limit << ", fires " << c.made);
        GameSettings::Instance()->maxMolotovRoadFires = c.limit;
        // Ids are kept, not box pointers, because an id can still be looked up after its box is
        // gone.
        std::vector<int> boxes;
        // Fires beyond the limit are destroyed while this list fills, so its older pointers may be
        // dead. Only the newest is used, and only compared.
        std::vector<RoadFireExplosion*> made;
        for (int n = 0; n < c.made; ++n) {
            // The fires lie in the middle of the road at 0.1, 0.15 and 0.2 of the lap, so each box
            // can be told by its distance.
            auto* fire = new RoadFireExplosion(level.At(0.1f + 0.05f * float(n), 0.5f), Quaternion(), 1);
            world.AddRenderObject(fire, false);
            boxes.push_back(fire->GetObstacleId());
            made.push_back(fire);
        }
        const auto& fires = RoadFireExplosion::GetFires();
        ASSERT_EQ(static_cast<int>(fires.size()), c.burning);
        EXPECT_EQ(fires.front(), made.back());
        EXPECT_EQ(AiObstacleManager::Instance()->GetCount(), c.burning);
        EXPECT_EQ(ObjectsInWorld(world), c.burning);
        for (int n = 0; n < c.made; ++n) {
            // The survivors are the last ones made: with 3 made and 2 burning, n >= 1 picks fires
            // 1 and 2.
            const bool burns = n >= c.made - c.burning;
            const ASObstacle* box = AiObstacleManager::Instance()->FindObstacle(boxes[size_t(n)]);
            ASSERT_EQ(box != nullptr, burns) << "fire " << n;
            if (!box)
                continue;
            // Boxes are measured in track space, where the road's width counts as 1, so the fire's
            // side in metres is divided by the width at its own place.
            const float across = (GameSettings::Instance()->humanFireExplosionRadius +
                                  GameSettings::Instance()->aiFireExplosionRadius) /
                                 path->GetWidth(0.1f + 0.05f * float(n));
            EXPECT_EQ(box->kind, OBSTACLE_HAZARD);
            EXPECT_NEAR(box->lateralMax - box->lateralMin, across, 1e-4f);
            EXPECT_NEAR(0.5f * (box->lateralMin + box->lateralMax), 0.5f, 0.01f);
            EXPECT_NEAR(0.5f * (box->distanceMin + box->distanceMax), 0.1f + 0.05f * float(n), 1e-3f);
        }
        // Clears the fires before the next case, which counts from zero, and checks that boxes and
        // world entries go with them.
        RoadFireExplosion::DestroyAll();
        EXPECT_EQ(AiObstacleManager::Instance()->GetCount(), 0);
        EXPECT_EQ(ObjectsInWorld(world), 0);
    }
}

TEST_F(ThrowLevelTest, AFireBurnsOutWithItsHazardBoxAfterItsLifeSpan) {
    auto* fire = new RoadFireExplosion(level.At(0.2f, 0.5f), Quaternion(), 1);
    world.AddRenderObject(fire, false);
    // The id is read while the fire lives; once it has burnt out there is no fire left to ask.
    const int box = fire->GetObstacleId();
    ASSERT_NE(AiObstacleManager::Instance()->FindObstacle(box), nullptr);
    const float burnt = RunUntil([] { return RoadFireExplosion::GetFires().empty(); }, 10.0f);
    EXPECT_NEAR(burnt, GameSettings::Instance()->molotovRoadFireLifeSpan, 2.0f * kDt);
    EXPECT_EQ(AiObstacleManager::Instance()->FindObstacle(box), nullptr);
    EXPECT_EQ(ObjectsInWorld(world), 0);
}

TEST_F(ThrowLevelTest, DeletingAirborneProjectilesAndARestartLeaveNoProjectileBurstOrFire) {
    Character* thrower = StandingRider(0, true, 0.0f);
    ThrowFrom(thrower, WEAPON_GRENADE);
    // The second thrower stands 6 m to the side, so the two projectiles start well apart.
    ThrowFrom(StandingRider(1, false, 0.0f, 6.0f), WEAPON_MOLOTOV);
    world.AddRenderObject(new Explosion(Vector3(0, 1, 0), Quaternion()), false);
    world.AddRenderObject(new RoadFireExplosion(level.At(0.3f, 0.5f), Quaternion(), 0), false);
    Frame();
    ASSERT_EQ(ProjectileElement::GetLiveCount(), 2);
    ASSERT_EQ(Explosion::GetLiveCount(), 1);
    // Two projectiles, one burst and one fire.
    ASSERT_EQ(ObjectsInWorld(world), 4);

    // The message is handled within the call: the counts below are already down with no frame in
    // between.
    MessageServer::Instance()->SendMessage(0, messages::kDeleteAllAirborneProjectiles.Id(), nullptr);
    EXPECT_EQ(ProjectileElement::GetLiveCount(), 0);
    EXPECT_EQ(Explosion::GetLiveCount(), 0);
    EXPECT_EQ(ObjectsInWorld(world), 1) << "the fire burns on until the restart";
    // The restart's fire clearing.
    RoadFireExplosion::DestroyAll();
    EXPECT_TRUE(RoadFireExplosion::GetFires().empty());
    EXPECT_EQ(AiObstacleManager::Instance()->GetCount(), 0);
    EXPECT_EQ(ObjectsInWorld(world), 0);
    // A few more frames show that nothing still refers to the removed objects and that no late
    // burst or fire turns up.
    for (int n = 0; n < 10; ++n)
        Frame();
    EXPECT_EQ(thrower->GetState(), CHAR_STATE_RIDING);
    EXPECT_EQ(ObjectsInWorld(world), 0);
}

TEST_F(ThrowLevelTest, WithoutTheProjectileTableALevelLogsItAndNothingIsThrown) {
    // SetUp has already loaded the table, so it must be dropped before Init can be seen to fail.
    ProjectileElement::Shutdown();
    FileSystem::Instance()->RemoveDataFile("data\\items.dat");
    // Empties the recent lines so that the text found below can only come from the Init that
    // follows.
    Debug::Instance()->ClearRecentLines();
    ProjectileElement::Init();
    EXPECT_TRUE(throwtest::Logged("ProjectileElement::Init File <CP>\\Items\\projectiles.txt not found"));
    EXPECT_TRUE(ProjectileElement::GetTypes().empty());
    Character* thrower = StandingRider(0, true, 0.0f);
    // A projectile can still be built without the table, but it has no type, body or model.
    ProjectileElement* grenade = ThrowFrom(thrower, WEAPON_GRENADE);
    EXPECT_EQ(grenade->GetBody(), nullptr);
    EXPECT_EQ(grenade->GetModel(), nullptr);
    EXPECT_EQ(grenade->GetTypeIndex(), ProjectileElement::kNoType);
    // With no body it can't land, so only its age removes it, and it does so without a burst.
    const float gone = RunUntil([] { return ProjectileElement::GetLiveCount() == 0; }, 6.0f);
    EXPECT_NEAR(gone, ProjectileElement::kLifeTime, 2.0f * kDt);
    EXPECT_EQ(Explosion::GetLiveCount(), 0);
}

// The game's launcher, counting the markers it is asked to draw.
class MarkerCounter : public ThrownWeaponLauncher {
public:
    // Stands in for the drawing and keeps the arguments of the last call, so the test can check
    // what would have been drawn.
    bool RenderTargetMarker(const Vector3& point, bool flying, bool humanColours,
                            bool rotateChannels) override {
        ++markers;
        lastPoint = point;
        lastFlying = flying;
        // The two colour flags are folded into one, so a single false shows that neither was set.
        lastHumanColours = humanColours || rotateChannels;
        return true;
    }
    int markers = 0;
    Vector3 lastPoint;
    bool lastFlying = false;
    // Starts at true, the opposite of what the test expects, so that a call that never came can't
    // pass for a right one.
    bool lastHumanColours = true;
};

TEST_F(ThrowLevelTest, TheInstalledLauncherThrowsGrenadesAndPetrolBombsOnly) {
    ThrownWeaponLauncher::Install();
    ProjectileLauncher* launcher = ProjectileLauncher::Get();
    Character* thrower = StandingRider(0, true, 0.0f);
    const Vector3 spin(0, 0, 7);
    struct Case {
        int kind;
        const char* made; // class name, null: nothing thrown
    };
    const Case cases[] = {{WEAPON_GRENADE, "Grenade"},
                          {WEAPON_MOLOTOV, "PetrolBomb"},
                          {WEAPON_SAWED_OFF_SHOTGUN, nullptr},
                          {kWeaponNone, nullptr}};
    float height = 2.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        const size_t before = world.GetOpaqueObjects().size();
        height += 3.0f; // apart, so the throws never meet
        const bool thrown =
            launcher->Throw(c.kind, thrower, Vector3(kStraightX, height, 61.3f), Quaternion(), spin);
        EXPECT_EQ(thrown, c.made != nullptr);
        // Asserted before back() is read below, so the name checked there belongs to the
        // projectile just thrown.
        ASSERT_EQ(world.GetOpaqueObjects().size(), before + (c.made ? 1 : 0));
        if (c.made) {
            EXPECT_STREQ(world.GetOpaqueObjects().back()->GetClassName(), c.made);
        }
    }
    // Without the level's table nothing is thrown.
    MessageServer::Instance()->SendMessage(0, messages::kDeleteAllAirborneProjectiles.Id(), nullptr);
    // The live projectiles were removed just above, before the table goes.
    ProjectileElement::Shutdown();
    // The launcher refuses outright here, unlike a grenade built directly, which would live on
    // without a body.
    EXPECT_FALSE(launcher->Throw(WEAPON_GRENADE, thrower, Vector3(kStraightX, 2, 61.3f), Quaternion(), spin));
    EXPECT_EQ(ProjectileElement::GetLiveCount(), 0);
    EXPECT_EQ(ObjectsInWorld(world), 0);
}

TEST_F(ThrowLevelTest, AComputerRidersGrenadeFallsOnItsLandingPointAndWarnsThePlayersNearIt) {
    MarkerCounter counter;
    ProjectileLauncher::Install(&counter);
    Character* thrower = StandingRider(1, false, 0.0f);
    // The player and the other computer rider stand at the same distance on either side of the
    // line of flight, so only being human can explain why one is warned and the other isn't.
    Character* player = StandingRider(0, true, 28.0f, 8.0f);
    Character* other = StandingRider(2, false, 28.0f, -8.0f);
    ThrowFrom(thrower, WEAPON_GRENADE);
    // Worked out before any frame runs, from the same rider position as the throw.
    const Vector3 target = thrower->GetThrowLandingPoint(GameSettings::Instance()->grenadeVelocity, 0.0f);
    Frame();
    EXPECT_TRUE(player->incomingProjectile);
    EXPECT_TRUE(player->incomingLaunched);
    EXPECT_EQ(player->incomingKind, WEAPON_GRENADE);
    EXPECT_FALSE(player->incomingFromHuman);
    EXPECT_FALSE(other->incomingProjectile) << "a computer rider is never warned";
    EXPECT_FALSE(thrower->incomingProjectile);
    // The marker is drawn in the warned player's view only, once per warning.
    ProjectileElement* grenade = nullptr;
    for (RenderObject* object : world.GetOpaqueObjects())
        if (auto* flying = dynamic_cast<ProjectileElement*>(object))
            grenade = flying;
    ASSERT_NE(grenade, nullptr);
    // The warned player is rider 0, so a render for player 1 must draw no marker.
    PlayerInfo::Instance()->currentPlayer = 1;
    grenade->Render();
    EXPECT_EQ(counter.markers, 0);
    PlayerInfo::Instance()->currentPlayer = 0;
    grenade->Render();
    // A second render in the same view adds no marker, so the count below stays at 1.
    grenade->Render();
    EXPECT_EQ(counter.markers, 1);
    EXPECT_TRUE(counter.lastFlying);
    EXPECT_FALSE(counter.lastHumanColours);

    RunUntil([&] { return FindExplosion() != nullptr; }, 3.0f);
    ASSERT_NE(FindExplosion(), nullptr);
    const Vector3 burst = *FindExplosion()->GetPosition();
    // Aimed from the rider's place at the road, it leaves the hand higher up and lands a
    // little beyond.
    EXPECT_LT(std::hypot(burst.x - target.x, burst.z - target.z), 5.0f);
    // The counter is a local, so the launcher pointer is cleared before it goes out of scope.
    ProjectileLauncher::Install(nullptr);
}

} // namespace
