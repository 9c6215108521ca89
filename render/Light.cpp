// The game's lights over kit lights.
#include "render/Light.h"

#include "core/Debug.h"
#include "core/Serializer.h"
#include "kit/gfx/frame.h"
#include "kit/gfx/world.h"
#include "render/RwMatrixConvert.h"

namespace RenderWare {

// Builds the kit light and its frame completely before touching the wrapper, so a failure at any
// step releases what was made and leaves the light as it was.
bool CreateLight(Light* light, int type) {
    kit::gfx::Light* rpLight = kit::gfx::LightCreate(type);
    if (!rpLight) {
        DebugError("RenderWare::CreateLight: Failed to create light.\n");
        return false;
    }
    kit::gfx::Frame* frame = kit::gfx::FrameCreate();
    if (!frame) {
        DebugError("RenderWare::CreateLight: Failed to create light frame.\n");
        kit::gfx::LightDestroy(rpLight);
        return false;
    }
    if (!kit::gfx::LightSetFrame(rpLight, frame)) {
        DebugError("RenderWare::CreateLight: Failed to associate frame with light.\n");
        kit::gfx::FrameDestroy(frame);
        kit::gfx::LightDestroy(rpLight);
        return false;
    }
    // An earlier kit light goes only now that its replacement is complete. The stored flags,
    // colour and intensity are then pushed into the new one; the frame is not posed here, which
    // callers that need a direction do through ApplyFrame.
    if (light->rpLight)
        light->Destroy();
    light->rpLight = rpLight;
    light->ApplyFlags();
    light->SetColor(light->color, light->intensity);
    return true;
}

} // namespace RenderWare

Light::~Light() {
    if (rpLight)
        Destroy();
}

void Light::Destroy() {
    if (!rpLight)
        return;
    // The frame is fetched first because detaching loses the only path to it, and it is detached
    // before being destroyed so the kit light does not refer to a dead frame.
    kit::gfx::Frame* frame = kit::gfx::LightGetFrame(rpLight);
    kit::gfx::LightSetFrame(rpLight, nullptr);
    kit::gfx::FrameDestroy(frame);
    kit::gfx::LightDestroy(rpLight);
    rpLight = nullptr;
}

void Light::ApplyFlags() {
    // Only the two low bits reach the kit: flags 0x203 give 3. The higher bits stay in the
    // wrapper.
    if (rpLight)
        kit::gfx::LightSetFlags(rpLight, enabled ? (flags & 3) : 0);
}

void Light::SetEnabled(bool on) {
    enabled = on;
    ApplyFlags();
}

void Light::SetFlags(int newFlags) {
    flags = newFlags;
    ApplyFlags();
}

void Light::SetColor(const Color& newColor, float newIntensity) {
    color = newColor;
    intensity = newIntensity;
    if (rpLight) {
        // The kit gets the colour already multiplied by the intensity, while the members keep them
        // apart so either can change later. Red 0.5 at intensity 2 is sent as 1.0. Nothing is
        // clamped, and alpha is fixed at 1.
        kit::gfx::LightSetColour(rpLight,
                                 {color.r * intensity, color.g * intensity, color.b * intensity, 1.0f});
    }
}

kit::gfx::Frame* Light::GetFrame() const { return rpLight ? kit::gfx::LightGetFrame(rpLight) : nullptr; }

void Light::ApplyFrame() {
    kit::gfx::Frame* frame = GetFrame();
    if (!frame)
        return;
    // The matrix is rebuilt from both stored values, so setting one keeps the other. Without a kit
    // light the values are just stored.
    RwMatrixFromPositionRotation(position, orientation, frame->modelling);
    kit::gfx::FrameUpdateObjects(frame);
}

void Light::SetPosition(const Vector3& newPosition) {
    position = newPosition;
    ApplyFrame();
}

void Light::SetRotation(const Quaternion& newRotation) {
    orientation = newRotation;
    ApplyFrame();
}

void Light::SerializeValues(Serializer& serializer) {
    serializer.SerializeBool("Enabled", enabled);
    // Each flag bit is shown as its own bool and the bits are packed again below, so bits outside
    // these four are dropped.
    bool staticLighting = flags & kStaticLighting, dynamicLighting = flags & kDynamicLighting;
    bool lightWorld = flags & kLightWorld, lightAtomics = flags & kLightAtomics;
    serializer.SerializeBool("Static Lighting", staticLighting);
    serializer.SerializeBool("Dynamic Lighting", dynamicLighting);
    serializer.SerializeBool("Light World", lightWorld);
    serializer.SerializeBool("Light Atomics", lightAtomics);
    int newFlags = (staticLighting ? kStaticLighting : 0) | (dynamicLighting ? kDynamicLighting : 0) |
                   (lightWorld ? kLightWorld : 0) | (lightAtomics ? kLightAtomics : 0);
    Color newColor = color;
    float newIntensity = intensity;
    serializer.SerializeColor("Color", newColor);
    serializer.SerializeFloat("Intensity", newIntensity);
    // Reading goes through the virtual setters so the kit light follows. SetFlags comes after
    // "Enabled" was read straight into the member, and its ApplyFlags carries both to the kit.
    if (serializer.IsReading()) {
        SetColor(newColor, newIntensity);
        SetFlags(newFlags);
    } else {
        flags = newFlags;
    }
}

void Light::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("Light", name);
    SerializeValues(serializer);
    serializer.EndSection();
}

bool AmbientLight::Create() { return RenderWare::CreateLight(this, kit::gfx::kLightAmbient); }

void AmbientLight::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("Ambient Light", name);
    SerializeValues(serializer);
    serializer.EndSection();
}

bool DirectionalLight::Create() {
    // Creation starts from the default pose, so a rotation set earlier is discarded; set or read
    // the orientation after Create.
    position = Vector3();
    orientation = Quaternion();
    if (!RenderWare::CreateLight(this, kit::gfx::kLightDirectional))
        return false;
    ApplyFrame();
    return true;
}

void DirectionalLight::SetRotation(const Quaternion& newRotation) {
    orientation = newRotation;
    ApplyFrame();
}

void DirectionalLight::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("Directional Light", name);
    SerializeValues(serializer);
    Quaternion newOrientation = orientation;
    serializer.SerializeQuaternion("Orientation", newOrientation);
    // The orientation is read into a copy and passed through SetRotation, because the frame has to
    // be rebuilt for the light to turn.
    if (serializer.IsReading())
        SetRotation(newOrientation);
    serializer.EndSection();
}
