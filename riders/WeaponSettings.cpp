/*
 * Stores the tunable combat numbers, starting from built-in defaults that Serialize can replace.
 * UpdateDerivedValues takes a snapshot of stamina and the stronger bare-handed damage, and the
 * effective getters limit the current values against it. The order matters: values changed after
 * the snapshot are held to the earlier limits until it is taken again.
 */
#include "riders/WeaponSettings.h"

#include "core/Serializer.h"

#include <algorithm>

namespace {

// One row per kind in WeaponKind order, with columns in WeaponParams order: the second row gives
// the lead pipe range 2.0, rate 1.6 and damage 0.7.
constexpr WeaponSettings::WeaponParams kDefaultWeapons[Weapon::kModelKinds] = {
    {1.6f, 1.7f, 0.4f, 0.5f, 1.0f, 1.0f},   {2.0f, 1.6f, 0.7f, 0.5f, 4.0f, 1.0f},
    {2.0f, 1.3f, 0.8f, 0.5f, 9.0f, 1.0f},   {2.0f, 0.9f, 1.0f, 0.5f, 11.0f, 1.0f},
    {2.0f, 1.0f, 0.5f, 0.5f, 7.0f, 1.0f},   {20.0f, 0.3f, 3.0f, 0.5f, 15.0f, 0.15f},
    {1.3f, 0.2f, 3.0f, 0.5f, 13.0f, 0.25f}, {1.3f, 0.2f, 3.0f, 0.5f, 13.0f, 0.25f},
};
constexpr WeaponSettings::CharacterParams kDefaultCharacter{1.0f, 1.3f, 0.4f, 1.3f, 0.4f};
constexpr WeaponSettings::WeaponParams kNoWeapon{};
// The share of a value above its threshold that still counts (none: the threshold caps).
constexpr float kThresholdShare = 0.2f;
constexpr float kAboveShare = 0.8f;

// Slope for the part of a value above the threshold. Threshold 1 and reference 2 give 0.2 / 0.8 =
// 0.25. Equal arguments return 0, which avoids a division by zero and makes the threshold a hard
// cap.
float Ratio(float threshold, float reference) {
    if (reference == threshold)
        return 0.0f;
    return threshold * kThresholdShare / ((reference - threshold) * kAboveShare);
}

// With threshold 1 and ratio 0.25 a value of 1.5 becomes 1.125; with ratio 0 it becomes 1.
float Effective(float value, float threshold, float ratio) {
    return value <= threshold ? value : threshold + (value - threshold) * ratio;
}

} // namespace

WeaponSettings::WeaponSettings() : character(kDefaultCharacter) {
    std::copy(std::begin(kDefaultWeapons), std::end(kDefaultWeapons), std::begin(weapons));
}

const WeaponSettings::WeaponParams& WeaponSettings::Params(int kind) const {
    return kind >= 0 && kind < Weapon::kModelKinds ? weapons[kind] : kNoWeapon;
}

void WeaponSettings::Serialize(Serializer& s, const char* name) {
    s.BeginSection("Weapon Settings", name);
    for (int kind = 0; kind < Weapon::kModelKinds; ++kind) {
        WeaponParams& p = weapons[kind];
        s.BeginSection("weapon params", Weapon::KindName(kind));
        s.SerializeFloat("range", p.range);
        s.SerializeFloat("rate", p.rate);
        s.SerializeFloat("damage", p.damage);
        s.SerializeFloat("blockpercentage", p.blockPercentage);
        s.SerializeFloat("desirability", p.desirability);
        s.SerializeFloat("AIPickupPercentage", p.aiPickupPercentage);
        s.EndSection();
    }
    // Inside the weapons' section: a settings block is one outermost section.
    s.BeginSection("Character Settings", name);
    s.BeginSection("character params", "All Characters");
    s.SerializeFloat("stamina", character.stamina);
    s.SerializeFloat("punch_range", character.punchRange);
    s.SerializeFloat("punch_damage", character.punchDamage);
    s.SerializeFloat("kick_range", character.kickRange);
    s.SerializeFloat("kick_damage", character.kickDamage);
    s.EndSection();
    s.EndSection();
    s.EndSection();
}

// Threshold and reference get the same number, so both ratios come out 0 and the getters cap. With
// the default punch and kick damage of 0.4 the cap is 0.4; a kick damage later read as 0.6 still
// yields 0.4. A value that is not positive leaves its cap at 0.
void WeaponSettings::UpdateDerivedValues() {
    staminaThreshold = staminaReference = 0.0f;
    damageThreshold = damageReference = 0.0f;
    // Kick damage on a tie.
    const float strongest =
        character.punchDamage > character.kickDamage ? character.punchDamage : character.kickDamage;
    if (strongest > 0.0f)
        damageThreshold = damageReference = strongest;
    if (character.stamina > 0.0f)
        staminaThreshold = staminaReference = character.stamina;
    staminaRatio = Ratio(staminaThreshold, staminaReference);
    damageRatio = Ratio(damageThreshold, damageReference);
}

float WeaponSettings::GetEffectiveStamina(int) const {
    return Effective(character.stamina, staminaThreshold, staminaRatio);
}

float WeaponSettings::GetEffectivePunchDamage(int) const {
    return Effective(character.punchDamage, damageThreshold, damageRatio);
}

float WeaponSettings::GetEffectiveKickDamage(int) const {
    return Effective(character.kickDamage, damageThreshold, damageRatio);
}
