// The save game from any bytes, both ways: as the stored (scrambled) file that the game
// reads at start-up, with its fallbacks to the previous copy, and as the plain text of a
// save read into a record with its range checks. A record that reads is valid after the
// checks, and the current profile after a read is 0.
#include "core/FileSystem.h"
#include "frontend/SaveGameMenu.h"
#include "frontend/SaveGamePC.h"
#include "game/GameParameters.h"
#include "game/SaveData.h"
#include "tests/fuzz/FuzzSupport.h"

#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SetUpFolder();
    FileSystem::Instance()->SetPath("<SP>", "data\\save\\");
    std::filesystem::create_directories("data/save");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::RestartLog();
    std::error_code ignored;
    std::filesystem::remove("data/save/savegame.previous.txt", ignored);
    fuzz::WriteInput("data/save/savegame.txt", data, size);
    SaveGamePC* save = SaveGamePC::Instance();
    save->Read();
    fuzz::Check(GameParameters::Instance()->GetSaveData(true)->currentProfile == 0);
    SaveGameMenu::Instance()->Close();

    SaveData record;
    std::string reason;
    if (SaveGamePC::ParseRecord(std::string(reinterpret_cast<const char*>(data), size), record, reason)) {
        SaveGamePC::CheckRanges(record);
        fuzz::Check(record.IsChecksumValid());
    }
    return 0;
}
