#pragma once
// The save record: the current profile index, three player profiles and the
// high-score tables of thirty tracks, closed by a checksum. It is a plain record of
// exactly 8468 bytes in the byte layout of the save file (little-endian, padding
// always 0, every byte counted by the checksum), so the layout is asserted below.
// GameParameters owns two of them, the live record and a backup.
//
// Every accessor acts on the profile that the current-profile field selects; a field
// outside 0..2 (a damaged record) selects profile 0, with a warning. Bit accessors
// take the bit number modulo 32. A reset profile holds the default key and pad maps;
// a record read from a file without maps keeps them 0, and the input code falls back
// to its default maps while a profile's map is all 0.
#include <cstddef>
#include <cstdint>
#include <string>

struct SaveProfile {
    static constexpr int kNameSize = 16;

    uint8_t empty;        // "Empty": the slot is free
    char name[kNameSize]; // "Name"
    uint8_t padding0[3];
    int32_t character;            // "Character"
    int32_t points;               // "Points"
    uint32_t unlockedTracks;      // "Unlocked Tracks": bit n = track n
    uint32_t completedTracks;     // "Completed Tracks"
    uint32_t triedTracks;         // "Tried Tracks"
    uint32_t goldTracks;          // "Gold Tracks"
    uint32_t unlockedBikes;       // "Unlocked Bikes": bit n = bike n
    uint16_t unlockedExtras;      // "Unlocked Extras"
    uint8_t ftaSilver;            // "FTA Silver"
    uint8_t ftaGold;              // "FTA Gold"
    int32_t bestUnlockedTrack;    // "Best Unlocked Track"
    int32_t lastStartedMenuTrack; // "Last Started Menu Track"
    int32_t audioOut;             // "AudioOut"
    int32_t musicVol;             // "MusicVol"
    int32_t sfxVol;               // "SfxVol"
    int32_t bikesVol;             // "BikesVol"
    int32_t units;                // "Units"
    int32_t resolution;           // "Resolution"
    int32_t quality;              // "Quality"
    int32_t joypadMode[2];        // "JoypadMode P%d"
    int32_t keyMap[3][17];        // "KeyMap_%d_%d": layout, key action
    int32_t buttonMap[2][8];      // "ButtonMap_%d_%d": pad, button slot
    int32_t vibration[4];         // "Vibration C%d"
    int32_t layout[2];            // "Layout P%d"
    uint8_t autosave;             // "Autosave"
    uint8_t padding1[3];
    float playTime;          // "PlayTime", seconds
    int32_t trackPlayed[25]; // element 0: track 0 (not in the file); "Track %d Played"
    float highestJump;       // "HighestJump"
    int32_t highestJumpTrack;
    float longestJump; // "LongestJump"
    int32_t longestJumpTrack;
    float highestSpeed; // "HighestSpeed"
    int32_t highestSpeedTrack;
    float highestBoostSpeed; // "HighestBoostSpeed"
    int32_t highestBoostSpeedTrack;
    float longestBoost; // "LongestBoost"
    int32_t longestBoostTrack;
    int32_t bikeUsed[18];     // "Bike %d Used"
    int32_t jacksSucceeded;   // "Jacks Succeded"
    int32_t jacksCancelled;   // "Jacks Cancelled"
    int32_t jacksCrashed;     // "Jacks Crashed"
    int32_t finishSuccess;    // "Finish Success"
    int32_t woozyCount;       // "Woozy Count"
    int32_t koCount;          // "KO Count"
    int32_t weaponUsed[20];   // "Weapon %d Used"
    uint8_t outroPlayed;      // "OutroPlayed"
    uint8_t popupCounter[64]; // "PopupCounter %d"
    uint8_t padding2[3];

    // The defaults of a new profile, its key and pad maps included; `language` is the
    // game's language (the units default to imperial for English).
    void Reset(int language);
    // The default key maps of the three layouts (the layout-dependent keys as the
    // keyboard in use at the moment of the call types them) and of both pads.
    void SetDefaultKeyMap();
    void SetDefaultPadMap();
    // A map that is all 0 (never given) gets its defaults; true when one did.
    bool FillEmptyControlMaps();
};

struct HighscoreDate {
    int32_t day, month, year;
};

struct HighscoreTrack {
    static constexpr int kEntries = 5;

    int32_t countPlayed;                         // "CountPlayed"
    float time[kEntries];                        // "Time"
    char name[kEntries][SaveProfile::kNameSize]; // "Name"
    int32_t bikeId[kEntries];                    // "BikeId"
    int32_t characterId[kEntries];               // "CharacterId"
    HighscoreDate date[kEntries];                // "Date Day", "Date Month", "Date Year"

    void Reset();
};

class SaveData {
public:
    static constexpr int kProfiles = 3;
    static constexpr int kHighscoreTracks = 30;

    SaveData() { Reset(); }

    // Zeroes every byte, then the defaults (the profiles' units follow the language of
    // the game parameters).
    void Reset();
    // Every profile back to its defaults.
    void ResetAllProfiles();

    // The checksum of the save format: every byte of the record, the checksum field
    // taken as 0, added up as unsigned bytes; a sum of 0 counts as 1. It is the file's
    // "CrcCheck", so it stays this plain sum.
    int32_t ComputeChecksum() const;
    void UpdateChecksum() { checksum = ComputeChecksum(); }
    // A stored 0 never validates (a freshly reset record is invalid until updated).
    bool IsChecksumValid() const { return checksum != 0 && checksum == ComputeChecksum(); }

    // The profile the current-profile field selects (profile 0 when it is out of range).
    SaveProfile& GetCurrentProfile();
    const SaveProfile& GetCurrentProfile() const;

    bool IsTrackUnlocked(int n) const;
    bool IsTrackCompleted(int n) const;
    bool IsGoldTrack(int n) const;
    bool IsBikeUnlocked(int n) const;
    // "Tried Tracks": a track the player started from the menus.
    bool IsTrackTried(int n) const;
    void MarkTrackTried(int n);
    void UnlockTrack(int n);
    void SetTrackCompleted(int n);
    void SetGoldTrack(int n);
    void UnlockBike(int n);
    int GetBestUnlockedTrack() const { return GetCurrentProfile().bestUnlockedTrack; }
    void SetBestUnlockedTrack(int track) { GetCurrentProfile().bestUnlockedTrack = track; }
    // Tracks 1 to 24 with a gold medal.
    int CountGoldTracks() const;
    // Tracks 1 to 24 completed.
    int CountCompletedTracks() const;
    // The current profile back to its defaults (its control maps filled) and in use
    // ("Empty" false): a new player's profile.
    void ResetCurrentProfile();
    // The name's bytes cleared and the text copied in, cut to kNameSize - 1 characters.
    void SetProfileName(const std::string& text);
    void SetAutosave(bool flag) { GetCurrentProfile().autosave = flag ? 1 : 0; }

    // The track's "CountPlayed" and the profile's "Track %d Played", each + 1; a track
    // without a table or counter is skipped with a warning.
    void CountTrackPlayed(int track);
    // Unless the race is decided (GameParameters raceOver) and force is false.
    void AddPoints(int points, bool force);
    // Whether a hint (text 3200 + k, or its copy for the other layouts, k + 1000 x
    // layout) may show once more: the current profile's counter k, 255 always (kept),
    // 0 never, otherwise counted down. A text outside the counters never shows (logged).
    bool ConsumePopupCounter(int player, int textId);
    // The progress over 64 items: tracks 1 to 24 completed and with gold, bikes 1 to 17
    // but bike 3 unlocked, in percent (0 for a new profile).
    float GetCompletionPercent() const;
    float GetTopSpeed() const;
    // The track of GetTopSpeed's value ("HighestSpeedTrack" when that speed is strictly
    // higher, else "HighestBoostSpeedTrack").
    int GetTopSpeedTrack() const;
    float GetJacksCancelled() const { return static_cast<float>(GetCurrentProfile().jacksCancelled); }
    float GetJacksCrashed() const { return static_cast<float>(GetCurrentProfile().jacksCrashed); }
    // The favourites: each the first index with the highest count (venue v sums the
    // tracks v, v + 8 and v + 16), and that count.
    int GetFavouriteTrack() const;
    int GetFavouriteTrackPlays() const;
    int GetFavouriteVenue() const;
    int GetFavouriteVenuePlays() const;
    int GetFavouriteBike() const;
    int GetFavouriteBikeUses() const;
    int GetFavouriteWeapon() const;
    int GetFavouriteWeaponUses() const;
    // Store the value and the active track, with one player only.
    void SetHighestSpeed(float value);
    void SetHighestBoostSpeed(float value);
    void SetLongestBoost(float value);
    void SetHighestJump(float value);
    void SetLongestJump(float value);

    // The controls of the current profile: keyboard layouts 0-2 (0 and 1 the two players
    // of a shared keyboard, 2 one player) of kKeyActions key actions, pads 0-1 of
    // kPadSlots button slots, players 0-1, controllers 0-3. An index out of range is
    // refused with a warning: a getter answers unbound (0, kNoButton or 0), a setter
    // stores nothing.
    static constexpr int kKeyLayouts = 3;
    static constexpr int kKeyActions = 17;
    static constexpr int kPads = 2;
    static constexpr int kPadSlots = 8;
    static constexpr int kPlayers = 2;
    static constexpr int kControllers = 4;
    static constexpr int kNoButton = 31;
    int GetKeyBinding(int layout, int action) const;
    void SetKeyBinding(int layout, int action, int key);
    void ResetKeyBindings(); // the default key map
    // Whether an action of the layout has the key; layouts 0 and 1 search each other as
    // well (two players on one keyboard never share a key), layout 2 is searched alone.
    bool IsKeyUsed(int layout, int key) const;
    int GetButtonBinding(int pad, int slot) const;
    void SetButtonBinding(int pad, int slot, int button); // a plain store
    // The button moves to the slot: another slot of the pad that held it has none.
    void SetPadBinding(int pad, int slot, int button);
    void ResetPadBindings(); // the default pad map
    void SetJoypadMode(int player, int value);
    void SetLayout(int player, int value);
    void SetVibration(int controller, int value);
    int GetVibration(int controller) const;

    int32_t currentProfile;
    SaveProfile profiles[kProfiles];
    HighscoreTrack highscores[kHighscoreTracks];
    int32_t checksum;
};

static_assert(sizeof(SaveProfile) == 780, "a save profile is 780 bytes");
static_assert(offsetof(SaveProfile, character) == 20);
static_assert(offsetof(SaveProfile, unlockedExtras) == 48);
static_assert(offsetof(SaveProfile, bestUnlockedTrack) == 52);
static_assert(offsetof(SaveProfile, joypadMode) == 88);
static_assert(offsetof(SaveProfile, keyMap) == 96);
static_assert(offsetof(SaveProfile, buttonMap) == 300);
static_assert(offsetof(SaveProfile, vibration) == 364);
static_assert(offsetof(SaveProfile, layout) == 380);
static_assert(offsetof(SaveProfile, autosave) == 388);
static_assert(offsetof(SaveProfile, playTime) == 392);
static_assert(offsetof(SaveProfile, trackPlayed) == 396);
static_assert(offsetof(SaveProfile, highestJump) == 496);
static_assert(offsetof(SaveProfile, longestBoostTrack) == 532);
static_assert(offsetof(SaveProfile, bikeUsed) == 536);
static_assert(offsetof(SaveProfile, jacksSucceeded) == 608);
static_assert(offsetof(SaveProfile, weaponUsed) == 632);
static_assert(offsetof(SaveProfile, outroPlayed) == 712);
static_assert(offsetof(SaveProfile, popupCounter) == 713);
static_assert(offsetof(SaveProfile, padding2) == 777);
static_assert(sizeof(HighscoreTrack) == 204, "a high-score table is 204 bytes");
static_assert(offsetof(HighscoreTrack, time) == 4);
static_assert(offsetof(HighscoreTrack, name) == 24);
static_assert(offsetof(HighscoreTrack, bikeId) == 104);
static_assert(offsetof(HighscoreTrack, characterId) == 124);
static_assert(offsetof(HighscoreTrack, date) == 144);
static_assert(sizeof(SaveData) == 8468, "the save record is 8468 bytes");
static_assert(offsetof(SaveData, profiles) == 4);
static_assert(offsetof(SaveData, highscores) == 2344);
static_assert(offsetof(SaveData, checksum) == 8464);
