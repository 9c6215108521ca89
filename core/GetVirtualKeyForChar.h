#pragma once
// The virtual key that types a character (Windows-1252) with no modifier on the
// current keyboard layout: the first of the keys 0-255 that does, 0 when none does.
// Modifiers held at the moment of the call change nothing, so a table built at a
// state's start does not depend on whether Shift happened to be down.
int GetVirtualKeyForChar(char character);
