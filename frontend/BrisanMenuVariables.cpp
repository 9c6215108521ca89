// The values the screens show and change: the edit values bound into every screen, the
// text variables refilled every frame and the copy of the profile's settings into the
// game's options.
#include "frontend/BrisanMenu.h"

#include "core/Debug.h"
#include "core/MathUtil.h"
#include "core/StringUtil.h"
#include "core/TimeInfo.h"
#include "frontend/menu/MenuValueButton.h"
#include "game/GameMissions.h"
#include "game/GameParameters.h"
#include "game/SaveData.h"
#include "game/SoundVolumes.h"
#include "render/RwGraphics.h"
#include "render/TextManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {
// Texts by id (line 0), the first of each row; the menus add the index.
constexpr int kEmptyProfileText = 10008;
constexpr int kCharacterNameText = 11020, kCharacterLine1Text = 11030, kCharacterLine2Text = 11040;
constexpr int kTurnPlayerText = 11049; // + turn_player
constexpr int kBikeStatTexts[] = {11102, 11103, 11104, 11105};
constexpr int kBikeNameText = 11120, kBikeCategoryText = 11150, kBikeUnlockText = 11160;
constexpr int kAutosaveOnText = 11506, kAutosaveOffText = 11507;
constexpr int kNewMissionText = 11602;
constexpr int kTrackNameText = 11609, kGameModeNameText = 11640, kMissionNameText = 11699;
constexpr int kTwoPlayerModeNameText = 11648; // + the location's two-player mode
constexpr int kMissionWelcomeText = 11749, kMissionWelcomeImperialText = 11774;
constexpr int kMissionSilverText = 11799, kMissionGoldText = 11849, kMissionUnlockText = 11899;

constexpr const char* kBikeStatVariables[] = {"%bike_speed%", "%bike_handling%", "%bike_weight%", "%bike_grip%"};
constexpr const char* kBikeStatTextVariables[] = {"%bike_speed_text%", "%bike_handling_text%", "%bike_weight_text%",
                                                  "%bike_grip_text%"};
constexpr int kBikeStats = 4;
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
constexpr int kBikesPerCategory = 5;
constexpr int kLastCategory = 3;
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
constexpr int kVolumeBarLength = 10, kVolumePerBar = 10;
constexpr int kVibrationRows = 2;
constexpr int kOutputs = 2, kLayouts = 2, kResolutions = 3, kQualities = 3, kDifficulties = 3;
constexpr int kMetric = 1;
constexpr const char* kCursorText = "<color 255 255 255 %d>_</color>";
constexpr float kCursorAlpha = 155.0f, kCursorPulse = 100.0f;

std::string Text(int id) { return TextManager::Instance()->GetText(id); }
std::string Format(const char* format, int value) { return StringUtil::Format(format, value); }

SaveData* Record() { return GameParameters::Instance()->GetSaveData(true); }
int TurnPlayer() {
    return std::clamp(GameParameters::Instance()->turn_player, GameParameters::kFirstPlayerSlot,
                      GameParameters::kPlayerSlots - 1);
}
int LevelOf(int entry) {
    const GameMissions* missions = GameMissions::Instance();
    return entry >= 1 && entry < GameMissions::kMissions ? missions->missionTrack[entry] : 0;
}
} // namespace

struct BrisanMenu::Variables {
    // [SECTION] Profile, rider and bike

    static void FillProfiles(BrisanMenu& menu) {
        const SaveData* record = Record();
        for (int slot = 0; slot < SaveData::kProfiles; ++slot) {
            const SaveProfile& profile = record->profiles[slot];
            menu.SetTextVariable(Format("%%profile_%d_name%%", slot + 1).c_str(),
                                 profile.empty ? Text(kEmptyProfileText) : std::string(profile.name));
        }
        menu.SetTextVariable("%autosave_status%",
                             Text(record->GetCurrentProfile().autosave ? kAutosaveOnText : kAutosaveOffText));
    }

    static void FillRider(BrisanMenu& menu) {
        const GameParameters* parameters = GameParameters::Instance();
        const int character = parameters->player_character[TurnPlayer()];
        menu.SetTextVariable("%character_name%", Text(kCharacterNameText + character));
        menu.SetTextVariable("%character_descr_1%", Text(kCharacterLine1Text + character));
        menu.SetTextVariable("%character_descr_2%", Text(kCharacterLine2Text + character));
        menu.SetTextVariable("%turn_player%", parameters->player_count == 2
                                                  ? Text(kTurnPlayerText + parameters->turn_player)
                                                  : std::string());
    }

    static void FillBike(BrisanMenu& menu) {
        const GameParameters* parameters = GameParameters::Instance();
        const int player = TurnPlayer();
        const int bike = std::clamp(parameters->bike[player], 0, GameMissions::kBikeVariants - 1);
        const int category = std::clamp(parameters->player_category[player], 0, kLastCategory);
        const bool unlocked = Record()->IsBikeUnlocked(bike);
        menu.SetTextVariable("%bike_name%", Text(kBikeNameText + bike));
        menu.SetTextVariable("%bike_category%", Text(kBikeCategoryText + category));
        for (int sub = 1; sub <= kBikesPerCategory; ++sub) {
            const bool shown = category != kLastCategory || sub <= 3;
            menu.SetTextVariable(Format("%%subcatbike%d_name%%", sub).c_str(),
                                 shown ? Text(kBikeNameText + kBikesPerCategory * category + sub - 1) : std::string());
        }
        menu.SetTextVariable("%bike_unlock_condition%", unlocked ? std::string() : Text(kBikeUnlockText + bike));
        for (int stat = 0; stat < kBikeStats; ++stat) {
            menu.SetTextVariable(kBikeStatTextVariables[stat], Text(kBikeStatTexts[stat]));
            menu.SetTextVariable(kBikeStatVariables[stat],
                                 MakeBarText(unlocked ? kBikeRatings[bike][stat] : 0, kBarLength, false));
        }
    }

    // [SECTION] Track and mission

    // The three levels of the location of the map entry, by their missions.
    struct Group {
        int levels[kMissionsPerLocation] = {};
    };
    static Group GroupOf(int entry) {
        const int level = LevelOf(entry);
        const int first = level <= kLevelsPerRow ? level : level <= 2 * kLevelsPerRow ? level - kLevelsPerRow
                                                                                     : level - 2 * kLevelsPerRow;
        Group group;
        for (int k = 0; k < kMissionsPerLocation; ++k) {
            group.levels[k] = first + k * kLevelsPerRow;
        }
        const GameMissions* missions = GameMissions::Instance();
        std::sort(std::begin(group.levels), std::end(group.levels),
                  [&](int a, int b) { return missions->GetMissionForTrack(a) < missions->GetMissionForTrack(b); });
        return group;
    }

    static bool ItemEnabled(const BrisanMenu& menu, const std::string& name) {
        return menu.screen && menu.screen->HasItem(name) && menu.screen->GetItem(name)->IsEnabled();
    }

    static void FillTrack(BrisanMenu& menu) {
        const GameParameters* parameters = GameParameters::Instance();
        const GameMissions* missions = GameMissions::Instance();
        const SaveData* record = Record();
        const Group group = GroupOf(parameters->track);
        const int chosen = group.levels[std::clamp(menu.submission, 1, kMissionsPerLocation) - 1];
        menu.SetTextVariable("%track_name%", Text(kTrackNameText + group.levels[0]));
        menu.SetTextVariable("%track_locked%", "");
        menu.SetTextVariable("%mission_name%", Text(kMissionNameText + chosen));
        for (int k = 0; k < kMissionsPerLocation; ++k) {
            const int level = group.levels[k];
            const int mode = level >= 1 && level < GameMissions::kMissions ? missions->missionType[level] : 0;
            menu.SetTextVariable(Format("%%trackmission_%d_name%%", k + 1).c_str(), Text(kGameModeNameText + mode));
            if (k == 0 && parameters->player_count == 2) { // two players ride the location's two-player mode
                const int location = std::clamp((parameters->track - 1) / kMissionsPerLocation + 1, 1, kLocations);
                menu.SetTextVariable("%trackmission_1_name%",
                                     Text(kTwoPlayerModeNameText + missions->mpTrackType[location]));
            }
            const bool isNew = ItemEnabled(menu, Format("mission%d", k + 1)) &&
                               !record->IsTrackTried(missions->GetMissionForTrack(level));
            menu.SetTextVariable(Format("%%mission%d_new%%", k + 1).c_str(), isNew ? Text(kNewMissionText) : "");
        }
        FillMissionBriefing(menu, chosen);
    }

    static void FillMissionBriefing(BrisanMenu& menu, int level) {
        const bool enabled = ItemEnabled(menu, Format("mission%d", menu.submission));
        if (menu.trackSelected) {
            menu.unlockedTrackSelected = enabled ? 0 : 1;
        }
        const bool locked = menu.trackSelected && !enabled;
        const bool tried = Record()->IsTrackTried(GameMissions::Instance()->GetMissionForTrack(level));
        menu.SetTextVariable("%briefing_new%",
                             menu.trackSelected && enabled && !tried ? Text(kNewMissionText) : std::string());
        const bool imperial = GameParameters::Instance()->units != 1 &&
                              TextManager::Instance()->HasText(kMissionWelcomeImperialText + level);
        const int welcome = (imperial ? kMissionWelcomeImperialText : kMissionWelcomeText) + level;
        menu.SetTextVariable("%mission_welcome%", locked ? std::string() : Text(welcome));
        menu.SetTextVariable("%mission_silver%", locked ? std::string() : Text(kMissionSilverText + level));
        menu.SetTextVariable("%mission_gold%", locked ? std::string() : Text(kMissionGoldText + level));
        menu.SetTextVariable("%mission_unlock_condition%", locked ? Text(kMissionUnlockText + level) : std::string());
    }

    // [SECTION] Options

    // Whether the screen's selected item is the one of the name or a value button that
    // steps it (its target).
    static bool IsChosen(const BrisanMenu& menu, const char* item) {
        const MenuItem* selected = menu.screen ? menu.screen->GetSelectedItem() : nullptr;
        if (!selected) {
            return false;
        }
        const auto* button = dynamic_cast<const MenuValueButton*>(selected);
        return selected->GetName() == item || (button && button->GetTarget() == item);
    }

    // A row's text by its value, the value held in the row's range.
    static std::string Choice(int firstText, int value, int count) {
        return Text(firstText + std::clamp(value, 0, count - 1));
    }

    static void FillOptions(BrisanMenu& menu) {
        const GameParameters* p = GameParameters::Instance();
        const int vibration[kVibrationRows] = {p->controller1_vibration, p->controller2_vibration};
        for (int pad = 0; pad < kVibrationRows; ++pad) {
            menu.SetTextVariable(Format("%%controller%d_vibration%%", pad + 1).c_str(),
                                 Text(vibration[pad] ? kVibrationOnText : kVibrationOffText));
        }
        menu.SetTextVariable("%audio_output%", Choice(kAudioOutputText, p->audio_output, kOutputs));
        const struct {
            const char* variable;
            int volume;
            const char* item;
        } kVolumes[] = {{"%audio_music_volume%", p->audio_music_volume, "musicVolume"},
                        {"%audio_sfx_volume%", p->audio_sfx_volume, "sfxVolume"},
                        {"%audio_bikes_volume%", p->audio_bikes_volume, "bikeVolume"}};
        for (const auto& row : kVolumes) {
            menu.SetTextVariable(row.variable,
                                 MakeBarText(row.volume / kVolumePerBar, kVolumeBarLength, IsChosen(menu, row.item)));
        }
        menu.SetTextVariable("%controller_layout%", Choice(kLayoutText, p->controller_layout, kLayouts));
        menu.SetTextVariable("%controller_layout_2%", Choice(kLayoutText, p->controller_layout_2, kLayouts));
        menu.SetTextVariable("%difficulty%", Choice(kDifficultyText, p->difficulty, kDifficulties));
        menu.SetTextVariable("%units%", Text(kUnitsText + (p->units == kMetric ? 1 : 0)));
        menu.SetTextVariable("%video_output%", Choice(kResolutionText, p->video_output, kResolutions));
        menu.SetTextVariable("%video_quality%", Choice(kQualityText, p->video_quality, kQualities));
    }

    // [SECTION] The name entry

    static void FillNameEntry(BrisanMenu& menu) {
        const GameParameters* parameters = GameParameters::Instance();
        menu.SetTextVariable("%eg_playername%", parameters->playerNames[0]);
        menu.SetTextVariable("%eg_player2name%", parameters->playerNames[1]);
        const bool full = int(std::strlen(parameters->playerNames[0])) >= kNameEntryLength;
        const float clock = TimeInfo::Instance()->GetTotalTime();
        const int alpha = int(kCursorAlpha + kCursorPulse * std::sin(2.0f * kPi * clock));
        menu.SetTextVariable("%blinking_cursor%", full ? std::string() : Format(kCursorText, alpha));
    }
};

void BrisanMenu::RegisterVariables(Menu& target) {
    GameParameters* p = GameParameters::Instance();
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
    justUnlockedFinishingMoves = p->just_unlocked_finishingmoves ? 1 : 0;
    for (const auto& value : kEditValues) {
        target.RegisterVariable(value.name, value.value);
    }
}

void BrisanMenu::UpdateTextVariables() {
    if (!GameParameters::Instance()->textsLoaded) {
        return;
    }
    if (frontEnd) {
        Variables::FillProfiles(*this);
        Variables::FillRider(*this);
        Variables::FillBike(*this);
        Variables::FillTrack(*this);
    }
    Variables::FillOptions(*this);
    Variables::FillNameEntry(*this);
}

void BrisanMenu::ApplyProfileSettings() {
    GameParameters* p = GameParameters::Instance();
    const SaveProfile& profile = p->GetSaveData(true)->GetCurrentProfile();
    p->SetPlayerName(0, std::string(profile.name, strnlen(profile.name, sizeof profile.name)).c_str());
    p->player_character[GameParameters::kFirstPlayerSlot] = profile.character;
    p->autosave = profile.autosave != 0;
    p->bestUnlockedTrack = profile.bestUnlockedTrack;
    ApplyProfileOptions();
    ApplySoundVolumes();
    p->video_quality = profile.quality;
}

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
    if (p->video_output != p->resolutionInEffect) {
        TakeChosenResolution();
    }
    p->joypad_mode_0 = profile.joypadMode[0];
    p->joypad_mode_1 = profile.joypadMode[1];
}

void BrisanMenu::TakeChosenResolution() {
    GameParameters* parameters = GameParameters::Instance();
    if (RwGraphics::Instance()->ChangeResolution(parameters->video_output)) {
        parameters->resolutionInEffect = parameters->video_output;
    } else {
        DebugWarning("BrisanMenu: resolution %d cannot be had; %d stays\n", parameters->video_output,
                     parameters->resolutionInEffect);
        parameters->video_output = parameters->resolutionInEffect;
    }
}
