#pragma once
// The keys of the start-up configuration "data\pc\config.txt", one row each: name,
// type, whether the game needs it, and the value used when it is missing or malformed
// (the values of the configuration the game ships with). The getters give the value
// from SettingsManager, or the row's default with a log line naming key and default;
// an int beyond the int range is clamped with a log line. Optional keys (the volumes,
// the players of a race started from the configuration) are asked with
// HasStartupKey first; their callers keep their own value when it is missing.
#include <string>

struct StartupKey {
    enum Type { kInt, kBool, kString };

    const char* name;
    Type type;
    bool required;
    const char* defaultValue; // as it would be written in the file
};

namespace StartupKeys {
inline constexpr StartupKey kScreenWidth{"screenWidth", StartupKey::kInt, true, "800"};
inline constexpr StartupKey kScreenHeight{"screenHeight", StartupKey::kInt, true, "600"};
inline constexpr StartupKey kFullscreen{"fullscreen", StartupKey::kBool, true, "0"};
inline constexpr StartupKey kProject{"Project", StartupKey::kString, true, "BrisanMenu"};
inline constexpr StartupKey kProjectPath{"ProjectPath", StartupKey::kString, true, "data\\pc\\"};
inline constexpr StartupKey kTextureSet{"TextureSet", StartupKey::kString, true, "pc"};
inline constexpr StartupKey kFastLoading{"fastLoading", StartupKey::kBool, true, "0"};
inline constexpr StartupKey kOnScreenMessages{"OnScreenMessages", StartupKey::kBool, true, "0"};
inline constexpr StartupKey kLocale{"locale", StartupKey::kString, true, "english"};
// The effects camera at the window's own size (1) rather than the next powers of two (0).
inline constexpr StartupKey kEffectsCameraExactSize{"effectsCameraExactSize", StartupKey::kBool, false, "0"};
// A race started from the configuration.
inline constexpr StartupKey kLevel{"level", StartupKey::kInt, true, "1"};
inline constexpr StartupKey kPlayerCount{"playerCount", StartupKey::kInt, false, "1"};
inline constexpr StartupKey kPlayerCharacter{"playerCharacter", StartupKey::kInt, false, "0"};
inline constexpr StartupKey kPlayerBike{"playerBike", StartupKey::kInt, false, "0"};
// Volumes in percent; when missing, the game parameters keep their own defaults
// (the same values).
inline constexpr StartupKey kMasterMusicVolumeDefault{"masterMusicVolumeDefault", StartupKey::kInt, false,
                                                      "100"};
inline constexpr StartupKey kMasterSfxVolumeDefault{"masterSfxVolumeDefault", StartupKey::kInt, false, "100"};
inline constexpr StartupKey kMasterBikesVolumeDefault{"masterBikesVolumeDefault", StartupKey::kInt, false,
                                                      "100"};
inline constexpr StartupKey kMusicVolumeDefault{"musicVolumeDefault", StartupKey::kInt, false, "100"};
inline constexpr StartupKey kSfxVolumeDefault{"sfxVolumeDefault", StartupKey::kInt, false, "80"};
inline constexpr StartupKey kVoiceVolumeDefault{"voiceVolumeDefault", StartupKey::kInt, false, "80"};
inline constexpr StartupKey kBikesVolumeDefault{"bikesVolumeDefault", StartupKey::kInt, false, "100"};
inline constexpr StartupKey kAiBikesVolumeDefault{"aiBikesVolumeDefault", StartupKey::kInt, false, "100"};
inline constexpr StartupKey kLevelSfxVolumeDefault{"levelSfxVolumeDefault", StartupKey::kInt, false, "80"};
inline constexpr StartupKey kSynthSfxVolumeDefault{"synthSfxVolumeDefault", StartupKey::kInt, false, "80"};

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
                                             &kSynthSfxVolumeDefault};
} // namespace StartupKeys

bool HasStartupKey(const StartupKey& key);
int GetStartupInt(const StartupKey& key);
bool GetStartupBool(const StartupKey& key);
std::string GetStartupString(const StartupKey& key);
