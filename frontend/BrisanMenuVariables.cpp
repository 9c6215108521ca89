// The values the screens show and change: the edit values bound into every screen, the
// text variables refilled every frame and the copy of the profile's settings into the
// game's options.
#include "frontend/BrisanMenu.h"

#include "core/Debug.h"
#include "core/GameModes.h"
#include "core/InputParameters.h"
#include "core/MathUtil.h"
#include "core/StringUtil.h"
#include "core/TimeInfo.h"
#include "frontend/RaceResults.h"
#include "frontend/menu/MenuValueButton.h"
#include "game/GameMissions.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "game/SaveData.h"
#include "game/SoundVolumes.h"
#include "render/Hud.h"
#include "render/RwGraphics.h"
#include "render/TextManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {
// Texts by id (line 0), the first of each row; the menus add the index.
constexpr int kEmptyProfileText = 10008;
// Each row is read as base plus character, so the name and both description lines of character 2
// are texts 11022, 11032 and 11042.
constexpr int kCharacterNameText = 11020, kCharacterLine1Text = 11030, kCharacterLine2Text = 11040;
constexpr int kTurnPlayerText = 11049; // + turn_player
// One label per rating, in the column order of kBikeRatings: speed, handling, weight, grip. The
// stats loop in FillBike uses one index for all four tables, so they must be reordered together.
constexpr int kBikeStatTexts[] = {11102, 11103, 11104, 11105};
constexpr int kBikeNameText = 11120, kBikeCategoryText = 11150, kBikeUnlockText = 11160;
constexpr int kAutosaveOnText = 11506, kAutosaveOffText = 11507;
constexpr int kNewMissionText = 11602;
// Levels and missions count from 1 here, so a base lies one below the first text of its row:
// mission name 1 is text 11700 and name 24 is 11723.
constexpr int kTrackNameText = 11609, kGameModeNameText = 11640, kMissionNameText = 11699;
constexpr int kTwoPlayerModeNameText = 11648; // + the location's two-player mode
// mpTrackType holds the two-player modes counted from 0, so the offset is taken off the last mode
// to get the upper bound for IndexedText.
constexpr int kLastTwoPlayerMode = kGameModeTwoPlayerRace - kTwoPlayerModeOffset;
// The metric and imperial rows lie 25 apart with 24 missions each: mission 24 ends the metric row
// at 11773, and mission 1 starts the imperial row at 11775.
constexpr int kMissionWelcomeText = 11749, kMissionWelcomeImperialText = 11774;
constexpr int kMissionSilverText = 11799, kMissionGoldText = 11849, kMissionUnlockText = 11899;

constexpr const char* kBikeStatVariables[] = {"%bike_speed%", "%bike_handling%", "%bike_weight%", "%bike_grip%"};
constexpr const char* kBikeStatTextVariables[] = {"%bike_speed_text%", "%bike_handling_text%", "%bike_weight_text%",
                                                  "%bike_grip_text%"};
constexpr int kBikeStats = 4;
// Equal to the top rating, so a rating of 6 fills the bar.
constexpr int kBarLength = 6;
// The bikes' ratings 0 to 6 as the bike selection's bars show them, by bike: speed,
// handling, weight, grip. Each is the bike's figure spread over 1 to 6 between the
// slowest and the best of the eighteen, from the handling bench's rides on the flat test
// level: speed by top speed (141-214 km/h), handling by the heading turned in 1 s of full
// steering from 80 km/h (45-53 degrees), weight by the chassis mass (220-285 kg), grip by
// the lean held round the 40 m circle at 90 km/h (32.5-35.7 degrees).
constexpr int kBikeRatings[GameMissions::kBikeVariants][kBikeStats] = {
    {1, 5, 2, 2}, {1, 3, 3, 3}, {1, 2, 3, 4}, {1, 2, 4, 4}, {3, 1, 6, 6}, {2, 5, 2, 2},
    {2, 3, 3, 3}, {2, 2, 3, 4}, {2, 2, 4, 4}, {4, 1, 6, 6}, {3, 5, 2, 1}, {4, 3, 3, 2},
    {4, 2, 3, 3}, {6, 3, 4, 4}, {5, 2, 6, 5}, {3, 3, 1, 3}, {5, 3, 1, 3}, {6, 6, 1, 2},
};
// Bikes are numbered through the categories, five to each: the bike is 5 * category + place, the
// place counted from 0. Category 2 therefore starts at bike 10.
constexpr int kBikesPerCategory = 5;
constexpr int kLastCategory = 3;
// Category 3 starts at bike 15, so three bikes end it at 17, the last row of kBikeRatings. More
// would read past the eighteen.
constexpr int kLastCategoryBikes = 3; // the last category holds three bikes
constexpr int kMissionsPerLocation = 3;
constexpr int kLocations = 8;
constexpr int kLevelsPerRow = 8; // the levels of one location's missions lie 8 apart
constexpr int kNameEntryLength = 12;
// The options' texts, the first of each row (the value is added), and the volume bars.
constexpr int kAudioOutputText = 10320;
constexpr int kVibrationOnText = 10335, kVibrationOffText = 10336;
constexpr int kLayoutText = 10338;
constexpr int kResolutionText = 10415, kQualityText = 10421;
constexpr int kDifficultyText = 10520, kUnitsText = 10530;
constexpr int kJoypadModeText = 10430, kJoypadModes = 2;
// A volume of 100 fills the bar. Division drops the rest, so 75 shows seven steps.
constexpr int kVolumeBarLength = 10, kVolumePerBar = 10;
constexpr int kVibrationRows = 2;
constexpr int kOutputs = 2, kLayouts = 2, kResolutions = 3, kQualities = 3, kDifficulties = 3;
// The one value of units read as metric; the code below treats other values as imperial.
constexpr int kMetric = 1;
// The number filled in is the alpha of the underscore, which FillNameEntry changes from frame to
// frame.
constexpr const char* kCursorText = "<color 255 255 255 %d>_</color>";
// The best-lap tables and the debriefing.
constexpr const char* kNoEntry = "---";
constexpr int kNoBike = -1; // an entry no rider holds
constexpr const char* kDateFormat = "%02d/%02d/%04d";
constexpr int kBestLapBikeText = 20750; // + bike
constexpr int kBestLapPageText = 20730;
constexpr int kPlayerNameText = 20610; // + player index
// Places count from 1, so the row runs from text 3100 for the first place to 3110 for the
// eleventh.
constexpr int kPlaceText = 3099;       // + place
constexpr int kLastPlace = 11;
constexpr int kNoPlace = 0; // no race has given one yet
// The statistics.
constexpr int kStatHeaderText = 11401, kStatPages = 3; // + "stat"
constexpr int kNothingPlayedText = 11420;
// The doubled percent signs come out of the formatting as single ones, so 2 hours and 3 minutes
// give "2 %11421% 03 %11422%", with the units still standing as text references.
constexpr const char* kPlayTimeFormat = "%01d %%11421%% %02d %%11422%%"; // hours, minutes and their units
constexpr int kSecondsPerHour = 3600, kSecondsPerMinute = 60;
constexpr int kWeaponText = 11460, kLastWeapon = 7;
constexpr int kRecordTrackText = 11469; // + track
constexpr int kLastMission = 24;
constexpr float kFeetPerMetre = 3.28f;
// Speeds go through the unit conversion as whole hundredths, since ConvertSpeed is handed an int.
constexpr int kSpeedHundredths = 100;
// The end of a race.
constexpr int kResultLaps = 5;
// Indexed by player, then formatted with the lap from 1: player 0 and lap 3 give %eg_laptime3%.
constexpr const char* kLapTimeVariables[2] = {"%%eg_laptime%d%%", "%%eg_player2_laptime%d%%"};
constexpr int kGangWonText = 20100, kGangLostText = 20101;
constexpr int kNoPoints = 0; // the race keeps no lap-time or extra points
// The alpha swings 100 to either side of 155, so it stays between 55 and 255 and the cursor dims
// without vanishing.
constexpr float kCursorAlpha = 155.0f, kCursorPulse = 100.0f;

std::string Format(const char* format, int value) { return StringUtil::Format(format, value); }

// The save record is fetched anew on every call, so the refill does not hold on to a pointer
// between frames.
SaveData* Record() { return GameParameters::Instance()->GetSaveData(true); }
// The slot of the player whose turn it is, held in the range of slots because the callers use it
// as an array index. A screen can write turn_player through its edit value, so the raw number may
// lie outside.
int TurnPlayer() {
    return std::clamp(GameParameters::Instance()->turn_player, GameParameters::kFirstPlayerSlot,
                      GameParameters::kPlayerSlots - 1);
}
// Turns a map entry into its level through missionTrack. Entries count from 1; an entry outside
// the table gives 0, which stands for no level.
int LevelOf(int entry) {
    const GameMissions* missions = GameMissions::Instance();
    return entry >= 1 && entry < GameMissions::kMissions ? missions->missionTrack[entry] : 0;
}
} // namespace

// One fill function per group of text variables, called in turn by UpdateTextVariables. They are
// static and keep nothing themselves: the values come from the game's singletons and go into the
// menu passed in. Being nested, the struct may use the menu's private members.
struct BrisanMenu::Variables {
    // A text of the refill. The refill runs every frame: a missing text is logged once
    // for the screen shown (RefillText).
    static std::string Text(int id) { return BrisanMenu::Instance()->RefillText(id); }
    // A text of a table by its index: an index outside first .. last gives an empty text,
    // with one warning per screen.
    static std::string IndexedText(int base, int index, int first, int last, const char* what) {
        // The bounds are inclusive and apply to the index, not to the text id. With base 11020 and
        // bounds 0 to 5, index 6 would warn and give an empty text instead of reading text 11026
        // from beyond the row.
        if (index < first || index > last) {
            BrisanMenu::Instance()->WarnOnce(StringUtil::Format("BrisanMenu: no %s %d to name\n", what, index));
            return {};
        }
        return Text(base + index);
    }

    // [SECTION] Profile, rider and bike

    static void FillProfiles(BrisanMenu& menu) {
        const SaveData* record = Record();
        // Slots count from 0 and the variables from 1: slot 0 fills %profile_1_name%.
        for (int slot = 0; slot < SaveData::kProfiles; ++slot) {
            const SaveProfile& profile = record->profiles[slot];
            menu.SetTextVariable(Format("%%profile_%d_name%%", slot + 1).c_str(),
                                 profile.empty ? Text(kEmptyProfileText) : std::string(profile.name));
        }
        // Reads the flag in the current profile, not the copy that ApplyProfileSettings puts into
        // GameParameters.
        menu.SetTextVariable("%autosave_status%",
                             Text(record->GetCurrentProfile().autosave ? kAutosaveOnText : kAutosaveOffText));
    }

    // Describes the rider of the player whose turn it is, so with two players the same variables
    // change over when turn_player does.
    static void FillRider(BrisanMenu& menu) {
        const GameParameters* parameters = GameParameters::Instance();
        const int character = parameters->player_character[TurnPlayer()];
        menu.SetTextVariable("%character_name%", RiderText(kCharacterNameText, character));
        menu.SetTextVariable("%character_descr_1%", RiderText(kCharacterLine1Text, character));
        menu.SetTextVariable("%character_descr_2%", RiderText(kCharacterLine2Text, character));
        // The raw turn_player goes in here, not the clamped slot: a number outside the slots gives
        // an empty text and a warning instead of naming the wrong player. With one player the
        // variable is emptied.
        menu.SetTextVariable("%turn_player%", parameters->player_count == 2
                                                  ? IndexedText(kTurnPlayerText, parameters->turn_player,
                                                                GameParameters::kFirstPlayerSlot,
                                                                GameParameters::kPlayerSlots - 1, "player")
                                                  : std::string());
    }
    // Shared by the three rider rows. A bad character fails in all three with the same warning,
    // which WarnOnce then logs only once.
    static std::string RiderText(int base, int character) {
        return IndexedText(base, character, 0, GameMissions::kRiderModels - 1, "rider");
    }

    static void FillBike(BrisanMenu& menu) {
        const GameParameters* parameters = GameParameters::Instance();
        const int player = TurnPlayer();
        // A bike or category outside the tables (from the save or a screen) names nothing.
        const int bike = parameters->bike[player];
        // The category is read on its own and not worked out from the bike, so the list of names
        // follows the category being browsed even while the chosen bike belongs to another.
        const int category = parameters->player_category[player];
        const bool knownBike = bike >= 0 && bike < GameMissions::kBikeVariants;
        const bool knownCategory = category >= 0 && category <= kLastCategory;
        // The range test comes first so that IsBikeUnlocked is asked only about bikes that exist.
        const bool unlocked = knownBike && Record()->IsBikeUnlocked(bike);
        menu.SetTextVariable("%bike_name%", BikeNameText(bike));
        menu.SetTextVariable("%bike_category%", IndexedText(kBikeCategoryText, category, 0, kLastCategory, "bike category"));
        // Five names are written whatever the category, because a variable left alone would keep
        // the name from the category shown before. In category 3 the names 4 and 5 become empty.
        for (int sub = 1; sub <= kBikesPerCategory; ++sub) {
            const bool shown = knownCategory && (category != kLastCategory || sub <= kLastCategoryBikes);
            // Category 2 with sub 4 gives 11120 + 10 + 3 = 11133, the name of bike 13.
            menu.SetTextVariable(Format("%%subcatbike%d_name%%", sub).c_str(),
                                 shown ? Text(kBikeNameText + kBikesPerCategory * category + sub - 1) : std::string());
        }
        // The condition shows only for a known bike that is still locked; an unknown one has no
        // text in the row.
        menu.SetTextVariable("%bike_unlock_condition%",
                             unlocked || !knownBike ? std::string() : Text(kBikeUnlockText + bike));
        for (int stat = 0; stat < kBikeStats; ++stat) {
            menu.SetTextVariable(kBikeStatTextVariables[stat], Text(kBikeStatTexts[stat]));
            // A locked bike shows empty bars. Since unlocked implies a known bike, the rating
            // table is read only with an index inside it. Bike 13 once unlocked shows 6, 3, 4 and
            // 4.
            menu.SetTextVariable(kBikeStatVariables[stat],
                                 MakeBarText(unlocked ? kBikeRatings[bike][stat] : 0, kBarLength, false));
        }
    }

    // [SECTION] Track and mission

    // The three levels of the location of the map entry, by their missions.
    struct Group {
        // Once GroupOf has filled it, the order is by mission number and not by level, so index 0
        // is the location's earliest mission.
        int levels[kMissionsPerLocation] = {};
    };
    // Folds the level into 1 to 8 and then steps out again by 8. An entry on level 19 gives first
    // = 3 and the levels 3, 11 and 19; the entries of levels 3 and 11 give the same three. An
    // entry without a level gives 0, 8 and 16, which is why users of the group check a level
    // before indexing with it.
    static Group GroupOf(int entry) {
        const int level = LevelOf(entry);
        const int first = level <= kLevelsPerRow ? level : level <= 2 * kLevelsPerRow ? level - kLevelsPerRow
                                                                                     : level - 2 * kLevelsPerRow;
        Group group;
        for (int k = 0; k < kMissionsPerLocation; ++k) {
            group.levels[k] = first + k * kLevelsPerRow;
        }
        const GameMissions* missions = GameMissions::Instance();
        // The screens number a location's missions 1 to 3 in the order of the campaign's mission
        // numbers, which need not follow the level numbers. Without the sort, submission could
        // pick a different mission from the one its button stands for.
        std::sort(std::begin(group.levels), std::end(group.levels),
                  [&](int a, int b) { return missions->GetMissionForTrack(a) < missions->GetMissionForTrack(b); });
        return group;
    }

    // False without a screen or when the screen has no such item, so the callers may ask on every
    // frame whatever is shown. HasItem is asked before GetItem so that a missing item is not
    // looked up.
    static bool ItemEnabled(const BrisanMenu& menu, const std::string& name) {
        return menu.screen && menu.screen->HasItem(name) && menu.screen->GetItem(name)->IsEnabled();
    }

    // Fills the texts of the location that the map entry belongs to: its name, the modes and "new"
    // marks of its three missions, and through FillMissionBriefing the briefing of the chosen one.
    static void FillTrack(BrisanMenu& menu) {
        const GameParameters* parameters = GameParameters::Instance();
        const GameMissions* missions = GameMissions::Instance();
        const SaveData* record = Record();
        const Group group = GroupOf(parameters->track);
        // submission counts from 1 and is an edit value, so it is clamped before it becomes an
        // index: 0 picks the first mission and 7 the third.
        const int chosen = group.levels[std::clamp(menu.submission, 1, kMissionsPerLocation) - 1];
        // The location is named by the level of its first mission, so the name stays the same
        // while submission moves through the three.
        menu.SetTextVariable("%track_name%", Text(kTrackNameText + group.levels[0]));
        menu.SetTextVariable("%track_locked%", "");
        menu.SetTextVariable("%mission_name%", Text(kMissionNameText + chosen));
        for (int k = 0; k < kMissionsPerLocation; ++k) {
            const int level = group.levels[k];
            // Levels outside the table, such as the 0 from GroupOf, must not index missionType.
            // They get mode 0 and the range check of IndexedText decides whether that has a name.
            const int mode = level >= 1 && level < GameMissions::kMissions ? missions->missionType[level] : 0;
            menu.SetTextVariable(Format("%%trackmission_%d_name%%", k + 1).c_str(),
                                 IndexedText(kGameModeNameText, mode, kGameModeGangWar, kGameModeSurvival, "game mode"));
            // Replaces the name just written for the first mission, so this must stay after that
            // call.
            if (k == 0 && parameters->player_count == 2) { // two players ride the location's two-player mode
                // Map entries come three to a location: entry 7 gives (7 - 1) / 3 + 1 = 3. The
                // clamp keeps an entry outside the map from reading past mpTrackType.
                const int location = std::clamp((parameters->track - 1) / kMissionsPerLocation + 1, 1, kLocations);
                menu.SetTextVariable("%trackmission_1_name%",
                                     IndexedText(kTwoPlayerModeNameText, missions->mpTrackType[location], 0,
                                                 kLastTwoPlayerMode, "two-player mode"));
            }
            // A mission counts as new while its button can be chosen and the record has no try of
            // it. Tries are kept by mission number, so the level is translated first.
            const bool isNew = ItemEnabled(menu, Format("mission%d", k + 1)) &&
                               !record->IsTrackTried(missions->GetMissionForTrack(level));
            menu.SetTextVariable(Format("%%mission%d_new%%", k + 1).c_str(), isNew ? Text(kNewMissionText) : "");
        }
        FillMissionBriefing(menu, chosen);
    }

    // Writes the texts of one mission and also sets unlockedTrackSelected, an edit value the
    // screens are bound to. Moving or skipping this call therefore changes more than texts.
    static void FillMissionBriefing(BrisanMenu& menu, int level) {
        const bool enabled = ItemEnabled(menu, Format("mission%d", menu.submission));
        // Mind the direction: 0 means the selected mission is enabled and 1 that it is not. While
        // no track is selected the value keeps what it had.
        if (menu.trackSelected) {
            menu.unlockedTrackSelected = enabled ? 0 : 1;
        }
        // A mission is locked only once a track is selected. Before that the welcome and medal
        // texts are filled even if the button is disabled.
        const bool locked = menu.trackSelected && !enabled;
        const bool tried = Record()->IsTrackTried(GameMissions::Instance()->GetMissionForTrack(level));
        menu.SetTextVariable("%briefing_new%",
                             menu.trackSelected && enabled && !tried ? Text(kNewMissionText) : std::string());
        // The imperial welcome is used only where one exists; otherwise the metric text serves
        // both units. HasText is asked directly so that the expected gaps in that row are not
        // logged as missing. Level 5 tries 11779 and falls back to 11754.
        const bool imperial = GameParameters::Instance()->units != 1 &&
                              TextManager::Instance()->HasText(kMissionWelcomeImperialText + level);
        const int welcome = (imperial ? kMissionWelcomeImperialText : kMissionWelcomeText) + level;
        // Welcome, silver and gold on one side and the unlock condition on the other exclude each
        // other, and the unused side is emptied so that nothing stays from the mission shown
        // before.
        menu.SetTextVariable("%mission_welcome%", locked ? std::string() : Text(welcome));
        menu.SetTextVariable("%mission_silver%", locked ? std::string() : Text(kMissionSilverText + level));
        menu.SetTextVariable("%mission_gold%", locked ? std::string() : Text(kMissionGoldText + level));
        menu.SetTextVariable("%mission_unlock_condition%", locked ? Text(kMissionUnlockText + level) : std::string());
    }

    // [SECTION] Options

    // Whether the screen's selected item is the one of the name or a value button that
    // steps it (its target).
    static bool IsChosen(const BrisanMenu& menu, const char* item) {
        // Either the screen or its selection may be missing; then no row counts as chosen.
        const MenuItem* selected = menu.screen ? menu.screen->GetSelectedItem() : nullptr;
        if (!selected) {
            return false;
        }
        // The cast gives null for items of other kinds, which then match by their own name alone.
        // A value button also matches through its target, so the row stays marked while one of its
        // step buttons has the selection.
        const auto* button = dynamic_cast<const MenuValueButton*>(selected);
        return selected->GetName() == item || (button && button->GetTarget() == item);
    }

    // A row's text by its value, the value held in the row's range.
    static std::string Choice(int firstText, int value, int count) {
        // With three choices the value 5 is held at 2, so a damaged setting shows the last text of
        // its own row and not one from the next. The setting itself is not corrected.
        return Text(firstText + std::clamp(value, 0, count - 1));
    }

    static void FillOptions(BrisanMenu& menu) {
        const GameParameters* p = GameParameters::Instance();
        // Four controllers have a bound vibration value, but only the first two have a text.
        const int vibration[kVibrationRows] = {p->controller1_vibration, p->controller2_vibration};
        for (int pad = 0; pad < kVibrationRows; ++pad) {
            menu.SetTextVariable(Format("%%controller%d_vibration%%", pad + 1).c_str(),
                                 Text(vibration[pad] ? kVibrationOnText : kVibrationOffText));
        }
        menu.SetTextVariable("%audio_output%", Choice(kAudioOutputText, p->audio_output, kOutputs));
        // Ties each volume to its text variable and to the name of the row it belongs to, which
        // IsChosen compares with the selection.
        const struct {
            const char* variable;
            int volume;
            const char* item;
        } kVolumes[] = {{"%audio_music_volume%", p->audio_music_volume, "musicVolume"},
                        {"%audio_sfx_volume%", p->audio_sfx_volume, "sfxVolume"},
                        {"%audio_bikes_volume%", p->audio_bikes_volume, "bikeVolume"}};
        for (const auto& row : kVolumes) {
            // A music volume of 70 gives seven of ten steps; the last argument tells the bar
            // whether its row is the chosen one.
            menu.SetTextVariable(row.variable,
                                 MakeBarText(row.volume / kVolumePerBar, kVolumeBarLength, IsChosen(menu, row.item)));
        }
        menu.SetTextVariable("%controller_layout%", Choice(kLayoutText, p->controller_layout, kLayouts));
        menu.SetTextVariable("%controller_layout_2%", Choice(kLayoutText, p->controller_layout_2, kLayouts));
        menu.SetTextVariable("%difficulty%", Choice(kDifficultyText, p->difficulty, kDifficulties));
        // Compared with metric instead of clamped, so a stray value such as 3 reads as imperial,
        // as it does in the briefing and the statistics.
        menu.SetTextVariable("%units%", Text(kUnitsText + (p->units == kMetric ? 1 : 0)));
        menu.SetTextVariable("%video_output%", Choice(kResolutionText, p->video_output, kResolutions));
        menu.SetTextVariable("%video_quality%", Choice(kQualityText, p->video_quality, kQualities));
    }

    // [SECTION] Best laps

    static const HighscoreTrack* TableOf(int track) {
        // Gives null for a track without a table, and the callers must test for it. What they get
        // otherwise points into the save record itself and is not a copy.
        if (track < 0 || track >= SaveData::kHighscoreTracks) {
            BrisanMenu::Instance()->WarnOnce(StringUtil::Format("BrisanMenu: track %d has no best-lap table\n", track));
            return nullptr;
        }
        return &Record()->highscores[track];
    }

    // The best-lap table of the location of `track` (its first entry's): name, time, bike
    // and date of each entry; an entry no rider holds shows "---".
    static void FillBestLaps(BrisanMenu& menu) {
        const int track = GameParameters::Instance()->track;
        // Goes back to the first of the location's three entries: track 8 gives 8 - 7 % 3 = 7, and
        // so do 7 and 9. Track 0 gives 1, because the remainder of -1 is -1.
        const HighscoreTrack* table = TableOf(track - (track - 1) % kMissionsPerLocation);
        for (int entry = 0; entry < HighscoreTrack::kEntries; ++entry) {
            const int row = entry + 1;
            // A held entry is recognised by its bike, not by its name or time. The table test
            // comes first since it may be null.
            const bool held = table && table->bikeId[entry] != kNoBike;
            // The stored name may fill its array with no terminator, so the length is bounded by
            // the array. The name is taken from the table even when the entry is not held.
            const std::string name = table ? std::string(table->name[entry], strnlen(table->name[entry], sizeof table->name[entry])) : kNoEntry;
            menu.SetTextVariable(Format("%%stat_bestname%d%%", row).c_str(), name);
            menu.SetTextVariable(Format("%%stat_besttime%d%%", row).c_str(),
                                 held ? FormatRaceTime(table->time[entry]) : kNoEntry);
            menu.SetTextVariable(Format("%%stat_bestbike%d%%", row).c_str(),
                                 held ? IndexedText(kBestLapBikeText, table->bikeId[entry], 0,
                                                    GameMissions::kBikeVariants - 1, "bike")
                                      : kNoEntry);
            const HighscoreDate date = table ? table->date[entry] : HighscoreDate{};
            // Day and month are padded to two digits and the year to four, day first.
            menu.SetTextVariable(Format("%%stat_bestdate%d%%", row).c_str(),
                                 StringUtil::Format(kDateFormat, date.day, date.month, date.year));
        }
    }

    // [SECTION] Debriefing

    static void FillDebriefing(BrisanMenu& menu) {
        // Fills the page titles and the two-player result. The winner is worked out anew on each
        // refill from the mode, the places and the scores, so the texts follow those values.
        const GameParameters* p = GameParameters::Instance();
        menu.SetTextVariable("%deb_dot_mp%", Text(kBestLapPageText));
        for (int dot = 0; dot < GameParameters::kDebriefingPages; ++dot) {
            menu.SetTextVariable(Format("%%deb_dot%d%%", dot).c_str(), p->debriefingPageTitles[dot]);
        }
        const int tokens[2] = {p->scores[0], p->scores[1]};
        const int winner = results::TwoPlayerWinner(p->game_mode, p->racePosition, tokens);
        // Relies on the winner being 0 or 1, the index of a player; the other one is then 1 -
        // winner.
        const int loser = 1 - winner;
        menu.SetTextVariable("%deb_mp_winner%", Text(kPlayerNameText + winner));
        menu.SetTextVariable("%deb_mp_looser%", Text(kPlayerNameText + loser));
        const bool gangWar = p->game_mode == kGameModeTwoPlayerGangWar;
        // A gang war is settled by tokens, so the larger and smaller counts are shown: 12 against
        // 9 gives 12 for the winner. Other modes show the two places instead.
        menu.SetTextVariable("%deb_mp_winnerpoints%",
                             gangWar ? Format("%d", std::max(tokens[0], tokens[1])) : PlaceText(p->racePosition[winner]));
        menu.SetTextVariable("%deb_mp_looserpoints%",
                             gangWar ? Format("%d", std::min(tokens[0], tokens[1])) : PlaceText(p->racePosition[loser]));
        // The bikes are stored from kFirstPlayerSlot on while winner and loser count from 0, so
        // the pair is copied out before it is indexed.
        const int bikes[2] = {p->bike[GameParameters::kFirstPlayerSlot], p->bike[GameParameters::kFirstPlayerSlot + 1]};
        menu.SetTextVariable("%deb_mp_winnerbike%", BikeText(bikes[winner]));
        menu.SetTextVariable("%deb_mp_looserbike%", BikeText(bikes[loser]));
    }

    // A place's text; none before a race has given one.
    static std::string PlaceText(int place) {
        // No place yet is an ordinary state, so it is taken out before IndexedText, which would
        // log a warning for 0.
        return place == kNoPlace ? std::string() : IndexedText(kPlaceText, place, 1, kLastPlace, "place");
    }
    static std::string BikeText(int bike) {
        // Uses the bike names of the result tables; BikeNameText below takes the same index into
        // the row of the bike selection.
        return IndexedText(kBestLapBikeText, bike, 0, GameMissions::kBikeVariants - 1, "bike");
    }
    static std::string BikeNameText(int bike) {
        return IndexedText(kBikeNameText, bike, 0, GameMissions::kBikeVariants - 1, "bike");
    }

    // [SECTION] Statistics

    static std::string Count(int value) { return StringUtil::Format("%lu", static_cast<unsigned long>(std::max(0, value))); }
    static std::string Plays(int value) { return "(" + Count(value) + ")"; }

    static void FillStatistics(BrisanMenu& menu) {
        const GameParameters* p = GameParameters::Instance();
        const SaveData* record = Record();
        const SaveProfile& profile = record->GetCurrentProfile();
        // Until some venue has been played the favourites have no meaning: their names give way to
        // one fixed text, and the counts and record tracks are left empty.
        const bool played = record->GetFavouriteVenuePlays() > 0;
        menu.SetTextVariable("%stat_header%", IndexedText(kStatHeaderText, p->stat, 0, kStatPages - 1, "statistics page"));
        menu.SetTextVariable("%stat_percentcomplete%", StringUtil::Format("%.0f%%", record->GetCompletionPercent()));
        // The play time comes from the save, and converting a float that is not finite to int is
        // undefined, so such a value and a negative one count as 0 seconds.
        const int seconds = std::isfinite(profile.playTime) && profile.playTime > 0.0f ? int(profile.playTime) : 0;
        // 7384 seconds give 2 hours, then 184 left over, which make 3 minutes; the last 4 seconds
        // are dropped.
        menu.SetTextVariable("%stat_playtime%", StringUtil::Format(kPlayTimeFormat, seconds / kSecondsPerHour,
                                                                   seconds % kSecondsPerHour / kSecondsPerMinute));
        menu.SetTextVariable("%stat_missionscomplete%", Format("%d", record->CountCompletedTracks()));
        menu.SetTextVariable("%stat_missionsgold%", Format("%d", record->CountGoldTracks()));
        // Each row holds the two variables, the text row with its bounds, and the favourite with
        // its uses, so that a single loop fills the four favourites. Venues and missions count
        // from 1, bikes and weapons from 0, hence the separate first and last.
        const struct {
            const char* name;
            const char* count;
            int base, index, first, last, uses;
            const char* what;
            bool withMode; // a mission's name says where it is ridden, its title adds how
        } favourites[] = {
            {"%stat_favoritetrack%", "%stat_favoritetrackcount%", kTrackNameText, record->GetFavouriteVenue(), 1,
             kLocations, record->GetFavouriteVenuePlays(), "venue", false},
            {"%stat_favoritemission%", "%stat_favoritemissioncount%", kMissionNameText, record->GetFavouriteTrack(), 1,
             kLastMission, record->GetFavouriteTrackPlays(), "mission", true},
            {"%stat_mostusedbike%", "%stat_mostusedbikecount%", kBestLapBikeText, record->GetFavouriteBike(), 0,
             GameMissions::kBikeVariants - 1, record->GetFavouriteBikeUses(), "bike", false},
            {"%stat_mostpickedweapon%", "%stat_mostpickedweaponcount%", kWeaponText, record->GetFavouriteWeapon(), 0,
             kLastWeapon, record->GetFavouriteWeaponUses(), "weapon", false},
        };
        // The plain name is looked up first even for a mission, since that is the range check:
        // MissionTitle is called only when the index gave a name.
        const auto nameOf = [](const auto& favourite) {
            const std::string name =
                IndexedText(favourite.base, favourite.index, favourite.first, favourite.last, favourite.what);
            return favourite.withMode && !name.empty() ? results::MissionTitle(favourite.index) : name;
        };
        for (const auto& favourite : favourites) {
            menu.SetTextVariable(favourite.name, played ? nameOf(favourite) : Text(kNothingPlayedText));
            menu.SetTextVariable(favourite.count, played ? Plays(favourite.uses) : std::string());
        }
        // The jumps are stored in metres. A jump of 2.5 shows as 2.5 in metric and as 8.2 in feet.
        const float perUnit = p->units == kMetric ? 1.0f : kFeetPerMetre;
        const std::string distanceUnit = p->GetDistanceUnitText();
        menu.SetTextVariable("%stat_highestjump%",
                             StringUtil::Format("%.1f %s", double(profile.highestJump * perUnit), distanceUnit.c_str()));
        menu.SetTextVariable("%stat_longestjump%",
                             StringUtil::Format("%.1f %s", double(profile.longestJump * perUnit), distanceUnit.c_str()));
        // A speed that is not finite must not reach the conversion to int below, so it becomes 0.
        const float topSpeed = std::isfinite(record->GetTopSpeed()) ? record->GetTopSpeed() : 0.0f;
        // Multiplied by 100 before the cut to int so that two decimals survive ConvertSpeed: 50.25
        // goes in as 5025, and the result is divided by 100 again for display.
        const int speed = p->ConvertSpeed(int(topSpeed * kSpeedHundredths));
        menu.SetTextVariable("%stat_highestspeed%", StringUtil::Format("%.2f %s", speed / double(kSpeedHundredths),
                                                                       p->GetSpeedUnitText().c_str()));
        const struct {
            const char* name;
            int track;
        } recordTracks[] = {{"%stat_highestjumptrack%", profile.highestJumpTrack},
                            {"%stat_longestjumptrack%", profile.longestJumpTrack},
                            {"%stat_highestspeedtrack%", record->GetTopSpeedTrack()}};
        for (const auto& recordTrack : recordTracks) {
            menu.SetTextVariable(recordTrack.name, played ? IndexedText(kRecordTrackText, recordTrack.track, 1,
                                                                        kLastMission, "record track")
                                                          : std::string());
        }
        menu.SetTextVariable("%stat_jackssucceded%", Count(profile.jacksSucceeded));
        // Failed jacks are not a counter of their own but the crashed and the cancelled ones
        // together.
        menu.SetTextVariable("%stat_jacksfailed%",
                             Count(int(record->GetJacksCrashed()) + int(record->GetJacksCancelled())));
        menu.SetTextVariable("%stat_finishingsuccess%", Count(profile.finishSuccess));
        menu.SetTextVariable("%stat_aiwoozy%", Count(profile.woozyCount));
        menu.SetTextVariable("%stat_aikill%", Count(profile.koCount));
    }

    // [SECTION] Keys and pads

    static void FillBindings(BrisanMenu& menu) {
        // Writes a name for every binding, keyed by numbers: layout 1 and action 4 fill %key_1_4%.
        // The pads below follow the same pattern with pad and slot. As the bindings are read on
        // each refill, a newly bound key shows without further work.
        for (int layout = 0; layout < InputParameters::kKeyLayouts; ++layout) {
            for (int action = 0; action < InputParameters::kKeyActions; ++action) {
                menu.SetTextVariable(StringUtil::Format("%%key_%d_%d%%", layout, action).c_str(),
                                     GetKeyName(GetBoundKey(layout, action)));
            }
        }
        for (int pad = 0; pad < InputParameters::kPads; ++pad) {
            for (int slot = 0; slot < InputParameters::kPadSlots; ++slot) {
                menu.SetTextVariable(StringUtil::Format("%%pad_%d_%d%%", pad, slot).c_str(),
                                     FormatButtonName(GetBoundPadButton(pad, slot)));
            }
        }
        const GameParameters* p = GameParameters::Instance();
        menu.SetTextVariable("%joypad_mode_0%", Choice(kJoypadModeText, p->joypad_mode_0, kJoypadModes));
        menu.SetTextVariable("%joypad_mode_1%", Choice(kJoypadModeText, p->joypad_mode_1, kJoypadModes));
    }

    // [SECTION] End of game and results

    static void FillEndOfGame(BrisanMenu& menu) {
        const GameParameters* p = GameParameters::Instance();
        for (int lap = 1; lap <= kResultLaps; ++lap) {
            for (int player = 0; player < 2; ++player) {
                // Laps count from 1 in the variable and from 0 in lapTimes, where the lap comes
                // before the player.
                menu.SetTextVariable(StringUtil::Format(kLapTimeVariables[player], lap).c_str(),
                                     Hud::FormatTime(p->lapTimes[lap - 1][player], true));
            }
        }
        // Takes the table of the track as it stands, where FillBestLaps first goes back to the
        // location's first entry. On track 8 this reads table 8 and that one table 7.
        const HighscoreTrack* table = TableOf(p->track);
        for (int entry = 0; entry < HighscoreTrack::kEntries; ++entry) {
            // Entries count from 0 in these variables, unlike the %stat_best...% ones, which count
            // from 1.
            menu.SetTextVariable(Format("%%eg_bestTime%d%%", entry).c_str(),
                                 table ? Hud::FormatTime(table->time[entry], true) : std::string());
            menu.SetTextVariable(Format("%%eg_bestTimeName%d%%", entry).c_str(),
                                 table ? std::string(table->name[entry], strnlen(table->name[entry], sizeof table->name[entry]))
                                       : std::string());
        }
        menu.SetTextVariable("%eg_position%", PlaceText(p->racePosition[0]));
        menu.SetTextVariable("%eg_player2_position%", PlaceText(p->racePosition[1]));
        menu.SetTextVariable("%eg_laptimepoints%", StringUtil::FromInt(kNoPoints));
        // Race points and position points show the same number, since racePoints is the only
        // source for both.
        menu.SetTextVariable("%eg_racepoints%", Format("%d", p->racePoints));
        menu.SetTextVariable("%eg_positionpoints%", Format("%d", p->racePoints));
        menu.SetTextVariable("%eg_trackpoints%", Format("%d", p->pointsForTrackUnlock));
        menu.SetTextVariable("%eg_extrapoints%", Format("%d", kNoPoints));
        menu.SetTextVariable("%eg_bikepoints%", Format("%d", int(GameSettings::Instance()->pointsBikeUnlocked)));
        menu.SetTextVariable("%eg_totalpoints%", Format("%d", Record()->GetCurrentProfile().points));
        // Team 0 is the first gang; any other value counts as a win for the second. The two texts
        // below are always opposite, one won and one lost.
        const bool secondGangWon = p->winningTeam != 0;
        menu.SetTextVariable("%eg_gangwarmpstr1%", Text(secondGangWon ? kGangLostText : kGangWonText));
        menu.SetTextVariable("%eg_gangwarmpstr2%", Text(secondGangWon ? kGangWonText : kGangLostText));
        // The message sits in a fixed array, so its length is bounded by the array in case the
        // terminator is missing.
        menu.SetTextVariable("%eg_missionstate%",
                             std::string(p->raceEndMessage, strnlen(p->raceEndMessage, sizeof p->raceEndMessage)));
        menu.SetTextVariable("%eg_goodpoints%", StringUtil::FromInt(p->scores[0]));
        menu.SetTextVariable("%eg_badpoints%", StringUtil::FromInt(p->scores[1]));
    }

    // [SECTION] The name entry

    static void FillNameEntry(BrisanMenu& menu) {
        const GameParameters* parameters = GameParameters::Instance();
        menu.SetTextVariable("%eg_playername%", parameters->playerNames[0]);
        menu.SetTextVariable("%eg_player2name%", parameters->playerNames[1]);
        // Only the first player's name decides whether the cursor shows. At 12 characters there is
        // no room for another letter and the cursor goes away.
        const bool full = int(std::strlen(parameters->playerNames[0])) >= kNameEntryLength;
        const float clock = TimeInfo::Instance()->GetTotalTime();
        // One full pulse for each unit of the clock: at 0.25 the sine is 1 and the alpha 255, at
        // 0.75 it is -1 and the alpha 55.
        const int alpha = int(kCursorAlpha + kCursorPulse * std::sin(2.0f * kPi * clock));
        menu.SetTextVariable("%blinking_cursor%", full ? std::string() : Format(kCursorText, alpha));
    }
};

// Hands the screen the addresses of the values, so its items read and write them directly and need
// no copying back. The addresses lie in GameParameters and in this menu, which must both outlive
// the screen.
void BrisanMenu::RegisterVariables(Menu& target) {
    GameParameters* p = GameParameters::Instance();
    // The slot is settled here, once. The character, category and bike values stay bound to this
    // player's slot even if turn_player changes later, until the variables are registered again.
    const int player = TurnPlayer();
    const struct {
        const char* name;
        int* value;
    } kEditValues[] = {
        {"current_profile", &p->current_profile},
        {"audio_output", &p->audio_output},
        {"audio_music_volume", &p->audio_music_volume},
        {"audio_sfx_volume", &p->audio_sfx_volume},
        {"audio_bikes_volume", &p->audio_bikes_volume},
        {"controller_layout", &p->controller_layout},
        {"controller_layout_2", &p->controller_layout_2},
        {"difficulty", &p->difficulty},
        {"units", &p->units},
        {"video_output", &p->video_output},
        {"video_quality", &p->video_quality},
        {"joypad_mode_0", &p->joypad_mode_0},
        {"joypad_mode_1", &p->joypad_mode_1},
        {"player_character", &p->player_character[player]},
        {"player_category", &p->player_category[player]},
        {"player_subcatbike", &p->player_subcatbike[player]},
        {"track", &p->track},
        {"track_selected", &trackSelected},
        {"submission", &submission},
        {"unlocked_track_selected", &unlockedTrackSelected},
        {"hiposition", &p->hiposition},
        {"campaign", &p->campaign},
        {"player_count", &p->player_count},
        {"turn_player", &p->turn_player},
        {"game_mode", &p->game_mode},
        {"stat", &p->stat},
        {"controller1_vibration", &p->controller1_vibration},
        {"controller2_vibration", &p->controller2_vibration},
        {"controller3_vibration", &p->controller3_vibration},
        {"controller4_vibration", &p->controller4_vibration},
        {"goto_hiscore", &p->goto_hiscore},
        {"goto_hiscore2", &p->goto_hiscore2},
        {"last_track_of_game", &p->last_track_of_game},
        {"last_track_of_campaign", &p->last_track_of_campaign},
        {"just_unlocked_finishingmoves", &justUnlockedFinishingMoves},
    };
    // The screens bind to ints, so the flag is copied into a member of that type. The copy is made
    // at registration: a later change of the flag does not reach the screen, and a change by the
    // screen does not reach the flag.
    justUnlockedFinishingMoves = p->just_unlocked_finishingmoves ? 1 : 0;
    for (const auto& value : kEditValues) {
        target.RegisterVariable(value.name, value.value);
    }
}

void BrisanMenu::UpdateTextVariables() {
    // Before the texts are loaded each lookup would fail and be reported as missing, so the
    // variables keep what they had.
    if (!GameParameters::Instance()->textsLoaded) {
        return;
    }
    // These groups are refilled only in the front end. FillTrack among them also sets
    // unlockedTrackSelected, so that value stands still outside it.
    if (frontEnd) {
        Variables::FillProfiles(*this);
        Variables::FillRider(*this);
        Variables::FillBike(*this);
        Variables::FillTrack(*this);
        Variables::FillBestLaps(*this);
        Variables::FillDebriefing(*this);
        Variables::FillStatistics(*this);
    }
    // Needed outside the front end too, so these four run in both cases.
    Variables::FillBindings(*this);
    Variables::FillOptions(*this);
    Variables::FillEndOfGame(*this);
    Variables::FillNameEntry(*this);
}

std::string BrisanMenu::RefillText(int id) {
    TextManager* texts = TextManager::Instance();
    // insert tells whether the id is new to the set. A text that exists passes at once; a missing
    // one goes to GetText only the first time, and the set remembers it from then on.
    if (texts->HasText(id) || reportedMissingTexts.insert(id).second) {
        return texts->GetText(id); // logs a missing one the first time
    }
    // Repeats of a missing text still show its mark on the screen, but without another line in the
    // log.
    return TextManager::MissingTextMark(id);
}

void BrisanMenu::WarnOnce(const std::string& warning) {
    // The finished text is the key: the same warning with another number, say rider 40 and then
    // rider 41, is logged again.
    if (reportedWarnings.insert(warning).second) {
        DebugWarning("%s", warning.c_str());
    }
}

// Copies the current profile into the game's parameters, with the options through
// ApplyProfileOptions. Nothing is written back to the profile.
void BrisanMenu::ApplyProfileSettings() {
    GameParameters* p = GameParameters::Instance();
    const SaveProfile& profile = p->GetSaveData(true)->GetCurrentProfile();
    p->SetPlayerName(0, std::string(profile.name, strnlen(profile.name, sizeof profile.name)).c_str());
    // The profile belongs to the first player: the name goes to index 0 and the character to
    // kFirstPlayerSlot, as the two arrays are indexed differently.
    p->player_character[GameParameters::kFirstPlayerSlot] = profile.character;
    p->autosave = profile.autosave != 0;
    p->bestUnlockedTrack = profile.bestUnlockedTrack;
    ApplyProfileOptions();
    // Must follow ApplyProfileOptions, which has just put the profile's volumes into the
    // parameters.
    ApplySoundVolumes();
    // Set here and not in ApplyProfileOptions, so a caller that uses that function alone leaves
    // the quality as it was.
    p->video_quality = profile.quality;
}

// Copies only the options, so it can be used without touching the name, the character, the
// autosave flag or the unlocked track.
void BrisanMenu::ApplyProfileOptions() {
    GameParameters* p = GameParameters::Instance();
    const SaveProfile& profile = p->GetSaveData(true)->GetCurrentProfile();
    p->audio_output = profile.audioOut;
    p->audio_music_volume = profile.musicVol;
    p->audio_sfx_volume = profile.sfxVol;
    p->audio_bikes_volume = profile.bikesVol;
    p->units = profile.units;
    p->controller1_vibration = profile.vibration[0];
    p->controller2_vibration = profile.vibration[1];
    p->controller3_vibration = profile.vibration[2];
    p->controller4_vibration = profile.vibration[3];
    p->controller_layout = profile.layout[0];
    p->controller_layout_2 = profile.layout[1];
    p->video_output = profile.resolution;
    // Changing the resolution acts on the display, so it is asked for only when the profile's
    // choice differs from what is in effect.
    if (p->video_output != p->resolutionInEffect) {
        TakeChosenResolution();
    }
    p->joypad_mode_0 = profile.joypadMode[0];
    p->joypad_mode_1 = profile.joypadMode[1];
}

// Expects the wanted resolution in video_output and tries to put it into effect. Afterwards the
// choice and the resolution in effect agree again, whichever way it went.
void BrisanMenu::TakeChosenResolution() {
    GameParameters* parameters = GameParameters::Instance();
    if (RwGraphics::Instance()->ChangeResolution(parameters->video_output)) {
        parameters->resolutionInEffect = parameters->video_output;
    } else {
        DebugWarning("BrisanMenu: resolution %d cannot be had; %d stays\n", parameters->video_output,
                     parameters->resolutionInEffect);
        // On failure the choice goes back to the resolution in effect, so the options show what is
        // really on the screen and the next comparison does not try again. The profile keeps its
        // own value.
        parameters->video_output = parameters->resolutionInEffect;
    }
}
