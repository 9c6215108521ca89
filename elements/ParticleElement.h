#pragma once
// What the four particle-system elements share: the wrapped system (owned), a quality
// level below which the element is neither updated nor drawn (the effects quality of
// GameParameters, 0 low .. 2 high), a fog switch for its draw and a sorting offset
// subtracted from its camera distance (never below 0). Each element's settings block
// is a section named after its class: the GameElement part, "Base Position", "Base
// Rotation", "quality", "enable fog", "sorting offset" and the system's own settings
// as the nested object "particle system". Reading sets the place again, so that the
// system takes it. A parented element's own place is relative to its parent: each
// Update first puts the system where the parent carries it (the parent's position plus
// the parent's rotation applied to the element's, the parent's rotation times the
// element's), so a moved parent moves its smoke in the same frame. A GeFastParticleSystem
// updates under a SceneryRandomScope: the particles it makes of itself draw from the
// scenery's generator, never from the race's (level 1's chimney smoke; the ground and
// effect systems make none of their own, they are emitted into). A GeParticleSystem (the start line's smoke) still draws from the
// race's: the race's sequence was tuned with it.
#include "elements/GameElement.h"

class ParticleElement : public GameElement {
public:
    void Serialize(Serializer& serializer, const char* name) override;
    void SetPosition(const Vector3& newPosition) override;
    void SetRotation(const Quaternion& newRotation) override;
    // The system's distance from the camera (where a parent carries it), less the
    // sorting offset, never below 0.
    float GetCameraDistance() override;
    // Within "displayDistance" of the camera (GameSettings' element display distance
    // when it is 0), after the sorting offset.
    bool IsInSortedDisplayRange();
    // The element's quality is at most the effects quality.
    bool PassesQuality() const;
    // The system's draw with fog as the element says, when the visible bit is set and
    // the quality passes.
    void RenderSystem();
    // Configured status bits are not copied at a settings read.
    void ResetStatus() override {}

    virtual RenderObject* GetSystem() const = 0;

    bool enableFog = true;
    int quality = 0;
    float sortingOffset = 0.0f;

protected:
    // The system to where the parent carries the element's own place; nothing without
    // a parent. Every Update starts with it.
    void FollowParent();
    // After a settings read (the clones of GeFastParticleSystem follow).
    virtual void SettingsRead() {}
};
