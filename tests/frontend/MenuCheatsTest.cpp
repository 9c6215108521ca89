// The menus' cheat sequences entered as the player enters them, Shift with the arrows
// read after the menu input: each record of the table runs its cheat from its six inputs
// in order, a "menu select" in between empties the ring, a record entered twice in a row
// runs twice, and the record without a cheat changes nothing.
#include "frontend/BrisanMenu.h"
#include "core/FileSystem.h"
#include "core/InputController.h"
#include "core/InputMapper.h"
#include "core/MessageServer.h"
#include "frontend/FrontendClasses.h"
#include "game/GameParameters.h"
#include "game/SaveData.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// Shift with Up, Down, Left, Right; the codes 0 to 3 of the cheat table.
constexpr int kShiftArrows[] = {72, 73, 70, 71};

// The actions held in this frame, for any player.
class Keys : public InputMapper {
public:
    std::set<int> down;
    bool EnableDevice(const char*) override { return true; }
    bool DisableDevice(const char*) override { return true; }
    float GetValue(int action, int) override { return down.count(action) ? 1.0f : 0.0f; }
    void Update(float) override {}
    bool AnyInput() override { return !down.empty(); }
};

class MenuCheats : public ::testing::Test {
protected:
    void SetUp() override {
        MessageServer::Instance()->Init();
        RegisterFrontendClasses();
        FileSystem::Instance()->SetPath("<CP>", "data\\common");
        testsupport::WriteFile("data/common/Menu/Screens/cheats.xml",
                               R"(<Screen selected="go"><TextButton name="go"/></Screen>)");
        InputController::Instance()->RegisterInputMapper(&keys);
        kept = *parameters;
        parameters->GetSaveData(true)->Reset();
        menu->Init(true);
        menu->SwitchTo("cheats");
        Frame({});
        ASSERT_EQ(menu->menu, "cheats");
    }
    void TearDown() override {
        menu->Shutdown();
        InputController::Instance()->UnregisterInputMapper(&keys);
        *parameters = kept;
        parameters->GetSaveData(true)->Reset();
        FileSystem::Instance()->RemovePath("<CP>");
        MessageServer::Instance()->Shutdown();
    }
    // One update with the actions down, then one with nothing down.
    void Frame(std::set<int> down) {
        keys.down = std::move(down);
        menu->Update(0.01f);
        keys.down.clear();
        menu->Update(0.01f);
    }
    void Enter(const std::vector<int>& codes) {
        for (int code : codes) {
            Frame({kShiftArrows[code]});
        }
    }
    void Select() { Frame({BrisanMenu::kActionSelect}); }
    SaveData* Record() { return parameters->GetSaveData(true); }

    Keys keys;
    BrisanMenu* menu = BrisanMenu::Instance();
    GameParameters* parameters = GameParameters::Instance();
    GameParameters kept;
};

TEST_F(MenuCheats, EachRecordRunsItsCheatFromItsSixInputs) {
    const struct {
        std::vector<int> codes;
        std::function<bool(GameParameters&, SaveData&)> ran;
    } kRecords[] = {
        {{2, 3, 1, 1, 0, 2},
         [](GameParameters&, SaveData& record) {
             bool all = true;
             for (int bike = 0; bike < 18; ++bike) {
                 all = all && record.IsBikeUnlocked(bike);
             }
             return all;
         }},
        {{3, 1, 2, 2, 0, 1},
         [](GameParameters&, SaveData& record) {
             bool all = true;
             for (int track = 1; track <= 24; ++track) {
                 all = all && record.IsTrackUnlocked(track);
             }
             return all;
         }},
        {{1, 3, 3, 2, 0, 0},
         [](GameParameters&, SaveData& record) { return record.IsBikeUnlocked(9) && !record.IsBikeUnlocked(10); }},
        {{2, 2, 3, 0, 3, 1}, [](GameParameters& p, SaveData&) { return p.forcedResult == 1; }},
        {{1, 2, 1, 1, 2, 2}, [](GameParameters& p, SaveData&) { return p.forcedResult == 2; }},
        {{0, 1, 1, 3, 1, 0}, [](GameParameters& p, SaveData&) { return p.forcedResult == 3; }},
        {{2, 0, 0, 3, 3, 0}, [](GameParameters& p, SaveData&) { return p.soakTest && p.soakValue == 3; }},
    };
    for (const auto& row : kRecords) {
        Record()->Reset();
        parameters->forcedResult = 0;
        parameters->soakTest = false;
        parameters->soakValue = 0;
        parameters->turn_player = 2;
        parameters->bike[2] = 9; // the bike the second player has chosen
        Select(); // a fresh ring
        Enter({row.codes.begin(), row.codes.end() - 1});
        EXPECT_FALSE(row.ran(*parameters, *Record())) << "five of six: " << row.codes[0] << row.codes[1];
        Enter({row.codes.back()});
        EXPECT_TRUE(row.ran(*parameters, *Record())) << row.codes[0] << row.codes[1] << row.codes[2];
    }
}

TEST_F(MenuCheats, ASelectInBetweenEmptiesTheRingAndARecordRunsEachTimeItIsEntered) {
    const std::vector<int> win = {2, 2, 3, 0, 3, 1};
    Enter({2, 2, 3});
    Select();
    Enter({0, 3, 1});
    EXPECT_EQ(parameters->forcedResult, 0) << "the select broke the sequence";
    for (int time = 0; time < 2; ++time) {
        parameters->forcedResult = 0;
        Enter(win);
        EXPECT_EQ(parameters->forcedResult, 1) << "entry " << time;
    }
}

TEST_F(MenuCheats, TheRecordWithoutACheatChangesNothing) {
    parameters->forcedResult = 0;
    parameters->soakTest = false;
    const SaveData before = *Record();
    Enter({3, 3, 2, 1, 1, 0});
    EXPECT_EQ(std::memcmp(&before, Record(), sizeof before), 0);
    EXPECT_EQ(parameters->forcedResult, 0);
    EXPECT_FALSE(parameters->soakTest);
}

} // namespace
