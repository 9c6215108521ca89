/*
 * Fills a level's routes with vehicles, moves and draws them, and tells whether a lap fraction
 * lies in traffic. Init sets up the kinds and the light layouts that Serialize then reads, so it
 * must come first. Routes enter through AddRoute; CreateTraffic, called directly or through the
 * recreate message, builds the vehicles anew from the routes' scripts. Update moves them in
 * passes, and Render tints the two scene lights for a vehicle and puts them back. Vehicles point
 * to their route and to a leader, so they are dropped together when a route leaves.
 */
#include "elements/traffic/TrafficManager.h"

#include "core/Debug.h"
#include "core/GameModes.h"
#include "core/MathUtil.h"
#include "core/MessageNames.h"
#include "core/MessageServer.h"
#include "core/Serializer.h"
#include "elements/traffic/ArticulatedLorry.h"
#include "elements/traffic/TrafficRoute.h"
#include "elements/traffic/TrafficVehicle.h"
#include "game/GameParameters.h"
#include "physics/Track.h"
#include "physics/TrackPath.h"
#include "render/DisplaySettings.h"
#include "render/Light.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

// The index is the vehicle kind, as GetVehicleInfo uses it, and the name is also the settings
// section's; a new order would give kinds the wrong lamps.
constexpr const char* kInfoNames[] = {"green car", "pickup car", "street car", "truck", "bus"};

// The colour variants by level number mod 6: the first two vehicles of a level take the
// pair in order, later ones either at random.
constexpr int kVariantLevels = 6;
// The six rows are the six ways to pick two of four variants; level 8 takes row 2, {0, 3}.
constexpr int kVariantPairs[kVariantLevels][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};

// Splitting at white space yields no empty token, which CreateRouteTraffic relies on when it reads
// a token's first letter.
std::vector<std::string> Tokens(const std::string& script) {
    std::istringstream words(script);
    std::vector<std::string> tokens;
    for (std::string word; words >> word;)
        tokens.push_back(word);
    return tokens;
}

// The next token index `step` (+1 or -1) on from i, cyclically.
size_t NextToken(size_t i, int step, size_t count) {
    // Adding count first keeps the sum from going negative: from 0 with step -1 and 4 tokens, 3 %
    // 4 gives 3.
    return size_t((long(count) + step + long(i)) % long(count));
}

bool StartsWithDigit(const std::string& token) {
    // The cast is needed because isdigit is undefined for a negative char.
    return !token.empty() && std::isdigit(static_cast<unsigned char>(token[0]));
}

// A gap token as metres; not a number gives 0.
float GapOf(const std::string& token) {
    // The whole token must be a number: "12.5" gives 12.5, while "12m" stops at the m and gives 0,
    // which ends the route's traffic with a warning.
    char* end = nullptr;
    const float metres = std::strtof(token.c_str(), &end);
    return end && *end == '\0' ? metres : 0.0f;
}

float TrackLength() {
    const TrackPath* path = Track::Instance()->GetTrackPath();
    return path ? path->GetLength() : 0.0f;
}

// A lap fraction's worth of metres; 0 without a track.
float LapFractionOf(float metres, float trackLength) {
    return trackLength > 0.0f ? metres / trackLength : 0.0f;
}

// An info whose section the file lacks keeps its values (the reader's values stay in
// the manager's section).
void SerializeInfo(Serializer& serializer, VehicleInfo& info) {
    if (!serializer.BeginSection("VehicleInfo", info.name.c_str()))
        return;
    serializer.SerializeVector3("front light position", info.frontLightPosition);
    serializer.SerializeFloat("front light size", info.frontLightSize);
    serializer.SerializeVector3("rear light position", info.rearLightPosition);
    serializer.SerializeFloat("rear light size", info.rearLightSize);
    serializer.SerializeVector3("brake light position", info.brakeLightPosition);
    serializer.SerializeFloat("brake light size", info.brakeLightSize);
    serializer.EndSection();
}

} // namespace

TrafficManager::TrafficManager() = default;
TrafficManager::~TrafficManager() = default;

void TrafficManager::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("TrafficManager", name);
    // The list is filled by Init; before that no light layout would be read or written.
    for (VehicleInfo& info : vehicleInfos)
        SerializeInfo(serializer, info);
    serializer.SerializeFloat("curvature slowdown multiplier", curvatureSlowdownMultiplier);
    serializer.SerializeFloat("curvature slowdown limit", curvatureSlowdownLimit);
    serializer.SerializeFloat("curvature slowdown look ahead", curvatureSlowdownLookAhead);
    serializer.SerializeFloat("excess length of ai obstacle", excessLengthOfAiObstacle);
    serializer.EndSection();
}

void TrafficManager::Init() {
    Register();
    TrafficVehicle::InitKinds();
    vehicleInfos.clear();
    for (const char* name : kInfoNames)
        vehicleInfos.push_back(VehicleInfo{name, {}, 1.0f, {}, 1.0f, {}, 1.0f});
    const int kinds = int(TrafficVehicle::GetKinds().size());
    if (kinds > int(vehicleInfos.size()))
        DebugWarning("TrafficManager: the kind list has %d kinds and there are light layouts for %d; the "
                     "vehicles of the kinds from %d on show no lamps.\n",
                     kinds, int(vehicleInfos.size()), int(vehicleInfos.size()) + 1);
    variantCounter = 0;
    limitReported = false;
    TrafficZones::Install(this);
}

void TrafficManager::Exit() {
    // Withdraws just its own installation, so a manager installed since stays in place.
    if (TrafficZones::Get() == this)
        TrafficZones::Install(nullptr);
    routes.clear();
    // The vehicles go before ShutdownKinds takes away the kinds they were built from.
    DeleteVehicles();
    // Swapping with an empty vector also frees the storage, which clear would keep.
    std::vector<std::unique_ptr<TrafficVehicle>>().swap(vehicles);
    TrafficVehicle::ShutdownKinds();
    // The id is zeroed afterwards, so a second Exit does not unregister again.
    if (listenerId > 0) {
        MessageServer::Instance()->UnregisterListener(this);
        listenerId = 0;
    }
    vehicleInfos.clear();
    variantCounter = 0;
    bikeAmbientLight = directionalLight = nullptr;
}

void TrafficManager::SetLights(Light* bikeAmbient, Light* directional) {
    bikeAmbientLight = bikeAmbient;
    directionalLight = directional;
}

void TrafficManager::AddRoute(GameElement* element) {
    auto* route = dynamic_cast<TrafficRoute*>(element);
    // An element that is no route is ignored; a route added twice would be filled with traffic
    // twice.
    if (!route || HasRoute(route))
        return;
    routes.push_back(route);
}

void TrafficManager::RemoveRoute(GameElement* element) {
    // An element that is no route becomes null here, and the list holds no null, so nothing is
    // found.
    auto found = std::find(routes.begin(), routes.end(), dynamic_cast<TrafficRoute*>(element));
    if (found == routes.end())
        return;
    routes.erase(found);
    // Vehicles keep a pointer to their route. Those of other routes go too, and traffic is back
    // with the next CreateTraffic.
    DeleteVehicles();
}

bool TrafficManager::HasRoute(const GameElement* element) const {
    return std::any_of(routes.begin(), routes.end(),
                       [element](const TrafficRoute* route) { return route == element; });
}

void TrafficManager::DeleteVehicles() { vehicles.clear(); }

intptr_t TrafficManager::OnMessage(int messageId, void*) {
    if (messages::kRecreateTraffic.Is(messageId)) {
        DeleteVehicles();
        CreateTraffic();
    }
    return 0;
}

void TrafficManager::CreateTraffic() {
    // Cleared before the player count is asked, so that changing to two players leaves no old
    // vehicles behind.
    vehicles.clear();
    if (GameParameters::Instance()->player_count > 1)
        return;
    for (TrafficRoute* route : routes)
        CreateRouteTraffic(*route);
}

int TrafficManager::NextVariant(int kind) {
    // Lorries and buses have one look and do not use up a turn of the counter.
    if (kind == TrafficVehicle::kKindLorry || kind == TrafficVehicle::kKindBus)
        return 0;
    const int level = GameParameters::Instance()->track;
    // The second modulo brings a negative level into range: -1 % 6 is -1, and -1 + 6 gives row 5.
    const int* pair = kVariantPairs[((level % kVariantLevels) + kVariantLevels) % kVariantLevels];
    const int variant = variantCounter < 2 ? pair[variantCounter] : pair[RandomInt(2)];
    ++variantCounter;
    return variant;
}

void TrafficManager::CreateRouteTraffic(TrafficRoute& route) {
    const std::vector<std::string> tokens = Tokens(route.trafficScript);
    const float routeLength = route.length;
    if (!(routeLength > 0.0f))
        return;
    const float trackLength = TrackLength();
    // A route driven forwards reads its script backwards from the first token. "A 30 B 50" then
    // puts A at 0, B at 50 and A at 80 m; driven the other way, B stands at 30 m.
    const int step = route.minSpeed >= 0.0f ? -1 : 1;
    const size_t first = vehicles.size();
    const bool jack = GameParameters::Instance()->game_mode == kGameModeJackBike;
    const float boxMetres = jack ? kJackObstacleMetres : kObstacleMetresWide;
    // The obstacle's width is a share of the mean track width; without one the fixed share serves.
    const float width = route.meanTrackWidth > 0.0f ? boxMetres / route.meanTrackWidth : kObstacleWidth;
    bool kindReported = false;
    size_t i = 0;
    for (float pos = 0.0f; pos < routeLength;) {
        int kind = 0;
        std::string kindToken;
        if (!tokens.empty()) {
            kindToken = tokens[i];
            // The first letter gives the kind: "C" is 2. With an empty script the kind stays 0
            // throughout. A digit comes out negative and is turned away below.
            kind = kindToken[0] - 'A';
            i = NextToken(i, step, tokens.size());
        }
        const float speed = route.minSpeed + Random01() * (route.maxSpeed - route.minSpeed);
        if (!TrafficVehicle::IsKind(kind)) {
            if (!kindReported)
                DebugWarning(
                    "TrafficManager: route %s names the vehicle kind \"%s\", which is not one of the %d "
                    "kinds; no vehicle stands there.\n",
                    route.GetName().c_str(), kindToken.c_str(), int(TrafficVehicle::GetKinds().size()));
            // An unknown kind still uses up its token and the gap after it, so the other vehicles
            // keep their places.
            kindReported = true;
        } else if (vehicles.size() >= size_t(kMaxVehicles)) {
            if (!limitReported)
                DebugWarning("TrafficManager: a level holds at most %d vehicles; route %s gets no more.\n",
                             kMaxVehicles, route.GetName().c_str());
            // Reported once until the next Init, though later routes run into the limit too.
            limitReported = true;
            break;
        } else {
            std::unique_ptr<TrafficVehicle> vehicle = kind == TrafficVehicle::kKindLorry
                                                          ? std::make_unique<ArticulatedLorry>()
                                                          : std::make_unique<TrafficVehicle>();
            vehicle->Setup(
                kind, NextVariant(kind), 0.0f, pos / routeLength + LapFractionOf(kStartOffset, trackLength),
                0.0f, speed / routeLength, width, LapFractionOf(kObstacleMetres, trackLength), &route, speed);
            vehicles.push_back(std::move(vehicle));
        }
        float spacing = route.distanceBetweenCars;
        std::string gapToken = "Distance between cars";
        // A gap is optional: when the next token starts with no digit, it stays for the next
        // vehicle's kind and the route's own distance applies.
        if (!tokens.empty() && StartsWithDigit(tokens[i])) {
            gapToken = tokens[i];
            spacing = GapOf(gapToken);
            i = NextToken(i, step, tokens.size());
        }
        // A gap of 0 or less would keep pos from ever reaching the route's end; the negated test
        // catches NaN as well. The vehicles placed so far remain and still get their leaders.
        if (!(spacing > 0.0f) || !std::isfinite(spacing)) {
            DebugWarning(
                "TrafficManager: route %s has the gap \"%s\" (%g m), not a distance above 0; its traffic "
                "ends there.\n",
                route.GetName().c_str(), gapToken.c_str(), double(spacing));
            break;
        }
        pos += spacing;
    }
    // The ring of leaders: each vehicle follows the one ahead in the driving direction.
    const size_t count = vehicles.size() - first;
    // With three vehicles driving forwards, 0 follows 1, 1 follows 2 and 2 follows 0; a vehicle
    // alone on its route is its own leader.
    for (size_t k = 0; k < count; ++k) {
        const size_t ahead = step < 0 ? (k + 1) % count : (k + count - 1) % count;
        // The plain pointer stays good while the vector grows, since the vector moves the owning
        // pointers and not the vehicles.
        vehicles[first + k]->leader = vehicles[first + ahead].get();
    }
}

void TrafficManager::Update(float dt) {
    // Told false before the vehicles move and true once they have.
    if (updateObserver)
        updateObserver(false);
    // Each pass over every vehicle before the next: the speed control reads its leader's
    // speed factor of this frame.
    for (auto& vehicle : vehicles)
        vehicle->ControlSpeed(dt);
    for (auto& vehicle : vehicles)
        vehicle->Advance(dt);
    for (auto& vehicle : vehicles)
        vehicle->UpdateTrackPosition(dt);
    for (auto& vehicle : vehicles)
        vehicle->SpinWheels(dt);
    for (auto& vehicle : vehicles)
        vehicle->Update(dt);
    if (updateObserver)
        updateObserver(true);
}

void TrafficManager::Render() {
    if (!bikeAmbientLight || !directionalLight) {
        for (auto& vehicle : vehicles)
            vehicle->Render();
        return;
    }
    // Copies, not references: RenderVehicle overwrites both lights, and the next vehicle must
    // start from the scene's own colours.
    const Color ambient = bikeAmbientLight->GetColor();
    const float ambientIntensity = bikeAmbientLight->GetIntensity();
    const Color directional = directionalLight->GetColor();
    const float directionalIntensity = directionalLight->GetIntensity();
    for (auto& vehicle : vehicles) {
        RenderVehicle(*vehicle, ambient);
        bikeAmbientLight->SetColor(ambient, ambientIntensity);
        directionalLight->SetColor(directional, directionalIntensity);
    }
}

void TrafficManager::RenderVehicle(TrafficVehicle& vehicle, const Color& ambient) {
    // The factor says how far the vehicle's shade reaches the ambient light: at 0 the light's
    // colour stays as it is, at 1 it is multiplied by the shade. Shade 0.5 with factor 0.4 gives
    // 0.2 + 0.6 = 0.8 of it.
    const float f = DisplaySettings::Instance()->bikeAmbientLightingFactor;
    const Color& shade = vehicle.shadeColour;
    directionalLight->SetColor(Color::FromRGBA(shade.r, shade.g, shade.b, 1.0f), 1.0f);
    bikeAmbientLight->SetColor(Color::FromRGBA((shade.r * f + 1.0f - f) * ambient.r,
                                               (shade.g * f + 1.0f - f) * ambient.g,
                                               (shade.b * f + 1.0f - f) * ambient.b, 1.0f),
                               1.0f);
    vehicle.Render();
}

bool TrafficManager::IsInTrafficZone(float lapFraction) const {
    return std::any_of(routes.begin(), routes.end(), [lapFraction](const TrafficRoute* route) {
        return route->CoversTrackDistance(lapFraction);
    });
}

const VehicleInfo* TrafficManager::GetVehicleInfo(int kind) const {
    // Null for a kind without a light layout. The pointer leads into the list, so it ends with the
    // next Init or Exit.
    return kind >= 0 && kind < int(vehicleInfos.size()) ? &vehicleInfos[size_t(kind)] : nullptr;
}
