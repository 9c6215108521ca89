#pragma once
// Camera-facing textured quads. Size is the distance from the centre to a corner;
// the angle turns the quad in the view plane; an upright billboard turns only about
// the vertical. AnimatedBillboard steps through a sheet of rows x columns frames.
#include "core/Color.h"
#include "core/RenderObject.h"

class Texture;

class Billboard : public RenderObject {
public:
    const char* GetClassName() const override { return "Billboard"; }
    void Serialize(Serializer&, const char*) override {}
    void Render() override;
    void Update(float) override {}

    bool Init(Texture* newTexture, int sourceBlend, int destinationBlend);
    void SetColor(const Color& newColor) { color = newColor; }
    void SetAlpha(float alpha) { color.SetAlpha(alpha); }
    void SetUV(float u0, float v0, float u1, float v1) { uMin = u0, vMin = v0, uMax = u1, vMax = v1; }
    void SetAngle(float radians) { angle = radians; }
    // The four corners for the camera's right and up (0 = P + X, 1 = P + Y, 2 = P - X, 3 = P - Y).
    void GetCorners(const Vector3& right, const Vector3& up, Vector3 corners[4]) const;

    bool upright = false;
    bool mipmaps = false;
    Texture* texture = nullptr;
    float uMin = 0, vMin = 0, uMax = 1, vMax = 1;
    int sourceBlend = 5, destinationBlend = 6;
    bool zWrite = false;
    bool zTest = true;
    float size = 1;
    float angle = 0;
    Color color = Color::FromRGBA(1, 1, 1, 1);
};

class AnimatedBillboard : public Billboard {
public:
    const char* GetClassName() const override { return "AnimatedBillboard"; }
    // Draws nothing while the sheet has no frames.
    void Render() override;
    void Update(float dt) override;
    void SetSheet(int newRows, int newColumns);
    void SetFrame(int n);
    bool IsFinished() const { return finished; }

    int rows = 1, columns = 1;
    int frameCount = 1;
    float time = 0;
    float frameRate = 0;
    bool loop = false;

private:
    bool finished = false;
};

namespace kit::gfx {
class Frame;
}

// A small wrapper over a kit frame (not owned) that camera controls write into.
class RwFrameWrapper {
public:
    enum Combine { kReplace = 0, kPreConcat = 1, kPostConcat = 2 };
    explicit RwFrameWrapper(kit::gfx::Frame* frame) : frame(frame) {}
    kit::gfx::Frame* GetFrame() const { return frame; }
    void SetIdentity();
    void Translate(const Vector3& offset, int combine);
    // Angle in radians.
    void Rotate(const Vector3& axis, float angle, int combine);
    void SetTranslation(const Vector3& offset) { Translate(offset, kReplace); }
    void SetAxisRotation(const Vector3& axis, float angle) { Rotate(axis, angle, kReplace); }
    // A zero angle gives the identity rotation.
    void SetRotation(const Quaternion& rotation);

private:
    kit::gfx::Frame* frame;
};
