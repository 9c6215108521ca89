// The ad client's other two backends: the null one that the game has until a server is
// named (nothing starts, nothing answers 0), and the scripted fake that the ad manager's,
// the ad objects' and the billboards' tests drive.
#include "kit/adclient/fake.h"
#include "tests/kit/adclient/AdTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace kit::adclient;
using namespace adtest;

class AdClientBackends : public ::testing::Test {
protected:
    void SetUp() override {
        SetLogHook(RecordLog);
        LogLines().clear();
        fake::ClearCalls();
    }
    void TearDown() override {
        ADS_Close();
        Configure({});
        fake::SetScript({});
        SetLogHook(nullptr);
    }
};

TEST_F(AdClientBackends, WithNoServerNamedNothingStartsOrAnswers) {
    EXPECT_NE(ADS_Initialize(Startup()), kResultOk);
    uint32_t handle = 7;
    int status = 0;
    const uint8_t* data = reinterpret_cast<const uint8_t*>("x");
    size_t size = 1;
    EXPECT_NE(ADS_NetUpdate(), kResultOk);
    EXPECT_NE(ADS_GetZoneHeaders("Level1", handle), kResultOk);
    EXPECT_EQ(handle, 0u);
    EXPECT_NE(ADS_GetStatus(1, status), kResultOk);
    EXPECT_NE(ADS_GetTargetHandle("Banner1", handle), kResultOk);
    EXPECT_NE(ADS_GetTargetMedia(1, handle), kResultOk);
    EXPECT_NE(ADS_RequestMediaData(1), kResultOk);
    EXPECT_NE(ADS_GetAdvertData(1, data, size), kResultOk);
    EXPECT_EQ(data, nullptr);
    EXPECT_STREQ(ADS_GetMediaName(1), "");
    EXPECT_EQ(ADS_GetMediaType(1), 0);
    EXPECT_EQ(ADS_UpdateTarget(1, 0, {}), kResultUnknownHandle);
    EXPECT_EQ(ADS_Close(), kResultOk);
    EXPECT_EQ(ADS_Close(), kResultOk);
    EXPECT_NE(JoinedLog().find("no ad server configured"), std::string::npos);
}

TEST_F(AdClientBackends, TheStartChecksItsRecord) {
    ClientSettings settings;
    settings.backend = Backend::kFake;
    Configure(settings);
    std::array<uint8_t, kKeyBlobBytes> wrongLength{};
    wrongLength[0] = 148;
    struct Case {
        const char* what;
        AdClientStartup startup;
        bool starts;
    } cases[] = {
        {"the record", Startup(), true},
        {"no product id", {nullptr, KeyBlob(), 4, 0, 0}, false},
        {"an empty product id", {"", KeyBlob(), 4, 0, 0}, false},
        {"a product id with a newline", {"a\nb", KeyBlob(), 4, 0, 0}, false},
        {"no key blob", {kProductId, nullptr, 4, 0, 0}, false},
        {"a key blob of another length", {kProductId, wrongLength.data(), 4, 0, 0}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ADS_Initialize(c.startup) == kResultOk, c.starts) << c.what;
        ADS_Close();
    }
    EXPECT_EQ(JoinedLog().find(kProductId), std::string::npos);
}

TEST_F(AdClientBackends, TheFakeAnswersAsScriptedAndRecordsEveryCall) {
    fake::Script script;
    script.zonePendingPolls = 2;
    fake::Ad ad;
    ad.name = "Banner1";
    ad.mediaName = "pic_one";
    ad.mediaType = kMediaTga;
    ad.data = {1, 2, 3};
    ad.dataPendingPolls = 1;
    script.ads.push_back(ad);
    fake::Ad broken;
    broken.name = "Banner2";
    broken.targetStatus = kStatusFailed;
    script.ads.push_back(broken);
    fake::SetScript(script);
    ClientSettings settings;
    settings.backend = Backend::kFake;
    Configure(settings);
    ASSERT_EQ(ADS_Initialize(Startup()), kResultOk);

    uint32_t zone = 0, target = 0, failing = 0, media = 0, none = 0;
    int status = 0;
    ASSERT_EQ(ADS_GetZoneHeaders("Level3", zone), kResultOk);
    for (int wanted : {kStatusPending, kStatusPending, kStatusReady}) {
        ASSERT_EQ(ADS_GetStatus(zone, status), kResultOk);
        EXPECT_EQ(status, wanted);
    }
    ASSERT_EQ(ADS_GetTargetHandle("Banner1", target), kResultOk);
    ASSERT_EQ(ADS_GetTargetHandle("Banner2", failing), kResultOk);
    EXPECT_NE(ADS_GetTargetHandle("Banner3", none), kResultOk);
    ADS_GetStatus(failing, status);
    EXPECT_EQ(status, kStatusFailed);
    ASSERT_EQ(ADS_GetTargetMedia(target, media), kResultOk);
    ASSERT_EQ(ADS_RequestMediaData(media), kResultOk);
    for (int wanted : {kStatusPending, kStatusReady}) {
        ADS_GetStatus(media, status);
        EXPECT_EQ(status, wanted);
    }
    const uint8_t* data = nullptr;
    size_t size = 0;
    ASSERT_EQ(ADS_GetAdvertData(media, data, size), kResultOk);
    EXPECT_EQ(std::vector<uint8_t>(data, data + size), ad.data);
    EXPECT_STREQ(ADS_GetMediaName(media), "pic_one");
    EXPECT_EQ(ADS_GetMediaType(media), kMediaTga);
    EXPECT_EQ(ADS_UpdateTarget(target, media, {1, 640, 480, 90, 0.5f}), kResultOk);
    EXPECT_EQ(ADS_UpdateTarget(media, 0, {}), kResultUnknownHandle);
    ADS_Close();

    // One counter for every kind of handle.
    EXPECT_TRUE(zone < target && target < failing && failing < media);
    const std::vector<fake::Call> updates = fake::CallsOf("ADS_UpdateTarget");
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[0].handle, target);
    EXPECT_EQ(updates[0].mediaHandle, media);
    EXPECT_EQ(updates[0].record.size, 90);
    EXPECT_EQ(updates[1].result, kResultUnknownHandle);
    const std::vector<fake::Call>& calls = fake::Calls();
    EXPECT_EQ(calls.front().operation, "ADS_Initialize");
    EXPECT_EQ(calls[1].operation, "ADS_GetZoneHeaders");
    EXPECT_EQ(calls[1].text, "Level3");
    EXPECT_EQ(calls.back().operation, "ADS_Close");
    EXPECT_EQ(fake::CallsOf("ADS_GetStatus").size(), 6u);
}

} // namespace
