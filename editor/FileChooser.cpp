/*
 * Walks folders for the file pick and keeps paths with backslashes and a final separator, so that
 * a name can be appended directly and the working folder compared as a prefix. A new chooser
 * starts from the lastFolder they all share. SelectFilter and EnterFolder change the state and
 * then rebuild both lists through List, and Choose writes the folder back for the next chooser.
 */
#include "editor/FileChooser.h"

#include "core/MainApp.h"
#include "kit/os/disk.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr char kGameSeparator = '\\';
constexpr char kDiskSeparator = '/';

// Empty until ResetLastFolder or Choose first sets it; the constructor then takes the working
// folder instead.
std::string lastFolder;

std::string GameStyle(std::string path) {
    std::replace(path.begin(), path.end(), kDiskSeparator, kGameSeparator);
    return path;
}

std::string WithSeparator(std::string folder) {
    if (folder.empty() || folder.back() != kGameSeparator) {
        folder += kGameSeparator;
    }
    return folder;
}

bool StartsWithNoCase(const std::string& text, const std::string& start) {
    if (start.empty() || text.size() < start.size()) {
        return false;
    }
    for (size_t i = 0; i < start.size(); ++i) {
        // The casts matter: tolower is undefined for a negative char, which letters outside ASCII
        // can be.
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(start[i]))) {
            return false;
        }
    }
    return true;
}

// Gives one part more than there are separators, empty ones included: "a||" gives "a", "" and "",
// and an empty text gives one empty part.
std::vector<std::string> SplitAt(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t at = 0;
    while (true) {
        const size_t next = text.find(separator, at);
        parts.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
        if (next == std::string::npos) {
            return parts;
        }
        at = next + 1;
    }
}

} // namespace

std::string FileChooser::WorkingFolder() {
    return WithSeparator(GameStyle(startDirectory.empty() ? kit::os::CurrentDirectory() : startDirectory));
}

void FileChooser::ResetLastFolder() { lastFolder = WorkingFolder(); }

const std::string& FileChooser::LastFolder() { return lastFolder; }

std::vector<FileChooser::Filter> FileChooser::ParseFilter(const std::string& text) {
    std::vector<Filter> parsed;
    const std::vector<std::string> parts = SplitAt(text, '|');
    // Takes the parts in pairs. "Models|*.dff;*.x||" splits into four: the first pair becomes a
    // filter with two patterns, the second is empty and ends the list.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty() && parts[i + 1].empty()) {
            break; // the "||" that ends the list
        }
        Filter filter{parts[i], {}};
        for (const std::string& pattern : SplitAt(parts[i + 1], ';')) {
            if (!pattern.empty()) {
                filter.patterns.push_back(pattern);
            }
        }
        if (!filter.patterns.empty()) {
            parsed.push_back(std::move(filter));
        }
    }
    // Guarantees at least one filter, so that List can use filterIndex 0 without a check.
    if (parsed.empty()) {
        parsed.push_back({"All files", {kEveryFile}});
    }
    return parsed;
}

FileChooser::FileChooser(const std::string& filter) : folder(lastFolder), filters(ParseFilter(filter)) {
    if (folder.empty()) {
        folder = WorkingFolder();
    }
    List();
}

void FileChooser::SelectFilter(size_t index) {
    // An index out of range is ignored, which keeps filterIndex valid for List.
    if (index < filters.size()) {
        filterIndex = index;
        List();
    }
}

void FileChooser::List() {
    subFolders = {kParentFolder};
    for (const std::string& name : kit::os::ListSubfolders(folder)) {
        subFolders.push_back(name);
    }
    files.clear();
    for (const std::string& pattern : filters[filterIndex].patterns) {
        for (const std::string& name : kit::os::ListFolder(folder, pattern)) {
            // A file that matches several patterns of the filter is listed once.
            if (std::find(files.begin(), files.end(), name) == files.end()) {
                files.push_back(name);
            }
        }
    }
    std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char l, char r) {
            return std::tolower(static_cast<unsigned char>(l)) < std::tolower(static_cast<unsigned char>(r));
        });
    });
}

void FileChooser::EnterFolder(const std::string& name) {
    if (name == kParentFolder) {
        // Starts the search before the final separator: "C:\a\b\" has 7 characters, the search
        // from index 5 finds index 4, and keeping 5 characters leaves "C:\a\". For "C:\" nothing
        // is found and the folder stays.
        const size_t end = folder.size() > 1 ? folder.rfind(kGameSeparator, folder.size() - 2) : std::string::npos;
        if (end != std::string::npos) {
            folder.resize(end + 1);
        }
    } else {
        folder = WithSeparator(folder + name);
    }
    List();
}

std::string FileChooser::Choose(const std::string& fileName) {
    const std::string path = folder + fileName;
    const std::string working = WorkingFolder();
    lastFolder = folder;
    // With "C:\Game\" as working folder, "c:\game\maps\a.x" is stored as "maps\a.x". The final
    // separator in the prefix keeps "C:\Game2\" from matching.
    if (StartsWithNoCase(path, working)) {
        return path.substr(working.size());
    }
    return path;
}
