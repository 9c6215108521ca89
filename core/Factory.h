#pragma once
// A name-to-creator registry for one family of creatable classes (game states, race
// states, camera controls, game elements, menu items, element actions, render objects,
// editor proxies). Names come from files, so they are compared byte by byte, case
// sensitive, and the registry iterates in name order. Each library fills its families in
// its registration function (RegisterCoreClasses, ...), never from static objects.
#include "core/Debug.h"

#include <map>
#include <string>
#include <vector>

template <class T> class Factory {
public:
    using Creator = T* (*)();
    using Map = std::map<std::string, Creator>;

    // Registering a name again replaces the earlier creator.
    void Register(const std::string& name, Creator creator) { creators[name] = creator; }

    // A new instance owned by the caller, or null for an unknown name (shown in a box
    // when report is set).
    T* Create(const std::string& name, bool report = true) const {
        auto found = creators.find(name);
        if (found == creators.end() || !found->second) {
            if (report) {
                DebugMessageBox("Factory: could not create\n\"%s\"", name.c_str());
            }
            return nullptr;
        }
        return found->second();
    }

    bool Has(const std::string& name) const { return creators.count(name) != 0; }
    size_t GetCount() const { return creators.size(); }
    // The registered names in name order.
    std::vector<std::string> GetNames() const {
        std::vector<std::string> names;
        names.reserve(creators.size());
        for (const auto& entry : creators) {
            names.push_back(entry.first);
        }
        return names;
    }
    typename Map::const_iterator begin() const { return creators.begin(); }
    typename Map::const_iterator end() const { return creators.end(); }

    void Dump() const {
        DebugPrint("Factory Entries:\n");
        for (const auto& entry : creators) {
            DebugPrint("  %s\n", entry.first.c_str());
        }
    }

private:
    Map creators;
};
