#pragma once
// Shared by the ad manager's tests: the manager on the scripted client with a sleeper
// that counts instead of sleeping and the picture writer inline (each step done within
// its frame), and the trace lines of the ad code.
#include "ads/AdTrace.h"
#include "ads/BannerAdManager.h"
#include "ads/BannerServerHandler.h"
#include "kit/adclient/fake.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace adstest {

using namespace kit::adclient;

inline int& Sleeps() {
    static int sleeps = 0;
    return sleeps;
}
inline void CountSleep(int /*milliseconds*/) { ++Sleeps(); }

inline std::string& Traced() {
    static std::string text;
    return text;
}
inline void RecordTrace(const std::string& line) { Traced() += line; }

inline int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// A fresh manager of a fresh run on the fake client: traces recorded, sleeps counted, the
// picture writer inline. StopFakeManager ends it and puts every hook back.
inline ads::BannerAdManager* StartFakeManager() {
    ads::SetTraceHook(RecordTrace);
    Traced().clear();
    Sleeps() = 0;
    ads::BannerAdManager* manager = ads::BannerAdManager::Instance();
    manager->Reset();
    ClientSettings settings;
    settings.backend = Backend::kFake;
    manager->SetClientSettings(settings);
    manager->SetSleeper(CountSleep);
    ads::BannerServerHandler::Instance()->Writer().SetInline(true);
    return manager;
}

inline void StopFakeManager(ads::BannerAdManager* manager) {
    manager->ExitLevel();
    manager->Terminate();
    manager->Reset();
    manager->SetClientSettings(std::nullopt);
    manager->SetSleeper(nullptr);
    ads::BannerServerHandler::Instance()->Writer().SetInline(false);
    fake::SetScript({});
    Configure({});
    ads::SetTraceHook(nullptr);
}

// A fresh manager of a fresh run, on the fake client with `script`.
class FakeAds : public ::testing::Test {
protected:
    void SetUp() override { manager = StartFakeManager(); }
    void TearDown() override { StopFakeManager(manager); }
    void Start(const fake::Script& script) {
        fake::SetScript(script);
        ASSERT_TRUE(manager->Initialize());
        fake::ClearCalls();
    }
    static std::vector<std::string> Operations() {
        std::vector<std::string> operations;
        for (const fake::Call& call : fake::Calls()) {
            operations.push_back(call.operation);
        }
        return operations;
    }

    ads::BannerAdManager* manager = nullptr;
};

} // namespace adstest
