// The ad manager on the scripted client: a start that fails, the zone's bounded wait,
// the network updates around the second level's zone, the zone's name, the list of ad
// elements, and the one log line of a failure.
#include "tests/ads/AdTestFixture.h"

#include "core/Debug.h"
#include "core/SettingsManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using namespace adstest;

class AdManager : public FakeAds {};

TEST_F(AdManager, AFailedStartCallsNothingAndLeavingTheLevelStillEmptiesTheObjects) {
    fake::Script script;
    script.initializeResult = kResultFailed;
    fake::SetScript(script);
    EXPECT_FALSE(manager->Initialize());
    EXPECT_FALSE(manager->IsEnabled());
    EXPECT_EQ(Count(Traced(), "ADS_Initialize: ERROR. ADS_Initialize failed.\n"), 1);
    // Emptied after the failed start, so the empty list checked below proves that InitLevel and
    // Update made no client call.
    fake::ClearCalls();

    ads::BannerServerHandler::Instance()->AddAdObject("Banner1");
    EXPECT_FALSE(manager->InitLevel(1));
    manager->Update(0.02f);
    EXPECT_TRUE(fake::Calls().empty());
    EXPECT_EQ(Sleeps(), 0);
    EXPECT_EQ(Count(Traced(), "Banner Ad Manager not initialized. Returning\n"), 1);
    manager->ExitLevel();
    EXPECT_EQ(ads::BannerServerHandler::Instance()->Count(), 0u);
}

TEST_F(AdManager, TheZoneWaitEndsWhenTheZoneIsReadyOrFailedAndGivesUpAfterItsPolls) {
    // Each poll reads the zone's status twice, then sleeps while it is pending.
    constexpr int kReadsPerPoll = 2;
    // With P for kZonePolls, 2P - 1 pending reads use up P - 1 whole polls and the first read of
    // the last one, whose second read is ready: P - 1 sleeps. With one more pending read the last
    // poll sleeps as well, and the zone is given up after P sleeps. Four pending reads are two
    // polls and two sleeps before the third poll finds the failure.
    struct Case {
        const char* what;
        int pendingReads;
        int finalStatus;
        int sleeps;
        bool ready;
    } cases[] = {
        {"ready at once", 0, kStatusReady, 0, true},
        {"ready on the last poll", ads::kZonePolls * kReadsPerPoll - 1, kStatusReady, ads::kZonePolls - 1, true},
        {"pending after the last poll", ads::kZonePolls * kReadsPerPoll, kStatusReady, ads::kZonePolls, false},
        {"failed on the third poll", 2 * kReadsPerPoll, kStatusFailed, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A ready zone ends the first-level mark, and the last two rows expect it set again, so
        // each row begins from a reset manager.
        manager->Reset();
        Sleeps() = 0;
        fake::Script script;
        script.zonePendingPolls = c.pendingReads;
        script.zoneStatus = c.finalStatus;
        Start(script);
        // InitLevel returns false for a ready zone too, so its result does not tell the rows
        // apart; IsLevelReady does.
        EXPECT_FALSE(manager->InitLevel(1));
        EXPECT_EQ(Sleeps(), c.sleeps);
        EXPECT_EQ(manager->IsLevelReady(), c.ready);
        EXPECT_EQ(ads::BannerAdManager::IsFirstLevel(), !c.ready);
        manager->ExitLevel();
        manager->Terminate();
    }
}

TEST_F(AdManager, OnlyALaterLevelUpdatesTheNetworkAroundItsZoneAndAFailedFirstZoneKeepsItTheFirst) {
    fake::Script script;
    script.zoneStatus = kStatusFailed;
    Start(script);
    // The level's number plays no part in being first. Level 1 fails, so level 0 is still treated
    // as the first, and only after its zone is ready do -3 and 12 get a network update before and
    // after theirs.
    struct Level {
        int number;
        int zoneStatus;
        const char* zone;
        bool netUpdatesAround;
    } levels[] = {
        {1, kStatusFailed, "Level1", false}, // failed: the next one is still the first
        {0, kStatusReady, "Level0", false},
        {-3, kStatusReady, "Level-3", true},
        {12, kStatusReady, "Level12", true},
    };
    for (const Level& level : levels) {
        SCOPED_TRACE(level.zone);
        script.zoneStatus = level.zoneStatus;
        fake::SetScript(script);
        fake::ClearCalls();
        EXPECT_FALSE(manager->InitLevel(level.number));
        const std::vector<std::string> operations = Operations();
        // The zone request and the two status reads of one poll make three. The checks below use
        // front, back and index 1, which a shorter list might not have.
        ASSERT_GE(operations.size(), 3u);
        const std::vector<fake::Call> zones = fake::CallsOf("ADS_GetZoneHeaders");
        ASSERT_EQ(zones.size(), 1u);
        EXPECT_EQ(zones[0].text, level.zone);
        EXPECT_EQ(operations.front() == "ADS_NetUpdate", level.netUpdatesAround);
        EXPECT_EQ(operations[level.netUpdatesAround ? 1 : 0], "ADS_GetZoneHeaders");
        EXPECT_EQ(operations.back() == "ADS_NetUpdate", level.netUpdatesAround);
        manager->ExitLevel();
    }
}

TEST_F(AdManager, RemovingAnAdElementErasesTheFirstEqualOneAndNothingElse) {
    int storage[3] = {};
    // The list is tested on addresses alone, so three distinct ones are enough. No GameElement
    // lives behind these pointers, and nothing may read through them.
    GameElement* a = reinterpret_cast<GameElement*>(&storage[0]);
    GameElement* b = reinterpret_cast<GameElement*>(&storage[1]);
    GameElement* absent = reinterpret_cast<GameElement*>(&storage[2]);
    struct Case {
        const char* what;
        GameElement* removed;
        std::vector<GameElement*> left;
    } cases[] = {
        {"absent", absent, {a, b, a}},
        {"null", nullptr, {a, b, a}},
        {"the first of two equal", a, {b, a}},
        {"the middle one", b, {a, a}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        manager->Reset();
        for (GameElement* element : {a, b, a}) {
            manager->AddAdElement(element);
        }
        manager->RemoveAdElement(c.removed);
        EXPECT_EQ(manager->AdElements(), c.left);
    }
}

TEST_F(AdManager, AFailureGivesOneLogLineWithItsReasonAndTheRestIsTrace) {
    fake::Script script;
    script.zoneResult = kResultFailed;
    Start(script);
    EXPECT_FALSE(manager->InitLevel(4));
    // Ten frames after the refused zone must not repeat its log line; the counts below would show
    // it.
    for (int frame = 0; frame < 10; ++frame) {
        manager->Update(0.02f);
    }
    script.zoneResult = kResultOk;
    // Over a million pending reads, far more than the polls make, so the wait ends by running out
    // and not by an answer.
    script.zonePendingPolls = 1 << 20;
    fake::SetScript(script);
    EXPECT_FALSE(manager->InitLevel(5));
    const std::string log = testsupport::ReadLog();
    EXPECT_EQ(Count(log, "BannerAdManager"), 2) << log;
    EXPECT_EQ(Count(log, "no ads in zone Level4: the request was refused"), 1) << log;
    EXPECT_EQ(Count(log, "no ads in zone Level5: not ready in time"), 1) << log;
    EXPECT_EQ(Count(log, "ADS_"), 0) << log;

    // A client that does not start with an address named says so once; with none,
    // nothing is logged.
    manager->Terminate();
    // Without given settings Initialize looks for an address itself, so the two calls below differ
    // only in whether the environment variable is set.
    manager->SetClientSettings(std::nullopt);
    setenv(ads::kServerEnvironment, "http://example.org/", 1);
    EXPECT_FALSE(manager->Initialize());
    unsetenv(ads::kServerEnvironment);
    EXPECT_FALSE(manager->Initialize()); // the test's folder has no configuration
    // The log only grows, so cutting off the length read before leaves just the lines written
    // since.
    const std::string after = testsupport::ReadLog().substr(log.size());
    EXPECT_EQ(Count(after, "the ad client did not start"), 1) << after;
}

TEST_F(AdManager, TheAddressComesFromTheStartupFileUnlessTheEnvironmentNamesOne) {
    manager->SetClientSettings(std::nullopt);
    std::filesystem::create_directories(testsupport::TestFolder() + "/data/pc");
    testsupport::WriteFile(testsupport::TestFolder() + "/data/pc/config.txt", "adServer ftp://127.0.0.1/\n");
    // The ftp address makes the start fail, and a failed start is logged only when an address was
    // named. The one log line thus shows that config.txt was read.
    EXPECT_FALSE(manager->Initialize());
    const std::string log = testsupport::ReadLog();
    EXPECT_EQ(Count(log, "the ad client did not start"), 1) << log;
    EXPECT_EQ(SettingsManager::Instance()->Exists("adServer", nullptr), false); // cleared again
}

} // namespace
