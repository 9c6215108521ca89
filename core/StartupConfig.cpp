/*
 * Turns rows of the start-up key table into usable values. A read fetches the key's line from
 * SettingsManager, takes its second token and, for ints, parses it whole and checks it against the
 * row's range. A refusal at any of these steps logs the default and leaves the caller's variable
 * unchanged.
 */
#include "core/StartupConfig.h"

#include "core/Debug.h"
#include "core/NumberText.h"
#include "core/Settings.h"
#include "core/SettingsManager.h"

#include <vector>

namespace {

// The value token of the key, or null (with the log lines) when the key or its value
// is missing.
bool ValueToken(const StartupKey& key, std::string& value) {
    std::string line;
    if (!SettingsManager::Instance()->FindLine(key.name, nullptr, line)) {
        DebugWarning("SettingsManager: setting <%s> missing, default <%s> used\n", key.name,
                     key.defaultValue);
        return false;
    }
    std::vector<std::string> tokens = Settings::Tokens(line);
    // The value is the token at index 1, so a line with a single token has none; tokens after the
    // second are ignored.
    if (tokens.size() < 2) {
        DebugWarning("SettingsManager: setting <%s> has no value, default <%s> used\n", key.name,
                     key.defaultValue);
        return false;
    }
    value = tokens[1];
    return true;
}

int DefaultInt(const StartupKey& key) {
    int value = 0;
    ReadLeadingInt(key.defaultValue, value);
    return value;
}

} // namespace

bool HasStartupKey(const StartupKey& key) { return SettingsManager::Instance()->Exists(key.name, nullptr); }

bool ReadStartupInt(const StartupKey& key, int& value) {
    std::string text;
    if (!ValueToken(key, text)) {
        return false;
    }
    int parsed = 0;
    NumberError error = ReadIntToken(text, parsed);
    if (error != NumberError::kNone) {
        DebugWarning("SettingsManager: setting <%s> value <%s> is %s, default <%s> used\n", key.name,
                     text.c_str(), NumberErrorText(error), key.defaultValue);
        return false;
    }
    if (parsed < key.minValue || parsed > key.maxValue) {
        DebugWarning("SettingsManager: setting <%s> value <%s> is outside %d..%d, default <%s> used\n",
                     key.name, text.c_str(), key.minValue, key.maxValue, key.defaultValue);
        return false;
    }
    value = parsed;
    return true;
}

// The default goes in first because ReadStartupInt writes only on success: a playerCount of 3
// fails its range 1..2 and yields 1.
int GetStartupInt(const StartupKey& key) {
    int value = DefaultInt(key);
    ReadStartupInt(key, value);
    return value;
}

// Bools take the int path, so a word is refused, and a nonzero number within the row's range means
// on.
bool GetStartupBool(const StartupKey& key) { return GetStartupInt(key) != 0; }

std::string GetStartupString(const StartupKey& key) {
    std::string text;
    if (!ValueToken(key, text)) {
        return key.defaultValue;
    }
    return text;
}
