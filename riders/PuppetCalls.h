#pragma once
// What the rider's commands and jack call of the puppet's actions and hit events.
// Stand-in until the puppet's actions land: no action plays and no hit event fires.
class CharacterPuppet;

inline void PuppetPlayAction(CharacterPuppet*, int) {}
inline void PuppetPlayActionPingPong(CharacterPuppet*, int) {}
inline bool PuppetIsActionPlaying(const CharacterPuppet*) { return false; }
inline float PuppetGetActionProgress(const CharacterPuppet*) { return 1.0f; }
inline int PuppetGetCurrentAnimation(const CharacterPuppet*) { return -1; }
inline void PuppetSetHitEvent(CharacterPuppet*, float, int, bool) {}
inline int PuppetTakeHitEvent(CharacterPuppet*) { return -1; }
inline void PuppetSetWeaponBusy(CharacterPuppet*, bool) {}
inline void PuppetSetDeferredWeapon(CharacterPuppet*, int) {}
