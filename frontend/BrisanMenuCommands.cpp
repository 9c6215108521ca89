// The commands the screen files name, each a row of one table from its name to its
// handler. A handler answers the screen's chain: 0 goes on, a negative answer stops it
// (kStopChain ends it, kRefused is the bike selection's refusal). Arguments are read by
// MenuCommandArguments, so a missing or malformed number warns and does nothing; a
// command that acts on its sender does nothing, with a warning, without one (or with one
// of the wrong kind).
#include "frontend/BrisanMenu.h"
#include "frontend/BrisanMenuBindings.h"
#include "frontend/BrisanMenuResults.h"

#include "core/Debug.h"
#include "core/FileSystem.h"
#include "core/MainApp.h"
#include "core/MessageNames.h"
#include "core/RwAudio.h"
#include "core/StringUtil.h"
#include "frontend/MenuCommandArguments.h"
#include "frontend/MenuDisplayInfo.h"
#include "frontend/SaveGamePC.h"
#include "frontend/menu/MenuImage.h"
#include "frontend/menu/MenuTwoWayButton.h"
#include "frontend/menu/MenuVirtualKeyboard.h"
#include "frontend/menu/XmlNode.h"
#include "game/GameMissions.h"
#include "game/GameParameters.h"
#include "game/GameTexts.h"
#include "game/SaveData.h"
#include "render/RwGraphics.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <set>
#include <utility>

namespace {
constexpr intptr_t kGoOn = 0, kStopChain = -1, kRefused = -2;
constexpr bool kQuietSave = true; // a failed save prompts all the same

// Screen flow and chain control.
constinit const MessageName kReturn{"Return"};
// The names are constant-initialised, so they are ready before any dynamic initialiser runs. The
// command table refers to them and the warnings print their text, which keeps the spelling of a
// command in one place.
constinit const MessageName kSetMenu{"SetMenu"};
constinit const MessageName kSwitchMenu{"SwitchMenu"};
constinit const MessageName kFinalFadeReturn{"FinalFadeReturn"};
constinit const MessageName kLoadMainMenu{"LoadMainMenu"};
constinit const MessageName kLoadStartupScreen{"LoadStartupScreen"};
constinit const MessageName kStoreMenu{"StoreMenu"};
constinit const MessageName kRestoreMenu{"RestoreMenu"};
constinit const MessageName kSetMenuEq{"SetMenuEq"};
constinit const MessageName kPlatform{"Platform"};
constinit const MessageName kGetLapNumber{"GetLapNumber"};
constinit const MessageName kSetVariable{"SetVariable"};
constinit const MessageName kStartGame{"StartGame"};
constinit const MessageName kQuitGame{"QuitGame"};
// Item state from edit values, and the other item commands.
constinit const MessageName kUpdateItemVisibility{"UpdateItemVisibility"};
constinit const MessageName kUpdateItemVisibilityOnFalse{"UpdateItemVisibilityOnFalse"};
constinit const MessageName kUpdateShowAlter{"UpdateShowAlter"};
constinit const MessageName kUpdateItemHide{"UpdateItemHide"};
constinit const MessageName kUpdateSelectionBorder{"UpdateSelectionBorder"};
constinit const MessageName kUpdateTrackTick{"UpdateTrackTick"};
constinit const MessageName kUpdateTrackItemEnabled{"UpdateTrackItemEnabled"};
constinit const MessageName kUpdateBikeItemEnabled{"UpdateBikeItemEnabled"};
constinit const MessageName kCheckOverwriteVisibility{"CheckOverwriteVisibility"};
// Name entry and profiles.
constinit const MessageName kAddLetter{"AddLetter"};
constinit const MessageName kCheckHighscoreName{"CheckHighscoreName"};
constinit const MessageName kStartupProfile{"StartupProfile"};
constinit const MessageName kSaveCharacterSelection{"SaveCharacterSelection"};
constinit const MessageName kTryFinishProfileCreation{"TryFinishProfileCreation"};
constinit const MessageName kLoadProfileSettings{"LoadProfileSettings"};
// The profile screens: choosing, loading, making and overwriting one of the three.
constinit const MessageName kLoadProfilesMenu{"LoadProfilesMenu"};
constinit const MessageName kLoadCurProfImg{"LoadCurProfImg"};
constinit const MessageName kSwapProfileSelection{"SwapProfileSelection"};
constinit const MessageName kChangeCreationProfile{"ChangeCreationProfile"};
constinit const MessageName kSelectCreationProfile{"SelectCreationProfile"};
constinit const MessageName kProfileCreationBack{"ProfileCreationBack"};
constinit const MessageName kRememberProfile{"RememberProfile"};
constinit const MessageName kRecallProfile{"RecallProfile"};
constinit const MessageName kProceedToLoadProfile{"ProceedToLoadProfile"};
constinit const MessageName kResetLoadedStatus{"ResetLoadedStatus"};
constinit const MessageName kCheckProfileToLoad{"CheckProfileToLoad"};
constinit const MessageName kQuitCreationMode{"QuitCreationMode"};
constinit const MessageName kResetAllProfiles{"ResetAllProfiles"};
constinit const MessageName kOverwriteProfileSelection{"OverwriteProfileSelection"};
constinit const MessageName kCancelProfileOverwrite{"CancelProfileOverwrite"};
constinit const MessageName kCreateDataBackup{"CreateDataBackup"};
constinit const MessageName kReloadDataBackup{"ReloadDataBackup"};
// The options screen.
constinit const MessageName kLoadOptionsMenu{"LoadOptionsMenu"};
constinit const MessageName kSetLastSub{"SetLastSub"};
constinit const MessageName kResetOptionsSettings{"ResetOptionsSettings"};
constinit const MessageName kSaveOptionsSettings{"SaveOptionsSettings"};
constinit const MessageName kChangeVideoMode{"ChangeVideoMode"};
constinit const MessageName kOptionsSave{"OptionsSave"};
constinit const MessageName kSwapUnitsType{"SwapUnitsType"};
constinit const MessageName kSwapAutosaveStatus{"SwapAutosaveStatus"};
constinit const MessageName kPlayBikeSound{"PlayBikeSound"};
constinit const MessageName kPlaySfxSound{"PlaySfxSound"};
constinit const MessageName kUpdateVolume{"UpdateVolume"};
// The control screens (frontend/BrisanMenuBindings.cpp).
constinit const MessageName kRememberKeyAssignment{"RememberKeyAssignment"};
constinit const MessageName kRestoreKeyAssignment{"RestoreKeyAssignment"};
constinit const MessageName kResetKeyAssignment{"ResetKeyAssignment"};
constinit const MessageName kChangeKeyAssignment{"ChangeKeyAssignment"};
constinit const MessageName kAcceptKeyAssignment{"AcceptKeyAssignment"};
constinit const MessageName kRememberPadAssignment{"RememberPadAssignment"};
constinit const MessageName kRestorePadAssignment{"RestorePadAssignment"};
constinit const MessageName kResetPadAssignment{"ResetPadAssignment"};
constinit const MessageName kChangePadAssignment{"ChangePadAssignment"};
constinit const MessageName kAcceptPadAssignment{"AcceptPadAssignment"};
constinit const MessageName kSwapJoypadMode{"SwapJoypadMode"};
// Track and mission selection.
constinit const MessageName kUpdateTrackSelection{"UpdateTrackSelection"};
constinit const MessageName kUpdateMissionSelection{"UpdateMissionSelection"};
constinit const MessageName kCheckTrackSelection{"CheckTrackSelection"};
constinit const MessageName kNavigateMap{"NavigateMap"};
constinit const MessageName kTrackSelectionLoad{"TrackSelectionLoad"};
constinit const MessageName kTrackSelectionBack{"TrackSelectionBack"};
constinit const MessageName kSelectGameMode{"SelectGameMode"};
constinit const MessageName kPreselectMission{"PreselectMission"};
// The two-player game: the location, then each player's rider and bike in turn.
constinit const MessageName kTrackSelectionProceed{"TrackSelectionProceed"};
constinit const MessageName kCharacterSelectionBack{"CharacterSelectionBack"};
// Bike selection.
constinit const MessageName kBikeSelectionLoad{"BikeSelectionLoad"};
constinit const MessageName kChangeBikeSelection{"ChangeBikeSelection"};
constinit const MessageName kParseBikeSelection{"ParseBikeSelection"};
constinit const MessageName kCheckBikeSelection{"CheckBikeSelection"};
constinit const MessageName kBikeSelectionBack{"BikeSelectionBack"};
// The save file.
constinit const MessageName kSaveGameRead{"SaveGameRead"};
constinit const MessageName kSaveGameStartup{"SaveGameStartup"};
constinit const MessageName kSaveGameWrite{"SaveGameWrite"};
constinit const MessageName kSaveGameAutoSave{"SaveGameAutoSave"};
// The credits.
constinit const MessageName kInitCredits{"InitCredits"};
constinit const MessageName kCreditsBack{"CreditsBack"};
// The language.
constinit const MessageName kSelectLanguage{"SelectLanguage"};
constinit const MessageName kShowShippedLanguages{"ShowShippedLanguages"};

// Screens and items the commands name.
constexpr const char* kStartScreen = "start";
constexpr const char* kMainScreen = "main";
constexpr const char* kCharacterSelection = "profile_character_selection";
constexpr const char* kProfileMain = "profile_main";
constexpr const char* kTrackSelection = "track_selection";
constexpr const char* kBikeSelection = "bike_selection";
constexpr const char* kTwoPlayerCharacterSelection = "mp_character_selection";
constexpr const char* kTwoPlayerTrackSelection = "mp_track_selection";
constexpr const char* kFirstMissionItem = "mission1";
// These count from 1 and index the rider, category and bike arrays. Player names, pad modes and
// the argument of "AddLetter" count the players from 0, so the two numberings must not be mixed.
constexpr int kFirstPlayer = 1, kSecondPlayer = 2; // turn_player
constexpr int kTwoPlayerModes = 8; // a location's two-player game mode + 8
constexpr const char* kDebriefing = "debriefing";
constexpr const char* kTwoPlayerDebriefing = "debriefing_mp";
constexpr const char* kOverwriteSelection = "prosel";
// The profile screens' items, by slot 0 to 2, and the rider portraits by rider 1 to 6.
constexpr const char* kProfileStartup = "profile_startup";
constexpr const char* kProfileCreateSlot = "profile_create_1";
constexpr const char* kProfileCreateOver = "profile_create_2";
constexpr const char* kProfileFrame = "proframe";
constexpr const char* kProfileImage = "prof%d_img";
constexpr const char* kProfileText = "prof%d_text";
constexpr const char* kProfileLoadText = "load_prof%d_text";
constexpr const char* kProfileCreateText = "create_prof%d_text";
constexpr const char* kCurrentProfileImage = "curprof_img";
constexpr const char* kRiderPortrait = "male_%d.tga";
constexpr int kRiders = 6;
// The options screen's rows and sounds.
constexpr const char* kOptionsRow = "suboption%d";
constexpr const char* kBikeSoundEvent = "engine";
constexpr const char* kEffectsSoundEvent = "sfx sound";
constexpr int kMetric = 1, kImperial = 0;
// The sound groups the menus play (music, menu sounds, their copy and the engine) and
// two percentages that make a volume of 0 to 1.
constexpr int kMusicGroup = 0, kMenuSoundGroup = 1, kEffectsGroup = 3, kBikesGroup = 4;
constexpr float kPercent = 0.01f;
constexpr const char* kMissionItem = "mission%d";
constexpr const char* kMissionGold = "mission%d_gold";
constexpr const char* kMissionSilver = "mission%d_silver";
constexpr const char* kSilverMark = "silver";
constexpr const char* kGoldMark = "gold";
constexpr const char* kSelectCity = "selectcity";
constexpr const char* kSelectMission = "selectmission";
constexpr const char* kMissionToggle = "mission_toggle";
constexpr const char* kMapPanel = "maptarget"; // the map, dimmed while the missions show
constexpr const char* kMapCursor = "tracksel";
constexpr const char* kCategoryButton = "categorysel";
constexpr const char* kSubCategoryItem = "subcatbike%d";
constexpr const char* kRaceBikeWarning = "racebike";
constexpr const char* kBattleBikeWarning = "battlebike";
constexpr const char* kTargetNameAttribute = "_targetName";
constexpr const char* kTargetValueAttribute = "_targetValue";
constexpr const char* kVoiceOverEvent = "track %d voiceover";
constexpr const char* kOurPlatform = "pc";
constexpr const char* kGangWarReturn = "gangwar_return";
constexpr int kGangWarReturnResult = 6;
constexpr const char* kLapWords[] = {"1Lap", "2Laps", "3Laps"}; // by lap count
// The level number fills both places, with two digits: level 7 gives "<PP>level07\level07.dat".
constexpr const char* kLevelArchive = "<PP>level%02d\\level%02d.dat";

// The name entry's keys and its length.
constexpr const char* kBackspaceKey = "BACKSPACE";
constexpr const char* kSpaceKey = "SPACE";
constexpr size_t kNameEntryLength = 12;

// The map: eight locations of three missions each, entries 1 to 24.
constexpr int kMissionsPerLocation = 3;
constexpr int kLocations = TrackSelectionDisplayInfo::kLocations;
constexpr int kLastEntry = kLocations * kMissionsPerLocation;
// Entry 7 gives (7 - 1) / 3 + 1 = 3, and so do 8 and 9. Callers bring the entry into 1 to 24
// first; the division alone does not reject one outside the map.
int LocationOf(int entry) { return (entry - 1) / kMissionsPerLocation + 1; }
// Location 3 gives 3 * 3 - 2 = 7. Applied to LocationOf it rounds an entry down to the first of
// its location: 9 becomes location 3 and then entry 7.
int FirstEntryOf(int location) { return kMissionsPerLocation * location - (kMissionsPerLocation - 1); }

// The bikes: five sub-categories in categories 0 to 2, three in category 3; sub-categories
// 0 to 2 race bikes, 3 and 4 battle bikes.
constexpr int kBikesPerCategory = 5;
constexpr int kCategories = 4;
constexpr int kLastCategory = kCategories - 1;
constexpr int kLastCategoryBikes = 3;
constexpr int kFirstBattleSubCategory = 3;
int BikesIn(int category) { return category == kLastCategory ? kLastCategoryBikes : kBikesPerCategory; }
// Category 2 with sub-category 3 is bike 13, and 13 % 5 = 3 makes it a battle bike. The highest
// number is 3 * 5 + 2 = 17, since the last category stops at sub-category 2.
int BikeOf(int category, int subCategory) { return category * kBikesPerCategory + subCategory; }
bool IsBattleBike(int bike) { return bike % kBikesPerCategory >= kFirstBattleSubCategory; }
// The gang battle, the timed assault and the two-player gang battle are fought on battle bikes.
bool NeedsBattleBike(int gameMode) {
    return gameMode == kGameModeGangWar || gameMode == kGameModeTimedAssault ||
           gameMode == kGameModeTwoPlayerGangWar;
}

SaveData* Record() { return GameParameters::Instance()->GetSaveData(true); }
// The profile stores the opposite: a slot is in use while its empty field is 0.
bool ProfileInUse() { return Record()->GetCurrentProfile().empty == 0; }
// The player whose choices the screens edit (per-player arrays: element 1 or 2).
int TurnPlayer() {
    // A turn_player outside the range is read as the nearest slot, so the answer can index the
    // per-player arrays. turn_player itself is not changed.
    return std::clamp(GameParameters::Instance()->turn_player, GameParameters::kFirstPlayerSlot,
                      GameParameters::kPlayerSlots - 1);
}
// The level a map entry rides; 0 outside the map.
int LevelOf(int entry) {
    // Three numberings meet here: locations 1 to 8, map entries 1 to 24, and the level numbers
    // that missionTrack gives for an entry. GameParameters::track holds an entry, activeTrack a
    // level.
    return entry >= 1 && entry <= kLastEntry ? GameMissions::Instance()->missionTrack[entry] : 0;
}

// A mission whose level is not shipped cannot be ridden; said once per level.
bool LevelExists(int level) {
    // Kept for the whole run, across screens. The archive is looked for on each call; only the
    // warning is held back, since insert reports true just the first time a level is added.
    static std::set<int> missing;
    if (FileSystem::Instance()->FileExists(StringUtil::Format(kLevelArchive, level, level).c_str())) {
        return true;
    }
    if (missing.insert(level).second) {
        DebugWarning("BrisanMenu: the level archive of level %d is missing; its mission stays disabled\n", level);
    }
    return false;
}
} // namespace

// The handlers behind the command names. As a nested friend this struct can reach the manager's
// private fields, such as the screen and the answer of the update. A new command needs a name
// above, a handler with this signature and a row in kTable.
struct BrisanMenu::Commands {
    using Handler = intptr_t (*)(BrisanMenu& menu, const MenuCommand& command);
    struct Row {
        // A reference, so the name must live as long as the table; the names above are static for
        // that reason.
        const MessageName& name;
        Handler handler;
    };
    static const Row kTable[];

    static MenuCommandArguments::Where Where(const BrisanMenu& menu, const MessageName& command) {
        return {command.Text(), menu.menu.c_str()};
    }
    // The command's sender, or null with a warning.
    template <typename Item>
    static Item* SenderAs(const BrisanMenu& menu, const MessageName& command, const MenuCommand& record) {
        // A cast of a null sender gives null as well, so one test covers a missing sender and one
        // of another class, and the warning tells them apart.
        Item* sender = dynamic_cast<Item*>(record.sender);
        if (!sender) {
            DebugWarning("BrisanMenu: %s: \"%s\" has %s sender; nothing done\n", menu.menu.c_str(), command.Text(),
                         record.sender ? "the wrong kind of" : "no");
        }
        return sender;
    }
    static std::string Formatted(const char* format, int value) { return StringUtil::Format(format, value); }

    // [SECTION] Screen flow and chain control

    static intptr_t Return(BrisanMenu& menu, const MenuCommand& command) {
        int answer = 0;
        const char* end = command.argument + std::strlen(command.argument);
        // The whole argument must be one number. "12x" stops at the x, so last is not the end and
        // it is refused although 12 was read; an empty argument, a leading space and a number too
        // large for an int are refused too. "-2" is accepted.
        const auto [last, fault] = std::from_chars(command.argument, end, answer);
        if (fault != std::errc() || last != end || last == command.argument) {
            DebugWarning("BrisanMenu: %s: \"Return %s\" answers no number; nothing is chosen\n", menu.menu.c_str(),
                         command.argument);
            return kGoOn;
        }
        // A later "Return" in the same update replaces this answer, because the chain goes on.
        menu.returned = answer;
        return kGoOn;
    }

    static intptr_t SetMenu(BrisanMenu& menu, const MenuCommand& command) {
        std::string name;
        if (!MenuCommandArguments::ReadWord(Where(menu, kSetMenu), command.argument, name)) {
            return kGoOn;
        }
        menu.FadeTo(name);
        // Must follow FadeTo, which starts the normal fade-out; this then jumps to its end. While
        // a screen is shown FadeTo only notes the next name, so menu.menu still names the screen
        // being left.
        if (menu.screen && name == kMainScreen && menu.menu == kStartScreen) {
            menu.screen->StartTransition(Menu::kTransitionFadedOut); // the title ends at once
        }
        return kGoOn;
    }

    static intptr_t SwitchMenu(BrisanMenu& menu, const MenuCommand& command) {
        std::string name;
        if (MenuCommandArguments::ReadWord(Where(menu, kSwitchMenu), command.argument, name)) {
            menu.SwitchTo(name);
        }
        return kGoOn;
    }

    static intptr_t FinalFadeReturn(BrisanMenu& menu, const MenuCommand& command) {
        int result = 0;
        if (MenuCommandArguments::ReadInt(Where(menu, kFinalFadeReturn), command.argument, result)) {
            menu.StartExitFade(result);
        }
        return kGoOn;
    }

    static intptr_t LoadMainMenu(BrisanMenu& menu, const MenuCommand&) {
        // With the choice cleared, TrackSelectionLoad opens on the map instead of on a location's
        // missions. The player count is put back because a two-player game may have been chosen
        // before.
        menu.trackSelected = 0;
        GameParameters::Instance()->player_count = 1;
        return kGoOn;
    }

    // Has no work of its own, but its row makes IsCommand know the name and lets the chain go on.
    static intptr_t LoadStartupScreen(BrisanMenu&, const MenuCommand&) { return kGoOn; }

    static intptr_t StoreMenu(BrisanMenu& menu, const MenuCommand& command) {
        // The name is stored without a look at the screen files; one that cannot be loaded shows
        // up when RestoreMenu fades to it.
        MenuCommandArguments::ReadWord(Where(menu, kStoreMenu), command.argument, menu.storedMenuName);
        return kGoOn;
    }

    static intptr_t RestoreMenu(BrisanMenu& menu, const MenuCommand&) {
        // This stored word is no screen name but a request to leave with an answer, so no fade
        // starts. In both cases the stored name stays and a second "RestoreMenu" goes the same
        // way.
        if (menu.storedMenuName == kGangWarReturn) {
            menu.returned = kGangWarReturnResult;
            return kGoOn;
        }
        menu.FadeTo(menu.storedMenuName);
        return kStopChain;
    }

    static intptr_t SetMenuEq(BrisanMenu& menu, const MenuCommand& command) {
        std::string valueName, screenName;
        int number = 0;
        if (!MenuCommandArguments::ReadWordIntWord(Where(menu, kSetMenuEq), command.argument, valueName, number,
                                                   screenName)) {
            return kGoOn;
        }
        // The argument reads value, number, screen: "units 1 main" fades to "main" while the edit
        // value "units" is 1. A match stops the chain, so the commands after it act as the other
        // case; an unknown value or a different number lets them run.
        const int* value = menu.screen ? menu.screen->FindEditValue(valueName) : nullptr;
        if (!value || *value != number) {
            return kGoOn;
        }
        menu.FadeTo(screenName);
        return kStopChain;
    }

    static intptr_t Platform(BrisanMenu&, const MenuCommand& command) {
        const std::string words = command.argument;
        // Compares whole words between commas. For "a,pc" the first pass compares "a" and moves on
        // to position 2; the second finds no comma, takes the end of the text and matches "pc".
        // Spaces are not skipped, so "a, pc" does not match. An empty argument is one empty word
        // and stops the chain.
        for (size_t at = 0; at <= words.size();) {
            const size_t comma = std::min(words.find(',', at), words.size());
            if (words.compare(at, comma - at, kOurPlatform) == 0) {
                return kGoOn;
            }
            at = comma + 1;
        }
        return kStopChain;
    }

    static intptr_t GetLapNumber(BrisanMenu&, const MenuCommand& command) {
        const int laps = GameParameters::Instance()->laps;
        // The range test comes first because the lap count indexes the words: 2 laps look at
        // element 1, "2Laps". A count outside 1 to 3 matches no argument and stops the chain.
        const bool named = laps >= 1 && laps <= int(std::size(kLapWords)) &&
                           std::strcmp(command.argument, kLapWords[laps - 1]) == 0;
        return named ? kGoOn : kStopChain;
    }

    static intptr_t SetVariable(BrisanMenu& menu, const MenuCommand& command) {
        int number = 0;
        std::string valueName;
        MenuItem* sender = SenderAs<MenuItem>(menu, kSetVariable, command);
        if (!sender || !MenuCommandArguments::ReadIntWord(Where(menu, kSetVariable), command.argument, number,
                                                          valueName)) {
            return kGoOn;
        }
        // Only the selected item writes. When several items run this command with different
        // numbers, the value therefore becomes the number of the selected one, and the others
        // leave it alone.
        if (int* value = menu.screen ? menu.screen->FindEditValue(valueName) : nullptr; value && sender->IsSelected()) {
            *value = number;
        }
        return kGoOn;
    }

    static intptr_t StartGame(BrisanMenu& menu, const MenuCommand&) {
        // Marked before the exit fade, while activeTrack still holds the level that was chosen for
        // this race.
        MarkActiveTrackTried();
        menu.StartExitFade(0);
        return kGoOn;
    }

    static intptr_t QuitGame(BrisanMenu&, const MenuCommand&) {
        CMainApp* app = CMainApp::Instance();
        if (!app) {
            Debug::Instance()->WriteLog("BrisanMenu: QuitGame without a game window: nothing to close\n");
            return kGoOn;
        }
        app->GetRenderWindow().Close();
        return kGoOn;
    }

    static void MarkActiveTrackTried() {
        // Works on activeTrack, so SelectGameMode or another command that sets the level must have
        // run before.
        GameParameters* parameters = GameParameters::Instance();
        parameters->GetSaveData(true)->MarkTrackTried(parameters->activeTrack);
    }

    // [SECTION] Item state from edit values

    // The sender and whether the edit value of "%d %s" equals the number; false (nothing
    // to do) without a sender, a readable argument or the edit value.
    static bool ReadComparison(BrisanMenu& menu, const MessageName& name, const MenuCommand& command,
                               MenuItem*& sender, bool& equal) {
        int number = 0;
        std::string valueName;
        sender = SenderAs<MenuItem>(menu, name, command);
        if (!sender || !MenuCommandArguments::ReadIntWord(Where(menu, name), command.argument, number, valueName)) {
            return false;
        }
        const int* value = menu.screen ? menu.screen->FindEditValue(valueName) : nullptr;
        equal = value && *value == number;
        // Callers must test this answer before they use equal. An edit value that the screen does
        // not have also leaves equal false, and reading that as "different" would hide items
        // because of a misspelt name.
        return value != nullptr;
    }

    static intptr_t UpdateItemVisibility(BrisanMenu& menu, const MenuCommand& command) {
        MenuItem* sender = nullptr;
        bool equal = false;
        if (ReadComparison(menu, kUpdateItemVisibility, command, sender, equal)) {
            // Works both ways: with "2 laps" the item is shown while laps is 2 and hidden for any
            // other number.
            equal ? sender->Show() : sender->Hide();
        }
        return kGoOn;
    }

    static intptr_t UpdateItemVisibilityOnFalse(BrisanMenu& menu, const MenuCommand& command) {
        MenuItem* sender = nullptr;
        bool equal = false;
        if (ReadComparison(menu, kUpdateItemVisibilityOnFalse, command, sender, equal)) {
            equal ? sender->Hide() : sender->Show();
        }
        return kGoOn;
    }

    static intptr_t UpdateShowAlter(BrisanMenu& menu, const MenuCommand& command) {
        MenuItem* sender = nullptr;
        bool equal = false;
        if (ReadComparison(menu, kUpdateShowAlter, command, sender, equal)) {
            sender->SetAlter(equal);
        }
        return kGoOn;
    }

    static intptr_t UpdateItemHide(BrisanMenu& menu, const MenuCommand& command) {
        MenuItem* sender = nullptr;
        bool equal = false;
        // Works one way: a different number hides the item, an equal one leaves it as it is.
        // Several of these in a chain therefore act as "and": after "1 a" and "0 b" an item that
        // was visible stays so only if both comparisons hold.
        if (ReadComparison(menu, kUpdateItemHide, command, sender, equal) && !equal) {
            sender->Hide();
        }
        return kGoOn;
    }

    // [SECTION] Other item commands

    static intptr_t UpdateSelectionBorder(BrisanMenu& menu, const MenuCommand& command) {
        MenuImage* border = SenderAs<MenuImage>(menu, kUpdateSelectionBorder, command);
        const XmlNode* node = border ? border->GetNode() : nullptr;
        if (!node || !menu.screen) {
            return kGoOn;
        }
        // The border's own XML node says what to follow: _targetValue names an edit value, and
        // _targetName is an item name with a place for its number. With "prof%d_img" and the value
        // 2 the border moves onto "prof2_img".
        const int* value = menu.screen->FindEditValue(node->GetAttribute(kTargetValueAttribute));
        if (!value) {
            return kGoOn;
        }
        const std::string target = StringUtil::Format(node->GetAttribute(kTargetNameAttribute).c_str(), *value);
        // Only the position is taken over; the border keeps its size. If the screen has no item of
        // that number, the border stays where it was.
        if (menu.screen->HasItem(target)) {
            const MenuRect place = menu.screen->GetItem(target)->GetRect();
            border->SetPosition(place.x, place.y);
        }
        return kGoOn;
    }

    static intptr_t UpdateTrackTick(BrisanMenu& menu, const MenuCommand& command) {
        int track = 0;
        MenuItem* sender = SenderAs<MenuItem>(menu, kUpdateTrackTick, command);
        if (sender && MenuCommandArguments::ReadInt(Where(menu, kUpdateTrackTick), command.argument, track)) {
            Record()->IsTrackCompleted(track) ? sender->Show() : sender->Hide();
        }
        return kGoOn;
    }

    static intptr_t UpdateTrackItemEnabled(BrisanMenu& menu, const MenuCommand& command) {
        int track = 0;
        MenuItem* sender = SenderAs<MenuItem>(menu, kUpdateTrackItemEnabled, command);
        if (sender && MenuCommandArguments::ReadInt(Where(menu, kUpdateTrackItemEnabled), command.argument, track)) {
            // The argument is a track, but unlocking is recorded by map entry, so the number is
            // translated first.
            const int entry = GameMissions::Instance()->GetMissionForTrack(track);
            Record()->IsTrackUnlocked(entry) ? sender->Enable() : sender->Disable();
        }
        return kGoOn;
    }

    static intptr_t UpdateBikeItemEnabled(BrisanMenu& menu, const MenuCommand& command) {
        int bike = 0;
        MenuItem* sender = SenderAs<MenuItem>(menu, kUpdateBikeItemEnabled, command);
        if (sender && MenuCommandArguments::ReadInt(Where(menu, kUpdateBikeItemEnabled), command.argument, bike)) {
            // The argument is a bike number as BikeOf makes it, for example 5 for the first bike
            // of category 1.
            Record()->IsBikeUnlocked(bike) ? sender->Enable() : sender->Disable();
        }
        return kGoOn;
    }

    static intptr_t CheckOverwriteVisibility(BrisanMenu& menu, const MenuCommand& command) {
        MenuItem* sender = SenderAs<MenuItem>(menu, kCheckOverwriteVisibility, command);
        if (!sender || !menu.screen) {
            return kGoOn;
        }
        // Both must hold: the current slot has a profile to lose, and the selection stands on the
        // item that would replace it. Moving the selection away hides the sender the next time
        // this runs.
        const bool overwriting = ProfileInUse() && menu.screen->GetSelectedItemName() == kOverwriteSelection;
        overwriting ? sender->Show() : sender->Hide();
        return kGoOn;
    }

    // [SECTION] Name entry and profiles

    static intptr_t AddLetter(BrisanMenu& menu, const MenuCommand& command) {
        int player = 0;
        MenuVirtualKeyboard* keyboard = SenderAs<MenuVirtualKeyboard>(menu, kAddLetter, command);
        if (!keyboard || !MenuCommandArguments::ReadInt(Where(menu, kAddLetter), command.argument, player)) {
            return kGoOn;
        }
        if (player != 0 && player != 1) {
            DebugWarning("BrisanMenu: %s: \"AddLetter %d\" names no player (0 or 1); nothing done\n",
                         menu.menu.c_str(), player);
            return kGoOn;
        }
        GameParameters* parameters = GameParameters::Instance();
        // A copy is edited and handed back through SetPlayerName, also when the key changed
        // nothing.
        std::string name = parameters->playerNames[player];
        const std::string key = keyboard->GetCurrentKey();
        // Backspace is tested first, so it works on a full name as well. Any other key counts
        // while the name has fewer than 12 characters, and a space is refused as the first one:
        // "SPACE" on an empty name leaves it empty, then "A" gives "A" and "SPACE" gives "A ".
        if (key == kBackspaceKey) {
            if (!name.empty()) {
                name.pop_back();
            }
        } else if (name.size() < kNameEntryLength && !(key == kSpaceKey && name.empty())) {
            name += key == kSpaceKey ? " " : key;
        }
        parameters->SetPlayerName(player, name.c_str());
        return kGoOn;
    }

    static intptr_t CheckHighscoreName(BrisanMenu& menu, const MenuCommand&) {
        GameParameters* parameters = GameParameters::Instance();
        std::string name = parameters->playerNames[0];
        // Only the copy is trimmed, to see whether anything but blanks was typed; the stored name
        // keeps its spaces. A blank name starts no change, so the player stays on the entry
        // screen.
        StringUtil::Trim(name);
        if (!name.empty()) {
            menu.FadeTo(parameters->player_count == 2 ? kTwoPlayerDebriefing : kDebriefing);
        }
        return kGoOn;
    }

    static intptr_t StartupProfile(BrisanMenu& menu, const MenuCommand&) {
        // A free slot has no settings worth applying, so it goes to the choice of a rider, where a
        // new profile begins.
        if (ProfileInUse()) {
            ApplyProfileSettings();
            menu.FadeTo(kMainScreen);
        } else {
            menu.FadeTo(kCharacterSelection);
        }
        return kGoOn;
    }

    static intptr_t SaveCharacterSelection(BrisanMenu&, const MenuCommand&) {
        GameParameters* parameters = GameParameters::Instance();
        SaveData* record = parameters->GetSaveData(true);
        // The reset comes before the rider is stored, so that it cannot take the new choice away
        // with the old profile. The rider is the first player's, whose slot the profile screens
        // edit.
        record->ResetCurrentProfile();
        record->GetCurrentProfile().character = parameters->player_character[GameParameters::kFirstPlayerSlot];
        return kGoOn;
    }

    static intptr_t TryFinishProfileCreation(BrisanMenu& menu, const MenuCommand&) {
        GameParameters* parameters = GameParameters::Instance();
        std::string name = parameters->playerNames[0];
        StringUtil::Trim(name);
        // Nothing is changed for a blank name: the screen, the profile and creationMode stay, and
        // the player can type again.
        if (name.empty()) {
            return kGoOn;
        }
        // The exchange reads creationMode and clears it in one step. A profile made from the
        // profile screens returns there; the first one made from the title goes on to the main
        // screen.
        menu.SwitchTo(std::exchange(menu.creationMode, false) ? kProfileMain : kMainScreen);
        parameters->SetPlayerName(0, name.c_str());
        SaveData* record = parameters->GetSaveData(true);
        record->SetProfileName(name);
        // The pad modes go into the new profile before ApplyProfileSettings below, which copies
        // the profile into GameParameters and would otherwise replace them with those of the fresh
        // profile.
        record->GetCurrentProfile().joypadMode[0] = parameters->joypad_mode_0;
        record->GetCurrentProfile().joypadMode[1] = parameters->joypad_mode_1;
        // Written after the name and the pad modes are in the profile, so the file holds the
        // finished one.
        SaveGamePC::Instance()->Write(kQuietSave);
        ApplyProfileSettings();
        return kGoOn;
    }

    static intptr_t LoadProfileSettings(BrisanMenu&, const MenuCommand&) {
        ApplyProfileSettings();
        return kGoOn;
    }

    // [SECTION] The profile screens

    static bool SlotInUse(int slot) { return Record()->profiles[slot].empty == 0; }

    static void ShowPortrait(BrisanMenu& menu, const std::string& item, const SaveProfile& profile) {
        // A screen may leave out a slot's picture, so a missing item, or one that is no image, is
        // passed over without a warning.
        if (!menu.screen || !menu.screen->HasItem(item)) {
            return;
        }
        if (auto* picture = dynamic_cast<MenuImage*>(menu.screen->GetItem(item))) {
            // Profiles count the riders from 0, the picture files from 1: rider 2 shows
            // "male_3.tga". A number outside 0 to 5 is held to the nearest rider.
            picture->SetTexture(Formatted(kRiderPortrait, std::clamp(profile.character, 0, kRiders - 1) + 1));
        }
    }

    // Each slot's portrait when it is in use; the slots but the current one dimmed (not
    // on the title's screen), a free slot's load line dimmed and not marked.
    static intptr_t LoadProfilesMenu(BrisanMenu& menu, const MenuCommand&) {
        const SaveData* record = Record();
        menu.SetItemAlter(kProfileFrame, true);
        // The starting point for the two commands that need to know where the toggle came from:
        // SwapProfileSelection takes its direction from it and ProfileCreationBack returns to it.
        menu.profileOnEntry = GameParameters::Instance()->current_profile;
        for (int slot = 0; slot < SaveData::kProfiles; ++slot) {
            const std::string image = Formatted(kProfileImage, slot), load = Formatted(kProfileLoadText, slot);
            if (SlotInUse(slot)) {
                ShowPortrait(menu, image, record->profiles[slot]);
            }
            if (slot != record->currentProfile && menu.menu != kProfileStartup) {
                menu.DisableItem(Formatted(kProfileText, slot));
                menu.SetItemAlter(load, true);
                menu.SetItemAlter(Formatted(kProfileCreateText, slot), true);
                menu.DisableItem(image);
            }
            // Must come after the block above, which marks the load line of each slot that is not
            // current. For a free slot this takes the mark away again.
            if (!SlotInUse(slot)) {
                menu.SetItemAlter(load, false);
                menu.DisableItem(load);
            }
        }
        return kGoOn;
    }

    static intptr_t LoadCurProfImg(BrisanMenu& menu, const MenuCommand&) {
        // Shown even when the current slot is free, unlike in LoadProfilesMenu; the rider number
        // is held in range by ShowPortrait.
        ShowPortrait(menu, kCurrentProfileImage, Record()->GetCurrentProfile());
        return kGoOn;
    }

    // The slot after the one given, upwards with wrap-around (2 to 0) or downwards (0 to 2).
    static int StepSlot(int slot, bool upwards) {
        // Going down adds 2 instead of subtracting 1, which keeps the remainder from turning
        // negative: from slot 0 it gives (0 + 2) % 3 = 2.
        return (slot + (upwards ? 1 : SaveData::kProfiles - 1)) % SaveData::kProfiles;
    }

    // The profile toggle skips free slots, on in the direction it was moved (from
    // profileOnEntry to current_profile; 2 to 0 counts as upwards, 0 to 2 as downwards).
    // Without a direction (the toggle did not move) the walk goes upwards; it takes at most
    // as many steps as there are slots. No slot in use: the profile screen opens afresh.
    static intptr_t SwapProfileSelection(BrisanMenu& menu, const MenuCommand&) {
        bool anyInUse = false;
        for (int slot = 0; slot < SaveData::kProfiles; ++slot) {
            anyInUse = anyInUse || SlotInUse(slot);
        }
        if (!anyInUse) {
            menu.SwitchTo(kProfileMain);
            return kGoOn;
        }
        // A reference to the value the toggle has just changed, so each step below moves the
        // selection itself.
        int& current = GameParameters::Instance()->current_profile;
        current = std::clamp(current, 0, SaveData::kProfiles - 1);
        const int lastSlot = SaveData::kProfiles - 1;
        // With slots 0 and 2 in use, a move from 0 to 1 finds slot 1 free and 0 <= 1, so it goes
        // on to 2. Coming from 2 to 1 it goes on to 0. With slot 2 free, a move from 0 to 2 is the
        // downward wrap and ends on 1.
        for (int steps = 0; steps < SaveData::kProfiles && !SlotInUse(current); ++steps) {
            const bool wrappedUp = menu.profileOnEntry == lastSlot && current == 0;
            const bool wrappedDown = menu.profileOnEntry == 0 && current == lastSlot;
            const bool upwards = wrappedUp || (!wrappedDown && menu.profileOnEntry <= current);
            // The slot just left becomes the new starting point, so the next step works out the
            // same direction, even across a wrap.
            menu.profileOnEntry = current;
            current = StepSlot(current, upwards);
        }
        // The next toggle is measured from where this one ended, not from the slot the screen
        // opened on.
        menu.profileOnEntry = current;
        for (int slot = 0; slot < SaveData::kProfiles; ++slot) {
            menu.SetTextHighlight(Formatted(kProfileLoadText, slot), slot == current);
        }
        return kGoOn;
    }

    static intptr_t ChangeCreationProfile(BrisanMenu& menu, const MenuCommand&) {
        const int current = GameParameters::Instance()->current_profile;
        for (int slot = 0; slot < SaveData::kProfiles; ++slot) {
            // SelectCreationProfile sets creationMode and takes the highlight off the chosen line;
            // the second condition keeps it off if this command runs again while that screen is
            // still up.
            menu.SetTextHighlight(Formatted(kProfileCreateText, slot), slot == current && !menu.creationMode);
        }
        return kGoOn;
    }

    // A new profile in the slot chosen: over a profile in use only after the confirmation.
    static intptr_t SelectCreationProfile(BrisanMenu& menu, const MenuCommand&) {
        GameParameters* parameters = GameParameters::Instance();
        // Tells later commands that the creation began on the profile screens:
        // TryFinishProfileCreation then ends on "profile_main", and CancelProfileOverwrite goes
        // back to "profile_create_1" rather than to the title's profile screen.
        menu.creationMode = true;
        parameters->SetPlayerName(0, "");
        menu.SetTextHighlight(Formatted(kProfileCreateText, parameters->current_profile), false);
        menu.FadeTo(ProfileInUse() ? kProfileCreateOver : kCharacterSelection);
        return kGoOn;
    }

    static intptr_t ProfileCreationBack(BrisanMenu& menu, const MenuCommand&) {
        // Undoes the slot choice made on this screen; otherwise the free or foreign slot last
        // pointed at would stay the current profile.
        GameParameters::Instance()->current_profile = menu.profileOnEntry;
        menu.FadeTo(kProfileMain);
        return kGoOn;
    }

    static intptr_t RememberProfile(BrisanMenu& menu, const MenuCommand&) {
        // Kept apart from profileOnEntry, which the toggle moves along with each step.
        // RecallProfile can therefore return to this slot after any number of moves.
        menu.rememberedProfile = GameParameters::Instance()->current_profile;
        return kGoOn;
    }

    static intptr_t RecallProfile(BrisanMenu& menu, const MenuCommand&) {
        GameParameters::Instance()->current_profile = menu.rememberedProfile;
        return kGoOn;
    }

    // Nothing sets the profile-loaded flag these two look at: they do nothing.
    static intptr_t ProceedToLoadProfile(BrisanMenu&, const MenuCommand&) { return kGoOn; }
    static intptr_t ResetLoadedStatus(BrisanMenu&, const MenuCommand&) { return kGoOn; }

    static intptr_t CheckProfileToLoad(BrisanMenu& menu, const MenuCommand&) {
        ApplyProfileSettings();
        menu.FadeTo(kProfileMain);
        return kGoOn;
    }

    static intptr_t QuitCreationMode(BrisanMenu& menu, const MenuCommand&) {
        menu.creationMode = false;
        return kGoOn;
    }

    static intptr_t ResetAllProfiles(BrisanMenu&, const MenuCommand&) {
        // Changes the record in memory; this command itself writes no file.
        Record()->ResetAllProfiles();
        return kGoOn;
    }

    static intptr_t OverwriteProfileSelection(BrisanMenu& menu, const MenuCommand&) {
        // For a free slot there is nothing to overwrite and nothing happens. creationMode is not
        // set here, so a cancel on the next screen leads back to "profile_startup".
        if (ProfileInUse()) {
            GameParameters::Instance()->SetPlayerName(0, "");
            menu.FadeTo(kProfileCreateOver);
        }
        return kGoOn;
    }

    static intptr_t CancelProfileOverwrite(BrisanMenu& menu, const MenuCommand&) {
        menu.FadeTo(std::exchange(menu.creationMode, false) ? kProfileCreateSlot : kProfileStartup);
        return kGoOn;
    }

    static intptr_t CreateDataBackup(BrisanMenu&, const MenuCommand&) {
        GameParameters::Instance()->BackupSaveData();
        return kGoOn;
    }

    static intptr_t ReloadDataBackup(BrisanMenu&, const MenuCommand&) {
        GameParameters::Instance()->RestoreSaveData();
        return kGoOn;
    }

    // [SECTION] The options screen

    static intptr_t LoadOptionsMenu(BrisanMenu& menu, const MenuCommand&) {
        const std::string row = Formatted(kOptionsRow, menu.lastSubOption);
        // Looked up before the selection is touched: when the screen lacks the remembered row, the
        // item it selected by itself stays selected.
        if (!menu.screen || !menu.screen->HasItem(row)) {
            return kGoOn;
        }
        // SelectItemByName leaves other items selected, so without this two rows would be selected
        // at once.
        if (MenuItem* selected = menu.screen->GetSelectedItem()) {
            selected->Deselect();
        }
        menu.SelectItemByName(row);
        return kGoOn;
    }

    static intptr_t SetLastSub(BrisanMenu& menu, const MenuCommand& command) {
        // The row number is what LoadOptionsMenu puts into "suboption%d" the next time the options
        // open.
        MenuCommandArguments::ReadInt(Where(menu, kSetLastSub), command.argument, menu.lastSubOption);
        return kGoOn;
    }

    // The profile's options into the game's, the screen's values.
    static intptr_t ResetOptionsSettings(BrisanMenu&, const MenuCommand&) {
        ApplyProfileOptions();
        return kGoOn;
    }

    static intptr_t SaveOptionsSettings(BrisanMenu& menu, const MenuCommand&) {
        // Copies the other way round from ResetOptionsSettings: the values the screen edited go
        // from GameParameters into the profile. It only fills the profile and sets the flag; the
        // file is written by the OptionsSave that follows.
        const GameParameters* p = GameParameters::Instance();
        SaveProfile& profile = Record()->GetCurrentProfile();
        profile.audioOut = p->audio_output;
        profile.musicVol = p->audio_music_volume;
        profile.sfxVol = p->audio_sfx_volume;
        profile.bikesVol = p->audio_bikes_volume;
        profile.units = p->units;
        // The vibration settings count the pads from 1 in their names and from 0 in the profile's
        // array.
        profile.vibration[0] = p->controller1_vibration;
        profile.vibration[1] = p->controller2_vibration;
        profile.vibration[2] = p->controller3_vibration;
        profile.vibration[3] = p->controller4_vibration;
        profile.resolution = p->video_output;
        profile.quality = p->video_quality;
        profile.joypadMode[0] = p->joypad_mode_0;
        profile.joypadMode[1] = p->joypad_mode_1;
        profile.layout[0] = p->controller_layout;
        profile.layout[1] = p->controller_layout_2;
        menu.bindingsChanged = true;
        return kGoOn;
    }

    static intptr_t ChangeVideoMode(BrisanMenu&, const MenuCommand&) {
        TakeChosenResolution();
        return kGoOn;
    }

    static intptr_t OptionsSave(BrisanMenu& menu, const MenuCommand&) {
        // Despite its name the flag stands for any changed option. It is read and cleared in one
        // step, so leaving the options unchanged, or saving twice in a row, writes no file.
        if (std::exchange(menu.bindingsChanged, false)) {
            SaveGamePC::Instance()->Write(kQuietSave);
        }
        return kGoOn;
    }

    static intptr_t SwapUnitsType(BrisanMenu& menu, const MenuCommand&) {
        SaveProfile& profile = Record()->GetCurrentProfile();
        // The profile and GameParameters are changed together, since SaveOptionsSettings copies
        // the units from GameParameters and would bring the old ones back. Any value but imperial
        // turns into imperial.
        profile.units = profile.units == kImperial ? kMetric : kImperial;
        GameParameters::Instance()->units = profile.units;
        menu.bindingsChanged = true;
        return kGoOn;
    }

    static intptr_t SwapAutosaveStatus(BrisanMenu&, const MenuCommand&) {
        SaveData* record = Record();
        record->SetAutosave(record->GetCurrentProfile().autosave == 0);
        // Read back from the profile after the change, so the game's switch follows what the
        // record really holds.
        GameParameters::Instance()->autosave = record->GetCurrentProfile().autosave != 0;
        return kGoOn;
    }

    static intptr_t PlayBikeSound(BrisanMenu&, const MenuCommand&) {
        PlaySoundEvent(kBikeSoundEvent);
        return kGoOn;
    }

    static intptr_t PlaySfxSound(BrisanMenu&, const MenuCommand&) {
        PlaySoundEvent(kEffectsSoundEvent);
        return kGoOn;
    }

    // The groups the menus play; the race sets all eight when it starts.
    static intptr_t UpdateVolume(BrisanMenu&, const MenuCommand&) {
        const GameParameters* p = GameParameters::Instance();
        // Both numbers are percentages and are multiplied: a player's 50 with a default of 80
        // gives 0.5 * 0.8 = 0.4.
        const auto volume = [](int user, int master) { return float(user) * kPercent * float(master) * kPercent; };
        RwAudio* audio = RwAudio::Instance();
        audio->SetSoundGroupVolume(kMusicGroup, volume(p->audio_music_volume, p->musicVolumeDefault));
        audio->SetSoundGroupVolume(kMenuSoundGroup, volume(p->audio_sfx_volume, p->sfxVolumeDefault));
        // The menu sounds and their copy share the player's effects volume, so one slider moves
        // both groups.
        audio->SetSoundGroupVolume(kEffectsGroup, volume(p->audio_sfx_volume, p->sfxVolumeDefault));
        audio->SetSoundGroupVolume(kBikesGroup, volume(p->audio_bikes_volume, p->bikesVolumeDefault));
        // Called once, after all four groups have their new volume.
        audio->RefreshVolumes();
        return kGoOn;
    }

    // [SECTION] Track and mission selection

    static intptr_t UpdateTrackSelection(BrisanMenu& menu, const MenuCommand&) {
        // Counts on track being the first entry of its location, which TrackSelectionLoad and
        // NavigateMap see to. With track 7 the three missions are entries 7, 8 and 9.
        const int first = GameParameters::Instance()->track;
        const SaveData* record = Record();
        for (int k = 0; k < kMissionsPerLocation; ++k) {
            const int mission = k + 1, entry = first + k;
            // Each mission starts disabled and without a medal, because the items still show the
            // location the map stood on before. A locked mission or a missing level then simply
            // stays that way.
            menu.DisableItem(Formatted(kMissionItem, mission));
            menu.HideItem(Formatted(kMissionGold, mission));
            menu.HideItem(Formatted(kMissionSilver, mission));
            if (!record->IsTrackUnlocked(entry) || !LevelExists(LevelOf(entry))) {
                continue;
            }
            menu.EnableItem(Formatted(kMissionItem, mission));
            // Gold is asked first and silver only otherwise, so a mission shows one medal at most.
            if (record->IsGoldTrack(entry)) {
                menu.ShowItem(Formatted(kMissionGold, mission));
            } else if (record->IsTrackCompleted(entry)) {
                menu.ShowItem(Formatted(kMissionSilver, mission));
            }
        }
        return kGoOn;
    }

    static intptr_t UpdateMissionSelection(BrisanMenu& menu, const MenuCommand&) {
        for (int mission = 1; mission <= kMissionsPerLocation; ++mission) {
            // The marks are cleared before one is set, so at most one mission is marked, and none
            // while the player is still on the map.
            menu.SetItemAlter(Formatted(kMissionItem, mission), false);
        }
        // The medals belong to a chosen mission: they are hidden on the map, and also while
        // unlockedTrackSelected is 1.
        const bool medalsShown = menu.trackSelected && menu.unlockedTrackSelected != 1;
        if (menu.trackSelected) {
            menu.SetItemAlter(Formatted(kMissionItem, menu.submission), true);
        }
        for (const char* mark : {kSilverMark, kGoldMark}) {
            medalsShown ? menu.ShowItem(mark) : menu.HideItem(mark);
        }
        return kGoOn;
    }

    // Moves the screen from the map to the missions. Callers deselect the item that had the
    // selection before, as selecting the toggle here does not do that.
    static void ShowMissionChoice(BrisanMenu& menu) {
        menu.DisableItem(kMapPanel);
        menu.SelectItemByName(kMissionToggle);
        menu.HideItem(kSelectCity);
        menu.ShowItem(kSelectMission);
    }

    static void ReleaseVoiceOver(BrisanMenu& menu) {
        // The handle is cleared afterwards, so calling this twice, or before a voice was started,
        // destroys nothing.
        if (menu.voiceOver) {
            RwAudio::Instance()->DestroyVoice(menu.voiceOver);
        }
        menu.voiceOver = nullptr;
    }

    static intptr_t CheckTrackSelection(BrisanMenu& menu, const MenuCommand& command) {
        MenuItem* sender = SenderAs<MenuItem>(menu, kCheckTrackSelection, command);
        if (!sender) {
            return kGoOn;
        }
        // The map's cursor gives up the selection before ShowMissionChoice selects the mission
        // toggle. TrackSelectionBack enables it again.
        sender->Disable();
        sender->Deselect();
        menu.submission = 1;
        // Runs from the last mission to the first so that the lowest enabled one is written last:
        // with 2 and 3 enabled the result is 3, then 2. With none enabled it stays 1, and
        // SelectGameMode then refuses the disabled item.
        for (int mission = kMissionsPerLocation; mission >= 1; --mission) {
            const std::string name = Formatted(kMissionItem, mission);
            if (menu.screen && menu.screen->HasItem(name) && menu.screen->GetItem(name)->IsEnabled()) {
                menu.submission = mission; // the first enabled one
            }
        }
        menu.trackSelected = 1;
        ShowMissionChoice(menu);
        // The previous location's voice-over is ended before the new one starts; afterwards its
        // handle would be overwritten and it could no longer be stopped.
        ReleaseVoiceOver(menu);
        const int location = LocationOf(GameParameters::Instance()->track);
        menu.voiceOver = RwAudio::Instance()->PlayEventByName(Formatted(kVoiceOverEvent, location).c_str());
        return kGoOn;
    }

    static intptr_t NavigateMap(BrisanMenu& menu, const MenuCommand& command) {
        static constexpr struct {
            const char* word;
            TrackSelectionDisplayInfo::Direction direction;
        } kDirections[] = {{"up", TrackSelectionDisplayInfo::kUp},
                           {"down", TrackSelectionDisplayInfo::kDown},
                           {"left", TrackSelectionDisplayInfo::kLeft},
                           {"right", TrackSelectionDisplayInfo::kRight}};
        std::string word;
        if (!MenuCommandArguments::ReadWord(Where(menu, kNavigateMap), command.argument, word)) {
            return kGoOn;
        }
        const auto* row = std::find_if(std::begin(kDirections), std::end(kDirections),
                                       [&](const auto& one) { return word == one.word; });
        if (row == std::end(kDirections)) {
            DebugWarning("BrisanMenu: %s: \"NavigateMap %s\" names no direction; nothing done\n", menu.menu.c_str(),
                         word.c_str());
            return kGoOn;
        }
        GameParameters* parameters = GameParameters::Instance();
        const int neighbour =
            TrackSelectionDisplayInfo::Instance()->GetNeighbour(LocationOf(parameters->track), row->direction);
        // An answer outside 1 to 8 means that the map has nothing in that direction; the cursor
        // stays and no move starts.
        if (neighbour < 1 || neighbour > kLocations) {
            return kGoOn;
        }
        menu.mapMoveTimer = kMapMoveSeconds;
        menu.mapMoving = true;
        // Takes the entry being left, so it must be written before track changes. From entry 4 to
        // location 5 it keeps 4, and track becomes 3 * 5 - 2 = 13.
        Record()->GetCurrentProfile().lastStartedMenuTrack = parameters->track;
        parameters->track = FirstEntryOf(neighbour);
        return kGoOn;
    }

    static intptr_t TrackSelectionLoad(BrisanMenu& menu, const MenuCommand&) {
        GameParameters* parameters = GameParameters::Instance();
        // One player goes on where the profile left off. With two players track is left as it is,
        // as the choice is not tied to one profile.
        if (parameters->player_count == 1) {
            parameters->track = Record()->GetCurrentProfile().lastStartedMenuTrack;
        }
        // Needed before LocationOf, which does not reject bad entries; a profile value of 0 or
        // above 24 falls back to entry 1.
        if (parameters->track < 1 || parameters->track > kLastEntry) {
            DebugWarning("BrisanMenu: the map has no entry %d; the first location is shown\n", parameters->track);
            parameters->track = 1;
        }
        // Rounded to the location's first entry, because UpdateTrackSelection and SelectGameMode
        // add the mission to it. Entry 9 becomes 7.
        parameters->track = FirstEntryOf(LocationOf(parameters->track));
        menu.mapMoveTimer = 0.0f;
        menu.mapMoving = false;
        menu.UpdateMap(0.0f, false); // the map stands on the location at once
        // Still set when the player comes back from the bike selection, so the screen opens on the
        // missions of the same location. The item selected by the screen itself must give way
        // first.
        if (menu.trackSelected) {
            if (MenuItem* selected = menu.screen ? menu.screen->GetSelectedItem() : nullptr) {
                selected->Disable();
                selected->Deselect();
            }
            ShowMissionChoice(menu);
        } else {
            menu.ShowItem(kSelectCity);
            menu.HideItem(kSelectMission);
        }
        return kGoOn;
    }

    static intptr_t TrackSelectionBack(BrisanMenu& menu, const MenuCommand&) {
        GameParameters* parameters = GameParameters::Instance();
        // "Back" has two steps. From the missions it returns to the map and stays on the screen;
        // from the map it leaves for the main screen.
        if (menu.trackSelected) {
            menu.trackSelected = 0;
            menu.unlockedTrackSelected = 0;
            menu.EnableItem(kMapPanel);
            if (MenuItem* selected = menu.screen ? menu.screen->GetSelectedItem() : nullptr) {
                selected->Deselect();
            }
            // CheckTrackSelection disabled the cursor, so it is enabled again before it gets the
            // selection.
            menu.EnableItem(kMapCursor);
            menu.SelectItemByName(kMapCursor);
            menu.ShowItem(kSelectCity);
            menu.HideItem(kSelectMission);
            return kGoOn;
        }
        // Stored for one player only, the same case in which TrackSelectionLoad reads it. The test
        // must come before player_count is set to 1 below, which would make it true for two
        // players as well.
        if (parameters->player_count == 1) {
            Record()->GetCurrentProfile().lastStartedMenuTrack = parameters->track;
        }
        ReleaseVoiceOver(menu);
        parameters->player_count = 1;
        menu.FadeTo(kMainScreen);
        return kGoOn;
    }

    static intptr_t SelectGameMode(BrisanMenu& menu, const MenuCommand&) {
        const std::string name = Formatted(kMissionItem, menu.submission);
        // UpdateTrackSelection keeps a mission disabled while it is locked or its level is
        // missing, so the item's state alone decides whether it can be ridden.
        if (!menu.screen || !menu.screen->HasItem(name) || !menu.screen->GetItem(name)->IsEnabled()) {
            return kGoOn;
        }
        GameParameters* parameters = GameParameters::Instance();
        GameMissions* missions = GameMissions::Instance();
        Record()->GetCurrentProfile().lastStartedMenuTrack = parameters->track;
        // track is the location's first entry and submission counts from 1: entry 7 with mission 2
        // is entry 8, and its level becomes the active one.
        parameters->activeTrack = LevelOf(parameters->track + menu.submission - 1);
        const int level = parameters->activeTrack;
        // The level indexes missionType. Level 0, which LevelOf gives for an entry outside the
        // map, and a number beyond the table count as a plain race.
        parameters->game_mode = level >= 1 && level < GameMissions::kMissions ? missions->missionType[level] : kGameModeRace;
        menu.FadeTo(kBikeSelection);
        return kGoOn;
    }

    // The location's two-player race: the first player's choice comes first.
    static intptr_t TrackSelectionProceed(BrisanMenu& menu, const MenuCommand&) {
        // The location's first mission stands for the whole location: once it is enabled the
        // two-player game may start here, whichever of the three missions is ridden.
        if (!menu.screen || !menu.screen->HasItem(kFirstMissionItem) ||
            !menu.screen->GetItem(kFirstMissionItem)->IsEnabled()) {
            return kGoOn;
        }
        GameParameters* parameters = GameParameters::Instance();
        const GameMissions* missions = GameMissions::Instance();
        const int entry = FirstEntryOf(LocationOf(std::clamp(parameters->track, 1, kLastEntry)));
        const int location = LocationOf(entry);
        // The location's setting picks the mission as an offset of 0 to 2 from its first entry:
        // entry 7 with 2 gives 9. Holding it to that range keeps it from reaching into the next
        // location.
        const int mission = entry + std::clamp(missions->mpTrackDirection[location], 0, kMissionsPerLocation - 1);
        // Starts the round of choices: first player's rider and bike, then the second's, to whom
        // CheckBikeSelection passes the turn.
        parameters->turn_player = kFirstPlayer;
        // The bike selection reads game_mode to tell race from battle bikes, so it must be set
        // before that screen opens. A type of 1 becomes mode 9.
        parameters->game_mode = missions->mpTrackType[location] + kTwoPlayerModes;
        parameters->activeTrack = LevelOf(mission);
        menu.FadeTo(kTwoPlayerCharacterSelection);
        return kGoOn;
    }

    static intptr_t PreselectMission(BrisanMenu& menu, const MenuCommand&) {
        GameParameters* parameters = GameParameters::Instance();
        menu.trackSelected = 0;
        // Held to the map and then rounded down to a location: 24 becomes 22, and 0 becomes 1.
        parameters->track = FirstEntryOf(LocationOf(std::clamp(parameters->track, 1, kLastEntry)));
        return kGoOn;
    }

    // [SECTION] Bike selection

    // The bikes the player starts on: the last unlocked race bike over all categories and
    // the last unlocked battle bike of categories 0 to 2.
    struct Choice {
        int category = 0;
        int subCategory = 0;
    };
    static Choice StartingBike(bool battle) {
        const SaveData* record = Record();
        // The answer when nothing suitable is unlocked: the first bike of the wanted kind in
        // category 0, whether it is unlocked or not.
        Choice choice{0, battle ? kFirstBattleSubCategory : 0};
        // The last category has sub-categories 0 to 2 only, all race bikes, so a search for a
        // battle bike can leave it out.
        const int categories = battle ? kLastCategory : kCategories;
        for (int category = 0; category < categories; ++category) {
            for (int sub = 0; sub < BikesIn(category); ++sub) {
                if ((sub >= kFirstBattleSubCategory) == battle && record->IsBikeUnlocked(BikeOf(category, sub))) {
                    // Later finds replace earlier ones. With race bikes 0, 2 and 6 unlocked the
                    // result is 6, which is category 1, sub-category 1.
                    choice = {category, sub};
                }
            }
        }
        return choice;
    }

    // The sub-category items of the category: enabled for unlocked bikes; the button's
    // maximum the category's last bike. The category's bike count.
    static int OfferSubCategories(BrisanMenu& menu, MenuTwoWayButton& button, int category) {
        const int bikes = BikesIn(category);
        // The items are named from 1, the sub-categories count from 0. All five are disabled
        // first, so items 4 and 5 stay off in the last category, which has no bikes for them.
        for (int sub = 1; sub <= kBikesPerCategory; ++sub) {
            menu.DisableItem(Formatted(kSubCategoryItem, sub));
        }
        for (int sub = 1; sub <= bikes; ++sub) {
            if (Record()->IsBikeUnlocked(BikeOf(category, sub - 1))) {
                menu.EnableItem(Formatted(kSubCategoryItem, sub));
            }
        }
        // The false picks which of the button's two values is meant; GetValue and ResetToMin are
        // called with the same flag for the sub-category. The highest value is 4, or 2 in the last
        // category.
        button.SetMaxValue(false, bikes - 1);
        return bikes;
    }

    static MenuTwoWayButton* CategoryButton(BrisanMenu& menu) {
        // Null when no screen is shown, the item is missing or it is another kind of item; callers
        // then leave the button alone.
        if (!menu.screen || !menu.screen->HasItem(kCategoryButton)) {
            return nullptr;
        }
        return dynamic_cast<MenuTwoWayButton*>(menu.screen->GetItem(kCategoryButton));
    }

    static intptr_t BikeSelectionLoad(BrisanMenu& menu, const MenuCommand&) {
        GameParameters* parameters = GameParameters::Instance();
        const int player = TurnPlayer();
        // Depends on the game mode, which SelectGameMode or TrackSelectionProceed set before. In a
        // two-player game this runs for the player whose turn it is.
        const Choice choice = StartingBike(NeedsBattleBike(parameters->game_mode));
        parameters->player_category[player] = std::clamp(choice.category, 0, kLastCategory);
        if (MenuTwoWayButton* button = CategoryButton(menu)) {
            OfferSubCategories(menu, *button, parameters->player_category[player]);
            parameters->player_subcatbike[player] = choice.subCategory;
        }
        return kGoOn;
    }

    static intptr_t ChangeBikeSelection(BrisanMenu& menu, const MenuCommand&) {
        for (int sub = 1; sub <= kBikesPerCategory; ++sub) {
            menu.DisableItem(Formatted(kSubCategoryItem, sub));
        }
        MenuTwoWayButton* button = CategoryButton(menu);
        if (!button) {
            return kGoOn;
        }
        const int category = std::clamp(GameParameters::Instance()->player_category[TurnPlayer()], 0, kLastCategory);
        // A category change can leave the sub-category beyond the new category's bikes: 4 chosen
        // in category 1 does not exist in category 3 with its 3 bikes, so it goes back to the
        // lowest value.
        if (button->GetValue(false) >= OfferSubCategories(menu, *button, category)) {
            button->ResetToMin(false);
        }
        return kGoOn;
    }

    static int ChosenBike() {
        const GameParameters* parameters = GameParameters::Instance();
        const int player = TurnPlayer();
        // Worked out from the category and sub-category selected right now, not from the bike
        // array, which ParseBikeSelection and CheckBikeSelection fill from this.
        return BikeOf(parameters->player_category[player], parameters->player_subcatbike[player]);
    }

    static bool BikeSuitsMode(int bike) {
        // Compares the two kinds, so it fails both for a race bike in a battle mode and for a
        // battle bike in a race.
        return IsBattleBike(bike) == NeedsBattleBike(GameParameters::Instance()->game_mode);
    }

    static intptr_t ParseBikeSelection(BrisanMenu& menu, const MenuCommand&) {
        GameParameters* parameters = GameParameters::Instance();
        // Both warnings and all five marks are cleared first, since the previous bike may have
        // left any of them on.
        menu.HideItem(kRaceBikeWarning);
        menu.HideItem(kBattleBikeWarning);
        for (int sub = 1; sub <= kBikesPerCategory; ++sub) {
            menu.SetItemAlter(Formatted(kSubCategoryItem, sub), false);
        }
        const int bike = ChosenBike();
        parameters->bike[TurnPlayer()] = bike;
        // Turns the bike number back into its item: bike 13 gives 13 % 5 + 1 = 4, "subcatbike4".
        menu.SetItemAlter(Formatted(kSubCategoryItem, bike % kBikesPerCategory + 1), true);
        // A locked bike gets no warning about its kind, as it cannot be taken anyway. The warning
        // shown is named after the kind of the chosen bike, not the kind that the mode needs.
        if (Record()->IsBikeUnlocked(bike) && !BikeSuitsMode(bike)) {
            menu.ShowItem(IsBattleBike(bike) ? kBattleBikeWarning : kRaceBikeWarning);
        }
        return kGoOn;
    }

    static intptr_t CheckBikeSelection(BrisanMenu& menu, const MenuCommand&) {
        const int bike = ChosenBike();
        // Refused before anything is stored: the turn, the bike and the screen stay as they were,
        // and the separate answer lets the sender tell a refusal from an ordinary end of the
        // chain.
        if (!Record()->IsBikeUnlocked(bike) || !BikeSuitsMode(bike)) {
            return kRefused;
        }
        GameParameters* parameters = GameParameters::Instance();
        parameters->bike[TurnPlayer()] = bike;
        // In a two-player game the first pass only hands the turn over; the second player comes
        // through here again, fails this test and starts the race.
        if (parameters->player_count == 2 && parameters->turn_player != kSecondPlayer) {
            parameters->turn_player = kSecondPlayer; // the second player's rider and bike next
            menu.FadeTo(kTwoPlayerCharacterSelection);
            return kGoOn;
        }
        // Only a one-player game counts as an attempt at the track in the profile.
        if (parameters->player_count != 2) {
            MarkActiveTrackTried();
        }
        menu.StartExitFade(0);
        return kGoOn;
    }

    static intptr_t BikeSelectionBack(BrisanMenu& menu, const MenuCommand&) {
        // turn_player is left alone, so with two players the rider screen opens for the same
        // player who was choosing the bike.
        menu.FadeTo(GameParameters::Instance()->player_count == 2 ? kTwoPlayerCharacterSelection : kTrackSelection);
        return kGoOn;
    }

    // Back from a player's rider: the first player's goes back to the location (with the
    // profile's rider again), the second's to the first player's bike.
    static intptr_t CharacterSelectionBack(BrisanMenu& menu, const MenuCommand&) {
        GameParameters* parameters = GameParameters::Instance();
        if (parameters->turn_player == kFirstPlayer) {
            ApplyProfileSettings();
            menu.FadeTo(kTwoPlayerTrackSelection);
        } else if (parameters->turn_player == kSecondPlayer) {
            // The turn goes back before the bike screen loads, because BikeSelectionLoad asks
            // TurnPlayer whose bike it is to offer.
            parameters->turn_player = kFirstPlayer;
            menu.FadeTo(kBikeSelection);
        } else {
            DebugWarning("BrisanMenu: %s: no player's turn (turn_player %d); nothing done\n", menu.menu.c_str(),
                         parameters->turn_player);
        }
        return kGoOn;
    }

    // [SECTION] The save file

    static intptr_t SaveGameRead(BrisanMenu&, const MenuCommand&) {
        // Serves "SaveGameRead" and "SaveGameStartup" alike; the table points both names here.
        SaveGamePC::Instance()->Read();
        return kGoOn;
    }

    static intptr_t SaveGameWrite(BrisanMenu&, const MenuCommand&) {
        SaveGamePC::Instance()->Write(!kQuietSave);
        return kGoOn;
    }

    static intptr_t SaveGameAutoSave(BrisanMenu&, const MenuCommand&) {
        SaveGamePC::Instance()->Write(kQuietSave);
        return kGoOn;
    }

    // [SECTION] The credits (frontend/BrisanMenuCredits.cpp)

    static intptr_t InitCredits(BrisanMenu& menu, const MenuCommand&) {
        menu.InitCredits();
        return kGoOn;
    }

    static intptr_t CreditsBack(BrisanMenu& menu, const MenuCommand&) {
        menu.LeaveCredits();
        return kGoOn;
    }

    // [SECTION] Language

    // The tables of the chosen language take the place of the loaded ones (English, with a
    // warning, when its table does not ship); the screens shown next read them.
    static intptr_t SelectLanguage(BrisanMenu& menu, const MenuCommand& command) {
        int language = 0;
        if (!MenuCommandArguments::ReadInt(Where(menu, kSelectLanguage), command.argument, language)) {
            return kGoOn;
        }
        GameParameters* parameters = GameParameters::Instance();
        if (language < 0 || language >= GameParameters::kLanguageCount) {
            DebugWarning("BrisanMenu: %s: no language %d; the language stays\n", menu.menu.c_str(), language);
            return kGoOn;
        }
        // LoadLanguageTexts is given no language, only the name for its messages, so the choice
        // must be in GameParameters before the call.
        parameters->language = language;
        // The result is kept because the screens' text variables are not refilled until texts are
        // loaded.
        parameters->textsLoaded = LoadLanguageTexts("BrisanMenu");
        return kGoOn;
    }

    // The language screen's buttons, named by the languages, offer only the languages
    // whose text tables ship.
    static intptr_t ShowShippedLanguages(BrisanMenu& menu, const MenuCommand&) {
        for (int language = 0; language < GameParameters::kLanguageCount; ++language) {
            // Buttons are only taken away here; one whose language ships keeps the state its
            // screen file gave it. Hiding and disabling are separate states, so both are set.
            if (!LanguageShips(language)) {
                menu.HideItem(GameParameters::LanguageName(language));
                menu.DisableItem(GameParameters::LanguageName(language));
            }
        }
        return kGoOn;
    }
};

// A command exists for the screens once it has a row here: OnMessage finds its handler in this
// table and IsCommand its name. The first matching row wins, so a name should not appear twice.
// Rows may share a handler, and those of the control and results screens point into Bindings and
// Results.
const BrisanMenu::Commands::Row BrisanMenu::Commands::kTable[] = {
    {kReturn, &Return},
    {kSetMenu, &SetMenu},
    {kSwitchMenu, &SwitchMenu},
    {kFinalFadeReturn, &FinalFadeReturn},
    {kLoadMainMenu, &LoadMainMenu},
    {kLoadStartupScreen, &LoadStartupScreen},
    {kStoreMenu, &StoreMenu},
    {kRestoreMenu, &RestoreMenu},
    {kSetMenuEq, &SetMenuEq},
    {kPlatform, &Platform},
    {kGetLapNumber, &GetLapNumber},
    {kSetVariable, &SetVariable},
    {kStartGame, &StartGame},
    {kQuitGame, &QuitGame},
    {kUpdateItemVisibility, &UpdateItemVisibility},
    {kUpdateItemVisibilityOnFalse, &UpdateItemVisibilityOnFalse},
    {kUpdateShowAlter, &UpdateShowAlter},
    {kUpdateItemHide, &UpdateItemHide},
    {kUpdateSelectionBorder, &UpdateSelectionBorder},
    {kUpdateTrackTick, &UpdateTrackTick},
    {kUpdateTrackItemEnabled, &UpdateTrackItemEnabled},
    {kUpdateBikeItemEnabled, &UpdateBikeItemEnabled},
    {kCheckOverwriteVisibility, &CheckOverwriteVisibility},
    {kAddLetter, &AddLetter},
    {kCheckHighscoreName, &CheckHighscoreName},
    {kStartupProfile, &StartupProfile},
    {kSaveCharacterSelection, &SaveCharacterSelection},
    {kTryFinishProfileCreation, &TryFinishProfileCreation},
    {kLoadProfileSettings, &LoadProfileSettings},
    {kLoadProfilesMenu, &LoadProfilesMenu},
    {kLoadCurProfImg, &LoadCurProfImg},
    {kSwapProfileSelection, &SwapProfileSelection},
    {kChangeCreationProfile, &ChangeCreationProfile},
    {kSelectCreationProfile, &SelectCreationProfile},
    {kProfileCreationBack, &ProfileCreationBack},
    {kRememberProfile, &RememberProfile},
    {kRecallProfile, &RecallProfile},
    {kProceedToLoadProfile, &ProceedToLoadProfile},
    {kResetLoadedStatus, &ResetLoadedStatus},
    {kCheckProfileToLoad, &CheckProfileToLoad},
    {kQuitCreationMode, &QuitCreationMode},
    {kResetAllProfiles, &ResetAllProfiles},
    {kOverwriteProfileSelection, &OverwriteProfileSelection},
    {kCancelProfileOverwrite, &CancelProfileOverwrite},
    {kCreateDataBackup, &CreateDataBackup},
    {kReloadDataBackup, &ReloadDataBackup},
    {kLoadOptionsMenu, &LoadOptionsMenu},
    {kSetLastSub, &SetLastSub},
    {kResetOptionsSettings, &ResetOptionsSettings},
    {kSaveOptionsSettings, &SaveOptionsSettings},
    {kChangeVideoMode, &ChangeVideoMode},
    {kOptionsSave, &OptionsSave},
    {kSwapUnitsType, &SwapUnitsType},
    {kSwapAutosaveStatus, &SwapAutosaveStatus},
    {kPlayBikeSound, &PlayBikeSound},
    {kPlaySfxSound, &PlaySfxSound},
    {kUpdateVolume, &UpdateVolume},
    {kRememberKeyAssignment, &Bindings::RememberKeyAssignment},
    {kRestoreKeyAssignment, &Bindings::RestoreKeyAssignment},
    {kResetKeyAssignment, &Bindings::ResetKeyAssignment},
    {kChangeKeyAssignment, &Bindings::ChangeKeyAssignment},
    {kAcceptKeyAssignment, &Bindings::AcceptKeyAssignment},
    {kRememberPadAssignment, &Bindings::RememberPadAssignment},
    {kRestorePadAssignment, &Bindings::RestorePadAssignment},
    {kResetPadAssignment, &Bindings::ResetPadAssignment},
    {kChangePadAssignment, &Bindings::ChangePadAssignment},
    {kAcceptPadAssignment, &Bindings::AcceptPadAssignment},
    {kSwapJoypadMode, &Bindings::SwapJoypadMode},
    {kUpdateTrackSelection, &UpdateTrackSelection},
    {kUpdateMissionSelection, &UpdateMissionSelection},
    {kCheckTrackSelection, &CheckTrackSelection},
    {kNavigateMap, &NavigateMap},
    {kTrackSelectionLoad, &TrackSelectionLoad},
    {kTrackSelectionBack, &TrackSelectionBack},
    {kSelectGameMode, &SelectGameMode},
    {kPreselectMission, &PreselectMission},
    {kTrackSelectionProceed, &TrackSelectionProceed},
    {kCharacterSelectionBack, &CharacterSelectionBack},
    {kBikeSelectionLoad, &BikeSelectionLoad},
    {kChangeBikeSelection, &ChangeBikeSelection},
    {kParseBikeSelection, &ParseBikeSelection},
    {kCheckBikeSelection, &CheckBikeSelection},
    {kBikeSelectionBack, &BikeSelectionBack},
    {kSaveGameRead, &SaveGameRead},
    {kSaveGameStartup, &SaveGameRead},
    {kSaveGameWrite, &SaveGameWrite},
    {kSaveGameAutoSave, &SaveGameAutoSave},
    {kInitCredits, &InitCredits},
    {kCreditsBack, &CreditsBack},
    {kSelectLanguage, &SelectLanguage},
    {kShowShippedLanguages, &ShowShippedLanguages},
    {Results::kLoadHiPosImages, &Results::LoadHiPosImages},
    {Results::kLoadSummary, &Results::LoadSummary},
    {Results::kBackToSummary, &Results::BackToSummary},
    {Results::kLoadDebriefing, &Results::LoadDebriefing},
    {Results::kContinueDebriefing, &Results::ContinueDebriefing},
    {Results::kLoadMultiplayerDebriefing, &Results::LoadMultiplayerDebriefing},
    {Results::kContinueMultiplayerDebriefing, &Results::ContinueMultiplayerDebriefing},
};

intptr_t BrisanMenu::OnMessage(int messageId, void* data) {
    const MenuCommand* command = static_cast<const MenuCommand*>(data);
    // The handlers read the argument as a text without testing it, so a record without one ends
    // here. A missing sender is let through, because many commands do not need it and SenderAs
    // checks for those that do.
    if (!command || !command->argument) {
        return kGoOn;
    }
    for (const Commands::Row& row : Commands::kTable) {
        if (row.name.Is(messageId)) {
            return row.handler(*this, *command);
        }
    }
    // A message that is none of the commands is not an error; the chain goes on as if it had been
    // handled.
    return kGoOn;
}

bool BrisanMenu::IsCommand(const std::string& name) {
    // Compares the text of the names, where OnMessage compares message ids, so a name can be
    // checked without sending anything. The match must be exact, including upper and lower case.
    return std::any_of(std::begin(Commands::kTable), std::end(Commands::kTable),
                       [&](const Commands::Row& row) { return name == row.name.Text(); });
}
