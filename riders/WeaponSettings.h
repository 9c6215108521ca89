#pragma once
// The combat numbers of every weapon kind and of bare-handed fighting ("Weapons" in
// cast "weapons", read from "weapons.txt" on every level load; the values stay for
// later levels and the menus). The rider's attacks read range, rate, damage and block
// percentage of a kind; the computer riders weigh crates by desirability and pick-up
// percentage. Stamina and punch and kick damage are read through the effective
// getters, which cap each at the value in effect at the last UpdateDerivedValues (the
// in-game state runs it once per level load, before it reads "weapons.txt").
#include "core/Object.h"
#include "core/Singleton.h"
#include "riders/Weapon.h"

class WeaponSettings : public Singleton<WeaponSettings>, public Object {
public:
    struct WeaponParams {
        float range, rate, damage, blockPercentage, desirability, aiPickupPercentage;
    };
    struct CharacterParams {
        float stamina, punchRange, punchDamage, kickRange, kickDamage;
    };

    // Public so that tools and tests can make a fresh record with the constructor values.
    WeaponSettings();
    const char* GetClassName() const override { return "WeaponSettings"; }
    // Section "Weapon Settings": a "weapon params" section per kind typed by its name;
    // then, inside it too, "Character Settings" with "character params" of "All Characters".
    void Serialize(Serializer& serializer, const char* name) override;

    // By kind; 0 for a kind without settings (WEAPON_NONE among them).
    float GetRange(int kind) const { return Params(kind).range; }
    float GetRate(int kind) const { return Params(kind).rate; }
    float GetDamage(int kind) const { return Params(kind).damage; }
    float GetBlockPercentage(int kind) const { return Params(kind).blockPercentage; }
    float GetDesirability(int kind) const { return Params(kind).desirability; }
    float GetPickupPercentage(int kind) const { return Params(kind).aiPickupPercentage; }

    // The caps of the effective values from the character parameters as they are now.
    void UpdateDerivedValues();
    // By rider type; all rider types share the one "All Characters" record.
    float GetEffectiveStamina(int riderType) const;
    float GetEffectivePunchDamage(int riderType) const;
    float GetEffectiveKickDamage(int riderType) const;

    WeaponParams weapons[Weapon::kModelKinds];
    CharacterParams character;

    // The derived values, 0 until the first UpdateDerivedValues.
    float staminaThreshold = 0.0f, staminaReference = 0.0f, staminaRatio = 0.0f;
    float damageThreshold = 0.0f, damageReference = 0.0f, damageRatio = 0.0f;

private:
    const WeaponParams& Params(int kind) const;
};
