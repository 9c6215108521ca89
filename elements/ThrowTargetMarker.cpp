// The throw target marker of ProjectileElement.h: the HUD's arrow and ring where a throw
// will land.
#include "core/MathUtil.h"
#include "core/Matrix3.h"
#include "core/TimeInfo.h"
#include "elements/ProjectileElement.h"
#include "game/GameSettings.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/engine.h"
#include "physics/Track.h"
#include "render/AnimatedClump.h"
#include "render/Camera.h"
#include "render/Hud.h"
#include "render/Light.h"
#include "render/RenderStateSaver.h"
#include "render/RenderUtil.h"
#include "render/RwGraphics.h"
#include "render/RwMatrixConvert.h"
#include "render/Texture.h"
#include "render/World.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Steps of the off band per second while aiming, and blinks per second (on and off
// each a tenth) while flying.
constexpr float kCycleSteps = 5.0f;
constexpr float kBlinkSteps = 10.0f;
const Vector3 kUp(0.0f, 1.0f, 0.0f);
constexpr float kFullTextureRect[4] = {0.0f, 0.0f, 1.0f, 1.0f};

// Rounds to the nearest byte after the clamp: 0.5 gives 127.5 + 0.5 = 128. Full intensity gives
// 255.5, which the cast cuts to 255, so the byte can't wrap round to 0.
uint8_t ColourByte(float channel) { return uint8_t(std::clamp(channel, 0.0f, 1.0f) * 255.0f + 0.5f); }

// The settings' colour for a band that is on or off.
Color BandColour(bool flying, bool humanColours, bool on) {
    const GameSettings* s = GameSettings::Instance();
    if (humanColours) {
        if (flying)
            return on ? s->arrowHumanFlyOn : s->arrowHumanFlyOff;
        return on ? s->arrowHumanAimOn : s->arrowHumanAimOff;
    }
    if (flying)
        return on ? s->arrowAiFlyOn : s->arrowAiFlyOff;
    return on ? s->arrowAiAimOn : s->arrowAiAimOff;
}

// The projection of `axis` onto the plane of `n`, negated and normalised; zero when the
// axis lies along n.
Vector3 PlaneAxis(const Vector3& axis, const Vector3& n) {
    // With n = (0, 1, 0) the x axis has no part along n, so the result is (-1, 0, 0). The length
    // test below keeps an axis nearly along n from being divided by almost nothing.
    Vector3 u = n * axis.Dot(n) - axis;
    const float length = u.Length();
    return length > 1e-4f ? u * (1.0f / length) : Vector3();
}

// The world's lights switched to the marker light for one draw, and back.
class MarkerLighting {
public:
    // The light states are saved before the lights are disabled, otherwise the destructor would
    // put back a dark world. Without a world or a marker light nothing is switched and the draw
    // uses the lights as they stand.
    explicit MarkerLighting(World* world) : world(world), light(ProjectileElement::GetMarkerLight()) {
        if (!world || !light)
            return;
        world->GetLightStates(states);
        world->DisableLights();
        light->SetEnabled(true);
        world->UpdateLights();
    }
    // Tests the same two pointers as the constructor, so it restores just what was saved. The
    // marker light goes off first, then the saved states return.
    ~MarkerLighting() {
        if (!world || !light)
            return;
        light->SetEnabled(false);
        world->SetLightStates(states);
        world->UpdateLights();
    }
    MarkerLighting(const MarkerLighting&) = delete;
    MarkerLighting& operator=(const MarkerLighting&) = delete;

private:
    // Neither the world nor the light is owned; `states` holds the saved on/off flags for the
    // object's lifetime.
    World* world;
    Light* light;
    std::vector<bool> states;
};

} // namespace

// While aiming, a single band is off and that gap steps from band to band. While flying, the whole
// set of bands goes on and off together and the phase has no effect.
std::array<Color, ProjectileElement::kMarkerBands>
ProjectileElement::MarkerBandColours(float seconds, bool flying, bool humanColours, bool reverse,
                                     bool rotateChannels) {
    // Whole steps since time 0, wrapped to a band index: 0.5 s gives 2.5, cut to step 2, then
    // taken modulo kMarkerBands.
    int phase = static_cast<int>(seconds * kCycleSteps) % kMarkerBands;
    if (reverse)
        phase = kMarkerBands - 1 - phase;
    // Even tenths of a second are on: 0.25 s gives step 2 (on), 0.15 s gives step 1 (off).
    const bool blink = static_cast<int>(seconds * kBlinkSteps) % 2 == 0;
    std::array<Color, kMarkerBands> colours;
    for (int k = 0; k < kMarkerBands; ++k) {
        const bool on = flying ? blink : k != phase;
        Color c = BandColour(flying, humanColours, on);
        // Each channel takes the value of the next one, alpha stays: pure red (1, 0, 0) becomes
        // pure blue (0, 0, 1).
        if (rotateChannels)
            c = Color::FromRGBA(c.g, c.b, c.r, c.a);
        colours[static_cast<size_t>(k)] = c;
    }
    return colours;
}

// Lays a square of side 2 x kCircleHalfSide flat on the surface, centred on `ground`. The corners
// come in two pairs, c = 1 and then c = -1, not in order round the edge, so keep this order for
// the quad draw.
std::array<Vector3, 4> ProjectileElement::CircleCorners(const Vector3& ground, const Vector3& normal) {
    Vector3 u = PlaneAxis(Vector3(1.0f, 0.0f, 0.0f), normal);
    // PlaneAxis returns an exact zero vector when it fails, which is why comparing with 0 is
    // enough here.
    if (u.LengthSquared() == 0.0f)
        u = PlaneAxis(Vector3(0.0f, 0.0f, 1.0f), normal); // a normal along x
    // u is perpendicular to the normal and of length 1, so for a unit normal w has length 1 too
    // and the mark stays square.
    const Vector3 w = u.Cross(normal);
    // The rotation of rows u, n, w applied to a row vector (a, 0, c): a u + c w, a
    // point on the surface.
    auto turn = [&](float a, float c) { return u * a + w * c; };
    const float h = kCircleHalfSide;
    return {ground + turn(-1, 1) * h, ground + turn(1, 1) * h, ground + turn(-1, -1) * h,
            ground + turn(1, -1) * h};
}

// Depth writes are off, so the blended quad can't hide the arrow drawn after it. A missing texture
// still draws, with a null raster.
void ProjectileElement::RenderTargetCircle(const Vector3& ground, const Vector3& normal) {
    Texture* texture = Hud::Instance()->GetTargetFloorTexture();
    const std::array<Vector3, 4> corners = CircleCorners(ground, normal);
    RenderStateSaver states;
    states.Set(kit::gfx::kStateSrcBlend, kit::gfx::kBlendSrcAlpha);
    states.Set(kit::gfx::kStateDestBlend, kit::gfx::kBlendInvSrcAlpha);
    states.Set(kit::gfx::kStateZWrite, 0);
    // The corners wind facing down: drawn from either side, as a mark on the road.
    states.Set(kit::gfx::kStateCullMode, kit::gfx::kCullNone);
    RenderUtil::DrawQuad3D(corners.data(), texture ? texture->GetRaster() : nullptr, kFullTextureRect,
                           Color::FromRGBA(1.0f, 1.0f, 1.0f, 1.0f));
}

// Finds the surface at the point, draws the ring if the settings show it, then colours, places and
// draws the arrow. The result speaks for the arrow alone: the ring may already be drawn when a
// missing arrow, a missing camera or the frustum test returns false.
bool ProjectileElement::RenderTargetMarker(const Vector3& point, bool flying, bool humanColours,
                                           bool rotateChannels) {
    // The ray runs from above the point to below it, so the road is found whether the point lies a
    // little over or under the surface.
    const Vector3 start = point + kUp * kMarkerRayHalfLength;
    const Vector3 end = point - kUp * kMarkerRayHalfLength;
    const Track::RayResult ray = Track::Instance()->CastRay(start, end);
    if (!ray.hit)
        return false;
    // A fraction of 0.5 lands on `point` itself. The lift keeps the marker off the road, where
    // equal depths would flicker.
    const Vector3 ground = start + (end - start) * ray.fraction + kUp * kMarkerLift;
    const GameSettings* settings = GameSettings::Instance();
    if (settings->circleVisible)
        RenderTargetCircle(ground, ray.normal);

    Hud* hud = Hud::Instance();
    AnimatedClump* arrow = hud->GetTargetIndicator();
    if (!arrow)
        return false;
    const std::array<Color, kMarkerBands> colours =
        MarkerBandColours(TimeInfo::Instance()->GetTotalTime(), flying, humanColours,
                          settings->arrowCycleDirection, rotateChannels);
    const std::vector<kit::gfx::Material*>& materials = hud->GetTargetIndicatorMaterials();
    // Stops at the shorter of the two lists; materials beyond the bands keep their colour. The
    // colours are written into the HUD's own materials, so they must be set again before each
    // draw.
    for (size_t k = 0; k < materials.size() && k < colours.size(); ++k) {
        const Color& c = colours[k];
        materials[k]->colour = kit::gfx::Rgba{ColourByte(c.r), ColourByte(c.g), ColourByte(c.b), ColourByte(c.a)};
    }

    // Just the heading is used below, so the arrow stays upright however the camera tilts. Without
    // a camera it stays 0.
    float heading = 0.0f, pitch = 0.0f, roll = 0.0f;
    RwGraphics* graphics = RwGraphics::Instance();
    if (graphics->GetCamera())
        graphics->GetCurrentCameraMatrix().ToEuler(heading, pitch, roll);
    arrow->SetScale(Vector3(kMarkerScale, kMarkerScale, kMarkerScale));
    arrow->SetPosition(ground);
    // The added kPi turns the arrow half round from the camera's heading.
    arrow->SetRotation(Quaternion::FromAxisAngle(heading + kPi, kUp));
    arrow->Update(0.0f);

    std::vector<kit::gfx::Atomic*> atomics;
    kit::gfx::Camera* camera = kit::gfx::CameraGetCurrent();
    // The empty check must come before atomics[0] is read.
    if (arrow->GetAtomics(atomics) == 0 || !camera)
        return false;
    // The first atomic's sphere stands for the whole arrow in the visibility test.
    const kit::gfx::Sphere bounds = kit::gfx::AtomicGetWorldBoundingSphere(atomics[0]);
    if (kit::gfx::CameraFrustumTestSphere(camera, bounds.centre, bounds.radius) == kit::gfx::kFrustumOutside)
        return false;

    RenderStateSaver states;
    states.Set(kit::gfx::kStateSrcBlend, kit::gfx::kBlendSrcAlpha);
    // With kBlendOne the background is kept whole and the arrow adds light to it; otherwise the
    // arrow covers it by its alpha.
    states.Set(kit::gfx::kStateDestBlend,
               settings->arrowAdtvTransparency ? kit::gfx::kBlendOne : kit::gfx::kBlendInvSrcAlpha);
    states.Set(kit::gfx::kStateZWrite, 0);
    // Must stay a named local: it holds the marker lighting through Render and puts the world's
    // lights back when the function returns.
    MarkerLighting lighting(graphics->GetWorld());
    arrow->Render();
    return true;
}
