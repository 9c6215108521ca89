/*
 * Turns a table of slots into loaded kit animations and hands both to clumps. Serialize exchanges
 * each slot's file, flags and time scale; Load reads the clips into one list and stores each
 * clip's position there as the slot's animationIndex; AttachTo passes on the list and the table.
 * The list holds raw pointers it owns, so Unload destroys them before a new Load and at
 * destruction. Load needs the files from Serialize, and AttachTo needs the indices from Load.
 */
#include "riders/CharacterAnims.h"

#include "core/Serializer.h"
#include "riders/detail/AnimUtil.h"

namespace {

constexpr const char* kFileHint = "filename";
constexpr const char* kMirrorKey = "Mirror";
constexpr const char* kDeltaKey = "Delta Anim";
constexpr const char* kTimeScaleKey = "Time Scale";
constexpr int kFallbackSlot = ANM_RIDE_NORMAL;

// Null selects AnimUtil::ReadClip. Load chooses on each run, so a new reader affects later loads
// and not clips already in the list.
AnimUtil::ClipReader clipReader = nullptr;

} // namespace

struct CharacterAnims::Loaded {
    std::vector<kit::gfx::Animation*> clips;
};

struct AnimUtilAccess {
    static const std::vector<kit::gfx::Animation*>& Clips(const CharacterAnims& anims) {
        return anims.loaded->clips;
    }
};

CharacterAnims::CharacterAnims() : slots(kSlots), loaded(std::make_unique<Loaded>()) {}

CharacterAnims::~CharacterAnims() { Unload(); }

void CharacterAnims::Serialize(Serializer& s, const char* name) {
    s.BeginSection(kSectionTitle, name);
    for (int slot = 0; slot < kSlots; ++slot) {
        AnimSlot& entry = slots[slot];
        bool mirror = entry.mirror != 0;
        bool delta = entry.deltaAnim != 0;
        s.Hint(kFileHint, "");
        s.SerializeString(RiderAnimationName(slot), entry.file);
        s.SerializeBool(kMirrorKey, mirror);
        s.SerializeBool(kDeltaKey, delta);
        s.SerializeFloat(kTimeScaleKey, entry.timeScale);
        entry.mirror = mirror;
        entry.deltaAnim = delta;
    }
    s.EndSection();
}

void CharacterAnims::Load() {
    Unload();
    // An index left from an earlier load would point into the old list.
    for (AnimSlot& entry : slots)
        entry.animationIndex = -1;
    auto read = clipReader ? clipReader : &AnimUtil::ReadClip;
    std::vector<kit::gfx::Animation*>& clips = loaded->clips;
    for (AnimSlot& entry : slots) {
        // Read inside the loop because the fallback slot gets its own index there, ahead of the
        // slots that borrow it. If it loads as clip 0, slot 1 without a file takes 0 and slot 2
        // with a file gets 1.
        const int fallback = slots[kFallbackSlot].animationIndex;
        kit::gfx::Animation* clip = entry.file.empty() ? nullptr : read(entry.file);
        if (clip && entry.mirror) {
            // The mirrored clip replaces the source, which is destroyed here. Mirroring comes
            // before MakeDelta so that the delta is made from the mirrored motion.
            kit::gfx::Animation* mirrored = AnimUtil::MirrorAnimation(clip);
            kit::gfx::AnimationDestroy(clip);
            clip = mirrored;
        }
        if (clip && entry.deltaAnim)
            AnimUtil::MakeDelta(clip);
        if (clip) {
            clips.push_back(clip);
            entry.animationIndex = int(clips.size()) - 1;
        }
        if (entry.animationIndex == -1)
            entry.animationIndex = fallback;
    }
}

void CharacterAnims::AttachTo(AnimatedMirrorableClump* clump) const {
    if (!clump)
        return;
    // Each animationIndex counts positions in this list, so the order must be kept.
    for (kit::gfx::Animation* clip : loaded->clips)
        clump->AddAnimation(clip);
    clump->SetAnimSlots(slots);
}

void CharacterAnims::Unload() {
    for (kit::gfx::Animation* clip : loaded->clips)
        kit::gfx::AnimationDestroy(clip);
    loaded->clips.clear();
}

int CharacterAnims::GetLoadedCount() const { return int(loaded->clips.size()); }

const AnimSlot* CharacterAnims::GetSlot(int slot) const {
    return slot >= 0 && slot < kSlots ? &slots[slot] : nullptr;
}

AnimSlot* CharacterAnims::GetSlot(int slot) { return slot >= 0 && slot < kSlots ? &slots[slot] : nullptr; }

bool CharacterAnims::IsDelta(int slot) const {
    const AnimSlot* entry = GetSlot(slot);
    return entry && entry->deltaAnim;
}

float CharacterAnims::GetTimeScale(int slot) const {
    const AnimSlot* entry = GetSlot(slot);
    return entry ? entry->timeScale : 1.0f;
}

void AnimUtil::SetClipReader(ClipReader reader) { clipReader = reader; }

kit::gfx::Animation* AnimUtil::LoadedClip(const CharacterAnims& anims, int index) {
    const auto& clips = AnimUtilAccess::Clips(anims);
    return index >= 0 && index < int(clips.size()) ? clips[index] : nullptr;
}
