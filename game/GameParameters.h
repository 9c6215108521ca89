#pragma once
// The record of the current game and its options: what the menus decide and the
// level reads (player count, game mode, track, each player's bike and rider), the
// player's options, the race's running figures and the hand-over fields through
// which the race states tell the menus what happened. It gives access to the two
// save records (live and backup) and carries the small profile operations of the
// end of a race and the debug cheats. Nothing of it is written to a settings file.
//
// Per-player arrays named "per player" are indexed by player number 1 and 2
// (element 0 holds no player); the others by player index 0 and 1.
//
// The three unlock lists shown by the results menu: `unlockedTracks` holds tracks,
// `jackUnlockedBikes` bikes taken over by a jack, `unlockedBikes` the extras (extra e
// is shown as bike e + 15, so the final bike 17 is entry 2).
#include "core/GameModes.h"
#include "core/Singleton.h"

#include <string>

class SaveData;

class GameParameters : public Singleton<GameParameters> {
public:
    static constexpr int kPlayerSlots = 3; // per player: element 1 and 2
    static constexpr int kFirstPlayerSlot = 1;
    static constexpr int kMaxLaps = 50;
    static constexpr int kUnlockListSize = 6;
    static constexpr int kPlayerNameSize = 16;
    static constexpr int kNextMenuSize = 256;
    static constexpr int kRaceEndMessageSize = 512;
    static constexpr int kKeyActions = 17;
    static constexpr int kKeyLayouts = 3, kPads = 2, kPadSlots = 8; // of the profile's controls
    static constexpr int kLanguageCount = 5; // the `language` numbers

    enum class UnlockList { kTracks, kJackBikes, kExtras };

    GameParameters();

    // The live record (true) or the backup, its current profile set from
    // `current_profile` first (profile 0, with a warning, when that is not 0..2).
    SaveData* GetSaveData(bool live);
    void BackupSaveData();
    void RestoreSaveData();

    void UpdateRaceType();
    void ResetLapTimes();
    void Update(float dt);
    void ResetOptions();
    const char* GetLanguageName() const;
    // The name of a `language` number ("english" for one out of range).
    static const char* LanguageName(int language);
    // Sets `language` from its name ("english", "german", ... in any letter case);
    // false, unchanged, for a name the game has no texts for.
    bool SetLanguageByName(const std::string& name);
    std::string GetDistanceUnitText() const;
    std::string GetSpeedUnitText() const;
    int ConvertSpeed(int kmh) const;
    // After a won race (the unlocks of its mission are GameMissions::UnlockRewards).
    void UnlockFinalBike();
    // Appends to one of the three unlock lists while it has room; a full list keeps
    // its entries and logs a warning (the profile bit is the caller's and is set anyway).
    bool AppendUnlock(UnlockList list, int value);

    // Copies truncated to the field's capacity.
    void SetPlayerName(int index, const char* text);
    void SetNextMenu(const char* text);
    void SetRaceEndMessage(const char* text);

    // A start-up configuration volume key ("musicVolumeDefault", ...) and its value;
    // unknown keys are ignored.
    void SetVolumeDefault(const char* key, int value);

    // The physics steps per second, for the physics engine.
    static int GetPhysicsRate();

    // Options.
    int current_profile = 0;
    int audio_output = 0;
    int masterMusicVolumeDefault = 100;
    int masterSfxVolumeDefault = 100;
    int masterBikesVolumeDefault = 100;
    int musicVolumeDefault = 100;
    int sfxVolumeDefault = 80;
    int voiceVolumeDefault = 80;
    int bikesVolumeDefault = 100;
    int aiBikesVolumeDefault = 100;
    int levelSfxVolumeDefault = 80;
    int synthSfxVolumeDefault = 80;
    int audio_music_volume = 100;
    int audio_sfx_volume = 100;
    int audio_bikes_volume = 100;
    int controller1_vibration = 1;
    int controller2_vibration = 1;
    int controller3_vibration = 1;
    int controller4_vibration = 1;
    int controller_layout = 0;
    int controller_layout_2 = 0;
    int difficulty = 0;
    int units = 1; // 1 metric, anything else imperial
    int video_output = 0;
    std::string keyActionNames[kKeyActions];
    // The control screens' copies of the profile's key bindings (3 layouts) and pad
    // bindings (2 pads x 8 slots), taken as a screen opens and put back when it is left.
    int keyBindingBackup[kKeyLayouts][kKeyActions] = {};
    int padBindingBackup[kPads][kPadSlots] = {};
    int joypad_mode_0 = 0;
    int joypad_mode_1 = 0;
    int effectsQuality = 2;
    int video_quality = 1;
    int shadows = 1;  // the bikes' projected shadows: 1 on, 0 off (a level load applies it)
    int language = 0; // 0 english, 1 german, 2 french, 3 spanish, 4 italian
    bool autosave = true;        // the current profile's "Autosave"
    int bestUnlockedTrack = 1;   // the current profile's "Best Unlocked Track"
    int resolutionInEffect = 0;  // the resolution preset the screen has
    bool textsLoaded = false;
    int physicsRate = 50;

    // The menus' choice.
    int track = 1;
    int activeTrack = 1;
    int hiposition = 0;
    int bike[kPlayerSlots] = {0, 0, 1};
    int player_category[kPlayerSlots] = {};
    int player_subcatbike[kPlayerSlots] = {};
    int player_character[kPlayerSlots] = {0, 0, 5};
    int campaign = 0;
    int game_mode = kGameModeNotChosen; // a GameMode
    int raceType = kRaceTypeNone;       // a RaceType
    int player_count = 1;
    int turn_player = 1;

    // The race.
    float raceTime = 0.0f;
    int laps = 0;
    int forcedResult = 0; // 1, 2 win with that medal, 3 lose (cheats)
    int currentLap[2] = {};
    bool jackBoostActive = false; // a player's jack boost is running (the human bike controller)
    float lapTimes[kMaxLaps][2];
    int pointsForTrackUnlock = 0;
    int jackUnlockedBikes[kUnlockListSize] = {};
    int unlockedTracks[kUnlockListSize] = {};
    int unlockedBikes[kUnlockListSize] = {};
    int jackUnlockedBikeCount = 0;
    int unlockedTrackCount = 0;
    int unlockedBikeCount = 0;
    int lastUnlockedTrack = 0;
    int lastJackUnlockedBike = 0;
    bool raceMenuOpen = false;
    bool startFromConfig = true;
    // The program's first visit to the menus: the start-up videos and the language
    // screen; the menu state clears it once it has started.
    bool firstStart = true;
    bool soakTest = false;
    int soakValue = 3;
    char playerNames[2][kPlayerNameSize] = {};
    char nextMenu[kNextMenuSize] = {};
    int stat = 0;
    int goto_hiscore = 0;
    int goto_hiscore2 = 0;
    int last_track_of_game = 0;
    int last_track_of_campaign = 0;
    bool isCampaignAndWon = false;
    // The credits were opened at the end of the game (by the debriefing): when they end
    // they lead to the closing screens, not back to the options.
    bool creditsAtEnd = false;
    bool gatesShowScores = false;
    bool just_unlocked_finishingmoves = false;
    bool optionsDefaulted = true;
    bool raceOver = false;
    float countdown = 0.0f;
    char raceEndMessage[kRaceEndMessageSize] = {};
    int medal = 0; // 2 gold, 1 silver, 0 none
    bool slowMotion = false;
    bool cameFromLevel = false;

    // Hand-over fields of the race states.
    int racePosition[2] = {};
    float bestLapTime[2] = {};
    int scores[2] = {};
    int scoreStreaks[2] = {};               // by team, cleared by a team's gang-war point
    bool humanPassedFirstLapMiddle = false; // a player rode past the middle of lap 1
    int winningTeam = 0;
    int winnerIndex = 0;
    bool raceWon = false;
    int pointsBefore = 0;
    int racePoints = 0;
    int jackTargetLap = -1;
    bool targetBikeTaken = false;
    bool rabbitEscaped = false;
    int enemiesKilled = 0;
    bool goldJumpReached = false;
    bool goldTimeReached = false;
    bool silverTimeReached = false;
    int menuSelections[12]; // the players' 2 x 5 menu selections, then 2 more; -1 is empty
    int debriefValue = 0;
    // The debriefing (the menus' pages after a race): the stage it shows next, the page
    // dots lit and their titles, and per player (index 0 and 1) the positions its laps
    // took in the best-lap table (kNewLapEntry, else kNotNewLapEntry) and the best of them.
    static constexpr int kDebriefingPages = 5;
    static constexpr int kBestLapEntries = 5;
    static constexpr int kNotNewLapEntry = -1, kNewLapEntry = 1, kNoNewPosition = -1;
    struct NewLapEntries {
        int marker[kBestLapEntries] = {kNotNewLapEntry, kNotNewLapEntry, kNotNewLapEntry, kNotNewLapEntry,
                                       kNotNewLapEntry};
        int best = kNoNewPosition;
    };
    int debriefingStage = 0;
    int debriefingPageCount = 0;
    std::string debriefingPageTitles[kDebriefingPages];
    NewLapEntries newLapEntries[2];
    float progressMarks[2] = {};
};

// Debug cheats, reached through the menus' cheat table.
void CheatUnlockAllBikes();
void CheatUnlockAllTracks();
void CheatStartSoaking(int value);
void CheatUnlockSelectedBike();
void CheatWin(int medal);
void CheatLose();
