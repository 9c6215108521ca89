#pragma once
// A cast's settings file: one block per member in cast order, each a comment line
// "# ------------------------------------------------ <name>", the start line
// "OBJECT START" and the object text of the settings format. Readers find blocks by
// their start lines only and match object names without regard to letter case; every
// member of that name reads the block.
//
// These are the plain halves of the in-game state's settings loading and saving:
// "DYNAMIC OBJECT START" blocks (elements created from their class names) are skipped
// with a trace line, and a save keeps no time-stamped copy of the old file. A save is
// written to a temporary file and renamed over the old one, so a failed save leaves
// the old file as it was.
class Cast;

// Reads folder + file into the cast's members; a missing file is skipped silently
// (false). Scrambled files are read from disk only, plain ones from the archives too.
bool LoadSettings(Cast* cast, const char* folder, const char* file, bool scrambled);
// Writes every member into folder + file; false (with an error) when it cannot.
bool SaveSettings(Cast* cast, const char* folder, const char* file, bool scrambled);
