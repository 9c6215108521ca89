// The HTTP client against our loopback server in-process: a whole zone, target, media and
// impression flow, a table of hostile answers that each end in failed with the client's
// next zone still working, and the close with a transfer in flight.
#include "tests/kit/adclient/AdTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace kit::adclient;
using namespace adtest;

constexpr const char* kZone = "Level1";
constexpr const char* kGoodZone = "Good";

class AdHttpClient : public ServedClient {
protected:
    // The impression reports the server has taken.
    size_t Reports() const {
        size_t reports = 0;
        for (const adserver::ServedRequest& request : server->Get().Served())
            reports += request.path == "/v1/impressions" && request.status == 200;
        return reports;
    }
    // Network updates until the server has taken `count` reports (a guard, no measure).
    void PumpUntilReports(size_t count) {
        for (int round = 0; round < 5000 && Reports() < count; ++round) {
            ADS_NetUpdate();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        for (int round = 0; round < 20; ++round)
            ADS_NetUpdate(); // the report's answer
    }
};

TEST_F(AdHttpClient, AZoneItsAdsMediaAndImpressionsFlowFromTheServer) {
    const std::string bmp = Bmp(16, 8);
    const std::string tga = Tga(4, 4);
    WriteZone(kZone, "vostek-ads 1\nad Banner1 7 4 pic_one " + std::to_string(bmp.size()) +
                         "\nad Banner2 8 5 pic_two " + std::to_string(tga.size()) + "\n");
    WriteMedia("7.bmp", bmp);
    WriteMedia("8.tga", tga);
    StartClient();

    uint32_t zone = 0;
    ASSERT_EQ(ZoneStatus(kZone, zone), kStatusReady) << JoinedLog();
    struct Expected {
        const char* ad;
        const char* mediaName;
        int type;
        const std::string& bytes;
    } expected[] = {{"Banner1", "pic_one", kMediaBmp, bmp}, {"Banner2", "pic_two", kMediaTga, tga}};
    uint32_t firstTarget = 0, firstMedia = 0;
    for (const Expected& e : expected) {
        uint32_t target = 0, media = 0;
        int status = 0;
        ASSERT_EQ(ADS_GetTargetHandle(e.ad, target), kResultOk);
        ASSERT_EQ(ADS_GetStatus(target, status), kResultOk);
        EXPECT_EQ(status, kStatusReady);
        ASSERT_EQ(ADS_GetTargetMedia(target, media), kResultOk);
        EXPECT_EQ(WaitFor(media), kStatusReady);
        EXPECT_STREQ(ADS_GetMediaName(media), e.mediaName);
        EXPECT_EQ(ADS_GetMediaType(media), e.type);
        ASSERT_EQ(ADS_RequestMediaData(media), kResultOk);
        ASSERT_EQ(WaitFor(media), kStatusReady) << JoinedLog();
        const uint8_t* data = nullptr;
        size_t size = 0;
        ASSERT_EQ(ADS_GetAdvertData(media, data, size), kResultOk);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), e.bytes) << e.ad;
        if (!firstTarget) {
            firstTarget = target;
            firstMedia = media;
        }
        EXPECT_TRUE(target != zone && media != zone && media != target);
    }

    // 600 samples in one impression period make one report with their sums; an ad the
    // zone does not hold reports nothing.
    uint32_t absent = 0;
    ASSERT_EQ(ADS_GetTargetHandle("NoSuchAd", absent), kResultOk);
    EXPECT_EQ(ADS_UpdateTarget(absent, 0, {1, 640, 480, 10, 1.0f}), kResultOk);
    for (int i = 0; i < 600; ++i) {
        ImpressionRecord record{i % 2, 640, 480, i % 100, 0.5f};
        ASSERT_EQ(ADS_UpdateTarget(firstTarget, firstMedia, record), kResultOk);
    }
    for (int round = 0; round < 50; ++round)
        ADS_NetUpdate();
    EXPECT_EQ(Reports(), 0u); // not before the period is over
    FakeClock::Now() += kImpressionPeriodMs;
    PumpUntilReports(1);
    EXPECT_EQ(Reports(), 1u);
    EXPECT_EQ(testsupport::ReadFile(folder + "/impressions.log"), "imp Banner1 600 300 99 300.000\n");
    EXPECT_EQ(ADS_UpdateTarget(firstTarget + 1000, 0, {}), kResultUnknownHandle);
    EXPECT_EQ(ADS_UpdateTarget(firstTarget, firstMedia + 1000, {}), kResultUnknownHandle);

    // Every request carried the product id; the log never did.
    for (const adserver::ServedRequest& request : server->Get().Served())
        EXPECT_EQ(request.product, kProductId) << request.path;
    EXPECT_EQ(JoinedLog().find(kProductId), std::string::npos) << JoinedLog();
}

TEST_F(AdHttpClient, LookUpsFollowTheZoneAndANewZoneDropsTheOld) {
    WriteZone(kZone, "vostek-ads 1\nad Banner1 7 4 pic_one 100\n");
    server->Get().SetScript("/v1/zones/Level1", {.delayMs = 300});
    StartClient();
    uint32_t zone = 0, target = 0, absent = 0, media = 0;
    ASSERT_EQ(ADS_GetZoneHeaders(kZone, zone), kResultOk);
    ASSERT_EQ(ADS_GetTargetHandle("Banner1", target), kResultOk);
    ASSERT_EQ(ADS_GetTargetHandle("NoSuchAd", absent), kResultOk);
    ASSERT_EQ(ADS_GetTargetMedia(target, media), kResultOk);
    int status = 0;
    for (uint32_t handle : {zone, target, absent, media}) {
        ASSERT_EQ(ADS_GetStatus(handle, status), kResultOk);
        EXPECT_EQ(status, kStatusPending);
    }
    EXPECT_NE(ADS_RequestMediaData(media), kResultOk); // not before the zone is ready
    ASSERT_EQ(WaitFor(zone), kStatusReady);
    for (auto [handle, wanted] :
         {std::pair{target, kStatusReady}, {absent, kStatusFailed}, {media, kStatusReady}}) {
        ASSERT_EQ(ADS_GetStatus(handle, status), kResultOk);
        EXPECT_EQ(status, wanted);
    }
    EXPECT_EQ(FailureOf(absent), Failure::kAbsent);

    uint32_t next = 0;
    ASSERT_EQ(ADS_GetZoneHeaders(kZone, next), kResultOk);
    EXPECT_GT(next, media);
    EXPECT_NE(ADS_GetStatus(target, status), kResultOk);
    EXPECT_EQ(ADS_UpdateTarget(target, 0, {}), kResultUnknownHandle);
    EXPECT_STREQ(ADS_GetMediaName(media), "");
    EXPECT_NE(ADS_GetZoneHeaders("../Level1", next), kResultOk);
}

// One hostile answer: how the server is set up, which handle fails, and why.
struct Hostile {
    const char* what;
    std::function<void(adserver::Server&, const std::string& folder, const std::string& address)> arrange;
    bool media; // the failure is the media's (the zone lists the ad) rather than the zone's
    Failure failure;
};

void Write(const std::string& path, const std::string& bytes) { testsupport::WriteFile(path, bytes); }

std::string ZoneOf(const std::string& lines) { return "vostek-ads 1\n" + lines; }

TEST_F(AdHttpClient, HostileAnswersFailWithinTheirBoundsAndTheNextZoneWorks) {
    std::string bigZone = ZoneOf("");
    while (bigZone.size() <= 8192)
        bigZone += "ad n" + std::to_string(bigZone.size()) + " 1 4 m 10\n";
    std::string tooMany;
    for (int i = 0; i < 257; ++i)
        tooMany += "ad n" + std::to_string(i) + " 1 4 m 10\n";
    const std::string bigBmp = Bmp(64, 64);
    auto zoneScript = [](adserver::RouteScript script) {
        return [script](adserver::Server& server, const std::string&, const std::string&) {
            server.SetScript("/v1/zones/Level1", script);
        };
    };
    auto zoneText = [](std::string text) {
        return [text](adserver::Server&, const std::string& folder, const std::string&) {
            Write(folder + "/zones/Level1.txt", text);
        };
    };
    auto mediaScript = [](adserver::RouteScript script) {
        return [script](adserver::Server& server, const std::string&, const std::string&) {
            server.SetScript("/v1/media/7", script);
        };
    };
    auto mediaFile = [](std::string name, std::string bytes) {
        return [name, bytes](adserver::Server&, const std::string& folder, const std::string&) {
            Write(folder + "/media/" + name, bytes);
        };
    };
    const Hostile cases[] = {
        {"a 404", zoneScript({.status = 404}), false, Failure::kHttpStatus},
        {"a zone past its time limit", zoneScript({.delayMs = 3000}), false, Failure::kTimedOut},
        {"a trickle below the speed limit", mediaScript({.trickleBytesPerSecond = 100}), true,
         Failure::kTimedOut},
        {"a body cut short", mediaScript({.closeAfterBytes = 1000}), true, Failure::kTransport},
        {"a body past its cap with a length", zoneText(bigZone), false, Failure::kTooLarge},
        {"a body past its cap without a length",
         [&](adserver::Server& server, const std::string& folder, const std::string&) {
             Write(folder + "/zones/Level1.txt", bigZone);
             server.SetScript("/v1/zones/Level1", {.noLength = true});
         },
         false, Failure::kTooLarge},
        {"media past the zone's stated bytes",
         [&](adserver::Server& server, const std::string& folder, const std::string&) {
             Write(folder + "/zones/Level1.txt",
                   ZoneOf("ad Banner1 7 4 pic " + std::to_string(bigBmp.size() - 1) + "\n"));
             server.SetScript("/v1/media/7", {.noLength = true});
         },
         true, Failure::kTooLarge},
        {"the wrong content type", zoneScript({.contentType = "text/html"}), false, Failure::kContentType},
        {"the wrong picture type", mediaScript({.contentType = "image/x-tga"}), true, Failure::kContentType},
        {"a BMP claiming 4096 x 4096", mediaFile("7.bmp", Bmp(4096, 4096) + std::string(1000, 'p')), true,
         Failure::kBadMedia},
        {"a TGA sent as type 4", mediaFile("7.bmp", Tga(16, 16)), true, Failure::kBadMedia},
        {"garbage", zoneScript({.garbage = true}), false, Failure::kTransport},
        {"a redirect",
         [](adserver::Server& server, const std::string&, const std::string& address) {
             server.SetScript("/v1/zones/Level1", {.redirectTo = address + "/v1/zones/Good"});
         },
         false, Failure::kHttpStatus},
        {"a server that never answers", zoneScript({.neverAnswer = true}), false, Failure::kTimedOut},
        {"a \"../\" name", zoneText(ZoneOf("ad ../x 7 4 m 10\n")), false, Failure::kBadZone},
        {"a 65-character name", zoneText(ZoneOf("ad " + std::string(65, 'a') + " 7 4 m 10\n")), false,
         Failure::kBadZone},
        {"257 ads", zoneText(ZoneOf(tooMany)), false, Failure::kBadZone},
        {"a type 7", zoneText(ZoneOf("ad Banner1 7 7 m 10\n")), false, Failure::kBadZone},
        {"a missing first line", zoneText("ad Banner1 7 4 m 10\n"), false, Failure::kBadZone},
    };
    Limits limits;
    limits.zoneTimeoutMs = 400;
    limits.mediaTimeoutMs = 5000;
    limits.lowSpeedSeconds = 1;
    limits.zoneMaxBytes = 8192;
    StartClient(limits);
    WriteZone(kGoodZone, ZoneOf("ad Banner1 7 4 pic 100\n"));
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.what);
        server->Get().ClearScripts();
        WriteZone(kZone, ZoneOf("ad Banner1 7 4 pic " + std::to_string(bigBmp.size()) + "\n"));
        WriteMedia("7.bmp", bigBmp);
        c.arrange(server->Get(), folder, server->Address());
        const Failure failure = c.failure;

        uint32_t zone = 0;
        const int zoneStatus = ZoneStatus(kZone, zone);
        if (!c.media) {
            EXPECT_EQ(zoneStatus, kStatusFailed);
            EXPECT_EQ(FailureOf(zone), failure) << FailureName(FailureOf(zone)) << "\n" << JoinedLog();
        } else {
            ASSERT_EQ(zoneStatus, kStatusReady) << JoinedLog();
            uint32_t target = 0, media = 0;
            ASSERT_EQ(ADS_GetTargetHandle("Banner1", target), kResultOk);
            ASSERT_EQ(ADS_GetTargetMedia(target, media), kResultOk);
            ASSERT_EQ(ADS_RequestMediaData(media), kResultOk);
            EXPECT_EQ(WaitFor(media), kStatusFailed);
            EXPECT_EQ(FailureOf(media), failure) << FailureName(FailureOf(media)) << "\n" << JoinedLog();
            const uint8_t* data = nullptr;
            size_t size = 0;
            EXPECT_NE(ADS_GetAdvertData(media, data, size), kResultOk);
        }
        uint32_t good = 0;
        EXPECT_EQ(ZoneStatus(kGoodZone, good), kStatusReady) << JoinedLog();
    }
    // The redirect was never followed: the good zone was asked for only by the client's
    // own requests, one after each case.
    size_t goodRequests = 0;
    for (const adserver::ServedRequest& request : server->Get().Served())
        goodRequests += request.path == "/v1/zones/Good";
    EXPECT_EQ(goodRequests, std::size(cases));
    // Server-sent names that broke the check never reach the log.
    EXPECT_EQ(JoinedLog().find("../x"), std::string::npos);
    EXPECT_EQ(JoinedLog().find(std::string(65, 'a')), std::string::npos);
}

TEST_F(AdHttpClient, AStoppedServerIsRefusedAtOnce) {
    StartClient();
    server->StopNow();
    uint32_t zone = 0;
    EXPECT_EQ(ZoneStatus(kZone, zone), kStatusFailed);
    EXPECT_EQ(FailureOf(zone), Failure::kRefused) << JoinedLog();
}

TEST_F(AdHttpClient, CloseWithATransferInFlightEndsWithinItsBoundAndASecondCloseDoesNothing) {
    WriteZone(kZone, ZoneOf("ad Banner1 7 4 pic 100\n"));
    StartClient();
    uint32_t zone = 0, target = 0;
    ASSERT_EQ(ZoneStatus(kZone, zone), kStatusReady);
    ASSERT_EQ(ADS_GetTargetHandle("Banner1", target), kResultOk);
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(ADS_UpdateTarget(target, 0, {1, 640, 480, 50, 0.25f}), kResultOk);
    server->Get().SetScript("/v1/zones/Stall", {.neverAnswer = true});
    server->Get().SetScript("/v1/impressions", {.neverAnswer = true});
    uint32_t stalled = 0;
    ASSERT_EQ(ADS_GetZoneHeaders("Stall", stalled), kResultOk);
    for (int round = 0; round < 20; ++round)
        ADS_NetUpdate();

    FakeClock::Step() = 5;
    const int64_t start = FakeClock::Now();
    EXPECT_EQ(ADS_Close(), kResultOk);
    const int64_t closed = FakeClock::Now();
    EXPECT_LE(closed - start, kCloseBoundMs + 2 * FakeClock::Step());
    EXPECT_NE(ADS_GetZoneHeaders("Stall", stalled), kResultOk); // closed: the null answers

    EXPECT_EQ(ADS_Close(), kResultOk);
    EXPECT_EQ(FakeClock::Now(), closed); // the second close read no clock, sent nothing
    bool attempted = false;
    for (int round = 0; round < 2000 && !attempted; ++round) {
        for (const adserver::ServedRequest& request : server->Get().Served())
            attempted = attempted || request.path == "/v1/impressions";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(attempted) << "the last report was not tried";
}

} // namespace
