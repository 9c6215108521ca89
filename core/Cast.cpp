/*
 * Keeps an ordered list of small owned records that point at objects owned elsewhere. Add and
 * Remove also set or clear the object's name, whereas Clear and Forget only drop records, Forget
 * because its object is already being destroyed.
 */
#include "core/Cast.h"

#include "core/Debug.h"
#include "core/Object.h"

#include <algorithm>

const std::string& CastMember::GetName() const {
    static const std::string none;
    return object ? object->GetName() : none;
}

Cast::~Cast() { Clear(); }

bool Cast::Add(Object* object, const char* name, int dynamic) {
    // The name lives in the object, not in the record, so adding it to another cast renames it in
    // both.
    object->SetName(name);
    auto member = std::make_unique<CastMember>();
    member->object = object;
    member->dynamic = dynamic;
    members.push_back(std::move(member));
    return true;
}

bool Cast::Remove(Object* object) {
    auto found = std::find_if(members.begin(), members.end(),
                              [object](const std::unique_ptr<CastMember>& m) { return m->object == object; });
    if (found == members.end()) {
        return false;
    }
    members.erase(found);
    object->SetName(nullptr);
    return true;
}

void Cast::Clear() { members.clear(); }

void Cast::Dump() const {
    DebugTrace("    Cast Members:\n");
    for (const auto& member : members) {
        DebugTrace("        %s\n", member->GetName().c_str());
    }
}

void Cast::Forget(Object* object) {
    std::erase_if(members, [object](const std::unique_ptr<CastMember>& m) { return m->object == object; });
}
