/*
 * Holds the save record in memory: player profiles with progress, settings, statistics and control
 * bindings, and the high-score tables. Most SaveData methods go through GetCurrentProfile, so
 * `currentProfile` decides whose data they read or change. Reset zeroes the record and then lets
 * each profile and table fill in its defaults. Favourites, top speed and completion are worked out
 * from the profile on each call and stored nowhere. The checksum is computed on request only, so
 * it has to be taken after the last change to the record.
 */
#include "game/SaveData.h"

#include "core/Debug.h"
#include "core/InputParameters.h"
#include "game/GameParameters.h"
#include "kit/os/keys.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kTracks = 24; // tracks 1 to 24

// The number wraps at 32, which keeps the shift defined for any int: Bit(33) is Bit(1) and Bit(-1)
// is bit 31. A number outside 0 to 31 therefore names another item's bit instead of being refused.
uint32_t Bit(int n) { return 1u << (static_cast<unsigned>(n) & 31u); }

// The profile's maps are sized by one set of constants and filled in loops over the other; a
// difference would run past the arrays or leave entries unset.
static_assert(SaveData::kKeyLayouts == InputParameters::kKeyLayouts &&
              SaveData::kKeyActions == InputParameters::kKeyActions &&
              SaveData::kPads == InputParameters::kPads && SaveData::kPadSlots == InputParameters::kPadSlots &&
              SaveData::kNoButton == InputParameters::kNoButton);

// The same 0 that FillEmptyControlMaps takes for an entry never filled in.
constexpr int kUnboundKey = 0;
constexpr int kNoVibration = 0;
// The two layouts of a shared keyboard, each the other's partner.
constexpr int kFirstSharedLayout = 0, kSecondSharedLayout = 1;

bool InRange(int value, int count) { return value >= 0 && value < count; }

bool CheckKeyIndices(const char* operation, int layout, int action) {
    if (InRange(layout, SaveData::kKeyLayouts) && InRange(action, SaveData::kKeyActions))
        return true;
    DebugWarning("SaveData - %s: key layout %d, action %d is out of range, refused\n", operation, layout, action);
    return false;
}

bool CheckPadIndices(const char* operation, int pad, int slot) {
    if (InRange(pad, SaveData::kPads) && InRange(slot, SaveData::kPadSlots))
        return true;
    DebugWarning("SaveData - %s: pad %d, slot %d is out of range, refused\n", operation, pad, slot);
    return false;
}

bool CheckIndex(const char* operation, const char* what, int index, int count) {
    if (InRange(index, count))
        return true;
    DebugWarning("SaveData - %s: %s %d is out of range, refused\n", operation, what, index);
    return false;
}

// Uses `layout` as an array index unchecked, so callers check it first.
bool LayoutHasKey(const SaveProfile& profile, int layout, int key) {
    const int32_t* keys = profile.keyMap[layout];
    return std::find(keys, keys + SaveData::kKeyActions, key) != keys + SaveData::kKeyActions;
}

} // namespace

void SaveProfile::SetDefaultKeyMap() {
    const int language = kit::os::KeyboardLanguage();
    for (int layout = 0; layout < InputParameters::kKeyLayouts; ++layout) {
        for (int action = 0; action < InputParameters::kKeyActions; ++action) {
            keyMap[layout][action] = GetDefaultKey(layout, action, language);
        }
    }
}

void SaveProfile::SetDefaultPadMap() {
    for (int pad = 0; pad < InputParameters::kPads; ++pad) {
        for (int slot = 0; slot < InputParameters::kPadSlots; ++slot) {
            buttonMap[pad][slot] = kDefaultPadMap[slot];
        }
    }
}

// Each map is judged as a whole: a single non-zero entry keeps the map as it is, zeros included.
// Keys and pads are judged apart, so a profile with keys but an all-zero pad map gets only the pad
// defaults. True tells the caller that the profile was changed.
bool SaveProfile::FillEmptyControlMaps() {
    bool keysEmpty = std::all_of(&keyMap[0][0], &keyMap[0][0] + sizeof keyMap / sizeof keyMap[0][0],
                                 [](int32_t key) { return key == 0; });
    bool padsEmpty =
        std::all_of(&buttonMap[0][0], &buttonMap[0][0] + sizeof buttonMap / sizeof buttonMap[0][0],
                    [](int32_t button) { return button == 0; });
    if (keysEmpty) {
        SetDefaultKeyMap();
    }
    if (padsEmpty) {
        SetDefaultPadMap();
    }
    return keysEmpty || padsEmpty;
}

void SaveProfile::Reset(int language) {
    // Must come first, as it wipes the whole profile; the lines below set only what does not start
    // at zero.
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    empty = 1;
    std::strcpy(name, "Default");
    // Bits are numbered like the tracks, from 1, so the mask is 2 and bit 0 stays clear. Bikes
    // count from 0: bikes 0 and 3 give the mask 9.
    unlockedTracks = Bit(1);
    unlockedBikes = Bit(0) | Bit(3);
    bestUnlockedTrack = 1;
    lastStartedMenuTrack = 1;
    musicVol = 100;
    sfxVol = 100;
    bikesVol = 100;
    units = language != 0 ? 1 : 0;
    quality = 1;
    for (int32_t& flag : vibration) {
        flag = 1;
    }
    autosave = 1;
    highestJumpTrack = 1;
    longestJumpTrack = 1;
    highestSpeedTrack = 1;
    highestBoostSpeedTrack = 1;
    longestBoostTrack = 1;
    // Sets each byte to 255, which ConsumePopupCounter takes as "no limit". Counters 14 and 16,
    // the texts ending in 214 and 216, are then limited to two showings.
    std::memset(popupCounter, 255, sizeof popupCounter);
    popupCounter[14] = 2;
    popupCounter[16] = 2;
    SetDefaultKeyMap();
    SetDefaultPadMap();
}

void HighscoreTrack::Reset() {
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    for (int i = 0; i < kEntries; ++i) {
        // 9 minutes 59.99 seconds, the time of an entry nobody has set; the -1 ids below mark that
        // it has no bike or character.
        time[i] = 599.99f;
        std::strcpy(name[i], "---");
        bikeId[i] = -1;
        characterId[i] = -1;
        date[i] = {1, 1, 2005};
    }
}

// The first memset also returns currentProfile and the checksum to 0. The language is read once
// and decides the units each profile starts with.
void SaveData::Reset() {
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    const int language = GameParameters::Instance()->language;
    for (SaveProfile& profile : profiles) {
        profile.Reset(language);
    }
    for (HighscoreTrack& table : highscores) {
        table.Reset();
    }
}

// Unlike Reset, leaves the high scores, currentProfile and the stored checksum as they are.
void SaveData::ResetAllProfiles() {
    const int language = GameParameters::Instance()->language;
    for (SaveProfile& profile : profiles) {
        profile.Reset(language);
    }
}

int32_t SaveData::ComputeChecksum() const {
    // The checksum's own bytes count as 0: they are the record's last four.
    const auto* bytes = reinterpret_cast<const unsigned char*>(this);
    uint32_t sum = 0;
    for (size_t i = 0; i < offsetof(SaveData, checksum); ++i) {
        sum += bytes[i];
    }
    // A sum of 0 becomes 1, so the result for an all-zero record differs from a checksum field
    // that was merely zeroed.
    return sum == 0 ? 1 : static_cast<int32_t>(sum);
}

SaveProfile& SaveData::GetCurrentProfile() {
    // Shares the range check with the const overload. Casting const away is allowed because this
    // overload runs only on a non-const record.
    return const_cast<SaveProfile&>(static_cast<const SaveData*>(this)->GetCurrentProfile());
}

// With a bad index, reads and writes alike go to profile 0, so callers get a valid reference in
// any case.
const SaveProfile& SaveData::GetCurrentProfile() const {
    if (currentProfile < 0 || currentProfile >= kProfiles) {
        DebugWarning("SaveData - current profile %d is out of range, profile 0 used\n", currentProfile);
        return profiles[0];
    }
    return profiles[currentProfile];
}

// The flag methods down to UnlockBike work on the current profile's masks through Bit. The setters
// only add bits, so setting a flag twice changes nothing and only a profile reset takes it away.
bool SaveData::IsTrackUnlocked(int n) const { return (GetCurrentProfile().unlockedTracks & Bit(n)) != 0; }
bool SaveData::IsTrackCompleted(int n) const { return (GetCurrentProfile().completedTracks & Bit(n)) != 0; }
bool SaveData::IsGoldTrack(int n) const { return (GetCurrentProfile().goldTracks & Bit(n)) != 0; }
bool SaveData::IsBikeUnlocked(int n) const { return (GetCurrentProfile().unlockedBikes & Bit(n)) != 0; }
bool SaveData::IsTrackTried(int n) const { return (GetCurrentProfile().triedTracks & Bit(n)) != 0; }
void SaveData::MarkTrackTried(int n) { GetCurrentProfile().triedTracks |= Bit(n); }
void SaveData::UnlockTrack(int n) { GetCurrentProfile().unlockedTracks |= Bit(n); }
void SaveData::SetTrackCompleted(int n) { GetCurrentProfile().completedTracks |= Bit(n); }
void SaveData::SetGoldTrack(int n) { GetCurrentProfile().goldTracks |= Bit(n); }
void SaveData::UnlockBike(int n) { GetCurrentProfile().unlockedBikes |= Bit(n); }

int SaveData::CountGoldTracks() const {
    int count = 0;
    for (int track = 1; track <= kTracks; ++track) {
        count += IsGoldTrack(track) ? 1 : 0;
    }
    return count;
}

int SaveData::CountCompletedTracks() const {
    int count = 0;
    for (int track = 1; track <= kTracks; ++track) {
        count += IsTrackCompleted(track) ? 1 : 0;
    }
    return count;
}

void SaveData::ResetCurrentProfile() {
    SaveProfile& profile = GetCurrentProfile();
    profile.Reset(GameParameters::Instance()->language);
    profile.FillEmptyControlMaps();
    // Has to follow Reset, which marks the profile as empty; from here on it counts as in use.
    profile.empty = 0;
}

void SaveData::SetProfileName(const std::string& text) {
    SaveProfile& profile = GetCurrentProfile();
    std::memset(profile.name, 0, sizeof profile.name);
    // string::copy writes no terminator. The cleared buffer and the byte held back supply it, and
    // a longer name is cut to fit.
    text.copy(profile.name, sizeof profile.name - 1);
}

// Two counters with different ranges: the high-score table's, shared by the profiles, and the
// current profile's own. A track above 24 that still has a table raises only the first; one
// without a table raises neither.
void SaveData::CountTrackPlayed(int track) {
    if (track < 0 || track >= kHighscoreTracks) {
        DebugWarning("SaveData::CountTrackPlayed - track %d has no high-score table\n", track);
        return;
    }
    highscores[track].countPlayed += 1;
    SaveProfile& profile = GetCurrentProfile();
    if (track <= kTracks) {
        profile.trackPlayed[track] += 1;
    } else {
        DebugWarning("SaveData::CountTrackPlayed - track %d has no play counter\n", track);
    }
}

// Once the race is over, points are dropped unless `force` is set. A negative amount is
// subtracted, with no lower limit here.
void SaveData::AddPoints(int points, bool force) {
    if (GameParameters::Instance()->raceOver && !force) {
        return;
    }
    GetCurrentProfile().points += points;
}

float SaveData::GetTopSpeed() const {
    const SaveProfile& profile = GetCurrentProfile();
    return std::max(profile.highestSpeed, profile.highestBoostSpeed);
}

int SaveData::GetTopSpeedTrack() const {
    const SaveProfile& profile = GetCurrentProfile();
    // On a tie the boost track is given; GetTopSpeed has the same value either way.
    return profile.highestSpeed > profile.highestBoostSpeed ? profile.highestSpeedTrack
                                                            : profile.highestBoostSpeedTrack;
}

float SaveData::GetCompletionPercent() const {
    // 24 completed tracks, 24 gold tracks and 16 bikes (1 to 17 without the starter bike). Adding
    // a track or bike means changing this sum as well.
    constexpr int kItems = 64;
    constexpr int kLastBike = 17;
    constexpr int kStarterBike = 3; // unlocked from the start, as bike 0
    // Starts at full and takes one off for each item missing. A fresh profile lacks all 64 and
    // gives 0 percent; 16 tracks completed and nothing more give 16 * 100 / 64 = 25.
    int items = kItems;
    for (int track = 1; track <= kTracks; ++track) {
        items -= IsTrackCompleted(track) ? 0 : 1;
        items -= IsGoldTrack(track) ? 0 : 1;
    }
    for (int bike = 1; bike <= kLastBike; ++bike) {
        items -= bike == kStarterBike || IsBikeUnlocked(bike) ? 0 : 1;
    }
    return static_cast<float>(items) * 100.0f / static_cast<float>(kItems);
}

namespace {

// The first index of [first, last] with the highest count, and that count.
struct Favourite {
    int index;
    int count;
};

// Reads the count of `first` before the loop, so the range must not be empty. Only a strictly
// higher count replaces the best: counts 2, 5, 5 give the second index, and with nothing played
// the result is `first` with count 0.
template <typename CountOf> Favourite FindFavourite(int first, int last, CountOf countOf) {
    Favourite best{first, countOf(first)};
    for (int index = first + 1; index <= last; ++index) {
        const int count = countOf(index);
        if (count > best.count) {
            best = {index, count};
        }
    }
    return best;
}

constexpr int kVenues = 8;
constexpr int kBikes = 18;
constexpr int kWeapons = 20;

Favourite FavouriteTrack(const SaveProfile& profile) {
    return FindFavourite(1, kTracks, [&](int track) { return profile.trackPlayed[track]; });
}

Favourite FavouriteVenue(const SaveProfile& profile) {
    // Tracks eight apart share a venue: venue 3 adds up tracks 3, 11 and 19, and venue 8 reaches
    // the last track, 24.
    return FindFavourite(1, kVenues, [&](int venue) {
        return profile.trackPlayed[venue] + profile.trackPlayed[venue + kVenues] +
               profile.trackPlayed[venue + 2 * kVenues];
    });
}

Favourite FavouriteBike(const SaveProfile& profile) {
    return FindFavourite(0, kBikes - 1, [&](int bike) { return profile.bikeUsed[bike]; });
}

Favourite FavouriteWeapon(const SaveProfile& profile) {
    return FindFavourite(0, kWeapons - 1, [&](int weapon) { return profile.weaponUsed[weapon]; });
}

} // namespace

// Index and count come from the same search, so each pair of getters agrees as long as the profile
// is unchanged between the two calls.
int SaveData::GetFavouriteTrack() const { return FavouriteTrack(GetCurrentProfile()).index; }
int SaveData::GetFavouriteTrackPlays() const { return FavouriteTrack(GetCurrentProfile()).count; }
int SaveData::GetFavouriteVenue() const { return FavouriteVenue(GetCurrentProfile()).index; }
int SaveData::GetFavouriteVenuePlays() const { return FavouriteVenue(GetCurrentProfile()).count; }
int SaveData::GetFavouriteBike() const { return FavouriteBike(GetCurrentProfile()).index; }
int SaveData::GetFavouriteBikeUses() const { return FavouriteBike(GetCurrentProfile()).count; }
int SaveData::GetFavouriteWeapon() const { return FavouriteWeapon(GetCurrentProfile()).index; }
int SaveData::GetFavouriteWeaponUses() const { return FavouriteWeapon(GetCurrentProfile()).count; }

namespace {

// The member pointers choose which record and which track field are written, so one player-count
// rule covers the five setters below. The old value is replaced without a comparison; whether the
// new one is better is for the caller to decide.
void StoreRecord(SaveProfile& profile, float SaveProfile::*value, int32_t SaveProfile::*track,
                 float newValue) {
    const GameParameters* parameters = GameParameters::Instance();
    if (parameters->player_count != 1) {
        return;
    }
    profile.*value = newValue;
    profile.*track = parameters->activeTrack;
}

} // namespace

void SaveData::SetHighestSpeed(float value) {
    StoreRecord(GetCurrentProfile(), &SaveProfile::highestSpeed, &SaveProfile::highestSpeedTrack, value);
}
void SaveData::SetHighestBoostSpeed(float value) {
    StoreRecord(GetCurrentProfile(), &SaveProfile::highestBoostSpeed, &SaveProfile::highestBoostSpeedTrack,
                value);
}
void SaveData::SetLongestBoost(float value) {
    StoreRecord(GetCurrentProfile(), &SaveProfile::longestBoost, &SaveProfile::longestBoostTrack, value);
}
void SaveData::SetHighestJump(float value) {
    StoreRecord(GetCurrentProfile(), &SaveProfile::highestJump, &SaveProfile::highestJumpTrack, value);
}
void SaveData::SetLongestJump(float value) {
    StoreRecord(GetCurrentProfile(), &SaveProfile::longestJump, &SaveProfile::longestJumpTrack, value);
}

// Tells whether a hint text may be shown and uses up one showing. A counter at 2 answers true,
// true and then false; one at 255 answers true without counting down. `player` serves only the
// warning, as both players draw on the same counter.
bool SaveData::ConsumePopupCounter(int player, int textId) {
    constexpr int kFirstHint = 200;
    constexpr uint8_t kAlways = 255;
    // Every layout's copy of a text counts on the one counter.
    const int counter = textId % 1000 - kFirstHint;
    SaveProfile& profile = GetCurrentProfile();
    if (textId < 0 || counter < 0 || counter >= static_cast<int>(sizeof(profile.popupCounter))) {
        DebugWarning("SaveData::ConsumePopupCounter: text %d of player %d has no counter\n", textId, player);
        return false;
    }
    // A reference, so the countdown below changes the profile itself.
    uint8_t& left = profile.popupCounter[counter];
    if (left == kAlways)
        return true;
    if (left == 0)
        return false;
    --left;
    return true;
}

int SaveData::GetKeyBinding(int layout, int action) const {
    if (!CheckKeyIndices("GetKeyBinding", layout, action))
        return kUnboundKey;
    return GetCurrentProfile().keyMap[layout][action];
}

// Does not look for the key elsewhere, so two actions can hold the same one; IsKeyUsed can be
// asked beforehand.
void SaveData::SetKeyBinding(int layout, int action, int key) {
    if (CheckKeyIndices("SetKeyBinding", layout, action))
        GetCurrentProfile().keyMap[layout][action] = key;
}

void SaveData::ResetKeyBindings() { GetCurrentProfile().SetDefaultKeyMap(); }

// The first two layouts are searched together, since both players press keys on one keyboard: a
// key bound in layout 0 is also in use for layout 1. Other layouts are searched alone. Asking for
// key 0 finds unbound actions.
bool SaveData::IsKeyUsed(int layout, int key) const {
    if (!CheckIndex("IsKeyUsed", "key layout", layout, kKeyLayouts))
        return false;
    const SaveProfile& profile = GetCurrentProfile();
    if (LayoutHasKey(profile, layout, key))
        return true;
    if (layout == kFirstSharedLayout)
        return LayoutHasKey(profile, kSecondSharedLayout, key);
    if (layout == kSecondSharedLayout)
        return LayoutHasKey(profile, kFirstSharedLayout, key);
    return false;
}

int SaveData::GetButtonBinding(int pad, int slot) const {
    if (!CheckPadIndices("GetButtonBinding", pad, slot))
        return kNoButton;
    return GetCurrentProfile().buttonMap[pad][slot];
}

// Stores the button as given and leaves other slots holding it alone, unlike SetPadBinding.
void SaveData::SetButtonBinding(int pad, int slot, int button) {
    if (CheckPadIndices("SetButtonBinding", pad, slot))
        GetCurrentProfile().buttonMap[pad][slot] = button;
}

void SaveData::SetPadBinding(int pad, int slot, int button) {
    if (!CheckPadIndices("SetPadBinding", pad, slot))
        return;
    int32_t* buttons = GetCurrentProfile().buttonMap[pad];
    // Takes the button away from each slot of this pad that holds it. This must precede the store,
    // or the new binding would be wiped too: slots 4, 7, 9 with 7 put on the third become 4,
    // kNoButton, 7.
    std::replace(buttons, buttons + kPadSlots, static_cast<int32_t>(button), static_cast<int32_t>(kNoButton));
    buttons[slot] = button;
}

void SaveData::ResetPadBindings() { GetCurrentProfile().SetDefaultPadMap(); }

// As in the two setters below, only the index is checked; the value is stored as it comes.
void SaveData::SetJoypadMode(int player, int value) {
    if (CheckIndex("SetJoypadMode", "player", player, kPlayers))
        GetCurrentProfile().joypadMode[player] = value;
}

void SaveData::SetLayout(int player, int value) {
    if (CheckIndex("SetLayout", "player", player, kPlayers))
        GetCurrentProfile().layout[player] = value;
}

void SaveData::SetVibration(int controller, int value) {
    if (CheckIndex("SetVibration", "controller", controller, kControllers))
        GetCurrentProfile().vibration[controller] = value;
}

int SaveData::GetVibration(int controller) const {
    // A refused controller reads as vibration off.
    if (!CheckIndex("GetVibration", "controller", controller, kControllers))
        return kNoVibration;
    return GetCurrentProfile().vibration[controller];
}
