#pragma once
// A cast is a named list of tunable objects: the unit in which object settings are
// loaded and saved (one settings file per cast) and the grouping of the editor's
// object tree. Adding an object to a cast is what gives the object its name. A cast
// never owns its objects; an object destroyed while it is a member drops out of its
// casts by itself (see CastManager), so no cast ever holds a dangling member.
#include <memory>
#include <string>
#include <vector>

class Object;

struct CastMember {
    Object* object = nullptr; // not owned
    int dynamic = 0;          // 1: made at run time from a "DYNAMIC OBJECT START" block or the editor

    const std::string& GetName() const;
};

class Cast {
public:
    Cast() = default;
    ~Cast();
    Cast(const Cast&) = delete;
    Cast& operator=(const Cast&) = delete;

    // Names the object (a copy of the text) and appends it; names may repeat.
    bool Add(Object* object, const char* name, int dynamic = 0);
    // Drops the first record of the object and leaves the object nameless; false
    // when it is not a member.
    bool Remove(Object* object);
    // Drops every record; the objects are untouched.
    void Clear();
    // Trace print of the member names.
    void Dump() const;

    int GetCount() const { return static_cast<int>(members.size()); }
    CastMember* GetMember(int index) { return members[static_cast<size_t>(index)].get(); }
    const std::vector<std::unique_ptr<CastMember>>& GetMembers() const { return members; }

    // Drops every record of the object without touching it (it is being destroyed).
    void Forget(Object* object);

private:
    std::vector<std::unique_ptr<CastMember>> members;
};
