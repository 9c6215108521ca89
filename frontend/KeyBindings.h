#pragma once
// The key actions, the controls that serve them, and the placeholders of texts that
// name them.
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

// The pad control that serves a key action (0-16): a button slot of the pad map
// (0 boost, 1 fire, 2 jack, 3 scout, 4 rear view, 5 camera, 6 accelerate, 7 brake), or
// one of the fixed stick and trigger controls kFirstFixedPadControl .. kLastFixedPadControl,
// which cannot be bound. kNoPadControl for an action outside 0-16.
constexpr int kPadButtonSlots = 8;
constexpr int kFirstFixedPadControl = 9, kLastFixedPadControl = 17;
constexpr int kNoPadControl = -1;
int GetPadControlForKeyAction(int action);
