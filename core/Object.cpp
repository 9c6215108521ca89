#include "core/Object.h"

#include <algorithm>
#include <vector>

namespace {

struct Listener {
    Object::DestroyListener listener;
    void* user;
};

// Never freed: objects are destroyed until the very end of the program.
std::vector<Listener>& Listeners() {
    static auto* listeners = new std::vector<Listener>();
    return *listeners;
}

} // namespace

Object::~Object() {
    // By index: a listener may remove itself while it is told.
    std::vector<Listener>& listeners = Listeners();
    for (size_t i = 0; i < listeners.size(); ++i) {
        listeners[i].listener(this, listeners[i].user);
    }
}

void Object::Serialize(Serializer&, const char*) {}

void Object::SetName(const char* newName) {
    if (!newName) {
        name.clear();
        return;
    }
    // assign() copes with a pointer into the current name.
    name.assign(newName);
}

void Object::AddDestroyListener(DestroyListener listener, void* user) {
    if (listener) {
        Listeners().push_back({listener, user});
    }
}

void Object::RemoveDestroyListener(DestroyListener listener, void* user) {
    std::vector<Listener>& listeners = Listeners();
    listeners.erase(std::remove_if(listeners.begin(), listeners.end(),
                                   [&](const Listener& held) { return held.listener == listener && held.user == user; }),
                    listeners.end());
}
