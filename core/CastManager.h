#pragma once
// The named casts of the current game state ("global", "bikes", "level", ...). Each
// game state creates its casts in Init, fills them as it creates its objects, and
// clears the manager in Exit after deleting them. Names are case-sensitive and kept
// in name order.
#include "core/Singleton.h"

#include <map>
#include <string>

class Cast;
class Object;

class CastManager : public Singleton<CastManager> {
public:
    // A new empty cast under the name; a cast already there is deleted (its member
    // records, not its objects).
    Cast* CreateCast(const char* name);
    // Null for a name never created, which then keeps a null entry in the map.
    Cast* GetCast(const char* name);
    // The n-th entry in name order, null entries counted; null past the end.
    Cast* GetCastByIndex(int index);
    int GetCount() const { return static_cast<int>(casts.size()); }
    // Deletes every cast and empties the map.
    void Clear();
    // Trace print of every cast and its members.
    void Dump() const;

    // Called for every object as it is destroyed: drops it from every cast.
    static void ObjectDestroyed(Object* object);

private:
    friend class Singleton<CastManager>;
    CastManager();
    ~CastManager() override;

    std::map<std::string, Cast*> casts; // owned
};
