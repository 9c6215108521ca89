// The menu manager's commands over GameParameters, the live record and the items of a
// screen: the chain's answers of the edit-value commands, the item state they give their
// sender, the name entry, the profile creation, the track map and the bike choice, and
// the warnings of a missing sender or number.
#include "frontend/BrisanMenu.h"
#include "core/FileSystem.h"
#include "core/MessageServer.h"
#include "core/RwAudio.h"
#include "frontend/FrontendClasses.h"
#include "frontend/MenuDisplayInfo.h"
#include "frontend/menu/MenuStaticText.h"
#include "frontend/menu/MenuVirtualKeyboard.h"
#include "game/GameMissions.h"
#include "game/GameParameters.h"
#include "game/SaveData.h"
#include "render/RwGraphics.h"
#include "tests/frontend/MenuTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <string>

namespace {

constexpr const char* kScreen = R"(<Screen selected="pick">
  <TextButton name="pick"/>
  <TextButton name="other"/>
  <VirtualKeyboard name="keyboard"/>
  <TextButton name="mission1"/><TextButton name="mission2"/><TextButton name="mission3"/>
  <Image name="mission1_gold"/><Image name="mission1_silver"/>
  <Image name="mission2_gold"/><Image name="mission2_silver"/>
  <Image name="mission3_gold"/><Image name="mission3_silver"/>
  <StaticText name="selectcity"/><StaticText name="selectmission"/>
  <TextButton name="mission_toggle"/><TextButton name="tracksel"/><Image name="mappanel"/>
  <TwoWayButton name="categorysel" valueA="player_category" valueB="player_subcatbike"
                maxAValue="3" maxBValue="4"/>
  <TextButton name="subcatbike1"/><TextButton name="subcatbike2"/><TextButton name="subcatbike3"/>
  <TextButton name="subcatbike4"/><TextButton name="subcatbike5"/>
  <StaticText name="racebike"/><StaticText name="battlebike"/>
</Screen>)";

class BrisanMenuCommands : public ::testing::Test {
protected:
    void SetUp() override {
        MessageServer::Instance()->Init();
        RegisterFrontendClasses();
        FileSystem::Instance()->SetPath("<CP>", "data\\common");
        FileSystem::Instance()->SetPath("<PP>", "project\\");
        testsupport::WriteFile("data/common/Menu/Screens/commands.xml", kScreen);
        kept = *parameters;
        std::copy(std::begin(missions->missionTrack), std::end(missions->missionTrack), keptTracks);
        std::copy(std::begin(missions->missionType), std::end(missions->missionType), keptTypes);
        parameters->GetSaveData(true)->Reset();
        menu->Init(true);
        menu->SetMenu("commands");
        ASSERT_NE(menu->GetScreen(), nullptr);
    }
    void TearDown() override {
        menu->Shutdown();
        *parameters = kept;
        parameters->GetSaveData(true)->Reset();
        std::copy(std::begin(keptTracks), std::end(keptTracks), missions->missionTrack);
        std::copy(std::begin(keptTypes), std::end(keptTypes), missions->missionType);
        FileSystem::Instance()->RemovePath("<PP>");
        FileSystem::Instance()->RemovePath("<CP>");
        MessageServer::Instance()->Shutdown();
    }
    intptr_t Send(const char* name, const char* argument, MenuItem* sender = nullptr) {
        const MenuCommand command{sender, argument};
        return menu->OnMessage(MessageServer::Instance()->GetMessageId(name), const_cast<MenuCommand*>(&command));
    }
    MenuItem* Item(const char* name) { return menu->GetScreen()->GetItem(name); }
    SaveProfile& Profile() { return parameters->GetSaveData(true)->GetCurrentProfile(); }

    BrisanMenu* menu = BrisanMenu::Instance();
    GameParameters* parameters = GameParameters::Instance();
    GameMissions* missions = GameMissions::Instance();
    GameParameters kept;
    int keptTracks[GameMissions::kMissions] = {};
    int keptTypes[GameMissions::kMissions] = {};
};

TEST_F(BrisanMenuCommands, EditValueCommandsCompareAndSetTheValueAndActOnTheSender) {
    parameters->track = 5;
    const struct {
        const char* command;
        const char* argument;
        intptr_t answer;
        const char* pending;
    } kChains[] = {
        {"SetMenuEq", "track 4 main", 0, ""},
        {"SetMenuEq", "no_such_value 5 main", 0, ""},
        {"SetMenuEq", "track 5 main", -1, "main"},
    };
    for (const auto& row : kChains) {
        EXPECT_EQ(Send(row.command, row.argument), row.answer) << row.argument;
        EXPECT_EQ(menu->GetPendingMenu(), row.pending) << row.argument;
    }

    // The four item-state commands on their sender, by whether "track" equals the number.
    MenuItem* sender = Item("other");
    const struct {
        const char* command;
        const char* argument;
        bool visibleBefore, visible, alter;
    } kStates[] = {
        {"UpdateItemVisibility", "5 track", false, true, false},
        {"UpdateItemVisibility", "4 track", true, false, false},
        {"UpdateItemVisibilityOnFalse", "4 track", false, true, false},
        {"UpdateItemVisibilityOnFalse", "5 track", true, false, false},
        {"UpdateItemHide", "5 track", true, true, false},
        {"UpdateItemHide", "4 track", true, false, false},
        {"UpdateItemHide", "4 no_such_value", true, true, false},
        {"UpdateShowAlter", "5 track", true, true, true},
    };
    for (const auto& row : kStates) {
        row.visibleBefore ? sender->Show() : sender->Hide();
        sender->SetAlter(false);
        EXPECT_EQ(Send(row.command, row.argument, sender), 0);
        EXPECT_EQ(sender->IsVisible(), row.visible) << row.command << " " << row.argument;
        EXPECT_EQ(sender->IsAlter(), row.alter) << row.command << " " << row.argument;
    }

    // SetVariable sets the value only from its selected sender.
    Send("SetVariable", "7 track", Item("other"));
    EXPECT_EQ(parameters->track, 5);
    Send("SetVariable", "7 track", Item("pick"));
    EXPECT_EQ(parameters->track, 7);
}

TEST_F(BrisanMenuCommands, AMissingSenderOrNumberWarnsAndDoesNothing) {
    const struct {
        const char* command;
        const char* argument;
        bool withSender;
        const char* logged;
    } kCases[] = {
        {"UpdateItemVisibility", "5 track", false, "\"UpdateItemVisibility\" has no sender"},
        {"CheckTrackSelection", "", false, "\"CheckTrackSelection\" has no sender"},
        {"AddLetter", "0", false, "\"AddLetter\" has no sender"},
        {"AddLetter", "0", true, "\"AddLetter\" has the wrong kind of sender"},
        {"UpdateTrackTick", "x", true, "UpdateTrackTick"},
        {"FinalFadeReturn", "", false, "FinalFadeReturn"},
        {"SetMenuEq", "track x main", false, "SetMenuEq"},
    };
    MenuItem* other = Item("other");
    for (const auto& row : kCases) {
        other->Show();
        other->Enable();
        const std::string before = testsupport::ReadLog();
        EXPECT_EQ(Send(row.command, row.argument, row.withSender ? other : nullptr), 0);
        const std::string log = testsupport::ReadLog().substr(before.size());
        EXPECT_NE(log.find(row.logged), std::string::npos) << row.command << ": " << log;
        EXPECT_NE(log.find("commands"), std::string::npos) << "names the screen: " << log;
        EXPECT_TRUE(other->IsVisible() && other->IsEnabled()) << row.command;
    }
    EXPECT_FALSE(menu->IsExitFading());
    EXPECT_EQ(menu->trackSelected, 0);
}

TEST_F(BrisanMenuCommands, AddLetterEditsThePlayersNameEntryUpToTwelveCharacters) {
    auto* keyboard = dynamic_cast<MenuVirtualKeyboard*>(Item("keyboard"));
    ASSERT_NE(keyboard, nullptr);
    const struct {
        const char* before;
        const char* key;
        const char* after;
    } kCases[] = {
        {"", "A", "A"},
        {"", "SPACE", ""},
        {"A", "SPACE", "A "},
        {"", "BACKSPACE", ""},
        {"AB", "BACKSPACE", "A"},
        {"ABCDEFGHIJK", "Z", "ABCDEFGHIJKZ"},
        {"ABCDEFGHIJKL", "M", "ABCDEFGHIJKL"},
        {"ABCDEFGHIJKL", "SPACE", "ABCDEFGHIJKL"},
        {"ABCDEFGHIJKL", "BACKSPACE", "ABCDEFGHIJK"},
    };
    for (int player = 0; player < 2; ++player) {
        for (const auto& row : kCases) {
            parameters->SetPlayerName(player, row.before);
            ASSERT_TRUE(keyboard->SelectKey(row.key)) << row.key;
            Send("AddLetter", std::to_string(player).c_str(), keyboard);
            EXPECT_STREQ(parameters->playerNames[player], row.after) << row.before << " + " << row.key;
        }
    }
    parameters->SetPlayerName(0, "ACE");
    const std::string before = testsupport::ReadLog();
    Send("AddLetter", "2", keyboard);
    EXPECT_NE(testsupport::ReadLog().find("names no player", before.size()), std::string::npos);
    EXPECT_STREQ(parameters->playerNames[0], "ACE");
}

TEST_F(BrisanMenuCommands, AProfileIsMadeFromTheRiderAndTheTrimmedName) {
    // A free slot asks for a rider; the chosen rider makes the profile.
    Send("StartupProfile", "");
    EXPECT_EQ(menu->GetPendingMenu(), "profile_character_selection");
    parameters->player_character[1] = 3;
    Send("SaveCharacterSelection", "");
    EXPECT_EQ(Profile().empty, 0);
    EXPECT_EQ(Profile().character, 3);

    // An empty name is ignored; a name is trimmed, given to the profile, and the main menu comes.
    const struct {
        const char* typed;
        bool creationMode;
        const char* name; // the profile's afterwards (a new one is "Default")
        const char* pending;
    } kCases[] = {
        {"   ", false, "Default", ""},
        {"", false, "Default", ""},
        {" ACE\t", false, "ACE", "main"},
        {"BOB ", true, "BOB", "profile_main"},
    };
    for (const auto& row : kCases) {
        menu->SwitchTo("commands");
        menu->Update(0.01f);
        parameters->SetPlayerName(0, row.typed);
        parameters->joypad_mode_1 = 1;
        menu->creationMode = row.creationMode;
        Send("TryFinishProfileCreation", "");
        EXPECT_EQ(menu->GetPendingMenu(), row.pending) << "'" << row.typed << "'";
        EXPECT_STREQ(Profile().name, row.name) << "'" << row.typed << "'";
        EXPECT_FALSE(menu->creationMode);
        if (*row.pending) {
            EXPECT_STREQ(parameters->playerNames[0], row.name);
            EXPECT_EQ(Profile().joypadMode[1], 1);
        }
    }

    // A profile in use goes straight to the main menu with its settings.
    Profile().musicVol = 40;
    menu->SwitchTo("commands");
    menu->Update(0.01f);
    Send("StartupProfile", "");
    EXPECT_EQ(menu->GetPendingMenu(), "main");
    EXPECT_EQ(parameters->audio_music_volume, 40);
}

TEST_F(BrisanMenuCommands, TheMapLoadsOnALocationsFirstEntryAndMovesOnlyToANeighbour) {
    TrackSelectionDisplayInfo* map = TrackSelectionDisplayInfo::Instance();
    const TrackSelectionDisplayInfo keptMap = *map;
    const struct {
        int lastStarted;
        int track;
    } kLoads[] = {{5, 4}, {4, 4}, {24, 22}, {1, 1}, {0, 1}, {99, 1}};
    for (const auto& row : kLoads) {
        Profile().lastStartedMenuTrack = row.lastStarted;
        Send("TrackSelectionLoad", "");
        EXPECT_EQ(parameters->track, row.track) << row.lastStarted;
        EXPECT_TRUE(Item("selectcity")->IsVisible());
        EXPECT_FALSE(Item("selectmission")->IsVisible());
    }

    map->movement[1 - 1][TrackSelectionDisplayInfo::kDown] = 5;
    map->movement[1 - 1][TrackSelectionDisplayInfo::kUp] = 0;
    parameters->track = 1;
    Send("NavigateMap", "up");
    EXPECT_EQ(parameters->track, 1);
    EXPECT_FALSE(menu->mapMoving);
    Send("NavigateMap", "sideways");
    EXPECT_EQ(parameters->track, 1);
    Send("NavigateMap", "down");
    EXPECT_EQ(parameters->track, 13);
    EXPECT_TRUE(menu->mapMoving);
    EXPECT_EQ(Profile().lastStartedMenuTrack, 1);
    *map = keptMap;
}

TEST_F(BrisanMenuCommands, MissionsShowByUnlockAndLevelAndTheChosenOneSetsTrackAndMode) {
    // The shipped map: location 1's missions ride levels 1, 9 and 17.
    missions->missionTrack[1] = 1, missions->missionTrack[2] = 9, missions->missionTrack[3] = 17;
    missions->missionType[1] = kGameModeRace, missions->missionType[9] = kGameModeGangWar;
    missions->missionType[17] = kGameModeTimeAttack;
    for (const char* level : {"project/level01/level01.dat", "project/level09/level09.dat"}) {
        testsupport::WriteFile(level, "");
    }
    SaveData* record = parameters->GetSaveData(true);
    record->UnlockTrack(2);
    record->UnlockTrack(3); // its level is missing
    record->SetGoldTrack(1);
    record->SetTrackCompleted(2);
    parameters->track = 1;
    const std::string before = testsupport::ReadLog();
    Send("UpdateTrackSelection", "");
    Send("UpdateTrackSelection", "");
    const std::string log = testsupport::ReadLog().substr(before.size());
    EXPECT_NE(log.find("level 17 is missing"), std::string::npos) << log;
    EXPECT_EQ(log.find("level 17 is missing"), log.rfind("level 17 is missing")) << "said once";
    const struct {
        const char* item;
        bool enabled, gold, silver;
    } kMissions[] = {{"mission1", true, true, false}, {"mission2", true, false, true}, {"mission3", false, false, false}};
    for (const auto& row : kMissions) {
        EXPECT_EQ(Item(row.item)->IsEnabled(), row.enabled) << row.item;
        EXPECT_EQ(Item((std::string(row.item) + "_gold").c_str())->IsVisible(), row.gold) << row.item;
        EXPECT_EQ(Item((std::string(row.item) + "_silver").c_str())->IsVisible(), row.silver) << row.item;
    }

    // Picking the location selects the first enabled mission; the mode follows the level.
    Item("mission1")->Disable();
    Send("CheckTrackSelection", "", Item("tracksel"));
    EXPECT_EQ(menu->trackSelected, 1);
    EXPECT_EQ(menu->submission, 2);
    EXPECT_FALSE(Item("tracksel")->IsEnabled());
    EXPECT_TRUE(Item("mission_toggle")->IsSelected());
    EXPECT_TRUE(Item("selectmission")->IsVisible());
    Send("SelectGameMode", "");
    EXPECT_EQ(parameters->activeTrack, 9);
    EXPECT_EQ(parameters->game_mode, kGameModeGangWar);
    EXPECT_EQ(menu->GetPendingMenu(), "bike_selection");

    // A disabled mission is not chosen; back leaves the mission choice, then the map.
    menu->SwitchTo("commands");
    menu->Update(0.01f);
    menu->submission = 3;
    Item("mission3")->Disable();
    Send("SelectGameMode", "");
    EXPECT_TRUE(menu->GetPendingMenu().empty());
    menu->trackSelected = 1;
    Send("TrackSelectionBack", "");
    EXPECT_EQ(menu->trackSelected, 0);
    EXPECT_TRUE(Item("tracksel")->IsSelected());
    EXPECT_TRUE(menu->GetPendingMenu().empty());
    Send("TrackSelectionBack", "");
    EXPECT_EQ(menu->GetPendingMenu(), "main");
}

TEST_F(BrisanMenuCommands, TheBikeMustBeUnlockedAndSuitTheMode) {
    // A new profile has bikes 0 (a race bike) and 3 (a battle bike).
    const struct {
        int mode;
        int category, subCategory; // the choice
        intptr_t answer;
        const char* warning; // shown by ParseBikeSelection
    } kCases[] = {
        {kGameModeRace, 0, 0, 0, ""},
        {kGameModeRace, 0, 3, -2, "battlebike"},
        {kGameModeRace, 0, 1, -2, ""}, // locked
        {kGameModeGangWar, 0, 3, 0, ""},
        {kGameModeGangWar, 0, 0, -2, "racebike"},
        {kGameModeTimedAssault, 0, 3, 0, ""},
    };
    for (const auto& row : kCases) {
        parameters->game_mode = row.mode;
        menu->Init(true);
        menu->SetMenu("commands");
        Send("BikeSelectionLoad", "");
        EXPECT_EQ(parameters->player_subcatbike[1], row.mode == kGameModeRace ? 0 : 3) << row.mode;
        EXPECT_TRUE(Item("subcatbike1")->IsEnabled());
        EXPECT_FALSE(Item("subcatbike2")->IsEnabled());
        parameters->player_category[1] = row.category;
        parameters->player_subcatbike[1] = row.subCategory;
        Send("ParseBikeSelection", "");
        EXPECT_EQ(parameters->bike[1], row.subCategory);
        for (const char* warning : {"racebike", "battlebike"}) {
            EXPECT_EQ(Item(warning)->IsVisible(), std::strcmp(warning, row.warning) == 0) << warning;
        }
        EXPECT_EQ(Send("CheckBikeSelection", ""), row.answer) << row.mode << " " << row.subCategory;
        EXPECT_EQ(menu->IsExitFading(), row.answer == 0);
    }
}

} // namespace

namespace {

// A screen's "OnLoad" acts on the screen being loaded: its items are there.
TEST_F(BrisanMenuCommands, OnLoadCommandsActOnTheItemsOfTheScreenBeingLoaded) {
    testsupport::WriteFile("data/common/Menu/Screens/onload.xml",
                           R"(<Screen OnLoad="TrackSelectionLoad;UpdateTrackSelection">
                                <StaticText name="selectcity"/><StaticText name="selectmission"/>
                                <Image name="mission1_gold"/></Screen>)");
    menu->SetMenu("onload");
    ASSERT_NE(menu->GetScreen(), nullptr);
    EXPECT_TRUE(Item("selectcity")->IsVisible());
    EXPECT_FALSE(Item("selectmission")->IsVisible());
    EXPECT_FALSE(Item("mission1_gold")->IsVisible());
}

} // namespace

namespace {

// The profile screens' items: each slot's name, its load and its create mark.
constexpr const char* kProfileScreen = R"(<Screen>
  <StaticText name="prof0_text"/><StaticText name="prof1_text"/><StaticText name="prof2_text"/>
  <StaticText name="load_prof0_text"/><StaticText name="load_prof1_text"/><StaticText name="load_prof2_text"/>
  <StaticText name="create_prof0_text"/><StaticText name="create_prof1_text"/><StaticText name="create_prof2_text"/>
</Screen>)";

class ProfileCommands : public BrisanMenuCommands {
protected:
    void SetUp() override {
        BrisanMenuCommands::SetUp();
        testsupport::WriteFile("data/common/Menu/Screens/profiles.xml", kProfileScreen);
        menu->SetMenu("profiles");
        ASSERT_NE(menu->GetScreen(), nullptr);
    }
    // Only the slots named are in use.
    void UseSlots(std::initializer_list<int> used) {
        SaveData* record = parameters->GetSaveData(true);
        for (SaveProfile& profile : record->profiles) {
            profile.empty = 1;
        }
        for (int slot : used) {
            record->profiles[slot].empty = 0;
        }
    }
    bool Highlighted(const std::string& name) {
        auto* text = dynamic_cast<MenuStaticText*>(Item(name.c_str()));
        return text && text->IsHighlighted();
    }
};

// The profile toggle skips free slots in the direction it moved; without a direction
// (the toggle stayed) the walk goes upwards and still ends.
TEST_F(ProfileCommands, TheProfileToggleSkipsFreeSlotsInTheDirectionItMoved) {
    const struct {
        std::initializer_list<int> used;
        int onEntry, current; // before: from the slot on entry to the one stepped to
        int landed;
    } kCases[] = {
        {{1}, 1, 2, 1}, // up: 2, 0, then 1
        {{1}, 1, 0, 1}, // down: 0, 2, then 1
        {{0, 2}, 0, 1, 2},
        {{0, 2}, 2, 1, 0},
        {{2}, 2, 0, 2}, // 2 to 0 is upwards: 0, 1, 2
        {{0}, 0, 2, 0}, // 0 to 2 is downwards: 2, 1, 0
        {{0}, 1, 1, 0}, // no direction: upwards 1, 2, 0
        {{0, 1, 2}, 0, 1, 1},
    };
    for (const auto& row : kCases) {
        UseSlots(row.used);
        menu->profileOnEntry = row.onEntry;
        parameters->current_profile = row.current;
        EXPECT_EQ(Send("SwapProfileSelection", ""), 0);
        EXPECT_EQ(parameters->current_profile, row.landed) << row.onEntry << " to " << row.current;
        EXPECT_EQ(menu->profileOnEntry, row.landed);
        for (int slot = 0; slot < SaveData::kProfiles; ++slot) {
            EXPECT_EQ(Highlighted("load_prof" + std::to_string(slot) + "_text"), slot == row.landed)
                << row.onEntry << " to " << row.current << ", slot " << slot;
        }
        EXPECT_TRUE(menu->GetPendingMenu().empty());
    }

    // No slot in use: the profile screen opens afresh, at once.
    testsupport::WriteFile("data/common/Menu/Screens/profile_main.xml", "<Screen/>");
    UseSlots({});
    parameters->current_profile = 1;
    Send("SwapProfileSelection", "");
    EXPECT_EQ(menu->GetPendingMenu(), "profile_main");
    menu->Update(0.01f);
    EXPECT_EQ(menu->menu, "profile_main") << "switched, not faded";
}

// A new profile's slot: a free one goes on to the rider, one in use to the confirmation;
// going back from the confirmation and from the slot choice.
TEST_F(ProfileCommands, ANewProfileOverOneInUseAsksFirst) {
    UseSlots({0});
    const struct {
        int slot;
        const char* next;
    } kSlots[] = {{0, "profile_create_2"}, {1, "profile_character_selection"}};
    for (const auto& row : kSlots) {
        menu->SwitchTo("profiles");
        menu->Update(0.01f);
        parameters->current_profile = row.slot;
        parameters->SetPlayerName(0, "OLD");
        menu->SetTextHighlight("create_prof" + std::to_string(row.slot) + "_text", true);
        menu->creationMode = false;
        Send("SelectCreationProfile", "");
        EXPECT_EQ(menu->GetPendingMenu(), row.next) << row.slot;
        EXPECT_TRUE(menu->creationMode);
        EXPECT_STREQ(parameters->playerNames[0], "");
        EXPECT_FALSE(Highlighted("create_prof" + std::to_string(row.slot) + "_text"));
    }

    // The creation marks: the chosen slot's while no profile is being made.
    parameters->current_profile = 2;
    for (bool creating : {false, true}) {
        menu->creationMode = creating;
        Send("ChangeCreationProfile", "");
        for (int slot = 0; slot < SaveData::kProfiles; ++slot) {
            EXPECT_EQ(Highlighted("create_prof" + std::to_string(slot) + "_text"), slot == 2 && !creating);
        }
    }

    // Back from the confirmation: to the slot choice while making one, else to the title;
    // OVERWRITE asks only over a profile in use.
    const struct {
        const char* command;
        int slot;
        bool creationMode;
        const char* next;
    } kFlows[] = {
        {"CancelProfileOverwrite", 0, true, "profile_create_1"},
        {"CancelProfileOverwrite", 0, false, "profile_startup"},
        {"OverwriteProfileSelection", 0, false, "profile_create_2"},
        {"OverwriteProfileSelection", 1, false, ""},
    };
    for (const auto& row : kFlows) {
        menu->SwitchTo("profiles");
        menu->Update(0.01f);
        parameters->current_profile = row.slot;
        menu->creationMode = row.creationMode;
        Send(row.command, "");
        EXPECT_EQ(menu->GetPendingMenu(), row.next) << row.command << " " << row.creationMode;
        EXPECT_FALSE(menu->creationMode);
    }

    // Back from the slot choice: the slot the profile screen was on.
    menu->profileOnEntry = 0;
    parameters->current_profile = 2;
    Send("ProfileCreationBack", "");
    EXPECT_EQ(parameters->current_profile, 0);
    EXPECT_EQ(menu->GetPendingMenu(), "profile_main");
}

// Loading a profile takes its options into the game; the remembered profile comes back;
// the record's backup is taken and put back; all profiles go back to their defaults.
TEST_F(ProfileCommands, LoadingAProfileTakesItsOptions) {
    UseSlots({0, 2});
    SaveProfile& chosen = parameters->GetSaveData(true)->profiles[2];
    chosen.musicVol = 30, chosen.sfxVol = 40, chosen.bikesVol = 50, chosen.units = 0;
    chosen.layout[0] = 1, chosen.layout[1] = 0;
    parameters->units = 1;
    parameters->current_profile = 2;
    Send("CheckProfileToLoad", "");
    EXPECT_EQ(menu->GetPendingMenu(), "profile_main");
    EXPECT_EQ(parameters->audio_music_volume, 30);
    EXPECT_EQ(parameters->audio_sfx_volume, 40);
    EXPECT_EQ(parameters->audio_bikes_volume, 50);
    EXPECT_EQ(parameters->units, 0);
    EXPECT_EQ(parameters->controller_layout, 1);
    EXPECT_EQ(parameters->controller_layout_2, 0);

    Send("RememberProfile", "");
    parameters->current_profile = 0;
    Send("RecallProfile", "");
    EXPECT_EQ(parameters->current_profile, 2);

    Send("CreateDataBackup", "");
    parameters->GetSaveData(true)->SetProfileName("CHANGED");
    Send("ReloadDataBackup", "");
    EXPECT_STRNE(parameters->GetSaveData(true)->GetCurrentProfile().name, "CHANGED");
    Send("ResetAllProfiles", "");
    for (const SaveProfile& profile : parameters->GetSaveData(true)->profiles) {
        EXPECT_NE(profile.empty, 0) << "a default profile is free";
    }
}

} // namespace

namespace {

// The options' rows: a volume bar stepped by its row, and two more rows.
constexpr const char* kOptionsScreen = R"(<Screen selected="suboption1">
  <StaticText name="musicVolume" text="%audio_music_volume%"/>
  <ToggleButton name="suboption0" target="musicVolume" value="audio_music_volume" maxValue="100"/>
  <ToggleButton name="suboption1" target="none" value="difficulty" maxValue="2"/>
  <TextButton name="suboption2"/>
</Screen>)";

class OptionCommands : public BrisanMenuCommands {
protected:
    void SetUp() override {
        BrisanMenuCommands::SetUp();
        FileSystem::Instance()->SetPath("<SP>", "save\\");
        testsupport::WriteFile("data/common/Menu/Screens/options.xml", kOptionsScreen);
        menu->SetMenu("options");
        ASSERT_NE(menu->GetScreen(), nullptr);
        parameters->GetSaveData(true)->ResetCurrentProfile();
        keptFullScreen = RwGraphics::Instance()->IsFullScreen();
    }
    void TearDown() override {
        RwGraphics::Instance()->SetFullScreen(keptFullScreen);
        for (int group = 0; group < RwAudio::kSoundGroups; ++group) {
            RwAudio::Instance()->SetSoundGroupVolume(group, 0.0f);
        }
        FileSystem::Instance()->RemovePath("<SP>");
        BrisanMenuCommands::TearDown();
    }
    static bool Saved() { return std::filesystem::exists("save/savegame.txt"); }
    bool keptFullScreen = false;
};

// The profile's options into the game and back leave the profile as it was, and mark it
// to be saved; the save is written once and not again while nothing changed.
TEST_F(OptionCommands, OptionsGoBackIntoTheProfileAndAreSavedOnceWhenChanged) {
    SaveProfile& profile = Profile();
    profile.audioOut = 1, profile.musicVol = 30, profile.sfxVol = 60, profile.bikesVol = 90, profile.units = 0;
    profile.vibration[2] = 0, profile.layout[1] = 1, profile.joypadMode[0] = 1, profile.quality = 1;
    const SaveProfile before = profile;
    Send("ResetOptionsSettings", "");
    EXPECT_EQ(parameters->audio_music_volume, 30);
    EXPECT_EQ(parameters->units, 0);
    EXPECT_EQ(parameters->controller3_vibration, 0);
    EXPECT_EQ(parameters->controller_layout_2, 1);
    EXPECT_FALSE(menu->bindingsChanged);
    Send("SaveOptionsSettings", "");
    EXPECT_EQ(std::memcmp(&before, &profile, sizeof profile), 0) << "the profile is as it was";
    EXPECT_TRUE(menu->bindingsChanged);

    Send("OptionsSave", "");
    EXPECT_TRUE(Saved());
    EXPECT_FALSE(menu->bindingsChanged);
    std::filesystem::remove("save/savegame.txt");
    Send("OptionsSave", "");
    EXPECT_FALSE(Saved()) << "nothing changed since";

    // The units and the autosave switch both ways; the units mark the profile for saving.
    const struct {
        int units, swapped;
    } kUnits[] = {{0, 1}, {1, 0}};
    for (const auto& row : kUnits) {
        profile.units = row.units;
        menu->bindingsChanged = false;
        Send("SwapUnitsType", "");
        EXPECT_EQ(profile.units, row.swapped);
        EXPECT_EQ(parameters->units, row.swapped);
        EXPECT_TRUE(menu->bindingsChanged);
    }
    for (bool on : {true, false}) {
        profile.autosave = on ? 1 : 0;
        Send("SwapAutosaveStatus", "");
        EXPECT_EQ(profile.autosave != 0, !on);
        EXPECT_EQ(parameters->autosave, !on);
    }
}

// A resolution the screen cannot take leaves the options on the one in effect; in a
// window every change is taken.
TEST_F(OptionCommands, AResolutionThatCannotBeHadLeavesTheOneInEffect) {
    const struct {
        const char* command;
        bool fullScreen; // full screen with no video mode: every change fails
        int chosen, shown;
    } kCases[] = {
        {"ResetOptionsSettings", false, 2, 2},
        {"ResetOptionsSettings", true, 2, 0},
        {"ChangeVideoMode", false, 1, 1},
        {"ChangeVideoMode", true, 1, 0},
    };
    for (const auto& row : kCases) {
        parameters->resolutionInEffect = 0;
        RwGraphics::Instance()->SetFullScreen(row.fullScreen);
        Profile().resolution = row.chosen;
        parameters->video_output = row.chosen;
        Send(row.command, "");
        EXPECT_EQ(parameters->video_output, row.shown) << row.command << " " << row.fullScreen;
        EXPECT_EQ(parameters->resolutionInEffect, row.shown) << row.command << " " << row.fullScreen;
    }
}

// The volumes the menus play: each the user's volume times its master, in 0 to 1; the
// other groups are left to the race.
TEST_F(OptionCommands, TheMenusVolumesAreTheUsersTimesTheMasters) {
    RwAudio* audio = RwAudio::Instance();
    for (int group = 0; group < RwAudio::kSoundGroups; ++group) {
        audio->SetSoundGroupVolume(group, 0.5f);
    }
    parameters->audio_music_volume = 40, parameters->musicVolumeDefault = 50;
    parameters->audio_sfx_volume = 80, parameters->sfxVolumeDefault = 25;
    parameters->audio_bikes_volume = 100, parameters->bikesVolumeDefault = 70;
    Send("UpdateVolume", "");
    const float kExpected[RwAudio::kSoundGroups] = {0.2f, 0.2f, 0.5f, 0.2f, 0.7f, 0.5f, 0.5f, 0.5f};
    for (int group = 0; group < RwAudio::kSoundGroups; ++group) {
        EXPECT_NEAR(audio->GetSoundGroupVolume(group), kExpected[group], 1e-6f) << "group " << group;
    }
}

// The options screen opens on the row last changed; a volume's bar is drawn in the
// alternate characters while its row is chosen.
TEST_F(OptionCommands, TheScreenOpensOnTheLastRowAndMarksTheChosenBar) {
    const struct {
        const char* setLast;
        const char* selected;
    } kRows[] = {{"2", "suboption2"}, {"0", "suboption0"}, {"9", "suboption0"}};
    for (const auto& row : kRows) {
        Send("SetLastSub", row.setLast);
        Send("LoadOptionsMenu", "");
        EXPECT_EQ(menu->GetScreen()->GetSelectedItemName(), row.selected) << row.setLast;
        EXPECT_FALSE(Item(row.selected == std::string("suboption0") ? "suboption2" : "suboption0")->IsSelected());
    }

    parameters->textsLoaded = true;
    parameters->audio_music_volume = 70;
    menu->UpdateTextVariables();
    EXPECT_EQ(menu->GetScreen()->textVariables["%audio_music_volume%"], "2222222111") << "its row is chosen";
    Item("suboption0")->Deselect();
    Item("suboption1")->Select();
    menu->UpdateTextVariables();
    EXPECT_EQ(menu->GetScreen()->textVariables["%audio_music_volume%"], "3333333111");
}

} // namespace

namespace {

// The two-player game: the location's mode and level by its two-player tables, then each
// player's rider and bike in turn, and back through them.
TEST_F(BrisanMenuCommands, TwoPlayersChooseTheLocationThenARiderAndABikeEach) {
    const int keptType = missions->mpTrackType[2], keptDirection = missions->mpTrackDirection[2];
    missions->missionTrack[4] = 2, missions->missionTrack[5] = 10;
    missions->mpTrackType[2] = 0;      // location 2: the gang war
    missions->mpTrackDirection[2] = 1; // on its second mission's level
    parameters->player_count = 2;
    parameters->track = 5;
    Item("mission1")->Disable();
    Send("TrackSelectionProceed", "");
    EXPECT_TRUE(menu->GetPendingMenu().empty()) << "a location whose first mission is locked is not ridden";
    Item("mission1")->Enable();
    parameters->turn_player = 2;
    Send("TrackSelectionProceed", "");
    EXPECT_EQ(parameters->turn_player, 1);
    EXPECT_EQ(parameters->game_mode, kGameModeTwoPlayerGangWar);
    EXPECT_EQ(parameters->activeTrack, 10);
    EXPECT_EQ(menu->GetPendingMenu(), "mp_character_selection");

    // A suitable bike: the first player's hands the turn on, the second's starts the race.
    parameters->player_category[1] = parameters->player_category[2] = 0;
    parameters->player_subcatbike[1] = parameters->player_subcatbike[2] = 3;
    const struct {
        int turn;
        int nextTurn;
        const char* next;
        bool exitFade;
    } kBikes[] = {{1, 2, "mp_character_selection", false}, {2, 2, "", true}};
    for (const auto& row : kBikes) {
        menu->Init(true);
        menu->SetMenu("commands");
        parameters->turn_player = row.turn;
        EXPECT_EQ(Send("CheckBikeSelection", ""), 0);
        EXPECT_EQ(parameters->turn_player, row.nextTurn);
        EXPECT_EQ(menu->GetPendingMenu(), row.next) << row.turn;
        EXPECT_EQ(menu->IsExitFading(), row.exitFade) << row.turn;
        EXPECT_EQ(parameters->bike[row.turn], 3);
    }
    EXPECT_FALSE(parameters->GetSaveData(true)->IsTrackTried(10)) << "two-player races leave the profile's tries";

    // Back from a rider: the first player's to the map with the profile's rider, the
    // second's to the first player's bike; no player's turn does nothing.
    parameters->GetSaveData(true)->GetCurrentProfile().character = 4;
    const struct {
        int turn, nextTurn;
        const char* next;
    } kBacks[] = {{1, 1, "mp_track_selection"}, {2, 1, "bike_selection"}, {0, 0, ""}};
    for (const auto& row : kBacks) {
        menu->Init(true);
        menu->SetMenu("commands");
        parameters->turn_player = row.turn;
        parameters->player_character[1] = 2;
        Send("CharacterSelectionBack", "");
        EXPECT_EQ(parameters->turn_player, row.nextTurn);
        EXPECT_EQ(menu->GetPendingMenu(), row.next) << row.turn;
        EXPECT_EQ(parameters->player_character[1], row.turn == 1 ? 4 : 2) << row.turn;
    }
    missions->mpTrackType[2] = keptType;
    missions->mpTrackDirection[2] = keptDirection;
}

} // namespace
