#pragma once
// The editor's objects browser: a tree of the casts and their members. Stand-in until
// the editor lands: it keeps the casts' display names in order and selects nothing.
#include <string>
#include <utility>
#include <vector>

class Cast;
class Object;

class CObjectSettingsDialog {
public:
    void Create() { created = true; }
    void Destroy() { created = false; }
    void ClearTree() { casts.clear(); }
    void AddCast(Cast* cast, const char* displayName) {
        casts.emplace_back(cast, displayName ? displayName : "");
    }
    // No selection yet.
    void Select(Object*) {}
    void Show() {}

    bool created = false;
    std::vector<std::pair<Cast*, std::string>> casts;
};
