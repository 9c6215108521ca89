#include "tools/settings-defaults/DefaultSettings.h"

#include "core/Cast.h"
#include "game/DifficultySettings.h"
#include "game/GameMissions.h"
#include "game/GameSettings.h"
#include "game/LevelSettings.h"
#include "game/SettingsFiles.h"
#include "game/TrackSettings.h"
#include "riders/WeaponSettings.h"
#include "riders/ai/AiRaceStrategyParameters.h"

#include <memory>

namespace defaults {

const char* const kDefaultFiles[4] = {"settings\\global\\global.txt", "settings\\global\\aiglobal.txt",
                                      "settings\\global\\weapons.txt",
                                      "level01\\settings\\level\\levelai.txt"};

bool WriteDefaultSettings(const std::string& commonFolder) {
    auto gameSettings = std::make_unique<GameSettings>();
    auto gameSettings2 = std::make_unique<GameSettings2>();
    auto difficulty = std::make_unique<DifficultySettings>();
    bool ok = true;
    {
        Cast global;
        global.Add(gameSettings.get(), "Game Settings");
        global.Add(gameSettings2.get(), "Game Settings 2");
        ok = SaveSettings(&global, (commonFolder + "settings\\global\\").c_str(), "global.txt", false) && ok;
    }
    {
        Cast aiGlobal;
        aiGlobal.Add(difficulty.get(), "AI Game Settings");
        ok = SaveSettings(&aiGlobal, (commonFolder + "settings\\global\\").c_str(), "aiglobal.txt", false) &&
             ok;
    }
    {
        auto weapons = std::make_unique<WeaponSettings>();
        Cast weaponsCast;
        weaponsCast.Add(weapons.get(), "Weapons");
        ok =
            SaveSettings(&weaponsCast, (commonFolder + "settings\\global\\").c_str(), "weapons.txt", false) &&
            ok;
    }
    {
        auto raceStrategy = std::make_unique<AiRaceStrategyParameters>();
        Cast levelAi;
        levelAi.Add(&difficulty->track, "AI Track Settings");
        levelAi.Add(raceStrategy.get(), "AI Race Strategy Parameters");
        ok = SaveSettings(&levelAi, (commonFolder + "level01\\settings\\level\\").c_str(), "levelai.txt",
                          false) &&
             ok;
    }
    return ok;
}

bool WriteSampleContent(const std::string& commonFolder) {
    auto missions = std::make_unique<GameMissions>();
    auto tracks = std::make_unique<TrackSettings>();
    // Missions 2 to 24 cycle through the other types, starting with the gang battle.
    const int types[] = {0, 2, 3, 4, 5, 6, 1};
    for (int m = 1; m < GameMissions::kMissions; ++m) {
        missions->missionTrack[m] = m;
        missions->missionType[m] = m == 1 ? 1 : types[(m - 2) % 7];
        missions->unlockTable[m][0] = m + 1 < GameMissions::kMissions ? m + 1 : 0;
        tracks->tracks[m].raceNumLaps = 3;
        tracks->tracks[m].gangwarNumCheckPoints = 5;
    }
    for (int k = 1; k < GameMissions::kMpTracks; ++k) {
        missions->mpTrackType[k] = k % 2; // race on odd tracks, gang battle on even
        missions->mpTrackDirection[k] = 0;
    }
    auto level = std::make_unique<LevelSettings>();
    // No computer riders until they exist: every slot holds "no bike" and "no rider".
    for (int slot = 1; slot < LevelSettings::kNpcSlots; ++slot) {
        level->npcBike[slot] = LevelSettings::kNoBike;
        level->npcChar[slot] = LevelSettings::kNoRider;
    }
    level->startLineBehindDistance = 16.0f;
    level->goldPosition = 1;
    level->silverPosition = 3;
    level->goldBestLapTime = -1.0f;
    level->bikeInitialPosition = Vector3(0.0f, 0.0f, 0.0f); // the start line of the sample track
    bool ok = true;
    {
        Cast cast;
        cast.Add(missions.get(), "Game Missions");
        cast.Add(tracks.get(), "track Settings");
        ok = SaveSettings(&cast, (commonFolder + "settings\\global\\").c_str(), "tracks.txt", false) && ok;
    }
    {
        Cast cast;
        cast.Add(level.get(), "Level Settings");
        ok = SaveSettings(&cast, (commonFolder + "level01\\settings\\level\\").c_str(), "level.txt", false) &&
             ok;
    }
    return ok;
}

} // namespace defaults
