#pragma once
// The one table of rider animations shared by every rider model ("Game Animations" in
// cast "anims", read from "anims.txt"). It names the 87 slots of RiderTables.h; for each
// the settings give a clip file, whether to mirror it left to right, whether it plays
// as a delta over the base animation, and a time scale. When the first rider model is
// built, Load reads every named clip (mirrored, then made a delta, as flagged) and
// AttachTo hands the loaded clips and a copy of the slot table to each animated level.
// A slot without a usable clip plays slot 0's; when slot 0 fails too it plays none.
//
// The kit-side work (reading, mirroring, packing key frames, deltas) lives in
// riders/detail/AnimUtil.h; no kit type shows here.
#include "core/Object.h"
#include "core/Singleton.h"
#include "render/AnimatedClump.h"
#include "riders/RiderTables.h"

#include <memory>
#include <vector>

class AnimatedMirrorableClump;

class CharacterAnims : public Singleton<CharacterAnims>, public Object {
public:
    static constexpr int kSlots = ANM_COUNT;
    static constexpr const char* kSectionTitle = "Male Animations";

    CharacterAnims();
    ~CharacterAnims() override;
    const char* GetClassName() const override { return "CharacterAnims"; }
    // Per slot in order: the hint "filename", the file under the slot's ANM_ name, then
    // "Mirror", "Delta Anim" and "Time Scale" (the same keys 87 times, matched in order).
    void Serialize(Serializer& serializer, const char* name) override;

    // Reads every slot's clip (the list is emptied first; every index starts at -1).
    void Load();
    // Every loaded clip to the clump in list order, then a copy of the slot table.
    void AttachTo(AnimatedMirrorableClump* clump) const;
    // Frees the loaded clips; the slot table (indices included) stays. A second call
    // does nothing.
    void Unload();

    int GetLoadedCount() const;
    const std::vector<AnimSlot>& GetSlots() const { return slots; }
    // The slot's record; null outside 0..86.
    const AnimSlot* GetSlot(int slot) const;
    AnimSlot* GetSlot(int slot);
    bool IsDelta(int slot) const;
    float GetTimeScale(int slot) const;

    struct Loaded; // the kit clips, in load order

private:
    std::vector<AnimSlot> slots;
    std::unique_ptr<Loaded> loaded;
    friend struct AnimUtilAccess;
};
