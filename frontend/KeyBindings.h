#pragma once
// The key names shown in texts. Stand-in until the front end lands: no bindings are
// read, and texts keep their placeholders.
#include <string>

void InitKeyBindings();
// The text with its key placeholders replaced for the current profile.
std::string ReplaceKeyPlaceholders(const std::string& text);
