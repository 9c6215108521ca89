#pragma once
// A cast's settings file: one block per member in cast order, each a comment line
// "# ------------------------------------------------ <name>", the start line
// "OBJECT START" (or "DYNAMIC OBJECT START" for a member made at run time) and the
// object text of the settings format. Readers find blocks by their start lines only
// (their first 12 or 20 characters) and match object names without regard to letter
// case; every member of that name reads the block.
//
// Dynamic blocks are game elements placed in the editor: the in-game state, which
// knows the elements, probes each block's priority and creates the element before the
// cast's members read the block. Without a maker dynamic blocks only feed members
// that already exist.
//
// Plain files load from the archives too; when the loose file on disk is newer than
// the archive that also holds it (an editor save), the loose file is read. A save
// copies the old file to a time-stamped backup ("<file> <yyyy-mm-dd hh-mm-ss>.txt",
// an existing backup of that name is kept) and writes through the file layer's safe
// save, so a failed save keeps the old file and reports "Could not save settings to".
// The in-game state's saves keep backups; the tools that write the shipped files do not.
#include "kit/os/os.h"

#include <functional>
#include <string>

class Cast;
class File;
class Object;

class DynamicObjectMaker {
public:
    virtual ~DynamicObjectMaker() = default;
    // The lowest priority of a dynamic element that is created (2 in two-player games).
    virtual int GetPriorityThreshold() = 0;
    // The priority stored in the block that starts at the file's current position.
    virtual int ProbePriority(File* block) = 0;
    // Makes the element of the stored type ("class " + class name) under the name;
    // false when none is made.
    virtual bool CreateDynamicObject(const std::string& storedType, const std::string& name) = 0;
};

// Reads folder + file into the cast's members; a missing file is skipped silently
// (false). Scrambled files are read from disk only, plain ones from the archives too.
bool LoadSettings(Cast* cast, const char* folder, const char* file, bool scrambled,
                  DynamicObjectMaker* maker = nullptr);
// Writes every member into folder + file, backing the old file up first when asked;
// false (with an error) when it cannot. "    <file>\n" goes to savedFilesText on success.
bool SaveSettings(Cast* cast, const char* folder, const char* file, bool scrambled,
                  std::string* savedFilesText = nullptr, bool backUp = false);
// The text SaveSettings writes for the cast (unscrambled), and the reading of such a
// text into the cast's members as LoadSettings reads a file (sourceName only goes into
// log lines; false when the text holds no block).
std::string SettingsText(Cast* cast);
bool LoadSettingsText(Cast* cast, const std::string& text, const char* sourceName);
// As SaveSettings, but every member that is a bike goes into its own file, folder +
// member name + ".txt" (listed with its full path). Always plain.
bool SaveBikeSettings(Cast* cast, const char* folder, const char* file, bool scrambled,
                      std::string* savedFilesText = nullptr, bool backUp = false,
                      const std::function<bool(Object*)>& isBike = nullptr);
// One object's values under a name into a file, and back into another object whatever
// the stored name. False when the file cannot be opened.
bool CopySettings(const char* file, Object* object, const char* name);
bool PasteSettings(const char* file, Object* object);

// The backup name of path at the time: path + " " + "%Y-%m-%d %H-%M-%S" + ".txt".
std::string SettingsBackupName(const std::string& path, const kit::os::LocalTime& time);
// The clock of the backup names (tests inject one); null restores the local time.
void SetSettingsClock(kit::os::LocalTime (*clock)());
