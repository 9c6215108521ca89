#pragma once
// The weapons' settings ("Weapons" in cast "weapons"). Stand-in until the computer riders land: a settings
// object with no values yet.
#include "core/Object.h"
#include "core/Singleton.h"

class WeaponSettings : public Singleton<WeaponSettings>, public Object {
public:
    const char* GetClassName() const override { return "WeaponSettings"; }
    void Serialize(Serializer& serializer, const char* name) override;
    // The values computed from the settings (none yet).
    void UpdateDerivedValues() {}
    // Kind 4's "rate": the seconds of arc a full stun gun holds.
    float stunGunRate = 1.0f;
};
