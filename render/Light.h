#pragma once
// Lights of the game: a kit light with its own frame, a colour and intensity and
// the lighting flags (0x1 atomics, 0x2 world, 0x100 kept attached to the world by
// World::UpdateLights, 0x200 static). The kit light's flags are (flags AND 3)
// while enabled, 0 while disabled. AmbientLight and DirectionalLight make the two
// kinds; a directional light shines along its frame's at.
#include "core/Color.h"
#include "core/Object.h"
#include "core/Quaternion.h"
#include "core/Vector.h"

namespace kit::gfx {
class Frame;
class Light;
} // namespace kit::gfx

class Light;

namespace RenderWare {
// Creates the light's kit light of the type (1 directional, 2 ambient) with a frame.
bool CreateLight(Light* light, int type);
} // namespace RenderWare

class Light : public Object {
public:
    enum Flags {
        kLightAtomics = 0x001,
        kLightWorld = 0x002,
        kDynamicLighting = 0x100,
        kStaticLighting = 0x200
    };

    ~Light() override;
    void Serialize(Serializer& serializer, const char* name) override;
    const char* GetClassName() const override { return "Light"; }

    virtual void SetEnabled(bool on);
    virtual void Disable() { SetEnabled(false); }
    virtual bool IsEnabled() const { return enabled; }
    virtual void SetFlags(int newFlags);
    virtual int GetFlags() const { return flags; }
    virtual void SetColor(const Color& newColor, float newIntensity);
    virtual const Color& GetColor() const { return color; }
    virtual void SetIntensity(float newIntensity) { SetColor(color, newIntensity); }
    virtual float GetIntensity() const { return intensity; }
    virtual void SetPosition(const Vector3& newPosition);
    virtual const Vector3& GetPosition() const { return position; }
    virtual void SetRotation(const Quaternion& newRotation);
    virtual const Quaternion& GetRotation() const { return orientation; }
    virtual kit::gfx::Frame* GetFrame() const;
    virtual kit::gfx::Light* GetRpLight() const { return rpLight; }
    virtual void Destroy();
    virtual void SetAddedToWorld(bool on) { addedToWorld = on; }
    virtual bool IsAddedToWorld() const { return addedToWorld; }

protected:
    // Serializes the shared values inside an open section.
    void SerializeValues(Serializer& serializer);
    void ApplyFlags();
    void ApplyFrame();

    friend bool RenderWare::CreateLight(Light* light, int type);
    kit::gfx::Light* rpLight = nullptr;
    Color color = Color::FromRGBA(1, 1, 1, 1);
    float intensity = 1.0f;
    Vector3 position;
    Quaternion orientation;
    int flags = kLightAtomics | kLightWorld;
    bool enabled = true;
    bool addedToWorld = true;
};

class AmbientLight : public Light {
public:
    bool Create();
    void Serialize(Serializer& serializer, const char* name) override;
    const char* GetClassName() const override { return "AmbientLight"; }
    void SetRotation(const Quaternion&) override {}
};

class DirectionalLight : public Light {
public:
    bool Create();
    void Serialize(Serializer& serializer, const char* name) override;
    const char* GetClassName() const override { return "DirectionalLight"; }
    void SetPosition(const Vector3&) override {}
    void SetRotation(const Quaternion& newRotation) override;
};
