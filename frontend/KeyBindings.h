#pragma once
// The key names shown in texts. Stand-in until the front end lands: no bindings are
// read, and texts keep their placeholders.
#include <string>

// The 17 key-action names into the game parameters, in key-action order.
void InitKeyBindings();
// The key action of a name ("KEY_FIRE": 12), exact and case-sensitive; -1 for none.
int FindKeyActionByName(const std::string& name);
// The text's first placeholder (a name between two "%") becomes the name of the first
// player's control of that key action (true), or the bare name when it names no key
// action (false). No placeholder: the text stays and the answer is false.
bool ReplaceKeyPlaceholder(std::string& text);
// Placeholder after placeholder until one names no key action, at most
// kMaxKeyPlaceholders; true when one was replaced.
constexpr int kMaxKeyPlaceholders = 51;
bool ReplaceKeyPlaceholders(std::string& text);
