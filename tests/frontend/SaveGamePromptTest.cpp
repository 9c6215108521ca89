// The save game's prompts over the menus: OK closes one only once it is fully shown and
// its delay has passed, other answers never do, and the menu manager answers nothing
// while one is open; a prompt screen that is missing opens no prompt; a game state's
// end closes it.
#include "core/FileSystem.h"
#include "core/MessageServer.h"
#include "frontend/BrisanMenu.h"
#include "frontend/FrontendClasses.h"
#include "frontend/SaveGameMenu.h"
#include "frontend/SaveGamePC.h"
#include "tests/support/ScriptedInput.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

constexpr const char* kFrontEndScreens = "data/pc/Menu/menuxml.dat";
constexpr float kFrame = 0.05f;
// Bounds the frame loop: 3 s at 0.05 s a frame is about 60 frames, so a prompt that never closes
// still ends the test.
constexpr float kLongEnough = 3.0f;

class SavePrompt : public ::testing::Test {
protected:
    void SetUp() override {
        MessageServer::Instance()->Init();
        RegisterFrontendClasses();
        FileSystem* files = FileSystem::Instance();
        files->SetPath("<PP>", "data\\pc");
        files->SetPath("<CP>", "data\\common");
        std::filesystem::create_directories("data/pc/Menu");
        // Called without options, copy_file throws when the target exists and makes no folders, so
        // the folder comes first and the working folder must not hold the file yet.
        std::filesystem::copy_file(testsupport::RunFolder() + "/" + kFrontEndScreens, kFrontEndScreens);
        files->AddDataFile("<PP>\\Menu\\menuxml.dat", false);
        // A prompt whose OK answers what the row asks (loose, beside the archive's).
        std::filesystem::create_directories("data/common/Menu/Screens");
        for (const char* answer : {"0", "-1"}) {
            // The minus sign stays out of the file name: answer "0" goes to test_answer_0.xml and
            // "-1" to test_answer_m1.xml, while the command keeps "Return -1".
            testsupport::WriteFile(
                std::string("data/common/Menu/Screens/test_answer_") + (answer[0] == '-' ? "m1" : answer) +
                    ".xml",
                std::string(
                    "<Screen selected=\"ok\"><TextButton name=\"ok\" position=\"0,420\" text=\"%30104%\" "
                    "OnSelect=\"Return ") +
                    answer + "\"/></Screen>");
        }
        // The prompt menu is one shared instance, so a test starts by closing whatever it may
        // still hold.
        SaveGameMenu::Instance()->Close();
    }
    void TearDown() override {
        // The prompt closes first, while the archive, paths and message server still stand; the
        // archive goes before the path its name is written with.
        SaveGameMenu::Instance()->Close();
        FileSystem* files = FileSystem::Instance();
        files->RemoveDataFile("<PP>\\Menu\\menuxml.dat");
        files->RemovePath("<PP>");
        files->RemovePath("<CP>");
        MessageServer::Instance()->Shutdown();
    }
};

TEST_F(SavePrompt, OkClosesOnlyOnceShownAndTheDelayHasPassed) {
    struct Row {
        const char* screen;
        bool closes;
    };
    for (const Row& row :
         {Row{"pc_write_ok", true}, Row{"test_answer_0", false}, Row{"test_answer_m1", false}}) {
        SCOPED_TRACE(row.screen);
        testsupport::ScriptedInput keys;
        SaveGamePC::Instance()->SetMenu(row.screen, 0, SaveGamePC::kPromptDelay);
        SaveGameMenu* prompt = SaveGameMenu::Instance();
        ASSERT_TRUE(prompt->HasScreen());
        // Minus one means not yet. Both instants are read after the frame's time is added, so
        // something seen in the first frame counts as 0.05.
        float time = 0.0f, shownAt = -1.0f, closedAt = -1.0f;
        // OK pressed every other frame from the first.
        for (int frame = 0; time < kLongEnough && closedAt < 0.0f; ++frame) {
            // Press and release alternate so that each press is a new one; OK held down would be a
            // single press lasting the whole loop.
            if (frame % 2 == 0) {
                keys.Set(BrisanMenu::kActionSelect, 1.0f);
            } else {
                keys.Release(BrisanMenu::kActionSelect);
            }
            // The loop updates the prompt only through the manager, whose answer must be 0 even in
            // the frame that closes the prompt.
            EXPECT_EQ(BrisanMenu::Instance()->Update(kFrame), 0) << "the manager answers nothing meanwhile";
            time += kFrame;
            if (shownAt < 0.0f && prompt->IsShown()) {
                shownAt = time;
            }
            if (!prompt->HasScreen()) {
                closedAt = time;
            }
        }
        // Stops here if the prompt was never shown: with shownAt at -1 the differences below would
        // mean nothing.
        ASSERT_GT(shownAt, 0.0f) << "the prompt fades in";
        if (row.closes) {
            ASSERT_GT(closedAt, 0.0f);
            // Times are sums of 0.05 steps, so half a frame absorbs the rounding. The upper bound
            // allows three frames, as OK is pressed only every second frame.
            EXPECT_GE(closedAt - shownAt, SaveGamePC::kPromptDelay - kFrame / 2);
            EXPECT_LE(closedAt - shownAt, SaveGamePC::kPromptDelay + 3 * kFrame);
        } else {
            EXPECT_LT(closedAt, 0.0f) << "closed at " << closedAt;
            EXPECT_TRUE(prompt->HasScreen());
        }
        prompt->Close();
    }
}

TEST_F(SavePrompt, AMissingPromptScreenOpensNoPrompt) {
    SaveGamePC::Instance()->SetMenu("pc_no_such_prompt", 0, SaveGamePC::kPromptDelay);
    EXPECT_FALSE(SaveGameMenu::Instance()->HasScreen());
    EXPECT_NE(testsupport::ReadLog().find("SaveGameMenu::SetMenu could not find menu <pc_no_such_prompt>"),
              std::string::npos);
    EXPECT_EQ(SaveGameMenu::Instance()->Update(kFrame), 0);
}

TEST_F(SavePrompt, ASwitchWithoutFadeShowsTheNextPromptAtOnce) {
    SaveGameMenu* prompt = SaveGameMenu::Instance();
    prompt->ShowMenu("pc_write_ok", false);
    ASSERT_TRUE(prompt->HasScreen());
    // No Update comes between the two calls, so this one replaces a prompt that has not had a
    // frame; one frame later the new name must be current and fully shown.
    prompt->ShowMenu("pc_write_failed", false);
    prompt->Update(kFrame);
    EXPECT_EQ(prompt->GetCurrentName(), "pc_write_failed");
    EXPECT_TRUE(prompt->IsShown());
    prompt->ShowMenu(SaveGameMenu::kCloseName, false);
    prompt->Update(kFrame);
    EXPECT_FALSE(prompt->HasScreen());
}

TEST_F(SavePrompt, TheMenusShuttingDownCloseAnOpenPrompt) {
    SaveGamePC::Instance()->SetMenu("pc_write_failed", 0, SaveGamePC::kPromptDelay);
    ASSERT_TRUE(SaveGameMenu::Instance()->HasScreen());
    BrisanMenu::Instance()->Shutdown(); // a game state's exit: the prompt's fonts and pictures go
    EXPECT_FALSE(SaveGameMenu::Instance()->HasScreen());
}

} // namespace
