// The small ad board of the items archive on the GL device, compared with stored
// pictures: first with the default picture of its ad, then with the picture our demo
// ad server (the run folder's adserver/, copied) sends for that ad, under its "NEW" band.
#include "ads/BannerAdElement.h"
#include "ads/BannerAdManager.h"
#include "ads/BannerServerHandler.h"
#include "core/FileSystem.h"
#include "core/TalvernFileSystem.h"
#include "render/TextureManager.h"
#include "tests/support/GLGraphics.h"
#include "tests/support/SceneLights.h"
#include "tests/support/TestSupport.h"
#include "tools/adserver/AdServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace {

// Takes one ad board through both of its pictures and compares each with a stored one. SetUp lays
// out the data in the test's folder, opens the archive, lights the scene and resets the shared ad
// manager. The test starts a local server, points the client at it, reads the board from its
// settings and updates the manager until the download is ready. The board takes up what has
// arrived only in its own Update, so each drawing follows one. TearDown closes the manager before
// the archive, the paths and the graphics go.
constexpr float kFrame = 1.0f / 60.0f;
// 2000 rounds with a sleep of at least 1 ms give the transfer 2 s or more of real time, while the
// manager is told that 2000 / 60, about 33 s, have passed.
constexpr int kDownloadRounds = 2000; // a guard against a hang, 1 ms apart

// The board at the origin facing +z, showing the ad "TalvernTyres".
constexpr const char* kBoardSettings =
    "class type: \"class BannerAdElement\"\n[BannerAdElement] \"board\"\n{\n[ClumpElement] \"board\"\n{\n"
    "[GameElement] \"board\"\n{\n}\n[Clump] \"clump\"\n{\n"
    "\"geometry\" \"<PP>\\items\\objects\\billboard_simple.dff\"\n\"textures\" \"<PP>\\items\\<TP>\"\n"
    "\"Position\" 0 0 0\n\"Orientation\" 1 0 0 0\n}\n}\n\"Banner name\" \"TalvernTyres\"\n}\n";

class AdBoardPicture : public testsupport::GLGraphics {
protected:
    void SetUp() override {
        StartGraphics(&world);
        // A failed ASSERT inside StartGraphics returns only from that function, so SetUp has to
        // look for it before it goes on.
        if (HasFatalFailure())
            return;
        namespace fs = std::filesystem;
        const std::string run = testsupport::RunFolder();
        // The recursive copy makes its target folder but not that folder's missing parents.
        fs::create_directories("data/pc");
        fs::copy(run + "/data/pc/BannerAd", "data/pc/BannerAd", fs::copy_options::recursive);
        fs::copy(run + "/adserver", "adserver", fs::copy_options::recursive);
        FileSystem* files = FileSystem::Instance();
        files->SetPath("<PP>", "data\\pc");
        files->SetPath("<TP>", "pc\\\\");
        RwInstallFileSystem();
        testsupport::AddRunArchive("items");
        TextureManager::Instance()->Init();
        ASSERT_TRUE(lights.Add(world, testsupport::LevelLighting()));
        LookAt({0, 2.2f, 5.0f}, {0, 2.2f, 0});
        manager = ads::BannerAdManager::Instance();
        manager->Reset();
    }
    void TearDown() override {
        // gtest runs TearDown even after a fatal failure in SetUp, which may have returned before
        // the manager was fetched.
        if (manager) {
            manager->ExitLevel();
            manager->Terminate();
            manager->Reset();
            manager->SetClientSettings(std::nullopt);
        }
        lights.Remove();
        TextureManager::Instance()->Clear();
        testsupport::RemoveRunArchive("items");
        RwUninstallFileSystem();
        FileSystem::Instance()->ClearPaths();
        StopGraphics(&world);
    }
    testsupport::Picture Draw(ads::BannerAdElement& board) {
        return DrawPicture(testsupport::LevelLighting().sky, [&] { board.Render(); });
    }

    World world;
    testsupport::SceneLights lights;
    ads::BannerAdManager* manager = nullptr;
};

TEST_F(AdBoardPicture, TheDefaultPictureThenTheServersPicture) {
    // A local of the test body, so the server is already gone when TearDown closes the manager.
    adserver::ServerThread server("adserver");
    ASSERT_TRUE(server.Running());
    kit::adclient::ClientSettings settings;
    settings.backend = kit::adclient::Backend::kHttp;
    settings.serverAddress = server.Address();
    manager->SetClientSettings(settings);
    ASSERT_TRUE(manager->Initialize());

    ads::BannerAdElement board;
    ASSERT_TRUE(testsupport::ReadSettings(kBoardSettings, board, "board"));
    ASSERT_FALSE(board.GetModel().IsDummy());
    board.Update(kFrame);
    ASSERT_EQ(board.GetTextureState(), ads::BannerAdElement::kDefaultShown);
    EXPECT_TRUE(testsupport::MatchesStoredPicture("adboard_default", Draw(board)));

    manager->InitLevel(1);
    ASSERT_TRUE(manager->IsLevelReady());
    // The loop updates the manager but not the board, and it ends on success or on the round limit
    // alike; the ASSERT after it tells the two apart.
    for (int round = 0; round < kDownloadRounds && !board.GetServerObject()->ready; ++round) {
        manager->Update(kFrame);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(board.GetServerObject()->ready);
    board.Update(kFrame);
    ASSERT_EQ(board.GetTextureState(), ads::BannerAdElement::kAdShown);
    EXPECT_TRUE(testsupport::MatchesStoredPicture("adboard_downloaded", Draw(board)));
}

} // namespace
