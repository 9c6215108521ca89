/*
 * Saves and loads a row of flare sprites and draws them for one light. Serialize settles the
 * number of entries before it goes through them, and on a read it also turns each texture name
 * into the pointer that Render draws with. Render projects the light into the view, sets the
 * shared states once, then sets texture and blend per entry and hands the light's view fractions
 * to Place. Place works from its arguments alone and touches no render state.
 */
#include "elements/Lensflares.h"

#include "core/Debug.h"
#include "core/Serializer.h"
#include "elements/ClumpElement.h"
#include "elements/ElementAction.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/texture.h"
#include "render/Camera.h"
#include "render/RenderStateSaver.h"
#include "render/RenderUtil.h"
#include "render/RwGraphics.h"
#include "render/Texture.h"
#include "render/TextureManager.h"
#include "render/ViewProjection.h"

#include <algorithm>
#include <cmath>

namespace {
namespace gfx = kit::gfx;

constexpr float kViewCentre = 0.5f;
// The flares are at most this opaque (a share of their colour's alpha), with the light
// on the centre, and gone with the light this far from it.
constexpr float kFadeRadius = 0.5f;
// "Do Scale" divides by the light's distance from the centre, never by less.
constexpr float kSmallestScaleDistance = 0.05f;
constexpr float kWholeTexture[4] = {0.0f, 0.0f, 1.0f, 1.0f};
constexpr const char* kCountKey = "count";

void SerializeEntry(Serializer& serializer, Lensflares::Entry& entry) {
    serializer.Hint("filename", "");
    serializer.SerializeString("Texture", entry.textureName);
    serializer.SerializeFloat("Distance", entry.distance);
    serializer.SerializeFloat("Size", entry.size);
    serializer.SerializeFloat("Offset", entry.offset);
    serializer.Hint("angle", "");
    serializer.SerializeFloat("Rotation", entry.rotation);
    serializer.SerializeBool("Do Rotate", entry.doRotate);
    serializer.SerializeBool("Do Scale", entry.doScale);
    serializer.SerializeColor("Color", entry.colour);
    SerializeBlendFunction(serializer, "Blend Src", entry.blendSource);
    SerializeBlendFunction(serializer, "Blend Dest", entry.blendDestination);
    // On a write the texture pointer is left as it is; just a read can have changed the name, so
    // the lookup below belongs to reads.
    if (!serializer.IsReading())
        return;
    // An empty name clears the pointer, so an entry whose texture was removed in the settings
    // stops drawing instead of keeping the earlier one.
    entry.texture = entry.textureName.empty()
                        ? nullptr
                        : TextureManager::Instance()->GetTexture(entry.textureName.c_str(), nullptr, false);
    if (!entry.textureName.empty() && !entry.texture)
        DebugWarning("Lensflares: no texture \"%s\" (%s): its flare draws nothing\n",
                     entry.textureName.c_str(), serializer.SourceName().c_str());
}

// The states every flare shares; the texture and the blend are set per entry.
void SetSharedStates(RenderStateSaver& states) {
    states.Set(gfx::kStateShadeMode, gfx::kShadeFlat);
    states.Set(gfx::kStateVertexAlpha, 1);
    states.Set(gfx::kStateTextureAddress, gfx::kAddressClamp);
    states.Set(gfx::kStateZWrite, 0);
    states.Set(gfx::kStateZTest, 0);
    states.Set(gfx::kStateFog, 0);
}

// The 2-D drawing functions set no states of their own while the flares draw (the
// flares set theirs); the switch is back as it was at the end of the scope.
class FlareStates {
public:
    // The old value is kept rather than assumed to be true, so the switch also comes back right
    // when the caller had already turned it off.
    FlareStates() : before(RenderUtil::setRenderStates2D) { RenderUtil::setRenderStates2D = false; }
    ~FlareStates() { RenderUtil::setRenderStates2D = before; }
    FlareStates(const FlareStates&) = delete;
    FlareStates& operator=(const FlareStates&) = delete;

private:
    bool before;
};
} // namespace

Lensflares::Entry::Entry() : blendSource(gfx::kBlendSrcAlpha), blendDestination(gfx::kBlendOne) {}

void Lensflares::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection(GetClassName(), name);
    GameElement::Serialize(serializer, name);
    serializer.SerializeVector3("Light Position", position);
    int count = int(entries.size());
    ElementActions::SerializeCount(serializer, kCountKey, count, kMaxEntries);
    if (count != int(entries.size())) {
        // Entries that both counts share keep their values: from 3 to 5 the first three stay and
        // two default ones join, from 5 to 3 the last two are dropped. This must come before the
        // loop, which goes through exactly as many entries as there are now.
        entries.resize(size_t(count));
        serializer.Hint("changed", "");
    }
    for (Entry& entry : entries)
        SerializeEntry(serializer, entry);
    serializer.EndSection();
}

Lensflares::Sprite Lensflares::Place(const Entry& entry, float x, float y, float width, float height) {
    const float toCentreX = kViewCentre - x, toCentreY = kViewCentre - y;
    const float fromCentre = std::sqrt(toCentreX * toCentreX + toCentreY * toCentreY);
    Sprite sprite;
    // The offset runs along the line turned by a quarter, (-toCentreY, toCentreX), so it shrinks
    // with the line and vanishes with the light on the centre.
    sprite.x = (x + entry.distance * toCentreX - entry.offset * toCentreY) * width;
    sprite.y = (y + entry.distance * toCentreY + entry.offset * toCentreX) * height;
    sprite.colour = entry.colour;
    sprite.colour.a *= std::clamp(kFadeRadius - fromCentre, 0.0f, 1.0f);
    // With x as the first argument the angle is counted from the y axis. On the centre both are 0
    // and atan2 gives 0, which leaves the entry's own rotation.
    sprite.angle = entry.rotation + (entry.doRotate ? std::atan2(toCentreX, toCentreY) : 0.0f);
    sprite.size = entry.doScale ? entry.size / std::max(fromCentre, kSmallestScaleDistance) : entry.size;
    return sprite;
}

void Lensflares::Render() {
    Camera* camera = RwGraphics::Instance()->GetCamera();
    if (!camera || !camera->GetRwCamera() || !IsInDisplayRange())
        return;
    const ViewPoint light = ProjectToView(*camera->GetRwCamera(), position);
    if (!light.inFront)
        return;
    const float width = camera->GetWidth(), height = camera->GetHeight();
    RenderStateSaver states;
    SetSharedStates(states);
    FlareStates flareStates;
    // The flares are drawn in the order of the list, which matters for blends whose result depends
    // on what is already there.
    for (const Entry& entry : entries) {
        if (!entry.texture)
            continue;
        states.Set(gfx::kStateTextureRaster, gfx::RasterHandle(entry.texture->GetRaster()));
        states.Set(gfx::kStateSrcBlend, entry.blendSource);
        states.Set(gfx::kStateDestBlend, entry.blendDestination);
        const Sprite sprite = Place(entry, light.x, light.y, width, height);
        // Left and top corner, then the two sides: Place gives the centre, so half the size is
        // taken off. The centre is passed again below as the point to turn about.
        const float rect[4] = {sprite.x - 0.5f * sprite.size, sprite.y - 0.5f * sprite.size, sprite.size,
                               sprite.size};
        RenderUtil::DrawRotatedSprite(entry.texture->GetRaster(), rect, kWholeTexture, sprite.x, sprite.y,
                                      sprite.angle, sprite.colour);
    }
}
