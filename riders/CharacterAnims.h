#pragma once
// The riders' animation settings ("Game Animations" in cast "anims"). Stand-in until the computer riders
// land: a settings object with no values yet.
#include "core/Object.h"
#include "core/Singleton.h"

class CharacterAnims : public Singleton<CharacterAnims>, public Object {
public:
    const char* GetClassName() const override { return "CharacterAnims"; }
    void Serialize(Serializer& serializer, const char* name) override;
    // Frees the loaded animations (none yet).
    void Unload() {}
};
