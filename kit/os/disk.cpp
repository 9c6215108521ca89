/*
 * Turns game names into disk paths, lists and changes folders, and gives the game its raw write
 * calls. DiskPath resolves a name one component at a time against a mutex-guarded cache of folder
 * listings, and the calls here that rename, remove or make folders drop the listings they may have
 * outdated. A file is replaced by filling a temporary beside it, flushing, then renaming it over
 * the target; a log-like file is instead kept open under a lock and appended to. A pending
 * injected failure and a step hook, both atomics, are consulted on the way into the write calls.
 */
#include "kit/os/disk.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace kit::os {
namespace {

std::mutex listingMutex;
// Keys are the folder strings DiskPath builds: absolute, with the current directory in front for
// relative names, and no slash at the end except for the root. ForgetFolderOf must build the same
// string or its erase does nothing.
std::unordered_map<std::string, std::vector<std::string>> listings; // folder -> names, byte order
// At most one failure is pending, stored as the integer of its kind; TakeInjected sets it back to
// None.
std::atomic<int> injected{static_cast<int>(WriteFailure::None)};
// Shared by all threads, so two temporaries being made at once in this process get different
// numbers.
std::atomic<unsigned> tempCounter{0};
std::atomic<DiskStepHook> stepHook{nullptr};

constexpr const char* kGameFolderName = "vostek/";
constexpr const char* kDataBelowHome = "/.local/share/";

// Only A to Z change, whatever the locale; bytes of UTF-8 letters outside ASCII pass through and
// must match exactly.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

// Orders by folded bytes, then length, then raw bytes. The last step gives names that differ only
// in case a fixed order: "Readme" comes before "readme".
bool LessNoCase(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Unsigned, so that bytes above 127 sort after ASCII even where char is signed.
        unsigned char x = static_cast<unsigned char>(LowerAscii(a[i]));
        unsigned char y = static_cast<unsigned char>(LowerAscii(b[i]));
        if (x != y) {
            return x < y;
        }
    }
    if (a.size() != b.size()) {
        return a.size() < b.size();
    }
    return a < b;
}

// A folder that cannot be opened gives an empty list, just as an empty folder does.
std::vector<std::string> ReadFolder(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
                names.emplace_back(entry->d_name);
            }
        }
        closedir(dir);
    }
    // FindIn's binary search needs this order, and it also makes the first case variant found the
    // lowest in byte order.
    std::sort(names.begin(), names.end());
    return names;
}

// The name of `wanted` in a sorted listing: itself when present, else the first
// case variant, else empty.
std::string FindIn(const std::vector<std::string>& names, const std::string& wanted) {
    if (std::binary_search(names.begin(), names.end(), wanted)) {
        return wanted;
    }
    // Case variants need not be neighbours in byte order ("SAVE" and "save" can have other names
    // between them), so the whole list is scanned.
    for (const std::string& name : names) {
        if (EqualNoCase(name, wanted)) {
            return name;
        }
    }
    return {};
}

// A cached hit is returned without looking at the disk, which is why removals and renames must
// forget the folder. The lock is held through the folder read too, so other lookups wait for a
// finished listing.
std::string FindComponent(const std::string& folder, const std::string& wanted) {
    std::lock_guard<std::mutex> lock(listingMutex);
    auto it = listings.find(folder);
    if (it != listings.end()) {
        std::string found = FindIn(it->second, wanted);
        if (!found.empty()) {
            return found;
        }
    }
    // Not cached, or a miss: read the folder (again) once.
    std::vector<std::string>& names = listings[folder];
    names = ReadFolder(folder);
    return FindIn(names, wanted);
}

// Rebuilds the cache key from a disk path: "/a/b.txt" gives "/a", "/b.txt" gives "/", and
// "saves/x" gives the current directory plus "/saves". The path should come from DiskPath, so that
// its case matches the key. The caller must not hold listingMutex, which is taken here.
void ForgetFolderOf(const std::string& diskPath) {
    std::string folder;
    size_t slash = diskPath.rfind('/');
    if (slash == std::string::npos) {
        folder = CurrentDirectory();
    } else if (!diskPath.empty() && diskPath[0] == '/') {
        folder = slash == 0 ? "/" : diskPath.substr(0, slash);
    } else {
        folder = CurrentDirectory() + "/" + diskPath.substr(0, slash);
    }
    std::lock_guard<std::mutex> lock(listingMutex);
    listings.erase(folder);
}

void Step(WriteFailure kind) {
    // The hook is loaded once, so another thread that clears it between the test and the call
    // cannot cause a call through null.
    if (DiskStepHook hook = stepHook.load()) {
        hook(kind);
    }
}

// An environment variable that names an absolute folder, or empty.
std::string AbsoluteFolderFrom(const char* variable) {
    const char* value = std::getenv(variable);
    // An empty value is refused here too, since its first character is the terminator.
    if (!value || value[0] != '/') {
        return {};
    }
    std::string folder = value;
    if (folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

// The compare and exchange are one step, so a single caller takes the failure even when several
// threads write. A pending failure of another kind is left in place.
bool TakeInjected(WriteFailure kind) {
    int expected = static_cast<int>(kind);
    return injected.compare_exchange_strong(expected, static_cast<int>(WriteFailure::None));
}

} // namespace

// Each component is looked up in the folder formed by the matches before it. With
// "saves/slot1.sav" on disk, "Saves\SLOT1.SAV" first matches "saves", then finds "slot1.sav"
// inside it. An empty name comes back empty.
std::string DiskPath(const std::string& name) {
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    bool absolute = !path.empty() && path[0] == '/';
    // Empty components are dropped below, so a slash at the end has to be remembered and put back.
    bool folderAtEnd = !path.empty() && path.back() == '/';
    // Used for lookups only; it never enters the result, which is how relative names stay
    // relative.
    std::string base = absolute ? "" : CurrentDirectory();
    // The components so far, and whether each was found on disk. ".." takes back the
    // component before it, as Windows reads names, whether that one exists or not.
    std::vector<std::string> parts;
    std::vector<bool> found;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        std::string component = path.substr(start, end - start);
        start = end + 1;
        if (component.empty() || component == ".") {
            continue;
        }
        if (component == "..") {
            // "a/../b" becomes "b" without a disk check. A relative name keeps leading ".."
            // components, while at the root they vanish: "/../x" becomes "/x".
            if (!parts.empty() && parts.back() != "..") {
                parts.pop_back();
                found.pop_back();
            } else if (!absolute) {
                parts.push_back(component);
                found.push_back(true);
            }
            continue;
        }
        // After the first missing component the rest keep the spelling asked for, and no more
        // folders are read.
        bool lookUp = found.empty() || found.back();
        std::string match;
        if (lookUp) {
            std::string folder = base;
            for (const std::string& part : parts) {
                folder += "/" + part;
            }
            // The folder string is empty for the first component of an absolute name, which means
            // the root.
            match = FindComponent(folder.empty() ? "/" : folder, component);
        }
        parts.push_back(match.empty() ? component : match);
        found.push_back(!match.empty()); // nothing below a missing component exists either
    }
    std::string out = absolute ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) {
        out += (i == 0 ? "" : "/") + parts[i];
    }
    // A name such as "a/.." cancels itself out; "." still names the current directory, where an
    // empty path would name nothing.
    if (out.empty() && !path.empty()) {
        out = ".";
    }
    if (folderAtEnd && out.back() != '/') {
        out += '/';
    }
    return out;
}

void ForgetDiskListings() {
    std::lock_guard<std::mutex> lock(listingMutex);
    listings.clear();
}

// If the target exists in another letter case, DiskPath gives its spelling on disk, so the rename
// replaces that file instead of adding a second one beside it.
bool RenameFile(const std::string& from, const std::string& to) {
    return ReplaceDiskFile(DiskPath(from), DiskPath(to));
}

bool RemoveFile(const std::string& name) {
    std::string path = DiskPath(name);
    bool removed = std::remove(path.c_str()) == 0;
    ForgetFolderOf(path);
    return removed;
}

// stat follows links, so a link to a regular file counts; a folder does not.
bool FileExistsOnDisk(const std::string& name) {
    struct stat info {};
    return stat(DiskPath(name).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool ExistsButUnreadable(const std::string& name, std::string& reason) {
    const std::string path = DiskPath(name);
    struct stat info {};
    // lstat comes first because stat reports ENOENT both for a missing name and for a link to
    // nothing, and only the missing name may return false.
    if (lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return false;
        }
        reason = std::strerror(errno);
        return true;
    }
    if (stat(path.c_str(), &info) != 0) {
        reason = std::strerror(errno); // a link to nothing, or a loop of links
        return true;
    }
    if (S_ISDIR(info.st_mode)) {
        reason = "it is a folder";
        return true;
    }
    if (!S_ISREG(info.st_mode)) {
        reason = "it is not a regular file";
        return true;
    }
    // Trying the open lets the system judge the permissions. O_NONBLOCK keeps it from waiting if a
    // pipe has taken the file's place since the check.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        reason = std::strerror(errno);
        return true;
    }
    close(fd);
    return false;
}

bool FileModificationTime(const std::string& name, int64_t& nanoseconds) {
    struct stat info {};
    if (stat(DiskPath(name).c_str(), &info) != 0) {
        return false;
    }
    // Seconds and the nanosecond part are joined: 2 s and 5 ns give 2000000005.
    nanoseconds = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    return true;
}

bool MatchesPattern(const std::string& name, const std::string& pattern) {
    // Iterative wildcard match with one back-track point for the last "*".
    size_t n = 0, p = 0, starP = std::string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || LowerAscii(pattern[p]) == LowerAscii(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string::npos) {
            // On a mismatch the last "*" takes one more byte and matching resumes just after it.
            // For "a.b.sav" against "*.sav", the first "." matches but "b" is not "s", so the star
            // grows until it covers "a.b".
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Stars left over match an empty run. An empty pattern therefore matches only an empty name.
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

// Reads the folder directly instead of through the cache, so the result shows the disk as it is
// now. A folder that cannot be read gives an empty list.
std::vector<std::string> ListFolder(const std::string& folder, const std::string& pattern) {
    std::string disk = folder.empty() ? std::string(".") : DiskPath(folder);
    std::vector<std::string> names;
    for (const std::string& name : ReadFolder(disk)) {
        struct stat info {};
        // The pattern is tested first to spare a stat for names that do not match. Links to
        // regular files are listed.
        if (MatchesPattern(name, pattern) && stat((disk + "/" + name).c_str(), &info) == 0 &&
            S_ISREG(info.st_mode)) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end(), LessNoCase);
    return names;
}

std::vector<std::string> ListSubfolders(const std::string& folder) {
    std::string disk = folder.empty() ? std::string(".") : DiskPath(folder);
    std::vector<std::string> names;
    for (const std::string& name : ReadFolder(disk)) {
        struct stat info {};
        if (stat((disk + "/" + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end(), LessNoCase);
    return names;
}

std::string UserDataFolder() {
    std::string data = AbsoluteFolderFrom("XDG_DATA_HOME");
    if (data.empty()) {
        const std::string home = AbsoluteFolderFrom("HOME");
        if (home.empty()) {
            return {};
        }
        // The home folder ends in "/" and the constant starts with one, so one is cut: "/home/a/"
        // gives "/home/a/.local/share/".
        data = home.substr(0, home.size() - 1) + kDataBelowHome;
    }
    return data + kGameFolderName;
}

// Tries each prefix from the top down: "/a/b" makes "/a", then "/a/b". The stat at the end decides
// the result, since EEXIST may also come from a plain file in the way.
bool MakeFolders(const std::string& folder, unsigned mode) {
    std::string path;
    size_t start = 0;
    while (start <= folder.size()) {
        size_t end = folder.find('/', start);
        if (end == std::string::npos) {
            end = folder.size();
        }
        path = folder.substr(0, end);
        start = end + 1;
        if (path.empty()) {
            continue; // the root
        }
        if (mkdir(path.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) {
            break;
        }
    }
    ForgetDiskListings(); // new folders behind the cached listings
    struct stat info {};
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string CurrentDirectory() {
    std::string buffer(256, '\0');
    // ERANGE means the buffer is too small, so it doubles from 256 bytes to 512 and on; other
    // errors fall back to ".".
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) {
            return ".";
        }
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

bool SetCurrentDirectory(const std::string& folder) { return chdir(DiskPath(folder).c_str()) == 0; }

// Sharing the target's folder keeps both on one file system, which the later rename needs. For
// "/s/slot1.sav" the name is like "/s/.slot1.sav.tmp1234-0", and TemporaryOwner parses this form,
// so the two must change together. The caller owns the returned file and must close it.
std::FILE* CreateTemporaryBeside(const std::string& target, std::string& tempPath) {
    size_t slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = folder + "." + base + ".tmp" + std::to_string(getpid()) + "-" +
                   std::to_string(tempCounter.fetch_add(1));
        // O_EXCL refuses a name that already exists, links included, so no existing file is
        // overwritten; the loop then tries the next number.
        int fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            if (std::FILE* file = fdopen(fd, "wb")) {
                return file;
            }
            // Without a stream the descriptor is still ours: close it and remove the empty file.
            close(fd);
            unlink(tempPath.c_str());
            return nullptr;
        }
        if (errno != EEXIST) {
            return nullptr;
        }
    }
    return nullptr;
}

namespace {

// The process id of a temporary's name ".<base>.tmp<pid>-<n>", or -1 for any other name.
long TemporaryOwner(const std::string& name) {
    if (name.size() < 2 || name[0] != '.') {
        return -1;
    }
    // Searching from the end lets the base name itself contain ".tmp" or "-".
    const size_t tmp = name.rfind(".tmp");
    const size_t dash = name.rfind('-');
    // ".tmp" is four bytes long, so a dash before tmp + 5 leaves no room for a process id; tmp ==
    // 0 means there is no base name.
    if (tmp == std::string::npos || tmp == 0 || dash == std::string::npos || dash < tmp + 5 ||
        dash + 1 >= name.size()) {
        return -1;
    }
    auto digits = [&](size_t from, size_t to) {
        return from < to && std::all_of(name.begin() + long(from), name.begin() + long(to),
                                        [](char c) { return c >= '0' && c <= '9'; });
    };
    // At most nine digits keeps the id below 1000000000, so stol cannot overflow even a 32-bit
    // long. In ".slot1.sav.tmp1234-0" the digits at 14 to 17 give 1234.
    if (!digits(tmp + 4, dash) || !digits(dash + 1, name.size()) || dash - (tmp + 4) > 9) {
        return -1;
    }
    return std::stol(name.substr(tmp + 4, dash - (tmp + 4)));
}

bool ProcessRuns(long pid) {
    if (pid <= 0) {
        return false;
    }
    // Signal 0 delivers nothing and only checks the process. Any error but ESRCH, such as a lack
    // of permission, counts as running, so in doubt the file stays.
    return pid == long(getpid()) || kill(pid_t(pid), 0) == 0 || errno != ESRCH;
}

void RemoveStaleIn(const std::string& folder, int depth, std::vector<std::string>& removed) {
    constexpr int kMaxDepth = 16;
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) {
        return;
    }
    std::vector<std::string> subfolders;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        const std::string path = folder.empty() ? name : folder + "/" + name;
        struct stat info;
        // lstat keeps links to folders from being entered, so the walk stays inside the tree and
        // cannot loop through a link.
        if (lstat(path.c_str(), &info) != 0) {
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            subfolders.push_back(path);
        } else if (S_ISREG(info.st_mode)) {
            const long owner = TemporaryOwner(name);
            if (owner > 0 && !ProcessRuns(owner) && unlink(path.c_str()) == 0) {
                removed.push_back(path);
            }
        }
    }
    // Subfolders are visited only after this handle is closed, so the recursion holds one folder
    // open at a time.
    closedir(dir);
    // The starting folder is depth 0; folders at depth 16 are still cleaned, but the walk goes no
    // deeper.
    if (depth < kMaxDepth) {
        for (const std::string& sub : subfolders) {
            RemoveStaleIn(sub, depth + 1, removed);
        }
    }
}

} // namespace

std::vector<std::string> RemoveStaleTemporaries(const std::string& folder) {
    std::vector<std::string> removed;
    RemoveStaleIn(folder, 0, removed);
    if (!removed.empty()) {
        ForgetDiskListings();
    }
    return removed;
}

// An injected failure shows as a count of 0, and an empty write does not use it up. A full count
// may still sit in the stream's buffer, so the caller must check the flush as well.
size_t WriteBytes(std::FILE* file, const void* data, size_t size) {
    Step(WriteFailure::Write);
    if (size > 0 && TakeInjected(WriteFailure::Write)) {
        return 0;
    }
    return std::fwrite(data, 1, size, file);
}

bool FlushToDisk(std::FILE* file) {
    Step(WriteFailure::Flush);
    if (TakeInjected(WriteFailure::Flush)) {
        return false;
    }
    // fflush has to come first: fsync covers only what the system already has, not bytes still in
    // the stream's buffer.
    return std::fflush(file) == 0 && fsync(fileno(file)) == 0;
}

bool FlushToSystem(std::FILE* file) {
    Step(WriteFailure::Flush);
    if (TakeInjected(WriteFailure::Flush)) {
        return false;
    }
    return std::fflush(file) == 0;
}

// Flush the temporary before this call, or its name could reach the target ahead of its bytes.
// Both folders are forgotten even when the rename fails, which costs only another read.
bool ReplaceDiskFile(const std::string& fromDiskPath, const std::string& toDiskPath) {
    Step(WriteFailure::Rename);
    if (TakeInjected(WriteFailure::Rename)) {
        return false;
    }
    bool renamed = std::rename(fromDiskPath.c_str(), toDiskPath.c_str()) == 0;
    ForgetFolderOf(fromDiskPath);
    ForgetFolderOf(toDiskPath);
    return renamed;
}

namespace {

// O_NOFOLLOW makes a link at the path fail with ELOOP. O_TRUNC is absent on purpose: emptying must
// wait until the lock is held.
constexpr int kHeldFileFlags = O_RDWR | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC;
constexpr mode_t kHeldFileMode = 0644;

// The failed open's outcome, with its errno.
HeldFile FailedHold(int error) {
    HeldFile held;
    held.error = error;
    return held;
}

// Opens without following a link at the path; a link there is removed and a plain file
// made in its place (`replaced`).
int OpenWithoutFollowing(const std::string& diskPath, bool& replaced) {
    replaced = false;
    int fd = open(diskPath.c_str(), kHeldFileFlags, kHeldFileMode);
    struct stat link;
    // ELOOP can also come from links higher up in the path, so lstat confirms that the last
    // component itself is a link before it is removed.
    if (fd < 0 && errno == ELOOP && lstat(diskPath.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        if (unlink(diskPath.c_str()) != 0) {
            return -1;
        }
        replaced = true;
        // O_EXCL makes this fail if something new appeared at the path after the unlink.
        fd = open(diskPath.c_str(), kHeldFileFlags | O_EXCL, kHeldFileMode);
    }
    return fd;
}

} // namespace

HeldFile OpenHeldFile(const std::string& diskPath) {
    bool replaced = false;
    const int fd = OpenWithoutFollowing(diskPath, replaced);
    if (fd < 0) {
        return FailedHold(errno);
    }
    ForgetFolderOf(diskPath);
    struct stat opened;
    // Checks the descriptor, not the path, so the answer is about the file that was really opened.
    if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        close(fd);
        return FailedHold(EINVAL);
    }
    // LOCK_NB returns at once instead of waiting for the holder. Only EWOULDBLOCK means held
    // elsewhere; other lock errors go on without a lock.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        close(fd);
        HeldFile held;
        held.outcome = HeldFile::Outcome::HeldElsewhere;
        return held;
    }
    // Comes after the lock attempt, so a file held by another process is never emptied.
    if (ftruncate(fd, 0) != 0) {
        // Saved first, because close may change errno.
        const int error = errno;
        close(fd);
        return FailedHold(error);
    }
    HeldFile held;
    held.descriptor = fd;
    held.outcome = replaced ? HeldFile::Outcome::ReplacedLink : HeldFile::Outcome::Opened;
    return held;
}

// Loops over short writes: if 4 of 10 bytes are taken, the next call offers the other 6. An
// interrupted write is tried again. After a false result, part of the data may already be in the
// file.
bool AppendToHeldFile(int descriptor, const void* data, size_t size) {
    if (size > 0 && TakeInjected(WriteFailure::Write)) {
        return false;
    }
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = write(descriptor, bytes, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes += written;
        size -= size_t(written);
    }
    return true;
}

// Device and inode together identify a file. lstat is used for the path, so a link placed there
// does not count, even one that leads to the held file.
bool IsStillAtPath(int descriptor, const std::string& diskPath) {
    struct stat held, named;
    return fstat(descriptor, &held) == 0 && lstat(diskPath.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

void CloseHeldFile(int descriptor) {
    // A failed HeldFile carries -1, so it can be passed here unchecked.
    if (descriptor >= 0) {
        close(descriptor);
    }
}

// Replaces a failure still pending; None cancels it.
void InjectWriteFailure(WriteFailure kind) { injected = static_cast<int>(kind); }

void SetDiskStepHook(DiskStepHook hook) { stepHook = hook; }

} // namespace kit::os
