/*
 * Reads, writes and updates a model element's list of owned actions. Serialize settles the list's
 * size first, then passes each entry's type and settings, then handles a request to create one
 * more, and only then attaches every action to the model. Null entries exist only between the
 * resize and the end of SerializeEntries, which removes them; the attach loop and Update call
 * through the pointers unchecked and depend on that.
 */
#include "elements/ElementAction.h"

#include "core/Debug.h"
#include "core/Registries.h"
#include "core/Serializer.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* kCountKey = "Actions Count";
constexpr const char* kTypeKey = "Action Type";
constexpr const char* kCreateKey = "Create";
constexpr const char* kNewActionEntry = "[New Action]";
constexpr int kNoCreation = 0;

// Reads an entry's type: the action kept when it is of that class, else a new one
// from the registry (null, with a warning, when the registry cannot make it).
void ReplaceByType(std::unique_ptr<ElementAction>& entry, const std::string& type, int index) {
    // An action of the right class stays the same object, so reading again refreshes its settings
    // in place.
    if (entry && type == entry->GetClassName()) {
        return;
    }
    entry.reset(ActionRegistry().Create(type, false));
    if (!entry) {
        DebugWarning("ElementActions: no action class \"%s\" (entry %d): the entry is dropped\n", type.c_str(),
                     index + 1);
    }
}

void SerializeEntries(Serializer& serializer, ElementActionList& actions) {
    for (size_t i = 0; i < actions.size(); ++i) {
        // Entries just added by the resize are still null and offer an empty type until one is
        // read.
        std::string type = actions[i] ? actions[i]->GetClassName() : "";
        serializer.Hint("hide", "");
        serializer.SerializeString(kTypeKey, type);
        serializer.Hint("popup", "");
        if (serializer.IsReading()) {
            ReplaceByType(actions[i], type, int(i));
        }
        if (actions[i]) {
            char name[32];
            std::snprintf(name, sizeof name, "action %d", int(i) + 1);
            serializer.SerializeObject(name, actions[i].get());
        }
    }
    // Removal waits until the loop is done so that each index still matches its key. If the second
    // of three entries is dropped, the third is still read from "action 3" and is written as
    // "action 2" next time.
    std::erase_if(actions, [](const std::unique_ptr<ElementAction>& action) { return !action; });
}

void SerializeCreateRow(Serializer& serializer, RenderObject& model, ElementActionList& actions) {
    const std::vector<std::string> applicable = ElementActions::GetApplicable(model);
    std::string choices = kNewActionEntry;
    for (const std::string& name : applicable) {
        choices += "[" + name + "]";
    }
    serializer.Hint("combobox", choices.c_str());
    // Starts at 0 on each pass, so a request to create is not kept in the settings.
    int create = kNoCreation;
    serializer.SerializeInt(kCreateKey, create);
    if (create == kNoCreation) {
        return;
    }
    if (create < 0 || create > int(applicable.size())) {
        DebugWarning("ElementActions: \"%s\" %d names no action class (%d offered)\n", kCreateKey, create,
                     int(applicable.size()));
        return;
    }
    // A 65th action would be cut off by the count limit at the next read.
    if (int(actions.size()) >= ElementActions::kMaxActions) {
        DebugWarning("ElementActions: already %d actions, no more is created\n", ElementActions::kMaxActions);
        return;
    }
    // Choice 0 is the "[New Action]" entry, so choice 2 means applicable[1].
    std::unique_ptr<ElementAction> action(ActionRegistry().Create(applicable[size_t(create - 1)], false));
    if (action) {
        actions.push_back(std::move(action));
        serializer.Hint("changed", "");
    }
}

} // namespace

namespace ElementActions {

bool SerializeCount(Serializer& serializer, const char* key, int& count, int limit) {
    const int before = count;
    serializer.SerializeInt(key, count);
    if (serializer.IsReading() && (count < 0 || count > limit)) {
        const int kept = std::clamp(count, 0, limit);
        DebugWarning("\"%s\" %d is outside 0..%d, read as %d (%s)\n", key, count, limit, kept,
                     serializer.SourceName().c_str());
        count = kept;
    }
    // Compared after the clamp: with a limit of 64, a count of 64 that reads 70 ends at 64 and
    // returns false.
    return count != before;
}

void Serialize(Serializer& serializer, RenderObject& model, ElementActionList& actions) {
    int count = int(actions.size());
    serializer.Hint("hide", "");
    SerializeCount(serializer, kCountKey, count, kMaxActions);
    actions.resize(size_t(count)); // surplus actions deleted, new entries empty
    SerializeEntries(serializer, actions);
    SerializeCreateRow(serializer, model, actions);
    // Actions kept from an earlier pass are attached again, so Attach has to cope with repeated
    // calls.
    for (const std::unique_ptr<ElementAction>& action : actions) {
        action->Attach(model);
    }
}

std::vector<std::string> GetApplicable(RenderObject& model) {
    std::vector<std::string> names;
    for (const auto& [name, creator] : ActionRegistry()) {
        // The probe lives only for this question and is never attached, so IsApplicable must
        // answer from the model passed to it.
        std::unique_ptr<ElementAction> probe(creator ? creator() : nullptr);
        if (probe && probe->IsApplicable(model)) {
            names.push_back(name);
        }
    }
    return names;
}

void Update(ElementActionList& actions, float dt) {
    for (const std::unique_ptr<ElementAction>& action : actions) {
        action->Update(dt);
    }
}

} // namespace ElementActions
