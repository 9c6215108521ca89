#pragma once
// The shipped settings files that hold the constructor values of their objects:
// "global.txt", "aiglobal.txt" and "weapons.txt" of "settings\global\", the sample
// level's "levelai.txt" and the menus' "misc.txt" (the remote editor) and "display.txt"
// (the camera's view, "RenderWare") under "Menu\settings\". The hand-run program vostek-default-settings writes them into
// data\common\ from fresh objects, with the tuned keys below in place of the
// constructor values; a test checks that the committed files are exactly that text.
#include <string>

namespace defaults {

// The files below `commonFolder` (a game path ending in "\", such as "data\common\"),
// written through the game's settings writer; false when one cannot be written.
bool WriteDefaultSettings(const std::string& commonFolder);

// The committed files, relative to the common folder.
extern const char* const kDefaultFiles[6];

// "settings\global\misc.txt" is kept by hand (the cameras), except its "Remote Editor"
// block: WriteDefaultSettings writes that block from the settings object and puts it in
// place of the one the file holds, or at its end.
extern const char* const kMiscFile;
// The misc text with its "Remote Editor" block replaced by `block`.
std::string WithRemoteEditorBlock(const std::string& misc, const std::string& block);

// A key whose constructor value (0) would switch a feature off in play: the shipped
// file carries our value instead. `value` is the text the file holds.
struct TunedKey {
    const char* file; // one of kDefaultFiles
    const char* key;
    const char* value;
    const char* why;
};
extern const TunedKey kTunedKeys[8];
// The text of `file` as written from fresh objects with its tuned keys put in; a tuned
// key the text does not hold is left out and named in `missing`.
std::string ApplyTunedKeys(const std::string& file, std::string text, std::string* missing = nullptr);

// The first version of the hand-kept content files "settings\global\tracks.txt" and
// the sample level's "level.txt" (only its "Level Settings" block): mission m on track
// m unlocking track m + 1, mission 1 a race and the other types spread over missions 2
// to 24, 3 laps and 5 gates everywhere; five computer riders and medal targets that the
// sample race can reach. Later edits go into the files themselves.
bool WriteSampleContent(const std::string& commonFolder);

} // namespace defaults
