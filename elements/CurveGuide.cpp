/*
 * Turns a polyline of control points into a textured strip mesh and steps its texture along over
 * time. Serialize ends in CreateAtomic, which hands the points to BuildStrip, wraps the resulting
 * lists in a geometry and an atomic, and hooks a UV transform to the material. A changed shape,
 * colour or texture therefore shows only after CreateAtomic runs again, while blinkSpeed takes
 * effect at the next Update. A null atomic is the normal state when the settings build no strip,
 * and both Update and Render return early on it.
 */
#include "elements/CurveGuide.h"

#include "core/Debug.h"
#include "core/Serializer.h"
#include "core/TimeInfo.h"
#include "elements/ElementAction.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/geometry.h"
#include "kit/gfx/texture.h"
#include "render/RenderStateSaver.h"
#include "render/RwMatrixConvert.h"
#include "render/Texture.h"
#include "render/TextureManager.h"

#include <cmath>

namespace {

namespace gfx = kit::gfx;

// Indexed by TextureKind, as kColours is by Colour, so the order of both tables must follow the
// enums.
constexpr const char* kTextureFiles[2] = {"<PP>\\Items\\<TP>\\cguide_g.tga", "<PP>\\Items\\<TP>\\curveguide2.tga"};
constexpr const char* kOwner = "CurveGuide::CreateAtomic";
constexpr int kLeastSigns = 2;
constexpr int kVerticesPerSample = 2;
constexpr int kStripCorners = 2; // a strip's first triangle needs two vertices before it

const Color kColours[] = {Color::FromRGBA(0, 1, 0, 1), Color::FromRGBA(1, 1, 0, 1), Color::FromRGBA(1, 0, 0, 1)};
constexpr int kColourCount = int(std::size(kColours));
constexpr int kTextureCount = int(std::size(kTextureFiles));

// The choice read back into range, with a warning naming the key.
void KeepChoice(const Serializer& serializer, const char* key, int& value, int count, int fallback) {
    if (value >= 0 && value < count) {
        return;
    }
    DebugWarning("CurveGuide: \"%s\" %d is outside 0..%d, read as %d (%s)\n", key, value, count - 1, fallback,
                 serializer.SourceName().c_str());
    value = fallback;
}

// The top is raised along y after the caller has turned the bottom point, so the signs do not lean
// when the guide is tilted. AddStripTriangles relies on bottom coming before top for its winding.
void AddSample(CurveGuide::Strip& strip, const Vector3& bottom, float height, float u) {
    strip.positions.push_back(bottom);
    strip.uvs.emplace_back(u, 0.0f);
    strip.positions.push_back(bottom + Vector3(0.0f, height, 0.0f));
    strip.uvs.emplace_back(u, 1.0f);
}

// A strip's triangles as a list: every third vertex after the first two, the odd ones
// turned so that all face the same way.
void AddStripTriangles(CurveGuide::Strip& strip) {
    const int count = int(strip.positions.size());
    // Four vertices give {0, 1, 2} and {3, 2, 1}; fewer than three give no triangle.
    for (int k = 0; k + kStripCorners < count; ++k) {
        if (k % 2 == 0) {
            strip.triangles.push_back({k, k + 1, k + 2});
        } else {
            strip.triangles.push_back({k + 2, k + 1, k});
        }
    }
}

} // namespace

CurveGuide::CurveGuide() = default;

void CurveGuide::LoadTextures() {
    // Both textures are fetched whatever textureKind says, so Serialize can check the choice
    // afterwards.
    for (int i = 0; i < kTextureCount; ++i) {
        textures[i] = TextureManager::Instance()->GetTexture(kTextureFiles[i], nullptr, true);
        if (textures[i] && textures[i]->GetRwTexture()) {
            textures[i]->GetRwTexture()->filter = gfx::kFilterLinearMipLinear;
        }
    }
}

CurveGuide::~CurveGuide() { DestroyAtomic(); }

void CurveGuide::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("CurveGuide", name);
    GameElement::Serialize(serializer, name);
    serializer.SerializeVector3("position", position);
    serializer.SerializeFloat("width", width);
    serializer.SerializeFloat("height", height);
    serializer.SerializeFloat("blinkSpeed", blinkSpeed);
    serializer.SerializeBool("invertU", invertU);
    serializer.Hint("combobox [green][yellow][red]", "");
    serializer.SerializeInt("Colour", colour);
    serializer.Hint("combobox [normal][car]", "");
    serializer.SerializeInt("Texture", textureKind);
    if (serializer.IsReading()) {
        LoadTextures();
        KeepChoice(serializer, "Colour", colour, kColourCount, kYellow);
        KeepChoice(serializer, "Texture", textureKind, kTextureCount, kTextureNormal);
    }
    int count = int(controlPoints.size());
    ElementActions::SerializeCount(serializer, "num control points", count, kMaxControlPoints);
    controlPoints.resize(size_t(count));
    char key[32];
    for (int i = 0; i < count; ++i) {
        std::snprintf(key, sizeof key, "control point %02d", i);
        serializer.SerializeVector3(key, controlPoints[size_t(i)]);
    }
    serializer.EndSection();
    CreateAtomic();
}

void CurveGuide::DestroyAtomic() {
    // The atomic goes first because its material refers to the transform. Both pointers are
    // cleared since CreateAtomic may return without building anything new.
    RpGeometryUtil::DestroyFramedAtomic(atomic);
    atomic = nullptr;
    gfx::UVTransformDestroy(uvTransform);
    uvTransform = nullptr;
}

float CurveGuide::LengthOf(const std::vector<Vector3>& points) {
    float length = 0.0f;
    // An empty list or a single point gives 0, which BuildStrip turns into an empty strip.
    for (size_t i = 1; i < points.size(); ++i) {
        length += (points[i] - points[i - 1]).Length();
    }
    return length;
}

Vector3 CurveGuide::PointAt(const std::vector<Vector3>& points, float d) {
    float s = 0.0f;
    for (size_t i = 1; i < points.size(); ++i) {
        const Vector3 step = points[i] - points[i - 1];
        const float length = step.Length();
        // The range is half open, so a segment of no length (a repeated control point) never
        // matches and the division below cannot be by zero. With points at 0, 4 and 10 metres on a
        // line, d = 6 skips the first segment and lands 2/6 along the second.
        if (s <= d && d < s + length) {
            return points[i - 1] + step * ((d - s) / length);
        }
        s += length;
    }
    return points.empty() ? Vector3() : points.front();
}

CurveGuide::Strip CurveGuide::BuildStrip(const std::vector<Vector3>& points, float signWidth, float signHeight,
                                         bool mirrored, const Vector3& at, const Quaternion& turn) {
    Strip strip;
    // The finite test is needed as well, because a NaN width would pass the comparison with 0.
    if (!std::isfinite(signWidth) || signWidth <= 0.0f) {
        DebugWarning("CurveGuide: a width of %g builds no signs\n", double(signWidth));
        return strip;
    }
    const float signs = LengthOf(points) / signWidth;
    if (!std::isfinite(signs) || signs < float(kLeastSigns)) {
        return strip;
    }
    // Samples stand one width apart from the start, and n of them span n - 1 quads: 5 metres at
    // width 2 gives n = 2, samples at 0 and 2 metres, and one quad.
    const int n = int(signs);
    strip.positions.reserve(size_t(n + 2) * kVerticesPerSample);
    float u = kFirstU;
    for (int i = 0; i < n; ++i) {
        const Vector3 p = at + turn.Rotate(PointAt(points, float(i) * signWidth));
        AddSample(strip, p, signHeight, mirrored ? -u : u);
        // Keeps u in a small range on long strips. From -4 in thirds, the 24th sample reaches
        // about 3.67 and is added again at the same place with -3.33. The triangles between the
        // two copies have no area, and a jump of 7 whole textures leaves the repeating pattern
        // unbroken. The test uses the unmirrored u, so the seams fall at the same samples either
        // way.
        if (u >= kSeamU) {
            u -= kSeamJump;
            AddSample(strip, p, signHeight, mirrored ? -u : u);
        }
        u += kStepU;
    }
    AddStripTriangles(strip);
    return strip;
}

Color CurveGuide::ColourOf(int which) { return kColours[which >= 0 && which < kColourCount ? which : kYellow]; }

float CurveGuide::TextureStep(float speed, float totalTime) {
    const float steps = speed * totalTime;
    if (!std::isfinite(steps)) {
        return 0.0f;
    }
    // The remainder is taken before the cast, so a long running time cannot overflow the int.
    // Speed 3 at 1.5 seconds gives 4.5, remainder 1.5, step 1, offset 0.333; a negative speed
    // steps the other way.
    return float(int(std::fmod(steps, float(kTextureSteps)))) * kStepU;
}

void CurveGuide::CreateAtomic() {
    DestroyAtomic();
    const Strip strip = BuildStrip(controlPoints, width, height, invertU, position, rotation);
    if (strip.positions.empty()) {
        return;
    }
    const std::vector<Color> colours(strip.positions.size(), ColourOf(colour));
    gfx::Material* material = gfx::MaterialCreate();
    // The field is public and Serialize corrects it only when reading, so the index is checked
    // again here, as ColourOf does for the colour.
    Texture* texture = textures[textureKind >= 0 && textureKind < kTextureCount ? textureKind : kTextureNormal];
    if (texture && texture->GetRwTexture()) {
        gfx::MaterialSetTexture(material, texture->GetRwTexture());
    }
    GeometryDesc desc;
    desc.material = material;
    desc.positions = &strip.positions;
    desc.triangles = &strip.triangles;
    desc.texCoords = &strip.uvs;
    desc.colours = &colours;
    gfx::Geometry* geometry = RpGeometryUtil::CreateGeometry(desc);
    // The local hold on the material ends once the geometry is made; further down it is reached
    // through the atomic's geometry instead.
    gfx::MaterialDestroy(material);
    atomic = RpGeometryUtil::CreateFramedAtomic(geometry, kOwner);
    gfx::GeometryDestroy(geometry);
    if (!atomic) {
        return;
    }
    uvTransform = gfx::UVTransformCreate();
    gfx::MaterialSetUVTransform(atomic->geometry->materials.at(0), uvTransform);
}

void CurveGuide::Update(float) {
    if (!atomic || !uvTransform) {
        return;
    }
    // The offset is worked out from the total time, not added up frame by frame, so the transform
    // is reset first. Guides with equal blinkSpeed therefore step together.
    gfx::UVTransformIdentity(uvTransform);
    gfx::UVTransformTranslate(uvTransform, TextureStep(blinkSpeed, TimeInfo::Instance()->GetTotalTime()), 0.0f);
}

void CurveGuide::Render() {
    if (!atomic || !IsInDisplayRange()) {
        return;
    }
    gfx::Camera* camera = gfx::CameraGetCurrent();
    const gfx::Sphere sphere = gfx::AtomicGetWorldBoundingSphere(atomic);
    if (!camera || gfx::CameraFrustumTestSphere(camera, sphere.centre, sphere.radius) == gfx::kFrustumOutside) {
        return;
    }
    RenderStateSaver states;
    states.Set(gfx::kStateAlphaTestFunction, gfx::kAlphaGreaterEqual);
    states.Set(gfx::kStateAlphaTestRef, kAlphaRef);
    states.Set(gfx::kStateCullMode, gfx::kCullNone);
    states.Set(gfx::kStateSrcBlend, gfx::kBlendSrcAlpha);
    // The strip only adds light to what is behind it, so fog has to be off: a fogged strip would
    // add the fog colour too.
    states.Set(gfx::kStateDestBlend, gfx::kBlendOne);
    states.Set(gfx::kStateFog, 0);
    gfx::AtomicRender(atomic);
}
