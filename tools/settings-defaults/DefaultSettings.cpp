#include "tools/settings-defaults/DefaultSettings.h"

#include "core/Cast.h"
#include "game/DifficultySettings.h"
#include "game/GameSettings.h"
#include "game/SettingsFiles.h"

#include <memory>

namespace defaults {

const char* const kDefaultFiles[3] = {"settings\\global\\global.txt", "settings\\global\\aiglobal.txt",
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
        ok = SaveSettings(&aiGlobal, (commonFolder + "settings\\global\\").c_str(), "aiglobal.txt", false) && ok;
    }
    {
        Cast levelAi;
        levelAi.Add(&difficulty->track, "AI Track Settings");
        ok = SaveSettings(&levelAi, (commonFolder + "level01\\settings\\level\\").c_str(), "levelai.txt", false) &&
             ok;
    }
    return ok;
}

} // namespace defaults
