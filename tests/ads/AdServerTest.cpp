// The ad manager against our loopback ad server: a level's two ads downloaded to files
// that decode, removed when the level ends and fetched again under new names on the
// next level, impressions that reach the server, and a stopped or silent server that
// costs a bounded wait and one log line.
#include "tests/ads/AdTestFixture.h"
#include "tests/kit/adclient/AdTestSupport.h"

#include "kit/gfx/image.h"
#include "kit/os/disk.h"
#include "render/ImageReadTGA.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace adstest;
using Object = ads::BannerServerObject;

constexpr int kFrameGuard = 5000; // frames of 1 ms at most: a guard against a hang, no measure

// Counts the poll and waits 1 ms, whatever the manager asked for: the server gets time to answer,
// yet a wait through all the polls stays short.
void CountAndNap(int /*milliseconds*/) {
    ++Sleeps();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The real wait: the network thread has the poll's sleep to find the server gone.
void CountAndSleep(int milliseconds) {
    ++Sleeps();
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

class AdsFromTheServer : public adtest::ServedClient {
protected:
    void SetUp() override {
        // The server has to be there before StartManager asks for its address. TearDown goes the
        // other way round and ends the manager's client before the base class takes its part down.
        ServedClient::SetUp();
        ads::SetTraceHook(RecordTrace);
        Traced().clear();
        Sleeps() = 0;
        manager = ads::BannerAdManager::Instance();
        manager->Reset();
        manager->SetSleeper(CountAndNap);
    }
    void TearDown() override {
        manager->ExitLevel();
        manager->Terminate();
        manager->Reset();
        manager->SetClientSettings(std::nullopt);
        manager->SetSleeper(nullptr);
        ads::SetTraceHook(nullptr);
        ServedClient::TearDown();
    }
    void StartManager(const Limits& limits = {}) {
        ClientSettings settings;
        settings.backend = Backend::kHttp;
        settings.serverAddress = server->Address();
        settings.limits = limits;
        // The client takes its time from the test's clock, so its time limits follow that clock
        // and not the machine's.
        settings.clock = &adtest::FakeClock::Read;
        manager->SetClientSettings(settings);
        ASSERT_TRUE(manager->Initialize());
    }
    void ServeTwoAds(const std::string& zone) {
        // The number after the name picks the media file: 7 goes with 7.bmp and 8 with 8.tga,
        // which the test writes with WriteMedia. The last field is the size of the very bytes
        // served, so the listing and the file agree.
        WriteZone(zone, "vostek-ads 1\nad Banner1 7 4 pic_one " + std::to_string(bmp.size()) +
                            "\nad Banner2 8 5 pic_two " + std::to_string(tga.size()) + "\n");
    }
    // The level's two ads, stepped until both are written.
    std::vector<Object*> DownloadBoth(int level) {
        ads::BannerServerHandler* handler = ads::BannerServerHandler::Instance();
        std::vector<Object*> objects = {handler->AddAdObject("Banner1"), handler->AddAdObject("Banner2")};
        manager->InitLevel(level);
        EXPECT_TRUE(manager->IsLevelReady()) << Traced();
        // At most 5000 rounds of about 1 ms each. Running out is not reported here, so callers
        // check ready on both objects themselves.
        for (int frame = 0; frame < kFrameGuard && !(objects[0]->ready && objects[1]->ready); ++frame) {
            manager->Update(0.02f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return objects;
    }
    size_t Reports() const {
        size_t reports = 0;
        for (const adserver::ServedRequest& request : server->Get().Served()) {
            // Adds 1 for an impression request answered with 200 and 0 for any other request.
            reports += request.path == "/v1/impressions" && request.status == 200;
        }
        return reports;
    }

    const std::string bmp = adtest::Bmp(16, 8);
    const std::string tga = adtest::Tga(4, 4);
    ads::BannerAdManager* manager = nullptr;
};

TEST_F(AdsFromTheServer, ALevelsAdsAreWrittenRemovedAtItsEndAndFetchedAgainForTheNext) {
    ServeTwoAds("Level1");
    ServeTwoAds("Level2");
    WriteMedia("7.bmp", bmp);
    WriteMedia("8.tga", tga);
    Limits limits;
    // Nothing in this test moves the client's clock on, so the period is 0 and no report depends
    // on time passing.
    limits.impressionPeriodMs = 0;
    StartManager(limits);

    std::vector<Object*> first = DownloadBoth(1);
    std::vector<std::string> firstFiles;
    for (Object* object : first) {
        ASSERT_TRUE(object->ready) << object->GetName() << "\n" << Traced();
        // The names are copied out because they are needed after ExitLevel, which empties the
        // handler; the pointers in `first` must not be used from then on.
        firstFiles.push_back(object->GetFileName());
    }
    const std::vector<uint8_t> bmpFile = testsupport::ReadGameFile(firstFiles[0]);
    const std::vector<uint8_t> tgaFile = testsupport::ReadGameFile(firstFiles[1]);
    kit::gfx::Image* pictures[] = {kit::gfx::BMPDecode(bmpFile.data(), bmpFile.size(), "first"),
                                   DecodeTGA(tgaFile.data(), tgaFile.size(), "second")};
    for (kit::gfx::Image* picture : pictures) {
        ASSERT_NE(picture, nullptr);
        kit::gfx::ImageDestroy(picture);
    }

    ImpressionRecord seen;
    seen.inView = 1;
    seen.screenWidth = 800;
    seen.screenHeight = 600;
    seen.size = 120;
    // The record is handed in again on each frame until the server has counted a report, because
    // the request travels on its own time. More than one may arrive before the loop sees the
    // first, hence the check for at least one.
    for (int frame = 0; frame < kFrameGuard && Reports() == 0; ++frame) {
        first[0]->UpdateTarget(seen);
        manager->Update(0.02f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GE(Reports(), 1u);

    manager->ExitLevel();
    for (const std::string& file : firstFiles) {
        EXPECT_FALSE(kit::os::FileExistsOnDisk(file)) << file;
    }
    std::vector<Object*> second = DownloadBoth(2);
    for (size_t i = 0; i < second.size(); ++i) {
        ASSERT_TRUE(second[i]->ready) << Traced();
        EXPECT_NE(second[i]->GetFileName(), firstFiles[i]);
        EXPECT_TRUE(kit::os::FileExistsOnDisk(second[i]->GetFileName()));
    }
}

TEST_F(AdsFromTheServer, AStoppedOrSilentServerCostsABoundedWaitAndOneLogLine) {
    // The lambda is called on the spot to build the script. The zone request gets no answer, so
    // its status stays pending through all kZonePolls polls, and each of them sleeps once.
    server->Get().SetScript("/v1/zones/Level1", [] {
        adserver::RouteScript silent;
        silent.neverAnswer = true;
        return silent;
    }());
    StartManager();
    ads::BannerServerHandler::Instance()->AddAdObject("Banner1");
    manager->InitLevel(1);
    EXPECT_EQ(Sleeps(), ads::kZonePolls);
    EXPECT_FALSE(manager->IsLevelReady());
    manager->ExitLevel();

    server->StopNow();
    Sleeps() = 0;
    manager->SetSleeper(CountAndSleep);
    manager->InitLevel(2);
    EXPECT_LE(Sleeps(), 1); // found refused by the second poll at the latest
    EXPECT_FALSE(manager->IsLevelReady());
    Object* object = ads::BannerServerHandler::Instance()->AddAdObject("Banner1");
    // With no zone ready, 600 updates must leave the object in kStart and add nothing to the log,
    // which the count of two lines at the end confirms.
    for (int frame = 0; frame < 600; ++frame) {
        manager->Update(0.02f);
    }
    EXPECT_EQ(object->state, Object::kStart);
    const std::string log = testsupport::ReadLog();
    EXPECT_EQ(Count(log, "no ads in zone Level1: not ready in time"), 1) << log;
    EXPECT_EQ(Count(log, "no ads in zone Level2: connection refused"), 1) << log;
    EXPECT_EQ(Count(log, "BannerAdManager"), 2) << log;
}

} // namespace
