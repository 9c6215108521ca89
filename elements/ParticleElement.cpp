/*
 * Ties a particle system to its element's settings, place and visibility. The setters write both
 * the element's own place and the system's, while FollowParent moves the system alone, so the
 * relative place of a parented element survives. Distance and range are therefore measured from
 * the system.
 */
#include "elements/ParticleElement.h"

#include "core/Serializer.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "kit/gfx/engine.h"
#include "render/RenderStateSaver.h"

#include <algorithm>

void ParticleElement::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection(GetClassName(), name);
    GameElement::Serialize(serializer, name);
    serializer.SerializeVector3("Base Position", position);
    serializer.SerializeQuaternion("Base Rotation", rotation);
    serializer.Hint("combobox", "[low][medium][high]");
    serializer.SerializeInt("quality", quality);
    serializer.SerializeBool("enable fog", enableFog);
    serializer.SerializeFloat("sorting offset", sortingOffset);
    serializer.Hint("popup", "");
    serializer.SerializeObject("particle system", GetSystem());
    serializer.EndSection();
    // The reads above fill the element's fields directly, so the setters run afterwards to bring
    // the system there, once its own settings have been read too. SettingsRead comes last and
    // finds the system placed.
    if (serializer.IsReading()) {
        SetPosition(position);
        SetRotation(rotation);
        SettingsRead();
    }
}

void ParticleElement::SetPosition(const Vector3& newPosition) {
    position = newPosition;
    GetSystem()->SetPosition(newPosition);
}

void ParticleElement::SetRotation(const Quaternion& newRotation) {
    rotation = newRotation;
    GetSystem()->SetRotation(newRotation);
}

void ParticleElement::FollowParent() {
    if (!isParented)
        return;
    GetSystem()->SetPosition(ParentedPosition());
    GetSystem()->SetRotation(ParentedRotation());
}

float ParticleElement::GetCameraDistance() {
    // From where the system is: a parented element's own place is relative to its parent.
    const Vector3 at = *GetSystem()->GetPosition();
    // A system 30 away with an offset of 5 counts as 25 away; with an offset of 40 it counts as 0.
    // A negative offset moves it further off.
    return std::max((at - CameraPositionSource::Get().GetCameraPosition()).Length() - sortingOffset, 0.0f);
}

bool ParticleElement::IsInSortedDisplayRange() {
    const float range =
        displayDistance != 0 ? float(displayDistance) : GameSettings::Instance()->gameElementDisplayDistance;
    return GetCameraDistance() <= range;
}

bool ParticleElement::PassesQuality() const { return GameParameters::Instance()->effectsQuality >= quality; }

void ParticleElement::RenderSystem() {
    // Checked before the saver is made, so a hidden element changes no render state.
    if ((statusFlags & kVisible) == 0 || !PassesQuality())
        return;
    RenderStateSaver states;
    states.Set(kit::gfx::kStateFog, enableFog ? 1 : 0);
    GetSystem()->Render();
}
