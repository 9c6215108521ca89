// The missions: who rides in each game mode, the creation and removal of the riders
// and bikes through a recording factory, and the HUD figures through a fake race view.
#include "game/GameMissions.h"
#include "core/CastManager.h"
#include "core/FileSystem.h"
#include "core/StringUtil.h"
#include "game/GameParameters.h"
#include "game/LevelSettings.h"
#include "game/MissionRacers.h"
#include "game/SaveData.h"
#include "render/Hud.h"
#include "tests/game/GameTestUtil.h"
#include "tests/support/TestSupport.h"
#include "tools/packer/packer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Bikes and riders are plain objects; every step is written down with the archives
// that are open at that moment.
class RecordingFactory : public RacerFactory {
public:
    // One text per step in the order the steps came, each ending in the state of the archives.
    std::vector<std::string> calls;
    // The values of the latest AssignAbilities call, which its text in the log leaves out.
    std::vector<int> ranks;
    // The factory owns the objects. Their places in these lists are the numbers that appear in the
    // log.
    std::vector<std::unique_ptr<Object>> bikes, riders;
    bool clearRacersCalled = false;

    // Tells by a marker entry in each archive which of the two is open: "B-" is bikes alone, "-C"
    // characters alone, "--" neither. The markers exist only in the test that packs them, so other
    // tests compare just the beginning of a call.
    static std::string Archives() {
        FileSystem* files = FileSystem::Instance();
        std::string open;
        open += files->FindEntry("data\\pc\\bikes\\marker.txt") ? "B" : "-";
        open += files->FindEntry("data\\pc\\characters\\marker.txt") ? "C" : "-";
        return open;
    }
    // Searches the riders and then the bikes, and gives the place within the list of the match.
    // Bike 0 and rider 0 are therefore both 0, and the words of the log must tell them apart. An
    // object in neither list gives -1.
    int IndexOf(Object* object) const {
        for (size_t i = 0; i < riders.size(); ++i) {
            if (riders[i].get() == object) {
                return static_cast<int>(i);
            }
        }
        for (size_t i = 0; i < bikes.size(); ++i) {
            if (bikes[i].get() == object) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    // Reads the archive state at the moment of the call, so a step moved to another time changes
    // its text.
    void Record(const std::string& call) { calls.push_back(call + " " + Archives()); }

    void ResetRaceCounters() override { Record("reset"); }
    void AssignAbilities(int players, bool gang, const std::vector<int>& values) override {
        ranks = values;
        Record(StringUtil::Format("abilities %d %d", players, gang ? 1 : 0));
    }
    // Keeps the order and any repeats of the list it gets: variants 15 and 2 become "shapes 15 2".
    void LoadCollisionShapes(const std::vector<int>& variants) override {
        std::string text = "shapes";
        for (int v : variants) {
            text += " " + std::to_string(v);
        }
        Record(text);
    }
    // The returned pointer stays good while the list grows, because the list moves its unique_ptrs
    // and not the bikes. It dies in ClearRacers.
    Object* CreateBike(int id, int variant, int participant) override {
        Record(StringUtil::Format("bike id %d variant %d of %d", id, variant, participant));
        bikes.push_back(std::make_unique<Object>());
        return bikes.back().get();
    }
    void AddBike(Object* bike) override { Record(StringUtil::Format("add bike %d", IndexOf(bike))); }
    // The bike is logged by its place in the list, which shows whether a rider was put on the bike
    // made for the same participant.
    Object* CreateRider(int id, int model, Object* bike) override {
        Record(StringUtil::Format("rider id %d model %d on bike %d", id, model, IndexOf(bike)));
        riders.push_back(std::make_unique<Object>());
        return riders.back().get();
    }
    // The rider comes first in the text and the size second: "pool 0 of 2" is a pool of two made
    // through rider 0.
    void CreateRagdollPool(Object* rider, int count) override {
        Record(StringUtil::Format("pool %d of %d", IndexOf(rider), count));
    }
    // Here the ragdoll comes first: "ragdoll 1 to 0" would give ragdoll 1 to rider 0.
    void AssignRagdoll(Object* rider, int index) override {
        Record(StringUtil::Format("ragdoll %d to %d", index, IndexOf(rider)));
    }
    void CreateController(Object* rider, bool human, int slot) override {
        Record(StringUtil::Format("%s controller %d slot %d", human ? "human" : "computer", IndexOf(rider),
                                  slot));
    }
    void SetTeam(Object* rider, int team, bool member) override {
        Record(StringUtil::Format("team %d of %d member %d", team, IndexOf(rider), member ? 1 : 0));
    }
    // A rider without a leader is logged with -1, as in "leader -1 of 0".
    void SetLeader(Object* rider, Object* leader) override {
        Record(StringUtil::Format("leader %d of %d", leader ? IndexOf(leader) : -1, IndexOf(rider)));
    }
    void SetFormation(Object* rider, int formation) override {
        Record(StringUtil::Format("formation %d of %d", formation, IndexOf(rider)));
    }
    void AddRider(Object* rider) override { Record(StringUtil::Format("add rider %d", IndexOf(rider))); }
    void SetBandanaTeam(int team) override { Record(StringUtil::Format("bandana %d", team)); }
    void UpdateCheckpointTimer(Object* rider, int seconds) override {
        Record(StringUtil::Format("checkpoint timer %d of %d", seconds, IndexOf(rider)));
    }
    std::vector<Object*> GetBikes() override { return Raw(bikes); }
    std::vector<Object*> GetRiders() override { return Raw(riders); }
    // Destroys the objects, so pointers handed out before are dead afterwards. The log and the
    // ranks stay, and a test that sets up twice finds both set-ups in calls.
    void ClearRacers() override {
        clearRacersCalled = true;
        bikes.clear();
        riders.clear();
    }

private:
    // Lends plain pointers in creation order; ownership stays with the list.
    static std::vector<Object*> Raw(const std::vector<std::unique_ptr<Object>>& list) {
        std::vector<Object*> raw;
        for (const auto& object : list) {
            raw.push_back(object.get());
        }
        return raw;
    }
};

// Runs the game's shared mission, parameter and level objects against the recording factory. Since
// they are shared, the game is reset before and after a test. A test changes slots or player
// choices, calls Setup, and then compares the participants, the factory's log or the written log
// file.
class MissionsTest : public ::testing::Test {
protected:
    // The reset comes first, as it would undo the values set below it. Set-up also needs the
    // factory and the "bikes" cast in place before it runs.
    void SetUp() override {
        gametest::ResetGame();
        missions.SetRacerFactory(&factory);
        CastManager::Instance()->CreateCast("bikes");
        LevelSettings& level = *LevelSettings::Instance();
        // Each slot has a pair of its own, so a row of the results names its slot: rider 3 on bike
        // 4 can only be slot 3.
        for (int s = 1; s <= 5; ++s) {
            level.npcBike[s] = s + 1; // bikes 2..6
            level.npcChar[s] = s;     // riders 1..5
        }
    }
    // The racers go while the factory is still attached, since the factory clears them. Then the
    // missions let go of the factory and the race view, which are members of the fixture and end
    // with it.
    void TearDown() override {
        missions.RemoveRacers();
        missions.SetRacerFactory(nullptr);
        missions.SetRaceView(nullptr);
        CastManager::Instance()->Clear();
        gametest::ResetGame();
    }

    // The race type is worked out from the mode and the player count, so both are stored before
    // UpdateRaceType, and the participants come last.
    void Setup(int mode, int players) {
        params.game_mode = mode;
        params.player_count = players;
        params.UpdateRaceType();
        missions.SetupParticipants();
    }

    // One expected participant, in the order human, team, rider model, bike variant, gang member.
    struct Rider {
        bool human;
        int team, model, bike;
        bool member;
    };
    // The count is asserted first because the loop reads as many participants as are expected. A
    // failed assertion leaves this helper only; the calling test goes on.
    void ExpectRiders(const std::vector<Rider>& expected) {
        ASSERT_EQ(missions.participantCount, static_cast<int>(expected.size()));
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE("participant " + std::to_string(i));
            const MissionParticipant& p = missions.participants[i];
            EXPECT_EQ(p.human, expected[i].human);
            EXPECT_EQ(p.team, expected[i].team);
            EXPECT_EQ(p.riderModel, expected[i].model);
            EXPECT_EQ(p.bikeVariant, expected[i].bike);
            EXPECT_EQ(p.gangMember, expected[i].member);
        }
    }

    // These references are bound when the fixture is built, before SetUp, so they rely on the
    // reset changing the objects in place.
    GameParameters& params = *GameParameters::Instance();
    GameMissions& missions = *GameMissions::Instance();
    LevelSettings& level = *LevelSettings::Instance();
    RecordingFactory factory;
};

// [SECTION] Set-up by mode and player count

TEST_F(MissionsTest, RaceWithRider4NoneHasFourDenseComputerRiders) {
    // A slot without a rider is passed over and leaves no gap: participant 4 comes from slot 5,
    // rider 5 on bike 6.
    level.npcChar[4] = LevelSettings::kNoRider;
    Setup(1, 1);
    ExpectRiders({{true, 0, 0, 0, false},
                  {false, 0, 1, 2, false},
                  {false, 0, 2, 3, false},
                  {false, 0, 3, 4, false},
                  {false, 0, 5, 6, false}});
    EXPECT_EQ(missions.aiCount, 4);
    EXPECT_EQ(missions.humanCount, 1);
}

TEST_F(MissionsTest, TwoPlayerRaceTakesSlots2And3) {
    // Player choices are counted from 1, so index 2 belongs to the second player, who becomes
    // participant 1.
    params.bike[2] = 7;
    params.player_character[2] = 4;
    Setup(9, 2);
    ExpectRiders(
        {{true, 0, 0, 0, false}, {true, 0, 4, 7, false}, {false, 0, 2, 3, false}, {false, 0, 3, 4, false}});
}

TEST_F(MissionsTest, OutOfRangeSlotsAreSkippedAndBadPlayerChoicesBecome0) {
    // Slots 2, 3 and 5 each fail in one value: bike 25 is too high, rider -1 too low, and slot 5
    // has no bike. One bad value drops the whole slot, which leaves slots 1 and 4. The player is
    // never dropped: bike 40 and rider 9 both become 0.
    level.npcBike[2] = 25;
    level.npcChar[3] = -1;
    level.npcBike[5] = LevelSettings::kNoBike;
    params.bike[1] = 40;
    params.player_character[1] = 9;
    Setup(1, 1);
    ExpectRiders({{true, 0, 0, 0, false}, {false, 0, 1, 2, false}, {false, 0, 4, 5, false}});
    const std::string log = testsupport::ReadLog();
    EXPECT_NE(log.find("NPC slot 2 has rider 2 and bike 25"), std::string::npos);
    EXPECT_NE(log.find("player 1's bike 40 is not 0..17"), std::string::npos);
}

TEST_F(MissionsTest, GangWarHasSixRidersWithTheLeadersFirst) {
    params.player_character[1] = 3; // NPC rider 3 is 3 too: substituted by 0
    Setup(0, 1);
    // The computer leader comes from slot 3, on bike 4; its rider 3 equals the player's and
    // becomes 0. Members take their leader's rider model and keep their own slot's bike: slots 1
    // and 2 (bikes 2 and 3) join gang 0, slots 4 and 5 (bikes 5 and 6) gang 1.
    ExpectRiders({{true, 0, 3, 0, false},
                  {false, 1, 0, 4, false},
                  {false, 0, 3, 2, true},
                  {false, 0, 3, 3, true},
                  {false, 1, 0, 5, true},
                  {false, 1, 0, 6, true}});
    // Leaders ride without a leader, the computer leader in formation 1; members follow
    // the leader of their gang. Gang 1 starts with the bandana.
    const auto& calls = factory.calls;
    // Compares the beginning of a call only, since the archive state follows the text.
    auto has = [&](const std::string& call) {
        for (const std::string& c : calls) {
            if (c.rfind(call, 0) == 0) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(has("leader -1 of 0"));
    EXPECT_TRUE(has("formation 0 of 0"));
    EXPECT_TRUE(has("leader -1 of 1"));
    EXPECT_TRUE(has("formation 1 of 1"));
    EXPECT_TRUE(has("leader 0 of 3"));
    EXPECT_TRUE(has("leader 1 of 5"));
    // The bandana and the timer are the last two steps, after the riders are in. The timer goes to
    // rider 1, the leader of the gang that holds the bandana, with 0 seconds.
    EXPECT_EQ(calls[calls.size() - 2].rfind("bandana 1", 0), 0u);
    EXPECT_EQ(calls.back().rfind("checkpoint timer 0 of 1", 0), 0u);
}

TEST_F(MissionsTest, TwoPlayerGangWarMembersCopyPlayer2WithoutSubstitution) {
    params.player_character[2] = 0; // equal to player 1's rider
    params.bike[2] = 9;
    Setup(8, 2);
    // The second player sits where the computer leader was, so slot 3 and its bike 4 do not
    // appear. Rider 0 stays for both gangs although the two players are equal.
    ExpectRiders({{true, 0, 0, 0, false},
                  {true, 1, 0, 9, false},
                  {false, 0, 0, 2, true},
                  {false, 0, 0, 3, true},
                  {false, 1, 0, 5, true},
                  {false, 1, 0, 6, true}});
}

TEST_F(MissionsTest, JackBikeTargetWithNoneValuesRidesVariant0) {
    // In a race this slot would be skipped, but this mode cannot do without its target, so both
    // missing values become 0 and are logged. The log shows their numbers: 18 for no bike and 6
    // for no rider.
    level.bikeToJackIndex = 2;
    level.npcBike[2] = LevelSettings::kNoBike;
    level.npcChar[2] = LevelSettings::kNoRider;
    Setup(3, 1);
    ExpectRiders({{true, 0, 0, 0, false}, {false, 0, 0, 0, false}});
    // Counts participants, not slots: the target from slot 2 is participant 1, right after the
    // player.
    EXPECT_EQ(missions.jackTargetIndex, 1);
    std::string log = testsupport::ReadLog();
    EXPECT_NE(log.find("\"NPC Bike 2\" is 18, bike 0 used"), std::string::npos);
    EXPECT_NE(log.find("\"NPC Char 2\" is 6, rider 0 used"), std::string::npos);

    missions.RemoveRacers();
    // 9 is outside the slots 1 to 5, so slot 1 is taken; its bike 12 in the expected row proves
    // it.
    level.bikeToJackIndex = 9;
    level.npcChar[1] = 0; // player 1's rider: substituted (by 0)
    level.npcBike[1] = 12;
    Setup(3, 1);
    ExpectRiders({{true, 0, 0, 0, false}, {false, 0, 0, 12, false}});
    EXPECT_NE(testsupport::ReadLog().find("\"Bike to jack index\" 9 is not 1..5, slot 1 used"),
              std::string::npos);
}

TEST_F(MissionsTest, SubstitutionAndTimeAttack) {
    params.player_character[1] = 2;
    Setup(1, 1);
    // Participant n is slot n here, as no slot is skipped. Only the rider equal to the player's is
    // replaced; rider 3 stays.
    EXPECT_EQ(missions.participants[2].riderModel, 0); // slot 2's rider 2 is player 1's
    EXPECT_EQ(missions.participants[3].riderModel, 3);
    missions.RemoveRacers();
    Setup(2, 1);
    // Time attack has no computer riders. The player still has rider 2, since removing the racers
    // leaves the parameters alone.
    ExpectRiders({{true, 0, 2, 0, false}});
}

TEST_F(MissionsTest, LockedBikesCount100More) {
    Setup(1, 1);
    // Player bike 0 and NPC bike 3 are unlocked in a new profile; 2, 4, 5, 6 are not.
    const std::vector<int> expected = {1, 103, 4, 109, 105, 106};
    // Without the added 100 the values are 1, 3, 4, 9, 5 and 6. They do not simply follow the bike
    // number: bike 4 has 9 and bike 5 has 5.
    EXPECT_EQ(factory.ranks, expected);
    // Call 0 is the reset of the counters, so the abilities are call 1: one player, no gangs.
    EXPECT_EQ(factory.calls[1].rfind("abilities 1 0", 0), 0u);
}

TEST_F(MissionsTest, ListIsBoundedAndASetUpRemovesLeftovers) {
    Setup(1, 1);
    EXPECT_EQ(missions.participantCount, 6);
    // A second set-up without a removal removes the first race's riders first.
    Setup(1, 1);
    EXPECT_TRUE(factory.clearRacersCalled);
    EXPECT_EQ(missions.participantCount, 6);
    // Ids start again from 0 with the second race; carried on, the next one would be 12.
    EXPECT_EQ(missions.nextBikeId, 6);
    // Six bikes and six riders share this cast. Had the first race's members stayed, it would hold
    // 24.
    EXPECT_EQ(CastManager::Instance()->GetCast("bikes")->GetCount(), 12);
    EXPECT_NE(testsupport::ReadLog().find("6 participants left from the last race"), std::string::npos);

    // Fills the places from 6 up to the limit one by one; each must be accepted before the next
    // call is refused.
    for (int i = 6; i < GameMissions::kMaxParticipants; ++i) {
        EXPECT_TRUE(missions.AddParticipant(false, 0, 1, 1, false));
    }
    // A refused participant returns false, leaves the count as it was and is logged.
    EXPECT_FALSE(missions.AddParticipant(false, 0, 1, 1, false));
    EXPECT_EQ(missions.participantCount, GameMissions::kMaxParticipants);
    EXPECT_NE(testsupport::ReadLog().find("the participant list is full"), std::string::npos);
}

// [SECTION] Creation order, ids, names and archives

TEST_F(MissionsTest, CreateRacersOrderIdsNamesAndArchives) {
    // Archives with one marker entry each, so that the factory sees which are open.
    FileSystem* files = FileSystem::Instance();
    // Set-up finds the archives through this path, so it must be set before Setup and is removed
    // right after it.
    files->SetPath("<PP>", "data\\pc\\");
    for (const char* kind : {"bikes", "characters"}) {
        std::vector<uint8_t> archive;
        std::string error;
        // The entry has its full game path with backslashes, the same text that Archives looks up.
        ASSERT_TRUE(packer::PackEntries({{std::string("data\\pc\\") + kind + "\\marker.txt", {'x'}}}, true,
                                        archive, error))
            << error;
        std::filesystem::create_directories(testsupport::TestFolder() + "/data/pc/" + kind);
        // Each archive lies in a folder of its own name, for example bikes/bikes.dat under
        // data/pc.
        testsupport::WriteFile(testsupport::TestFolder() + "/data/pc/" + kind + "/" + kind + ".dat",
                               std::string(archive.begin(), archive.end()));
    }
    // Slots 2 to 5 drop out, which leaves the player and slot 1 and keeps the expected log to two
    // bikes and two riders.
    level.npcChar[2] = LevelSettings::kNoRider;
    level.npcChar[3] = LevelSettings::kNoRider;
    level.npcChar[4] = LevelSettings::kNoRider;
    level.npcChar[5] = LevelSettings::kNoRider;
    params.bike[1] = 15;
    Setup(1, 1);
    files->RemovePath("<PP>");

    // Both bikes are made and added with only the bike archive open, then the riders with only the
    // character archive open. The ragdoll pool is made once, after the first rider, for both
    // participants. Rider 1 gets formation 1 here although there are no gangs.
    const std::vector<std::string> expected = {
        "reset --",
        "abilities 1 0 --",
        "shapes 15 2 B-",
        "bike id 0 variant 15 of 0 B-",
        "add bike 0 B-",
        "bike id 1 variant 2 of 1 B-",
        "add bike 1 B-",
        "rider id 0 model 0 on bike 0 -C",
        "pool 0 of 2 -C",
        "ragdoll 0 to 0 -C",
        "human controller 0 slot 0 -C",
        "team 0 of 0 member 0 -C",
        "leader -1 of 0 -C",
        "formation 0 of 0 -C",
        "add rider 0 -C",
        "rider id 1 model 1 on bike 1 -C",
        "ragdoll 1 to 1 -C",
        "computer controller 1 slot 1 -C",
        "team 0 of 1 member 0 -C",
        "leader -1 of 1 -C",
        "formation 1 of 1 -C",
        "add rider 1 -C",
    };
    // The calls are compared whole, so an archive opened too early or closed too late fails the
    // test as well.
    EXPECT_EQ(factory.calls, expected);
    EXPECT_EQ(missions.participants[0].bikeObject, factory.bikes[0].get());
    EXPECT_EQ(missions.nextBikeId, 2);

    Cast* bikes = CastManager::Instance()->GetCast("bikes");
    // Asserted, because the four members are read by index below. Bikes come before riders, in the
    // order of the add steps.
    ASSERT_EQ(bikes->GetCount(), 4);
    EXPECT_EQ(bikes->GetMember(0)->GetName(), "Vortan v1");
    EXPECT_EQ(bikes->GetMember(1)->GetName(), "Soltara v1");
    EXPECT_EQ(bikes->GetMember(2)->GetName(), "Player character");
    EXPECT_EQ(bikes->GetMember(3)->GetName(), "NPC character");
    // Both archives are closed again once the racers exist.
    EXPECT_EQ(files->GetDataFileCount(), 0u);

    missions.RemoveRacers();
    // Removal empties the cast but keeps the cast itself, so the pointer fetched above is still
    // good.
    EXPECT_EQ(bikes->GetCount(), 0);
    EXPECT_TRUE(factory.clearRacersCalled);
    // One sum checks that the four counters are back at 0.
    EXPECT_EQ(missions.participantCount + missions.aiCount + missions.humanCount + missions.nextBikeId, 0);
}

TEST_F(MissionsTest, TablesAndLookups) {
    EXPECT_EQ(missions.GetMissionForTrack(-1), 0);
    EXPECT_EQ(missions.GetMissionForTrack(7), 7);
    EXPECT_EQ(missions.GetMissionForTrack(31), 31);
    // Swaps two entries, so each track still has one mission. Track 12 is now held by entry 7,
    // which is what the lookup returns.
    missions.missionTrack[7] = 12;
    missions.missionTrack[12] = 7;
    EXPECT_EQ(missions.GetMissionForTrack(12), 7);
    missions.unlockTable[3][2] = 4;
    EXPECT_EQ(missions.GetUnlock(3, 2), 4);
    // The two ends answer differently: mission 0 gives -1, mission 25 gives 0.
    EXPECT_EQ(missions.GetUnlock(0, 0), -1);
    EXPECT_EQ(missions.GetUnlock(25, 0), 0);
}

// [SECTION] HUD figures

TEST(FormatDistance, GapTexts) {
    gametest::ResetGame();
    struct Case {
        float metres;
        int units;
        const char* expected;
    };
    // A number is cut, not rounded, and filled with "b" on the left to four characters: 12.7 gives
    // "bb12". With units 0 a distance grows about 3.28 times, so 3 m is 9.84 and shows 9, while
    // 4000 m passes the limit and shows 9999. Gaps above zero get the first colour; zero, negative
    // gaps and NaN get the other.
    const Case cases[] = {
        {12.7f, 1, "<color 251 80 56>bb12</color>"},
        {-12.7f, 1, "<color 64 255 64>bb12</color>"},
        {0.0f, 1, "<color 64 255 64>bbb0</color>"},
        {4000.0f, 0, "<color 251 80 56>9999</color>"},
        {-3.0f, 0, "<color 64 255 64>bbb9</color>"},
        {1e20f, 1, "<color 251 80 56>9999</color>"},
        {std::numeric_limits<float>::quiet_NaN(), 1, "<color 64 255 64>9999</color>"},
        {-std::numeric_limits<float>::infinity(), 1, "<color 64 255 64>9999</color>"},
    };
    for (const Case& c : cases) {
        // FormatDistance takes no unit but reads it from the shared parameters, so it is set for
        // each case.
        GameParameters::Instance()->units = c.units;
        EXPECT_EQ(GameMissions::FormatDistance(c.metres), c.expected) << c.metres;
    }
    // This test has no fixture to clean up, and a unit left behind would change the texts of later
    // tests.
    gametest::ResetGame();
}

TEST(HudStandIn, FormatTime) {
    // 75.25 s is 1 minute, 15 seconds and 25 hundredths; the flag decides whether the hundredths
    // are shown. Negative and far too long times become dashes. Minutes are not turned into hours,
    // so 6000 s reads "100:00".
    EXPECT_EQ(Hud::FormatTime(75.25f, true), "01:15:25");
    EXPECT_EQ(Hud::FormatTime(75.25f, false), "01:15");
    EXPECT_EQ(Hud::FormatTime(-1.0f, true), "--:--:--");
    EXPECT_EQ(Hud::FormatTime(2000000.0f, false), "--:--");
    EXPECT_EQ(Hud::FormatTime(6000.0f, false), "100:00");
}

// Answers the missions' questions about the race from plain fields that a test sets, so a frame
// can be computed without riders or a track.
class FakeRace : public RaceView {
public:
    // Positions count laps, with the part of the current lap as a fraction. A difference times the
    // track length is the gap in metres: 0.125 of 800 m is 100 m.
    std::vector<float> positions;
    std::vector<int> teams;
    int bandanaTeam = 0;
    float length = 1000.0f;
    // -1 means that no rider is near; the large distance below goes with it.
    int nearest = -1;
    float nearestDistance = 1e20f;
    int ahead = -1;

    int GetRiderCount() const override { return static_cast<int>(positions.size()); }
    float GetTrackPosition(int rider) const override {
        return rider >= 0 && rider < GetRiderCount() ? positions[static_cast<size_t>(rider)] : 0.0f;
    }
    // Checked against the teams and not the positions, so a test that sets no teams has its riders
    // in team 0.
    int GetTeam(int rider) const override {
        return rider >= 0 && rider < static_cast<int>(teams.size()) ? teams[static_cast<size_t>(rider)] : 0;
    }
    int GetBandanaTeam() const override { return bandanaTeam; }
    float GetTrackLength() const override { return length; }
    // Ignores which rider asks. The distance is written even when the answer is -1, so the caller
    // never reads an unset value.
    int GetNearestRider(int, float* distance) const override {
        *distance = nearestDistance;
        return nearest;
    }
    int GetNearestRiderAhead(int) const override { return ahead; }
};

// Adds the fake race and a fresh HUD to the mission fixture. No participants are set up: a test
// fills in the race and the parameters, runs one frame and reads the players' figures.
class MissionHudTest : public MissionsTest {
protected:
    // The base goes first because it resets the game. The HUD is overwritten in place, so the
    // references to its two players stay good.
    void SetUp() override {
        MissionsTest::SetUp();
        *Hud::Instance() = Hud();
        missions.SetRaceView(&race);
    }
    void TearDown() override {
        *Hud::Instance() = Hud();
        MissionsTest::TearDown();
    }
    // Sets the mode alone and runs one update of 0.02 s; the player count stays as the test left
    // it.
    void Frame(int mode) {
        params.game_mode = mode;
        missions.Update(0.02f);
    }

    FakeRace race;
    Hud::PlayerState& player1 = Hud::Instance()->players[0];
    Hud::PlayerState& player2 = Hud::Instance()->players[1];
};

TEST_F(MissionHudTest, SurvivalShowsTheCheckpointsToTheNextMedal) {
    level.checkpointsForSilver = 5;
    level.checkpointsForGold = 8;
    // Below 5 the figure is the way to silver: 5 - 3 = 2. From 5 on it counts to gold: 8 - 5 = 3.
    // It reaches 0 at gold and is not held there, so 9 gives -1.
    const int passed[] = {0, 3, 5, 8, 9};
    const int shown[] = {5, 2, 3, 0, -1};
    for (int i = 0; i < 5; ++i) {
        params.scores[0] = passed[i];
        Frame(6);
        EXPECT_EQ(player1.checkpoints, shown[i]) << passed[i];
    }
}

TEST_F(MissionHudTest, TimedAssaultCountsDownToZero) {
    level.silverGoalTime = 100.0f;
    params.enemiesKilled = 4;
    // 100 - 25.5 leaves 74.5 s, shown as 1 minute, 14 seconds and 50 hundredths.
    params.raceTime = 25.5f;
    race.nearest = 3;
    // A negative distance turns the arrow down.
    race.nearestDistance = -20.0f;
    Frame(4);
    EXPECT_EQ(player1.missionInfoTime, "01:14:50");
    EXPECT_EQ(player1.killCount, 4);
    EXPECT_FALSE(player1.gapArrowUp);
    // 30 s past the goal the time stops at zero; a negative time given to FormatTime would show
    // dashes. With no rider near, the large positive distance turns the arrow up.
    params.raceTime = 130.0f;
    race.nearest = -1;
    race.nearestDistance = 1e20f;
    Frame(4);
    EXPECT_EQ(player1.missionInfoTime, "00:00:00");
    EXPECT_TRUE(player1.gapArrowUp);
}

TEST_F(MissionHudTest, GangBattleShowsNothingToTheBandanaHolders) {
    race.length = 800.0f;
    // The difference is 0.0625 laps, 50 m on this track. These fractions are exact in binary, so
    // cutting to a whole number cannot turn 50 into 49.
    race.positions = {1.125f, 1.0625f};
    race.teams = {0, 1};
    race.bandanaTeam = 1;
    params.player_count = 2;
    params.scores[0] = 3;
    params.scores[1] = 4;
    // Old texts show that the holder's figures are really cleared and not just left unwritten.
    player2.missionInfoDistance = "old";
    player2.missionInfoTime = "old";
    Frame(8);
    EXPECT_EQ(player1.tokens, 3);
    EXPECT_EQ(player2.tokens, 4);
    EXPECT_EQ(player1.missionInfoDistance, "<color 64 255 64>bb50</color>"); // the rival is 50 m behind
    EXPECT_FALSE(player1.gapArrowUp);
    EXPECT_EQ(player2.missionInfoDistance, "");
    EXPECT_EQ(player2.missionInfoTime, "");

    // With the bandana on the other side the roles swap: player 2 now sees the rival 50 m ahead,
    // in the other colour and with the arrow up.
    race.bandanaTeam = 0;
    Frame(8);
    EXPECT_EQ(player1.missionInfoDistance, "");
    EXPECT_EQ(player2.missionInfoDistance, "<color 251 80 56>bb50</color>");
    EXPECT_TRUE(player2.gapArrowUp);
}

TEST_F(MissionHudTest, TimeAttackTargetTurnsGoldOnceSilverIsReached) {
    level.silverLapTime = 70.0f;
    level.goldLapTime = 65.5f;
    // The same track number is marked completed further down, which is what links the saved
    // profile to this race.
    params.activeTrack = 4;
    Frame(2);
    EXPECT_EQ(player1.targetTimeText, "01:10:00");
    params.silverTimeReached = true;
    Frame(2);
    EXPECT_EQ(player1.targetTimeText, "01:05:50");
    // The flag is taken back first, so the last check rests on the completed track alone.
    params.silverTimeReached = false;
    params.GetSaveData(true)->SetTrackCompleted(4);
    Frame(2);
    EXPECT_EQ(player1.targetTimeText, "01:05:50");
}

TEST_F(MissionHudTest, JackBikeAndDropOutGaps) {
    race.length = 800.0f;
    // Against the player at 2.0, rider 2 is 0.375 laps or 300 m ahead and rider 1 is 0.125 laps or
    // 100 m.
    race.positions = {2.0f, 2.125f, 2.375f};
    // Set by hand, since no set-up runs here to choose the target.
    missions.jackTargetIndex = 2;
    Frame(3);
    EXPECT_EQ(player1.missionInfoDistance, "<color 251 80 56>b300</color>");
    EXPECT_TRUE(player1.gapArrowUp);

    race.ahead = 1;
    Frame(5);
    EXPECT_EQ(player1.missionInfoDistance, "<color 251 80 56>b100</color>");
    // With nobody ahead, both texts must be emptied, including the one just filled with "old".
    race.ahead = -1;
    player1.missionInfoTime = "old";
    Frame(5);
    EXPECT_EQ(player1.missionInfoDistance, "");
    EXPECT_EQ(player1.missionInfoTime, "");

    // Starts from a fresh state, so a distance or checkpoint figure written by either race mode
    // would show.
    player1 = Hud::PlayerState();
    Frame(1);
    Frame(9);
    EXPECT_EQ(player1.missionInfoDistance, "");
    EXPECT_EQ(player1.checkpoints, 0);
}

} // namespace
