#pragma once
// The keys of the start-up configuration "data\pc\config.txt", one row each: name,
// type, whether the game needs it, and the value used when it is missing or malformed
// (the values of the configuration the game ships with), and for ints the range the
// game can use. The getters give the value from SettingsManager, or the row's default
// with a log line naming key and default: an int value is its whole token ("1x" or
// "1.5e3" is refused) and lies within the row's range, or it is refused with a log line
// naming the key, the text and the range. Optional keys (the volumes,
// the players of a race started from the configuration) are asked with
// HasStartupKey first; their callers keep their own value when it is missing.
#include <climits>
#include <string>

struct StartupKey {
    enum Type { kInt, kBool, kString };

    const char* name;
    Type type;
    bool required;
    const char* defaultValue; // as it would be written in the file
    int minValue = INT_MIN;   // ints: the range the game can use
    int maxValue = INT_MAX;
};

namespace StartupKeys {
inline constexpr StartupKey kScreenWidth{"screenWidth", StartupKey::kInt, true, "800", 1, 16384};
inline constexpr StartupKey kScreenHeight{"screenHeight", StartupKey::kInt, true, "600", 1, 16384};
inline constexpr StartupKey kFullscreen{"fullscreen", StartupKey::kBool, true, "0"};
inline constexpr StartupKey kProject{"Project", StartupKey::kString, true, "BrisanMenu"};
inline constexpr StartupKey kProjectPath{"ProjectPath", StartupKey::kString, true, "data\\pc\\"};
inline constexpr StartupKey kTextureSet{"TextureSet", StartupKey::kString, true, "pc"};
inline constexpr StartupKey kFastLoading{"fastLoading", StartupKey::kBool, true, "0"};
inline constexpr StartupKey kOnScreenMessages{"OnScreenMessages", StartupKey::kBool, true, "0"};
inline constexpr StartupKey kLocale{"locale", StartupKey::kString, true, "english"};
// The effects camera at the window's own size (1) rather than the next powers of two (0).
inline constexpr StartupKey kEffectsCameraExactSize{"effectsCameraExactSize", StartupKey::kBool, false, "0"};
// The bikes' projected shadows on (1) or off (0), for a race started from the configuration.
inline constexpr StartupKey kShadows{"shadows", StartupKey::kBool, false, "1", 0, 1};
// A race started from the configuration: levels 1 to 24 have tracks.
inline constexpr StartupKey kLevel{"level", StartupKey::kInt, true, "1", 1, 24};
inline constexpr StartupKey kPlayerCount{"playerCount", StartupKey::kInt, false, "1", 1, 2};
inline constexpr StartupKey kPlayerCharacter{"playerCharacter", StartupKey::kInt, false, "0", 0, 5};
inline constexpr StartupKey kPlayerBike{"playerBike", StartupKey::kInt, false, "0", 0, 17};
// The ad server the game fetches its ads from (VOSTEK_AD_SERVER wins when set); empty:
// no ads and nothing sent.
inline constexpr StartupKey kAdServer{"adServer", StartupKey::kString, false, ""};
// The folder of the save game (a game path, e.g. "data\pc\" for a portable copy);
// missing or empty: the player's data folder (MainProgram::SetSavePath).
inline constexpr StartupKey kSavePath{"SavePath", StartupKey::kString, false, ""};
// Volumes in percent; when missing, the game parameters keep their own defaults
// (the same values).
inline constexpr StartupKey kMasterMusicVolumeDefault{
    "masterMusicVolumeDefault", StartupKey::kInt, false, "100", 0, 100};
inline constexpr StartupKey kMasterSfxVolumeDefault{
    "masterSfxVolumeDefault", StartupKey::kInt, false, "100", 0, 100};
inline constexpr StartupKey kMasterBikesVolumeDefault{
    "masterBikesVolumeDefault", StartupKey::kInt, false, "100", 0, 100};
inline constexpr StartupKey kMusicVolumeDefault{"musicVolumeDefault", StartupKey::kInt, false, "100", 0, 100};
inline constexpr StartupKey kSfxVolumeDefault{"sfxVolumeDefault", StartupKey::kInt, false, "80", 0, 100};
inline constexpr StartupKey kVoiceVolumeDefault{"voiceVolumeDefault", StartupKey::kInt, false, "80", 0, 100};
inline constexpr StartupKey kBikesVolumeDefault{"bikesVolumeDefault", StartupKey::kInt, false, "100", 0, 100};
inline constexpr StartupKey kAiBikesVolumeDefault{
    "aiBikesVolumeDefault", StartupKey::kInt, false, "100", 0, 100};
inline constexpr StartupKey kLevelSfxVolumeDefault{
    "levelSfxVolumeDefault", StartupKey::kInt, false, "80", 0, 100};
inline constexpr StartupKey kSynthSfxVolumeDefault{
    "synthSfxVolumeDefault", StartupKey::kInt, false, "80", 0, 100};

inline constexpr const StartupKey* kAll[] = {&kScreenWidth,
                                             &kScreenHeight,
                                             &kFullscreen,
                                             &kProject,
                                             &kProjectPath,
                                             &kTextureSet,
                                             &kFastLoading,
                                             &kOnScreenMessages,
                                             &kLocale,
                                             &kEffectsCameraExactSize,
                                             &kShadows,
                                             &kLevel,
                                             &kPlayerCount,
                                             &kPlayerCharacter,
                                             &kPlayerBike,
                                             &kMasterMusicVolumeDefault,
                                             &kMasterSfxVolumeDefault,
                                             &kMasterBikesVolumeDefault,
                                             &kMusicVolumeDefault,
                                             &kSfxVolumeDefault,
                                             &kVoiceVolumeDefault,
                                             &kBikesVolumeDefault,
                                             &kAiBikesVolumeDefault,
                                             &kLevelSfxVolumeDefault,
                                             &kSynthSfxVolumeDefault,
                                             &kAdServer,
                                             &kSavePath};
} // namespace StartupKeys

bool HasStartupKey(const StartupKey& key);
int GetStartupInt(const StartupKey& key);
// The key's int when the file has a usable one; false (value unchanged, with the log
// line) when it is missing or refused. For keys whose caller keeps its previous value.
bool ReadStartupInt(const StartupKey& key, int& value);
bool GetStartupBool(const StartupKey& key);
std::string GetStartupString(const StartupKey& key);
