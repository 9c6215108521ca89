#pragma once
// The link to the desktop editor ("Remote Editor" in cast "misc"). Stand-in until the
// editor lands: a settings object with no connection.
#include "core/Object.h"

class RemoteEditor : public Object {
public:
    const char* GetClassName() const override { return "RemoteEditor"; }
    void Serialize(Serializer& serializer, const char* name) override;
};
