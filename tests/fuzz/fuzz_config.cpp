// Any bytes as the start-up configuration or a font description: every lookup gives a
// value without crashing, and a key of the start-up table that the text lacks gives
// the table's default.
#include "core/FileSystem.h"
#include "core/Settings.h"
#include "core/SettingsManager.h"
#include "core/StartupConfig.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SetUpFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::RestartLog();
    auto* block = new unsigned char[size + 1];
    if (size > 0) {
        std::memcpy(block, data, size);
    }
    File* file = FileSystem::Instance()->OpenMemory(block, static_cast<int>(size));
    auto settings = std::make_unique<Settings>();
    settings->Read("fuzz.txt", *file);
    FileSystem::Instance()->Close(file);

    std::string line;
    for (const char* section : {"kerning", "video"}) {
        for (int index = -1; index < 4; ++index) {
            settings->GetSectionLine(line, section, index);
        }
        settings->GetFloat("spacingX", section);
        settings->GetBool("onlyLowerCase", section);
        settings->GetTokens("charset", section);
    }

    SettingsManager* manager = SettingsManager::Instance();
    manager->AddSettings(std::move(settings));
    for (const StartupKey* key : StartupKeys::kAll) {
        bool present = HasStartupKey(*key);
        switch (key->type) {
        case StartupKey::kInt:
        case StartupKey::kBool: {
            int value = GetStartupInt(*key);
            fuzz::Check(present || value == std::stoi(key->defaultValue));
            break;
        }
        case StartupKey::kString: {
            std::string value = GetStartupString(*key);
            fuzz::Check(present || value == key->defaultValue);
            // Only an optional key without a default (the ad server's address) reads empty.
            fuzz::Check(!value.empty() || key->defaultValue[0] == '\0');
            break;
        }
        }
    }
    manager->Clear();
    return 0;
}
