/*
 * Opens, finds, renames and removes game files by name, on disk or inside archives. A name passes
 * through ResolveForOpen, which swaps aliases for folders and settles the slashes; a plain read
 * then asks FindEntry first and falls back to a StdFile on disk. Writing, renaming, removing and
 * creating folders go on only after IsInsideGameFolder accepts the resolved name, which it judges
 * against writeRoot, set by the constructor, and the optional saveRoot. An opened File belongs to
 * the caller until Close deletes it.
 */
#include "core/FileSystem.h"

#include "core/CryptedStdFile.h"
#include "core/Debug.h"
#include "core/StringUtil.h"
#include "kit/os/disk.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>

namespace {

// Searches from the start after each replacement, so a run shrinks fully: three backslashes become
// two, then one. The replacement must not contain the pattern, or the loop never ends.
void ReplaceAll(std::string& text, const std::string& pattern, const std::string& replacement) {
    size_t at;
    while ((at = text.find(pattern)) != std::string::npos) {
        text.replace(at, pattern.size(), replacement);
    }
}

bool IsWriteMode(const char* mode) {
    return mode[0] == 'w' || mode[0] == 'a' || std::strchr(mode, '+') != nullptr;
}

} // namespace

FileSystem::FileSystem() {
    aliases.reserve(10);
    // The root is taken once here, so a later change of the working directory does not move it.
    SetWriteRoot(kit::os::CurrentDirectory());
    LogPlace::Install(this);
}

FileSystem::~FileSystem() = default;

// [SECTION] Names and aliases
void FileSystem::SetPath(const char* alias, const char* folder) {
    std::string text = folder ? folder : "";
    std::replace(text.begin(), text.end(), '/', '\\');
    // Pairs are appended, never replaced, and ResolvePath applies them in this order, so a folder
    // may itself hold an alias added later.
    aliases.emplace_back(alias ? alias : "", text);
}

void FileSystem::RemovePath(const char* alias) {
    std::string text = alias ? alias : "";
    std::erase_if(aliases, [&](const auto& pair) { return pair.first == text; });
}

bool FileSystem::ClearPaths() {
    aliases.clear();
    return true;
}

std::string FileSystem::ResolvePath(const std::string& name) const {
    std::string text = name;
    for (const auto& [alias, folder] : aliases) {
        StringUtil::ReplaceNoCase(text, alias, folder);
    }
    // Slashes are settled after the aliases, so a folder ending in a backslash joined to a name
    // starting with one leaves a single backslash.
    ReplaceAll(text, "/", "\\");
    ReplaceAll(text, "\\\\", "\\");
    return text;
}

std::string FileSystem::MakeRelativePath(const std::string& path) const {
    std::string text = path;
    for (const auto& [alias, folder] : aliases) {
        StringUtil::ReplaceNoCase(text, folder, alias);
    }
    ReplaceAll(text, "\\\\", "\\");
    return text;
}

std::string FileSystem::ResolveForOpen(const char* name) const {
    std::string resolved = ResolvePath(name ? name : "");
    // "X:\save\a.txt" becomes "\save\a.txt". With the drive kept, IsInsideGameFolder would refuse
    // it.
    if (resolved.compare(0, 2, "X:") == 0) {
        resolved.erase(0, 2);
    }
    return resolved;
}

std::string FileSystem::DiskPathOf(const std::string& name) const {
    return kit::os::DiskPath(ResolveForOpen(name.c_str()));
}

bool FileSystem::MayWrite(const std::string& name) const {
    if (IsInsideGameFolder(ResolveForOpen(name.c_str()))) {
        return true;
    }
    DebugError("FileSystem::Open: write outside the game folder refused: %s\n", name.c_str());
    return false;
}

void FileSystem::SetWriteRoot(const std::string& folder) {
    std::error_code failure;
    std::filesystem::path path = std::filesystem::weakly_canonical(folder, failure);
    writeRoot = failure ? folder : path.string();
    while (writeRoot.size() > 1 && writeRoot.back() == '/') {
        writeRoot.pop_back();
    }
}

void FileSystem::SetSaveRoot(const std::string& folder) {
    // Cleared first, so an empty folder switches the save root off.
    saveRoot.clear();
    if (folder.empty()) {
        return;
    }
    // Read as written, links and letter case and all, as the names written into it are.
    std::string text = folder;
    std::replace(text.begin(), text.end(), '\\', '/');
    std::error_code failure;
    std::filesystem::path path = std::filesystem::absolute(text, failure);
    saveRoot = (failure ? std::filesystem::path(text) : path).lexically_normal().string();
    while (saveRoot.size() > 1 && saveRoot.back() == '/') {
        saveRoot.pop_back();
    }
    SweepStaleTemporaries(saveRoot);
}

void FileSystem::SweepStaleTemporaries(const std::string& folder) {
    for (const std::string& path : kit::os::RemoveStaleTemporaries(folder)) {
        DebugWarning("FileSystem: removed %s, left by a save that did not finish\n", path.c_str());
    }
}

void FileSystem::RemoveStaleTemporaryFiles() {
    SweepStaleTemporaries(writeRoot);
    // The closing "/" keeps "/game2" from counting as below "/game". A save root inside the write
    // root is left to the first sweep.
    const std::string below = writeRoot + "/";
    if (!saveRoot.empty() && saveRoot != writeRoot && saveRoot.compare(0, below.size(), below) != 0) {
        SweepStaleTemporaries(saveRoot);
    }
}

bool FileSystem::IsInsideGameFolder(const std::string& resolved) const {
    if (resolved.empty()) {
        return false;
    }
    const bool absolute = resolved[0] == '\\' || resolved[0] == '/';
    if (resolved.size() >= 2 && resolved[1] == ':' &&
        ((resolved[0] >= 'A' && resolved[0] <= 'Z') || (resolved[0] >= 'a' && resolved[0] <= 'z'))) {
        return false;
    }
    // The folders from the disk's root to the named file, read without the disk (as
    // Windows reads ".."), then compared with the root's.
    auto split = [](const std::string& text, const char* separators, std::vector<std::string>& parts) {
        // Appends the parts of text to those already there. With "/game" as the current directory,
        // "data\..\..\etc\x" goes from game, data down to nothing and ends as etc, x, outside the
        // root. A ".." above the disk's root fails.
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = text.find_first_of(separators, start);
            if (end == std::string::npos) {
                end = text.size();
            }
            std::string component = text.substr(start, end - start);
            start = end + 1;
            if (component.empty() || component == ".") {
                continue;
            }
            if (component == "..") {
                if (parts.empty()) {
                    return false;
                }
                parts.pop_back();
            } else {
                parts.push_back(component);
            }
        }
        return true;
    };
    std::vector<std::string> target;
    // A relative name continues from the current directory's parts, while an absolute one starts
    // from none.
    if ((!absolute && !split(kit::os::CurrentDirectory(), "/", target)) || !split(resolved, "\\/", target)) {
        return false;
    }
    auto inside = [&](const std::string& folder) {
        std::vector<std::string> root;
        // The target must be longer than the root, so the root itself does not count as inside,
        // and std::equal stays in range. Whole parts are compared, so "/game2/a" is not inside
        // "/game".
        return !folder.empty() && split(folder, "/", root) && target.size() > root.size() &&
               std::equal(root.begin(), root.end(), target.begin());
    };
    // An absolute name is accepted only below the save root, even when it points into the write
    // root.
    return (!absolute && inside(writeRoot)) || inside(saveRoot);
}

// [SECTION] Opening and closing
bool FileSystem::CreateFolderFor(const char* name) {
    const std::string resolved = ResolveForOpen(name);
    if (!IsInsideGameFolder(resolved)) {
        return false;
    }
    const std::filesystem::path folder =
        std::filesystem::path(kit::os::DiskPath(resolved.c_str())).parent_path();
    if (folder.empty()) {
        return true;
    }
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    // Checked afterwards because create_directories also returns false for a folder that already
    // existed.
    return std::filesystem::is_directory(folder, failure);
}

File* FileSystem::Open(const char* name, const char* mode, bool useArchives) {
    if (!name || !mode || !*mode) {
        return nullptr;
    }
    std::string resolved = ResolveForOpen(name);
    // An archive entry wins over a loose file of the same name; modes that can write skip the
    // archives.
    if (useArchives && mode[0] == 'r' && !std::strchr(mode, '+')) {
        DataFileInfo* archive = nullptr;
        if (const DataFileEntry* entry = FindEntry(resolved.c_str(), &archive)) {
            return OpenEntry(*archive, *entry);
        }
    }
    if (IsWriteMode(mode) && !IsInsideGameFolder(resolved)) {
        DebugError("FileSystem::Open: write outside the game folder refused: %s\n", name);
        return nullptr;
    }
    auto* file = new StdFile;
    if (!file->Open(resolved.c_str(), mode)) {
        delete file;
        return nullptr;
    }
    return file;
}

File* FileSystem::OpenWriteScratch(const char* name) {
    File* file = Open(name, "wb", false);
    // A failed Open gives null, which dynamic_cast passes on as null.
    if (auto* plain = dynamic_cast<StdFile*>(file)) {
        plain->SetSyncToDisk(false);
    }
    return file;
}

File* FileSystem::OpenCryptedRead(const char* name) {
    // Goes straight to the disk: archives are not searched, and reading needs no folder check.
    std::string resolved = ResolveForOpen(name);
    auto* file = new CryptedStdFile;
    if (!file->Open(resolved.c_str(), "r")) {
        delete file;
        return nullptr;
    }
    return file;
}

File* FileSystem::OpenCryptedWrite(const char* name) {
    std::string resolved = ResolveForOpen(name);
    if (!IsInsideGameFolder(resolved)) {
        DebugError("FileSystem::Open: write outside the game folder refused: %s\n", name ? name : "");
        return nullptr;
    }
    auto* file = new CryptedStdFile;
    if (!file->Open(resolved.c_str(), "w")) {
        delete file;
        return nullptr;
    }
    return file;
}

File* FileSystem::OpenMemory(void* data, int size) {
    auto* file = new MemFile;
    // The new file owns data from here and frees it with delete[], so it must come from new[].
    file->SetBuffer(data, size, true);
    return file;
}

bool FileSystem::Close(File* file) {
    if (!file) {
        return false;
    }
    // The object is deleted whatever Close says, so the result is the caller's only notice that a
    // save failed.
    bool closed = file->Close();
    delete file;
    return closed;
}

bool FileSystem::FileExists(const char* name) {
    std::string resolved = ResolveForOpen(name);
    if (FindEntry(resolved.c_str())) {
        return true;
    }
    if (File* file = Open(name, "rb", true)) {
        Close(file);
        return true;
    }
    // Something there that does not read: it exists, and its reader's open fails with
    // a line naming it; say why here.
    std::string reason;
    if (kit::os::ExistsButUnreadable(resolved, reason)) {
        DebugWarning("FileSystem: %s exists but cannot be read: %s\n", name ? name : "", reason.c_str());
        return true;
    }
    return false;
}

int FileSystem::FileLength(const char* name) {
    std::string resolved = ResolveForOpen(name);
    if (const DataFileEntry* entry = FindEntry(resolved.c_str())) {
        // The length a reader will see: the unpacked size for a compressed entry.
        return entry->compressed ? entry->unpackedSize : entry->storedSize;
    }
    if (File* file = Open(name, "rb", false)) {
        int length = file->Length();
        Close(file);
        return length;
    }
    DebugWarning("FileUtil::FileLength: file not found: %s\n", name ? name : "");
    // A missing file and an empty one both give 0; only the warning tells them apart.
    return 0;
}

std::string FileSystem::FindFileWithFallback(const char* name) {
    std::string text = name ? name : "";
    if (FileExists(text.c_str())) {
        return text;
    }
    // The pairs work both ways: "<LP>a.txt" tries "<CLP>a.txt" and the reverse. The tags match
    // only at the start and by exact case, and the returned name still holds its alias.
    std::string candidate;
    if (text.compare(0, 4, "<PP>") == 0) {
        candidate = "<CP>" + text.substr(4);
    } else if (text.compare(0, 4, "<CP>") == 0) {
        candidate = "<PP>" + text.substr(4);
    } else if (text.compare(0, 4, "<LP>") == 0) {
        candidate = "<CLP>" + text.substr(4);
    } else if (text.compare(0, 5, "<CLP>") == 0) {
        candidate = "<LP>" + text.substr(5);
    } else {
        return {}; // only alias names have a second place to look
    }
    return FileExists(candidate.c_str()) ? candidate : std::string();
}

bool FileSystem::RenameFile(const char* from, const char* to) {
    std::string source = ResolveForOpen(from);
    std::string target = ResolveForOpen(to);
    // A rename changes both places, so both names must pass before anything is touched.
    for (const std::string* name : {&source, &target}) {
        if (!IsInsideGameFolder(*name)) {
            DebugError("FileSystem::Open: write outside the game folder refused: %s\n", name->c_str());
            return false;
        }
    }
    return kit::os::RenameFile(source, target);
}

bool FileSystem::RemoveFile(const char* name) {
    // Only the file on disk is meant; archive entries are not looked up.
    std::string resolved = ResolveForOpen(name);
    if (!IsInsideGameFolder(resolved)) {
        DebugError("FileSystem::Open: write outside the game folder refused: %s\n", name ? name : "");
        return false;
    }
    return kit::os::RemoveFile(resolved);
}
