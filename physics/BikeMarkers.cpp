// The markers over a bike's rider: the gang war's team markers with the bandana's,
// and the jack-bike target's. Each is a camera-facing quad of one of the HUD's marker
// textures.
#include "core/Color.h"
#include "core/GameModes.h"
#include "core/Matrix3.h"
#include "core/TimeInfo.h"
#include "game/GameMissions.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "kit/gfx/engine.h"
#include "physics/Bike.h"
#include "physics/BikeRiders.h"
#include "render/Hud.h"
#include "render/RenderStateSaver.h"
#include "render/RenderUtil.h"
#include "render/RwGraphics.h"
#include "render/Texture.h"

namespace {

// Every marker stands this much higher than its height setting says.
constexpr float kMarkerRaise = 0.25f;
// Beyond this distance a gang-war marker grows with it, keeping its size on screen.
constexpr float kMarkerNear = 5.0f;
constexpr float kMarkerGrowth = 0.2f; // per metre
// The bandana's pulse: how long it runs, how big it starts (gained) or ends (lost).
constexpr float kBandanaPulseTime = 0.75f;
constexpr float kBandanaPulseGrowth = 80.0f;
constexpr float kJackTargetSize = 2.5f;
// Below this the bike's up axis is seen end on: the marker keeps the camera's.
constexpr float kSmallestLeanedUp = 0.01f;

const Color kTeamColours[2] = {Color::FromBytes(0, 255, 0, 200), Color::FromBytes(255, 0, 0, 200)};
const Color kBandanaColour = Color::FromBytes(255, 255, 0, 200);
const Color kJackTargetColour = Color::FromBytes(200, 0, 0, 200);

Texture* MarkerTexture(Hud::Marker marker) { return Hud::Instance()->GetMarkerTexture(marker); }

} // namespace

bool Bike::BandanaPulse(bool holds, float sinceChange, float* scale, float* alpha) {
    if (!(sinceChange >= 0.0f) || sinceChange >= kBandanaPulseTime) {
        // Past the pulse the holder keeps its marker; the one that lost it shows none.
        *scale = 1.0f;
        *alpha = 1.0f;
        return holds;
    }
    const float rest = kBandanaPulseTime - sinceChange;
    const float share = (holds ? sinceChange : rest) / kBandanaPulseTime;
    *scale = (holds ? rest : sinceChange) * kBandanaPulseGrowth + 1.0f;
    *alpha = share * share;
    return true;
}

void Bike::RenderMarkers() {
    const float fadeDistance = GameSettings::Instance()->distanceForFadingOf3dHud;
    const float distance = GetCameraDistance();
    if (!(distance < fadeDistance))
        return;
    const float fade = 1.0f - distance / fadeDistance;
    const GameParameters* game = GameParameters::Instance();
    if (game->raceType == kRaceTypeGangWar)
        DrawTeamMarkers(distance, fade);
    if (game->game_mode == kGameModeJackBike && IsJackTarget())
        DrawAndTell(Drawn::kTargetMarker, MarkerTexture(Hud::Marker::kTriangle), kJackTargetSize, fade,
                    kJackTargetColour);
}

// The team's marker, and a leader's bandana marker over it.
void Bike::DrawTeamMarkers(float distance, float fade) {
    const float grown = distance > kMarkerNear ? distance * kMarkerGrowth : 1.0f;
    const int team = rider->GetTeam() == 0 ? 0 : 1;
    DrawAndTell(Drawn::kTeamMarker, MarkerTexture(Hud::Marker::kTriangle), grown, fade, kTeamColours[team]);
    if (rider->GetTeamLeader())
        return;
    const bool holds = BikeRoster::Get()->GetBandanaTeam() == rider->GetTeam();
    const float since = TimeInfo::Instance()->GetTotalTime() - rider->GetBandanaChangeTime();
    float scale = 1.0f, alpha = 1.0f;
    if (BandanaPulse(holds, since, &scale, &alpha))
        DrawAndTell(Drawn::kBandanaMarker, MarkerTexture(Hud::Marker::kCircle), scale * grown, alpha * fade,
                    kBandanaColour);
}

// The rider the first player is to take the bike of, on that bike still.
bool Bike::IsJackTarget() const {
    return rider->GetId() == GameMissions::Instance()->jackTargetIndex && rider->RidesStartingBike();
}

void Bike::DrawAndTell(Drawn what, Texture* texture, float size, float alpha, const Color& colour) {
    DrawMarker(texture, size, alpha, colour);
    if (drawObserver)
        drawObserver(*this, what);
}

void Bike::DrawMarker(Texture* texture, float size, float alpha, const Color& colour) {
    const GameSettings* settings = GameSettings::Instance();
    const bool human = rider && rider->IsHuman();
    float height = (human ? settings->player3dHudHeight : settings->other3dHudHeight) + kMarkerRaise;
    if (IsTwoPlayerMode(GameParameters::Instance()->game_mode)) {
        size *= settings->mp3dHudScale;
        height += settings->mp3dHudHeightOffset;
    }
    // The camera's right and up axes; over a player turned with its lean: up is the
    // drawn bike's up as the camera sees it, right stays on its side.
    const Matrix3& camera = RwGraphics::Instance()->GetCurrentCameraMatrix();
    Vector3 right(camera.m00, camera.m10, camera.m20), up(camera.m01, camera.m11, camera.m21);
    if (human) {
        const Vector3 at(camera.m02, camera.m12, camera.m22);
        const Vector3 bikeUp = pose.modelRotation.Rotate(Vector3(0.0f, 1.0f, 0.0f));
        Vector3 leaned = bikeUp - at * bikeUp.Dot(at);
        if (leaned.Length() > kSmallestLeanedUp) {
            up = leaned.Normalize();
            Vector3 side = right - up * right.Dot(up);
            if (side.Length() > kSmallestLeanedUp)
                right = side.Normalize();
        }
    }
    const float half = size * kMarkerSize * 0.5f;
    const Vector3 centre = position + Vector3(0.0f, height + half, 0.0f);
    // A strip: top left, top right, bottom left, bottom right; the texture's first row
    // at the bottom, so the triangle points down at the rider.
    const Vector3 corners[4] = {centre - right * half + up * half, centre + right * half + up * half,
                                centre - right * half - up * half, centre + right * half - up * half};
    const float textureRect[4] = {0.0f, 1.0f, 1.0f, -1.0f};
    Color shown = colour;
    shown.SetAlpha(colour.a * alpha);
    // Seen from either side: the camera's axes may turn the corners either way round.
    RenderStateSaver states;
    states.Set(kit::gfx::kStateCullMode, kit::gfx::kCullNone);
    RenderUtil::DrawQuad3D(corners, texture ? texture->GetRaster() : nullptr, textureRect, shown);
}
