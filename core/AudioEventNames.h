#pragma once
// The names of the built-in sound events, in the order the event lists register them.
// CreateAudioEventLists builds the lists from these tables, the menus build theirs
// from kMenuEvents, and the content builder makes a wave for every name, so the game,
// its settings files and its wave dictionaries always agree.
#include <array>

namespace audio_events {

// Bike sounds: each pattern formatted with each sound code ("bike duk1 idle").
inline constexpr std::array<const char*, 18> kBikeSoundCodes = {
    "apr2", "cbr2", "day2", "duk1", "roc1", "apr3", "cbr3", "day3", "duk3",
    "roc2", "apr1", "cbr1", "day1", "duk2", "roc3", "y2k1", "y2k2", "y2k3"};
inline constexpr std::array<const char*, 7> kBikeSoundPatterns = {
    "bike %s roll", "bike %s idle", "bike %s speed 1", "bike %s speed 2",
    "bike %s speed 3", "bike %s shift", "bike %s simple"};

inline constexpr std::array<const char*, 84> kFixedEvents = {
    "wind", "skid", "fight punch", "fight kick", "fight take hit head female", "fight take hit ribs female",
    "fight take hit head male", "fight take hit ribs male", "fight take hit bike", "fight woosy start",
    "fight woosy loop", "bike jack", "bike crash", "bike hits wall", "bike hits wall 2", "bike hits wall 3",
    "bike hits wall 4", "bike hits barrel", "bike hits cone", "bike hits sign", "bike hits trashbag",
    "bike hits another bike", "nitro boost start", "nitro boost loop", "scraping bike loop", "bleep1", "bleep2",
    "tazer", "pepper spray", "gun strike", "picked up healthpack", "blocked hit", "gun misses target",
    "finishing move", "bike fragment big", "bike fragment medium", "bike fragment small", "collect any weapon",
    "collect gun weapon", "collect molotov", "collect grenade", "collect nitro", "fire gun", "brake squeak",
    "final lap", "use club", "club hit 1", "club hit 2", "club hit 3", "punch hit 1", "punch hit 2", "punch hit 3",
    "player woosy loop", "player gangwar point", "player neutral checkpoint", "AI gangwar point",
    "bandana countdown beep", "gun aim lock on", "bandana lose", "bandana gain", "jack this", "spawn team member",
    "swap team member", "resurrect team member", "molotov flying", "grenade flying", "molotov explodes",
    "grenade explodes", "burning loop", "crash explosion", "male throw", "female throw",
    "incoming grenade launched", "incoming molotov launched", "projectile target loop",
    "projectile target loop molotov", "wheelie nitro", "nitro deposit", "helicopter", "biplane", "plane",
    "traffichornbig", "traffichornmedium", "traffichornsmall"};

// Added to the global list after the voice-over list is built.
inline constexpr std::array<const char*, 2> kLateGlobalEvents = {"ingame menu", "tutorial message"};

inline constexpr std::array<const char*, 4> kModeratorEvents = {"moderator_count1", "moderator_count2",
                                                                "moderator_count3", "moderator_go"};
// Rider voices: each code followed by each suffix ("Kur_win").
inline constexpr std::array<const char*, 6> kVoiceCodes = {"Kur", "Tre", "Rey", "Cru", "Dar", "Cra"};
inline constexpr std::array<const char*, 28> kVoiceSuffixes = {
    "_alt", "_boost", "_crashing", "_falling_off", "_finishing", "_hithard", "_hurt_pain_1",
    "_hurt_pain_2", "_hurt_pain_3", "_jacking", "_laugh", "_loose", "_weapon", "_win",
    "_woosy", "_jacking_success", "_resurrect", "_made_woosy", "_acquire_bandana", "_attack_command",
    "_attack_command_1", "_attack_command_2", "_attack_command_3", "_attack_command_4", "_change_formation",
    "_gangwar_point", "_lose_bandana", "_scout_command"};

// The menu state's list "Menu Sound Effects".
inline constexpr std::array<const char*, 13> kMenuEvents = {
    "select", "cancel", "toggle", "track 1 voiceover", "track 2 voiceover", "track 3 voiceover",
    "track 4 voiceover", "track 5 voiceover", "track 6 voiceover", "track 7 voiceover", "track 8 voiceover",
    "engine", "sfx sound"};

} // namespace audio_events
