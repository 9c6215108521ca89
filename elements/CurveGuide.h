#pragma once
// A row of chevron signs standing along a bend: one strip of quads, "width" metres
// each and "height" tall, following a polyline of control points, lit in one colour
// and drawn additively, its chevrons stepping along by a third of the texture
// "blinkSpeed" times a second. Settings (section "CurveGuide", after the element's
// block): "position", "width", "height", "blinkSpeed", "invertU" (mirrors the
// chevrons), "Colour" (0 green, 1 yellow, 2 red; another reads as yellow, warned),
// "Texture" (0 normal, 1 car; another reads as normal, warned), "num control points"
// (0..256, warned beyond) and "control point %02d" (in the guide's own space).
// The strip is built in world space from the settings and the guide's placement at
// the end of every settings pass and whenever CreateAtomic is called (the editor after
// moving the guide); moving it does nothing on screen until then. A polyline shorter
// than two widths, or a width not above 0, builds nothing (the width is warned).
// Drawing: within the display range and when its sphere is in the camera's view; no
// culling, alpha test at kAlphaRef, fog off.
#include "elements/GameElement.h"
#include "render/RpGeometryUtil.h"

#include <vector>

namespace kit::gfx {
class Atomic;
class UVTransform;
} // namespace kit::gfx
class Texture;

class CurveGuide : public GameElement {
public:
    static constexpr float kFirstU = -4.0f;
    static constexpr float kSeamU = 3.5f;   // a u this high jumps back by kSeamJump
    static constexpr float kSeamJump = 7.0f;
    static constexpr float kStepU = 0.33333334f; // one sign: a third of the texture
    static constexpr int kTextureSteps = 3;
    static constexpr int kMaxControlPoints = 256;
    static constexpr int kAlphaRef = 30;

    enum Colour { kGreen = 0, kYellow = 1, kRed = 2 };
    enum TextureKind { kTextureNormal = 0, kTextureCar = 1 };

    // The strip's lists before they become a geometry.
    struct Strip {
        std::vector<Vector3> positions; // bottom, top, bottom, top ...
        std::vector<Vector2> uvs;
        std::vector<TriangleIndices> triangles;
    };

    CurveGuide();
    ~CurveGuide() override;
    const char* GetClassName() const override { return "CurveGuide"; }
    void Serialize(Serializer& serializer, const char* name) override;
    void Render() override;
    void Update(float dt) override;

    // Rebuilds the strip from the settings and the guide's placement.
    void CreateAtomic();

    // The point `d` metres along the polyline (the first point when d lies outside it).
    static Vector3 PointAt(const std::vector<Vector3>& points, float d);
    static float LengthOf(const std::vector<Vector3>& points);
    // The strip for the polyline placed at `at`, turned by `turn`; empty for one of
    // fewer than two signs.
    static Strip BuildStrip(const std::vector<Vector3>& points, float width, float height, bool invertU,
                            const Vector3& at, const Quaternion& turn);
    // The texture offset at `totalTime` seconds: (int)(speed x time) mod 3 thirds.
    static float TextureStep(float blinkSpeed, float totalTime);
    static Color ColourOf(int colour);

    kit::gfx::Atomic* GetAtomic() const { return atomic; }
    const kit::gfx::UVTransform* GetUVTransform() const { return uvTransform; }

    std::vector<Vector3> controlPoints{Vector3()};
    float width = 1.0f;
    float height = 2.0f;
    float blinkSpeed = 3.0f;
    bool invertU = false;
    int colour = kYellow;
    int textureKind = kTextureNormal;

private:
    void DestroyAtomic();
    // The two chevron textures, looked up at each read of the settings.
    void LoadTextures();

    kit::gfx::Atomic* atomic = nullptr; // owned, with its frame
    kit::gfx::UVTransform* uvTransform = nullptr;
    Texture* textures[2] = {nullptr, nullptr}; // the texture manager's
};
