/*
 * Splits a pattern into a folder and a file mask, lists the matches through kit::os and keeps both
 * results for the getters until the next Read.
 */
#include "core/DirectoryList.h"

#include "kit/os/disk.h"

#include <cstring>

bool DirectoryList::Read(const char* pattern) {
    // Cleared before the checks, so a refused pattern leaves an empty list.
    names.clear();
    directory.clear();
    if (!pattern || std::strlen(pattern) > kMaxPatternLength) {
        return false;
    }
    std::string text = pattern;
    size_t split = text.find_last_of("\\/");
    // Without a "\" the whole pattern counts as the folder part (callers pass folders).
    size_t backslash = text.rfind('\\');
    directory = backslash == std::string::npos ? text : text.substr(0, backslash + 1);
    std::string folder = split == std::string::npos ? std::string() : text.substr(0, split + 1);
    std::string files = split == std::string::npos ? text : text.substr(split + 1);
    names = kit::os::ListFolder(folder, files);
    return !names.empty();
}
