#pragma once
// The files of one folder that match a pattern: "data\pc\*.txt" lists the .txt files
// of data\pc. "*" and "?" match without regard to letter case, only files are listed
// (never folders, so never "." or ".."), and the names come sorted without regard to
// case, as a Windows disk lists them.
#include <string>
#include <vector>

class DirectoryList {
public:
    static constexpr size_t kMaxPatternLength = 259;

    // False when nothing matches (or the pattern is longer than 259 characters).
    bool Read(const char* pattern);
    int GetCount() const { return static_cast<int>(names.size()); }
    const std::string& GetName(int i) const { return names[static_cast<size_t>(i)]; }
    // The pattern's folder part (up to and including its last "\") and the name.
    std::string GetPath(int i) const { return directory + GetName(i); }
    const std::string& GetDirectory() const { return directory; }

private:
    std::string directory;
    std::vector<std::string> names;
};
