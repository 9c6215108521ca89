// Level 1's four ad boards against our demo ad server (the run folder's adserver/,
// copied): within 120 frames of the race every board shows the server's picture, and
// the impressions the client reports at its close count the two boards seen from the
// grid as in view. With the server stopped the boards keep their defaults and the race
// runs on.
#include "ads/BannerAdElement.h"
#include "ads/BannerAdManager.h"
#include "ads/BannerServerHandler.h"
#include "frontend/BrisanMenu.h"
#include "tests/ingame/LevelFixture.h"
#include "tests/support/TestSupport.h"
#include "tools/adserver/AdServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using ads::BannerAdElement;

constexpr float kFrame = 1.0f / 60.0f;
constexpr auto kFramePeriod = std::chrono::microseconds(16667);
constexpr int kDownloadFrames = 120;
constexpr int kRaceFrames = 600;
constexpr size_t kBoards = 4;
// The ads of the two boards by the start straight, turned to the grid.
constexpr const char* kGridAds[] = {"TalvernTyres", "KolvoCola"};

class AdBoards : public gametest::GameBrisanLevel {
protected:
    void SetUp() override {
        GameBrisanLevel::SetUp();
        if (HasFatalFailure())
            return;
        std::filesystem::copy(testsupport::RunFolder() + "/adserver", "adserver",
                              std::filesystem::copy_options::recursive);
        manager = ads::BannerAdManager::Instance();
        manager->Reset();
    }
    void TearDown() override {
        if (state)
            Unload();
        if (manager) {
            manager->Terminate();
            manager->Reset();
            manager->SetClientSettings(std::nullopt);
        }
        GameBrisanLevel::TearDown();
    }
    void StartClient(const std::string& address) {
        kit::adclient::ClientSettings settings;
        settings.backend = kit::adclient::Backend::kHttp;
        settings.serverAddress = address;
        manager->SetClientSettings(settings);
        ASSERT_TRUE(manager->Initialize());
    }
    // The level loaded, the race started from its start screen and its first frame run.
    GameBrisan& Race() {
        GameBrisan& game = Load();
        TypeEnterOnTheMenu(game, kFrame);
        game.Update(kFrame);
        return game;
    }
    static std::vector<BannerAdElement*> Boards(const GameBrisan& game) {
        std::vector<BannerAdElement*> boards;
        for (GameElement* element : game.GetElements()) {
            if (auto* board = dynamic_cast<BannerAdElement*>(element))
                boards.push_back(board);
        }
        return boards;
    }
    static bool AllShowTheirAds(const std::vector<BannerAdElement*>& boards) {
        for (const BannerAdElement* board : boards) {
            if (board->GetTextureState() != BannerAdElement::kAdShown)
                return false;
        }
        return true;
    }
    // The in-view count of each ad in the server's log: "imp <ad> <samples> <inView> ...".
    static std::map<std::string, long> InViewCounts() {
        std::map<std::string, long> counts;
        std::istringstream lines(testsupport::ReadFile("adserver/impressions.log"));
        std::string word, ad;
        long samples = 0, inView = 0;
        while (lines >> word >> ad >> samples >> inView) {
            if (word == "imp")
                counts[ad] += inView;
            std::getline(lines, word);
        }
        return counts;
    }

    ads::BannerAdManager* manager = nullptr;
};

TEST_F(AdBoards, TheServersPicturesReplaceTheDefaultsAndTheGridSeesItsBoards) {
    adserver::ServerThread server("adserver");
    ASSERT_TRUE(server.Running());
    StartClient(server.Address());
    GameBrisan& game = Race();
    ASSERT_TRUE(manager->IsLevelReady());
    const std::vector<BannerAdElement*> boards = Boards(game);
    ASSERT_EQ(boards.size(), kBoards);
    std::vector<kit::gfx::Texture*> defaults;
    for (const BannerAdElement* board : boards) {
        EXPECT_EQ(board->GetTextureState(), BannerAdElement::kDefaultShown) << board->GetName();
        defaults.push_back(board->GetAdTexture());
    }

    // The frames at the game's pace: the transfers run in real time beside them.
    int frame = 0;
    for (; frame < kDownloadFrames && !AllShowTheirAds(boards); ++frame) {
        const auto start = std::chrono::steady_clock::now();
        game.Update(kFrame);
        std::this_thread::sleep_until(start + kFramePeriod);
    }
    EXPECT_TRUE(AllShowTheirAds(boards)) << "after " << frame << " frames";
    for (size_t i = 0; i < boards.size(); ++i) {
        EXPECT_NE(boards[i]->GetAdTexture(), nullptr) << boards[i]->GetName();
        EXPECT_NE(boards[i]->GetAdTexture(), defaults[i]) << boards[i]->GetName();
    }

    Unload();
    manager->Terminate(); // the close sends the counters
    const std::map<std::string, long> inView = InViewCounts();
    for (const char* ad : kGridAds) {
        ASSERT_TRUE(inView.count(ad)) << ad;
        EXPECT_GT(inView.at(ad), 0) << ad;
    }
}

TEST_F(AdBoards, WithTheServerStoppedTheDefaultsStayAndTheRaceRunsOn) {
    std::string address;
    {
        adserver::ServerThread server("adserver");
        ASSERT_TRUE(server.Running());
        address = server.Address();
    }
    StartClient(address);
    GameBrisan& game = Race();
    EXPECT_FALSE(manager->IsLevelReady());
    const std::vector<BannerAdElement*> boards = Boards(game);
    ASSERT_EQ(boards.size(), kBoards);
    for (int frame = 0; frame < kRaceFrames; ++frame)
        game.Update(kFrame);
    for (const BannerAdElement* board : boards) {
        EXPECT_EQ(board->GetTextureState(), BannerAdElement::kDefaultShown) << board->GetName();
        EXPECT_NE(board->GetAdTexture(), nullptr) << board->GetName();
    }
    EXPECT_GT(GameParameters::Instance()->raceTime, 0.0f);
    EXPECT_FALSE(std::filesystem::exists("adserver/impressions.log"));
}

} // namespace
