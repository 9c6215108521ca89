#pragma once
// The loaded start-up configuration files. Keys are looked up in the files in load
// order and the first file that has the key wins. A missing key is logged; callers
// that may miss a key ask Exists first, and the start-up key table (StartupConfig.h)
// gives every key its default.
#include "core/Singleton.h"

#include <memory>
#include <string>
#include <vector>

class Settings;

class SettingsManager : public Singleton<SettingsManager> {
public:
    bool LoadSettings(const char* fileName);
    bool Exists(const char* key, const char* section) const;
    // The key's line from the first file that has it; a missing key logs a warning
    // and gives false and an empty line.
    bool FindLine(const char* key, const char* section, std::string& line) const;
    std::vector<std::string> GetTokens(const char* key, const char* section) const;
    // The value token: "" when missing; an int that is not a number gives 0 and a
    // warning, one beyond the int range is clamped.
    std::string GetString(const char* key, const char* section) const;
    int GetInt(const char* key, const char* section) const;
    bool GetBool(const char* key, const char* section) const;
    void Clear();

    // Adds an already loaded file (tests, fuzzing).
    void AddSettings(std::unique_ptr<Settings> settings);

private:
    friend class Singleton<SettingsManager>;
    SettingsManager();
    ~SettingsManager() override;

    std::vector<std::unique_ptr<Settings>> files; // in load order
};
