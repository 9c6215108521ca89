#pragma once
// The file chooser of the parameter dialogs' file rows (the game has no system dialog):
// a folder's sub-folders, then its files that match the chosen filter, listed through
// kit::os; it never changes the process's current folder.
//
// - The filter reads "description|pattern|description|pattern||" (a pattern may hold
//   several, "*.dff;*.x"); an empty or broken one lists every file ("*").
// - A chooser opens in the last folder, shared by every dialog: a dialog that is
//   initialised puts it back to the working folder (ResetLastFolder).
// - Choose gives the stored form of the pick, in the game's style (backslashes): the
//   path after the working folder when it begins with it (compared without regard to
//   case over the working folder's length), else the whole path. The last folder
//   becomes the pick's folder.
#include <string>
#include <vector>

class FileChooser {
public:
    struct Filter {
        std::string description;
        std::vector<std::string> patterns;
    };
    static constexpr const char* kParentFolder = "..";
    static constexpr const char* kEveryFile = "*";

    // The working folder (startDirectory, else the current folder) in the game's style,
    // with its final "\".
    static std::string WorkingFolder();
    static void ResetLastFolder();
    static const std::string& LastFolder();

    static std::vector<Filter> ParseFilter(const std::string& filter);

    explicit FileChooser(const std::string& filter);

    const std::string& Folder() const { return folder; }
    const std::vector<Filter>& Filters() const { return filters; }
    size_t FilterIndex() const { return filterIndex; }
    void SelectFilter(size_t index);
    // Sub-folders first (".." at the top), then the matching files, each sorted.
    const std::vector<std::string>& SubFolders() const { return subFolders; }
    const std::vector<std::string>& Files() const { return files; }
    void EnterFolder(const std::string& name);
    std::string Choose(const std::string& fileName);

private:
    void List();

    std::string folder; // the game's style, ending in "\"
    std::vector<Filter> filters;
    size_t filterIndex = 0;
    std::vector<std::string> subFolders;
    std::vector<std::string> files;
};
