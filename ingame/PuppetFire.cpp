/*
 * Supplies burning puppets with fire through one FireSystems object registered with
 * CharacterPuppet. CloneFire copies the installed template and returns the copy's emitter, which
 * is then the handle for moving, updating, drawing and releasing that copy. Remove clears only the
 * template and the haze, so emitters handed out earlier still find their clones in the map.
 */
#include "ingame/PuppetFire.h"

#include "elements/GeFastParticleSystem.h"
#include "elements/ParticleElement.h"
#include "riders/CharacterPuppet.h"

#include <map>

namespace {

class FireSystems : public PuppetParticles {
public:
    ParticleEmitter* CloneFire() override {
        GeFastParticleSystem* clone = fireTemplate ? fireTemplate->Clone() : nullptr;
        if (!clone)
            return nullptr;
        ParticleEmitter* emitter = clone->GetParticleSystem();
        clones[emitter] = clone;
        return emitter;
    }
    // The clone leaves its template's list as it is deleted.
    void ReleaseFire(ParticleEmitter* emitter) override {
        if (GeFastParticleSystem* clone = Find(emitter)) {
            // Erased before the delete, so that the map holds no entry for a freed clone.
            clones.erase(emitter);
            delete clone;
        }
    }
    ParticleEmitter* HeatHaze() override { return heatHaze; }
    void MoveFire(ParticleEmitter* emitter, const Vector3& offset) override {
        if (GeFastParticleSystem* clone = Find(emitter))
            clone->Translate(offset);
    }
    void UpdateFire(ParticleEmitter* emitter, float dt) override {
        if (GeFastParticleSystem* clone = Find(emitter))
            clone->Update(dt);
    }
    void RenderFire(ParticleEmitter* emitter) override {
        if (GeFastParticleSystem* clone = Find(emitter))
            clone->Render();
    }

    GeFastParticleSystem* fireTemplate = nullptr;
    ParticleEmitter* heatHaze = nullptr;

private:
    GeFastParticleSystem* Find(ParticleEmitter* emitter) const {
        auto found = clones.find(emitter);
        return found == clones.end() ? nullptr : found->second;
    }
    std::map<ParticleEmitter*, GeFastParticleSystem*> clones;
};

// Built on first use and kept until the program ends, so the pointer given to CharacterPuppet
// outlives each level.
FireSystems& Systems() {
    static FireSystems systems;
    return systems;
}

} // namespace

void PuppetFire::Install(GeFastParticleSystem* fireTemplate, GameElement* heatHaze) {
    FireSystems& systems = Systems();
    systems.fireTemplate = fireTemplate;
    auto* element = dynamic_cast<ParticleElement*>(heatHaze);
    // A missing element, or one of another type, leaves the haze null.
    systems.heatHaze = element ? dynamic_cast<ParticleEmitter*>(element->GetSystem()) : nullptr;
    CharacterPuppet::SetParticles(&systems);
}

void PuppetFire::Remove() {
    Systems().fireTemplate = nullptr;
    Systems().heatHaze = nullptr;
}
