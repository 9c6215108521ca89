/*
 * Picks the language for a state's texts and loads its tables into the shared TextManager. Both
 * loaders write the outcome to GameParameters' `language`, so a fallback to English stays in force
 * for later calls as well.
 */
#include "game/GameTexts.h"

#include "core/Debug.h"
#include "core/FileSystem.h"
#include "core/StartupConfig.h"
#include "core/StringUtil.h"
#include "game/GameParameters.h"
#include "render/TextManager.h"

#include <string>

namespace {
constexpr int kEnglish = 0;
constexpr const char* kTableFormat = "<CP>\\text_%s.csv";
} // namespace

bool LanguageShips(int language) {
    const std::string table = StringUtil::Format(kTableFormat, GameParameters::LanguageName(language));
    return FileSystem::Instance()->FileExists(table.c_str());
}

bool LoadLanguageTexts(const char* stateName) {
    GameParameters* parameters = GameParameters::Instance();
    TextManager* texts = TextManager::Instance();
    texts->Clear();
    if (texts->LoadTexts(parameters->GetLanguageName())) {
        return true;
    }
    DebugWarning("%s: no text table for <%s>, english used\n", stateName, parameters->GetLanguageName());
    // Set before the retry, since GetLanguageName follows `language`. The result is false only
    // when English fails too.
    parameters->language = kEnglish;
    return texts->LoadTexts(parameters->GetLanguageName());
}

bool LoadStartTexts(const char* stateName) {
    GameParameters* parameters = GameParameters::Instance();
    if (!parameters->firstStart) {
        return LoadLanguageTexts(stateName);
    }
    const std::string locale = GetStartupString(StartupKeys::kLocale);
    // A locale without a known name stops here, and LoadTexts is not tried for it.
    if (parameters->SetLanguageByName(locale) &&
        TextManager::Instance()->LoadTexts(parameters->GetLanguageName())) {
        return true;
    }
    DebugWarning("%s: no text table for locale <%s>, english used\n", stateName, locale.c_str());
    parameters->language = kEnglish;
    // Empties the manager after the failed attempt, before English goes in.
    TextManager::Instance()->Clear();
    return TextManager::Instance()->LoadTexts(parameters->GetLanguageName());
}
