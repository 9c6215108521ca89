// The bike's indicator ring, its lights (the markers over its rider are in
// BikeMarkers.cpp) and its projected shadow.
#include "core/Color.h"
#include "core/MathUtil.h"
#include "core/TimeInfo.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "game/LevelSettings.h"
#include "game/SaveData.h"
#include "physics/Bike.h"
#include "physics/BikeLights.h"
#include "physics/BikeRiders.h"
#include "physics/CrashingBike.h"
#include "render/Hud.h"
#include "render/ProjectedShadow.h"
#include "render/RenderUtil.h"

#include <algorithm>
#include <cmath>

namespace {

// Compared with a squared length, which saves a square root.
constexpr float kShadowRange = 2025.0f; // 45 m, squared
constexpr int kArcSegments = 5;
constexpr float kArcLength = 1.2217305f; // 70 degrees
const Vector3 kUp(0.0f, 1.0f, 0.0f);

} // namespace

// A human's ring depends on the hit timer and ignores distance: half the fade time left on the
// timer gives 0.5. Other riders fade linearly with distance, reaching 0 at fadeDistance. Both
// guards also keep a zero setting from being a divisor.
float Bike::IndicatorAlpha(float cameraDistance, float fadeDistance, bool human, float hitFadeTimer,
                           float hitFadeTime) {
    if (human)
        return hitFadeTime > 0.0f ? 1.0f - hitFadeTimer / hitFadeTime : 1.0f;
    if (fadeDistance <= 0.0f || cameraDistance >= fadeDistance)
        return 0.0f;
    return 1.0f - cameraDistance / fadeDistance;
}

// The limits belong to the higher band: exactly 0.33 is yellow and exactly 0.66 is green.
Color Bike::StaminaColour(float stamina) {
    if (stamina < 0.33f)
        return Color::FromRGBA(1.0f, 0.0f, 0.0f, 1.0f);
    if (stamina < 0.66f)
        return Color::FromRGBA(1.0f, 1.0f, 0.0f, 1.0f);
    return Color::FromRGBA(0.0f, 1.0f, 0.0f, 1.0f);
}

void Bike::RenderIndicator() {
    if (!rider || rider->IsInactive())
        return;
    const GameSettings* settings = GameSettings::Instance();
    float alpha = IndicatorAlpha(GetCameraDistance(), settings->distanceForFadingOf3dHud, rider->IsHuman(),
                                 rider->GetHitFadeTimer(), settings->playerHitFadeHudTime);
    const float t = TimeInfo::Instance()->GetTotalTime();
    const Quaternion flat; // the arcs lie level round the bike, in the ground plane
    if (rider->GetState() == CHAR_STATE_WOOSY) {
        // The sine runs four times a second, so each arc opens and closes between 0 and about 1.22
        // radians, the 70 degrees of the normal ring.
        const float arc = (std::sin(t * 25.13274f) + 1.0f) * 0.61086524f;
        // Lifts a faded ring to full strength, so a woozy rider shows at distances where the
        // normal ring is gone. The raised value also carries on to the locked-bike marker below.
        alpha = std::min(alpha + 1.0f, 1.0f);
        // Green swings between 0 and 1 twice a second, taking the ring from red to yellow and
        // back.
        const Color colour =
            Color::FromRGBA(1.0f, (std::sin(t * 4.0f * kPi) + 1.0f) * 0.5f, 0.0f, alpha * 0.5f);
        if (alpha > 0.0f) {
            for (int i = 0; i < 4; ++i) {
                const float start = t * kHalfPi + static_cast<float>(i) * kHalfPi;
                RenderUtil::DrawArc3D(position, flat, 1.2f, 1.5f, start, start + arc, kArcSegments, colour);
            }
            if (drawObserver)
                drawObserver(*this, Drawn::kWoosyRing);
        }
    } else if (alpha > 0.0f) {
        Color colour = StaminaColour(rider->GetStamina());
        colour.SetAlpha(alpha * 0.3f);
        for (int i = 0; i < 4; ++i) {
            // Four arcs a quarter turn apart, turning a quarter turn per second; at 70 degrees
            // each they leave gaps of 20 degrees.
            const float start = t * kHalfPi + static_cast<float>(i) * kHalfPi;
            RenderUtil::DrawArc3D(position, flat, 0.7f, 1.0f, start, start + kArcLength, kArcSegments,
                                  colour);
        }
        if (drawObserver)
            drawObserver(*this, Drawn::kRing);
    }
    SaveData* save = GameParameters::Instance()->GetSaveData(true);
    // Drawn inside either ring for a bike the save has not unlocked; without save data it is
    // skipped. Three 60 degree sectors with equal gaps make half a turn per second.
    if (alpha > 0.0f && save && !save->IsBikeUnlocked(variant)) {
        const Color white = Color::FromRGBA(1.0f, 1.0f, 1.0f, alpha * 0.4f);
        for (int i = 0; i < 3; ++i) {
            const float start = t * kPi + static_cast<float>(i) * (2.0f * kPi / 3.0f);
            RenderUtil::DrawArc3D(position, flat, 0.0f, 0.5f, start, start + kPi / 3.0f, kArcSegments, white);
        }
        if (drawObserver)
            drawObserver(*this, Drawn::kWinnableMarker);
    }
}

void Bike::RenderLights() {
    if (!rider || rider->IsInactive())
        return;
    // Lights need an uncrashed bike, but the markers are drawn in other crash states too.
    // RenderMarkers uses the rider unchecked, so the early return above has to stay.
    if (crash.crashState == kCrashRiding && lights)
        lights->Render();
    RenderMarkers();
}

void Bike::RenderShadow(const Vector3& camera) {
    if (!shadowsOn || effects.grenadeShadowHide || effects.shadowUpdateCountdown > 0 || !projectedShadow)
        return;
    // A bike without a rider keeps its shadow; an inactive rider hides it.
    if (rider && rider->IsInactive())
        return;
    if ((camera - position).LengthSquared() < kShadowRange && crash.crashState != kCrashed) {
        projectedShadow->SetAlpha(LevelSettings::Instance()->shadowAlpha);
        projectedShadow->Render();
    }
}

// While the crash simulation is active the bike is shown where its piece is, so callers following
// the visible bike should use this and not position.
Vector3 Bike::GetDisplayPosition() const {
    return crashing && crashing->IsActive() ? crashing->GetPiecePosition() : position;
}
