// The HUD's radar (one player): a marker for each rider close behind, swung left or
// right by where the rider is across the road and fading with the distance; in a gang
// battle the rival gangs only, the leader holding the bandana ringed.
#include "render/detail/HudPlan.h"

#include <algorithm>

using namespace hud_detail;

namespace {

constexpr float kRadarTurn = -0.34906584f; // 20 degrees at the edge of the road
constexpr float kRadarX = -0.4f, kRadarY = 0.045f;
constexpr Color kMarkerColour = Color::FromRGBA(1.0f, 0.0f, 0.0f, 1.0f);
constexpr Color kBandanaRingColour = Color::FromRGBA(1.0f, 1.0f, 0.0f, 1.0f);
constexpr int kTintedMaterial = 1; // the marker's and the ring's coloured material

// Tracks ridden the other way round, whose radar swings mirrored.
bool IsMirroredTrack(int track) { return track == 2 || track == 4 || track == 18 || track == 20; }

Color WithAlpha(Color colour, float alpha) {
    colour.a = alpha;
    return colour;
}

} // namespace

void Hud::Planner::Radar() {
    if (!(hud.trackLength > 0.0f) || !(hud.maxRadarDistance > 0.0f))
        return;
    const float range = hud.maxRadarDistance / hud.trackLength;
    const float h = view->GetProgress(p), lateral = view->GetLateral(p);
    const bool mirrored = IsMirroredTrack(hud.track);
    for (const HudRaceView::RadarBike& bike : view->GetOtherBikes(p)) {
        if (!bike.active || bike.killed || bike.progress > h || bike.progress + range < h)
            continue;
        if (hud.raceType == kRaceTypeGangWar && bike.team == 0)
            continue;
        const float t = std::clamp((h - bike.progress) / range, 0.0f, 1.0f);
        const float m = std::clamp(bike.lateral - lateral, -1.0f, 1.0f);
        const float angle = m * kRadarTurn * (mirrored ? -1.0f : 1.0f);
        const float alpha = (255.0f - t * 255.0f) / 255.0f;
        Blip(HudSegment::kRadarMarker, angle, WithAlpha(kMarkerColour, alpha));
        if (hud.raceType == kRaceTypeGangWar && bike.leader && bike.holdsBandana)
            Blip(HudSegment::kRadarCircle, angle, WithAlpha(kBandanaRingColour, alpha));
    }
}

// A marker or ring at the radar, swung by the angle and tinted.
void Hud::Planner::Blip(HudSegment segment, float angle, const Color& tint) {
    Draw& draw = Segment(segment, kRadarY, kRadarX);
    draw.angle = angle;
    draw.materials.push_back({kTintedMaterial, tint});
}
