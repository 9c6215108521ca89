// The menu manager's screen changes (a fade waits for the fade-out, a switch does not,
// switches that chase each other stop, a fade asked by "OnLoad" happens, a screen that
// cannot be loaded keeps the current one), its exit fade, the typed characters of the
// name entry and debriefing screens, the item operations and the bar texts.
#include "frontend/BrisanMenu.h"
#include "core/FileSystem.h"
#include "core/InputController.h"
#include "core/InputMapper.h"
#include "core/MainProgram.h"
#include "core/MessageNames.h"
#include "core/MessageServer.h"
#include "core/Registries.h"
#include "frontend/FrontendClasses.h"
#include "game/GameParameters.h"
#include "game/SaveData.h"
#include "tests/frontend/MenuTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Player 0's menu select and the text typed in the frame.
class Keys : public InputMapper {
public:
    bool select = false;
    std::string typed;
    std::string GetTypedText() override { return typed; }
    bool EnableDevice(const char*) override { return true; }
    bool DisableDevice(const char*) override { return true; }
    float GetValue(int action, int player) override {
        if (player != 0 || action != BrisanMenu::kActionSelect)
            return kNotHandled;
        return select ? 1.0f : 0.0f;
    }
    void Update(float) override {}
    bool AnyInput() override { return select || !typed.empty(); }
};

// A selectable item that records the messages it gets.
class RecordingItem : public menutest::TestItem {
public:
    intptr_t OnMessage(int messageId, void* data) override {
        std::string name;
        MessageServer::Instance()->GetMessageName(messageId, name);
        if (messages::kKeyPress.Is(messageId) && data) {
            name += std::string(" ") + *static_cast<const char*>(data);
        }
        received.push_back(name);
        return 0;
    }
    static std::vector<std::string> received;
};
std::vector<std::string> RecordingItem::received;
MenuItem* MakeRecordingItem() { return new RecordingItem(); }

// The test's screens.
const struct {
    const char* name;
    const char* text;
} kScreens[] = {
    {"m_a", R"(<Screen selected="go"><TextButton name="go" OnSelect="SetMenu m_b"/></Screen>)"},
    {"m_b", R"(<Screen><TextButton name="b"/></Screen>)"},
    {"m_force", R"(<Screen OnLoad="SwitchMenu m_b"/>)"},
    {"m_onward", R"(<Screen OnLoad="SetMenu m_b"><TextButton name="o"/></Screen>)"},
    {"m_ping", R"(<Screen OnLoad="SwitchMenu m_pong"/>)"},
    {"m_pong", R"(<Screen OnLoad="SwitchMenu m_ping"/>)"},
    {"m_exit5", R"(<Screen selected="go"><TextButton name="go" OnSelect="FinalFadeReturn 5"/></Screen>)"},
    {"m_exit0", R"(<Screen selected="go"><TextButton name="go" OnSelect="FinalFadeReturn 0"/></Screen>)"},
    {"m_exitx", R"(<Screen selected="go"><TextButton name="go" OnSelect="FinalFadeReturn x"/></Screen>)"},
    {"debriefing",
     R"(<Screen selected="keys"><RecordingItem name="keys" selectable="1"/></Screen>)"},
};

class BrisanMenuManager : public ::testing::Test {
protected:
    void SetUp() override {
        MessageServer::Instance()->Init();
        RegisterFrontendClasses();
        MenuItemRegistry().Register("MenuRecordingItem", &MakeRecordingItem);
        FileSystem::Instance()->SetPath("<CP>", "data\\common");
        for (const auto& screen : kScreens) {
            testsupport::WriteFile(std::string("data/common/Menu/Screens/") + screen.name + ".xml", screen.text);
        }
        InputController::Instance()->RegisterInputMapper(&keys);
        MainProgram::Instance()->RequestGame("");
        RecordingItem::received.clear();
        menu->Init(true);
    }
    void TearDown() override {
        menu->Shutdown();
        InputController::Instance()->UnregisterInputMapper(&keys);
        FileSystem::Instance()->RemovePath("<CP>");
        MessageServer::Instance()->Shutdown();
    }
    // Updates without a key until every item's slide is over.
    void Settle() {
        for (int frame = 0; frame < kSettleFrames; ++frame) {
            menu->Update(0.1f);
        }
    }
    // One update with select down, one with it up: the answers of both.
    int PressSelect() {
        keys.select = true;
        const int answer = menu->Update(0.1f);
        keys.select = false;
        return answer + menu->Update(0.1f);
    }
    int Transition() const { return menu->GetScreen()->GetTransitionState(); }
    static size_t Count(const std::string& text, const std::string& part) {
        size_t count = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
            ++count;
        }
        return count;
    }
    static constexpr int kSettleFrames = 10;
    BrisanMenu* menu = BrisanMenu::Instance();
    Keys keys;
};

TEST_F(BrisanMenuManager, AFadeWaitsForTheFadeOutAndASwitchOrAScreenChangeWithoutScreenDoesNot) {
    // A fade: the next screen comes on the first update that finds the old one faded out.
    menu->SetMenu("m_a");
    Settle();
    keys.select = true;
    menu->Update(0.01f);
    keys.select = false;
    EXPECT_EQ(menu->GetPendingMenu(), "m_b");
    EXPECT_EQ(Transition(), Menu::kTransitionFadingOut);
    int updates = 0;
    while (menu->menu == "m_a" && updates < 100) {
        EXPECT_NE(Transition(), Menu::kTransitionFadedOut) << "a faded-out screen stays one update";
        menu->Update(0.05f);
        ++updates;
    }
    EXPECT_GT(updates, 2);
    ASSERT_EQ(menu->menu, "m_b");
    EXPECT_EQ(Transition(), Menu::kTransitionFadingIn);
    EXPECT_TRUE(menu->GetPendingMenu().empty());

    // A switch: the next update, the old screen still shown; so also a screen whose
    // "OnLoad" switches on.
    const struct {
        const char* to;
        const char* arrives;
    } kSwitches[] = {{"m_a", "m_a"}, {"m_force", "m_b"}};
    for (const auto& row : kSwitches) {
        Settle();
        menu->SwitchTo(row.to);
        menu->Update(0.01f);
        EXPECT_EQ(menu->menu, row.arrives) << row.to;
        EXPECT_EQ(Transition(), Menu::kTransitionFadingIn) << row.to;
    }

    // Without a screen a fade loads at once.
    menu->Shutdown();
    menu->Init(true);
    menu->FadeTo("m_b");
    menu->Update(0.01f);
    EXPECT_EQ(menu->menu, "m_b");
}

TEST_F(BrisanMenuManager, SwitchesChasingEachOtherStopAfterEightLoadsAndAFadeFromOnLoadHappens) {
    menu->SetMenu("m_a");
    const std::string before = testsupport::ReadLog();
    menu->SwitchTo("m_ping");
    menu->Update(0.01f);
    const std::string log = testsupport::ReadLog().substr(before.size());
    EXPECT_EQ(Count(log, "BrisanMenu: m_p"), size_t(BrisanMenu::kMaxForcedLoads));
    EXPECT_NE(log.find("keep switching to each other"), std::string::npos);
    EXPECT_TRUE(menu->GetPendingMenu().empty());
    const std::string stopped = menu->menu;
    menu->Update(0.01f);
    EXPECT_EQ(menu->menu, stopped);

    // "OnLoad" fades on: the new screen fades out at once, then the next one comes.
    menu->SwitchTo("m_onward");
    menu->Update(0.01f);
    EXPECT_EQ(menu->menu, "m_onward");
    EXPECT_EQ(Transition(), Menu::kTransitionFadingOut);
    Settle();
    EXPECT_EQ(menu->menu, "m_b");
}

TEST_F(BrisanMenuManager, AScreenThatCannotBeLoadedKeepsTheCurrentOne) {
    const struct {
        const char* name;
        const char* logged;
    } kCases[] = {
        {"m_missing", "could not find menu <m_missing>"},
        {"../m_b", "is no screen name"},
        {"m b", "is no screen name"},
    };
    menu->SetMenu("m_a");
    for (const auto& row : kCases) {
        Settle();
        menu->SwitchTo(row.name);
        menu->Update(0.01f);
        EXPECT_EQ(menu->menu, "m_a") << row.name;
        ASSERT_NE(menu->GetScreen(), nullptr) << row.name;
        EXPECT_EQ(Transition(), Menu::kTransitionFadingIn) << row.name;
        EXPECT_NE(testsupport::ReadLog().find(row.logged), std::string::npos) << row.name;
    }
    Settle();
    EXPECT_EQ(PressSelect(), 0); // the kept screen takes input again
    EXPECT_EQ(menu->GetPendingMenu(), "m_b");
}

TEST_F(BrisanMenuManager, TheExitFadeRunsOneSecondThenAnswersOrRequestsTheRace) {
    const struct {
        const char* screen;
        int answer;
        const char* requested;
    } kCases[] = {
        {"m_exit5", 5, ""},
        {"m_exit0", 0, BrisanMenu::kInGameState},
    };
    for (const auto& row : kCases) {
        MainProgram::Instance()->RequestGame("");
        menu->SetMenu(row.screen);
        Settle();
        keys.select = true;
        EXPECT_EQ(menu->Update(0.1f), 0) << row.screen;
        keys.select = false;
        ASSERT_TRUE(menu->IsExitFading()) << row.screen;
        float timer = menu->GetExitTimer();
        EXPECT_FLOAT_EQ(timer, BrisanMenu::kExitFadeSeconds);
        // Four quarters run the timer out; a select meanwhile starts nothing.
        for (int quarter = 0; quarter < 4; ++quarter) {
            keys.select = quarter % 2 == 0;
            EXPECT_EQ(menu->Update(0.25f), 0) << row.screen;
            EXPECT_LT(menu->GetExitTimer(), timer);
            timer = menu->GetExitTimer();
        }
        keys.select = false;
        EXPECT_FLOAT_EQ(timer, 0.0f);
        EXPECT_EQ(MainProgram::Instance()->GetRequestedGame(), "") << row.screen;
        EXPECT_EQ(menu->Update(0.25f), row.answer) << row.screen;
        EXPECT_FALSE(menu->IsExitFading());
        EXPECT_EQ(MainProgram::Instance()->GetRequestedGame(), row.requested) << row.screen;
        EXPECT_EQ(menu->Update(0.25f), 0) << row.screen;
    }

    // A malformed result warns and starts no fade.
    menu->SetMenu("m_exitx");
    Settle();
    PressSelect();
    EXPECT_FALSE(menu->IsExitFading());
    EXPECT_NE(testsupport::ReadLog().find("FinalFadeReturn"), std::string::npos);
}

// Every character typed in a frame reaches the selected item, in order, each as a key
// press and a select: two keys in one frame, and one letter twice, lose nothing.
TEST_F(BrisanMenuManager, EveryCharacterTypedInAFrameGoesToTheDebriefingInOrder) {
    menu->SetMenu("debriefing");
    Settle();
    const struct {
        const char* typed;
        std::vector<std::string> received;
    } kSteps[] = {
        {"A", {"key press A", "menu select"}},
        {"", {}},
        {"VD", {"key press V", "menu select", "key press D", "menu select"}},
        {"NN", {"key press N", "menu select", "key press N", "menu select"}},
    };
    for (const auto& step : kSteps) {
        RecordingItem::received.clear();
        keys.typed = step.typed;
        menu->Update(0.01f);
        EXPECT_EQ(RecordingItem::received, step.received) << step.typed;
    }
    // Select by action is not sent here: the typed Enter stands for it.
    keys.typed.clear();
    menu->Update(0.01f);
    RecordingItem::received.clear();
    PressSelect();
    EXPECT_TRUE(RecordingItem::received.empty());
}

TEST_F(BrisanMenuManager, ItemOperationsActOnTheNamedItemAndIgnoreAMissingOne) {
    menu->SetMenu("m_a");
    MenuItem* item = menu->GetScreen()->GetItem("go");
    ASSERT_NE(item, nullptr);
    menu->HideItem("go");
    menu->DisableItem("go");
    EXPECT_FALSE(item->IsVisible());
    EXPECT_FALSE(item->IsEnabled());
    menu->ShowItem("go");
    menu->EnableItem("go");
    EXPECT_TRUE(item->IsVisible());
    EXPECT_TRUE(item->IsEnabled());
    const std::string before = testsupport::ReadLog();
    for (const char* name : {"none", ""}) {
        menu->HideItem(name);
        menu->SelectItemByName(name);
        menu->SetItemAlter(name, true);
        menu->SetTextHighlight(name, true);
        menu->SetTextHighlight("go", true); // a button is no static text
    }
    EXPECT_EQ(testsupport::ReadLog(), before); // asked first, so no missing-item warning
}

// Screen-flow commands sent straight to the manager: their answer to the chain and what
// they leave.
TEST_F(BrisanMenuManager, ScreenFlowCommandsGoOnOrEndTheChain) {
    GameParameters* parameters = GameParameters::Instance();
    const int laps = parameters->laps, players = parameters->player_count;
    parameters->laps = 2;
    const auto send = [&](const char* name, const char* argument) {
        const MenuCommand command{nullptr, argument};
        return menu->OnMessage(MessageServer::Instance()->GetMessageId(name), const_cast<MenuCommand*>(&command));
    };
    const struct {
        const char* command;
        const char* argument;
        intptr_t answer;
    } kChains[] = {
        {"Platform", "pc", 0},       {"Platform", "xbox,pc", 0}, {"Platform", "xbox,ps2", -1},
        {"Platform", "pcx", -1},     {"Platform", "", -1},       {"GetLapNumber", "2Laps", 0},
        {"GetLapNumber", "1Lap", -1}, {"GetLapNumber", "2", -1}, {"LoadStartupScreen", "", 0},
    };
    for (const auto& row : kChains) {
        EXPECT_EQ(send(row.command, row.argument), row.answer) << row.command << " " << row.argument;
    }

    menu->SetMenu("m_a");
    EXPECT_EQ(send("StoreMenu", "m_b"), 0);
    EXPECT_EQ(send("RestoreMenu", ""), -1);
    EXPECT_EQ(menu->GetPendingMenu(), "m_b");
    EXPECT_EQ(Transition(), Menu::kTransitionFadingOut);
    EXPECT_EQ(send("StoreMenu", "gangwar_return"), 0);
    menu->SwitchTo("m_a");
    menu->Update(0.01f);
    EXPECT_EQ(send("RestoreMenu", ""), 0); // answers 6 in this update's result
    EXPECT_TRUE(menu->GetPendingMenu().empty());

    menu->trackSelected = 1;
    parameters->player_count = 2;
    EXPECT_EQ(send("LoadMainMenu", ""), 0);
    EXPECT_EQ(menu->trackSelected, 0);
    EXPECT_EQ(parameters->player_count, 1);

    const int track = parameters->activeTrack;
    parameters->activeTrack = 7;
    EXPECT_EQ(send("StartGame", ""), 0);
    EXPECT_TRUE(menu->IsExitFading());
    EXPECT_TRUE(parameters->GetSaveData(true)->IsTrackTried(7));

    // "SetMenu main" from the title ends it at once: the next update arrives.
    testsupport::WriteFile("data/common/Menu/Screens/start.xml", R"(<Screen><TextButton name="t"/></Screen>)");
    testsupport::WriteFile("data/common/Menu/Screens/main.xml", R"(<Screen><TextButton name="m"/></Screen>)");
    menu->SetMenu("start");
    Settle();
    EXPECT_EQ(send("SetMenu", "main"), 0);
    menu->Update(0.01f);
    EXPECT_EQ(menu->menu, "main");

    parameters->laps = laps;
    parameters->player_count = players;
    parameters->activeTrack = track;
}

TEST(BrisanMenuBars, BarTextFillsThePositionsBeforeFilled) {
    const struct {
        int filled, length;
        bool alternate;
        const char* text;
    } kCases[] = {
        {0, 6, false, "111111"}, {3, 6, false, "333111"}, {3, 6, true, "222111"},
        {6, 6, true, "222222"},  {9, 4, false, "3333"},   {-2, 3, false, "111"},
        {2, 0, false, ""},
    };
    for (const auto& row : kCases) {
        EXPECT_EQ(BrisanMenu::MakeBarText(row.filled, row.length, row.alternate), row.text)
            << row.filled << " of " << row.length;
    }
}

} // namespace
