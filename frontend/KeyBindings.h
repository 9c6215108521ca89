#pragma once
// The key actions and the controls that serve them. The placeholders of texts stay as
// they are until their replacement lands.
#include <string>

void InitKeyBindings();
// The text with its key placeholders replaced for the current profile.
std::string ReplaceKeyPlaceholders(const std::string& text);

// The pad control that serves a key action (0-16): a button slot of the pad map
// (0 boost, 1 fire, 2 jack, 3 scout, 4 rear view, 5 camera, 6 accelerate, 7 brake), or
// one of the fixed stick and trigger controls kFirstFixedPadControl .. kLastFixedPadControl,
// which cannot be bound. kNoPadControl for an action outside 0-16.
constexpr int kPadButtonSlots = 8;
constexpr int kFirstFixedPadControl = 9, kLastFixedPadControl = 17;
constexpr int kNoPadControl = -1;
int GetPadControlForKeyAction(int action);
