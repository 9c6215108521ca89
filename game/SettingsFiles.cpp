/*
 * Turns a cast's members into text blocks and back again, in plain files, scrambled files or plain
 * memory. Loading works on a memory file: ReadBlocks looks for a start line, peeks at the type and
 * name below it, then rewinds and lets an AsciiSerializer feed the members of that name. Both
 * saves and SettingsText write through WriteBlock, so they share one format, while
 * WriteSettingsFile adds the backup, the opening and the closing. CopySettings and PasteSettings
 * do without blocks and store the bare text of one object. The only state kept between calls is
 * the clock used for backup names.
 */
#include "game/SettingsFiles.h"

#include "core/AsciiSerializer.h"
#include "core/Cast.h"
#include "core/Debug.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "core/Object.h"
#include "core/QuotedText.h"
#include "core/StringUtil.h"
#include "kit/os/disk.h"

#include <cstdio>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr int kMaxLine = 999;

// Whether a member of the cast has the name, letter case ignored.
bool CastHasMember(Cast* cast, const std::string& name) {
    // Without a cast there is no member to feed, so a dynamic block still goes to the maker.
    if (!cast) {
        return false;
    }
    for (const auto& member : cast->GetMembers()) {
        // A member without an object does not count, just as ReadBlocks passes over it when
        // feeding; a dynamic block of that name can therefore still have its element created.
        if (member->object && StringUtil::EqualsNoCase(member->GetName(), name)) {
            return true;
        }
    }
    return false;
}

// The object name under which a reader finds the stored object whatever its name.

kit::os::LocalTime (*settingsClock)() = nullptr;

kit::os::LocalTime Now() { return settingsClock ? settingsClock() : kit::os::GetLocalTime(); }

// Cuts a line to its first 999 characters. The tail has been taken from the file already, so it is
// dropped and does not turn up as the next line.
bool ReadLimitedLine(File* file, std::string& line) {
    if (!file->ReadLine(line)) {
        return false;
    }
    if (line.size() > static_cast<size_t>(kMaxLine)) {
        line.resize(static_cast<size_t>(kMaxLine));
    }
    return true;
}

// Opens a plain settings file: from the archives, unless the loose file on disk is
// newer than the archive that holds it (the editor saved it since).
File* OpenPlainSettings(const std::string& path) {
    FileSystem* files = FileSystem::Instance();
    DataFileInfo* archive = nullptr;
    const std::string loose = files->ResolvePath(path);
    // The loose file wins only when both modification times can be read and its own is strictly
    // later. Equal times, a failed lookup or a missing loose file all lead to the ordinary open
    // below, which searches the archives too.
    if (files->FindEntry(loose.c_str(), &archive) && archive) {
        int64_t looseTime = 0;
        int64_t archiveTime = 0;
        if (kit::os::FileModificationTime(loose, looseTime) && kit::os::FileExistsOnDisk(loose) &&
            kit::os::FileModificationTime(archive->name, archiveTime) && looseTime > archiveTime) {
            DebugTrace("LoadSettings: %s from disk, newer than %s\n", path.c_str(), archive->name.c_str());
            return files->OpenReadBinary(path.c_str(), false);
        }
        DebugTrace("LoadSettings: %s from %s\n", path.c_str(), archive->name.c_str());
    }
    return files->OpenReadBinary(path.c_str(), true);
}

// The whole file in a memory file (closing the original), or null.
File* ReadIntoMemory(File* file, const std::string& path) {
    FileSystem* files = FileSystem::Instance();
    const int length = file->Length();
    // At least one byte is allocated, so an empty file gives an empty memory file and not the null
    // that means failure.
    char* buffer = new (std::nothrow) char[length > 0 ? length : 1];
    const int read = buffer && length > 0 ? file->Read(buffer, length) : 0;
    // The original is closed before the buffer is checked, so the caller must not use or close it
    // again on either outcome.
    files->Close(file);
    if (!buffer) {
        DebugError("LoadSettings - no memory for %s\n", path.c_str());
        return nullptr;
    }
    return files->OpenMemory(buffer, read);
}

// Copies the file at path (disk only) to its time-stamped backup name, unless a
// backup of that name exists already (two saves within one second keep the older).
void BackUp(const std::string& path) {
    FileSystem* files = FileSystem::Instance();
    const std::string backup = SettingsBackupName(path, Now());
    // A first save has no file on disk yet, so there is nothing to copy and no warning is due.
    if (files->FileExists(backup.c_str()) || !kit::os::FileExistsOnDisk(files->ResolvePath(path))) {
        return;
    }
    // Binary mode on both sides keeps the bytes as they are, so the backup of a scrambled file
    // stays scrambled.
    File* old = files->OpenReadBinary(path.c_str(), false);
    if (!old) {
        return;
    }
    std::vector<char> bytes(static_cast<size_t>(old->Length() > 0 ? old->Length() : 0));
    const int read = bytes.empty() ? 0 : old->Read(bytes.data(), static_cast<int>(bytes.size()));
    files->Close(old);
    File* copy = files->OpenWriteBinary(backup.c_str(), false);
    if (!copy) {
        DebugWarning("Could not back up settings to %s\n", backup.c_str());
        return;
    }
    const int written = read > 0 ? copy->Write(bytes.data(), read) : 0;
    // Close runs first in the condition, so the copy is closed even after a short write. A failed
    // backup is only logged: nothing is returned, and the save that asked for it goes on.
    if (!files->Close(copy) || written != read) {
        DebugWarning("Could not back up settings to %s\n", backup.c_str());
    }
}

// Text written to memory, for SettingsText.
class TextCollector : public File {
public:
    bool Open(const char*, const char*) override { return true; }
    bool Close() override { return true; }
    bool IsOpen() override { return true; }
    int Read(void*, int) override { return 0; }
    // Write and WriteText append to the same string, so raw bytes and formatted text keep the
    // order in which they were written.
    int Write(const void* buffer, int size) override {
        if (size > 0) {
            text.append(static_cast<const char*>(buffer), static_cast<size_t>(size));
        }
        return size > 0 ? size : 0;
    }
    bool Eof() override { return true; }
    int Tell() override { return static_cast<int>(text.size()); }
    // Text can only be added at the end; a writer that needs to go back and patch earlier output
    // cannot use this class.
    int seek(int, int) override { return -1; }
    int Length() override { return static_cast<int>(text.size()); }

    std::string text;

protected:
    int ReadLineBytes(char*, int) override { return 0; }
    void WriteText(const char* written, size_t length) override { text.append(written, length); }
};

// A member without an object still gets its comment and start line but no object text. ReadBlocks
// then finds no quoted type below the start line and skips the block.
void WriteBlock(File* file, AsciiSerializer& writer, const CastMember& member) {
    file->Printf("# ------------------------------------------------ %s\n", member.GetName().c_str());
    file->Printf(member.dynamic ? "DYNAMIC OBJECT START\n" : "OBJECT START\n");
    if (member.object) {
        writer.SerializeObject(member.GetName().c_str(), member.object);
    }
}

// Backs up, opens and writes the members that `take` accepts; false with the error
// line when the file cannot be written (the old file stays as it was).
bool WriteSettingsFile(Cast* cast, const std::string& path, bool scrambled, std::string* savedFilesText,
                       bool backUp, const std::string& listedName, const std::function<bool(Object*)>& take) {
    FileSystem* files = FileSystem::Instance();
    if (backUp) {
        // The backup has to come before the file is opened for writing, while the old content is
        // still in place under its name.
        BackUp(path);
    }
    File* file = scrambled ? files->OpenCryptedWrite(path.c_str()) : files->OpenWrite(path.c_str(), false);
    if (!file) {
        DebugError("Could not save settings to %s\n", path.c_str());
        return false;
    }
    if (cast) {
        AsciiSerializer writer(file, true, path.c_str());
        for (const auto& member : cast->GetMembers()) {
            // An empty `take` accepts every member. Otherwise it is also asked about members whose
            // object is null, so it has to cope with that.
            if (!take || take(member->object)) {
                WriteBlock(file, writer, *member);
            }
        }
    }
    // Success is known only once Close has succeeded, which is why the file is listed after it.
    // The writer's scope has ended by then, so nothing uses the file afterwards.
    if (!files->Close(file)) {
        DebugError("Could not save settings to %s\n", path.c_str());
        return false;
    }
    if (savedFilesText) {
        *savedFilesText += "    " + listedName + "\n";
    }
    return true;
}

// The class name must be exactly "Bike", letter case included. A null object is no bike and so
// stays in the common file.
bool IsBikeByClass(Object* object) { return object && std::string(object->GetClassName()) == "Bike"; }

} // namespace

// The fields are padded with zeros, so the backups of one file sort by age: a save of "game.txt"
// at 9:05:07 ends in "09-05-07.txt". Hyphens stand between the time's parts because Windows allows
// no colon in a file name.
std::string SettingsBackupName(const std::string& path, const kit::os::LocalTime& time) {
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d-%02d-%02d", time.year, time.month, time.day,
                  time.hour, time.minute, time.second);
    return path + " " + stamp + ".txt";
}

void SetSettingsClock(kit::os::LocalTime (*clock)()) { settingsClock = clock; }

namespace {

// Reads every block of the file (in memory) into the cast's members; false when it
// holds none.
bool ReadBlocks(Cast* cast, File* memory, const std::string& path, DynamicObjectMaker* maker) {
    bool anyBlock = false;
    std::string line;
    while (ReadLimitedLine(memory, line)) {
        // Only the start of the line is compared, so text after the marker does no harm. A dynamic
        // line begins with "DYNAMIC" and cannot pass for a plain "OBJECT START".
        const bool dynamic = line.compare(0, 20, "DYNAMIC OBJECT START") == 0;
        if (!dynamic && line.compare(0, 12, "OBJECT START") != 0) {
            continue;
        }
        anyBlock = true;
        const int start = memory->Tell();
        std::string typeLine;
        std::string nameLine;
        std::string storedType;
        std::string name;
        const bool hasType = ReadLimitedLine(memory, typeLine) && QuotedText(typeLine, storedType);
        const bool hasName = hasType && ReadLimitedLine(memory, nameLine) && QuotedText(nameLine, name);
        // Going back to just below the start line gives the probe and the readers the whole object
        // text. It also keeps a block that is cut short from swallowing the start line of the next
        // one.
        memory->seek(start, 0);
        if (!hasType || !hasName) {
            DebugWarning("LoadSettings: block without %s in %s skipped\n",
                         hasType ? "a name" : "a class type", path.c_str());
            continue;
        }
        // A dynamic block whose member is there already (settings read again) feeds it.
        if (dynamic && maker && !CastHasMember(cast, name)) {
            // Probing moves the file position, hence the second seek. With a threshold of 2, a
            // block of priority 2 is created and one of priority 1 is not.
            const int priority = maker->ProbePriority(memory);
            memory->seek(start, 0);
            if (priority >= maker->GetPriorityThreshold()) {
                DebugTrace("Creating dynamic object: %s.\n", name.c_str());
                // The result is not needed here: if the maker added the element to the cast, the
                // walk below finds it by name and feeds it from this same block.
                maker->CreateDynamicObject(storedType, name);
            }
        }
        std::string lowerName = name;
        StringUtil::ToLower(lowerName);
        // Without a match the scan resumes right below the start line, and the object's own lines
        // are passed over because they do not begin with a start marker. After a match it resumes
        // where the last reader stopped.
        int after = start;
        bool matched = false;
        if (cast) {
            // A reader may add members (never in this loop), so walk by index.
            for (int i = 0; i < cast->GetCount(); ++i) {
                CastMember* member = cast->GetMember(i);
                std::string memberName = member->GetName();
                StringUtil::ToLower(memberName);
                if (memberName != lowerName || !member->object) {
                    continue;
                }
                // Each matching member starts again from the top of the block, so two members of
                // one name both receive all its values.
                memory->seek(start, 0);
                AsciiSerializer reader(memory, false, path.c_str());
                // The serializer is given the member's own spelling of the name, which may differ
                // from the stored one in letter case.
                reader.SerializeObject(member->GetName().c_str(), member->object);
                after = memory->Tell();
                matched = true;
            }
        }
        if (!matched) {
            DebugTrace("LoadSettings: Object %s not found\n", name.c_str());
        }
        memory->seek(after, 0);
    }
    return anyBlock;
}

} // namespace

// A null folder or file name counts as empty text. The result says only that the file could be
// opened and read into memory: a file without any block gives true as well, unlike
// LoadSettingsText.
bool LoadSettings(Cast* cast, const char* folder, const char* fileName, bool scrambled,
                  DynamicObjectMaker* maker) {
    const std::string path = std::string(folder ? folder : "") + (fileName ? fileName : "");
    FileSystem* files = FileSystem::Instance();
    File* file = scrambled ? files->OpenCryptedRead(path.c_str()) : OpenPlainSettings(path);
    if (!file) {
        return false;
    }
    // ReadBlocks seeks back to the same place several times per block, which is done on a copy in
    // memory so that plain and scrambled files are handled alike.
    File* memory = ReadIntoMemory(file, path);
    if (!memory) {
        return false;
    }
    ReadBlocks(cast, memory, path, maker);
    files->Close(memory);
    DebugTrace("GameBrisan::LoadSettings ok\n");
    return true;
}

std::string SettingsText(Cast* cast) {
    TextCollector collector;
    if (cast) {
        AsciiSerializer writer(&collector, true, "");
        for (const auto& member : cast->GetMembers()) {
            WriteBlock(&collector, writer, *member);
        }
    }
    // The text is a member of the collector, not a local variable, so without std::move the return
    // would copy it.
    return std::move(collector.text);
}

bool LoadSettingsText(Cast* cast, const std::string& text, const char* sourceName) {
    MemFile memory;
    // The const_cast only satisfies the parameter type; the text is read here and not written. It
    // has to stay alive until ReadBlocks returns.
    memory.SetBuffer(const_cast<char*>(text.data()), static_cast<int>(text.size()), false);
    return ReadBlocks(cast, &memory, sourceName ? sourceName : "", nullptr);
}

bool SaveSettings(Cast* cast, const char* folder, const char* fileName, bool scrambled,
                  std::string* savedFilesText, bool backUp) {
    const std::string file = fileName ? fileName : "";
    const std::string path = std::string(folder ? folder : "") + file;
    return WriteSettingsFile(cast, path, scrambled, savedFilesText, backUp, file, nullptr);
}

// Writes the common file without the bikes first, then one file per bike. A failure does not stop
// the rest: the remaining bikes are still written and the result is false. A predicate passed as
// `isBike` must answer false for a null object, since the loop uses the object of every member it
// accepts.
bool SaveBikeSettings(Cast* cast, const char* folder, const char* fileName, bool /*scrambled*/,
                      std::string* savedFilesText, bool backUp, const std::function<bool(Object*)>& isBike) {
    const std::function<bool(Object*)> bike = isBike ? isBike : IsBikeByClass;
    const std::string base = folder ? folder : "";
    const std::string file = fileName ? fileName : "";
    bool ok = WriteSettingsFile(cast, base + file, false, savedFilesText, backUp, file,
                                [&bike](Object* object) { return !bike(object); });
    if (!cast) {
        return ok;
    }
    for (const auto& member : cast->GetMembers()) {
        if (!bike(member->object)) {
            continue;
        }
        // A cast of one member lets WriteSettingsFile serve for a single bike; passing on the
        // dynamic flag keeps the same start line the bike would have in a common file.
        Cast single;
        single.Add(member->object, member->GetName().c_str(), member->dynamic);
        const std::string path = base + member->GetName() + ".txt";
        // The write stands before `&& ok` on purpose: the other way round, one earlier failure
        // would skip the writing of all later bikes.
        ok = WriteSettingsFile(&single, path, false, savedFilesText, backUp, path, nullptr) && ok;
        single.Clear();
        // The object goes on living in the original cast, so its name is set to the one it has
        // there after its stay in the temporary cast.
        member->object->SetName(member->GetName());
    }
    return ok;
}

// The file holds no start line, so LoadSettings would find no block in it; PasteSettings is its
// reader.
bool CopySettings(const char* fileName, Object* object, const char* name) {
    FileSystem* files = FileSystem::Instance();
    File* file = files->OpenWrite(fileName, false);
    if (!file) {
        DebugWarning("Could not write %s\n", fileName);
        return false;
    }
    {
        AsciiSerializer writer(file, true, fileName);
        // The inner scope ends the writer before the file it writes to is closed.
        writer.SerializeObject(name, object);
    }
    return files->Close(file);
}

bool PasteSettings(const char* fileName, Object* object) {
    FileSystem* files = FileSystem::Instance();
    File* file = files->OpenRead(fileName, false);
    if (!file) {
        DebugWarning("Could not read %s\n", fileName);
        return false;
    }
    {
        AsciiSerializer reader(file, false, fileName);
        reader.SerializeObject(AsciiSerializer::kAnyName, object);
    }
    files->Close(file);
    // True means only that the file could be opened; whether any value was read from it is not
    // reported.
    return true;
}
