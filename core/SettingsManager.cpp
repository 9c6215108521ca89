/*
 * Gathers text settings files and answers key lookups over them as lines, tokens, strings,
 * integers or booleans. LoadSettings and AddSettings append to one list, which owns its files;
 * lookups walk it from the front, so a file added later cannot override an earlier one. The typed
 * getters go through FindLine and so share its warning for a missing key, while Exists searches
 * silently.
 */
#include "core/SettingsManager.h"

#include "core/Debug.h"
#include "core/NumberText.h"
#include "core/Settings.h"

// Defined here, where Settings is a complete type, because the unique_ptr elements must be able to
// delete it.
SettingsManager::SettingsManager() = default;
SettingsManager::~SettingsManager() = default;

bool SettingsManager::LoadSettings(const char* fileName) {
    auto settings = std::make_unique<Settings>();
    if (!settings->Load(fileName)) {
        DebugError("SettingsManager::LoadSettings: could not load settings <%s>\n", fileName ? fileName : "");
        return false;
    }
    files.push_back(std::move(settings));
    return true;
}

void SettingsManager::AddSettings(std::unique_ptr<Settings> settings) {
    files.push_back(std::move(settings));
}

bool SettingsManager::Exists(const char* key, const char* section) const {
    std::string line;
    for (const auto& file : files) {
        if (file->FindLine(line, key, section)) {
            return true;
        }
    }
    return false;
}

bool SettingsManager::FindLine(const char* key, const char* section, std::string& line) const {
    for (const auto& file : files) {
        if (file->FindLine(line, key, section)) {
            return true;
        }
    }
    DebugWarning("SettingsManager: Could not find setting <%s> in section <%s>\n", key,
                 section ? section : "(null)");
    line.clear();
    return false;
}

std::vector<std::string> SettingsManager::GetTokens(const char* key, const char* section) const {
    std::string line;
    // The result can be ignored: a missing key leaves the line empty, which splits into no tokens.
    FindLine(key, section, line);
    return Settings::Tokens(line);
}

std::string SettingsManager::GetString(const char* key, const char* section) const {
    std::vector<std::string> tokens = GetTokens(key, section);
    return tokens.size() >= 2 ? tokens[1] : std::string();
}

int SettingsManager::GetInt(const char* key, const char* section) const {
    std::string line;
    if (!FindLine(key, section, line)) {
        return 0;
    }
    std::vector<std::string> tokens = Settings::Tokens(line);
    int value = 0;
    // A key without a value counts as not a number, so it gives 0 and a warning.
    NumberError error = tokens.size() < 2 ? NumberError::kNotANumber : ReadIntToken(tokens[1], value);
    if (error != NumberError::kNone) {
        DebugWarning("SettingsManager: setting <%s> value <%s> is %s, 0 used\n", key,
                     tokens.size() < 2 ? "" : tokens[1].c_str(), NumberErrorText(error));
    }
    return value;
}

bool SettingsManager::GetBool(const char* key, const char* section) const {
    return GetInt(key, section) != 0;
}

void SettingsManager::Clear() { files.clear(); }
