/*
 * Holds the behaviour of the one shared record that menus and race states read and write, most of
 * whose fields are plain public data changed directly. Two save records live here as
 * function-local statics; callers reach them through GetSaveData, which stamps the current profile
 * into the record on every call. The unlock helpers set bits in the live record and, separately,
 * append to short lists for the results menu, so a bit can be set without a list entry. The cheats
 * at the end work through the same instance, either on the live record or by leaving a value in a
 * field for other code to pick up.
 */
#include "game/GameParameters.h"

#include "core/Debug.h"
#include "core/StringUtil.h"
#include "game/SaveData.h"
#include "render/TextManager.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <strings.h>

namespace {

// The live record and the backup, built on first use (after the parameters exist:
// a record's reset reads the language).
SaveData& LiveRecord() {
    static SaveData record;
    return record;
}

SaveData& BackupRecord() {
    static SaveData record;
    return record;
}

std::string GetText(int id) { return TextManager::Instance()->GetText(id); }

// Null text becomes an empty string, and the result is always terminated: a 16-byte name keeps at
// most 15 characters. Passing the text through "%s" keeps percent signs in it literal.
void CopyTruncated(char* target, size_t size, const char* text) {
    std::snprintf(target, size, "%s", text ? text : "");
}

constexpr int kFirstTrack = 1;
constexpr int kLastTrack = 24;
constexpr int kFinalBike = 17;
constexpr int kFinalBikeExtra = 2;
constexpr int kBikes = 18;

} // namespace

GameParameters::GameParameters() {
    // lapTimes and menuSelections have no initialiser in the class, so without these loops they
    // would start with indeterminate values.
    for (auto& lap : lapTimes) {
        lap[0] = -1.0f;
        lap[1] = -1.0f;
    }
    for (int& selection : menuSelections) {
        selection = -1;
    }
    ResetOptions();
}

// An out-of-range current_profile is replaced only in the record. With current_profile 3 the
// record gets profile 0, the field stays 3, and the warning comes again on the next call.
SaveData* GameParameters::GetSaveData(bool live) {
    SaveData* record = live ? &LiveRecord() : &BackupRecord();
    int profile = current_profile;
    if (profile < 0 || profile >= SaveData::kProfiles) {
        DebugWarning("GameParameters::GetSaveData - current_profile %d is out of range, profile 0 used\n",
                     profile);
        profile = 0;
    }
    record->currentProfile = profile;
    return record;
}

// Assigns to the existing object, so pointers handed out earlier by GetSaveData stay valid and see
// the new contents. The same holds for RestoreSaveData.
void GameParameters::BackupSaveData() { BackupRecord() = LiveRecord(); }

void GameParameters::RestoreSaveData() { LiveRecord() = BackupRecord(); }

// Reduces game_mode to the coarser race type, so it has to run after game_mode is set; changing
// the mode alone leaves raceType stale.
void GameParameters::UpdateRaceType() {
    switch (game_mode) {
    case kGameModeGangWar:
    case kGameModeTwoPlayerGangWar:
        raceType = kRaceTypeGangWar;
        break;
    case kGameModeTimeAttack:
        raceType = kRaceTypeTimeAttack;
        break;
    case kGameModeRace:
    case kGameModeJackBike:
    case kGameModeTimedAssault:
    case kGameModeDropOut:
    case kGameModeSurvival:
    case kGameModeTwoPlayerRace:
        raceType = kRaceTypeRace;
        break;
    default:
        break; // kGameModeNone and unknown modes leave it as it is
    }
}

void GameParameters::ResetLapTimes() {
    for (auto& lap : lapTimes) {
        lap[0] = -1.0f;
        lap[1] = -1.0f;
    }
    countdown = 0.0f;
}

void GameParameters::Update(float dt) {
    // The last step may overshoot: 0.01 left with a dt of 0.02 ends at -0.01 and stays there. Test
    // for expiry with <= 0, not == 0.
    if (countdown > 0.0f) {
        countdown -= dt;
    }
}

// Covers only the fields listed here; language, difficulty, the video settings and the
// *VolumeDefault values keep what they have.
void GameParameters::ResetOptions() {
    audio_output = 0;
    audio_music_volume = 100;
    audio_sfx_volume = 100;
    audio_bikes_volume = 100;
    units = 1;
    controller1_vibration = 1;
    controller2_vibration = 1;
    controller3_vibration = 1;
    controller4_vibration = 1;
    controller_layout = 0;
    controller_layout_2 = 0;
    optionsDefaulted = true;
}

namespace {
constexpr const char* kLanguageNames[] = {"english", "german", "french", "spanish", "italian"};
// LanguageName and SetLanguageByName index the table up to kLanguageCount, so the build stops if
// the two sizes drift apart. The order of the names is the `language` numbering.
static_assert(std::size(kLanguageNames) == GameParameters::kLanguageCount);
} // namespace

const char* GameParameters::GetLanguageName() const { return LanguageName(language); }

const char* GameParameters::LanguageName(int number) {
    return number >= 0 && number < kLanguageCount ? kLanguageNames[number] : kLanguageNames[0];
}

bool GameParameters::SetLanguageByName(const std::string& name) {
    for (int i = 0; i < kLanguageCount; ++i) {
        if (StringUtil::EqualsNoCase(name, kLanguageNames[i])) {
            language = i;
            return true;
        }
    }
    return false;
}

std::string GameParameters::GetDistanceUnitText() const { return GetText(units == 1 ? 11437 : 11438); }

std::string GameParameters::GetSpeedUnitText() const { return GetText(units == 1 ? 11439 : 11440); }

int GameParameters::ConvertSpeed(int kmh) const {
    if (units == 1) {
        return kmh;
    }
    // The cast drops the fraction instead of rounding: 100 km/h gives 62.11 and returns 62.
    return static_cast<int>(static_cast<double>(kmh) * 0.621118);
}

bool GameParameters::AppendUnlock(UnlockList list, int value) {
    // The track list is the starting choice, replaced below for the other two kinds.
    int* entries = unlockedTracks;
    int* count = &unlockedTrackCount;
    const char* listName = "unlockedTracks";
    if (list == UnlockList::kJackBikes) {
        entries = jackUnlockedBikes;
        count = &jackUnlockedBikeCount;
        listName = "jackUnlockedBikes";
    } else if (list == UnlockList::kExtras) {
        entries = unlockedBikes;
        count = &unlockedBikeCount;
        listName = "unlockedBikes";
    }
    // The count is the next free index, so 0 to 5 are writable and 6 means full. Duplicates are
    // not filtered out; a caller that wants an entry once must check first.
    if (*count < 0 || *count >= kUnlockListSize) {
        DebugWarning("GameParameters - unlock list %s is full, %d not shown\n", listName, value);
        return false;
    }
    entries[(*count)++] = value;
    return true;
}

void GameParameters::UnlockFinalBike() {
    SaveData* save = GetSaveData(true);
    // The second test makes repeated calls harmless: once the bike is unlocked, no further extras
    // entry is added. The append result is ignored, so a full list costs only the display, not the
    // unlock.
    if (save->CountGoldTracks() == kLastTrack && !save->IsBikeUnlocked(kFinalBike)) {
        save->UnlockBike(kFinalBike);
        AppendUnlock(UnlockList::kExtras, kFinalBikeExtra);
    }
}

void GameParameters::SetPlayerName(int index, const char* text) {
    // Names use player index 0 and 1, unlike turn_player and bike[], which count players from 1.
    if (index < 0 || index > 1) {
        DebugWarning("GameParameters::SetPlayerName - no player index %d\n", index);
        return;
    }
    CopyTruncated(playerNames[index], sizeof playerNames[index], text);
}

void GameParameters::SetNextMenu(const char* text) { CopyTruncated(nextMenu, sizeof nextMenu, text); }

void GameParameters::SetRaceEndMessage(const char* text) {
    CopyTruncated(raceEndMessage, sizeof raceEndMessage, text);
}

void GameParameters::SetVolumeDefault(const char* key, int value) {
    struct Row {
        const char* key;
        int GameParameters::*field;
    };
    // Maps each key to a pointer to member, so a new volume key needs only a row here. Letter case
    // is ignored, and a null key matches no row.
    static const Row kRows[] = {
        {"masterMusicVolumeDefault", &GameParameters::masterMusicVolumeDefault},
        {"masterSfxVolumeDefault", &GameParameters::masterSfxVolumeDefault},
        {"masterBikesVolumeDefault", &GameParameters::masterBikesVolumeDefault},
        {"musicVolumeDefault", &GameParameters::musicVolumeDefault},
        {"sfxVolumeDefault", &GameParameters::sfxVolumeDefault},
        {"voiceVolumeDefault", &GameParameters::voiceVolumeDefault},
        {"bikesVolumeDefault", &GameParameters::bikesVolumeDefault},
        {"aiBikesVolumeDefault", &GameParameters::aiBikesVolumeDefault},
        {"levelSfxVolumeDefault", &GameParameters::levelSfxVolumeDefault},
        {"synthSfxVolumeDefault", &GameParameters::synthSfxVolumeDefault},
    };
    for (const Row& row : kRows) {
        if (key && strcasecmp(key, row.key) == 0) {
            this->*row.field = value;
            return;
        }
    }
}

int GameParameters::GetPhysicsRate() { return Instance()->physicsRate; }

// [SECTION] Cheats

void CheatUnlockAllBikes() {
    DebugTrace("CHEAT: Unlock all bikes\n");
    SaveData* save = GameParameters::Instance()->GetSaveData(true);
    // Sets the save bits only; nothing is appended to the unlock lists, so the results menu does
    // not announce these bikes. The track cheat below works the same way.
    for (int n = 0; n < kBikes; ++n) {
        save->UnlockBike(n);
    }
}

void CheatUnlockAllTracks() {
    DebugTrace("CHEAT: Unlock all tracks\n");
    SaveData* save = GameParameters::Instance()->GetSaveData(true);
    for (int n = kFirstTrack; n <= kLastTrack; ++n) {
        save->UnlockTrack(n);
    }
}

void CheatStartSoaking(int value) {
    DebugTrace("CHEAT: Start Soaking: %d\n", value);
    GameParameters* parameters = GameParameters::Instance();
    parameters->soakValue = value;
    // Any non-zero value, negative ones included, switches the soak test on; 0 switches it off.
    parameters->soakTest = value != 0;
}

void CheatUnlockSelectedBike() {
    GameParameters* parameters = GameParameters::Instance();
    const int player = parameters->turn_player;
    // Checked before bike[] is indexed, since element 0 belongs to no player and 3 would lie past
    // the end.
    if (player < 1 || player > 2) {
        DebugWarning("CheatUnlockSelectedBike - turn_player %d is not 1 or 2, nothing unlocked\n", player);
        return;
    }
    const int selected = parameters->bike[player];
    DebugTrace("Unlocking selected bike %i\n", selected);
    if (selected < 0 || selected >= kBikes) {
        DebugWarning("CheatUnlockSelectedBike - bike %d is not 0..17, nothing unlocked\n", selected);
        return;
    }
    parameters->GetSaveData(true)->UnlockBike(selected);
}

void CheatWin(int medal) {
    DebugTrace("Win cheat triggered. Medal %d ", medal);
    DebugTrace("Note: this cheat won't work if neverExitLevel is set to 1 in config.txt\n");
    // The value is stored unchecked: 1 and 2 ask for a win with that medal, 0 leaves no forced
    // result, and 3 is the same request as CheatLose.
    GameParameters::Instance()->forcedResult = medal;
}

void CheatLose() {
    DebugTrace(
        "Lose cheat triggered.  Note: this cheat won't work if neverExitLevel is set to 1 in config.txt\n");
    GameParameters::Instance()->forcedResult = 3;
}
