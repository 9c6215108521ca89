#pragma once
// A placed fast particle system (dust, smoke, sparks). It keeps simulating outside its
// display distance but is drawn only within it. Clones (the second player's sparks,
// a rider's fire) take this element's settings whenever they are read here.
#include "elements/ParticleElement.h"
#include "render/FastParticleSystem.h"

#include <vector>

class File;

class GeFastParticleSystem : public ParticleElement {
public:
    GeFastParticleSystem() = default;
    ~GeFastParticleSystem() override;
    GeFastParticleSystem(const GeFastParticleSystem&) = delete;
    GeFastParticleSystem& operator=(const GeFastParticleSystem&) = delete;

    const char* GetClassName() const override { return "GeFastParticleSystem"; }
    void Update(float dt) override;
    void Render() override;
    RenderObject* GetSystem() const override { return const_cast<FastParticleSystem*>(&system); }
    FastParticleSystem* GetParticleSystem() { return &system; }

    // A new element with this one's settings (not in any cast, owned by the caller),
    // kept in the clone list until RemoveClone or this element's end.
    GeFastParticleSystem* Clone();
    void RemoveClone(GeFastParticleSystem* clone);
    // This element's settings into every clone.
    void UpdateClones();
    // The whole settings block written and read back into the other element. A block
    // longer than the largest copy room (1 MiB) is not copied at all, with a log line:
    // never half a block.
    void CopySettingsTo(GeFastParticleSystem* other);
    void Translate(const Vector3& offset) { system.Translate(offset); }
    const std::vector<GeFastParticleSystem*>& GetClones() const { return clones; }

protected:
    void SettingsRead() override { UpdateClones(); }

private:
    // This element's whole block in a memory file (the caller closes it); null when it
    // does not fit the largest room.
    File* WriteSettingsToMemory();

    FastParticleSystem system;
    std::vector<GeFastParticleSystem*> clones; // not owned
    GeFastParticleSystem* source = nullptr;    // the element this is a clone of
};
