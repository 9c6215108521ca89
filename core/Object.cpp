#include "core/Object.h"

namespace {
Object::DestroyHook destroyHook = nullptr;
}

Object::~Object() {
    if (destroyHook) {
        destroyHook(this);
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

void Object::SetDestroyHook(DestroyHook hook) { destroyHook = hook; }
