#pragma once
// The shipped settings files that hold nothing but the constructor values of their
// objects: "global.txt" and "aiglobal.txt" of "settings\global\" and the sample
// level's "levelai.txt". The hand-run program vostek-default-settings writes them
// into data\common\ from fresh objects; a test checks that the committed files are
// exactly that text.
#include <string>

namespace defaults {

// The files below `commonFolder` (a game path ending in "\", such as "data\common\"),
// written through the game's settings writer; false when one cannot be written.
bool WriteDefaultSettings(const std::string& commonFolder);

// The committed files, relative to the common folder.
extern const char* const kDefaultFiles[3];

} // namespace defaults
